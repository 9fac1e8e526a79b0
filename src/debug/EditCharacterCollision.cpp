// The character-collision editor mode: the model views, the five panel items
// and the mode task with its stages (load the banks, read the sets, edit).
// Sections: [tables] [model view] [items] [editor]
#include "EditCharacterCollision.h"

#include "CamCtrlMgr.h"
#include "DataMgr.h"
#include "DebugMenuFacade.h"
#include "DvDPrint.h"
#include "DvEnv.h"
#include "DvMatrixShot.h"
#include "DvModel.h"
#include "DvObject3D.h"
#include "DvPrimitiveShape.h"
#include "EnvMgr.h"
#include "JobMgr.h"
#include "LightMgr.h"
#include "ModeCtrl.h"
#include "PxError.h"
#include "PxHeap.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "PxPad.h"
#include "PxQuaternion.h"
#include "VWindow.h"
#include "io/Pad.h"
#include "zt_harw/ZtPrint.h"

// ---- [tables] ----------------------------------------------------------------

const char* const c_ccbank_filename[CCBANK_NUM] = {"gun_l.ccd", "gun_r.ccd", "tank00a0_t72-2.ccd"};
// These tables and the file names run in parallel: index i describes one editable bank, from its
// collision file to its model and motion. A new bank needs an entry in each of them.
const PxUint32 c_ccbank_databank[CCBANK_NUM] = {35, 35, 35};   // "object_Tank"
const PxUint32 c_ccbank_objectid[CCBANK_NUM] = {0, 1, 2};
const PxUint32 c_ccbank_motionbank[CCBANK_NUM] = {35, 35, 35};
const PxUint32 c_ccbank_motionid[CCBANK_NUM] = {46, 47, 51};

namespace {

constexpr DvColor kColorCurrent = 0xFFFF8080;
constexpr DvColor kColorOther = 0xFF80FF80;
constexpr DvColor kColorRowSelected = 0xFFFF8080;
constexpr DvColor kColorRow = 0xFFE0FFE0;

// One panel line k at (x, y + 10 k), in the selected colour on the item's row.
void Line(PxUint32 x, PxUint32 y, PxSint32 k, bool selected, const char* text)
{
    DvDPrintSetColor(selected ? kColorRowSelected : kColorRow);
    ZtPrint(ZtSint32(x), ZtSint32(y) + 10 * k, "%s", text);
}

template <class... A>
void LineF(PxUint32 x, PxUint32 y, PxSint32 k, bool selected, const char* fmt, A... args)
{
    // Text past 299 characters is cut off. The finished line then goes through "%s" in Line, so a
    // percent sign in a file or node name is not read as a format.
    char text[300];
    std::snprintf(text, sizeof text, fmt, args...);
    Line(x, y, k, selected, text);
}

// The motion chunk of a bank entry, null when it is not a motion.
DvMotion* BankMotion(PxUint32 bank, PxUint32 entry)
{
    // The kind is tested before the cast, because an entry of another kind would be read as a
    // motion.
    const PxUint32 kind = DataMgr_GetKind(PxSint32(bank), PxSint32(entry));
    if (kind != DATA_KIND_DMOT) return nullptr;
    return static_cast<DvMotion*>(DataMgr_GetData(PxSint32(bank), PxSint32(entry)));
}

}  // namespace

// ---- [model view] ------------------------------------------------------------

CCharacterCollisionDraw::CCharacterCollisionDraw(PxUint32 bank, PxUint32 object, PxUint32 motionBank,
                                                 PxUint32 motion)
{
    // The result may be null. The view then shows the model's own posture and the frame range is
    // 0.
    m_mot = BankMotion(motionBank, motion);
    // Models are numbered among the bank's models alone, apart from its chunks.
    if (PxSint32(object) < DataMgr_GetObject3DNum(PxSint32(bank)))
        m_obj = DataMgr_DuplicateObject3D(PxSint32(bank), PxSint32(object));
    if (m_obj && m_mot) m_obj->SetMotion(m_mot);
    // The shots are sized from the model, so the object has to be there first.
    AllocShot();
    m_frame = 0.0f;
    // The end frame comes from the bank: one that is no number counts as 0,
    // so a step back from frame 0 cannot leave the frame a non-number.
    m_framemax = m_mot ? PxFiniteOr(m_mot->GetMaxMotionFrame(), 0.0f) : 0.0f;
}

