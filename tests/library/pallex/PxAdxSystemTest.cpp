/*
 * Runs the middleware file system, the archive partition manager and the files read through them
 * against a kit that records its calls and can put off its loads to a later frame. A typical test
 * writes an archive or a file into the fixture's directory, opens it through "mw+", steps frames
 * until the object is no longer busy, then compares its state, its bytes and the log text. The
 * system, its count of open files, the trace and the log are shared state, so tests take or clear
 * the last two before the step they measure. Changing the settings of a running system needs a
 * finish before the new initialisation.
 */
#include "KitArchiveWriter.h"
#include "KitFramework.h"
#include "KitStream.h"
#include "PxFile.h"
#include "PxFileFixture.h"
#include "PxHeap.h"
#include "harw/PxAdxFile.h"
#include "harw/PxAfsManager.h"

#include <cstring>
#include <memory>

namespace {

class PxAdxSystemTest : public PxFileFixture {
protected:
    // An archive of files of 100, 0 and 3000 bytes as "mw+a.afs".
    void WriteArchive(const std::string& name = "a.afs")
    {
        // The sizes cover a file within one 2048-byte sector, an empty one and one that needs two
        // sectors. The count of 3 is what the PxAfsParameter of each good manager has to name.
        files_ = {Pattern(100, 1), {}, Pattern(3000, 2)};
        ASSERT_TRUE(kitarchive::Write((dir_ / name).string(), files_));
    }
    std::vector<std::vector<PxUint8>> files_;
};

TEST_F(PxAdxSystemTest, BringUpAndShutdownCallTheKitInOrder)
{
    // Finishing first and dropping the trace leaves only the bring-up calls for the comparison
    // below.
    PxAdxSystemFinish();
    KitTraceTake();
    PxAdxInitParameter p{};
    p.maxOpenFile = 19;
    p.HostRoot = "/host/root";
    p.MediaType = 7;
    ASSERT_EQ(PxAdxSystemInit(&p, PX_TRUE), PX_TRUE);
    EXPECT_EQ(KitTraceTake(), "ADXLINUX_SetupFileSystem\nADXM_SetupFramework\nADXT_Init\nAIXP_Init\n"
                              "ADXM_SetCbErr\nADXT_SetNumRetry\n");
    EXPECT_EQ(KitStreamGetState().numRetry, -1);
    EXPECT_STREQ(_PxAdxSystemGetHostRootName(), "/host/root");
    // No disc root was given; the getter answers with an empty string, not null.
    EXPECT_STREQ(_PxAdxSystemGetDiscRootName(), "");
    EXPECT_EQ(_PxAdxSystemGetMediaType(), 7u);
    EXPECT_EQ(PxAdxSystemGetMaxOpenFile(), 19);
    out_.Clear();
    PxAdxInitParameter other{};
    other.maxOpenFile = 3;
    // A second initialisation succeeds but changes nothing: the limit stays 19 and the 3 is
    // ignored.
    EXPECT_EQ(PxAdxSystemInit(&other, PX_FALSE), PX_TRUE);
    EXPECT_EQ(out_.Text(), "00000000/[ADX] Already initialize.\n");
    EXPECT_EQ(PxAdxSystemGetMaxOpenFile(), 19);
    // Null is refused even while the system is up, where a valid parameter would get PX_TRUE.
    EXPECT_EQ(PxAdxSystemInit(nullptr, PX_TRUE), PX_FALSE);
    KitTraceTake();
    PxAdxSystemFinish();
    // The libraries close in the reverse of their bring-up: AIXP, ADXT, then the framework, with
    // the file system last.
    EXPECT_EQ(KitTraceTake(), "AIXP_Finish\nADXT_Finish\nADXM_ShutdownFramework\nADXLINUX_ShutdownSound\n"
                              "ADXLINUX_ShutdownFileSystem\n");
    // Finishing twice is harmless: the second call reaches nothing in the kit.
    PxAdxSystemFinish();
    EXPECT_EQ(KitTraceTake(), "");
    // Leaves the system up again with a limit of 19 for whatever follows.
    PxAdxInitParameter again{};
    again.maxOpenFile = 19;
    PxAdxSystemInit(&again, PX_TRUE);
}

TEST_F(PxAdxSystemTest, KitErrorsReachTheCallback)
{
    out_.Clear();
    KitReportError("disc %d", 3);
    EXPECT_EQ(out_.Text(), "00000000/[ADX] disc 3\n");
    // Static, so that the lambda can use it without a capture; only a lambda without captures
    // converts to a plain function pointer. The "+" shows that the object pointer came back
    // non-null.
    static std::string seen;
    PxAdxSystemEntryUserErrorCallBack([](void* object, const char* m) { seen = std::string(m) + (object ? "+" : ""); },
                                      &seen);
    KitReportError("mine");
    EXPECT_EQ(seen, "mine+");
    // A null callback brings back the default, which writes to the log.
    PxAdxSystemEntryUserErrorCallBack(nullptr, nullptr);
    out_.Clear();
    KitReportError("back");
    EXPECT_EQ(out_.Text(), "00000000/[ADX] back\n");
}

TEST_F(PxAdxSystemTest, SynchronousWaitsOneVerticalBlankOnTheClock)
{
    WriteFile("f.bin", Pattern(10));
    const int32_t before = KitVsyncCount();
    const PxUint64 start = clock_.now;
    PxFile f("mw+", "f.bin");
    ASSERT_TRUE(f.ReadHeapSynch(nullptr, 0, 0));
    EXPECT_EQ(KitVsyncCount(), before + 1);   // after the open
    // The wait ends at the next vertical blank, not a full period after the start, so any advance
    // from 1 up to one period is right.
    EXPECT_GE(clock_.now, start + 1);
    EXPECT_LE(clock_.now, start + PX_CLOCK_VSYNC_MICRO);
}

TEST_F(PxAdxSystemTest, PartitionsLoadAndServeTheirFiles)
{
    WriteArchive();
    // The same archive is loaded twice, once with loads that finish at once and once with loads
    // that need frames to pass.
    for (bool deferred : {false, true}) {
        KitFsSetDeferred(deferred);
        // The 5 is the partition id that the log line names, the 3 the number of files in the
        // archive.
        const PxAfsParameter param{5, 3, nullptr};
        PxAfsManager m("mw+", "a.afs", &param);
        ASSERT_FALSE(m.CheckError());
        EXPECT_FALSE(m.CheckReady());
        {
            PxAdxFile early(&m, 0);
            EXPECT_EQ(early.ReadHeapSynch(nullptr, 0, 0), PX_FALSE);   // not loaded yet
            EXPECT_EQ(early.GetLastError(), PXFS_ERROR_OPEN);
        }
        out_.Clear();
        if (deferred) {
            m.Load();
            EXPECT_TRUE(m.CheckBusy());
            EXPECT_EQ(FramesUntil([&] { return m.CheckLoad(); }), 2);   // the kit loads, then the manager sees it
            EXPECT_TRUE(m.CheckReady());
            EXPECT_FALSE(m.CheckError());
        } else {
            EXPECT_EQ(m.LoadSynch(), PX_TRUE);
        }
        EXPECT_EQ(out_.Text(), "[ADX] AFS partition loading is completed. ( id = 5 )\n");
        for (PxSint32 id = 0; id < 3; ++id) {
            for (bool synch : {true, false}) {
                SCOPED_TRACE(std::to_string(id) + (synch ? " synch" : " async"));
                PxAdxFile f(&m, id);
                const auto& data = files_[size_t(id)];
                // The asynchronous route only starts the read, so the error is looked at once the
                // file is no longer busy.
                const PxBool ok = synch ? f.ReadHeapSynch(nullptr, 0, 0)
                                        : (f.ReadHeap(nullptr, 0, 0) && FramesUntil([&] { return !f.CheckBusy(); }) >= 0 &&
                                           !f.CheckError());
                // File 1 has no bytes, and reading it fails on both routes although the partition
                // is good.
                if (data.empty()) {
                    EXPECT_EQ(ok, PX_FALSE);
                    continue;
                }
                ASSERT_EQ(ok, PX_TRUE);
                EXPECT_EQ(f.GetSizeByte(), data.size());
                // The buffer size is rounded up to whole sectors: 100 gives 2147 / 2048 = 1
                // sector, 2048 bytes; 3000 gives 5047 / 2048 = 2 sectors, 4096 bytes.
                EXPECT_EQ(f.GetSize(), (data.size() + 2047) / 2048 * 2048);
                EXPECT_EQ(0, memcmp(f.GetBuffer(), data.data(), data.size()));
            }
        }
        PxAdxFile none(&m, -1);
        EXPECT_EQ(none.ReadSizeSynch(), PX_FALSE);
        EXPECT_EQ(none.GetLastError(), PXFS_ERROR_OPEN);
        // The asynchronous request is accepted even for a bad id; the error shows only after the
        // busy state ends. The synchronous call above fails directly.
        EXPECT_EQ(none.ReadSize(), PX_TRUE);
        FramesUntil([&] { return !none.CheckBusy(); });
        EXPECT_EQ(none.GetLastError(), PXFS_ERROR_OPEN);
        // Neither the finished reads nor the failed opens may leave a handle counted, or the open
        // limit would slowly fill up.
        EXPECT_EQ(_PxAdxSystemGetCurrentNumberADXF(), 0);
        EXPECT_EQ(m.LoadSynch(), PX_TRUE);   // already loaded
    }
    PxAdxFile orphan(nullptr, 0);
    EXPECT_TRUE(orphan.CheckError());
}

TEST_F(PxAdxSystemTest, BadPartitionLoadsAsReadyAndError)
{
    auto bytes = kitarchive::Build({Pattern(10)});
    // Spoils the signature at the start of the archive but not the file count, so the constructor
    // accepts it and the failure comes at the load.
    bytes[0] = 'X';
    WriteFile("bad.afs", bytes);
    const PxAfsParameter param{2, 1, nullptr};
    PxAfsManager m("mw+", "bad.afs", &param);
    ASSERT_FALSE(m.CheckError());   // the count word is right
    out_.Clear();
    EXPECT_EQ(m.LoadSynch(), PX_FALSE);
    // Ready means that the load has ended, not that it succeeded, so callers have to check for an
    // error as well.
    EXPECT_TRUE(m.CheckReady());
    EXPECT_TRUE(m.CheckError());
    EXPECT_NE(out_.Text().find("00000000/[ADX] AFS partition loading is failed. ( id = 2 )\n"), std::string::npos);
    PxAdxFile f(&m, 0);
    EXPECT_EQ(f.ReadSizeSynch(), PX_FALSE);
    EXPECT_EQ(f.GetLastError(), PXFS_ERROR_OPEN);
}

#if PX_DEBUG
TEST_F(PxAdxSystemTest, ArchiveWithAnotherFileCountIsInvalid)
{
    WriteArchive();
    const PxAfsParameter wrong{1, 4, nullptr};
    out_.Clear();
    PxAfsManager m("mw+", "a.afs", &wrong);
    EXPECT_TRUE(m.CheckError());
    EXPECT_NE(out_.Text().find("00000000/AFS File is invaild.\n"), std::string::npos);
    out_.Clear();
    PxAfsManager missing("mw+", "none.afs", &wrong);
    EXPECT_TRUE(missing.CheckError());
    EXPECT_NE(out_.Text().find("AFS File is invaild."), std::string::npos);
    // Both refused managers have closed whatever they opened.
    EXPECT_EQ(KitFsOpenCount(), 0);
}
#endif

TEST_F(PxAdxSystemTest, ManagersAreSteppedNewestFirstAndCanLeaveInAnyOrder)
{
    WriteArchive("a.afs");
    WriteArchive("b.afs");
    WriteArchive("c.afs");
    KitFsSetDeferred(true);
    const PxAfsParameter pa{1, 3, nullptr}, pb{2, 3, nullptr}, pc{3, 3, nullptr};
    auto a = std::make_unique<PxAfsManager>("mw+", "a.afs", &pa);
    auto b = std::make_unique<PxAfsManager>("mw+", "b.afs", &pb);
    auto c = std::make_unique<PxAfsManager>("mw+", "c.afs", &pc);
    a->Load();
    b->Load();
    c->Load();
    // Destroyed while its load is still pending; the remaining managers must go on being stepped,
    // and no line for id 3 may appear.
    c.reset();   // the newest leaves
    out_.Clear();
    Frame();   // the kit finishes the loads
    Frame();   // the managers see them
    EXPECT_TRUE(a->CheckReady() && b->CheckReady());
    // The manager made last is stepped first, so id 2 reports before id 1.
    EXPECT_EQ(out_.Text(), "[ADX] AFS partition loading is completed. ( id = 2 )\n"
                           "[ADX] AFS partition loading is completed. ( id = 1 )\n");
    PxAdxSystemServer server;
    // Null gives 0, which cannot be mistaken for an entry, as those start at 1 here.
    EXPECT_EQ(server.EntryManager(nullptr), 0u);
    EXPECT_EQ(server.EntryManager(a.get()), 1u);
    EXPECT_EQ(server.EntryManager(b.get()), 2u);
    server.DeleteManager(1);
    server.DeleteManager(0);
}

TEST_F(PxAdxSystemTest, OpenLimitClosesAnIdleFileAndWaitsWhileAllAreBusy)
{
    // The running system would keep its old limit, so it has to be finished before a limit of 2
    // can take effect.
    PxAdxSystemFinish();
    PxAdxInitParameter p{};
    p.maxOpenFile = 2;
    PxAdxSystemInit(&p, PX_TRUE);
    // The index seeds the pattern, so the first byte can tell which file was read.
    for (int i = 0; i < 3; ++i) WriteFile("f" + std::to_string(i) + ".bin", Pattern(100, PxUint8(i)));
    PxFile f0("mw+", "f0.bin"), f1("mw+", "f1.bin"), f2("mw+", "f2.bin");
    // Two files opened by size requests stay open.
    ASSERT_TRUE(f0.ReadSize() && f1.ReadSize());
    FramesUntil([&] { return !f0.CheckBusy() && !f1.CheckBusy(); });
    EXPECT_EQ(_PxAdxSystemGetCurrentNumberADXF(), 2);
    // The third closes an idle one (f1 is stepped before f0: newest first) and opens a step later.
    ASSERT_TRUE(f2.ReadHeap(nullptr, 0, 0));
    Frame();
    EXPECT_TRUE(f2.CheckBusy());
    // One idle file is closed and f2 is not open yet, hence 1 and not 2.
    EXPECT_EQ(_PxAdxSystemGetCurrentNumberADXF(), 1);
    EXPECT_GE(FramesUntil([&] { return !f2.CheckBusy(); }), 1);
    EXPECT_FALSE(f2.CheckError());
    EXPECT_EQ(static_cast<PxUint8*>(f2.GetBuffer())[0], Pattern(100, 2)[0]);

    // Both open files busy: the new open keeps waiting.
    KitFsSetDeferred(true);
    std::vector<PxUint8> buf(100);
    ASSERT_TRUE(f0.Read(buf.data(), 0, 100) && f1.ReadSize());
    FramesUntil([&] { return _PxAdxSystemGetCurrentNumberADXF() == 2; });
    PxFile f3("mw+", "f2.bin");
    ASSERT_TRUE(f3.ReadSize());
    ASSERT_TRUE(f0.Read(buf.data(), 0, 100));   // keep f0 busy
    PxFileServerExecute();
    EXPECT_TRUE(f3.CheckBusy());
    // An upper bound, not an exact count, because a step may close one file and leave the new open
    // to a later step.
    EXPECT_LE(_PxAdxSystemGetCurrentNumberADXF(), 2);
    EXPECT_GE(FramesUntil([&] { return !f3.CheckBusy(); }), 1);
    EXPECT_FALSE(f3.CheckError());
}

TEST_F(PxAdxSystemTest, SmallHelpers)
{
    char name[32];
    PxAdxSystemMakeMfsFileName(name, sizeof name, reinterpret_cast<void*>(0x1234), 0x20);
    EXPECT_STREQ(name, "00001234.00000020");
    char small[6];
    PxAdxSystemMakeMfsFileName(small, sizeof small, reinterpret_cast<void*>(0x1234), 0x20);
    // Six bytes hold five characters and the terminator, so the name is cut, not written past the
    // end.
    EXPECT_STREQ(small, "00001");
    PxAdxSystemMakeMfsFileName(nullptr, 0, nullptr, 0);
    _PxAdxSystemSetCurrentLayer(3);
    EXPECT_EQ(_PxAdxSystemGetCurrentLayer(), 3u);
    // With no file open the count stays at 0 and does not drop to -1.
    _PxAdxSystemDecCurrentNumberADXF();
    EXPECT_EQ(_PxAdxSystemGetCurrentNumberADXF(), 0);
    EXPECT_EQ(_PxAdxSystemGetCurrentNumberADXT(), 0);
    EXPECT_EQ(_PxAdxSystemCheckThreadMode(), PX_TRUE);
    EXPECT_EQ(PxAfsManager::WorkSize(100), 484u);
    EXPECT_EQ(PxAfsManager::WorkSize(1), 284u);
}

}  // namespace

