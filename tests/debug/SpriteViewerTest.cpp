// The sprite viewer over a copy of the sample tree's sprite files: the file
// menu's listing and directory moves, the choice of the three files, the
// instances played from them with their numbered menus, their settings
// reaching the sprite player, and an instance whose file cannot be read.
#include "DebugMenu.h"
#include "DvSystemRunning.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "PxTimer.h"
#include "Resolution.h"
#include "SpriteViewer.h"
#include "task/VlTask.h"
#include "ZtPrint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the viewer over a temporary copy of the files, so tests may delete or damage them. viewer_
// and parent_ are raw pointers to tasks that system_ owns; they are valid only until it is reset.
class SpriteViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/sprviewXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "viewer" / "sprite" / "deeper");
        // The target directory already exists with "deeper" in it, so the copy merges into it.
        fs::copy(fs::path(SHOOTER_SAMPLE_FS) / "viewer" / "sprite", root_ / "viewer" / "sprite",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (const char* f : {"notes.txt", "other.hvr"}) std::ofstream(root_ / "viewer" / f) << "x";
        PxTimerSystemInitialize(nullptr);
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        const std::string tree = root_.string() + "/";
        ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, tree.c_str(), PXFS_TYPE_STDIO));
        // Both device names lead to the same temporary tree, so a path finds the same file through
        // either.
        ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, tree.c_str(), PXFS_TYPE_STDIO));
        render_ = std::make_unique<DvSystemRunning>();
        ASSERT_TRUE(render_->Ok());
        DebugMenuInit();
        system_ = std::make_unique<VlTaskSystem>();
        parent_ = new VlTask(system_.get());
        viewer_ = new CSpriteViewer(parent_);
    }
    void TearDown() override
    {
        // The tasks go first, while the menu, the renderer and the file server they use still
        // exist. The checks after it then show that the viewer took its three menus away itself,
        // before DebugMenuDestroy could hide a leftover.
        system_.reset();
        EXPECT_EQ(FindMenuItem("Select File", nullptr), nullptr);
        EXPECT_EQ(FindMenuItem("Control", nullptr), nullptr);
        EXPECT_EQ(FindMenuItem("Sprites", nullptr), nullptr);
        EXPECT_EQ(CSpriteViewerPlayer::m_iActiveCnt, 0);
        DebugMenuDestroy();
        for (int i = 0; i < 3; ++i) render_->NextFrame();   // the textures' late deletion
        render_.reset();
        PxFileServerFinish();
        fs::remove_all(root_);
    }
    // One frame of the task passes with the file services between.
    void Frame()
    {
        // Files are served before the tasks run, so data that has arrived can be used in the same
        // frame. Clean-up comes last, so a task closed during the frame is gone when Frame
        // returns.
        for (int i = 0; i < 4; ++i) PxFileServerExecute();
        system_->ExecPre();
        system_->ExecMain();
        viewer_->m_pFileMenu->Main();
        system_->ExecCleanUp();
    }
    CSpriteViewerFileMenu& Menu() { return *viewer_->m_pFileMenu; }
    // Gives the position in the present listing, or -1 for a name that is not there. Entering a
    // directory replaces the listing, so an index must not be kept across Enter.
    int Index(const char* name)
    {
        for (unsigned i = 0; i < Menu().FileListCount; ++i)
            if (!std::strcmp(Menu().FileList[i], name)) return int(i);
        return -1;
    }
    void Choose(const char* name) { Menu().Event(SPRITEVIEWER_EVENT_SELECT, Index(name)); }
    void Enter(const char* name) { Menu().Event(SPRITEVIEWER_EVENT_DIR, Index(name)); }
    // The three sample files chosen from "/viewer/sprite".
    void ChooseBadge()
    {
        // The new listing is there as soon as Enter returns, so the three names can be looked up
        // without a Frame. The menu must stand in "/viewer" when this is called.
        Enter("sprite");
        for (const char* f : {"badge.csc", "badge.csa", "badge.ddm"}) Choose(f);
    }
    // Finds the n-th player among the viewer's children and passes over tasks of other types,
    // which do not advance k. The number is a position and not an identity: once the first player
    // is closed, the former Instance(1) is Instance(0).
    CSpriteViewerPlayer* Instance(int n)
    {
        int k = 0;
        for (VlTask* t = viewer_->GetChild(); t; t = t->GetNext())
            if (auto* p = dynamic_cast<CSpriteViewerPlayer*>(t); p && k++ == n) return p;
        return nullptr;
    }
    static bool Has(const char* path) { return FindMenuItem(path, nullptr) != nullptr; }

    fs::path root_;
    std::unique_ptr<DvSystemRunning> render_;
    std::unique_ptr<VlTaskSystem> system_;
    VlTask* parent_ = nullptr;
    CSpriteViewer* viewer_ = nullptr;
    PxCaptureOutput quiet_;
};

