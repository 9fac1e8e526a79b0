// The model viewer mode: start and end, the tool windows, the debug menu and
// the frame.
// Sections: [settings] [windows] [viewer] [frame]
#include "Viewer.h"

#include "CamCtrlMgr.h"
#include "CamMgr.h"
#include "DebugMenuFacade.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvSystem.h"
#include "EnvMgr.h"
#include "JobMgr.h"
#include "LightMgr.h"
#include "ModeCtrl.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "Resolution.h"
#include "zt_harw/ZtContext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ---- [settings] --------------------------------------------------------------

PxSint32 g_NumObjRepeat = 1;
// Exit leaves this value alone and Init sets it back to zero, along with g_Pointer, so a second
// viewer does not start with the first one's offset.
PxVector g_ModelsOffset(0.0f, 0.0f, 0.0f);
PxVector g_Pointer(0.0f, 0.0f, 0.0f);
PxSint32 g_GridOnOff = 1;
PxSint32 g_InterfaceOnOff = 1;
PxSint32 g_MotionRepeatType = 0;
PxSint32 g_CameraChaseMotion = 0;
PxSint32 g_CameraChaseMotion_old = 0;
PxSint32 g_BlinkNode = -1;

// These three repeat the CViewer members of the same purpose. The windows belong to gWindowMain,
// so these are plain references: Init sets them and Exit clears them once the manager has deleted
// the windows.
ViewerFileSelectBox*  g_FileSelectWindow = nullptr;
GlobalCtrlWindow*     g_GlobalCtrlWindow = nullptr;
FrameSpeedCtrlWindow* g_FrameSpeedCtrlWindow = nullptr;

namespace {

// The windows are laid out for a 1024 x 768 display: on another one their
// x is scaled onto it and their y keeps its distance from the nearer edge
// (the object row stays at the foot, the speed window above it); each stays
// whole inside the display, its frame and title row included (one taller or
// wider than the display is shortened). A window given fromRight has its
// left edge that far from the display's right edge on every display.
WINDOWDEF Def(const char* caption, int x, int y, int w, int h, int fromRight = 0)
{
    constexpr int kLayoutW = 1024, kLayoutH = 768, kFrame = 4, kTitle = 16;
    PxUint32 W = 0, H = 0;
    GetResolution(&W, &H);
    const int dw = int(W), dh = int(H);
    // Taken from the layout height before h is shortened, so the distance to the foot stays that
    // of the layout. For the object row it is 768 - 632 - 125 = 11.
    const int fromFoot = kLayoutH - y - h;
    w = std::max(0, std::min(w, dw - 2 * kFrame));
    h = std::max(0, std::min(h, dh - 2 * kFrame));
    // A window nearer the top keeps its y, one nearer the foot is measured from there. On a 1280 x
    // 720 display the object row gets 720 - 11 - 125 = 584, while the browser (y 16, 212 from the
    // foot) stays at 16.
    y = y <= fromFoot ? y : dh - fromFoot - h;
    x = fromRight > 0 ? dw - fromRight : x * dw / kLayoutW;
    // The inner max keeps the upper bound from falling below kFrame on a tiny display; std::clamp
    // is undefined when its bounds are reversed.
    x = std::clamp(x, kFrame, std::max(kFrame, dw - kFrame - w));
    y = std::clamp(y, kFrame, std::max(kFrame, dh - kFrame - std::max(h, kTitle)));
    WINDOWDEF d{x, y, w, h, {}};
    std::snprintf(d.caption, sizeof d.caption, "%s", caption);
    return d;
}

// Turns a click's y, relative to the client area, into a list row. Rows are 16 pixels high and
// centred on their text line: with m_ListY 40 and no scrolling, y 32 to 47 gives row 0 and y 48
// gives row 1. Clicks above or below the list go to the nearest end, and an empty list gives 0, so
// the caller must have rows before it uses the result as a table index.
int RowAt(const ListBoxWidget& w, int y)
{
    int r = (y - w.m_ListY + 8) / 16 + w.GetCursorTop();
    if (r > w.GetNumItems() - 1) r = w.GetNumItems() - 1;
    return r < 0 ? 0 : r;
}

}  // namespace

