// The collision editor: the editing operations on a loaded set, and the mode
// itself over the sample tree's tank bank and ".ccd" files, driven by pad
// keys frame by frame, its panel read back from the debug print.
#include "CcdTextWriter.h"
#include "BankDrive.h"
#include "CamCtrlMgr.h"
#include "CamMgr.h"
#include "CharacterCollisionData.h"
#include "ConfigMgr.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "DataMgrModels.h"
#include "DataMgrObject3D.h"
#include "DvMatrixShot.h"
#include "DvSystemRunning.h"
#include "EditCharacterCollision.h"
#include "EnvMgr.h"
#include "FrameRateMgr.h"
#include "JobMgr.h"
#include "LightMgr.h"
#include "PauseMgr.h"
#include "PxCaptureOutput.h"
#include "PxPadTypes.h"
#include "PxQuaternion.h"
#include "PxTimer.h"
#include "QmkServer.h"
#include "QmkSystem.h"
#include "Resolution.h"
#include "harw/PxAdxSystem.h"
#include "harw/PxJoystick.h"
#include "DebugMenuFacade.h"
#include "PxKeybd.h"
#include "PxPadServer.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

namespace fs = std::filesystem;

// A set read from text: nodes A (1) and B (2), shapes S (0) and T (1), and
// the entries given.
struct LoadedSet {
    // The parser leaves its result in cur_nodename, cur_shapename and cur_collision, and the
    // constructor hands these three to the set. The data may hold several entries one after
    // another, so tests join the strings of Def with +.
    explicit LoadedSet(const std::string& data)
    {
        const std::string text = "Character Collision Data 1.0 NODE{NODE_NAME(1 A) NODE_NAME(2 B)} "
                                 "SHAPE{SHAPE_NAME(0 S) SHAPE_NAME(1 T)} DATA{" + data + "}";
        // The parser's lists are shared by every LoadedSet, and some tests build several in a row,
        // so each one has to start from an emptied parser.
        CCD_ClearParser();
        EXPECT_EQ(CCD_ParseText(text.data(), text.size()), CCD_PARSE_OK);
        set.AddNodeSymbol(cur_nodename);
        set.AddShapeSymbol(cur_shapename);
        set.AddCollision(cur_collision);
    }
    // Returns a copy, so a test calls it again after each edit. EXPECT does not end the test: with
    // no current entry the caller gets the zeroed struct and goes on.
    SAPCharacterCollisionNode Current()
    {
        SAPCharacterCollisionNode c{};
        EXPECT_EQ(set.GetCurrentCollisionParameter(&c), 1u);
        return c;
    }
    CCharacterCollisionData set;
};

// One entry with no rotation and the lengths 1, 2 and 3. They differ so that a test can tell which
// one a command changed, and x can serve as a mark to recognise the entry by.
std::string Def(const char* node, const char* shape, float x = 0.0f)
{
    char text[256];
    std::snprintf(text, sizeof text, "COLLI_DEF(%s %s PxVector(%f 0.0 0.0 1.0) PxQuaternion(0.0 0.0 0.0 1.0) 1.0 2.0 3.0)",
                  node, shape, double(x));
    return text;
}

// The entries carry x = 0, 1 and 2. From entry 0 a step back wraps to 2, a step on wraps to 0, and
// one more reaches entry 1, which its x of 1.0 confirms.
TEST(CcdEditing, CurrentEntryWrapsBothWays)
{
    LoadedSet s(Def("A", "S", 0.0f) + Def("B", "T", 1.0f) + Def("A", "T", 2.0f));
    s.set.ChangeCurrentCollision(CCD_CMD_PREV);
    EXPECT_EQ(s.set.GetCurrentCollisionIdx(), 2);
    s.set.ChangeCurrentCollision(CCD_CMD_NEXT);
    EXPECT_EQ(s.set.GetCurrentCollisionIdx(), 0);
    s.set.ChangeCurrentCollision(CCD_CMD_NEXT);
    EXPECT_FLOAT_EQ(s.Current().offset.x, 1.0f);
}