TEST_F(SpriteViewerTest, StartsWithNothingChosenAndTheTopDirectoryListed)
{
    for (const char* name : {viewer_->m_CSCName, viewer_->m_CSAName, viewer_->m_HVMName}) EXPECT_STREQ(name, "NONE");
    EXPECT_TRUE(viewer_->m_bShowInfo);
    EXPECT_FALSE(viewer_->IsSleep());
    EXPECT_FALSE(viewer_->IsWide());
    EXPECT_STREQ(Menu().CurrentDir, "/viewer");
    for (const char* item : {"Select File|Play selected file", "Control|Close all sprites", "Control|Sleep all sprites",
                             "Control|Show information", "Control|Wide Mode", "Control|BackColor|G"})
        EXPECT_TRUE(Has(item)) << item;
    // ".", "..", "sprite", "notes.txt", "other.hvr", in listing order; the
    // menu shows "..", "sprite/" and "other.hvr" only.
    EXPECT_EQ(Menu().FileListCount, 5u);
    // A set, because the order of the listing depends on the file system.
    std::set<std::string> names;
    for (unsigned i = 0; i < Menu().FileListCount; ++i) names.insert(Menu().FileList[i]);
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "sprite", "notes.txt", "other.hvr"}));
    EXPECT_EQ(Menu().FileType[Index("sprite")], 'D');
    EXPECT_EQ(Menu().FileType[Index("notes.txt")], 'F');
    // The slot after the five entries in use is blank, which marks it as unused.
    EXPECT_EQ(Menu().FileType[5], ' ');
    EXPECT_STREQ(Menu().GroupName(), "Select File|File[:viewer]");
    auto* group = static_cast<DebugMenu*>(FindMenuItem("Select File|File[:viewer]", nullptr));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(Has("Select File|File[:viewer]|other.hvr"));
    EXPECT_FALSE(Has("Select File|File[:viewer]|notes.txt"));
    char selection[128];
    // The viewer leaves the menu's selection on its file group.
    DebugMenuGetCurrentSelection(selection, sizeof selection);
    EXPECT_STREQ(selection, "Select File|File[:viewer]");
}

TEST_F(SpriteViewerTest, DirectoriesAreEnteredAndLeftButNeverAboveTheTop)
{
    Enter("..");   // the top stays
    EXPECT_STREQ(Menu().CurrentDir, "/viewer");
    // No group was replaced, so none may be waiting for deletion; otherwise the next frame would
    // remove the one in use.
    EXPECT_EQ(Menu().DeleteMenuReq[0], '\0');

    Enter("sprite");
    EXPECT_STREQ(Menu().CurrentDir, "/viewer/sprite");
    // The old group goes in the next frame, not from inside its own command.
    EXPECT_STREQ(Menu().DeleteMenuReq, "Select File|File[:viewer]");
    EXPECT_TRUE(Has("Select File|File[:viewer]"));
    EXPECT_TRUE(Has("Select File|File[:viewer:sprite]|badge.csa"));
    Frame();
    EXPECT_FALSE(Has("Select File|File[:viewer]"));
    EXPECT_EQ(Menu().DeleteMenuReq[0], '\0');

    Enter("deeper");
    EXPECT_STREQ(Menu().CurrentDir, "/viewer/sprite/deeper");
    Frame();
    Enter("..");
    // The second move follows without a Frame between, since CurrentDir and the listing change at
    // once and only the deletion of the old group waits.
    Enter("..");
    EXPECT_STREQ(Menu().CurrentDir, "/viewer");
    Frame();
    EXPECT_FALSE(Has("Select File|File[:viewer:sprite]"));
    EXPECT_TRUE(Has("Select File|File[:viewer]|other.hvr"));
}

