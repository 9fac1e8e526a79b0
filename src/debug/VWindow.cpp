// The developer window toolkit: drawing functions, windows and the manager's
// input and drawing steps.
// Sections: [drawing] [message] [window] [manager]
#include "VWindow.h"

#include "CamCtrlMgr.h"
#include "DvDPrint.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "EnvMgr.h"
#include "PxError.h"
#include "PxHeap.h"
#include "ZtPrint.h"
#include "io/MouseMgr.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Draws the developer windows and turns the mouse state into calls on them. VWindowMain keeps its
// windows in an array whose order is the stacking order, slot 0 in front; hit testing, text
// clipping, ToFront and drawing all rely on that. CtrlWindows compares the buttons with the
// previous call to find presses and releases, and sends them to the active window. DrawWindows
// restarts the sort counter, paints from back to front, then deletes closed windows. Text drawing
// looks up the stacking order through gWindowMain, so no window text appears while it is null.
VWindowMain* gWindowMain = nullptr;

// ---- [drawing] -------------------------------------------------------------------

namespace {

constexpr float kDepth = -1.01f;

// Every shape lies at one depth: each gets the next sort group, so a later
// shape of the frame draws over the earlier ones.
PxUint16 s_drawOrder = 0;

ZtPolygonVertex V(float x, float y, float z, PxUint32 c)
{
    // The braces zero the vertex fields that are not set here.
    ZtPolygonVertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.col = c;
    return v;
}

// Here count is the total number of vertices and corner the number per primitive: 4 for a
// rectangle, 2 for a line segment, so 8 vertices with corner 2 make four lines.
void Batch(ZtPrimitiveType type, bool trans, const ZtPolygonVertex* v, int count, int corner)
{
    DvEnv* env = DvEnvGet();
    // Without an environment, or if the push fails, the shape is still drawn, but in whatever sort
    // group is current and without advancing the counter. A successful push must be matched by the
    // pop below to restore the caller's attributes.
    const bool pushed = env && env->PushAttribute();
    if (pushed) env->SetSortGroup(s_drawOrder++);
    if (DvPrimitiveBegin()) {
        DvPrimitiveSetType(type, trans);
        DvPrimitiveSetPolygonVertex(v, count, corner, &PX_UNIT_MATRIX);
        DvPrimitiveEnd();
    }
    if (pushed) env->PopAttribute();
}

void Line3D(float x0, float y0, float z0, float x1, float y1, float z1, PxUint32 c)
{
    const ZtPolygonVertex v[2] = {V(x0, y0, z0, c), V(x1, y1, z1, c)};
    Batch(ZT_PRIM_TYPE_LINE_3D, false, v, 2, 2);
}

}  // namespace