// An entry stores the symbol's number, not its place in the list: A is the first node but has
// number 1, while S, the first shape, has number 0. Both the name and the number are checked after
// a step.
TEST(CcdEditing, NodeAndShapeStepThroughTheSymbols)
{
    LoadedSet s(Def("B", "S"));
    s.set.ChangeCurrentCollisionNode(CCD_CMD_NEXT);   // B -> A, wrapping
    EXPECT_STREQ(s.set.GetCurrentCollisionNodeName(), "A");
    EXPECT_EQ(s.Current().node, 1u);
    s.set.ChangeCurrentCollisionNode(CCD_CMD_PREV);
    EXPECT_STREQ(s.set.GetCurrentCollisionNodeName(), "B");
    s.set.ChangeCurrentCollisionShape(CCD_CMD_PREV);   // S -> T, wrapping
    EXPECT_STREQ(s.set.GetCurrentCollisionShapeName(), "T");
    EXPECT_EQ(s.Current().shape, 1u);
    // An entry whose number no symbol has starts from the first symbol.
    s.set.GetCollision(0)->collision.node = 99;
    // With 99 taken as A, one step on gives B.
    s.set.ChangeCurrentCollisionNode(CCD_CMD_NEXT);
    EXPECT_STREQ(s.set.GetCurrentCollisionNodeName(), "B");
}

TEST(CcdEditing, OffsetAndSettingCommands)
{
    // The command, then the offset and the three lengths expected after one step of 0.1 from
    // offset 0 and lengths 1, 2, 3.
    struct Case { PxSint32 cmd; float x, y, z, v1, v2, v3; };
    const Case cases[] = {
        {CCD_CMD_PLUS_X, 0.1f, 0, 0, 1, 2, 3},  {CCD_CMD_PLUS_Y, 0, 0.1f, 0, 1, 2, 3},
        {CCD_CMD_PLUS_Z, 0, 0, 0.1f, 1, 2, 3},  {CCD_CMD_MINUS_X, -0.1f, 0, 0, 1, 2, 3},
        {CCD_CMD_MINUS_Y, 0, -0.1f, 0, 1, 2, 3}, {CCD_CMD_MINUS_Z, 0, 0, -0.1f, 1, 2, 3},
        {CCD_CMD_VALUE1_PLUS, 0, 0, 0, 1.1f, 2, 3}, {CCD_CMD_VALUE1_MINUS, 0, 0, 0, 0.9f, 2, 3},
        {CCD_CMD_VALUE2_PLUS, 0, 0, 0, 1, 2.1f, 3}, {CCD_CMD_VALUE2_MINUS, 0, 0, 0, 1, 1.9f, 3},
        {CCD_CMD_VALUE3_PLUS, 0, 0, 0, 1, 2, 3.1f}, {CCD_CMD_VALUE3_MINUS, 0, 0, 0, 1, 2, 2.9f},
        {CCD_CMD_FRAME_NEXT, 0, 0, 0, 1, 2, 3},
    };
    // Each command goes to both the offset and the setting function, so a row also shows that the
    // function it is not meant for ignores it. CCD_CMD_FRAME_NEXT belongs to neither and changes
    // nothing. A new set for each row keeps the steps from adding up.
    for (const Case& c : cases) {
        LoadedSet s(Def("A", "S"));
        s.set.ChangeCurrentCollisionOffset(c.cmd);
        s.set.ChangeCurrentCollisionSetting(c.cmd);
        const SAPCharacterCollisionNode n = s.Current();
        EXPECT_FLOAT_EQ(n.offset.x, c.x) << c.cmd;
        EXPECT_FLOAT_EQ(n.offset.y, c.y) << c.cmd;
        EXPECT_FLOAT_EQ(n.offset.z, c.z) << c.cmd;
        EXPECT_FLOAT_EQ(n.length1, c.v1) << c.cmd;
        EXPECT_FLOAT_EQ(n.length2, c.v2) << c.cmd;
        EXPECT_FLOAT_EQ(n.length3, c.v3) << c.cmd;
    }
}