TEST_F(SpriteViewerTest, FilesAreChosenBySuffixAndPlayWaitsForAllThree)
{
    Choose("other.hvr");   // ".hvr" counts as a texture, like ".ddm"
    EXPECT_STREQ(viewer_->m_HVMName, "/viewer/other.hvr");
    // A suffix that belongs to none of the three kinds leaves the names as they were.
    viewer_->OnSelectFile("/viewer/readme.txt");
    for (const char* name : {viewer_->m_CSCName, viewer_->m_CSAName}) EXPECT_STREQ(name, "NONE");
    // Only the texture has been chosen so far, so the request must create no instance, not even
    // after a frame.
    Menu().Event(SPRITEVIEWER_EVENT_PLAY, 0);
    Frame();
    EXPECT_EQ(Instance(0), nullptr);

    ChooseBadge();
    EXPECT_STREQ(viewer_->m_CSCName, "/viewer/sprite/badge.csc");
    EXPECT_STREQ(viewer_->m_CSAName, "/viewer/sprite/badge.csa");
    EXPECT_STREQ(viewer_->m_HVMName, "/viewer/sprite/badge.ddm");
    Menu().Event(SPRITEVIEWER_EVENT_PLAY, 0);
    // The instance exists as soon as the event returns; only its loading takes frames.
    ASSERT_NE(Instance(0), nullptr);
    EXPECT_EQ(CSpriteViewerPlayer::m_iActiveCnt, 1);
}

TEST_F(SpriteViewerTest, InstancesAreNumberedAndTheLastOneTakesTheWholeMenu)
{
    ChooseBadge();
    Menu().Event(SPRITEVIEWER_EVENT_PLAY, 0);
    // Waits at most five frames, so a load that never finishes ends in the failed assertion below
    // and not in an endless loop. The null check comes first because IsReady needs an instance.
    for (int i = 0; i < 5 && !(Instance(0) && Instance(0)->IsReady()); ++i) Frame();
    ASSERT_TRUE(Instance(0)->IsReady());
    Menu().Event(SPRITEVIEWER_EVENT_PLAY, 0);
    for (int i = 0; i < 5 && !(Instance(1) && Instance(1)->IsReady()); ++i) Frame();
    ASSERT_TRUE(Instance(1)->IsReady());
    // The number is padded to four places, and a menu path must match to the last blank. The end
    // frames below are padded in the same way: 60 and 120 both fill five places.
    EXPECT_STREQ(Instance(0)->MenuName(), "Sprites|Sprite:   1");
    EXPECT_STREQ(Instance(1)->MenuName(), "Sprites|Sprite:   2");
    for (const char* item :
         {"Sprites|Sprite:   1|Info", "Sprites|Sprite:   1|Priority|Lowest",
          "Sprites|Sprite:   1|Color|A", "Sprites|Sprite:   1|Translation|Scale Y",
          "Sprites|Sprite:   1|AnimeBank|Bank  0 (EndFrame:   60)", "Sprites|Sprite:   1|AnimeBank|Bank  1 (EndFrame:  120)",
          "Sprites|Sprite:   2|Frame", "Sprites|Sprite:   2|Calculate", "Sprites|Sprite:   2|Close"})
        EXPECT_TRUE(Has(item)) << item;

    // Closing the first leaves the second's group; closing the second the whole menu.
    SpriteViewerPlayerEventFunc(Instance(0), SpriteViewerCommand(SPRITEVIEWER_EVENT_CLOSE, 0));
    Frame();
    EXPECT_FALSE(Has("Sprites|Sprite:   1"));
    EXPECT_TRUE(Has("Sprites|Sprite:   2"));
    EXPECT_EQ(CSpriteViewerPlayer::m_iActiveCnt, 1);
    // Instance(0) is now the second sprite, as the first left the list in the frame before.
    SpriteViewerPlayerEventFunc(Instance(0), SpriteViewerCommand(SPRITEVIEWER_EVENT_CLOSE, 0));
    Frame();
    EXPECT_FALSE(Has("Sprites"));
    // The count starts again once no instance is left, so the next sprite is number 1 and not 3.
    EXPECT_EQ(CSpriteViewerPlayer::m_iNextId, 0);

    Menu().Event(SPRITEVIEWER_EVENT_PLAY, 0);
    Frame();
    Frame();
    ASSERT_NE(Instance(0), nullptr);
    EXPECT_STREQ(Instance(0)->MenuName(), "Sprites|Sprite:   1");
    // "Close all sprites" ends every instance.
    Menu().Event(SPRITEVIEWER_EVENT_PLAY, 0);
    Frame();
    // One instance has already run and the other has had a single frame; the command must end
    // both.
    SpriteViewerEventFunc(&Menu(), SpriteViewerCommand(SPRITEVIEWER_EVENT_CLOSE, 0));
    Frame();
    EXPECT_EQ(Instance(0), nullptr);
    EXPECT_EQ(CSpriteViewerPlayer::m_iActiveCnt, 0);
    EXPECT_FALSE(Has("Sprites"));
}

