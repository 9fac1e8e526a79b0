// The game's renderer and input devices for the UI player.
// Sections: [renderer] [priority] [input] [creators]
#include "WnZelDevice.h"

#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvScreen.h"
#include "DvTexture.h"
#include "DvTextureSystem.h"
#include "EnvMgr.h"
#include "GunMgr.h"
#include "KalvretPlayerMgr.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "SysUtil.h"
#include "TextMgr.h"
#include "zelSystem.h"

#include <cstring>
#include <vector>

namespace {
// Bridges the UI player to the engine's primitives, text manager and guns. A layout's frame runs
// Begin, then its draws, then End: Begin puts the pass at the current depth and sort group, draws
// queue textured quads while the batch is open, and End moves the depth on so that the next layout
// gets its own. The renderer's UpdateFrame puts the depth back to its start. The priority scope
// changes the sort group that a later Begin will use. On the input side, UpdateFrame reads both
// guns into two states and repoints three views at them, and the key and cursor queries read
// through the view chosen by SetDeviceActivity.
const WnZelDebugMenu* s_menu = nullptr;   // the debug menu fills it when it starts
constexpr const char* kMenuPath = "ZEL";
constexpr const char* kMenuItem = "Draw";
constexpr zel::u8 kBitmapFormatTexture = 6;   // a DDS texture image

// Widened to int so the product of a 16-bit term cannot overflow. A full term of 256 gives 255,
// and 128 gives 32640 / 256 = 127.
PxUint32 ChannelByte(zel::s16 term) { return PxUint32(int(term) * 255 / 256) & 0xFFu; }
}  // namespace

void WnZel_SetDebugMenu(const WnZelDebugMenu* menu) { s_menu = menu; }

void WnZel_AddDebugToggle(const char* path, const char* item, PxBool* flag)
{
    // A table with a null function pointer is accepted too: that operation is then skipped.
    if (s_menu && s_menu->addToggle) s_menu->addToggle(path, item, flag);
}

void WnZel_RemoveDebugToggle(const char* path, const char* item)
{
    if (s_menu && s_menu->remove) s_menu->remove(path, item);
}

PxUint32 WnZelVertexColor(const zel::COLOR& cx)
{
    // For example a0 = 256, r0 = 128, g0 = 0, b0 = 256 packs to 0xFF7F00FF.
    return ChannelByte(cx.a0) << 24 | ChannelByte(cx.r0) << 16 | ChannelByte(cx.g0) << 8 | ChannelByte(cx.b0);
}

// ---- [renderer] ---------------------------------------------------------------------

WnZel3DRenderer::WnZel3DRenderer()
{
    ResetDepth();
#if PX_DEBUG
    // Hands out the address of a member, which is one reason the class cannot be copied. The
    // toggle appears only if the menu is set before the renderer is constructed.
    if (s_menu && s_menu->addToggle) s_menu->addToggle(kMenuPath, kMenuItem, &m_renderDebugFlag);
#endif
}

WnZel3DRenderer::~WnZel3DRenderer()
{
#if PX_DEBUG
    // The toggle points into this object.
    if (s_menu && s_menu->remove) s_menu->remove(kMenuPath, kMenuItem);
#endif
}

zel::Bitmap WnZel3DRenderer::CreateBitmap(int width, int height, int plttNum, void* srcData, int srcBytes, void* alpha,
                                          int alphaBytes, zel::u8 flag)
{
    (void)plttNum, (void)alpha, (void)alphaBytes;
    PX_ASSERT(flag != 5 && flag <= 7);
    // Checked before a texture is made, so these refusals have nothing to release.
    if (flag != kBitmapFormatTexture || !srcData || srcBytes <= 0 || width <= 0 || height <= 0) return nullptr;
    auto* surface = new DvTextureSurface(PxUint32(width), PxUint32(height), 0, srcData, PxUint32(srcBytes));
    // Upload now: the image bytes belong to the file being built, and the
    // texture system may hold the set-up back until its server runs (its
    // size is known only once the image is set up).
    if (!surface->CheckError() && surface->_getTextureUnit()) surface->_getTextureUnit()->ExecLoad();
    // A refused image makes no bitmap: nothing to draw and no size to map.
    // One made without an object manager was never registered: no manager
    // will delete it, so it goes here.
    if (surface->CheckError() || !surface->_getTextureUnit() || surface->GetWidth() == 0 || surface->GetHeight() == 0) {
        if (surface->_getManageStatus() == DvContainer::_STAT_FREE) delete surface;
        else surface->Destroy();
        return nullptr;
    }
    // Keeps the size the caller gave, not the texture's: DrawBitmap needs both to work out how
    // much of the texture the image covers.
    return new BitmapObject{surface, width, height};
}