namespace vwin {

// The counter has 16 bits: after group 65535 it returns to 0 and later shapes would no longer sort
// last. DrawWindows therefore restarts it before painting.
void ResetDrawOrder() { s_drawOrder = 0; }

// Colours go row by row, not around the edge: c0 top left, c1 top right, c2 bottom left, c3 bottom
// right.
void FillRect(int x, int y, int w, int h, PxUint32 c0, PxUint32 c1, PxUint32 c2, PxUint32 c3)
{
    const float l = float(x), t = float(y), r = float(x + w), b = float(y + h);
    const ZtPolygonVertex v[4] = {V(l, t, kDepth, c0), V(r, t, kDepth, c1), V(l, b, kDepth, c2), V(r, b, kDepth, c3)};
    Batch(ZT_PRIM_TYPE_POLYGON_2D, false, v, 4, 4);
}

void FillRect(int x, int y, int w, int h, PxUint32 c) { FillRect(x, y, w, h, c, c, c, c); }

void DrawRect(int x, int y, int w, int h, PxUint32 c0, PxUint32 c1, PxUint32 c2, PxUint32 c3)
{
    // The closed strip (x,y) (x+w,y) (x+w,y+h) (x,y+h) (x,y) as four segments.
    const float l = float(x), t = float(y), r = float(x + w), b = float(y + h);
    // The colours keep FillRect's corner order, so the strip, which goes around the edge, uses c3
    // before c2.
    const ZtPolygonVertex lt = V(l, t, kDepth, c0), rt = V(r, t, kDepth, c1), rb = V(r, b, kDepth, c3),
                          lb = V(l, b, kDepth, c2);
    const ZtPolygonVertex v[8] = {lt, rt, rt, rb, rb, lb, lb, lt};
    Batch(ZT_PRIM_TYPE_LINE_2D, true, v, 8, 2);
}

void DrawRect(int x, int y, int w, int h, PxUint32 c) { DrawRect(x, y, w, h, c, c, c, c); }

// The first argument is ignored. With num 3 and delta 10 the half size L is 30 and lines lie at
// -20, -10, 10 and 20 in both directions; the axes fill the centre, and no line is drawn at the
// rim itself.
void DrawGrid(int, float delta, int num)
{
    if (num <= 0) return;
    const float L = float(num) * delta;
    if (num > 1) {
        // Each k yields four lines, or 8 vertices, and k stops at num - 1, so the buffer has room
        // to spare: for num 3 it holds 24 vertices and 16 are used.
        auto* v = static_cast<ZtPolygonVertex*>(PxHeapAlloc(size_t(num) * 8 * sizeof(ZtPolygonVertex)));
        // If the allocation fails only the grid lines are missing; the axes below are still drawn.
        if (v) {
            int n = 0;
            for (int k = 1; k < num; ++k) {
                const float d = float(k) * delta;
                for (const float s : {-d, d}) {
                    v[n++] = V(s, 0, -L, 0xFFFFFFFF), v[n++] = V(s, 0, L, 0xFFFFFFFF);
                    v[n++] = V(-L, 0, s, 0xFFFFFFFF), v[n++] = V(L, 0, s, 0xFFFFFFFF);
                }
            }
            Batch(ZT_PRIM_TYPE_LINE_3D, false, v, n, 2);
            PxHeapFree(v);
        }
    }
    const ZtPolygonVertex axes[6] = {V(-L, 0, 0, 0xFFFF0000), V(L, 0, 0, 0xFFFF0000), V(0, -L, 0, 0xFF00FF00),
                                     V(0, L, 0, 0xFF00FF00),  V(0, 0, -L, 0xFF0000FF), V(0, 0, L, 0xFF0000FF)};
    Batch(ZT_PRIM_TYPE_LINE_3D, false, axes, 6, 2);
}

// The length l is measured from the centre, so each of the three crossing lines is 2 * l long.
void DrawTgt(float x, float y, float z, float l, PxUint32 col)
{
    Line3D(x - l, y, z, x + l, y, z, col);
    Line3D(x, y - l, z, x, y + l, z, col);
    Line3D(x, y, z - l, x, y, z + l, col);
}

// Both edges count as inside: x 0 with w 10 accepts 0 to 10, which is eleven positions, and two
// touching rectangles share their common edge.
bool InRect(int px, int py, int x, int y, int w, int h) { return x <= px && px <= x + w && y <= py && py <= y + h; }

}  // namespace vwin

// ---- [message] -------------------------------------------------------------------

VMessage::VMessage() { DeleteMessageTarget(); }

void VMessage::SendMessage(int a, int b, int c)
{
    for (VMessage* t : m_MessageTargets)
        if (t) t->GetMessage(a, b, c);
}

void VMessage::SendMessageText(int a, int b, const char* text)
{
    for (VMessage* t : m_MessageTargets)
        if (t) t->GetMessageText(a, b, text);
}

// Takes the first free slot and returns 0 when there is none. Duplicates are not checked, so a
// target added twice gets each message twice.
int VMessage::AddMessageTarget(VMessage* target)
{
    for (VMessage*& t : m_MessageTargets) {
        if (!t) {
            t = target;
            return 1;
        }
    }
    return 0;
}