TEST_F(SpriteViewerTest, InstancesLoadingTogetherKeepGroupsOfTheirOwn)
{
    ChooseBadge();
    viewer_->OnRequestPlay();
    // The second request comes before the first instance has loaded, so the numbers must differ
    // even when both are still loading.
    viewer_->OnRequestPlay();
    // Instance(0) and Instance(1) are used without a null check, which relies on OnRequestPlay
    // creating them at once.
    for (int i = 0; i < 5 && !(Instance(0)->IsReady() && Instance(1)->IsReady()); ++i) Frame();
    ASSERT_TRUE(Instance(1)->IsReady());
    EXPECT_STREQ(Instance(0)->MenuName(), "Sprites|Sprite:   1");
    EXPECT_STREQ(Instance(1)->MenuName(), "Sprites|Sprite:   2");
    Instance(0)->Event(SPRITEVIEWER_EVENT_CLOSE, 0);
    Frame();
    // With a shared group, closing the first instance would have removed this entry too.
    EXPECT_TRUE(Has("Sprites|Sprite:   2|Close"));
}

TEST_F(SpriteViewerTest, TheMenusSettingsReachThePlayer)
{
    ChooseBadge();
    viewer_->OnRequestPlay();
    for (int i = 0; i < 5 && !Instance(0)->IsReady(); ++i) Frame();
    CSpriteViewerPlayer* p = Instance(0);
    ASSERT_TRUE(p->IsReady());
    ASSERT_NE(p->m_Player.GetScene(), nullptr);
    EXPECT_EQ(p->m_Player.GetQueueCount(), 1);
    EXPECT_TRUE(p->m_Player.IsLoop());

    // Playing: the frame adjuster follows the animation, one frame a frame.
    const float before = p->m_fFrame;
    Frame();
    EXPECT_FLOAT_EQ(p->m_fFrame, before + 1.0f);
    // Asleep, or with "Play" off, it stands.
    viewer_->m_bSleep = 1;
    Frame();
    EXPECT_FLOAT_EQ(p->m_fFrame, before + 1.0f);
    viewer_->m_bSleep = 0;
    // The viewer's sleep is lifted first, so that "Play" alone holds the frame here.
    p->m_bPlay = 0;
    Frame();
    EXPECT_FLOAT_EQ(p->m_fFrame, before + 1.0f);
    p->m_bPlay = 1;

    // Bank 1 runs to 120; speed, looping, priority and colour are the menu's.
    p->m_iBank = 1;
    // One frame at speed 2 takes 100 to 102, a position that bank 0, ending at 60, does not have.
    p->m_fFrame = 100;
    p->m_fSpeed = 2;
    p->m_bLoop = 0;
    p->m_Priority = 2000;
    p->m_fColorR = 0.25f, p->m_fColorA = 0.5f;
    Frame();
    EXPECT_EQ(p->m_Player.GetAnimBankNo(), 1);
    EXPECT_FLOAT_EQ(p->m_fFrame, 102.0f);
    EXPECT_FALSE(p->m_Player.IsLoop());
    EXPECT_EQ(p->m_Player.GetPriority(), 2000);
    EXPECT_FLOAT_EQ(p->m_Player.GetColorR(), 0.25f);
    EXPECT_FLOAT_EQ(p->m_Player.GetColorA(), 0.5f);
    ASSERT_NE(p->m_Player.GetDrawQueue(0), nullptr);
    EXPECT_TRUE(p->m_Player.GetDrawQueue(0)->valid);
    EXPECT_FLOAT_EQ(p->m_Player.GetDrawQueue(0)->vertex[0].x, 256.0f);

    // "Mark" pulses red, green and blue with |sin| of 1024 units a frame; alpha stays.
    p->m_bMark = 1;
    Frame();
    // A full turn is 65536 units, so 1024 units a frame is 1/64 of a turn. At a counter of 16 the
    // angle is 16384 units, a quarter turn, and the pulse is 1; at 32 it is back to 0. The counter
    // is read after the frame, so it has the value just used.
    const float pulse = std::fabs(std::sin(float(p->m_iCounter) * 1024.0f * 6.2831853f / 65536.0f));
    EXPECT_NEAR(p->m_Player.GetColorG(), pulse, 1e-3f);
    EXPECT_NEAR(p->m_Player.GetColorB(), pulse, 1e-3f);
    EXPECT_FLOAT_EQ(p->m_Player.GetColorA(), 0.5f);
}

