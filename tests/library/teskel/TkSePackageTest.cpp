/*
 * Plays cues from sound packages on numbered units and checks what reaches the simulated audio
 * kit. A test registers a cue sheet wrapped in a chunk, gets a package handle, and uses it in a
 * TkSeUnit that names the unit, the cue and the parameters. The manager passes these on to the
 * unit's kit player, whose state is then read back, with time moved by Frame(). Other tests cover
 * limits, refused starts, effects, the heap and the error reports, whose text differs between
 * debug and release builds. The kit's state is global, so a failure set up for its next start has
 * to be cleared again.
 */
#include "PxChunk.h"
#include "TkSePackageManager.h"
#include "TkTestFixture.h"

#include "KitAudio.h"

#include <cstring>
#include <vector>

namespace {

// A chunk holding a cue sheet, as the game loads its packs.
std::vector<uint8_t> CueChunk(const std::vector<kitmedia::Cue>& cues)
{
    const std::vector<uint8_t> data = kitmedia::BuildCueSheet(cues);
    // The vector owns header and data in one block and starts out zeroed. The size set below
    // counts the data alone, and the head size tells where that data begins.
    std::vector<uint8_t> out(PX_CHUNK_HEADER_SIZE + data.size());
    PxChunk* c = reinterpret_cast<PxChunk*>(out.data());
    c->SetTag(PX_TAG('C', 'U', 'E', 'S'));
    c->SetSize(PxUint32(data.size()));
    c->SetHeadSize(PX_CHUNK_HEADER_SIZE);
    memcpy(out.data() + PX_CHUNK_HEADER_SIZE, data.data(), data.size());
    return out;
}

class TkSePackageTest : public TkTestFixture {
protected:
    // Points into chunk_, so it stays valid only while that vector is neither resized nor
    // destroyed.
    PxChunk* Chunk() { return reinterpret_cast<PxChunk*>(chunk_.data()); }
    TkSePackageManager10Harw* Mgr() { return static_cast<TkSePackageManager10Harw*>(_TkSystemGetSePackageManager()); }
    // A copy of the player's state at this moment; take a new one after each call or frame.
    KitAuPlayerInfo Player(PxUint32 unit) { return KitAuGetPlayerInfo(Mgr()->GetUnitPlayer(unit)); }