// Empties the whole table without deleting the targets, which the sender does not own.
void VMessage::DeleteMessageTarget()
{
    for (VMessage*& t : m_MessageTargets) t = nullptr;
}

// ---- [window] --------------------------------------------------------------------

VWindow::VWindow(const WINDOWDEF& def) : m_x(def.x), m_y(def.y), m_wx(def.wx), m_hy(def.hy), m_caption{}
{
    // The precision stops the read after sizeof def.caption bytes, so a caption that fills them
    // needs no terminator.
    std::snprintf(m_caption, sizeof m_caption, "%.*s", int(sizeof def.caption), def.caption);
}

// Null becomes an empty caption, and text that is too long is cut with its terminator kept.
void VWindow::SetCaption(const char* text) { std::snprintf(m_caption, sizeof m_caption, "%s", text ? text : ""); }

// The frame reaches 4 pixels beyond the window on each side. Title strip and body meet at m_y +
// 12, and the body ends at m_y + m_hy + 4, exactly where the outline does.
void VWindow::Draw(unsigned int active)
{
    // The print colour is shared state, so it is saved here and put back after the caption.
    const DvColor color = DvDPrintGetColor();
    vwin::FillRect(m_x - 4, m_y - 4, m_wx + 8, 16, 0xA0A0A080);
    vwin::FillRect(m_x - 4, m_y + 12, m_wx + 8, m_hy - 8, 0x80808080);
    vwin::DrawRect(m_x - 4, m_y - 4, m_wx + 8, m_hy + 8, active ? 0xFFFFFFFF : 0xFF000080);
    DvDPrintSetColor(active ? 0xFF88FF88 : 0x908888FF);
    DrawStringCore(8, 4, m_caption);
    DvDPrintSetColor(color);
}

// Clips text one character at a time against the window's edges and the windows in front. The
// returned length covers the whole text even when nothing was drawn; DrawButton sizes its frame
// from it.
int VWindow::DrawStringCore(int x, int y, const char* text)
{
    const int len = int(std::strlen(text));
    // A line that does not fit vertically is dropped whole: with m_hy 100, y may run from 1 to 91.
    if (y <= 0 || y + 8 >= m_hy) return len;
    for (int i = 0; i < len; ++i) {
        const int cx = x + 8 * i;
        // The left edge itself is excluded, so text in cell column 0 does not show. With m_wx 80,
        // the cell columns that print are 1 to 8.
        if (!(cx > 0 && cx + 8 < m_wx)) continue;
        const int sx = m_x + cx, sy = m_y + y;
        // Scans from the front slot. Reaching this window first means nothing covers the
        // character, so it prints. Only its top left corner is tested, so a character is shown or
        // hidden whole, and a window that is not in the manager's array prints nothing.
        for (int k = 0; gWindowMain && k < VWindowMain::kMaxWindows; ++k) {
            VWindow* w = gWindowMain->m_Windows[k];
            if (w == this) {
                ZtPrint(sx, sy, "%c", text[i]);
                break;
            }
            if (w && w->GetDisplay() && w->Inner(sx, sy)) break;   // hidden by a window in front
        }
    }
    return len;
}

int VWindow::DrawString(int x, int y, const char* format, ...)
{
    // Longer output is cut to 1023 characters, and the returned length is that of the cut text.
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    return DrawStringCore(x, y, text);
}

int VWindow::DrawLabel(int x, int y, const char* format, ...)
{
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // Takes cells where DrawString takes pixels: cell 2, 3 becomes pixel 16, 24.
    return DrawStringCore(8 * x, 8 * y, text);
}

void VWindow::DrawButton(int x, int y, PxBool pushed, const char* format, ...)
{
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // The print colour stays changed after the call, so a caller that needs the earlier one must
    // set it again.
    DvDPrintSetColor(pushed ? 0xFFFFFF00 : 0xFFFFFFFF);
    const int len = DrawStringCore(8 * x, 8 * y, text);
    if (pushed) DrawButtonFrame(x, y, len, 1, 0x80FFFF00);
}