CCharacterCollisionDraw::~CCharacterCollisionDraw()
{
    // The object is this view's own duplicate and goes with it. The motion belongs to the data
    // bank and is left alone.
    if (m_obj) m_obj->Destroy();
    FreeShot();
}

// Without a model both pointers stay null, and the methods that use the shots test for that and do
// nothing. A shot that already exists is kept.
void CCharacterCollisionDraw::AllocShot()
{
    DvModel* model = m_obj ? m_obj->GetModel() : nullptr;
    if (!model) return;
    if (!m_posshot) {
        m_posshot = static_cast<DvPostureShot*>(PxHeapAlloc(DvPostureShotGetSize(model)));
        DvInitPostureShot(m_posshot, model);
    }
    if (!m_mtxshot) {
        m_mtxshot = static_cast<DvQnMatrixShot*>(PxHeapAlloc(DvMatrixShotGetSize(model)));
        DvInitMatrixShot(m_mtxshot, model);
    }
}

void CCharacterCollisionDraw::FreeShot()
{
    if (m_posshot) PxHeapFree(m_posshot);
    if (m_mtxshot) PxHeapFree(m_mtxshot);
    // Cleared so that a second call frees nothing and AllocShot can make new ones.
    m_posshot = nullptr;
    m_mtxshot = nullptr;
}

// The pose is built in two steps: the motion at m_frame, or the model itself, fills the posture
// shot, and from that come the node matrices. They are copied into the object and also stay in
// m_mtxshot, where DrawCollision reads them, so model and collision shapes share one pose.
void CCharacterCollisionDraw::MakeShot(DvObject3D* object)
{
    if (!object || !m_posshot || !m_mtxshot) return;
    DvModel* model = object->GetModel();
    if (m_mot) DvPostureShotMakeByMotion(m_posshot, model, m_mot, m_frame);
    else DvPostureShotMakeByModel(m_posshot, model);
    DvMatrixShotMakeByPostureShot(m_mtxshot, model, m_posshot, object->GetNodeFlag());
    object->CopyNodeMatrix(m_mtxshot->m_pMtxList, m_mtxshot->m_nNode);
}

// Builds the pose with frame -1 in place of m_frame. The stored frame is untouched, so going back
// to another state continues where it was.
void CCharacterCollisionDraw::MakeNullShot(DvObject3D* object)
{
    if (!object || !m_posshot || !m_mtxshot) return;
    DvModel* model = object->GetModel();
    if (m_mot) DvPostureShotMakeByMotion(m_posshot, model, m_mot, -1.0f);
    else DvPostureShotMakeByModel(m_posshot, model);
    DvMatrixShotMakeByPostureShot(m_mtxshot, model, m_posshot, object->GetNodeFlag());
    object->CopyNodeMatrix(m_mtxshot->m_pMtxList, m_mtxshot->m_nNode);
}

// The null pose returns early. The other commands, the one that keeps the frame included, end in
// MakeShot, so the pose is rebuilt even when the frame did not move.
void CCharacterCollisionDraw::ChangeCurrentMotionFrame(PxSint32 cmd)
{
    if (cmd == CCD_CMD_NULL_POSE) {
        MakeNullShot(m_obj);
        return;
    }
    if (cmd == CCD_CMD_FRAME_NEXT) {
        m_frame += 1.0f;
        // With an end frame of 30, stepping on from 29 reaches 30 and wraps to 0. Stepping back
        // from 0 gives -1 and wraps to 29.
        if (m_frame >= m_framemax) m_frame = 0.0f;
    } else if (cmd == CCD_CMD_FRAME_PREV) {
        m_frame -= 1.0f;
        if (m_frame < 0.0f) m_frame = m_framemax - 1.0f;
    }
    MakeShot(m_obj);
}

