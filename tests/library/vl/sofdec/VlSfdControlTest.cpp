/*
 * Plays generated movies through VlSfdSimple and compares its state with what the movie kit was
 * told, read back through KitMovieGetInfo. The usual order is RegistMemory, AnalyzeDataStart,
 * frames until it is no longer busy, PlayStart, and frames until it is ready or finished. Nothing
 * advances without Frame, which runs the server. Destroy only asks for the deletion, which the
 * server carries out in a later frame, so several tests run one more Frame before they end or look
 * for remaining instances.
 */
#include "KitArchiveWriter.h"
#include "PxHeap.h"
#include "VlSfdFixture.h"
#include "harw/PxAfsManager.h"
#include "sofdec/VlSfdWork.h"

#include "KitMovie.h"

namespace {

VlSfdParam Param(VlSfd_BufFmt fmt = VLSFD_BUFFMT_PLN_YCC420, VlSfd_Compo compo = VLSFD_COMPO_OPAQ,
                 VlSfd_SoundType snd = VLSFD_SND_TYPE_ADX)
{
    // The braces zero the fields not set below, h, v and ftype among them, so the picture size has
    // to come from the analysed header.
    VlSfdParam p{};
    p.bps = 0x1E00000;
    p.pool = 5;
    p.stm = 1;
    p.compo = compo;
    p.buffmt = fmt;
    p.sndfmt = snd;
    return p;
}

// A movie of a few frames at 60 a second.
kitmedia::Movie ShortMovie(int frames)
{
    kitmedia::Movie m;
    m.frameCount = frames;
    // The rate is held in thousandths: 60000 means 60 frames a second.
    m.fps1000 = 60000;
    return m;
}

// Gives the tests movies that already have memory registered and, through Analysed, a known
// header. The tests end these objects with Destroy and leave the delete to the server.
class VlSfdControlTest : public VlSfdFixture {
protected:
    // The game's sequence up to a known header.
    VlSfdSimple* Analysed(const char* name)
    {
        auto* m = Own(new VlSfdSimple("mv+", name));
        EXPECT_TRUE(m->AnalyzeDataStart());
        EXPECT_TRUE(m->CheckBusy());
        EXPECT_GE(FramesUntil([&] { return m->CheckBusy() == 0; }), 1);
        return m;
    }
    // Must come before PlayStart, which takes the kit's work from the registered block. The block
    // belongs to the fixture and has to outlast the movie, since the work lies inside it.
    VlSfdSimple* Own(VlSfdSimple* m)
    {
        std::vector<uint8_t>& b = Block();
        EXPECT_TRUE(m->RegistMemory(b.data(), PxUint32(b.size()), 0x1400000, 4096, 127));
        return m;
    }
    // Packs the five state checks into one number, so a single comparison also proves which flags
    // are off. For example 5 is busy and running, but not ready, finished or in error.
    static PxUint32 Bits(const VlSfdControl* c)
    {
        return (c->CheckBusy() ? 1u : 0u) | (c->CheckReady() ? 2u : 0u) | (c->CheckRun() ? 4u : 0u) |
               (c->CheckFinish() ? 8u : 0u) | (c->CheckError() ? 16u : 0u);
    }
};

constexpr PxUint32 B = 1, R = 2, RUN = 4, F = 8, E = 16;

TEST_F(VlSfdControlTest, StateTableOverAPlay)
{
    kitmedia::Movie m;
    m.width = 64;
    m.height = 32;
    m.frameCount = 6;
    m.fps1000 = 60000;
    WriteMovie("m.sfd", m);
    auto* v = Own(new VlSfdSimple("mv+", "m.sfd"));
    EXPECT_EQ(v->GetTag(), PX_TAG('S', 'F', 'D', 'W'));
    EXPECT_EQ(Bits(v), 0u);                               // idle
    // Refused without a change of state: the analysis below still starts from idle.
    EXPECT_FALSE(v->PlayStart(nullptr, PX_FALSE));
    ASSERT_TRUE(v->AnalyzeDataStart());
    EXPECT_EQ(Bits(v), B);                                // analysing
    const VlSfdParam p = Param();
    EXPECT_FALSE(v->PlayStart(&p, PX_FALSE));             // not while analysing
    EXPECT_GE(FramesUntil([&] { return !v->CheckBusy(); }), 1);
    EXPECT_EQ(Bits(v), 0u);
    EXPECT_FALSE(v->AnalyzeDataStart());                  // once in its life
    ASSERT_TRUE(v->PlayStart(&p, PX_FALSE));
    EXPECT_EQ(Bits(v), B | RUN);                          // starting
    EXPECT_EQ(v->GetHandleParam()->max_width, 64);        // from the header, not from h and v
    EXPECT_EQ(v->GetHandleParam()->max_height, 32);
    EXPECT_NE(v->GetHandleParam()->work, nullptr);
    EXPECT_EQ(v->PlayStart(&p, PX_FALSE), PX_FALSE);      // not while running
    Frame();
    EXPECT_EQ(Bits(v), R | RUN);                          // playing: the first frame was handed over
    EXPECT_EQ(v->GetCurrentFrameNo(), 0);
    // Frame 0 is already out, so at least four more frames pass before the end of the six.
    EXPECT_GE(FramesUntil([&] { return v->CheckFinish() != 0; }), 4);
    EXPECT_EQ(Bits(v), R | F);                            // ended
    // Frames count from 0, so the last of six is 5.
    EXPECT_EQ(v->GetCurrentFrameNo(), 5);
    v->PlayStop();
    // Stopping after the end clears Finish but keeps Ready.
    EXPECT_EQ(Bits(v), R);                                // the last frame can still be drawn
    ASSERT_TRUE(v->PlayStart(&p, PX_FALSE));              // starts over
    EXPECT_EQ(Bits(v), B | RUN);
    Frame();
    EXPECT_EQ(v->GetCurrentFrameNo(), 0);
    // Forces the kit's status to a failure; the object takes it over in the next Frame. Only the
    // error bit is tested, as the other flags are not part of this check.
    KitMovieSetStat(v->GetHandle(), -1);                  // the kit fails
    Frame();
    EXPECT_EQ(Bits(v) & E, E);
    v->Destroy();
    Frame();
    EXPECT_FALSE(VlSfdIsExistInstance());
}

TEST_F(VlSfdControlTest, FilesAndAnalysisBuffers)
{
    auto* none = new VlSfdSimple(static_cast<const void*>(nullptr), 0);   // memory without data
    EXPECT_TRUE(none->CheckError());
    // All bits set is the answer for a failed size query. It differs from 0, which memory data
    // gives further down because it needs no buffer.
    EXPECT_EQ(none->CalcAnalyzeBufferSize(), 0xFFFFFFFFu);
    none->Destroy();   // the server deletes it

    WriteMovie("m.sfd", kitmedia::Movie{});
    const std::string full = (dir_ / "m.sfd").string();
    auto* v = Own(new VlSfdSimple(nullptr, full.c_str()));   // null directory: the name alone
    EXPECT_FALSE(v->CheckError());
    EXPECT_EQ(v->CalcAnalyzeBufferSize(), 20480u);
    // The casts choose between the heap and the plain buffer overload. Both refuse null and leave
    // the object able to start with the call that takes no argument.
    EXPECT_FALSE(v->AnalyzeDataStart(static_cast<PxHeap*>(nullptr)));
    EXPECT_FALSE(v->AnalyzeDataStart(static_cast<void*>(nullptr)));
    ASSERT_TRUE(v->AnalyzeDataStart());
    EXPECT_GE(FramesUntil([&] { return !v->CheckBusy(); }), 1);
    const VlSfdParam p = Param();
    ASSERT_TRUE(v->PlayStart(&p, PX_FALSE));
    EXPECT_FALSE(v->RegistMovie("mv+", "other.sfd"));   // not while running
    char* resolved = nullptr;
    // Builds the expected path the way the file server does for an empty directory. The name is
    // allocated for the caller, who frees it with PxHeapFree.
    ASSERT_NE(PxFileServerCreateDirectName(&resolved, "", full.c_str()), -1);
    EXPECT_STREQ(KitMovieGetInfo(v->GetHandle()).source[0], resolved);   // the empty directory joined
    PxHeapFree(resolved);
    v->Destroy();

    const std::vector<uint8_t> data = kitmedia::BuildMovie(kitmedia::Movie{});
    auto* mem = Own(new VlSfdSimple(data.data(), PxUint32(data.size())));
    EXPECT_EQ(mem->CalcAnalyzeBufferSize(), 0u);
    ASSERT_TRUE(mem->AnalyzeDataStart());
    Frame();
    EXPECT_FALSE(mem->CheckBusy());
    ASSERT_TRUE(mem->PlayStart(&p, PX_FALSE));
    EXPECT_STREQ(KitMovieGetInfo(mem->GetHandle()).source[0], "mem");
    mem->Destroy();

    auto* bad = new VlSfdSimple("mv+", nullptr);
    EXPECT_TRUE(bad->CheckError());
    EXPECT_FALSE(bad->AnalyzeDataStart());
    EXPECT_FALSE(bad->PlayStart(&p, PX_FALSE));
    // With type and size given, a missing header can no longer be the reason for the refusal,
    // which leaves the error state.
    VlSfdParam sized = p;   // enough for a size without a header
    sized.ftype = VLSFD_FTYPE_SFD;
    sized.h = 320;
    sized.v = 240;
    EXPECT_EQ(bad->CalcWorkSize(&sized), 0xFFFFFFFFu);   // refused in Error
    bad->Destroy();
    Frame();
    EXPECT_FALSE(VlSfdIsExistInstance());
}

TEST_F(VlSfdControlTest, VolumeLuminanceAndChannels)
{
    kitmedia::Movie m;
    m.audioChannels = 2;
    WriteMovie("m.sfd", m);
    VlSfdSimple* v = Analysed("m.sfd");
    // The movie has two channels, yet 3 is accepted, because the number is checked against the
    // movie only once playback is ready.
    EXPECT_TRUE(v->SetAudioCh(3));          // before playback any channel is stored
    EXPECT_EQ(v->GetAudioCh(), 3u);
    EXPECT_TRUE(v->SetAudioCh(1));
    VlSfdParam p = Param(VLSFD_BUFFMT_PLN_YCC420, VLSFD_COMPO_ALPHLUMI);
    ASSERT_TRUE(v->PlayStart(&p, PX_FALSE));
    EXPECT_EQ(KitMovieGetInfo(v->GetHandle()).audioCh, 1);   // applied at the start
    // The volume is bounded to the range from -960 to 0: 5 becomes 0 and -2000 becomes -960.
    v->SetVolume(5);
    EXPECT_EQ(v->GetVolume(), 0);
    v->SetVolume(-2000);
    EXPECT_EQ(v->GetVolume(), -960);
    // Both levels are bounded to 0 to 255, so -5 arrives at the kit as 0 and 300 as 255.
    v->SetLumiParam(-5, 300, VLSFD_LUMIKEY_WHITE);
    KitMovieInfo i = KitMovieGetInfo(v->GetHandle());
    EXPECT_EQ(i.lumiIn, 0);
    EXPECT_EQ(i.lumiOut, 255);
    EXPECT_EQ(i.lumiKey, 1);
    Frame();
    ASSERT_TRUE(v->CheckReady());
    EXPECT_FALSE(v->SetAudioCh(2));        // two channels: 0 and 1
    EXPECT_EQ(v->GetAudioCh(), 1u);
    // Channels are unsigned: a number past the int range is no channel either.
    for (PxUint32 ch : {0x80000000u, 0xFFFFFFFFu}) {
        // Read as a signed int, 0xFFFFFFFF would be -1 and pass a plain "less than 2" test. The
        // refused call must also leave the stored channel and the kit's channel as they were.
        EXPECT_FALSE(v->SetAudioCh(ch)) << ch;
        EXPECT_EQ(v->GetAudioCh(), 1u);
        EXPECT_EQ(KitMovieGetInfo(v->GetHandle()).audioCh, 1);
        EXPECT_FALSE(v->SetVideoCh(ch)) << ch;
        EXPECT_EQ(v->GetVideoCh(), 0u);
    }
    EXPECT_TRUE(v->SetAudioCh(0));
    EXPECT_EQ(KitMovieGetInfo(v->GetHandle()).audioCh, 0);
    v->SetPause(PX_TRUE);
    EXPECT_TRUE(v->IsPause());
    v->PlayStop();

    // Outside luminance-key composition the parameters stay.
    p = Param();
    ASSERT_TRUE(v->PlayStart(&p, PX_FALSE));
    v->SetLumiParam(10, 20, VLSFD_LUMIKEY_BLACK);
    // The composition is opaque now, so the 10 passed above does not reach the kit.
    EXPECT_EQ(KitMovieGetInfo(v->GetHandle()).lumiIn, 0);
    v->Destroy();

    VlSfdSimple* multi = Analysed("m.sfd");
    p = Param(VLSFD_BUFFMT_PLN_YCC420, VLSFD_COMPO_OPAQ, VLSFD_SND_TYPE_MULTI);
    ASSERT_TRUE(multi->PlayStart(&p, PX_FALSE));
    EXPECT_FALSE(multi->SetAudioCh(1));   // a multichannel movie has no audio channel choice
    EXPECT_TRUE(KitMovieGetInfo(multi->GetHandle()).multiAttached);
    EXPECT_TRUE(multi->CheckUserStatus(VLSFD_STATUS_SOUND_ATTACHED));
    multi->PlayStop();
    // The sound is attached for the length of the playback only, so PlayStop has to undo it.
    EXPECT_FALSE(KitMovieGetInfo(multi->GetHandle()).multiAttached);
    multi->Destroy();
}

TEST_F(VlSfdControlTest, LoopUntilReleasedThenEnds)
{
    WriteMovie("m.sfd", ShortMovie(10));
    VlSfdSimple* v = Analysed("m.sfd");
    const VlSfdParam p = Param();
    ASSERT_TRUE(v->PlayStart(&p, PX_TRUE));
    EXPECT_TRUE(v->CheckUserStatus(VLSFD_STATUS_LOOP));
    // Frame numbers run on over the passes of a ten-frame movie: 0 to 9, 10 to 19, then 20 and up,
    // so 25 frames reach the third pass.
    for (int i = 0; i < 25; ++i) Frame();
    EXPECT_TRUE(v->CheckRun());
    EXPECT_GE(v->GetCurrentFrameNo(), 20);              // into the third pass
    // Releasing the loop does not cut the pass short: the movie plays on to its end. That is frame
    // 29, two full passes of 10 plus 9, while the number per file starts again with each pass.
    v->ReleaseLoop();
    EXPECT_FALSE(v->CheckUserStatus(VLSFD_STATUS_LOOP));
    EXPECT_GE(FramesUntil([&] { return v->CheckFinish() != 0; }), 1);
    EXPECT_FALSE(v->CheckRun());
    EXPECT_EQ(v->GetCurrentFrameNo(), 29);               // the last frame of that pass
    EXPECT_EQ(v->GetCurrentFrameNoPerFile(), 9);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(v->GetCurrentFrameNo(), 29);               // kept
    v->Destroy();
}

// Memory data does not loop: asked to, it plays once, and its end clears the
// loop request with Run.
TEST_F(VlSfdControlTest, AMemoryMovieAskedToLoopEndsAndDropsTheLoop)
{
    const std::vector<uint8_t> data = kitmedia::BuildMovie(ShortMovie(4));
    auto* mem = Own(new VlSfdSimple(data.data(), PxUint32(data.size())));
    ASSERT_TRUE(mem->AnalyzeDataStart());
    Frame();
    const VlSfdParam p = Param();
    ASSERT_TRUE(mem->PlayStart(&p, PX_TRUE));
    EXPECT_TRUE(mem->CheckUserStatus(VLSFD_STATUS_LOOP));
    EXPECT_GE(FramesUntil([&] { return mem->CheckFinish() != 0; }), 1);
    EXPECT_FALSE(mem->CheckRun());
    EXPECT_FALSE(mem->CheckUserStatus(VLSFD_STATUS_LOOP));
    mem->PlayStop();   // an ended movie is not stopped again
    // The kit still reports the end of play, not a stop, so PlayStop did not reach it.
    EXPECT_EQ(KitMovieGetInfo(mem->GetHandle()).stat, MWE_PLY_STAT_PLAYEND);
    EXPECT_TRUE(mem->CheckReady());
    mem->Destroy();
}

TEST_F(VlSfdControlTest, ALoopingListIsReleasedAsAList)
{
    WriteMovie("a.sfd", ShortMovie(3));
    WriteMovie("b.sfd", ShortMovie(3));
    VlSfdSimple* v = Analysed("a.sfd");
    ASSERT_TRUE(v->RegistMovie("mv+", "b.sfd"));
    const VlSfdParam p = Param();
    ASSERT_TRUE(v->PlayStart(&p, PX_TRUE));
    // With a second file registered, the loop covers the whole list and is held by the kit in this
    // flag, which ReleaseLoop has to clear along with the object's own loop status.
    EXPECT_EQ(KitMovieGetInfo(v->GetHandle()).seamlessLp, 1);
    // Both files together have six frames, so running on after eight shows that the list has
    // started again.
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_TRUE(v->CheckRun());
    v->ReleaseLoop();
    EXPECT_EQ(KitMovieGetInfo(v->GetHandle()).seamlessLp, 0);
    EXPECT_FALSE(v->CheckUserStatus(VLSFD_STATUS_LOOP));
    EXPECT_GE(FramesUntil([&] { return v->CheckFinish() != 0; }), 1);
    v->Destroy();
}

TEST_F(VlSfdControlTest, ThreeFilesPlayAsOneWithAPartitionFile)
{
    const kitmedia::Movie m = ShortMovie(3);
    WriteMovie("a.sfd", m);
    WriteMovie("c.sfd", m);
    // The archive holds a default movie at index 0 and the three-frame one at index 1. The kit
    // names the entry by partition ID and index, hence "afs:7:1" below.
    ASSERT_TRUE(kitarchive::Write((dir_ / "p.afs").string(), {kitmedia::BuildMovie({}), kitmedia::BuildMovie(m)}));
    PxAfsParameter ap{};
    ap.PartitionID = 7;
    ap.MaxFileNumber = 2;
    PxAfsManager part("mv+", "p.afs", &ap);
    ASSERT_TRUE(part.LoadSynch());
    VlSfdSimple* v = Analysed("a.sfd");
    ASSERT_TRUE(v->RegistMovie(&part, 1));
    ASSERT_TRUE(v->RegistMovie("mv+", "c.sfd"));
    const VlSfdParam p = Param();
    ASSERT_TRUE(v->PlayStart(&p, PX_FALSE));
    const KitMovieInfo info = KitMovieGetInfo(v->GetHandle());
    EXPECT_TRUE(info.seamless);
    EXPECT_EQ(info.entries, 3);
    EXPECT_STREQ(info.source[1], "afs:7:1");
    std::vector<int> order;
    // The limit of 20 ends the loop even if the movie never finishes; the nine frames expected fit
    // well inside it.
    for (int i = 0; i < 20 && !v->CheckFinish(); ++i) {
        Frame();
        // Adds an entry only when the file changes, so three frames of one file leave one number
        // in the list.
        if (v->CheckReady() && (order.empty() || order.back() != v->GetCurrentFileOrder())) {
            order.push_back(v->GetCurrentFileOrder());
        }
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(v->CheckFinish());
    // Frame numbers run on across files: three files of three frames are 0 to 8.
    EXPECT_EQ(v->GetCurrentFrameNo(), 8);
    v->Destroy();
    // Lets the server delete the movie while part, a local of this test, still exists.
    Frame();
}

TEST_F(VlSfdControlTest, WorkComesFromTheRegisteredBlockAndGoesBack)
{
    WriteMovie("m.sfd", kitmedia::Movie{});
    VlSfdSimple* v = Analysed("m.sfd");
    std::vector<uint8_t>& block = blocks_.back();
    const VlSfdParam p = Param();
    const PxUint32 need = v->CalcWorkSize(&p);
    // A 4:2:0 picture takes one and a half bytes a pixel, so 720 by 416 is 449280 bytes, and seven
    // of them are 3144960.
    EXPECT_GT(need, 7u * 720 * 416 * 3 / 2);   // at least the frame pool
    ASSERT_TRUE(v->PlayStart(&p, PX_FALSE));
    void* work = v->GetHandleParam()->work;
    EXPECT_EQ(v->GetWorkType(work), _WKTYPE_ADDR);
    EXPECT_EQ(v->GetHandleParam()->wksize, PxSint32(need));
    // A size query during playback must not write into the parameter record in use, or the kit's
    // work pointer would be lost.
    EXPECT_EQ(v->CalcWorkSize(&p), need);                 // built aside: the held record keeps its work
    EXPECT_EQ(v->GetHandleParam()->work, work);
    EXPECT_GE(v->GetMemoryUse(block.data()), need);
    v->PlayStop();
    ASSERT_TRUE(v->PlayStart(&p, PX_FALSE));              // the old piece went back first
    EXPECT_GE(v->GetMemoryUse(block.data()), need);
    // Had the first piece stayed allocated, the use would now be about twice the need; the upper
    // bound rules that out.
    EXPECT_LT(v->GetMemoryUse(block.data()), need + 64);   // with at most the alignment padding
    EXPECT_EQ(KitMovieGetInfo(v->GetHandle()).work, v->GetHandleParam()->work);
    v->Destroy();
    Frame();   // deleted: the piece went back before the work part
}

}  // namespace

namespace {

TEST_F(VlSfdControlTest, WorkThatNoSourceHoldsInOnePiece)
{
    WriteMovie("m.sfd", kitmedia::Movie{});
    auto* v = new VlSfdSimple("mv+", "m.sfd");   // nothing registered
    ASSERT_TRUE(v->AnalyzeDataStart());
    FramesUntil([&] { return !v->CheckBusy(); });
    const VlSfdParam p = Param();
#if PX_DEBUG
    // The death test makes the call in a child process, so v is not started in this one and can be
    // destroyed as usual below.
    EXPECT_DEATH(v->PlayStart(&p, PX_FALSE), "PxErrorTrap: Stop @ vl_sofdec_control:");
#else
    // The kit takes its work through the callbacks, from the framework allocator.
    ASSERT_TRUE(v->PlayStart(&p, PX_FALSE));
    // No single piece was set aside, so the record holds null, and the kit's own record shows
    // where the work really came from.
    EXPECT_EQ(v->GetHandleParam()->work, nullptr);
    const KitMovieInfo info = KitMovieGetInfo(v->GetHandle());
    EXPECT_TRUE(info.viaCallbacks);
    EXPECT_EQ(v->GetWorkType(info.work), _WKTYPE_PALLEX);
    Frame();
    EXPECT_TRUE(v->CheckReady());
    out_.Clear();
    // The callbacks find their movie through the first argument. With null there, allocation
    // returns null and the free does nothing but report, which gives the two equal messages.
    EXPECT_EQ(VlSfdControl::_usrMwsfdMalloc(nullptr, 16), nullptr);
    VlSfdControl::_usrMwsfdFree(nullptr, nullptr);
    EXPECT_EQ(out_.Text(), "00000000/[vlsfd]err: illegal function call.\n"
                           "00000000/[vlsfd]err: illegal function call.\n");
#endif
    v->Destroy();
    Frame();
}

TEST_F(VlSfdControlTest, SoundTypesWithoutSupport)
{
    WriteMovie("m.sfd", kitmedia::Movie{});
    VlSfdSimple* v = Analysed("m.sfd");
    const VlSfdParam ahx = Param(VLSFD_BUFFMT_PLN_YCC420, VLSFD_COMPO_OPAQ, VLSFD_SND_TYPE_AHX);
#if PX_DEBUG
    EXPECT_DEATH(v->PlayStart(&ahx, PX_FALSE), "PxErrorTrap: Stop @ vl_sofdec_control:");
#else
    // Drops what the analysis printed, so the message found below comes from PlayStart.
    out_.Clear();
    ASSERT_TRUE(v->PlayStart(&ahx, PX_FALSE));   // plays on without sound work
    EXPECT_NE(out_.Text().find("not support AHX on Harwick."), std::string::npos);
    Frame();
    EXPECT_TRUE(v->CheckReady());
    v->PlayStop();
#endif
    v->Destroy();
    Frame();
}

}  // namespace