void VWindow::DrawButtonFrame(int x, int y, int w, int h, PxUint32 col)
{
    // The frame begins 3 pixels before the cells and ends 4 after them: x 2 with w 4 covers window
    // pixels 13 to 52.
    const int left = m_x + 8 * x - 3, top = m_y + 8 * y - 3;
    int width = 8 * w + 7, height = 8 * h + 7;
    // Only the right and bottom are trimmed to the window. A frame that starts beyond either edge
    // gets a negative size and is dropped below.
    if (left + width > m_x + m_wx) width = m_x + m_wx - left;
    if (top + height > m_y + m_hy) height = m_y + m_hy - top;
    if (width < 0 || height < 0) return;
    vwin::FillRect(left, top, width, height, col);
}

bool VWindow::ButtonHitCheck(int px, int py, int x, int y, int w, int h) const
{
    // Accepts a margin of just under half a cell around the button, both limits excluded: x 2 with
    // w 4 takes px 13 to 51. A neighbour starting at cell 7 takes px from 53, so two buttons one
    // cell apart never both claim a point.
    return 8 * x - 4 < px && px < 8 * (x + w) + 4 && 8 * y - 4 < py && py < 8 * (y + h) + 4;
}

// ---- [manager] -------------------------------------------------------------------

VWindowMain::~VWindowMain()
{
    // Windows still in the array belong to the manager and are deleted with it.
    for (VWindow*& w : m_Windows) {
        if (!w) continue;
        PxErrorPrint("D");
        delete w;
        w = nullptr;
    }
    if (gWindowMain == this) gWindowMain = nullptr;
}

// Forgets the windows without deleting them, so call it before any are added. The camera lock flag
// is also cleared without a call to the camera manager.
void VWindowMain::InitWindow()
{
    m_ForceActiveWindowReq = nullptr;
    for (VWindow*& w : m_Windows) w = nullptr;
    m_ActiveWindow = nullptr;
    m_OldLeftMouse = m_OldRightMouse = m_OldCenterMouse = 0;
    m_DragOld = m_Drag = m_DragStart = PxVectorXYZ{0, 0, 0};
    m_WindowDragMode = 0;
    m_DragStartWindow = nullptr;
    m_DragFromBackground = false;
    m_bClicking = 0;
    m_NowDrag = 0;
    m_CamCtrlLock = 0;
    m_RootWindowClientData = nullptr;
    m_RootWindowDragFunc = nullptr;
    m_RootWindowClickFunc = nullptr;
}

// Either callback may be null, which turns it off; data is handed back as their first argument.
// Clearing m_bClicking means that a press already under way sends no release to the active window.
void VWindowMain::SetRootFunc(VRootClickFunc click, VRootDragFunc drag, void* data)
{
    m_RootWindowClickFunc = click;
    m_RootWindowDragFunc = drag;
    m_RootWindowClientData = data;
    m_bClicking = 0;
}

// The first empty slot is used, so a new window lies behind those in earlier slots and does not
// become active. On 0 the array was full and the window still belongs to the caller.
int VWindowMain::AddWindow(VWindow* w)
{
    for (VWindow*& slot : m_Windows) {
        if (!slot) {
            slot = w;
            return 1;
        }
    }
    return 0;
}

// The window leaves the array but is not deleted, so the caller owns it again.
int VWindowMain::RemoveWindow(VWindow* w)
{
    for (VWindow*& slot : m_Windows) {
        if (w && slot == w) {
            slot = nullptr;
            if (m_ActiveWindow == w) m_ActiveWindow = nullptr;
            return 1;
        }
    }
    return 0;
}

// The windows in front move back one slot and keep their order: A, B, C with index 2 becomes C, A,
// B. The index must lie within the array.
void VWindowMain::ToFront(int index)
{
    VWindow* w = m_Windows[index];
    for (int k = index; k > 0; --k) m_Windows[k] = m_Windows[k - 1];
    m_Windows[0] = w;
    m_ActiveWindow = w;
}