void CCharacterCollisionDraw::Draw(CCharacterCollisionData* set)
{
    DvEnv* env = EnvMgr_GetEnvPtr(ENV_ID_GAME);
    if (!env) return;
    // DrawCollision asks for the current environment and takes its matrix as the base, so both
    // must be set before it runs. The unit matrix puts the model at the origin.
    DvEnvSet(env);
    PxMatrix unit;
    PxMatrixUnit(unit);
    env->SetCurrentMatrix(&unit);
    if (m_obj) m_obj->Draw();
    DrawCollision(set);
}

void CCharacterCollisionDraw::DrawCollision(CCharacterCollisionData* set)
{
    DvEnv* env = DvEnvGet();
    if (!env || !m_mtxshot || !set) return;
    // A copy, because the current matrix is replaced for each shape below.
    const PxMatrix base = *env->GetCurrentMatrix();
    for (PxUint32 i = 0; i < set->GetCollisionCnt(); ++i) {
        const SAPCharacterCollisionNode& c = set->GetCollision(i)->collision;
        // The node number indexes the matrix list, so an entry naming a node this model does not
        // have is left out.
        if (c.node >= PxUint32(m_mtxshot->m_nNode)) continue;
        env->PushMatrix();
        PxMatrix m;
        // The order is base, node, offset, rotation: the shape follows its node, and its offset is
        // applied before its own turn. Exchanging the last two would move a shape that has both.
        PxMatrixMul(m, base, m_mtxshot->m_pMtxList[c.node]);
        PxMatrixTranslate(m, c.offset);
        PxMatrix r;
        PxQuaternionQuaternionToMatrix(r, c.rotation);
        PxMatrixMul(m, r);
        env->SetCurrentMatrix(&m);
        env->SetZBufferTest(0, 0);
        env->SetSortGroup(1024);
        // Compared as signed numbers, so a negative index, meaning no current entry, highlights
        // nothing.
        const DvColor color = PxSint32(i) == set->GetCurrentCollisionIdx() ? kColorCurrent : kColorOther;
        // The three lengths change their meaning with the shape. For a sphere the first is the
        // radius. A capsule adds the second as its length along x, so 4 runs from -2 to 2.
        const PxFloat32 a = c.length1, b = c.length2, l3 = c.length3;
        switch (c.shape) {
        case CCDB_SHAPE_SPHERE: {
            const DvSphereData d = {PxVector(a, a, a), color, 5, 5};
            DvLine3DDrawSphere(&d, true);
            break;
        }
        case CCDB_SHAPE_CAPSULE: {
            const DvCapsuleData d = {PxVector(-b / 2, 0, 0), PxVector(b / 2, 0, 0), PxVector(a, a, a), color, 5, 5};
            DvLine3DDrawCapsule(&d, true);
            break;
        }
        case CCDB_SHAPE_CYLINDER: {
            // The cylinder is drawn as a solid between two corners: the third length is its full
            // extent along x, while the first two are half extents along y and z.
            const DvSolidData d = {PxVector(-l3 / 2, a, b), PxVector(l3 / 2, -a, -b), color};
            DvLine3DDrawSolid(&d, true);
            break;
        }
        case CCDB_SHAPE_BOX: {
            // Here all three lengths are half extents, so 1, 2, 3 draws a box of 2 by 4 by 6.
            const DvSolidData d = {PxVector(a, b, l3), PxVector(-a, -b, -l3), color};
            DvLine3DDrawSolid(&d, true);
            break;
        }
        default: break;
        }
        // Put back to fixed values, not to the ones found on entry.
        env->SetZBufferTest(1, 1);
        env->SetSortGroup(100);
        env->PopMatrix();
    }
}

CCharacterCollisionDraw* CreateCharacterCollisionDraw(PxUint32 bank, PxUint32 object, PxUint32 motionBank,
                                                      PxUint32 motion)
{
    return new CCharacterCollisionDraw(bank, object, motionBank, motion);
}

void ReleaseCharacterCollisionDraw(CCharacterCollisionDraw* draw)
{
    // Null is allowed, as delete ignores it, so the callers release banks without testing them.
    delete draw;
}