TEST(CcdEditing, RotationStepsAreInverseAndAFullTurnIs128)
{
    LoadedSet s(Def("A", "S"));
    s.set.ChangeCurrentCollisionRotation(CCD_CMD_PLUS_Y);
    const PxQuaternion once = s.Current().rotation;
    // One step is 512 of the 65536 parts of a turn, 2.8125 degrees. A quaternion holds the sine of
    // half the angle, hence 512 x pi / 65536, about 0.0245.
    EXPECT_NEAR(once.y, std::sin(512.0 * M_PI / 65536.0), 1e-6);
    s.set.ChangeCurrentCollisionRotation(CCD_CMD_MINUS_Y);
    EXPECT_NEAR(s.Current().rotation.y, 0.0f, 1e-6);
    EXPECT_NEAR(s.Current().rotation.w, 1.0f, 1e-6);
    // Steps apply on the left: X after Z is not Z after X.
    LoadedSet a(Def("A", "S")), b(Def("A", "S"));
    a.set.ChangeCurrentCollisionRotation(CCD_CMD_PLUS_Z);
    a.set.ChangeCurrentCollisionRotation(CCD_CMD_PLUS_X);
    // b is never edited and only supplies the unrotated quaternion from which z and x are built.
    PxQuaternion z = b.Current().rotation, x = z, expect;
    // The same half angle written another way: 256 parts of 2 pi / 65536 radians each, again about
    // 0.0245.
    z.z = std::sin(256.0f * 9.58738e-05f);
    z.w = std::cos(256.0f * 9.58738e-05f);
    x.x = z.z;
    x.w = z.w;
    PxQuaternionMul(expect, z, x);   // z first, then x
    EXPECT_NEAR(a.Current().rotation.x, expect.x, 1e-5);
    // The order of the two steps shows in y alone: it is the product of the two sines, about
    // 0.0006, and changes sign when the order is swapped. The tolerance has to stay well below
    // that; x is the same either way.
    EXPECT_NEAR(a.Current().rotation.y, expect.y, 1e-5);
    // PLUS_Y and MINUS_Y above have brought s back to no rotation, so 128 steps of 2.8125 degrees
    // make exactly 360. The half angle is then 180 degrees, which is why w may come out as -1.
    for (int i = 0; i < 128; ++i) s.set.ChangeCurrentCollisionRotation(CCD_CMD_PLUS_X);
    const PxQuaternion turned = s.Current().rotation;
    EXPECT_NEAR(std::fabs(turned.w), 1.0f, 1e-4);   // a full turn: -1 or 1, the same rotation
    EXPECT_NEAR(turned.x, 0.0f, 1e-3);
    s.set.ChangeCurrentCollisionRotation(9);   // not a rotation code
    const PxQuaternion kept = s.Current().rotation;
    // Compared byte for byte, so an unknown code may not even recompute the rotation with a
    // slightly different rounding.
    EXPECT_EQ(std::memcmp(&kept, &turned, sizeof turned), 0);
}

// Both loaded entries use B and T, so the A and S of the new entry can only come from the symbol
// lists, not from a copy of the current entry.
TEST(CcdEditing, CreateUsesTheFirstSymbolsAndEraseStepsBack)
{
    LoadedSet s(Def("B", "T") + Def("B", "T"));
    s.set.CreateCollision();
    // The new entry is appended behind 0 and 1 and becomes the current one.
    EXPECT_EQ(s.set.GetCurrentCollisionIdx(), 2);
    const SAPCharacterCollisionNode n = s.Current();
    EXPECT_STREQ(s.set.GetCurrentCollisionNodeName(), "A");
    EXPECT_STREQ(s.set.GetCurrentCollisionShapeName(), "S");
    EXPECT_EQ(n.node, 1u);
    EXPECT_EQ(n.shape, 0u);
    EXPECT_FLOAT_EQ(n.length1, 2.0f);
    EXPECT_FLOAT_EQ(n.length2 + n.length3, 0.0f);
    EXPECT_FLOAT_EQ(n.offset.w, 1.0f);
    EXPECT_FLOAT_EQ(n.rotation.w, 1.0f);

    // The step wraps from entry 2 to 0. Erasing 0 leaves two entries, and as there is none before
    // it, the index goes round to the last, 1.
    s.set.ChangeCurrentCollision(CCD_CMD_NEXT);   // entry 0
    s.set.EraseCurrentCollision();                // the last becomes current
    EXPECT_EQ(s.set.GetCollisionCnt(), 2u);
    EXPECT_EQ(s.set.GetCurrentCollisionIdx(), 1);
    s.set.EraseCurrentCollision();
    s.set.EraseCurrentCollision();
    // An index of -1 marks the empty set. The parameter getter then returns 0 and the name getter
    // null, so callers must check before they use the result.
    EXPECT_EQ(s.set.GetCurrentCollisionIdx(), -1);
    SAPCharacterCollisionNode none;
    EXPECT_EQ(s.set.GetCurrentCollisionParameter(&none), 0u);
    EXPECT_EQ(s.set.GetCurrentCollisionNodeName(), nullptr);
    s.set.EraseCurrentCollision();   // nothing left: nothing happens
    s.set.ChangeCurrentCollisionOffset(CCD_CMD_PLUS_X);
    EXPECT_EQ(s.set.GetCollisionCnt(), 0u);

    CCharacterCollisionData empty;   // no symbols: nothing to create from
    empty.CreateCollision();
    EXPECT_EQ(empty.GetCollisionCnt(), 0u);
}

