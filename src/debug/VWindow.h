// The developer window toolkit: mouse-driven overlay windows drawn with 2D
// primitives and the debug print into the debug pass (35). A tool owns one
// VWindowMain, makes it current through gWindowMain, adds VWindow-derived
// windows, and runs CtrlWindows (input) then DrawWindows once a frame.
// Geometry in the mouse service's screen pixels, text on 8-pixel cells,
// colours 0xAARRGGBB. Debug configuration only.
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"

// The toolkit's free drawing functions, each its own primitive batch in the
// current render environment. In their own namespace: the debug menu has a
// filled DrawRect of the same signature.
namespace vwin {
void FillRect(int x, int y, int w, int h, PxUint32 c0, PxUint32 c1, PxUint32 c2, PxUint32 c3);
void FillRect(int x, int y, int w, int h, PxUint32 c);
void DrawRect(int x, int y, int w, int h, PxUint32 c0, PxUint32 c1, PxUint32 c2, PxUint32 c3);   // outline
void DrawRect(int x, int y, int w, int h, PxUint32 c);
void DrawGrid(int type, float delta, int num);   // the XZ ground grid and the three axes
void DrawTgt(float x, float y, float z, float l, PxUint32 col);
bool InRect(int px, int py, int x, int y, int w, int h);   // edges inside
void ResetDrawOrder();   // each later shape of a frame draws over the earlier ones
}  // namespace vwin

struct WINDOWDEF {
    PxSint32 x, y;     // client area's top-left
    PxSint32 wx, hy;   // client area's size
    char     caption[32];
};

// A fan-out of messages to up to 10 targets.
class VMessage {
public:
    VMessage();
    virtual ~VMessage() = default;
    VMessage(const VMessage&) = delete;
    VMessage& operator=(const VMessage&) = delete;

    virtual void SendMessage(int a, int b, int c);   // GetMessage on each target, slots 0..9
    virtual void GetMessage(int, int, int) {}
    // A message whose value is a text (null allowed), so that no pointer
    // travels in an int; valid for the call only.
    virtual void SendMessageText(int a, int b, const char* text);
    virtual void GetMessageText(int, int, const char*) {}
    int AddMessageTarget(VMessage* target);          // 0 when all slots are taken
    void DeleteMessageTarget();

    PxSint32  m_NumMessageTargets = 0;   // not maintained
    VMessage* m_MessageTargets[10];
};

class VWindow : public VMessage {
public:
    explicit VWindow(const WINDOWDEF& def);

    // Mouse positions relative to the client area's top-left.
    virtual void Draw(unsigned int active);   // the frame: title bar, body, outline, caption
    virtual void ClickLeft(int, int) {}
    virtual void ClickRight(int, int) {}
    virtual void ClickCenter(int, int) {}
    virtual void ReleaseLeft(int, int) {}
    virtual void ReleaseRight(int, int) {}
    virtual void ReleaseCenter(int, int) {}
    virtual void DragLeft(int, int) {}
    virtual void DragRight(int, int) {}
    virtual void DragCenter(int, int) {}
    virtual void Idle() {}

    void SetCaption(const char* text);   // cut to 127 characters
    void GetGeo(int& x, int& y, int& w, int& h) const { x = m_x, y = m_y, w = m_wx, h = m_hy; }
    void MoveOffset(int dx, int dy) { m_x += dx, m_y += dy; }
    void ResizeOffset(int dx, int dy) { m_wx += dx, m_hy += dy; }
    bool Inner(int x, int y) const { return vwin::InRect(x, y, m_x, m_y, m_wx, m_hy); }
    void Display(PxBool on) { m_Display = on ? 1 : 0; }
    PxBool GetDisplay() const { return m_Display; }
    void Close() { m_bClose = 1; }
    PxBool IsClosed() const { return m_bClose; }

    // Text at a pixel offset (DrawString) or a cell (DrawLabel) from the
    // corner, clipped to the window and hidden by windows in front.
    int DrawString(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    int DrawLabel(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void DrawButton(int x, int y, PxBool pushed, const char* format, ...) __attribute__((format(printf, 5, 6)));
    void DrawButtonFrame(int x, int y, int w, int h, PxUint32 col);   // cells
    bool ButtonHitCheck(int px, int py, int x, int y, int w, int h) const;   // edges outside
    int DrawStringCore(int x, int y, const char* text);

    PxSint32 m_x, m_y, m_wx, m_hy;
    char     m_caption[128];
    PxBool   m_Display = 1;
    PxBool   m_bClose = 0;
};

// Background callbacks of a manager's owner.
typedef void (*VRootClickFunc)(void* data, int x, int y);
typedef void (*VRootDragFunc)(void* data, int x, int y, int startX, int startY);

class VWindowMain {
public:
    VWindowMain() { InitWindow(); }
    ~VWindowMain();   // deletes the windows left, a "D" line each
    VWindowMain(const VWindowMain&) = delete;
    VWindowMain& operator=(const VWindowMain&) = delete;

    static constexpr int kMaxWindows = 100;

    void InitWindow();
    void SetRootFunc(VRootClickFunc click, VRootDragFunc drag, void* data);
    int AddWindow(VWindow* w);      // first free slot (frontmost); 0 when full
    int RemoveWindow(VWindow* w);   // not deleted; 0 when not in the list
    VWindow* GetWindow(int i) const { return i >= 0 && i < kMaxWindows ? m_Windows[i] : nullptr; }
    VWindow* GetActiveWindow() const { return m_ActiveWindow; }
    void ForceActivate(VWindow* w) { m_ForceActiveWindowReq = w; }   // at the end of the next input step
    void ForceActivateCore(VWindow* w);
    void CtrlWindows();   // the input step, once a frame
    void DrawWindows();   // the drawing step; closed windows are deleted after it

    VWindow*       m_ForceActiveWindowReq;
    VWindow*       m_Windows[kMaxWindows];   // 0 is the front
    VWindow*       m_ActiveWindow;
    PxSint32       m_OldLeftMouse, m_OldRightMouse, m_OldCenterMouse;
    PxVectorXYZ    m_DragOld;
    PxSint32       m_WindowDragMode;   // 0 client area, 1 resize, 2 move
    VWindow*       m_DragStartWindow;
    PxBool         m_bClicking;
    PxSint32       m_NowDrag;
    PxVectorXYZ    m_Drag, m_DragStart;
    PxBool         m_CamCtrlLock;
    void*          m_RootWindowClientData;
    VRootDragFunc  m_RootWindowDragFunc;
    VRootClickFunc m_RootWindowClickFunc;

private:
    void ToFront(int index);
    // Where the press began; kept when its window closes and the pointer above is cleared.
    bool m_DragFromBackground = false;
};

extern VWindowMain* gWindowMain;   // the current manager, or null
