// The movie viewer: the movie files it finds in the tree's "sfd" directory,
// its "SofdecPlay" menu, and the pause switch and display type it hands the
// movie manager.
#include "DebugMenu.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "SofdecViewer.h"
#include "movie/SofdecMgr.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace {

namespace fs = std::filesystem;

// Builds a small movie directory and the services the viewer needs: the file server, the debug
// menu and a task system. The task system owns parent_ and the tasks below it, so the raw pointer
// is not deleted here.
class MovieViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/sfdviewXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        // The directory and the dangling link both carry a movie suffix, so the search cannot go
        // by the name alone.
        fs::create_directories(root_ / "sfd" / "dir.sfd");
        for (const char* f : {"a.sfd", "b.mpg", "c.txt", "d.sfd.bak"}) std::ofstream(root_ / "sfd" / f) << "x";
        fs::create_symlink(root_ / "sfd" / "missing", root_ / "sfd" / "dangling.sfd");
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (root_.string() + "/").c_str(), PXFS_TYPE_STDIO));
        DebugMenuInit();
        system_ = std::make_unique<VlTaskSystem>();
        parent_ = new VlTask(system_.get());
    }
    void TearDown() override
    {
        // Goes before the debug menu and the file server, because a viewer still alive takes its
        // menu entries away as it ends.
        system_.reset();
        EXPECT_EQ(pSofdecView, nullptr);
        DebugMenuDestroy();
        PxFileServerFinish();
        fs::remove_all(root_);
    }
    fs::path root_;
    std::unique_ptr<VlTaskSystem> system_;
    VlTask* parent_ = nullptr;
    PxCaptureOutput out_;
};

TEST_F(MovieViewer, FindsTheRegularMovieFiles)
{
    SofdecViewer_SearchFile();
    ASSERT_EQ(FileNum, 2);
    // Compared as a set because a directory is listed in no fixed order.
    EXPECT_EQ((std::set<std::string>{FileName[0], FileName[1]}), (std::set<std::string>{"a.sfd", "b.mpg"}));
    fs::remove_all(root_ / "sfd");
    out_.Clear();
    // A failed search must empty the list and not keep the two names found before.
    SofdecViewer_SearchFile();
    EXPECT_EQ(FileNum, 0);
    EXPECT_NE(out_.Text().find("Warning:Failed open Directory."), std::string::npos);
}

TEST_F(MovieViewer, MenuCommandsReachTheViewerAndThePauseTheManager)
{
    SofdecViewer_SearchFile();
    pSofdecView = new CSofdecViewer(parent_);
    ASSERT_NE(pSofdecMgr, nullptr);
    for (const char* item : {"SofdecPlay|Show FrameInfo", "SofdecPlay|Pause", "SofdecPlay|Mode|HOLDMODE2"})
        EXPECT_NE(FindMenuItem(item, nullptr), nullptr) << item;
    EXPECT_NE(FindMenuItem("SofdecPlay|Load|a.sfd", nullptr), nullptr);
    EXPECT_NE(FindMenuItem("SofdecPlay|Load|b.mpg", nullptr), nullptr);
    EXPECT_EQ(FindMenuItem("SofdecPlay|Load|c.txt", nullptr), nullptr);

    pSofdecView->Mode = SFDTYPE_4_3;
    pSofdecView->IsPause = 1;
    // The top byte is dropped, leaving index 1, the second file; a load also ends the pause.
    SofdecViewer_Load(nullptr, 0x01000000 | 1);   // the low 24 bits
    EXPECT_FALSE(pSofdecView->IsPause);
    pSofdecView->IsPause = 1;
    // The pause flag set on the viewer reaches the manager's slot only through Draw.
    pSofdecView->Draw();
    EXPECT_TRUE(pSofdecMgr->Slot(0).m_PauseRequest);
    SofdecViewer_Load(nullptr, 7);   // beyond the list: nothing
    SofdecViewer_Pause();
    SofdecViewer_DebugDraw();

    // The viewer is a child of parent_; KillChild followed by the clean-up pass ends it, and its
    // global pointer and its menu must go too.
    parent_->KillChild();
    system_->ExecCleanUp();
    EXPECT_EQ(pSofdecView, nullptr);
    EXPECT_EQ(FindMenuItem("SofdecPlay", nullptr), nullptr);
}

}  // namespace