// ---- the mode over the sample tree ----

class CollisionEditor : public ::testing::Test {
protected:
    // Works on copies of the sample bank and the ccd folder, because tests save, remove and patch
    // these files. The managers are set up before the editor task, which is then run until its
    // loading is done.
    void SetUp() override
    {
        drive_ = std::make_unique<BankDrive>("ccedit");
        ASSERT_TRUE(drive_->Ok());
        fs::copy_file(fs::path(SHOOTER_SAMPLE_FS) / "bank" / "object_Tank.bnk", drive_->Dir() / "object_Tank.bnk");
        tree_ = drive_->Dir() / "tree";
        fs::create_directories(tree_);
        fs::copy(fs::path(SHOOTER_SAMPLE_FS) / "ccd", tree_ / "ccd");
        // Ties the file server's device to the copied tree, so a file the editor saves can be read
        // back under tree_.
        ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, tree_.c_str(), PXFS_TYPE_STDIO));
        PxTimerSystemInitialize(nullptr);
        render_ = std::make_unique<DvSystemRunning>(2, nullptr, 0, nullptr, 0x180000);
        ASSERT_TRUE(render_->Ok());
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));
        server_ = std::make_unique<QmkSpangleServer>(4096);
        QmkSetDefaultSpangleServer(server_.get());
        ResolutionReset();
        SetResolutionType(1);
        ConfigMgr_Init(640, 480);
        CamMgrInit();
        // These registrations outlast the fixture object; TearDown takes them back with null
        // handlers and null hooks.
        DataMgr_RegistModelKinds();
        DataMgr_RegistObject3DHooks();
        JobMgr_Init();
        DataMgr_Init();
        FrameRateMgr_InitVideoRate();
        g_CPauseMgr.Init();
        EnvMgrInit();
        // The pad and keyboard servers the editor's own pad reads, no devices.
        PxJoystickSetOpenFunc([](PxSint32, PxSint32*, PxSint32*) -> PxSint32 { return -1; });
        ASSERT_TRUE(PxPadServerInitLibrary());
        ASSERT_TRUE(PxPadServerInit());
        ASSERT_TRUE(PxKeybdServerInitLibrary(1));
        ASSERT_TRUE(PxKeybdServerInit());
        system_ = std::make_unique<VlTaskSystem>();
        root_ = new VlTask(system_.get());
        editor_ = new TEditCharacterCollision(root_);
        // Loading is spread over frames, with the jobs run inside Frame. Tests start at stage 3;
        // the limit of 200 frames turns a load that never ends into a failed assertion instead of
        // a hang.
        for (int i = 0; i < 200 && editor_->m_stage != 3; ++i) Frame();
        ASSERT_EQ(editor_->m_stage, 3u);
    }
    void TearDown() override
    {
        DebugMenuFacade_Set(nullptr);
        // The tasks go first, while the managers they were built on still exist. The rest follows
        // roughly in the reverse order of SetUp.
        system_.reset();
        PxKeybdServerFinish();
        PxPadServerFinish();
        PxJoystickSetOpenFunc(nullptr);
        EnvMgrExit();
        FrameRateMgr_Finish();
        if (g_pJobMgr) JobMgr_ReqFreeAllDataBank();
        JobMgr_Finish();
        DataMgr_Finish();
        for (PxUint32 k = 1; k < DATA_KIND_NUM; ++k) DataMgr_RegistKindHandler(k, nullptr);
        DataMgr_SetEngineHooks(nullptr);
        // These frames need the renderer, so render_ is reset only further down.
        for (int i = 0; i < 3; ++i) render_->NextFrame();   // the late deletions
        CamMgrExit();
        ConfigMgr_Finish();
        ResolutionReset();
        QmkEraseDefaultSpangleServer();
        server_.reset();
        QmkExitQuillmarkSystem();
        render_.reset();
        drive_.reset();
    }
    // One whole frame of the program. The pad and keyboard servers run before the tasks, so a key
    // set before the call reaches the editor in this same frame.
    void Frame()
    {
        render_->NextFrame();
        PxPadServerExecute();
        PxKeybdServerExecute();
        // A fixed step, so the course of a test does not depend on how fast the machine runs.
        drive_->Clock().Advance(16666);
        FrameRateMgr_ExecServer();
        // Runs jobs until none is left. A job may be waiting for a read, so the file and sound
        // servers get a turn after each one; the limit keeps a job that never finishes from
        // blocking the test.
        for (int steps = 0; JobMgr_DoAJob() != JOB_STATUS_NOWORK && steps < 1000; ++steps) {
            PxFileServerExecute();
            PxAdxSystemExecute();
        }
        system_->ExecPre();
        system_->ExecMain();
        system_->ExecDraw();
        system_->ExecPost();
        system_->ExecCleanUp();
    }
    // One frame of the editor's work with these keys.
    void Keys(PxUint64 press, PxUint64 on = 0) { editor_->ControlByPad(on | press, press); }
    // The panel as the editor prints it this frame.
    std::vector<std::string> Panel()
    {
        // A new frame comes first so that the list holds only the lines of this Draw. Tests
        // compare the whole panel, and leftovers would break that.
        render_->NextFrame();
        editor_->Draw();
        std::vector<std::string> lines;
        for (const DvPrintedText& t : DvSystemRunning::Printed()) lines.push_back(t.text);
        return lines;
    }

    std::unique_ptr<BankDrive> drive_;
    fs::path tree_;
    std::unique_ptr<DvSystemRunning> render_;
    // The memory the Quillmark system works in. It is a member because it has to stay valid until
    // QmkExitQuillmarkSystem in TearDown.
    std::vector<unsigned char> runtime_ = std::vector<unsigned char>(16 << 20);
    std::unique_ptr<QmkSpangleServer> server_;
    std::unique_ptr<VlTaskSystem> system_;
    // root_ and editor_ are plain pointers to tasks under system_. TearDown does not delete them;
    // it only drops system_.
    VlTask* root_ = nullptr;
    TEditCharacterCollision* editor_ = nullptr;
};

