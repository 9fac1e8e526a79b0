// The render debug displays of the pass manager (debug configuration): the
// per-pass render-time table, the model statistics after the game pass, and
// the on-screen views of the shadow maps, the shared render buffers and any
// texture surface.
// Sections: [switches] [render-time table] [model statistics] [texture views]
#include "EnvMgr.h"
#include "EnvMgrDebug.h"

#include "DvDPrint.h"
#include "DvEnvEntryModel.h"
#include "DvQnObjectSwitch.h"
#include "DvRenderTarget.h"
#include "DvTexture.h"
#include "DynamicEnvmapMgr.h"
#include "GL/qnGL.h"
#include "Prim/qnPrimitive.h"
#include "PxTimer.h"
#include "QmkDataTransfer.h"
#include "Resolution.h"
#include "ZtPrint.h"

#include <algorithm>

// ---- [switches] --------------------------------------------------------------------
PxSint16  gQmkTexDebug = 0;
// Both view switches are integers that DrawDebugRenderTex tests for nonzero; with both at 0 it
// returns before it touches any GL state.
PxBool    g_DebugShadowChk = 0;
// DrawDebugRenderTex overwrites this value on each call that draws, so 128 holds only for a view
// drawn before its first run.
PxFloat32 TEXCHECKDISPSIZE = 128.0f;

namespace {
// Called for each shadow map about to be shown, so the registered function must stay callable for
// as long as the views can be drawn.
PxBool (*s_shadowEnable)(PxSint32 shadowID) = nullptr;

// One quad in strip order, shared by all the views: DrawCell rewrites the positions before each
// draw, while colours and texture coordinates stay fixed. White leaves the texture's colours
// unchanged under the modulate mode. The two vertices at the cell's smaller y carry v = 1 and the
// other two v = 0, so v runs against y.
QNS_PRIM2D_PCT tVtxChk[4] = {
    {{0, 0}, {0xFFFFFFFFu}, {0, 1}},
    {{0, 0}, {0xFFFFFFFFu}, {1, 1}},
    {{0, 0}, {0xFFFFFFFFu}, {0, 0}},
    {{0, 0}, {0xFFFFFFFFu}, {1, 0}},
};
}  // namespace

// Passing null again turns the shadow views off.
void EnvMgrDebugSetShadowQuery(PxBool (*isEnable)(PxSint32 shadowID)) { s_shadowEnable = isEnable; }

DvColor EnvMgrPerfColor(PxUint64 micro)
{
    // The higher limit has to be tested first, or red could not be reached. Both limits are
    // exclusive: 1666 gives orange, 1667 red, 833 white.
    if (micro > 1666) return 0xFFFF0000u;
    if (micro > 833) return 0xFFFF8000u;
    return 0xFFFFFFFFu;
}

PxFloat32 EnvMgrTexCheckCellSize(PxUint32 height)
{
    // The limits are exclusive here too: 1080 lines give 256, but exactly 1024 give 128, and 720
    // also give 128.
    return height > 1024 ? 256.0f : height > 512 ? 128.0f : height > 256 ? 64.0f : 32.0f;
}

// ---- [render-time table] -----------------------------------------------------------
void CEnvMgr::DispPerf(PxUint32 x, PxUint32 y)
{
    // The push can fail, so its result is kept and the pop below runs only when there is a saved
    // state to take back; the colours set per row then don't leak into later prints.
    const PxBool pushed = DvDPrintPush();
    ZtPrint(ZtSint32(x), ZtSint32(y), "Env Rend Time:");
    for (int i = 0; i < ENV_ID_MAX; ++i) {
        // The stored time is a duration in timer counts, so it is converted as the span from count
        // 0 to that value.
        const PxUint64 t = PxTimerCountToMicro(0, m_RenderPerf[i].time);
        DvDPrintSetColor(EnvMgrPerfColor(t));
        ZtPrint(ZtSint32(x + 16), ZtSint32(y + 8 + 8 * i), "%2d:%5d:%6d[%s]", i, int(m_RenderPerf[i].entry), int(t),
                renderEnvTable[i].label);
    }
    if (pushed) DvDPrintPop();
}

// ---- [model statistics] ------------------------------------------------------------
void EnvMgrDispMeasure()
{
    QNS_OBJECT_MEASURE m{};
    DvQnGetObjectMeasureParam(&m);
    PxSint32 requested = 0, culled = 0;
    DvDrawModel_GetCullingInfo(&requested, &culled);
    const PxBool pushed = DvDPrintPush();
    DvDPrintSetSize(8);
    const char* const label[9] = {"Object:    %8d", "SubObject: %8d", "Node:      %8d", "Matrix:    %8d", "Vertex:    %8d",
                                  "Primitive: %8d", "MeshSet:   %8d", "Material:  %8d", "Texture:   %8d"};
    // Kept in the same order as the labels above, since both arrays are read with one index.
    const Sint32 value[9] = {m.nObj, m.nSubobj, m.nNode, m.nMtx, m.nVtx, m.nPrim, m.nMeshset, m.nMaterial, m.nTex};
    // From y 500 down, raised on a display too short for the 88 rows.
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    // Nine rows of 8 pixels fill 0 to 71, one row stays blank and the culling row starts at 80,
    // which makes 88. A height of 720 gives min(500, 632) = 500; a height of 480 gives 392.
    const int top = std::min(500, int(h) - 88);
    for (int k = 0; k < 9; ++k) ZtPrint(10, top + 8 * k, label[k], int(value[k]));
    ZtPrint(10, top + 80, "Cull Req/Out: %8d/%4d", int(requested), int(culled));
    if (pushed) DvDPrintPop();
}