// The names and the hint stand at the foot of a 1024 x 768 display, from
// 80 pixels above it; every screen of the switch bank shows them the same
// distance above its own foot.
TEST_F(SpriteViewerTest, TheInformationStandsAtTheFootOfEveryScreen)
{
    // Each first is the height of the screen less 80: 768 gives 688, 1024 gives 944, and 400
    // belongs to a height of 480.
    const struct {
        PxUint32 type;
        int      first;   // y of the "CSC: " row
    } kScreens[] = {{1, 400}, {4, 400}, {6, 520}, {8, 520}, {10, 688}, {13, 688}, {17, 944}, {20, 688}};
    // Where the debug print puts the first cell of each of these rows.
    const auto where = [](const std::vector<DvPrintedText>& printed) {
        // Keeps the first cell of each row and drops the others, so rows of different length can
        // be compared by position. It relies on the cells of a row being printed one after
        // another.
        std::vector<std::pair<int, int>> rows;
        for (const DvPrintedText& t : printed)
            if (rows.empty() || rows.back().second != t.y) rows.push_back({t.x, t.y});
        return rows;
    };
    for (const auto& s : kScreens) {
        SetResolutionType(s.type);
        PxUint32 w = 0, h = 0;
        GetResolution(&w, &h);
        // The fourth row begins 48 below the first and is 16 high, so all four must fit: 688 + 64
        // = 752 on a height of 768.
        ASSERT_LE(s.first + 48 + 16, int(h));
        // Begins a new frame so that the list read below holds what Draw prints and nothing
        // earlier.
        render_->NextFrame();
        viewer_->Draw();
        const auto drawn = where(DvSystemRunning::Printed());
        render_->NextFrame();
        // Prints one letter at each expected row through the same debug print. Comparing two
        // printed lists leaves out how the print turns pixels into cells, which may differ from
        // one resolution to another.
        for (int k = 0; k < 4; ++k) ZtPrint(24, s.first + 16 * k, "%c", 'A');
        EXPECT_EQ(drawn, where(DvSystemRunning::Printed())) << GetResolutionName(s.type);
    }
    // The resolution is shared by the whole program, so it is put back for the tests that follow.
    ResolutionReset();
}