void WnZel3DRenderer::FreeBitmap(zel::Bitmap bitmap)
{
    auto* record = static_cast<BitmapObject*>(bitmap);
    // A null handle, as CreateBitmap gives for a refused image, is accepted and ignored.
    if (!record) return;
    if (record->texture) record->texture->Destroy();
    delete record;
}

void WnZel3DRenderer::DrawBitmap(zel::Bitmap bitmap, const zel::MATRIX& m, const zel::COLOR& cx)
{
    // All three must hold: the debug switch, the draw flag that zelApp_PlayEx lowers for undrawn
    // frames, and a batch opened by Begin. Otherwise the call queues nothing and the layout simply
    // plays on.
    if (!m_renderDebugFlag || !m_drawEnable || !m_batchOpen) return;
    const auto* record = static_cast<const BitmapObject*>(bitmap);
    if (!record || !record->texture) return;
    // The 2x2 part is 16.16 fixed point, so 131072 is a scale of 2.0. The translation is in
    // twentieths of a pixel, so 200 is 10 pixels.
    const PxFloat32 a = PxFloat32(m._11) / 65536.0f, b = PxFloat32(m._12) / 65536.0f;
    const PxFloat32 c = PxFloat32(m._21) / 65536.0f, d = PxFloat32(m._22) / 65536.0f;
    const PxFloat32 tx = PxFloat32(m._13) / 20.0f, ty = PxFloat32(m._23) / 20.0f;
    const PxFloat32 w = PxFloat32(record->width), h = PxFloat32(record->height);
    // The texture may be larger than the image, so the far edge is a fraction: an image 100 wide
    // in a texture 128 wide stops at u = 0.78125.
    const PxFloat32 umax = w / PxFloat32(record->texture->GetWidth());
    const PxFloat32 vmax = h / PxFloat32(record->texture->GetHeight());
    const PxUint32 col = WnZelVertexColor(cx);
    ZtTextureVertex v[4] = {};
    // Corners run top left, top right, bottom left, bottom right in image space, and the us and vs
    // tables below must keep that order. With w = 100, a = 2, b = 0 and tx = 10 the x values are
    // 10, 210, 10, 210.
    const PxFloat32 xs[4] = {tx, a * w + tx, b * h + tx, a * w + b * h + tx};
    const PxFloat32 ys[4] = {ty, c * w + ty, d * h + ty, c * w + d * h + ty};
    const PxFloat32 us[4] = {0.0f, umax, 0.0f, umax}, vs[4] = {0.0f, 0.0f, vmax, vmax};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].z = kVertexZ;
        v[i].u = us[i];
        v[i].v = vs[i];
        v[i].col = col;
    }
    DvPrimitiveSetBlendMode(m_blendMode);
    DvPrimitiveSetType(ZT_PRIM_TYPE_TEXTURE_2D, true);
    DvPrimitiveSetTextureSurface(record->texture);
    DvPrimitiveSetTextureClampMode(ZT_TEXTURE_CLAMP_MODE_UV);
    DvPrimitiveSetTextureFilterMode(ZT_TEXTURE_SAMPLE_MODE_BILINEAR);
    // The corners already carry the bitmap's own transform, so a unit matrix goes with them; the
    // layout's depth comes from the matrix set in Begin.
    DvPrimitiveSetTextureVertex(v, 4, 4, &PX_UNIT_MATRIX);
}

void WnZel3DRenderer::SetBlendMode(const std::string& mode)
{
    // Names are matched exactly, case included. Unknown ones, and the "alpha" that End passes,
    // select ratio blending.
    if (mode == "add" || mode == "addition") m_blendMode = ZT_BLEND_MODE_ADDITION;
    else if (mode == "sub" || mode == "subtract") m_blendMode = ZT_BLEND_MODE_SUBTRACTION;
    else m_blendMode = ZT_BLEND_MODE_RATIO;
}