// ---- [items] -----------------------------------------------------------------

void CECCItemBank::OnRightCommand(TEditCharacterCollision* e)
{
    // Row 0 is the heading and takes no command.
    if (m_actmenu == 1) e->ChangeBank(CCD_CMD_NEXT);
    if (m_actmenu == 2) e->ChangeCurrentMotionState(CCD_CMD_STATE_NEXT);
    // ControlByPad sets the pose before it calls the item. In the pose state a step therefore
    // stays, in the run state it adds to the automatic one, and in the null state it shows for
    // that frame only.
    if (m_actmenu == 3) e->ChangeCurrentMotionFrame(CCD_CMD_FRAME_NEXT);
}

void CECCItemBank::OnLeftCommand(TEditCharacterCollision* e)
{
    if (m_actmenu == 1) e->ChangeBank(CCD_CMD_PREV);
    if (m_actmenu == 2) e->ChangeCurrentMotionState(CCD_CMD_STATE_PREV);
    if (m_actmenu == 3) e->ChangeCurrentMotionFrame(CCD_CMD_FRAME_PREV);
}

void CECCItemBank::Print(PxUint32 x, PxUint32 y, TEditCharacterCollision* e)
{
    // Indexed by the motion state, so the order must match kPoseCommand in ControlByPad.
    static const char* const kState[] = {"  motion: run", "  motion: pose", "  motion: null"};
    Line(x, y, 0, m_actmenu == 0, " bank :");
    LineF(x, y, 1, m_actmenu == 1, "  file  : %s", e->GetCurrentFileName());
    Line(x, y, 2, m_actmenu == 2, kState[e->GetCurrentMotionState()]);
    LineF(x, y, 3, m_actmenu == 3, "  frame : %3.2f", double(e->GetCurrentMotionFrame()));
}

void CECCItemCollision::OnRightCommand(TEditCharacterCollision* e)
{
    // Rows 3 and 4 create and remove an entry and answer to right only. OnLeftCommand has no case
    // for them.
    switch (m_actmenu) {
    case 0: e->ChangeCurrentCollision(CCD_CMD_NEXT); break;
    case 1: e->ChangeCurrentCollisionNode(CCD_CMD_NEXT); break;
    case 2: e->ChangeCurrentCollisionShape(CCD_CMD_NEXT); break;
    case 3: e->CreateCollision(); break;
    case 4: e->EraseCurrentCollision(); break;
    default: break;
    }
}

void CECCItemCollision::OnLeftCommand(TEditCharacterCollision* e)
{
    switch (m_actmenu) {
    case 0: e->ChangeCurrentCollision(CCD_CMD_PREV); break;
    case 1: e->ChangeCurrentCollisionNode(CCD_CMD_PREV); break;
    case 2: e->ChangeCurrentCollisionShape(CCD_CMD_PREV); break;
    default: break;
    }
}

// Without a current entry only rows 0, 3 and 4 are reachable.
void CECCItemCollision::OnUpCommand(TEditCharacterCollision* e)
{
    if (e->GetCurrentCollisionIdx() >= 0) {
        m_actmenu = m_actmenu == 0 ? 4 : m_actmenu - 1;
        return;
    }
    // Going up, the rows run 0, 4, 3 and back to 0. OnDownCommand takes the same ring the other
    // way.
    if (m_actmenu == 0) m_actmenu = 4;
    else if (m_actmenu == 3) m_actmenu = 0;
    else if (m_actmenu == 4) m_actmenu = 3;
}

void CECCItemCollision::OnDownCommand(TEditCharacterCollision* e)
{
    if (e->GetCurrentCollisionIdx() >= 0) {
        m_actmenu = m_actmenu >= 4 ? 0 : m_actmenu + 1;
        return;
    }
    if (m_actmenu == 0) m_actmenu = 3;
    else if (m_actmenu == 3) m_actmenu = 4;
    else if (m_actmenu == 4) m_actmenu = 0;
}