TEST_F(CollisionEditor, LoadsTheThreeBanksTheirSetsAndModels)
{
    // The tank's own bank: collisions in its first chunks, the figure as its first three models.
    EXPECT_NE(DataMgr_GetKind(35, 0), PxUint32(DATA_KIND_DMDL));
    EXPECT_EQ(DataMgr_GetObject3DNum(35), 9);
    for (int i = 0; i < CCBANK_NUM; ++i) {
        const SCollisionEditBank& b = editor_->m_bank[i];
        ASSERT_NE(b.data, nullptr);
        // The three sets hold 2, 3 and 4 entries, so a bank that loaded another bank's file is
        // noticed.
        EXPECT_EQ(b.data->GetCollisionCnt(), PxUint32(2 + i));
        EXPECT_EQ(b.data->GetNodeNameCnt(), 3u);
        ASSERT_NE(b.draw, nullptr);
        ASSERT_NE(b.draw->GetObject(), nullptr) << i;
        ASSERT_NE(b.draw->GetMatrixShot(), nullptr);
        EXPECT_EQ(b.draw->GetMatrixShot()->m_nNode, 3);
        EXPECT_GT(b.draw->GetMaxMotionFrame(), 1.0f) << i;
    }
    EXPECT_NE(pCamCtrlMgr, nullptr);
    EXPECT_NE(pLightMgr, nullptr);
}