TEST_F(SpriteViewerTest, AFileThatCannotBeReadLeavesAnErrorGroupToClose)
{
    ChooseBadge();
    // The file goes after it was chosen, so the choice still stands and the failure appears only
    // when the instance loads.
    fs::remove(root_ / "viewer" / "sprite" / "badge.csa");
    viewer_->OnRequestPlay();
    Frame();
    Frame();
    CSpriteViewerPlayer* p = Instance(0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsError());
    EXPECT_TRUE(Has("Sprites|Sprite:   1|An error occurred"));
    ASSERT_TRUE(Has("Sprites|Sprite:   1|Close"));
    Frame();   // an instance in error stays and draws nothing
    EXPECT_EQ(Instance(0), p);
    // An instance in error does not end by itself, so its Close entry must still work.
    p->Event(SPRITEVIEWER_EVENT_CLOSE, 0);
    Frame();
    EXPECT_EQ(Instance(0), nullptr);
    EXPECT_FALSE(Has("Sprites"));
}

TEST_F(SpriteViewerTest, InstancesClosedWhileTheirFilesLoadLeaveNothing)
{
    ChooseBadge();
    viewer_->OnRequestPlay();
    viewer_->OnRequestPlay();
    // No frame has passed since the requests, so both instances are closed before the file server
    // has had a turn.
    SpriteViewerEventFunc(&Menu(), SpriteViewerCommand(SPRITEVIEWER_EVENT_CLOSE, 0));
    // Further frames give a late load the chance to bring back an instance or its menu, which must
    // not happen.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(Instance(0), nullptr);
    EXPECT_EQ(CSpriteViewerPlayer::m_iActiveCnt, 0);
    EXPECT_FALSE(Has("Sprites"));
}

TEST_F(SpriteViewerTest, ABadSceneOrCropTablePlaysNothing)
{
    ChooseBadge();
    // The file can still be read, so unlike a missing one it leaves the instance ready and not in
    // error; only the scene made from it is refused.
    std::ofstream(root_ / "viewer" / "sprite" / "badge.csa", std::ios::trunc) << "DBLK but not a scene";
    viewer_->OnRequestPlay();
    for (int i = 0; i < 5 && !Instance(0)->IsReady(); ++i) Frame();
    CSpriteViewerPlayer* p = Instance(0);
    ASSERT_TRUE(p->IsReady());
    EXPECT_EQ(p->m_Player.GetScene(), nullptr);
    EXPECT_EQ(p->m_Player.GetQueueCount(), 0);
    Frame();
    // With no scene there is nothing to play, so the frame does not move although the instance is
    // ready. Its group keeps Close but offers no bank.
    EXPECT_FLOAT_EQ(p->m_fFrame, 0.0f);
    EXPECT_TRUE(Has("Sprites|Sprite:   1|Close"));
    EXPECT_FALSE(Has("Sprites|Sprite:   1|AnimeBank|Bank  0 (EndFrame:   60)"));
}

TEST_F(SpriteViewerTest, ADirectoryOfMoreThanAThousandEntriesListsTheFirstThousand)
{
    fs::create_directories(root_ / "viewer" / "many");
    // 1010 files, with "." and ".." on top, come to more than the list can hold. Each stream is
    // destroyed at once and leaves an empty file.
    for (int i = 0; i < 1010; ++i) std::ofstream(root_ / "viewer" / "many" / ("f" + std::to_string(i) + ".csc"));
    Menu().GetFileList("/viewer/many");
    EXPECT_EQ(Menu().FileListCount, 1000u);
    // Index 999 is the last of the thousand; a type other than blank shows that the slot was
    // really filled and not merely counted.
    EXPECT_NE(Menu().FileType[999], ' ');
}

}  // namespace