void CECCItemCollision::OnSetFocus(TEditCharacterCollision* e)
{
    CEditCharacterCollisionItemAdapter::OnSetFocus(e);
    // Row 0 exists with and without a current entry, so it is a valid start in both cases.
    m_actmenu = 0;
}

void CECCItemCollision::Print(PxUint32 x, PxUint32 y, TEditCharacterCollision* e)
{
    const PxSint32 cur = e->GetCurrentCollisionIdx();
    PxSint32 k = 0;
    if (cur >= 0) {
        LineF(x, y, k++, m_actmenu == 0, "collision(%d):", cur);
        LineF(x, y, k++, m_actmenu == 1, " node  : %s", e->GetCurrentCollisionNodeName());
        LineF(x, y, k++, m_actmenu == 2, " shape : %s", e->GetCurrentCollisionShapeName());
    } else {
        Line(x, y, k++, m_actmenu == 0, "collision(-):");
    }
    Line(x, y, k++, m_actmenu == 3, " create: >yes>");
    Line(x, y, k, m_actmenu == 4, " remove: >yes>");
}

void CECCItemOffset::OnRightCommand(TEditCharacterCollision* e)
{
    // Rows 1 to 3 become the commands for x, y and z by adding row - 1, so the three constants
    // must be consecutive and in that order. The minus commands and the rotation item rely on the
    // same layout.
    if (m_actmenu >= 1 && m_actmenu <= 3) e->ChangeCurrentCollisionOffset(CCD_CMD_PLUS_X + m_actmenu - 1);
}

void CECCItemOffset::OnLeftCommand(TEditCharacterCollision* e)
{
    if (m_actmenu >= 1 && m_actmenu <= 3) e->ChangeCurrentCollisionOffset(CCD_CMD_MINUS_X + m_actmenu - 1);
}

void CECCItemOffset::Print(PxUint32 x, PxUint32 y, TEditCharacterCollision* e)
{
    Line(x, y, 0, m_actmenu == 0, "offset:");
    SAPCharacterCollisionNode c;
    // With no current entry only the heading is printed.
    if (!e->GetCurrentCollisionParameter(&c)) return;
    LineF(x, y, 1, m_actmenu == 1, " x: %f", double(c.offset.x));
    LineF(x, y, 2, m_actmenu == 2, " y: %f", double(c.offset.y));
    LineF(x, y, 3, m_actmenu == 3, " z: %f", double(c.offset.z));
}

void CECCItemRotation::OnRightCommand(TEditCharacterCollision* e)
{
    if (m_actmenu >= 1 && m_actmenu <= 3) e->ChangeCurrentCollisionRotation(CCD_CMD_PLUS_X + m_actmenu - 1);
}

void CECCItemRotation::OnLeftCommand(TEditCharacterCollision* e)
{
    if (m_actmenu >= 1 && m_actmenu <= 3) e->ChangeCurrentCollisionRotation(CCD_CMD_MINUS_X + m_actmenu - 1);
}

void CECCItemRotation::Print(PxUint32 x, PxUint32 y, TEditCharacterCollision* e)
{
    Line(x, y, 0, m_actmenu == 0, "rotation:");
    SAPCharacterCollisionNode c;
    if (!e->GetCurrentCollisionParameter(&c)) return;
    PxRotation angle;
    // The entry stores a quaternion, so the angles shown are worked out anew for each print.
    PxQuaternionQuaternionToAngleXYZ(angle, c.rotation);
    // Negative angles are shown as their 16-bit equivalent: -0x4000 + 0x10000 prints as 0xc000.
    auto unit = [](PxAngle a) { return unsigned(a < 0 ? a + 0x10000 : a); };
    LineF(x, y, 1, m_actmenu == 1, " x: 0x%04x", unit(angle.x));
    LineF(x, y, 2, m_actmenu == 2, " y: 0x%04x", unit(angle.y));
    LineF(x, y, 3, m_actmenu == 3, " z: 0x%04x", unit(angle.z));
}