// ---- [windows] ---------------------------------------------------------------

ObjectCtrlWindow::ObjectCtrlWindow(const WINDOWDEF& def, CViewer* parent, CViewerObject* target)
    : ListBoxWidget(def), m_Parent(parent), m_TgtObj(target)
{
    // The order of these rows is relied on elsewhere: row 0 is the model, rows 1 and 2 are motions
    // 0 and 1. ClickLeft passes the row number to the browser, and GetMessageText writes the
    // chosen name back into the same row.
    SetListDrawPosition(20, 32);
    AddLast(0, "MDL   :---------");
    AddLast(0, "MOT0  :---------");
    AddLast(0, "MOT1  :---------");
}

// Needs m_TgtObj to be set; Draw checks it before calling.
void ObjectCtrlWindow::FrameLine(int n, char* out, size_t size) const
{
    // The start and end come from the motion file: one that is not a number
    // or past the int range shows as 0.
    std::snprintf(out, size, "M%dFr %-3.3f [%d,%d] ", n, double(m_TgtObj->GetMotionFrameNo(n)),
                  PxTruncOr<int>(m_TgtObj->GetMotionStartFrameNo(n), 0),
                  PxTruncOr<int>(m_TgtObj->GetMotionMaxFrameNo(n), 0));
}

// The two motion lines sit at y 88 and 104, under the list that begins at 32, and are formatted
// anew on each draw so the running frame number shows.
void ObjectCtrlWindow::Draw(unsigned int active)
{
    ListBoxWidget::Draw(active);
    if (!m_TgtObj) return;
    for (int n = 0; n < 2; ++n) {
        char line[96];
        FrameLine(n, line, sizeof line);
        DrawString(8, 88 + 16 * n, "%s", line);
    }
}

// Opens the shared browser on behalf of the clicked row. The base class handles the click first,
// because GetSelectNo is read right after it.
void ObjectCtrlWindow::ClickLeft(int x, int y)
{
    ListBoxWidget::ClickLeft(x, y);
    ViewerFileSelectBox* box = m_Parent ? m_Parent->m_FileSelectWindow : nullptr;
    if (!box) return;
    const int row = GetSelectNo();
    PxSint32 type;
    char* text = nullptr;
    Get(row, type, text);
    box->Display(1);
    char caption[FSB_PATH_SIZE + 160];   // the window keeps 127 characters of it
    std::snprintf(caption, sizeof caption, "FileSelect[%s%s]", text ? text : "", m_caption);
    box->SetCaption(caption);
    // One browser serves all three object windows. The old targets are dropped before this window
    // is added, so the choice reaches only the object whose row was clicked.
    box->DeleteMessageTarget();
    box->AddMessageTarget(this);
    // The row comes back into play in ViewerFileSelectBox::SelectFile, which compares its first
    // argument with 1 and 2 to decide which motion slot to fill.
    box->SetSelectArg(row, -1, -1);
    // Set before Refresh, which filters the files by this suffix and, inside a bank, picks model
    // or motion chunks by it.
    box->SetFilterSuffix(row == 0 ? ".hqo" : ".hqm");
    box->Refresh();
}