    // Cue 5 is a plain one of 100 ms, cue 6 has 50 ms and three interactive parts, and cue 7 has
    // 10 ms and loops.
    std::vector<uint8_t> chunk_ = CueChunk({{5, 100}, {6, 50, 3}, {7, 10, 0, 1}});
};

TEST_F(TkSePackageTest, StartMakesUnitsAndPassesTheKitParameters)
{
    const KitAuState s = KitAuGetState();
    EXPECT_TRUE(s.initialized);
    EXPECT_EQ(s.players, 64);
    EXPECT_EQ(s.prm.resetflag, 1);
    EXPECT_EQ(s.processTimeMode, 1);
    EXPECT_TRUE(s.errCb && s.warnCb && s.cancelCb);
    EXPECT_TRUE(Mgr()->IsReady());
    EXPECT_EQ(Player(0).volume, 1.0f);
    // The 64 units are numbered from 0, so 64 is the first id without a player.
    EXPECT_EQ(Mgr()->GetUnitPlayer(64), nullptr);
    TkInitParameter again{};
    again.seParam.maxPackage = 4;
    again.seParam.maxUnit = 64;
    EXPECT_FALSE(TkSeUnitInitCriAu(&again.seParam));   // already ready
    TkSystemFinish();
    EXPECT_FALSE(KitAuGetState().initialized);
    EXPECT_EQ(KitAuGetState().players, 0);
    EXPECT_EQ(TkSeUnitEntry(Chunk()), 0u);              // no manager any more
    EXPECT_EQ(TkSeUnitCheck(nullptr), TK_SE_UNIT_STATUS_EMPTY);
}

TEST_F(TkSePackageTest, ARefusedSecondStartKeepsTheUnitsAndTheirLimit)
{
    const PxUint32 pack = TkSeUnitEntry(Chunk());
    TkInitParameter again{};
    // Both limits asked for here are twice those in force. Had the refused call stored them, unit
    // 100 would pass the range check with no player behind it, and a fifth package would be taken.
    again.seParam.maxPackage = 8;
    again.seParam.maxUnit = 128;
    ASSERT_FALSE(TkSeUnitInitCriAu(&again.seParam));
    // Only 64 units were made: the ids past them stay outside.
    TkSeUnit past(100, pack, 5, 1.0f, 0, 0, 0, 0, 0, 0, 0, TK_FX_SLOT_0);
    EXPECT_FALSE(Mgr()->Play(&past));
    EXPECT_FALSE(Mgr()->Stop(&past));
    EXPECT_EQ(TkSeUnitCheck(&past), TK_SE_UNIT_STATUS_EMPTY);
    EXPECT_EQ(Mgr()->GetUnitPlayer(100), nullptr);
    // One package is registered already, so these three fill the four places.
    for (int i = 0; i < 3; ++i) EXPECT_NE(TkSeUnitEntry(Chunk()), 0u);
    EXPECT_EQ(TkSeUnitEntry(Chunk()), 0u);   // still four packages at most
}

TEST_F(TkSePackageTest, HandlesCountUpAndTheFifthPackageIsRefused)
{
    EXPECT_EQ(TkSeUnitEntry(Chunk()), 1u);
    EXPECT_EQ(TkSeUnitEntry(Chunk()), 2u);
    TkSeUnitDestruct(1);
    EXPECT_EQ(TkSeUnitEntry(Chunk()), 3u);
    EXPECT_EQ(TkSeUnitEntry(Chunk()), 4u);
    EXPECT_EQ(TkSeUnitEntry(Chunk()), 5u);
    // Handles 2 to 5 are live. The limit counts live packages and not handles given out, so
    // destroying the first made room for the handle 5.
    EXPECT_EQ(Mgr()->GetPackageCount(), 4u);
    EXPECT_EQ(TkSeUnitEntry(Chunk()), TkSePackageManager::InvalidPackageHandle);   // the fifth
    EXPECT_FALSE(Mgr()->DestructPackage(1));   // gone already
    // Handle 0 belongs to no package and stands for all of them: every sheet in the kit is
    // released.
    TkSeUnitDestruct(0);
    EXPECT_EQ(Mgr()->GetPackageCount(), 0u);
    EXPECT_EQ(KitAuGetState().sheets, 0);
    // The refused entry used up no number, so 6 follows 5 directly.
    EXPECT_EQ(TkSeUnitEntry(Chunk()), 6u);     // never reused
}

TEST_F(TkSePackageTest, PlayAppliesTheParametersAfterTheCueAndRunsOnTheClock)
{
    const PxUint32 pack = TkSeUnitEntry(Chunk());
    TkSeUnit plain(3, pack, 5, 0.5f, 200, 10.0f, 1.0f, 0, 0, 0.25f, 1, TK_FX_SLOT_2);
    TkSeUnitPlay(&plain);
    KitAuPlayerInfo p = Player(3);
    EXPECT_EQ(p.cueId, 5u);
    EXPECT_EQ(p.patch, CRIAU_FX2);
    EXPECT_EQ(p.volume, 0.5f);
    EXPECT_EQ(p.pitch, 200.0f);
    EXPECT_EQ(p.angle, 10.0f);
    EXPECT_EQ(p.wet0, 0.25f);
    EXPECT_EQ(p.priorityMode, 1);
    // WAIT covers more than one state: it is returned before the cue sounds, after it has ended
    // and after a stop. A caller cannot tell these apart from this value.
    EXPECT_EQ(TkSeUnitCheck(&plain), TK_SE_UNIT_STATUS_WAIT);   // preparing
    Frame();
    EXPECT_EQ(TkSeUnitCheck(&plain), TK_SE_UNIT_STATUS_PLAY);
    // The first frame starts the cue's clock at 0, so six more reach 6 × 16.666 ms and the seventh
    // passes the end.
    Frames(6);   // 99.996 ms of 100
    EXPECT_EQ(TkSeUnitCheck(&plain), TK_SE_UNIT_STATUS_PLAY);
    Frame();
    EXPECT_EQ(TkSeUnitCheck(&plain), TK_SE_UNIT_STATUS_WAIT);   // ended

    // An interactive cue: every part, then the control value.
    TkSeUnit ics(4, pack, 6, 0.75f, -100, 5.0f, 0.0f, 9, 3, 0.5f, 0, TK_FX_SLOT_MAX);
    TkSeUnitPlay(&ics);
    p = Player(4);
    for (int part = 0; part < 3; ++part) {
        EXPECT_EQ(p.partVolume[part], 0.75f);
        EXPECT_EQ(p.partPitch[part], -100.0f);
        EXPECT_EQ(p.partAngle[part], 5.0f);
        EXPECT_EQ(p.partWet0[part], 0.5f);
    }
    // Only the three parts of the cue are written, so the fourth keeps its zero.
    EXPECT_EQ(p.partVolume[3], 0.0f);
    EXPECT_EQ(p.volume, 1.0f);        // the plain setters are not used
    EXPECT_EQ(p.control, 9u);
    EXPECT_EQ(p.patch, CRIAU_FX0);
    // Both fields change, but the control call sends only the control value. The new volume stays
    // in the request until TkSeUnitSet sends it to every part.
    ics.control = 11;
    ics.volume = 0.1f;
    TkSeUnitSetControlIcs(&ics);
    EXPECT_EQ(Player(4).control, 11u);
    EXPECT_EQ(Player(4).partVolume[0], 0.75f);
    ics.priorityMode = 1;
    TkSeUnitSet(&ics);
    EXPECT_EQ(Player(4).partVolume[2], 0.1f);
    EXPECT_EQ(Player(4).priorityMode, 1);
    plain.control = 77;
    TkSeUnitSetControlIcs(&plain);   // a plain cue has no control
    EXPECT_EQ(Player(3).control, 0u);
    plain.volume = 0.3f;
    TkSeUnitSetVolume(&plain);
    EXPECT_EQ(Player(3).volume, 0.3f);
    plain.priorityMode = 0;
    TkSeUnitSetPriorityMode(&plain);   // applies to a plain cue as to any
    EXPECT_EQ(Player(3).priorityMode, 0);

    TkSeUnitStop(&ics);
    EXPECT_EQ(TkSeUnitCheck(&ics), TK_SE_UNIT_STATUS_WAIT);   // stopped, not empty
    const int plays = Player(3).plays;
    // Handle 99 was never given out, so the play is dropped before it reaches the kit and the
    // player's count of plays does not move.
    TkSeUnit unknownPack(3, 99, 5, 1.0f, 0, 0, 0, 0, 0, 0, 0, TK_FX_SLOT_0);
    TkSeUnitPlay(&unknownPack);
    EXPECT_EQ(Player(3).plays, plays);
}

TEST_F(TkSePackageTest, RequestsOutsideTheUnitsDoNothing)
{
    const PxUint32 pack = TkSeUnitEntry(Chunk());
    TkSeUnit far(64, pack, 5, 1.0f, 0, 0, 0, 0, 0, 0, 0, TK_FX_SLOT_0);
    TkSeUnitPlay(&far);
    EXPECT_EQ(TkSeUnitCheck(&far), TK_SE_UNIT_STATUS_EMPTY);
    EXPECT_FALSE(Mgr()->Play(&far));
    EXPECT_FALSE(Mgr()->Stop(&far));
    // A kit status outside the table fails the query.
    TkSeUnit near(1, pack, 5, 1.0f, 0, 0, 0, 0, 0, 0, 0, TK_FX_SLOT_0);
    KitAuSetPlayerStatus(Mgr()->GetUnitPlayer(1), CRIAUPLY_STATUS_ERROR);
    EXPECT_EQ(TkSeUnitCheck(&near), TK_SE_UNIT_STATUS_EMPTY);
    EXPECT_TRUE(TkSeUnitCheckBlockReady());
    // A looping cue plays until stopped; StopAll stops it.
    TkSeUnit loop(2, pack, 7, 1.0f, 0, 0, 0, 0, 0, 0, 0, TK_FX_SLOT_0);
    TkSeUnitPlay(&loop);
    // Half a second against a cue of 10 ms, so only its loop can keep it playing.
    Frames(30);
    EXPECT_EQ(TkSeUnitCheck(&loop), TK_SE_UNIT_STATUS_PLAY);
    TkSeUnitStopAll();
    EXPECT_EQ(KitAuGetPlayerInfo(Mgr()->GetUnitPlayer(2)).status, CRIAUPLY_STATUS_STOP);
}

TEST_F(TkSePackageTest, EffectsMapSlotsAndTypes)
{
    // Values outside the tables fall back instead of failing: the slot to 0 and the type to
    // reverb, which is also what TK_EFFECT_NON gives.
    TkSetEffect(TK_FX_SLOT_MAX, TK_EFFECT_NON);
    EXPECT_EQ(KitAuGetState().effect[0].type, CRIAU_REVERB);
    TkSetEffect(TK_FX_SLOT_3, TK_EFFECT_RING_MODULATOR);
    EXPECT_EQ(KitAuGetState().effect[3].type, CRIAU_RING_MODULATOR);
    TkSetEffect(TK_FX_SLOT_1, TK_EFFECT_TYPE_MAX);
    EXPECT_EQ(KitAuGetState().effect[1].type, CRIAU_REVERB);
    const float value = 0.5f;
    TkSetEffectParameter(TK_FX_SLOT_2, 4, &value, sizeof value);
    EXPECT_EQ(KitAuGetState().effect[2].property, 4);
    EXPECT_EQ(KitAuGetState().effect[2].valueSize, 4);
    TkSetEffectVolume(TK_FX_SLOT_1, 0.25f);
    EXPECT_EQ(KitAuGetState().effect[1].volume, 0.25f);
    // The angle is the rate × 30 degrees, so the full left of -1 gives -30.
    EXPECT_EQ(TkConvertPanpot2Pan3dAngle(-1.0f), -30.0f);
    EXPECT_EQ(TkConvertPanpot2Pan3dAngle(0.5f), 15.0f);
}

TEST_F(TkSePackageTest, HeapServesBlocksFromTheWorkArea)
{
    void* a = TkSeHeapAlloc(1000);
    void* b = TkSeHeapAlloc(1000);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Blocks start on 16-byte boundaries.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_NE(a, b);
    TkSeHeapFree(a);
    EXPECT_EQ(TkSeHeapAlloc(900), a);   // first fit reuses the hole
    // Two megabytes are more than the work area can serve. The heap answers with null and does not
    // stop the program.
    EXPECT_EQ(TkSeHeapAlloc(2 << 20), nullptr);
    TkSeHeapFree(nullptr);
}

TEST_F(TkSePackageTest, KitErrorsAndWarningsAreReported)
{
    out_.Clear();
    KitAuInjectWarning(-800);
    KitAuInjectWarning(-12);
    KitAuInjectWarning(-3);
    // One line each, without an empty line after it.
    EXPECT_EQ(out_.Text(), "***[Tk] Warning: (-800)wavedata is not found\n"
                           "***[Tk] Warning: (-12)workarea is not enough\n"
                           "***[Tk] Warning: unknown cri warning(-3)\n");
    out_.Clear();
    // Error lines are written in debug builds only, while the warnings above appear in both.
    KitAuInjectError(-109);
    KitAuInjectError(-42);
#if PX_DEBUG
    EXPECT_EQ(out_.Text(), "***[Tk] Error: invalid cuesheet\n***[Tk] Error: unknown cri error(-42)\n");
#else
    EXPECT_EQ(out_.Text(), "");
#endif
    // Static, because the callback is a plain function pointer and its lambda can therefore
    // capture nothing.
    static PxSint32 seen;
    TkCryAudioEntryUserErrorCallBack([](PxSint32 code) { seen = code; });
    KitAuInjectError(-6);
    EXPECT_EQ(seen, -6);
    // Taking the callback out also keeps later errors from reaching this test's lambda.
    TkCryAudioEntryUserErrorCallBack(nullptr);
    out_.Clear();
    KitAuInjectError(-1);
#if PX_DEBUG
    EXPECT_EQ(out_.Text(), "***[Tk] Error: not setup\n");
#endif
    // A package of bad data is registered; the kit reports the sheet.
    std::vector<uint8_t> bad = CueChunk({});
    // Breaks the first byte of the sheet while the chunk header stays valid. The package still
    // gets handle 1, so a caller cannot take a nonzero handle as proof of a usable sheet.
    bad[PX_CHUNK_HEADER_SIZE] = 'X';
    out_.Clear();
    EXPECT_EQ(TkSeUnitEntry(reinterpret_cast<PxChunk*>(bad.data())), 1u);
#if PX_DEBUG
    EXPECT_NE(out_.Text().find("***[Tk] Error: invalid cuesheet\n"), std::string::npos);
#endif
}

TEST_F(TkSePackageTest, KitStartFailure)
{
    // The kit must be down first, because the failure set on the next line acts when it is started
    // again.
    TkSystemFinish();
    KitAuFailInitialize(-5);
    TkInitParameter p{};
    p.seParam.maxPackage = 4;
    p.seParam.maxUnit = 2;
    p.seParam.workSize = 1 << 16;
#if PX_DEBUG
    // The statement runs in a child process, which is expected to stop there. This process keeps
    // its own copy of the failure setting, so the next line has to clear it for the tests that
    // follow.
    EXPECT_DEATH(TkSystemInitBegin(&p), "PxErrorTrap: Stop @ .*TkSePackageManager10Harw.cpp");
    KitAuFailInitialize(0);
#else
    out_.Clear();
    EXPECT_EQ(TkSystemInitBegin(&p), TK_SUCCESS);   // goes on after the line
    EXPECT_EQ(out_.Text(), "00000000/criAu_Initialize error -5\n");
#endif
}

}  // namespace
