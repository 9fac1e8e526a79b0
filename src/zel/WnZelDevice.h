// The game's side of the UI player's device contract: the renderer that turns
// the player's bitmaps and texts into 2-D primitives of the overlay pass
// (render pass 33) and the text manager, the input device that shows the two
// guns as cursors and keys, the priority scope and the export-name rule.
// The player owns both devices once installed and deletes them at its exit.
#pragma once
#include "DvAttribute.h"
#include "PxTypes.h"
#include "zelDevice.h"

#include <string>

class DvTextureSurface;

// The renderer's bitmap handle (an untyped zel::Bitmap to the player).
struct BitmapObject {
    DvTextureSurface* texture;   // owned; destroyed (deferred) with the record
    PxSint32          width;     // the image's size; the texture may be larger
    PxSint32          height;
};

// The multiply terms of a colour transform as a vertex colour: each channel
// t * 255 / 256 truncated toward zero, low 8 bits kept; 0xAARRGGBB. The add
// terms are not applied.
PxUint32 WnZelVertexColor(const zel::COLOR& cx);

class WnZel3DRenderer : public zel::RendererDevice {
public:
    static constexpr int       kRenderPass = 33;      // the overlay pass
    static constexpr PxFloat32 kDepthStart = -2.0f;   // the first layout of a frame
    static constexpr PxFloat32 kDepthStep = 0.0001f;  // each later layout lies this much further
    static constexpr PxFloat32 kVertexZ = -1.01f;     // bitmaps and texts alike

    WnZel3DRenderer();   // debug: "Draw" under the debug menu "ZEL"
    ~WnZel3DRenderer() override;
    WnZel3DRenderer(const WnZel3DRenderer&) = delete;
    WnZel3DRenderer& operator=(const WnZel3DRenderer&) = delete;

    // Only format 6 (a DDS texture image) makes a bitmap; every other format
    // answers null. Debug: formats 5 and above 7 are the caller's bug.
    zel::Bitmap CreateBitmap(int width, int height, int plttNum, void* srcData, int srcBytes, void* alpha,
                             int alphaBytes, zel::u8 flag) override;
    void FreeBitmap(zel::Bitmap bitmap) override;
    void DrawBitmap(zel::Bitmap bitmap, const zel::MATRIX& m, const zel::COLOR& cx) override;
    // "add"/"addition": addition; "sub"/"subtract": subtraction; else ratio.
    void SetBlendMode(const std::string& mode) override;
    void Begin() override;   // the pass's matrix at the current depth, its sort group, a batch opened
    void End() override;     // the batch closed, one depth step, ratio blending again
    int  GetBitmapHeight(zel::Bitmap bitmap) override;
    int  GetBitmapWidth(zel::Bitmap bitmap) override;
    bool SetTextFont(const char* utf8Face, int height, int weight) override;   // ignored
    // Queued with the text manager whatever the draw flags: texts show even in
    // frames that draw no bitmaps.
    int  DrawTextUTF8(const char* text, const zel::MATRIX& m, const zel::COLOR& cx) override;
    void UpdateFrame() override { ResetDepth(); }

    void        ResetDepth() { m_depth = kDepthStart; }
    void        StepDepth() { m_depth += kDepthStep; }
    PxFloat32   Depth() const { return m_depth; }
    bool        IsDrawEnable() const { return m_drawEnable; }
    void        SetDrawEnable(bool enable) { m_drawEnable = enable; }
    void        SetPriority(int priority) { m_priority = priority; }
    int         GetPriority() const { return m_priority; }
    ZtBlendMode GetBlendMode() const { return m_blendMode; }

    PxBool m_renderDebugFlag = 1;   // master switch of bitmap drawing (debug menu "ZEL"/"Draw")

private:
    int         m_priority = 0;                          // sort group of the next Begin
    bool        m_drawEnable = true;
    ZtBlendMode m_blendMode = ZT_BLEND_MODE_ALPHA_BLEND;   // replaced by the first layer drawn
    PxFloat32   m_depth = kDepthStart;
    bool        m_batchOpen = false;                       // Begin found the pass and opened a batch
};

// Sets the installed renderer's draw priority for its lifetime, then puts the
// previous one back. Does nothing without an installed game renderer.
class WnZelPriorityStack {
public:
    explicit WnZelPriorityStack(int priority);
    ~WnZelPriorityStack();
    WnZelPriorityStack(const WnZelPriorityStack&) = delete;
    WnZelPriorityStack& operator=(const WnZelPriorityStack&) = delete;

private:
    int m_priority;   // the saved priority
};

class WnZelInputDevice : public zel::InputDevice {
public:
    enum : PxUint8 { KEY_TRIGGER = 1, KEY_RELOAD = 2, KEY_SIDE = 4, KEY_START = 8 };
    struct state {
        int      x, y;    // cursor in pixels of the overlay pass's screen
        PxUint16 event;   // always 0
        PxUint8  key;     // held inputs, KEY_ bits
    };

    WnZelInputDevice();
    bool          IsPressAnyKey() override;
    bool          IsPushKey(zel::u8 keyCode) override;   // '1'..'4' held (not an edge); others false
    zel::u16      GetPointingEvent(const zel::RECT16& box) override;   // always 0
    zel::u16      GetCursorX() override;
    zel::u16      GetCursorY() override;
    void          UpdateFrame() override;

    void UpdateState(int pid);   // reads gun pid (0 or 1) into its state
    // 0: player 0's gun, 1: player 1's, 2: the gun that last pulled the
    // trigger. Other values are the caller's bug: debug stops, release refuses.
    void SetDeviceActivity(int n);
    int  GetDeviceActivity() const { return m_active; }
    const state& View(int n) const { return *m_states[n]; }   // n 0..2

private:
    const state& Active() const { return *m_states[m_active]; }

    int    m_active = 0;
    state  m_real[2] = {};
    state* m_states[3] = {&m_real[0], &m_real[1], &m_real[0]};
};

zel::RendererDevice* GetZelCustomRenderer();
zel::InputDevice*    GetZelCustomInput();
// Every exported asset is known by its export name alone, whatever its file.
std::string MakeExportNameOnlyName(const std::string& fileName, const std::string& exportName);

// ---- [debug-menu seam] --------------------------------------------------------------
// The debug menu registers its item functions when it starts; until then the
// renderer's toggle is registered nowhere. Only the debug configuration calls it.
struct WnZelDebugMenu {
    void (*addToggle)(const char* path, const char* item, PxBool* flag);
    void (*remove)(const char* path, const char* item);
};
void WnZel_SetDebugMenu(const WnZelDebugMenu* menu);   // not copied; null: register nothing
// The other UI parts (slot manager, heads-up display) add their toggles
// through the same menu; both do nothing while none is registered.
void WnZel_AddDebugToggle(const char* path, const char* item, PxBool* flag);
void WnZel_RemoveDebugToggle(const char* path, const char* item);   // null item: the whole menu at path