namespace {

// Rows of the setting item by the current entry's shape kind.
PxSint32 SettingRows(TEditCharacterCollision* e, PxUint32* kind)
{
    // The count includes the heading, so 2 means one value row. Without an entry it is 4, and the
    // kind is set to a number that matches no shape test.
    SAPCharacterCollisionNode c;
    if (!e->GetCurrentCollisionParameter(&c)) {
        *kind = ~0u;
        return 4;
    }
    *kind = c.shape;
    if (c.shape == CCDB_SHAPE_SPHERE) return 2;
    if (c.shape == CCDB_SHAPE_CAPSULE || c.shape == CCDB_SHAPE_RECTANGLE) return 3;
    return 4;
}

void ChangeSetting(TEditCharacterCollision* e, PxSint32 row, bool plus)
{
    PxUint32 kind;
    SettingRows(e, &kind);
    if (e->GetCurrentCollisionIdx() < 0) return;
    // Which values a shape kind has: kind 0 the first, kinds 1 and 4 the first two, kind 2 all
    // three. A row without a value for the current kind ignores the command. These tests must
    // agree with the lines Print shows.
    const bool value1 = kind == 0 || kind == 1 || kind == 2 || kind == 4;
    const bool value2 = kind == 1 || kind == 2 || kind == 4;
    const bool value3 = kind == 2;
    if (row == 1 && value1) e->ChangeCurrentCollisionSetting(plus ? CCD_CMD_VALUE1_PLUS : CCD_CMD_VALUE1_MINUS);
    if (row == 2 && value2) e->ChangeCurrentCollisionSetting(plus ? CCD_CMD_VALUE2_PLUS : CCD_CMD_VALUE2_MINUS);
    if (row == 3 && value3) e->ChangeCurrentCollisionSetting(plus ? CCD_CMD_VALUE3_PLUS : CCD_CMD_VALUE3_MINUS);
}

}  // namespace

void CECCItemSetting::OnRightCommand(TEditCharacterCollision* e) { ChangeSetting(e, m_actmenu, true); }
void CECCItemSetting::OnLeftCommand(TEditCharacterCollision* e) { ChangeSetting(e, m_actmenu, false); }

void CECCItemSetting::OnUpCommand(TEditCharacterCollision* e)
{
    PxUint32 kind;
    const PxSint32 rows = SettingRows(e, &kind);
    // With three rows, going up from 0 leads to 2.
    m_actmenu = m_actmenu - 1 < 0 ? rows - 1 : m_actmenu - 1;
}

void CECCItemSetting::OnDownCommand(TEditCharacterCollision* e)
{
    PxUint32 kind;
    const PxSint32 rows = SettingRows(e, &kind);
    // The test with >= also catches a row left over from a shape with more rows: on row 3 with a
    // sphere's two rows, down leads to 0.
    m_actmenu = m_actmenu + 1 >= rows ? 0 : m_actmenu + 1;
}

void CECCItemSetting::Print(PxUint32 x, PxUint32 y, TEditCharacterCollision* e)
{
    Line(x, y, 0, m_actmenu == 0, "setting:");
    SAPCharacterCollisionNode c;
    if (!e->GetCurrentCollisionParameter(&c)) return;
    const PxUint32 kind = c.shape;
    // One stored length gets a different label by kind: the second is "length2" for kinds 1 and 4
    // but "radius2" for kind 2.
    if (kind <= 2) LineF(x, y, 1, m_actmenu == 1, " radius1 : %f", double(c.length1));
    if (kind == 4) LineF(x, y, 1, m_actmenu == 1, " length1 : %f", double(c.length1));
    if (kind == 1 || kind == 4) LineF(x, y, 2, m_actmenu == 2, " length2 : %f", double(c.length2));
    if (kind == 2) LineF(x, y, 2, m_actmenu == 2, " radius2 : %f", double(c.length2));
    if (kind == 2) LineF(x, y, 3, m_actmenu == 3, " length3 : %f", double(c.length3));
}

// ---- [editor] ----------------------------------------------------------------