// Null, hidden and unlisted windows are ignored, and the stacking order stays as it was.
void VWindowMain::ForceActivateCore(VWindow* w)
{
    if (!w || !w->GetDisplay()) return;
    for (int i = 0; i < kMaxWindows; ++i) {
        if (m_Windows[i] == w) {
            ToFront(i);
            return;
        }
    }
}

// Run this once for each update of the mouse: presses and releases are found by comparing with the
// buttons stored by the previous call. The window is raised before events are sent, so the press
// that raises it also reaches it.
void VWindowMain::CtrlWindows()
{
    PxVectorXYZ p{};
    g_Mouse.GetPosition(&p);
    const PxSint32 left = g_Mouse.On(0) ? 1 : 0, right = g_Mouse.On(1) ? 1 : 0, center = g_Mouse.On(2) ? 1 : 0;
    const bool leftPress = left && !m_OldLeftMouse, rightPress = right && !m_OldRightMouse;
    const bool centerPress = center && !m_OldCenterMouse;
    const bool leftRelease = !left && m_OldLeftMouse, rightRelease = !right && m_OldRightMouse;
    const bool centerRelease = !center && m_OldCenterMouse;

    // 1. the frontmost displayed window under the pointer
    int under = -1;
    // The search stops at the first match, and slot 0 is the front, so covered windows are not
    // considered.
    for (int i = 0; i < kMaxWindows && under < 0; ++i)
        if (m_Windows[i] && m_Windows[i]->GetDisplay() && m_Windows[i]->Inner(int(p.x), int(p.y))) under = i;
    VWindow* hitWindow = under >= 0 ? m_Windows[under] : nullptr;
    // 2, 3. a right or left press brings it to the front
    bool hit = false;
    if (under >= 0 && (rightPress || leftPress)) {
        ToFront(under);
        // Limited to the left button: a left press on the background must not click, move or
        // resize the window that is still active.
        hit = leftPress;
    }
    // 4. the active window's events, moves and resizes
    if (VWindow* a = m_ActiveWindow; a && a->GetDisplay()) {
        int x, y, w, h;
        a->GetGeo(x, y, w, h);
        const int rx = int(p.x - float(x)), ry = int(p.y - float(y));
        // The flag records that a press was delivered. A left press on the background leaves it at
        // 0, so letting go there sends no release.
        if (leftPress && hit) a->ClickLeft(rx, ry), m_bClicking = 1;
        if (rightPress) a->ClickRight(rx, ry), m_bClicking = 1;
        if (centerPress) a->ClickCenter(rx, ry), m_bClicking = 1;
        if (leftRelease && m_bClicking) a->ReleaseLeft(rx, ry), m_bClicking = 0;
        if (rightRelease && m_bClicking) a->ReleaseRight(rx, ry), m_bClicking = 0;
        if (centerRelease && m_bClicking) a->ReleaseCenter(rx, ry), m_bClicking = 0;
        // Drag calls begin one step after the press and repeat while the button is held, even if
        // the pointer rests.
        if (left && m_OldLeftMouse) a->DragLeft(rx, ry);
        if (right && m_OldRightMouse) a->DragRight(rx, ry);
        if (center && m_OldCenterMouse) a->DragCenter(rx, ry);
        if (leftPress && hit) {
            m_DragOld = p;
            // The 16-pixel resize corner is tested before the title strip, so it wins where the
            // two overlap in a very low window. For a window of 200 by 100 at 0, 0 it begins
            // beyond 184, 84.
            if (p.y > float(y + h - 16) && p.x > float(x + w - 16)) {
                m_WindowDragMode = 1;
            } else if (p.y < float(y + 16)) {
                m_WindowDragMode = 2;
            } else {
                m_WindowDragMode = 0;
            }
            // The flag keeps the suspend and resume calls paired, so a second press during a lock
            // does not suspend the camera again.
            if (!m_CamCtrlLock) CamCtrlMgr_ManualCtrlSuspend(1);
            m_CamCtrlLock = 1;
        }
        if (left) {
            const int dx = int(p.x - m_DragOld.x), dy = int(p.y - m_DragOld.y);
            if (m_WindowDragMode == 2) {
                // 8-pixel steps; what is not applied stays in hand.
                const int mx = dx / 8 * 8, my = dy / 8 * 8;
                a->MoveOffset(mx, my);
                // The remainder is carried to the next step: with dx 13 the window moves 8 and 5
                // stays in hand. Division truncates towards zero, so -13 moves -8 and keeps -5.
                // Without this, slow drags of under 8 pixels a step would never move the window.
                m_DragOld.x = p.x - float(dx - mx);
                m_DragOld.y = p.y - float(dy - my);
            } else if (m_WindowDragMode == 1) {
                m_DragOld = p;
                a->ResizeOffset(dx, dy);
            }
        } else {
            m_WindowDragMode = 0;
            if (m_CamCtrlLock) {
                CamCtrlMgr_ManualCtrlSuspend(0);
                m_CamCtrlLock = 0;
            }
        }
    }
    // 5, 6.
    m_OldLeftMouse = left, m_OldRightMouse = right, m_OldCenterMouse = center;
    // Handled after the events, so a request made in a click handler overrides the raise caused by
    // that same click.
    if (m_ForceActiveWindowReq) {
        ForceActivateCore(m_ForceActiveWindowReq);
        m_ForceActiveWindowReq = nullptr;
    }
    // 7. the owner's background callbacks
    if (left || right || center) {
        if (!m_NowDrag) {
            m_DragStart = m_Drag = p;
            // Runs for the first button pressed, even over a window; only the drag callback is
            // limited to the background. Further buttons pressed before all are up start nothing
            // new.
            if (m_RootWindowClickFunc) m_RootWindowClickFunc(m_RootWindowClientData, int(p.x), int(p.y));
            m_NowDrag = 1;
            m_DragStartWindow = hitWindow;
            // Kept apart from m_DragStartWindow because DrawWindows sets that to null when its
            // window closes, which would otherwise look like a drag begun on the background.
            m_DragFromBackground = !hitWindow;
        } else {
            m_Drag = p;
        }
    } else {
        m_NowDrag = 0;
    }
    // Called on each step while a button is held, including the one of the press, when current and
    // start positions are equal.
    if (m_NowDrag && m_DragFromBackground && m_RootWindowDragFunc)
        m_RootWindowDragFunc(m_RootWindowClientData, int(m_Drag.x), int(m_Drag.y), int(m_DragStart.x), int(m_DragStart.y));
    // 8.
    for (VWindow* w : m_Windows)
        if (w && w->GetDisplay()) w->Idle();
}

void VWindowMain::DrawWindows()
{
    DvEnvSet(EnvMgr_GetEnvPtr(ENV_ID_DEBUG));
    vwin::ResetDrawOrder();
    // Back to front, so the shapes of front windows get the later sort groups and cover the
    // others.
    for (int i = kMaxWindows - 1; i >= 0; --i)
        if (VWindow* w = m_Windows[i]; w && w->GetDisplay()) w->Draw(w == m_ActiveWindow ? 1 : 0);
    // Closing takes effect here, outside the windows' own functions, so a window that closes
    // itself in a handler or in Draw stays valid until that call has returned.
    for (int i = kMaxWindows - 1; i >= 0; --i) {
        VWindow* w = m_Windows[i];
        if (!w || !w->IsClosed()) continue;
        // Each manager pointer to the window is cleared before the delete, so the next CtrlWindows
        // does not follow a stale one.
        if (m_ActiveWindow == w) m_ActiveWindow = nullptr;
        if (m_DragStartWindow == w) m_DragStartWindow = nullptr;
        if (m_ForceActiveWindowReq == w) m_ForceActiveWindowReq = nullptr;
        m_Windows[i] = nullptr;
        delete w;
    }
}