// Receives the number half of a browser choice; GetMessageText receives the texts. A choice is a
// run of messages that only store values in the object, and VORT_END at the end of the run makes
// the object rebuild from them.
void ObjectCtrlWindow::GetMessage(int from, int code, int value)
{
    PxLogPrint("GetMessage-->%d %s %d", from, code >= 0 && code < VORT_NUM ? ViewerObjectResourceStr[code] : "?", value);
    if (from != VIEWER_MESSAGE_FROM_BROWSER || !m_TgtObj) return;
    const auto c = ViewerObjectResourceType(code);
    // A new model starts from nothing: the motion rows are blanked and the old resources cleared.
    // The clearing comes before Set, because the old model type decides which of the two clear
    // functions fits what is loaded now.
    if (c == VORT_MODEL_TYPE) {
        Change(1, 0, "MOT0:");
        Change(2, 0, "MOT1:");
        if (m_TgtObj->GetModelType() == 1) m_TgtObj->ClearAllResourcesBank();
        else m_TgtObj->ClearAllResources();
        m_TgtObj->Set(c, value);
    } else if (c == VORT_END) {
        if (m_TgtObj->GetModelType() == 1) {
            PxLogPrint("RebuildModelBank()");
            m_TgtObj->RebuildModelFromBank();
        } else {
            PxLogPrint("RebuildModel()");
            m_TgtObj->RebuildModel();
        }
        PxLogPrint("Rebuildend");
        // Resets all the viewer's objects, not just this one, so that they start again together
        // from frame 0 at the origin.
        if (m_Parent) {
            m_Parent->AllResetMotionFrame();
            m_Parent->AllResetPosition();
            m_Parent->AllResetRotation();
        }
        // The browser is not hidden here, as the messages sent ahead of VORT_END have already done
        // so below.
        return;
    } else {
        m_TgtObj->Set(c, value);
    }
    if (m_Parent && m_Parent->m_FileSelectWindow) m_Parent->m_FileSelectWindow->Display(0);
}

void ObjectCtrlWindow::GetMessageText(int from, int code, const char* text)
{
    PxLogPrint("GetMessage-->%d %s %s", from, code >= 0 && code < VORT_NUM ? ViewerObjectResourceStr[code] : "?",
               text ? text : "(null)");
    if (from != VIEWER_MESSAGE_FROM_BROWSER || !m_TgtObj) return;
    static const char* const kRowFormat[] = {"MDL :%s", "MOT0:%s", "MOT1:%s"};
    // Names only change what the list shows; other texts, null included, go to the object. The
    // three name codes must be consecutive in the order model, motion 0, motion 1, since the
    // difference picks both the format and the row: VORT_NAME_MOTION0 gives 1, hence "MOT0:%s" in
    // row 1.
    if (code >= VORT_NAME_MODEL && code <= VORT_NAME_MOTION1) {
        char row[FSB_PATH_SIZE];
        std::snprintf(row, sizeof row, kRowFormat[code - VORT_NAME_MODEL], text ? text : "");
        Change(code - VORT_NAME_MODEL, 0, row);
    } else {
        m_TgtObj->Set(ViewerObjectResourceType(code), text);
    }
    if (m_Parent && m_Parent->m_FileSelectWindow) m_Parent->m_FileSelectWindow->Display(0);
}

GlobalCtrlWindow::GlobalCtrlWindow(const WINDOWDEF& def) : ListBoxWidget(def)
{
    SetListDrawPosition(20, 40);
    // The rows must match kMode in ClickLeft entry for entry.
    for (const char* row : {"Camera(BGPad)", "Camera(XSIlike)", "Camera(origin)", "Camera(MOT)", "Camera No Move",
                            "Motion(koma)"}) {
        AddLast(0, row);
    }
}

void GlobalCtrlWindow::ClickLeft(int x, int y)
{
    ListBoxWidget::ClickLeft(x, y);
    static constexpr PxSint32 kMode[] = {13, 14, 15, 16, 1, 1};
    // RowAt stays within 0 to 5 for the six rows added by the constructor, which keeps the table
    // index in range.
    const int row = RowAt(*this, y);
    CamCtrlMgr_SetCamCtrlMode(kMode[row], 0, 10.0f);
    // Only the last row turns frame-step mode on. It shares camera mode 1 with the row before it,
    // and choosing any other row lets the motions run again.
    m_Type = row == 5 ? 1 : 0;
}

FrameSpeedCtrlWindow::FrameSpeedCtrlWindow(const WINDOWDEF& def) : ListBoxWidget(def)
{
    SetListDrawPosition(20, 40);
    for (const char* row : {"1.0", "0.5", "0.1", "0", "1.5", "2.0"}) AddLast(0, row);
}

void FrameSpeedCtrlWindow::ClickLeft(int x, int y)
{
    ListBoxWidget::ClickLeft(x, y);
    // Same order as the constructor's row texts, so a row added there needs its number here.
    static constexpr PxFloat32 kSpeed[] = {1.0f, 0.5f, 0.1f, 0.0f, 1.5f, 2.0f};
    m_FrameSpeed = kSpeed[RowAt(*this, y)];
}