TEditCharacterCollision::TEditCharacterCollision(VlTask* parent) : VlTask(parent)
{
    m_pad = new PxPad(0);
    m_pad->SetMode(1);
    m_pad->SetPadKeybdMap(padassign);   // the keyboard stands in for pad 0, as for the game's pads
    // The items are members of this task, so the array only points at them and nothing is freed.
    // Its order is the order in which R2 and L2 walk through the panels.
    m_menu_item[0] = &m_menu_Bank;
    m_menu_item[1] = &m_menu_Collision;
    m_menu_item[2] = &m_menu_Offset;
    m_menu_item[3] = &m_menu_Rotation;
    m_menu_item[4] = &m_menu_Setting;
    new_CamCtrlMgr(this);
    new_LightMgr(this);
}

TEditCharacterCollision::~TEditCharacterCollision()
{
    for (SCollisionEditBank& b : m_bank) {
        ReleaseCharacterCollisionData(b.data);
        ReleaseCharacterCollisionDraw(b.draw);
        b = {};
    }
    delete m_pad;
}

// The result is not null: a bank without data yields the member m_empty, which spares the callers
// a test.
CCharacterCollisionData* TEditCharacterCollision::Data()
{
    CCharacterCollisionData* set = m_bank[m_cur_bank].data;
    return set ? set : &m_empty;
}

void TEditCharacterCollision::ChangeCurrentMotionFrame(PxSint32 cmd)
{
    if (CCharacterCollisionDraw* d = m_bank[m_cur_bank].draw) d->ChangeCurrentMotionFrame(cmd);
}

PxFloat32 TEditCharacterCollision::GetCurrentMotionFrame() const
{
    const CCharacterCollisionDraw* d = m_bank[m_cur_bank].draw;
    return d ? d->GetCurrentMotionFrame() : 0.0f;
}

void TEditCharacterCollision::ChangeBank(PxSint32 cmd)
{
    if (cmd == CCD_CMD_NEXT) m_cur_bank = m_cur_bank >= CCBANK_NUM - 1 ? 0 : m_cur_bank + 1;
    // Zero is tested before the subtraction, so the index does not drop below the first bank. Each
    // bank's view keeps its own frame while another one is shown.
    if (cmd == CCD_CMD_PREV) m_cur_bank = m_cur_bank == 0 ? CCBANK_NUM - 1 : m_cur_bank - 1;
}

void TEditCharacterCollision::ChangeCurrentMotionState(PxSint32 cmd)
{
    // The state stays within 0 to 2, as it indexes the three pose commands and the three panel
    // texts.
    if (cmd == CCD_CMD_STATE_NEXT) m_motion_state = m_motion_state >= 2 ? 0 : m_motion_state + 1;
    if (cmd == CCD_CMD_STATE_PREV) m_motion_state = m_motion_state == 0 ? 2 : m_motion_state - 1;
}

void TEditCharacterCollision::CreateBanks()
{
    for (PxSint32 i = 0; i < CCBANK_NUM; ++i) {
        // The old data and view are released first, so a repeated call does not leak them. The
        // views read models and motions from the data banks, which must be loaded by then.
        ReleaseCharacterCollisionData(m_bank[i].data);
        ReleaseCharacterCollisionDraw(m_bank[i].draw);
        m_bank[i].data = CreateCharacterCollisionData(c_ccbank_filename[i]);
        m_bank[i].draw = CreateCharacterCollisionDraw(c_ccbank_databank[i], c_ccbank_objectid[i],
                                                      c_ccbank_motionbank[i], c_ccbank_motionid[i]);
    }
}