TEST_F(CollisionEditor, RunStateLoopsTheFramesAndNullStateKeepsThem)
{
    CCharacterCollisionDraw* d = editor_->m_bank[0].draw;
    const int end = int(d->GetMaxMotionFrame());
    d->m_frame = 0.0f;
    // With an end frame of 30, 29 calls lead from frame 0 to 29, and the next call wraps to 0. The
    // end frame itself is never shown.
    for (int i = 1; i < end; ++i) Keys(0);
    EXPECT_FLOAT_EQ(editor_->GetCurrentMotionFrame(), float(end - 1));
    Keys(0);
    EXPECT_FLOAT_EQ(editor_->GetCurrentMotionFrame(), 0.0f);
    // The node matrices follow the frame.
    const PxMatrix at0 = d->GetMatrixShot()->m_pMtxList[1];
    // Half the loop away from frame 0 the pose has clearly changed. at0 is a copy because the list
    // it came from is updated as the frames run.
    for (int i = 0; i < end / 2; ++i) Keys(0);
    EXPECT_NE(std::memcmp(&at0, &d->GetMatrixShot()->m_pMtxList[1], sizeof at0), 0);

    editor_->ChangeCurrentMotionState(CCD_CMD_STATE_PREV);   // run -> null
    EXPECT_EQ(editor_->GetCurrentMotionState(), 2);
    const float frame = editor_->GetCurrentMotionFrame();
    Keys(0);
    Keys(0);
    EXPECT_FLOAT_EQ(editor_->GetCurrentMotionFrame(), frame);
    d->ChangeCurrentMotionFrame(CCD_CMD_FRAME_PREV);
    // Stepping by hand still works in this state: from frame 0 a step back lands on end - 1, the
    // same last frame as in the run loop.
    d->m_frame = 0.0f;
    d->ChangeCurrentMotionFrame(CCD_CMD_FRAME_PREV);
    EXPECT_FLOAT_EQ(d->GetCurrentMotionFrame(), float(end - 1));
}

TEST_F(CollisionEditor, PadEditsTheCurrentBanksEntryThroughThePanel)
{
    editor_->ChangeCurrentMotionState(CCD_CMD_STATE_NEXT);   // pose: frames stay
    Keys(PX_PAD_R2);                                         // the collision item
    // The title counts as row 0, so node, shape, create and remove are rows 1 to 4. Right on row 0
    // goes to the next entry.
    EXPECT_EQ(Panel(), (std::vector<std::string>{"collision(0):", " node  : body", " shape : capsule",
                                                  " create: >yes>", " remove: >yes>"}));
    Keys(PX_PAD_RIGHT);   // entry 1
    EXPECT_EQ(editor_->GetCurrentCollisionIdx(), 1);
    Keys(PX_PAD_DOWN);
    Keys(PX_PAD_RIGHT);   // its node: head -> root, wrapping
    EXPECT_STREQ(editor_->GetCurrentCollisionNodeName(), "root");

    Keys(PX_PAD_R2);   // the offset item, row 1: x
    Keys(PX_PAD_DOWN);
    // No key is newly pressed here. R makes a held direction repeat its 0.1 step in each frame, so
    // three frames give 0.3, and the frame without R adds nothing.
    for (int i = 0; i < 3; ++i) Keys(0, PX_PAD_R | PX_PAD_RIGHT);   // held: every frame
    Keys(0, PX_PAD_RIGHT);                                           // held without R: nothing
    SAPCharacterCollisionNode c;
    ASSERT_EQ(editor_->GetCurrentCollisionParameter(&c), 1u);
    EXPECT_NEAR(c.offset.x, 0.3f, 1e-6);
    EXPECT_EQ(Panel()[1], " x: 0.300000");

    Keys(PX_PAD_L2);   // back to the collision item: it kept row 1
    Keys(PX_PAD_DOWN);
    Keys(PX_PAD_DOWN);
    Keys(PX_PAD_DOWN);   // row 4: remove
    // The bank has two entries, so two presses empty it. The panel then drops the node and shape
    // rows.
    Keys(PX_PAD_RIGHT);
    Keys(PX_PAD_RIGHT);
    EXPECT_EQ(editor_->GetCurrentCollisionIdx(), -1);
    EXPECT_EQ(Panel(), (std::vector<std::string>{"collision(-):", " create: >yes>", " remove: >yes>"}));

    // Another bank keeps its own set.
    Keys(PX_PAD_L2);   // the bank item
    Keys(PX_PAD_DOWN);
    Keys(PX_PAD_RIGHT);
    EXPECT_EQ(editor_->m_cur_bank, 1);
    EXPECT_EQ(editor_->GetCurrentCollisionIdx(), 0);
    EXPECT_EQ(Panel()[1], "  file  : gun_r.ccd");
    // Returning to the first bank still finds it empty, while the second kept its current entry 0:
    // switching banks neither reloads nor mixes the sets.
    Keys(PX_PAD_LEFT);
    EXPECT_EQ(editor_->GetCurrentCollisionIdx(), -1);

    PxCaptureOutput out;
    Keys(PX_PAD_START);
    EXPECT_NE(out.Text().find("write gun_l.ccd ...\n"), std::string::npos);
    std::ifstream in(tree_ / "ccd" / "gun_l.ccd");
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // With every entry removed the saved file must still contain a DATA block, only an empty one.
    EXPECT_NE(saved.find("DATA {\n}\n"), std::string::npos) << saved;
}