// ---- [texture views] ---------------------------------------------------------------
namespace {
// Takes the position in cells, not pixels: with a cell edge of 128, cell (2, 1) covers x 256 to
// 384 and y 128 to 256. The texture must already be set by the caller.
void DrawCell(PxFloat32 cx, PxFloat32 cy)
{
    const PxFloat32 S = TEXCHECKDISPSIZE;
    // Bit 0 of the index picks the right edge and bit 1 the far y edge, which matches the order of
    // the texture coordinates in tVtxChk.
    for (int i = 0; i < 4; ++i) tVtxChk[i].Pos = {cx * S + ((i & 1) ? S : 0.0f), cy * S + ((i & 2) ? S : 0.0f)};
    qnSetPrimitiveBlend(QNE_PRIM_BLEND_BLEND);
    qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PCT, QNE_PRIM_ALPHABLEND_OFF);
    // The view has to show over whatever depth the frame left behind; the function goes back to
    // GL_LEQUAL after the draw so that later 2D primitives are depth tested again.
    qnSetPrimitive2DDepthFuncGL(GL_ALWAYS);
    qnDrawPrimitive2D(QNE_PRIM_TRIANGLE_STRIP, tVtxChk, 4, -1.0f);
    qnSetPrimitive2DDepthFuncGL(GL_LEQUAL);
    qnEndDrawPrimitive2D();
}

// Wraps a bare GL texture name in a one-entry texture list, the form the primitive calls take. The
// list and its entry live on this stack frame, so the list is unset again before returning;
// otherwise the primitive state could keep a pointer to dead memory.
void DrawTextureName(PxFloat32 cx, PxFloat32 cy, PxUint32 name)
{
    QNS_TEXINFO info = {name, 0, 0, 0};
    const QNS_TEXLIST list = {1, &info};
    qnSetPrimitiveTexNum(&list, 0);
    qnSetPrimitiveTexState(QNE_PRIM_TEXBLEND_MODULATE, QNE_PRIM_TEXCOORD_UV, QNE_PRIM_TEXWRAP_CLAMP,
                           QNE_PRIM_TEXWRAP_CLAMP);
    DrawCell(cx, cy);
    qnSetPrimitiveTexNum(nullptr, -1);
}
}  // namespace

void dispShadowmapCheck(PxSint32 x, PxSint32 y, PxSint32 shadowID)
{
    if (!s_shadowEnable || !s_shadowEnable(shadowID)) return;
    // Relies on the shadow passes having consecutive ids from ENV_ID_SHADOW0.
    const PxUint32 name = _dvRenderTargetSurfaceName(EnvMgr_GetRenderDepth(ENV_ID_SHADOW0 + shadowID, 0));
    if (!name) return;
    glBindTexture(GL_TEXTURE_2D, name);
    // With comparison on, sampling a depth texture returns the result of a test instead of the
    // stored depth, so it is switched off while the map is shown.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    // The column is doubled, so map 1 lands in column 2 and one cell stays free between the two
    // maps.
    DrawTextureName(PxFloat32(2 * x), PxFloat32(y), name);
    // The texture is bound again because the draw may have changed the binding, and the parameters
    // below act on whatever is bound. They put back the comparison and the border clamp, since the
    // view was drawn with another wrap mode.
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // Lookups outside the map read depth 1, the far end of the default depth range.
    static const GLfloat kBorder[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, kBorder);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void dispQmkTexCapCheck(PxSint32 x, PxSint32 y, const void* buffer)
{
    const auto* list = static_cast<const QNS_TEXLIST*>(buffer);
    // Only the first texture of the list is shown; a null or empty list draws nothing.
    if (!list || list->nTex <= 0 || !list->pTexInfoList) return;
    DrawTextureName(PxFloat32(x), PxFloat32(y), list->pTexInfoList[0].TexName);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void dispDvTexCheck(PxSint32 x, PxSint32 y, DvTextureSurface* texture)
{
    const PxUint32 name = _dvRenderTargetSurfaceName(texture);
    if (!name) return;
    DrawTextureName(PxFloat32(x), PxFloat32(y), name);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void CEnvMgr::DrawDebugRenderTex()
{
    if (!g_DebugShadowChk && !gQmkTexDebug) return;
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    // Must come before the views, which all scale by it.
    TEXCHECKDISPSIZE = EnvMgrTexCheckCellSize(h);
    DvSetPBufferDeactive();
    EnvMgrSetFullScreen2D(w, h);
    if (g_DebugShadowChk) {
        // Shadow maps take row 0 and the shared buffers row 1, so both switches can be on together
        // without overlap.
        dispShadowmapCheck(0, 0, 0);
        dispShadowmapCheck(1, 0, 1);
    }
    if (gQmkTexDebug) {
        dispQmkTexCapCheck(0, 1, QmkBufferManagerGetData(0, nullptr));
        dispQmkTexCapCheck(1, 1, QmkBufferManagerGetData(1, nullptr));
        // Buffer 30 is shown only while the dynamic environment map is enabled.
        if (DynamicEnvmapMgr_IsEnable()) dispQmkTexCapCheck(2, 1, QmkBufferManagerGetData(30, nullptr));
    }
}