void TEditCharacterCollision::ControlByPad(PxUint64 on, PxUint64 press)
{
    static constexpr PxSint32 kPoseCommand[] = {CCD_CMD_FRAME_NEXT, CCD_CMD_FRAME_KEEP, CCD_CMD_NULL_POSE};
    // Runs on each call, with or without keys, and this is what makes the motion play in state 0.
    ChangeCurrentMotionFrame(kPoseCommand[m_motion_state]);

    // Picked before R2 and L2 are looked at, so a key pressed together with them still goes to the
    // panel that was showing.
    IEditCharacterCollisionItem* item = m_menu_item[m_cur_menu];
    if (press & PX_PAD_UP) item->OnUpCommand(this);
    if (press & PX_PAD_DOWN) item->OnDownCommand(this);
    // R held repeats right and left every frame.
    const PxUint64 side = (on & PX_PAD_R) ? on : press;
    if (side & PX_PAD_RIGHT) item->OnRightCommand(this);
    if (side & PX_PAD_LEFT) item->OnLeftCommand(this);
    if (press & PX_PAD_R2) m_cur_menu = m_cur_menu >= 4 ? 0 : m_cur_menu + 1;
    if (press & PX_PAD_L2) m_cur_menu = m_cur_menu == 0 ? 4 : m_cur_menu - 1;
    if (press & PX_PAD_START) {
        PxPrint("write %s ...\n", GetCurrentFileName());
        // Only the current bank is written. Edits in the others stay in memory until they are
        // selected and written too.
        WriteCharacterCollisionData(GetCurrentFileName(), Data());
    }
}

void TEditCharacterCollision::Main()
{
    // One stage is done per pass: request the banks, wait for them, build the sets and views, then
    // edit for as long as the mode runs.
    switch (m_stage) {
    case 0:
        for (PxSint32 i = 0; i < CCBANK_NUM; ++i) JobMgr_ReqEntryDataBank(PxSint32(c_ccbank_databank[i]), 0, 0);
        for (PxSint32 i = 0; i < CCBANK_NUM; ++i) JobMgr_ReqEntryDataBank(PxSint32(c_ccbank_motionbank[i]), 0, 0);
        m_stage = 1;
        break;
    case 1:
        for (PxSint32 i = 0; i < CCBANK_NUM; ++i) {
            if (!DataMgr_IsLoadDataBank(PxSint32(c_ccbank_databank[i])) ||
                !DataMgr_IsLoadDataBank(PxSint32(c_ccbank_motionbank[i]))) {
                // Leaves the stage at 1, so the whole check is repeated on the next pass until
                // each bank is in.
                return;
            }
        }
        m_stage = 2;
        break;
    case 2:
        CreateBanks();
        m_stage = 3;
        break;
    default: {
        static constexpr PxPadKey kKeys[] = {PX_PAD_UP, PX_PAD_DOWN, PX_PAD_LEFT, PX_PAD_RIGHT,
                                             PX_PAD_R2, PX_PAD_L2, PX_PAD_START};
        // The open debug menu takes the pad's keys.
        const bool free = !IsDebugMenuActive();
        // Only the keys listed above get into this mask, so a new press command in ControlByPad
        // needs its key in the list.
        PxUint64 press = 0;
        if (free)
            for (PxPadKey k : kKeys) press |= m_pad->Press(k) ? PxUint64(k) : 0;
        // Called with empty masks while the debug menu is open, so the motion goes on although no
        // key acts.
        ControlByPad(free ? m_pad->GetOn() : 0, press);
        break;
    }
    }
}

void TEditCharacterCollision::Draw()
{
    // Before stage 3 there are no views yet, and only the grid is drawn.
    if (m_stage == 3) {
        if (CCharacterCollisionDraw* d = m_bank[m_cur_bank].draw) d->Draw(Data());
        m_menu_item[m_cur_menu]->Print(20, 250, this);
    }
    // The panel lines leave the print colour changed, so white is set again for what is printed
    // after them.
    DvDPrintSetColor(0xFFFFFFFF);
    DvEnv* env = EnvMgr_GetEnvPtr(ENV_ID_GAME);
    if (!env) return;
    // Set here as well, because the view that would have set it may be absent.
    DvEnvSet(env);
    PxMatrix unit;
    PxMatrixUnit(unit);
    env->SetCurrentMatrix(&unit);
    vwin::DrawGrid(0, 2, 10);
    vwin::DrawGrid(0, 20, 10);
    vwin::DrawGrid(0, 200, 100);
}

VlTask* NewCHARACOLLISION_EDIT()
{
    if (!ModeCtrl) return nullptr;
    return new TEditCharacterCollision(static_cast<VlTask*>(ModeCtrl));
}