// The debug configuration's keyboard stands in for pad 0, R2 and L2
// included ('t' and 'k'); while the debug menu is open its keys are the
// menu's alone.
TEST_F(CollisionEditor, TheKeyboardDrivesTheEditorUnlessTheDebugMenuIsOpen)
{
    // Static so that the lambda below can read it without a capture; only a lambda without
    // captures converts to the plain function pointer in the table.
    static bool menuOpen;
    static const DebugMenuFacadeFuncs kMenu = [] {
        DebugMenuFacadeFuncs f{};
        f.isActive = []() -> PxBool { return menuOpen; };
        return f;
    }();
    menuOpen = false;
    DebugMenuFacade_Set(&kMenu);
    // Down for one frame and up for the next. Without the release a second tap of the same key
    // would not count as a new press.
    auto tap = [this](unsigned code) {
        PxKeybdServerGetCurrent()->UpdateKeyState(PxUint8(code), 0x80, 0xFF);
        Frame();
        PxKeybdServerGetCurrent()->UpdateKeyState(PxUint8(code), 0, 0x7F);
        Frame();
    };
    constexpr unsigned kR2 = 28, kL2 = 45, kRight = 102, kDown = 104, kReturn = 36;
    Frame();
    tap(kR2);   // the collision item
    EXPECT_EQ(editor_->m_cur_menu, 1);
    tap(kRight);   // entry 1
    EXPECT_EQ(editor_->GetCurrentCollisionIdx(), 1);
    tap(kL2);
    EXPECT_EQ(editor_->m_cur_menu, 0);
    PxCaptureOutput out;
    menuOpen = true;
    // Each of these keys would leave a trace if it got through: R2 another item, down another row,
    // return a written file.
    for (unsigned code : {kR2, kDown, kRight, kReturn}) tap(code);
    EXPECT_EQ(editor_->m_cur_menu, 0);
    EXPECT_EQ(editor_->m_menu_Bank.m_actmenu, 0);
    EXPECT_EQ(out.Text().find("write"), std::string::npos);
    menuOpen = false;
    tap(kReturn);   // START writes the bank's file back, once
    const std::string text = out.Text();
    EXPECT_NE(text.find("write gun_l.ccd ...\n"), std::string::npos) << text;
    // Searches again from just behind the first match. The capture has run since before the menu
    // was opened, so this also covers the return key tapped while it was open.
    EXPECT_EQ(text.find("write", text.find("write") + 1), std::string::npos) << text;
}