namespace {

#if PX_DEBUG
TEST(PxAdxSystemDeathTest, RofsStopsTheDebugConfiguration)
{
    // The statement runs in a child process, so finishing the system there leaves the parent's
    // untouched; the pattern is matched against the child's error output.
    EXPECT_DEATH(
        {
            PxAdxSystemFinish();
            PxAdxInitParameter p{};
            p.useROFS = PX_TRUE;
            PxAdxSystemInit(&p, PX_FALSE);
        },
        "PxErrorTrap: Stop @ .*PxAdxSystem.cpp");
}
#else
TEST(PxAdxSystem, RofsIsReportedAndInitialisationGoesOn)
{
    PxCaptureOutput out;
    PxAdxSystemFinish();
    PxAdxInitParameter p{};
    p.useROFS = PX_TRUE;
    EXPECT_EQ(PxAdxSystemInit(&p, PX_FALSE), PX_TRUE);
    EXPECT_EQ(out.Text(), "00000000/PxAdxSystemInit(): ROFS is not support yet...\n");
    // Reports the PX_FALSE given as the second argument of the initialisation.
    EXPECT_EQ(_PxAdxSystemCheckThreadMode(), PX_FALSE);
    PxAdxSystemFinish();
}
#endif

TEST(PxFileWithoutServer, EveryPathReportsTheMissingServer)
{
    PxCaptureOutput out;
    PxFileServerInitLibrary();
    PxFile f("data+", "x.bnk");
    EXPECT_TRUE(f.CheckError());
    EXPECT_EQ(f.GetAccessor(), nullptr);
    const PxAfsParameter param{1, 1, nullptr};
    PxAfsManager m("data+", "a.afs", &param);   // the middleware system is down as well
    EXPECT_TRUE(m.CheckError());
    // Two objects failed but only one line is printed, so the error state has to be checked and
    // not the log alone.
    EXPECT_EQ(out.Text(), "00000000/File server does not exist.\n");
}

}  // namespace
