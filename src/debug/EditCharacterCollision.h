// The character-collision editor mode ("CHARACOLLISION_EDIT"): three models
// of the tank's bank, each animated by one motion with its ".ccd" entries
// drawn as wire shapes on its nodes, edited with a pad through a text panel
// of five items (bank, collision, offset, rotation, setting). START saves the
// current model's file.
// Sections: [model view] [items] [editor]
#pragma once
#include "CharacterCollisionData.h"
#include "PxTypes.h"
#include "task/VlTask.h"

class DvMotion;
class DvObject3D;
class PxPad;
struct DvPostureShot;
struct DvQnMatrixShot;

// ---- [model view] ------------------------------------------------------------
// One model of a bank posed by one motion.
class CCharacterCollisionDraw {
public:
    // A copy of the bank's object given the motion chunk (not owned); without
    // the object nothing is drawn, without the motion the end frame is 0.
    CCharacterCollisionDraw(PxUint32 bank, PxUint32 object, PxUint32 motionBank, PxUint32 motion);
    ~CCharacterCollisionDraw();   // the copy is destroyed, the shots freed
    CCharacterCollisionDraw(const CCharacterCollisionDraw&) = delete;
    CCharacterCollisionDraw& operator=(const CCharacterCollisionDraw&) = delete;

    // 14: next frame, wrapping to 0 at the end frame; 16: previous, wrapping
    // to end - 1; 17: the null pose only; any other code keeps the frame.
    void ChangeCurrentMotionFrame(PxSint32 cmd);
    PxFloat32 GetCurrentMotionFrame() const { return m_frame; }
    PxFloat32 GetMaxMotionFrame() const { return m_framemax; }
    void Draw(CCharacterCollisionData* set);            // the model, then its entries
    void DrawCollision(CCharacterCollisionData* set);   // in the environment's current space
    void AllocShot();
    void MakeShot(DvObject3D* object);       // the pose at m_frame
    void MakeNullShot(DvObject3D* object);   // the pose at frame -1
    void FreeShot();
    DvObject3D* GetObject() const { return m_obj; }
    const DvQnMatrixShot* GetMatrixShot() const { return m_mtxshot; }

    DvObject3D*     m_obj = nullptr;
    DvMotion*       m_mot = nullptr;
    DvPostureShot*  m_posshot = nullptr;
    DvQnMatrixShot* m_mtxshot = nullptr;
    PxFloat32       m_frame = 0.0f;
    PxFloat32       m_framemax = 0.0f;
};

CCharacterCollisionDraw* CreateCharacterCollisionDraw(PxUint32 bank, PxUint32 object, PxUint32 motionBank,
                                                      PxUint32 motion);
void ReleaseCharacterCollisionDraw(CCharacterCollisionDraw* draw);   // null does nothing

// ---- [items] -----------------------------------------------------------------
class TEditCharacterCollision;

class IEditCharacterCollisionItem {
public:
    virtual void OnRightCommand(TEditCharacterCollision* editor) = 0;
    virtual void OnLeftCommand(TEditCharacterCollision* editor) = 0;
    virtual void OnUpCommand(TEditCharacterCollision* editor) = 0;
    virtual void OnDownCommand(TEditCharacterCollision* editor) = 0;
    virtual void OnSetFocus(TEditCharacterCollision* editor) = 0;
    virtual void OnUnsetFocus(TEditCharacterCollision* editor) = 0;
    virtual void Print(PxUint32 x, PxUint32 y, TEditCharacterCollision* editor) = 0;

protected:
    ~IEditCharacterCollisionItem() = default;
};

class CEditCharacterCollisionItemAdapter : public IEditCharacterCollisionItem {
public:
    virtual ~CEditCharacterCollisionItemAdapter() = default;
    void OnRightCommand(TEditCharacterCollision*) override {}
    void OnLeftCommand(TEditCharacterCollision*) override {}
    void OnUpCommand(TEditCharacterCollision*) override {}
    void OnDownCommand(TEditCharacterCollision*) override {}
    void OnSetFocus(TEditCharacterCollision*) override { m_is_active = 1; }
    void OnUnsetFocus(TEditCharacterCollision*) override { m_is_active = 0; }
    void Print(PxUint32, PxUint32, TEditCharacterCollision*) override {}

    PxUint32 m_is_active = 0;
};

// Rows step with wrapping over a fixed count; row 0 is the heading.
class CECCItemRows : public CEditCharacterCollisionItemAdapter {
public:
    explicit CECCItemRows(PxSint32 rows) : m_rows(rows) {}
    void OnUpCommand(TEditCharacterCollision*) override { m_actmenu = m_actmenu == 0 ? m_rows - 1 : m_actmenu - 1; }
    void OnDownCommand(TEditCharacterCollision*) override { m_actmenu = m_actmenu + 1 >= m_rows ? 0 : m_actmenu + 1; }

    PxSint32 m_actmenu = 0;
    PxSint32 m_rows;
};

class CECCItemBank : public CECCItemRows {
public:
    CECCItemBank() : CECCItemRows(4) {}
    void OnRightCommand(TEditCharacterCollision* editor) override;
    void OnLeftCommand(TEditCharacterCollision* editor) override;
    void Print(PxUint32 x, PxUint32 y, TEditCharacterCollision* editor) override;
};

class CECCItemCollision : public CEditCharacterCollisionItemAdapter {
public:
    void OnRightCommand(TEditCharacterCollision* editor) override;
    void OnLeftCommand(TEditCharacterCollision* editor) override;
    void OnUpCommand(TEditCharacterCollision* editor) override;
    void OnDownCommand(TEditCharacterCollision* editor) override;
    void OnSetFocus(TEditCharacterCollision* editor) override;
    void Print(PxUint32 x, PxUint32 y, TEditCharacterCollision* editor) override;

