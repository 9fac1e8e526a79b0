// The model viewer mode ("VIEWER_MODE"): three viewer objects loaded from
// files or banks through the browser, tool windows for each object, the
// camera modes and the frame speed, a "Viewer" debug menu, and the ground
// grid. Everything happens in the Draw pass.
// Sections: [settings] [windows] [viewer]
#pragma once
#include "ListBox.h"
#include "PxMathTypes.h"
#include "ViewerFileSelect.h"
#include "ViewerObject.h"
#include "task/VlTask.h"

// ---- [settings] --------------------------------------------------------------
extern PxSint32 g_NumObjRepeat;           // copies drawn of each object but slot 2, 1..400
extern PxVector g_ModelsOffset;           // object i drawn shifted by i times this
extern PxVector g_Pointer;                // a marker cross
extern PxSint32 g_GridOnOff;
extern PxSint32 g_InterfaceOnOff;         // windows drawn; also needed for the grid
extern PxSint32 g_MotionRepeatType;       // 1: a wrapping motion moves its object to where it ended
extern PxSint32 g_CameraChaseMotion;
extern PxSint32 g_CameraChaseMotion_old;
extern PxSint32 g_BlinkNode;

constexpr int VIEWER_OBJ_MAX = 100;
constexpr int VIEWER_BANK_FLAGS = 148;

// ---- [windows] ---------------------------------------------------------------
class CViewer;

class ObjectCtrlWindow : public ListBoxWidget {
public:
    ObjectCtrlWindow(const WINDOWDEF& def, CViewer* parent, CViewerObject* target);
    void Draw(unsigned int active) override;
    // The line drawn for motion n: its frame, start and end.
    void FrameLine(int n, char* out, size_t size) const;
    void ClickLeft(int x, int y) override;
    void GetMessage(int from, int code, int value) override;
    void GetMessageText(int from, int code, const char* text) override;

    CViewer*       m_Parent;
    CViewerObject* m_TgtObj;
};

class GlobalCtrlWindow : public ListBoxWidget {
public:
    explicit GlobalCtrlWindow(const WINDOWDEF& def);
    void ClickLeft(int x, int y) override;
    PxSint32 m_Type = 0;   // 0 motions run, 1 frame-step mode
};

class FrameSpeedCtrlWindow : public ListBoxWidget {
public:
    explicit FrameSpeedCtrlWindow(const WINDOWDEF& def);
    void ClickLeft(int x, int y) override;
    PxFloat32 m_FrameSpeed = 1.0f;
};

extern ViewerFileSelectBox*  g_FileSelectWindow;
extern GlobalCtrlWindow*     g_GlobalCtrlWindow;
extern FrameSpeedCtrlWindow* g_FrameSpeedCtrlWindow;

// ---- [viewer] ----------------------------------------------------------------
enum : int { VIEWER_EVENT_LIGHT = 256, VIEWER_EVENT_RESET_FRAME, VIEWER_EVENT_RESET_POSITION, VIEWER_EVENT_FOCUS };

class CViewer : public VlTask {
public:
    explicit CViewer(VlTask* parent);   // Init, then the job manager flushed
    ~CViewer() override;                // Exit
    void Draw() override;

    void Init();
    void Exit();
    void Event(int code);
    void AllResetMotionFrame();
    void AllResetPosition();
    void AllResetRotation();
    void CameraChaseModel(int use_y);
    void SetReadFlag(PxSint32 bank, PxSint32 flag);   // flag 1: one more load of the bank; 0: none
    static void RootWindowClickFunc(void* data, int x, int y);
    static void RootWindowDragFunc(void* data, int x, int y, int startX, int startY);

    bool IsFrameStep() const { return m_GlobalCtrlWindow && m_GlobalCtrlWindow->m_Type == 1; }
    float FrameSpeed() const { return m_FrameSpeedCtrlWindow ? m_FrameSpeedCtrlWindow->m_FrameSpeed : 1.0f; }

    CViewerObject*        m_Objs[VIEWER_OBJ_MAX] = {};
    ViewerFileSelectBox*  m_FileSelectWindow = nullptr;
    GlobalCtrlWindow*     m_GlobalCtrlWindow = nullptr;
    FrameSpeedCtrlWindow* m_FrameSpeedCtrlWindow = nullptr;
    PxSint32              m_TmpCamMoveOldMosuseX = 0, m_TmpCamMoveOldMosuseY = 0;
    PxSint32*             m_BankReadFlag = nullptr;   // loads of each bank, each released at the end
    PxFloat32             m_fBackColorR = 0.0f, m_fBackColorG = 0.0f, m_fBackColorB = 0.0f;
    PxSint32              m_Counter = 0;
};

void ViewerEventFunc(void* viewer, int code);
VlTask* NewVIEWER_MODE();