void WnZel3DRenderer::Begin()
{
    // Cleared before the early return: without the pass, DrawBitmap then queues nothing and End
    // closes no batch.
    m_batchOpen = false;
    DvEnv* env = EnvMgr_GetEnvPtr(kRenderPass);
    if (!env) return;
    PxMatrix matrix;
    PxMatrixUnit(matrix);
    // Only z moves. The first layout after a reset gets -2.0, the second -1.9999, so layouts
    // sharing a sort group still differ in depth.
    PxMatrixTranslateXYZ(matrix, 0.0f, 0.0f, m_depth);
    env->SetCurrentMatrix(&matrix);
    // The sort group has 16 bits, so a priority must lie in 0 to 65535 to arrive unchanged; the
    // ZELAPP_PRIORITY values do.
    env->SetSortGroup(PxUint16(m_priority));
    DvEnvSet(env);
    m_batchOpen = DvPrimitiveBegin() != 0;
}

void WnZel3DRenderer::End()
{
    if (m_batchOpen) DvPrimitiveEnd();
    m_batchOpen = false;
    // Steps even when no batch was opened, so a layout's depth depends on how many layouts ended
    // before it, not on whether they drew.
    StepDepth();
    SetBlendMode("alpha");
}

int WnZel3DRenderer::GetBitmapHeight(zel::Bitmap bitmap)
{
    const auto* record = static_cast<const BitmapObject*>(bitmap);
    // -1 marks a null handle, which keeps it apart from real sizes, since CreateBitmap refuses
    // anything below 1.
    return record ? record->height : -1;
}

int WnZel3DRenderer::GetBitmapWidth(zel::Bitmap bitmap)
{
    const auto* record = static_cast<const BitmapObject*>(bitmap);
    return record ? record->width : -1;
}

bool WnZel3DRenderer::SetTextFont(const char* utf8Face, int height, int weight)
{
    (void)utf8Face, (void)height, (void)weight;
    return false;
}

int WnZel3DRenderer::DrawTextUTF8(const char* text, const zel::MATRIX& m, const zel::COLOR& cx)
{
    if (!text) text = "";
    // One unit per byte plus the terminator is enough: UTF-8 sequences of one to three bytes
    // become one UTF-16 unit and four bytes become two.
    std::vector<PxWchar> utf16(std::strlen(text) + 1);
    UTF8toUTF16(utf16.data(), utf16.size(), text);
    textmgr_SetColor(WnZelVertexColor(cx));
    // Only the translation is used, in the same twentieths as DrawBitmap; scale and rotation in
    // the matrix do not affect text.
    textmgr_Print(PxFloat32(m._13) / 20.0f, PxFloat32(m._23) / 20.0f, kVertexZ, utf16.data(), 0, 0);
    return 1;
}

// ---- [priority] ---------------------------------------------------------------------

namespace {
// Null both when no renderer is installed and when the installed one is of another class, so
// callers need a single test.
WnZel3DRenderer* InstalledRenderer() { return dynamic_cast<WnZel3DRenderer*>(zel::system_GetRenderer()); }
}  // namespace

WnZelPriorityStack::WnZelPriorityStack(int priority) : m_priority(0)
{
    if (WnZel3DRenderer* renderer = InstalledRenderer()) {
        m_priority = renderer->GetPriority();
        renderer->SetPriority(priority);
    }
}

WnZelPriorityStack::~WnZelPriorityStack()
{
    // Looks the renderer up again rather than keeping a pointer across the scope. Nested scopes
    // must end in reverse order, as locals do, for the outer priority to come back.
    if (WnZel3DRenderer* renderer = InstalledRenderer()) renderer->SetPriority(m_priority);
}

// ---- [input] ------------------------------------------------------------------------

