// The main-mode controller: the root task of the task tree. It runs the
// main-mode table (creator, time-out, next mode per region) and changes mode
// over two frames: the old mode's subtree dies in one frame, the new mode is
// created in the Pre pass of the next. The debug configuration's controller
// runs the power-on phases itself and then offers every mode in a menu.
#pragma once
#include "task/VlTask.h"

class DvLight;

typedef VlTask* (*ModeCreateFunc)();

struct INITFUNCTBL_TYPE {
    const char*    name;       // shown in the log line and the menu
    ModeCreateFunc func0;      // the mode's creator, or null
    PxSint32       time;       // time-out in frames; 0 none; MODE_TABLE_END marks the end row
    PxSint32       nextmode[3];   // per region (JPN, USA, EXP); -1 none
};

constexpr PxSint32 MODE_TABLE_END = PxSint32(0x80000001u);

enum MainMode : PxSint32 {
    MAINMODE_JVS_CON = 0,
    MAINMODE_ADVER = 1,
    MAINMODE_GAME = 2,
    MAINMODE_TESTMODE = 4,
    MAINMODE_PRELOAD = 5,
    MAINMODE_VIEWER_MODE = 6,            // debug configuration
    MAINMODE_SPRITEVIEWER_MODE = 7,      // debug configuration
    MAINMODE_SOFDECVIEWER_MODE = 8,      // debug configuration
    MAINMODE_ZELOVIEWER_MODE = 9,        // debug configuration
    MAINMODE_DEVSNDTEST = 10,            // debug configuration
    MAINMODE_DEVPADTEST = 11,            // debug configuration
    MAINMODE_CHARACOLLISION_EDIT = 12,   // debug configuration
    MAINMODE_USER_GRALLO_MODE = 13,      // debug configuration: the sandbox modes, 13..18
    MAINMODE_USER_HESKET_MODE = 14,
    MAINMODE_USER_FENWITH_MODE = 15,
    MAINMODE_USER_DULMAR_MODE = 16,
    MAINMODE_USER_QTVL_MODE = 17,
    MAINMODE_USER_JORVAN_MODE = 18,
};

class CModeCtrl : public VlTask {
    friend class CModeCtrl_Select;
public:
    CModeCtrl(VlTaskSystem* system, INITFUNCTBL_TYPE* table, PxSint32 mode);
    ~CModeCtrl() override;

    void Pre() override;
    void Main() override;
    void Draw() override {}
    void DrawOut() override {}
    void MainOut() override {}
    void Post() override;
    virtual void SetNextMode(PxSint32 mode);

    void Init(INITFUNCTBL_TYPE* table, PxSint32 mode);
    void SetMode(PxSint32 mode);
    void SetNextModeReq(PxBool flag) { nextModeReq = flag; }
    PxBool GetNextModeReq() const { return nextModeReq; }
    PxSint32 GetMode() const { return mode; }
    PxSint32 GetCounter() const { return counter; }
    const char* GetModeName() const;
    PxSint32 GetModeTime(PxSint32 m) const;
    void RequestNextMode();

    VlTask* pMode = nullptr;   // the current mode task; null between the two frames of a change

protected:
    struct BaseOnly {};
    CModeCtrl(VlTaskSystem* system, INITFUNCTBL_TYPE* table, BaseOnly);   // the select controller's base
    void ModeControl();
    void ModeChangeInit();
    void KillModeTask();
    void CreateGlobalTask();
    void SetEnv();
    PxSint32 EndRow() const;

    PxSint32 mode = 0;
    PxSint32 nextMode = 0;
    PxBool nextModeReq = 0;
    PxSint32 counter = 0;
    INITFUNCTBL_TYPE* InitFuncTbl = nullptr;
    DvLight* m_GamePostMarkAmb = nullptr;
    DvLight* m_GamePostMarkLight0 = nullptr;
    DvLight* m_GamePostMarkLight1 = nullptr;
    DvLight* m_GamePostMarkLight2 = nullptr;
    DvLight* m_GameSprAmb = nullptr;
    DvLight* m_GameSprLight0 = nullptr;
    DvLight* m_GameSprLight1 = nullptr;
    DvLight* m_GameSprLight2 = nullptr;
};

extern CModeCtrl* ModeCtrl;
extern INITFUNCTBL_TYPE MainModeInitFuncTbl[];
extern const PxSint32 MainModeTableRows;   // rows before the end row

// The creators of the modes live in the layers that own the modes; they
// register here before the controller is made (a mode without a creator has
// no task).
void ModeCtrl_SetCreator(PxSint32 mode, ModeCreateFunc func);
// The power-on phases live with the game's start-up; they register here.
void ModeCtrl_SetPowerOnInit(PxSint32 (*exec)(PxSint32 phase));
// Global tasks made by the controller (credit, gun, text and debug tasks)
// register their creators here; each gets the controller as its parent. A
// creator registered again (a second start-up in one process) is kept once.
void ModeCtrl_AddGlobalTaskCreator(void (*create)(VlTask* parent), PxBool skipInTestModeRun);

VlTask* NewMainMode(VlTaskSystem* system);
void DeleteMainMode();
void SetNextMainMode(PxSint32 mode);
void RequestNextMode();
PxSint32 GetMainMode();
PxSint32 GetMainModeCounter();
const char* GetMainModeName();
void ChangeMainModeSelect();
PxUint32 CreateObjectId();

#if PX_DEBUG
// The debug configuration's controller: power-on phases first, then the
// mode-select menu; a mode without a next mode returns to the menu.
class CModeCtrl_Select : public CModeCtrl {
public:
    CModeCtrl_Select(VlTaskSystem* system, INITFUNCTBL_TYPE* table, PxSint32 mode);
    ~CModeCtrl_Select() override;
    void Pre() override;
    void Post() override;
    void SetNextMode(PxSint32 mode) override;
    void ChangeSelect() { m_bChangeSelect = 1; }
    PxBool IsSelecting() const { return selecting; }
    PxSint32 GetSelectedMode() const { return selectedMode; }
    PxBool IsFirstInit() const { return firstInitFlag; }

private:
    void Init(PxSint32 mode);
    void SelectStart();
    void SelectEnd(PxSint32 mode);
    void CountStartHold();

    PxBool   selecting = 0;
    PxBool   firstInitFlag = 1;
    PxSint32 firstInitPhase = 0;
    PxSint32 modeNumMax = 0;
    PxSint32 selectedMode = 0;
    PxSint32 selectCounter = -1;
    PxBool   m_bChangeSelect = 0;
};
#endif