    PxSint32 m_actmenu = 0;
};

class CECCItemOffset : public CECCItemRows {
public:
    CECCItemOffset() : CECCItemRows(4) {}
    void OnRightCommand(TEditCharacterCollision* editor) override;
    void OnLeftCommand(TEditCharacterCollision* editor) override;
    void Print(PxUint32 x, PxUint32 y, TEditCharacterCollision* editor) override;
};

class CECCItemRotation : public CECCItemRows {
public:
    CECCItemRotation() : CECCItemRows(4) {}
    void OnRightCommand(TEditCharacterCollision* editor) override;
    void OnLeftCommand(TEditCharacterCollision* editor) override;
    void Print(PxUint32 x, PxUint32 y, TEditCharacterCollision* editor) override;
};

class CECCItemSetting : public CEditCharacterCollisionItemAdapter {
public:
    void OnRightCommand(TEditCharacterCollision* editor) override;
    void OnLeftCommand(TEditCharacterCollision* editor) override;
    void OnUpCommand(TEditCharacterCollision* editor) override;
    void OnDownCommand(TEditCharacterCollision* editor) override;
    void Print(PxUint32 x, PxUint32 y, TEditCharacterCollision* editor) override;

    PxSint32 m_actmenu = 0;
};

// ---- [editor] ----------------------------------------------------------------
constexpr PxSint32 CCBANK_NUM = 3;
extern const char* const c_ccbank_filename[CCBANK_NUM];
extern const PxUint32 c_ccbank_databank[CCBANK_NUM];
extern const PxUint32 c_ccbank_objectid[CCBANK_NUM];
extern const PxUint32 c_ccbank_motionbank[CCBANK_NUM];
extern const PxUint32 c_ccbank_motionid[CCBANK_NUM];

struct SCollisionEditBank {
    CCharacterCollisionData* data;
    CCharacterCollisionDraw* draw;
};

class TEditCharacterCollision : public VlTask {
public:
    explicit TEditCharacterCollision(VlTask* parent);
    ~TEditCharacterCollision() override;   // sets and views released, the pad deleted
    void Main() override;
    void Draw() override;

    // Forwarded to the current bank's set.
    void ChangeCurrentCollision(PxSint32 cmd) { Data()->ChangeCurrentCollision(cmd); }
    void ChangeCurrentCollisionNode(PxSint32 cmd) { Data()->ChangeCurrentCollisionNode(cmd); }
    void ChangeCurrentCollisionShape(PxSint32 cmd) { Data()->ChangeCurrentCollisionShape(cmd); }
    void CreateCollision() { Data()->CreateCollision(); }
    void EraseCurrentCollision() { Data()->EraseCurrentCollision(); }
    void ChangeCurrentCollisionOffset(PxSint32 cmd) { Data()->ChangeCurrentCollisionOffset(cmd); }
    void ChangeCurrentCollisionRotation(PxSint32 cmd) { Data()->ChangeCurrentCollisionRotation(cmd); }
    void ChangeCurrentCollisionSetting(PxSint32 cmd) { Data()->ChangeCurrentCollisionSetting(cmd); }
    PxSint32 GetCurrentCollisionIdx() { return Data()->GetCurrentCollisionIdx(); }
    const char* GetCurrentCollisionNodeName() { return Data()->GetCurrentCollisionNodeName(); }
    const char* GetCurrentCollisionShapeName() { return Data()->GetCurrentCollisionShapeName(); }
    PxUint32 GetCurrentCollisionParameter(SAPCharacterCollisionNode* out) { return Data()->GetCurrentCollisionParameter(out); }
    // Forwarded to the current bank's view.
    void ChangeCurrentMotionFrame(PxSint32 cmd);
    PxFloat32 GetCurrentMotionFrame() const;

    void ChangeBank(PxSint32 cmd);            // 0 next, 1 previous, over the three banks
    void ChangeCurrentMotionState(PxSint32 cmd);   // 18 next, 19 previous: run, pose, null
    PxSint32 GetCurrentMotionState() const { return m_motion_state; }
    const char* GetCurrentFileName() const { return c_ccbank_filename[m_cur_bank]; }

    // The set of the current bank; an empty one until stage 2 has read them.
    CCharacterCollisionData* Data();

    // Stage 2's work, also for tests that bring their own banks.
    void CreateBanks();
    // One frame of stage 3's work over the keys down (on) and the keys that
    // went down this frame (press).
    void ControlByPad(PxUint64 on, PxUint64 press);

    PxUint32                     m_stage = 0;   // 0 start, 1 loading, 2 creating, 3 editing
    SCollisionEditBank           m_bank[CCBANK_NUM] = {};
    PxSint32                     m_cur_bank = 0;
    PxPad*                       m_pad = nullptr;
    IEditCharacterCollisionItem* m_menu_item[5] = {};
    PxSint32                     m_cur_menu = 0;
    PxSint32                     m_motion_state = 0;   // 0 run, 1 pose, 2 null
    CECCItemBank                 m_menu_Bank;
    CECCItemCollision            m_menu_Collision;
    CECCItemOffset               m_menu_Offset;
    CECCItemRotation             m_menu_Rotation;
    CECCItemSetting              m_menu_Setting;

private:
    CCharacterCollisionData m_empty;   // the current set before stage 2
};

// The mode controller's creator for "CHARACOLLISION_EDIT".
VlTask* NewCHARACOLLISION_EDIT();