namespace {
struct KeyCode {
    zel::u8 code;
    PxUint8 bit;
};
// The digits do not follow the bit order: '2' is KEY_START (8) and '4' is KEY_SIDE (4).
constexpr KeyCode keyCodeTbl[] = {
    {'1', WnZelInputDevice::KEY_TRIGGER},
    {'2', WnZelInputDevice::KEY_START},
    {'3', WnZelInputDevice::KEY_RELOAD},
    {'4', WnZelInputDevice::KEY_SIDE},
};
}  // namespace

WnZelInputDevice::WnZelInputDevice() = default;

bool WnZelInputDevice::IsPressAnyKey() { return Active().key != 0; }

bool WnZelInputDevice::IsPushKey(zel::u8 keyCode)
{
    for (const KeyCode& k : keyCodeTbl) {
        if (k.code == keyCode) return (Active().key & k.bit) != 0;
    }
    return false;
}

zel::u16 WnZelInputDevice::GetPointingEvent(const zel::RECT16& box)
{
    (void)box;
    return 0;
}

zel::u16 WnZelInputDevice::GetCursorX() { return zel::u16(Active().x); }
zel::u16 WnZelInputDevice::GetCursorY() { return zel::u16(Active().y); }

void WnZelInputDevice::UpdateState(int pid)
{
    // Other ids would index past m_real.
    if (pid != 0 && pid != 1) return;
    PxFloat32 fx = 0.0f, fy = 0.0f;
    GunMgr_GetGunTarget(&fx, &fy, PxUint8(pid), 0);
    // Stays zero when the pass or its screen is missing, which puts the cursor at 0, 0. Otherwise
    // the target scales the screen size: 0.5 on a width of 640 gives 320.
    PxFloat32 w = 0.0f, h = 0.0f;
    DvEnv* env = EnvMgr_GetEnvPtr(WnZel3DRenderer::kRenderPass);
    if (env && env->GetScreen()) env->GetScreen()->GetSize(&w, &h);
    state& s = m_real[pid];
    s.x = int(w * fx);
    s.y = int(h * fy);
    s.event = 0;
    const PxUint8 p = PxUint8(pid);
    // Rebuilt whole at each call, so a released input drops out by itself. Trigger and reload
    // together give 1 | 2 = 3.
    s.key = PxUint8((GunMgr_GetShotOn(p, 0) ? KEY_TRIGGER : 0) | (GunMgr_GetReloadOn(p, 0) ? KEY_RELOAD : 0) |
                    (GunMgr_GetSWOn(p, 0) ? KEY_SIDE : 0) | (GunMgr_GetStartOn(p, 0) ? KEY_START : 0));
}

void WnZelInputDevice::UpdateFrame()
{
    // Views 0 and 1 go back to their own guns first, or last frame's redirection would outlive a
    // player's return. View 2 is left alone here on purpose of its memory of the last trigger.
    m_states[0] = &m_real[0];
    m_states[1] = &m_real[1];
    UpdateState(0);
    UpdateState(1);
    // Nobody plays in the attract: each view then follows the other gun.
    if (!PlMgr_CheckPlayerAlive(0, 0)) m_states[0] = &m_real[1];
    // With both players out the two views are crossed: view 0 shows gun 1 and view 1 shows gun 0.
    if (!PlMgr_CheckPlayerAlive(1, 0)) m_states[1] = &m_real[0];
    // View 2 follows the gun that last pulled; player 0 wins a tie.
    if (m_real[1].key & KEY_TRIGGER) m_states[2] = &m_real[1];
    // Tested last so that it overrides gun 1. With neither trigger held, view 2 keeps its earlier
    // gun, which is gun 0 at the start.
    if (m_real[0].key & KEY_TRIGGER) m_states[2] = &m_real[0];
}

void WnZelInputDevice::SetDeviceActivity(int n)
{
    if (!PX_VERIFY(n >= 0 && n <= 2)) return;
    m_active = n;
}

// ---- [creators] ---------------------------------------------------------------------

zel::RendererDevice* GetZelCustomRenderer() { return new WnZel3DRenderer; }
zel::InputDevice*    GetZelCustomInput() { return new WnZelInputDevice; }

std::string MakeExportNameOnlyName(const std::string& fileName, const std::string& exportName)
{
    (void)fileName;
    // Two files that both export "icon" give the same name, so the name alone cannot tell them
    // apart.
    return exportName;
}