// ---- [viewer] ----------------------------------------------------------------

CViewer::CViewer(VlTask* parent) : VlTask(parent)
{
    Init();
    JobMgr_Flush();
}

CViewer::~CViewer() { Exit(); }

// Builds the mode from the managers outwards: camera and light, then the window manager, the
// objects with their windows, the starting camera, and last the debug menu, which takes the
// addresses of values that must exist by then.
void CViewer::Init()
{
    g_ModelsOffset = PxVector(0.0f, 0.0f, 0.0f);
    g_Pointer = PxVector(0.0f, 0.0f, 0.0f);
    m_Counter = 0;

    new_CamCtrlMgr(this);
    new_LightMgr(this);
    LightMgr_SetGlobalAmbient(0, 0.5f, 0.5f, 0.5f, 60.0f);
    const PxVector dir(0.0f, 0.0f, 1.0f);
    LightMgr_SetParallelLight(0, 0, 1.0f, 1.0f, 1.0f, &dir, 60.0f, -1, -1);

    // The manager owns the windows added to it and deletes those left when it is destroyed, so
    // Exit deletes the manager and not the windows.
    gWindowMain = new VWindowMain;
    // Only slots 0 to 2 of m_Objs are filled here; the rest stay null, which is why the loops over
    // m_Objs test each entry. The windows stand 250 apart in layout units, at x 12, 262 and 512.
    for (int i = 0; i < 3; ++i) {
        m_Objs[i] = new CViewerObject(this);
        m_Objs[i]->m_ID = i;
        gWindowMain->AddWindow(new ObjectCtrlWindow(Def("Object", 12 + 250 * i, 632, 232, 125), this, m_Objs[i]));
    }
    gWindowMain->SetRootFunc(RootWindowClickFunc, RootWindowDragFunc, this);
    // With fromRight 320 the x of 0 is not used: on a 1024-wide display the left edge is at 704
    // and the right edge at 1004.
    m_FileSelectWindow = g_FileSelectWindow = new ViewerFileSelectBox(Def("FileSelect", 0, 16, 300, 540, 320));
    m_FileSelectWindow->Display(0);
    gWindowMain->AddWindow(m_FileSelectWindow);
    m_GlobalCtrlWindow = g_GlobalCtrlWindow = new GlobalCtrlWindow(Def("GlobalCtrl", 816, 620, 179, 140));
    gWindowMain->AddWindow(m_GlobalCtrlWindow);
    m_FrameSpeedCtrlWindow = g_FrameSpeedCtrlWindow = new FrameSpeedCtrlWindow(Def("FrameSpeed", 8, 470, 92, 140));
    gWindowMain->AddWindow(m_FrameSpeedCtrlWindow);
    // Fills the first listing. It is called on the finished object so that the virtual Refresh is
    // the viewer's own, which adds the bank row.
    m_FileSelectWindow->SetCurrentPath("/");

    PxVector pos(0.0f, 30.0f, 30.0f), tgt(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    CamCtrlMgr_SetFixPosition(&pos, &tgt, &up);
    DvSystemSetBackColor(DvColorReal{0.0f, 0.0f, 0.0f, 1.0f});
    CamCtrlMgr_SetCamCtrlMode(13, 0, 10.0f);
    // The trailing parentheses zero the counts, which SetReadFlag increments and Exit reads as the
    // number of releases to send.
    m_BankReadFlag = new PxSint32[VIEWER_BANK_FLAGS]();

    // The lower limit of 1 keeps at least one copy drawn; 400 copies fill 40 rows of 10 in Draw.
    DebugMenuAddAdjust("Viewer", "NumObjRepeat", &g_NumObjRepeat, 1, 400, "%3d");
    for (int k = 0; k < 3; ++k) {
        static const char* const kAxis[] = {"x", "y", "z"};
        float* model = k == 0 ? &g_ModelsOffset.x : k == 1 ? &g_ModelsOffset.y : &g_ModelsOffset.z;
        float* pointer = k == 0 ? &g_Pointer.x : k == 1 ? &g_Pointer.y : &g_Pointer.z;
        DebugMenuAddAdjustB("Viewer|ModelOffset", kAxis[k], model, 1.0f, -100.0f, 100.0f, "%4.2f");
        DebugMenuAddAdjustB("Viewer|Pointer", kAxis[k], pointer, 1.0f, -100.0f, 100.0f, "%4.2f");
    }
    // From here on the menu holds this viewer's pointer, and further down the addresses of its
    // colour members, so the "Viewer" menu must not outlive the object. Exit deletes it.
    DebugMenuAddCommand1Int("Viewer|LightSet", "PERIVAL", ViewerEventFunc, this, VIEWER_EVENT_LIGHT);
    DebugMenuAddSet("Viewer|GripDisp", "ON", &g_GridOnOff, 1);
    DebugMenuAddSet("Viewer|GripDisp", "OFF", &g_GridOnOff, 0);
    DebugMenuAddSet("Viewer|InterfaceDisp", "ON", &g_InterfaceOnOff, 1);
    DebugMenuAddSet("Viewer|InterfaceDisp", "OFF", &g_InterfaceOnOff, 0);
    DebugMenuAddCommand1Int("Viewer", "ResetFrameNo", ViewerEventFunc, this, VIEWER_EVENT_RESET_FRAME);
    DebugMenuAddCommand1Int("Viewer", "ResetPosition", ViewerEventFunc, this, VIEWER_EVENT_RESET_POSITION);
    DebugMenuAddSet("Viewer|MotionCycleOffset", "ON", &g_MotionRepeatType, 1);
    DebugMenuAddSet("Viewer|MotionCycleOffset", "OFF", &g_MotionRepeatType, 0);
    DebugMenuAddSet("Viewer|FollowCharactor", "ON", &g_CameraChaseMotion, 1);
    DebugMenuAddSet("Viewer|FollowCharactor", "OFF", &g_CameraChaseMotion, 0);
    DebugMenuAddCommand1Int("Viewer", "FocusCharator", ViewerEventFunc, this, VIEWER_EVENT_FOCUS);
    DebugMenuAddAdjustB("Viewer|BackColor", "R", &m_fBackColorR, 0.01f, 0.0f, 1.0f, "%4.2f");
    DebugMenuAddAdjustB("Viewer|BackColor", "G", &m_fBackColorG, 0.01f, 0.0f, 1.0f, "%4.2f");
    DebugMenuAddAdjustB("Viewer|BackColor", "B", &m_fBackColorB, 0.01f, 0.0f, 1.0f, "%4.2f");
    DebugMenuAddAdjust("Viewer", "BlinkNode", &g_BlinkNode, -1, 100, "%3d");
}

// Undoes Init in an order that matters: the objects go before the banks they may have been built
// from are released, and the windows, which hold pointers to the objects, are deleted without
// being drawn in between.
void CViewer::Exit()
{
    DvSystemSetBackColorRGBA(DvColorReal{0.0f, 0.0f, 0.0f, 0.1f});
    for (CViewerObject*& o : m_Objs) {
        delete o;
        o = nullptr;
    }
    if (m_BankReadFlag) {
        // One release for every load, so a bank the viewer loaded again and
        // again is not left behind.
        for (int b = 0; b < VIEWER_BANK_FLAGS; ++b) {
            for (PxSint32 k = 0; k < m_BankReadFlag[b]; ++k) JobMgr_ReqFreeDataBank(b, 0);
        }
        // Lets the job manager work through the release requests before the mode goes on closing.
        JobMgr_Flush();
        delete[] m_BankReadFlag;
        m_BankReadFlag = nullptr;
    }
    if (gWindowMain) {
        delete gWindowMain;
        gWindowMain = nullptr;
    }
    // The windows went with the manager. With these cleared, IsFrameStep answers false and
    // FrameSpeed answers 1.
    m_FileSelectWindow = g_FileSelectWindow = nullptr;
    m_GlobalCtrlWindow = g_GlobalCtrlWindow = nullptr;
    m_FrameSpeedCtrlWindow = g_FrameSpeedCtrlWindow = nullptr;
    DebugMenuDelete("Viewer", nullptr);
}

// Keeps the load count of a bank. Two calls with flag 1 leave 2, so Exit sends two releases; flag
// 0 forgets the count, so Exit sends none. Bank numbers outside 0 to 147 are ignored, as are calls
// made while no count array exists.
void CViewer::SetReadFlag(PxSint32 bank, PxSint32 flag)
{
    if (!m_BankReadFlag || bank < 0 || bank >= VIEWER_BANK_FLAGS) return;
    m_BankReadFlag[bank] = flag ? m_BankReadFlag[bank] + 1 : 0;
}

void CViewer::Event(int code)
{
    switch (code) {
    case VIEWER_EVENT_LIGHT:
        g_SetDebugLight = 1;
        LightMgr_SetGlobalAmbient(4, 0.2f, 0.2f, 0.2f, 60.0f);
        break;
    case VIEWER_EVENT_RESET_FRAME: AllResetMotionFrame(); break;
    case VIEWER_EVENT_RESET_POSITION: AllResetPosition(); break;
    case VIEWER_EVENT_FOCUS: CameraChaseModel(1); break;
    default: break;
    }
}

// The pointer must be the CViewer* that Init registered, as the cast from void* checks nothing.
void ViewerEventFunc(void* viewer, int code) { static_cast<CViewer*>(viewer)->Event(code); }

void CViewer::AllResetMotionFrame()
{
    for (CViewerObject* o : m_Objs) {
        if (!o) continue;
        o->SetFrame(0, 0.0f);
        o->SetFrame(1, 0.0f);
        o->SetCurrentAnim(0);
    }
}

void CViewer::AllResetPosition()
{
    for (CViewerObject* o : m_Objs)
        if (o) o->SetPos(0.0f, 0.0f, 0.0f);
}

void CViewer::AllResetRotation()
{
    for (CViewerObject* o : m_Objs)
        if (o) o->SetRot(0.0f, 0.0f, 0.0f);
}

// Moves the camera so that it looks at the mean root position of the objects that have a motion 0.
// Target and position shift by the same amount, which keeps the viewing angle and distance: roots
// at x 0 and 10 give a mean of 5, so a target at 2 goes to 5 and a camera at 30 goes to 33. With
// use_y 0 both heights stay. When no object has a motion the mean is the origin.
void CViewer::CameraChaseModel(int use_y)
{
    DvCamera* cam = CamMgr_GetCameraPtr(5);
    if (!cam) return;
    PxVector a(0.0f, 0.0f, 0.0f);
    int n = 0;
    for (CViewerObject* o : m_Objs) {
        if (!o || !o->IsExistMotion(0)) continue;
        const PxVector r = o->GetRootTrans();
        a.x += r.x, a.y += r.y, a.z += r.z;
        ++n;
    }
    if (n) a = PxVector(a.x / float(n), a.y / float(n), a.z / float(n));
    // Both are copied before the camera is changed, so the shift is measured from its old state.
    const PxVector t = *cam->GetTarget();
    const PxVector p = *cam->GetPosition();
    const PxVector d(a.x - t.x, a.y - t.y, a.z - t.z);
    const PxVector target(a.x, use_y ? a.y : t.y, a.z);
    const PxVector pos(p.x + d.x, use_y ? p.y + d.y : p.y, p.z + d.z);
    cam->SetTarget(target.x, target.y, target.z);
    cam->SetPosition(pos.x, pos.y, pos.z);
}

// Called for a click on the background. In frame-step mode it moves each object on by one step of
// the chosen speed, and it notes the mouse position as the start for the drag callback.
void CViewer::RootWindowClickFunc(void* data, int x, int y)
{
    auto* v = static_cast<CViewer*>(data);
    if (v->IsFrameStep()) {
        for (CViewerObject* o : v->m_Objs)
            if (o) o->AddFrame2(v->FrameSpeed());
    }
    v->m_TmpCamMoveOldMosuseX = x;
    v->m_TmpCamMoveOldMosuseY = y;
}

void CViewer::RootWindowDragFunc(void* data, int x, int y, int, int)
{
    auto* v = static_cast<CViewer*>(data);
    if (v->IsFrameStep()) {
        // Ten pixels make one step, and right and down count forwards. Each axis is cut towards
        // zero on its own: a move of 25 right and 12 up gives 2 - 1 = 1 step. The position is then
        // stored again, so the next call measures only its own movement.
        const int steps = (x - v->m_TmpCamMoveOldMosuseX) / 10 + (y - v->m_TmpCamMoveOldMosuseY) / 10;
        for (CViewerObject* o : v->m_Objs)
            if (o) o->AddFrame2(float(steps) * v->FrameSpeed());
    }
    v->m_TmpCamMoveOldMosuseX = x;
    v->m_TmpCamMoveOldMosuseY = y;
}

// ---- [frame] -----------------------------------------------------------------

void CViewer::Draw()
{
    DvSystemSetBackColor(DvColorReal{m_fBackColorR, m_fBackColorG, m_fBackColorB, 1.0f});
    if (gWindowMain) {
        // Input runs even when the interface is hidden, so background clicks and drags still step
        // the motions. It comes before the objects are drawn, so they already reflect what was
        // clicked this frame.
        gWindowMain->CtrlWindows();
        if (g_InterfaceOnOff) gWindowMain->DrawWindows();
    }
    for (int i = 0; i < VIEWER_OBJ_MAX; ++i) {
        CViewerObject* o = m_Objs[i];
        if (!o) continue;
        // Slot 2 is drawn once at its own place, without copies or offset.
        if (i == 2) {
            o->Draw();
        } else {
            PxVector keep;
            o->GetPos(keep);
            for (int k = 0; k < g_NumObjRepeat; ++k) {
                // Copies fill rows of ten along x, 10 units apart, and then go on along z: copy 23
                // lands at x + 30, z + 20. The models offset is multiplied by the slot, so object
                // 0 never shifts.
                o->SetPos(keep.x + float((k % 10) * 10) + float(i) * g_ModelsOffset.x, keep.y + float(i) * g_ModelsOffset.y,
                          keep.z + float((k / 10) * 10) + float(i) * g_ModelsOffset.z);
                o->Draw();
                // Put back after each copy, so that CalcMotion and the next frame work from the
                // real position.
                o->SetPos(keep.x, keep.y, keep.z);
            }
        }
        // Once per object and after the copies are drawn, so the number of copies does not change
        // the motion's speed.
        o->CalcMotion();
    }
    if (g_GridOnOff && g_InterfaceOnOff) {
        if (DvEnv* env = EnvMgr_GetEnvPtr(ENV_ID_GAME)) {
            // The vwin functions draw in the current environment, so it is selected, given a unit
            // matrix and sent first; the grid and crosses are then in world coordinates.
            DvEnvSet(env);
            PxMatrix unit;
            PxMatrixUnit(unit);
            env->SetCurrentMatrix(&unit);
            ZtSendContext();
            vwin::DrawGrid(0, 2, 10);
            vwin::DrawGrid(0, 20, 10);
            vwin::DrawGrid(0, 200, 10);
            PxVector t(0.0f, 0.0f, 0.0f);
            if (DvCamera* cam = CamMgr_GetCameraPtr(5)) t = *cam->GetTarget();
            // A red cross marks the camera's target, or the origin when there is no camera, and a
            // smaller blue one marks g_Pointer.
            vwin::DrawTgt(t.x, t.y, t.z, 1.0f, 0xFFFF0000);
            vwin::DrawTgt(g_Pointer.x, g_Pointer.y, g_Pointer.z, 0.5f, 0xFF0000FF);
        }
    }
    // The first frame after following is switched on also brings the camera to the model's height.
    // Later frames follow only in x and z, so a model's bobbing does not shake the view.
    if (g_CameraChaseMotion) CameraChaseModel(g_CameraChaseMotion_old ? 0 : 1);
    g_CameraChaseMotion_old = g_CameraChaseMotion;
    ++m_Counter;
}

// Gives null when there is no ModeCtrl task to be the parent.
VlTask* NewVIEWER_MODE()
{
    if (!ModeCtrl) return nullptr;
    return new CViewer(static_cast<VlTask*>(ModeCtrl));
}