TEST_F(CollisionEditor, SettingRowsFollowTheShapeKind)
{
    for (int i = 0; i < 4; ++i) Keys(PX_PAD_R2);   // the setting item
    EXPECT_EQ(editor_->m_cur_menu, 4);
    // Entry 0 is a capsule: three rows.
    EXPECT_EQ(Panel(), (std::vector<std::string>{"setting:", " radius1 : 0.500000", " length2 : 1.500000"}));
    Keys(PX_PAD_UP);   // wraps to row 2
    // Row 2 is length2, so the press takes it from 1.5 to 1.6.
    Keys(PX_PAD_RIGHT);
    SAPCharacterCollisionNode c;
    editor_->GetCurrentCollisionParameter(&c);
    EXPECT_FLOAT_EQ(c.length2, 1.6f);
    // Entry 1 is a sphere (two rows): row 2 stays selected, down wraps to 0.
    editor_->ChangeCurrentCollision(CCD_CMD_NEXT);
    Keys(PX_PAD_RIGHT);   // no value 2 for a sphere
    editor_->GetCurrentCollisionParameter(&c);
    EXPECT_FLOAT_EQ(c.length2, 0.0f);
    // The sphere has only rows 0 and 1, so a step down from the leftover row 2 must not reach a
    // row 3.
    Keys(PX_PAD_DOWN);
    EXPECT_EQ(editor_->m_menu_Setting.m_actmenu, 0);
    EXPECT_EQ(Panel(), (std::vector<std::string>{"setting:", " radius1 : 0.375000"}));
}

TEST_F(CollisionEditor, CreateOnABankWithoutAFileDoesNothing)
{
    fs::remove(tree_ / "ccd" / "tank00a0_t72-2.ccd");
    // Reads the banks again now that one file is gone. That bank still gets a data object, but
    // without symbols, so there is no first node or shape to create an entry from.
    editor_->CreateBanks();
    // A step back from bank 0 wraps to 2, the bank whose file was removed.
    editor_->ChangeBank(CCD_CMD_PREV);
    EXPECT_EQ(editor_->m_cur_bank, 2);
    editor_->CreateCollision();
    EXPECT_EQ(editor_->GetCurrentCollisionIdx(), -1);
    EXPECT_EQ(editor_->m_bank[2].data->GetCollisionCnt(), 0u);
}

}  // namespace

// A motion whose end frame in the bank is no number: stepping the frame
// either way leaves it a number.
TEST_F(CollisionEditor, AnEndFrameThatIsNoNumberKeepsTheFrameANumber)
{
    delete editor_;   // lets go of the bank's motions
    editor_ = nullptr;
    // The bank has to be released and loaded again later, because the patched bytes take effect
    // only when the file is read.
    JobMgr_ReqFreeAllDataBank();
    JobMgr_Flush();
    Frame();
    {
        // The end frames of the bank's three motion records.
        std::fstream f(drive_->Dir() / "object_Tank.bnk", std::ios::in | std::ios::out | std::ios::binary);
        const float end = NAN;
        for (const long at : {24108L, 24300L, 24940L}) {
            float was = 0.0f;
            f.seekg(at + 8);
            f.read(reinterpret_cast<char*>(&was), 4);
            // Guards the fixed file positions: if the sample bank's layout changes, the test stops
            // here before it overwrites some other data.
            ASSERT_EQ(was, 30.0f) << at;
            // The read has moved the position past the value, and a file stream needs a seek
            // between reading and writing anyway.
            f.seekp(at + 8);
            f.write(reinterpret_cast<const char*>(&end), 4);
        }
    }
    // The block above has closed the file by now, so the new bytes are written out before the bank
    // is read.
    JobMgr_ReqEntryDataBank(35, 0, 1);
    JobMgr_Flush();
    ASSERT_TRUE(DataMgr_IsLoadDataBank(35));
    CCharacterCollisionDraw d(35, 0, 35, 46);
    ASSERT_NE(d.GetObject(), nullptr);
    EXPECT_TRUE(std::isfinite(d.GetMaxMotionFrame()));
    // Ordered comparisons with NaN are false, so a wrap test against such an end would never take
    // effect, and end - 1 would be NaN too. The end frame therefore has to be finite before any
    // stepping.
    d.ChangeCurrentMotionFrame(CCD_CMD_FRAME_PREV);   // below 0: to the end - 1
    EXPECT_TRUE(std::isfinite(d.GetCurrentMotionFrame()));
    for (int i = 0; i < 3; ++i) d.ChangeCurrentMotionFrame(CCD_CMD_FRAME_NEXT);
    EXPECT_TRUE(std::isfinite(d.GetCurrentMotionFrame()));
}
