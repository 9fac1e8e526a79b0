// Emission counts by frame against the cycle formulas, births and lives of a
// running composite, inheritance of the parent's matrix, emit-out, reset,
// repeat, and the subject pool running out and filling again.
#include "NpPools.h"

#include "PxCaptureOutput.h"
#include "PxMatrix.h"

#include <cmath>
#include <vector>

using namespace tpc;

namespace {

npPARTICLEATTRIBUTE ConstantAttr(npS32 cycles, npS32 rate, npS32 length, bool each, bool delay, npS32 interval,
                                 npS32 range = 0)
{
    npPARTICLEATTRIBUTE a = {};
    a.Cycle.Object.m_nType = NP_CYCLE_CONSTANT;
    a.Cycle.m_nCycle = cycles;
    a.Cycle.m_nRate = rate;
    a.Cycle.m_nLength = length;
    a.Cycle.Style.Constant.m_bEach = each;
    a.Cycle.Style.Constant.m_bDelay = delay;
    a.Cycle.Style.Constant.m_nInterval = interval;
    a.Cycle.Style.Constant.m_nRange = range;
    return a;
}

std::vector<npU32> Counts(npPARTICLEFRAMEEMIT* fe, int frames)
{
    std::vector<npU32> out;
    for (int i = 0; i < frames; ++i) out.push_back(npParticleCountFrameEmitObject(fe, 100));
    return out;
}

int Live(const npPARTICLECOMPOSITE* c) { return NpPools::Children(c->Root.Object.Node); }
bool Finished(const npPARTICLECOMPOSITE* c) { return c->Root.Object.Node.Object.m_nState & NP_STATE_FINISHED; }

}  // namespace

struct CountCase {
    const char*         what;
    npPARTICLEATTRIBUTE attr;
    std::vector<npU32>  counts;
    bool                finished;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.what; }

class npParticleCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(npParticleCount, EmitsByFrame)
{
    NpPools pools;
    const CountCase& c = GetParam();
    npPARTICLEFRAMEEMIT* fe = nullptr;
    ASSERT_EQ(npParticleCreateFrameEmit(&c.attr, &fe), 0u);
    EXPECT_EQ(Counts(fe, int(c.counts.size())), c.counts) << c.what;
    EXPECT_EQ((fe->Style.Object.m_nState & NP_STATE_FINISHED) != 0, c.finished) << c.what;
    npParticleReleaseFrameEmit(fe);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, npParticleCount,
    ::testing::Values(
        CountCase{"endless, 10 over 1000", ConstantAttr(-1, 10, 1000, false, false, 0),
                  std::vector<npU32>(25, 1), false},
        CountCase{"one period of one", ConstantAttr(1, 1, 100, false, false, 0), {1, 0, 0}, true},
        CountCase{"two periods of 3 over 200", ConstantAttr(2, 3, 200, false, false, 0), {2, 1, 2, 1, 0}, true},
        CountCase{"delayed 300", ConstantAttr(1, 4, 100, false, true, 300), {0, 0, 0, 4, 0}, true},
        CountCase{"period mode, no range", ConstantAttr(-1, 5, 500, true, false, 200),
                  {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, false},
        CountCase{"no rate", ConstantAttr(3, 0, 100, false, false, 0), {0}, true}));

TEST(npParticleCount, PeriodModeWithARangeWaitsBetweenPeriods)
{
    NpPools pools;
    const npPARTICLEATTRIBUTE a = ConstantAttr(2, 2, 200, true, false, 300, 1);   // u x 1 truncates to 0
    npPARTICLEFRAMEEMIT* fe = nullptr;
    ASSERT_EQ(npParticleCreateFrameEmit(&a, &fe), 0u);
    EXPECT_EQ(Counts(fe, 10), (std::vector<npU32>{1, 1, 0, 0, 0, 1, 1, 0, 0, 0}));
    npParticleReleaseFrameEmit(fe);
}

TEST(npParticleCount, SequenceKeysFireWhenTheirWaitHasPassed)
{
    NpPools pools;
    npPARTICLEFKEY keys[2] = {};
    keys[0].Style.m_vecUValue.x = 3;
    keys[0].Unit.m_nFrame = 0;
    keys[1].Style.m_vecUValue.x = 2;
    keys[1].Unit.m_nFrame = 200;
    npPARTICLEATTRIBUTE a = {};
    a.Cycle.Object.m_nType = NP_CYCLE_SEQUENCE;
    a.Cycle.m_nCycle = -1;
    a.Cycle.Style.Sequence.m_nKeys = 2;
    a.Cycle.Style.Sequence.m_pKeyFrames = keys;
    npPARTICLEFRAMEEMIT* fe = nullptr;
    ASSERT_EQ(npParticleCreateFrameEmit(&a, &fe), 0u);
    EXPECT_EQ(Counts(fe, 7), (std::vector<npU32>{3, 5, 0, 5, 0, 5, 0}));
    npParticleReleaseFrameEmit(fe);

    a.Cycle.m_nCycle = 2;   // two repetitions, then finished
    ASSERT_EQ(npParticleCreateFrameEmit(&a, &fe), 0u);
    EXPECT_EQ(Counts(fe, 5), (std::vector<npU32>{3, 5, 0, 2, 0}));
    EXPECT_NE(fe->Style.Object.m_nState & NP_STATE_FINISHED, 0u);
    npParticleReleaseFrameEmit(fe);

    keys[1].Unit.m_nFrame = 0;   // every wait 0: one update ends, never loops for ever
    a.Cycle.m_nCycle = -1;
    ASSERT_EQ(npParticleCreateFrameEmit(&a, &fe), 0u);
    EXPECT_GT(npParticleCountFrameEmitObject(fe, 100), 0u);
    npParticleReleaseFrameEmit(fe);
}

// Waits far shorter than an update: every repetition the update covers fires
// in it (whole ones at once), and repetitions of no time fire a bounded number
// of times an update.
TEST(npParticleCount, ShortSequenceWaitsFireEveryRepetitionTheUpdateCovers)
{
    NpPools pools;
    npPARTICLEFKEY keys[2] = {};
    keys[0].Style.m_vecUValue.x = 3;
    keys[1].Style.m_vecUValue.x = 2;
    npPARTICLEATTRIBUTE a = {};
    a.Cycle.Object.m_nType = NP_CYCLE_SEQUENCE;
    a.Cycle.Style.Sequence.m_nKeys = 2;
    a.Cycle.Style.Sequence.m_pKeyFrames = keys;
    struct Case {
        npS32 wait0, wait1, cycles;
        std::vector<npU32> counts;
        bool  finished;
    } cases[] = {
        // A repetition a unit: 100 and a key 3 fire in the first update, then 100 an update.
        {0, 1, -1, {503, 500, 500}, false},
        {1, 0, -1, {500, 500, 500}, false},
        {0, 1, 150, {503, 247, 0}, true},                           // the count runs out midway
        {0, 0, -1, {10, 10, 10}, false},                            // no time: once around an update
        {300, -400, -1, {0, 0, 10}, false},                         // a negative sum is no time either
        {0, 1000000, -1, {3, 0, 0}, false},                         // a long wait still waits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wait0 << ", " << c.wait1 << " x " << c.cycles);
        keys[0].Unit.m_nFrame = c.wait0;
        keys[1].Unit.m_nFrame = c.wait1;
        a.Cycle.m_nCycle = c.cycles;
        npPARTICLEFRAMEEMIT* fe = nullptr;
        ASSERT_EQ(npParticleCreateFrameEmit(&a, &fe), 0u);
        EXPECT_EQ(Counts(fe, 3), c.counts);
        EXPECT_EQ((fe->Style.Object.m_nState & NP_STATE_FINISHED) != 0, c.finished);
        npParticleReleaseFrameEmit(fe);
    }
}

// A quad emitter: `rate` quads a frame for `frames` frames, each living `life` frames.
File Stream(uint32_t rate, float frames, int32_t life)
{
    Node q;
    q.lifespan = life;
    q.cycle = Cycle{1, 1, uint32_t(rate * frames), frames, 0, 0, false, false, {}};
    q.translate = Block::Velocity({0, 0, 0, 0}, {0, 2, 0, 0});
    File f;
    f.flags = kUnsorted;
    f.children.push_back(q);
    return f;
}

TEST(npParticleComposite, BirthsLivesAndTheEnd)
{
    NpPools pools;
    npPARTICLEEMITCYCLE* root = NpPools::Load(Stream(2, 3, 4));
    ASSERT_NE(root, nullptr);
    npPARTICLECOMPOSITE* c = nullptr;
    ASSERT_EQ(npParticleCreateComposite(root, &c), 0u);
    // Births 2 a frame for 3 frames; each quad lives 4 frames (400 units):
    // mortal quads go when their age passes 400, at their fifth update.
    const int live[10] = {2, 4, 6, 6, 4, 2, 0, 0, 0, 0};
    for (int f = 0; f < 10; ++f) {
        PxMatrixUnit(c->Root.Object.m_matGlobal);
        npParticleUpdateComposite(c, 100);
        EXPECT_EQ(Live(c), live[f]) << "frame " << f;
        if (f < 6) {
            EXPECT_EQ(int(c->m_nStack), live[f]) << "frame " << f;
        }
    }
    EXPECT_TRUE(Finished(c));
    // The track of the first quad: y = 0, 1, 2, 3 over its updates.
    npParticleReleaseComposite(c);
    EXPECT_EQ(NpPools::Stats().subjectsFree, 256u);
    EXPECT_EQ(NpPools::Stats().frameEmitsFree, 256u);
    NpPools::Free(root);
}

TEST(npParticleComposite, QuadTracksMoveWithTheEffectMatrix)
{
    NpPools pools;
    npPARTICLEEMITCYCLE* root = NpPools::Load(Stream(1, 1, 10));
    ASSERT_NE(root, nullptr);
    npPARTICLECOMPOSITE* c = nullptr;
    ASSERT_EQ(npParticleCreateComposite(root, &c), 0u);
    for (int f = 0; f < 3; ++f) {
        PxMatrixUnit(c->Root.Object.m_matGlobal);
        PxMatrixTranslateXYZ(c->Root.Object.m_matGlobal, 10, 0, 0);
        npParticleUpdateComposite(c, 100);
    }
    ASSERT_EQ(c->m_nStack, 1u);
    const PxMatrix& w = c->m_pStack[0]->Object.m_matGlobal;
    // Born at the effect's position (world-aligned axes, birth position), y = 0, 1, 2.
    EXPECT_FLOAT_EQ(w.m[12], 10.0f);
    EXPECT_FLOAT_EQ(w.m[13], 2.0f);
    npParticleReleaseComposite(c);
    NpPools::Free(root);
}

TEST(npParticleComposite, EmitOutFinishesWhenTheLastParticleDies)
{
    NpPools pools;
    npPARTICLEEMITCYCLE* root = NpPools::Load(Stream(1, 100, 2));
    ASSERT_NE(root, nullptr);
    npPARTICLECOMPOSITE* c = nullptr;
    ASSERT_EQ(npParticleCreateComposite(root, &c), 0u);
    // Each quad lives two updates: it goes at its third.
    for (int f = 0; f < 5; ++f) npParticleUpdateComposite(c, 100);
    EXPECT_EQ(Live(c), 2);
    c->Root.Object.Node.Object.m_nState |= NP_STATE_EMITOUT;
    npParticleUpdateComposite(c, 100);
    EXPECT_EQ(c->Root.m_pFirst, nullptr);
    int frames = 1;
    while (!Finished(c) && frames < 10) {
        npParticleUpdateComposite(c, 100);
        ++frames;
    }
    EXPECT_TRUE(Finished(c));
    EXPECT_EQ(frames, 2);
    npParticleUpdateComposite(c, 100);   // a finished composite does nothing
    EXPECT_EQ(c->m_nStack, 0u);
    npParticleResetComposite(c);
    EXPECT_FALSE(Finished(c));
    npParticleUpdateComposite(c, 100);
    EXPECT_EQ(Live(c), 1);
    npParticleReleaseComposite(c);
    NpPools::Free(root);
}

TEST(npParticleComposite, RepeatStartsOverAndStepZeroDoesNothing)
{
    NpPools pools;
    npPARTICLEEMITCYCLE* root = NpPools::Load(Stream(1, 1, 1));
    ASSERT_NE(root, nullptr);
    npPARTICLECOMPOSITE* c = nullptr;
    ASSERT_EQ(npParticleCreateComposite(root, &c), 0u);
    c->Root.Object.Node.Object.m_nState |= NP_STATE_REPEAT;
    npParticleUpdateComposite(c, 0);
    EXPECT_EQ(Live(c), 0);
    int births = 0;
    for (int f = 0; f < 12; ++f) {
        npParticleUpdateComposite(c, 100);
        births += Live(c) > 0 && c->m_pStack[0]->Object.m_nLocalFrame == 100;
    }
    EXPECT_FALSE(Finished(c));
    EXPECT_GE(births, 3);
    npParticleReleaseComposite(c);
    NpPools::Free(root);
}

TEST(npParticleComposite, AnEmptySubjectPoolDropsBirthsWithOneMessageAndRefills)
{
    NpPools pools(16, 6, 64);   // the composite and five quads
    npPARTICLEEMITCYCLE* root = NpPools::Load(Stream(4, 3, 2));
    ASSERT_NE(root, nullptr);
    npPARTICLECOMPOSITE* c = nullptr;
    ASSERT_EQ(npParticleCreateComposite(root, &c), 0u);
    const npU32 dropped = npParticleDroppedBirths();
    PxCaptureOutput out;
    std::vector<int> live;
    for (int f = 0; f < 6; ++f) {
        npParticleUpdateComposite(c, 100);
        live.push_back(Live(c));
    }
    const std::string err = out.Text();
    // 4, then 1 of 4 (3 dropped), then 0 of 4 (4 dropped, births come before
    // the first four die at their third update).
    EXPECT_EQ(live, (std::vector<int>{4, 5, 1, 0, 0, 0}));
    EXPECT_EQ(npParticleDroppedBirths() - dropped, 7u);
    size_t reports = 0;
    for (size_t at = err.find("subject pool is empty"); at != std::string::npos;
         at = err.find("subject pool is empty", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u);
    npParticleReleaseComposite(c);
    EXPECT_EQ(NpPools::Stats().subjectsFree, 6u);
    // Refilled: a new effect runs in full.
    ASSERT_EQ(npParticleCreateComposite(root, &c), 0u);
    npParticleUpdateComposite(c, 100);
    EXPECT_EQ(Live(c), 4);
    npParticleReleaseComposite(c);
    NpPools::Free(root);
}

TEST(npParticleComposite, NoSubjectNoComposite)
{
    NpPools pools(16, 1, 64);
    npPARTICLEEMITCYCLE* root = NpPools::Load(Stream(1, 1, 1));
    ASSERT_NE(root, nullptr);
    npPARTICLECOMPOSITE *c = nullptr, *d = nullptr;
    ASSERT_EQ(npParticleCreateComposite(root, &c), 0u);
    EXPECT_EQ(npParticleCreateComposite(root, &d), 9u);
    EXPECT_EQ(d, nullptr);
    npParticleReleaseComposite(c);
    NpPools::Free(root);
}

// Inheritance of a parent scaled by 2 and turned, by behaviour.
struct InheritCase {
    npSTATE flags;
    float   axisLength;   // of the child's X axis
    float   x;            // the child's world x after the parent moved
};

void PrintTo(const InheritCase& c, std::ostream* os) { *os << "flags 0x" << std::hex << c.flags; }

class npParticleInherit : public ::testing::TestWithParam<InheritCase> {};

TEST_P(npParticleInherit, ChildMatrixFromItsParent)
{
    npPARTICLEATTRIBUTE attr = {};
    attr.Node.Object.m_nState = GetParam().flags;
    attr.Scale.Style.Fixed.m_vecInitial = {1, 1, 1, 0};
    npPARTICLEEMITTER parent = {};
    PxMatrixUnit(parent.Object.m_matGlobal);
    PxMatrixTranslateXYZ(parent.Object.m_matGlobal, 5, 0, 0);
    PxMatrixRotateY(parent.Object.m_matGlobal, 16384);
    PxMatrixScaleXYZ(parent.Object.m_matGlobal, 2, 2, 2);
    npPARTICLEOBJECT child = {};
    npParticleSetupObject(&child, &parent, &attr);
    parent.Object.m_matGlobal.m[12] = 8;   // the parent moves on
    npParticleUpdateObject(&child, 100);
    const PxMatrix& w = child.m_matGlobal;
    EXPECT_NEAR(std::sqrt(w.m[0] * w.m[0] + w.m[1] * w.m[1] + w.m[2] * w.m[2]), GetParam().axisLength, 1e-5);
    EXPECT_FLOAT_EQ(w.m[12], GetParam().x);
}

INSTANTIATE_TEST_SUITE_P(Cases, npParticleInherit,
                         ::testing::Values(InheritCase{0, 1, 5}, InheritCase{NP_ATTR_FOLLOW, 1, 8},
                                           InheritCase{NP_ATTR_INHERIT_ROT, 1, 5},
                                           InheritCase{NP_ATTR_INHERIT_SCALE, 2, 5},
                                           InheritCase{NP_ATTR_INHERIT_ROT | NP_ATTR_INHERIT_SCALE, 2, 5},
                                           InheritCase{NP_ATTR_INHERIT_ROT | NP_ATTR_AT_EMISSION | NP_ATTR_FOLLOW, 1, 8}));

TEST(npParticleInherit, RotationWithoutScaleKeepsUnitAxesAndTurns)
{
    npPARTICLEATTRIBUTE attr = {};
    attr.Node.Object.m_nState = NP_ATTR_INHERIT_ROT;
    npPARTICLEEMITTER parent = {};
    PxMatrixUnit(parent.Object.m_matGlobal);
    PxMatrixRotateY(parent.Object.m_matGlobal, 16384);
    PxMatrixScaleXYZ(parent.Object.m_matGlobal, 2, 2, 2);
    npPARTICLEOBJECT child = {};
    npParticleSetupObject(&child, &parent, &attr);
    npParticleUpdateObject(&child, 100);
    EXPECT_NEAR(child.m_matGlobal.m[2], -1.0f, 1e-5);   // X turned onto -Z, length 1
}

TEST(npParticleEmitter, AMortalEmitterEndsAtItsLifespan)
{
    NpPools pools;
    Node inner;
    inner.cycle = Cycle{1, 0xFFFFFFFFu, 1, 1, 0, 0, false, false, {}};
    inner.lifespan = 1;
    Node e;
    e.quad = false;
    e.lifespan = 3;
    e.flags = kMortal;
    e.children = {inner};
    File f;
    f.children = {e};
    npPARTICLEEMITCYCLE* root = NpPools::Load(f);
    ASSERT_NE(root, nullptr);
    npPARTICLECOMPOSITE* c = nullptr;
    ASSERT_EQ(npParticleCreateComposite(root, &c), 0u);
    int frames = 0;
    while (!Finished(c) && frames < 20) {
        npParticleUpdateComposite(c, 100);
        ++frames;
    }
    EXPECT_EQ(frames, 4);   // the emitter passes 300 units at its fourth update
    npParticleReleaseComposite(c);
    EXPECT_EQ(NpPools::Stats().subjectsFree, 256u);
    NpPools::Free(root);
}

TEST(npParticleEmitter, QuadsAndEmittersAmongOneParentsChildrenAreAllUpdated)
{
    NpPools pools;
    // The root emits a quad and an emitter each frame; each emitter emits a
    // quad each frame. Quads live three updates, emitters two.
    Node quad;
    quad.lifespan = 3;
    quad.cycle = Cycle{1, 0xFFFFFFFFu, 1, 1, 0, 0, false, false, {}};
    Node emitter;
    emitter.quad = false;
    emitter.lifespan = 2;
    emitter.flags = kMortal;
    emitter.cycle = quad.cycle;
    emitter.children = {quad};
    File f;
    f.flags = kUnsorted;
    f.children = {quad, emitter};
    npPARTICLEEMITCYCLE* root = NpPools::Load(f);
    ASSERT_NE(root, nullptr);
    npPARTICLECOMPOSITE* c = nullptr;
    ASSERT_EQ(npParticleCreateComposite(root, &c), 0u);
    for (int i = 0; i < 6; ++i) npParticleUpdateComposite(c, 100);
    // Newest first, each child once an update: the root's quads are 100, 200
    // and 300 old, its emitters 100 and 200, and each emitter's quads as old as
    // the emitter's updates.
    std::vector<npS32> quads, emitters;
    int inner = 0;
    for (const npPARTICLENODE* n = c->Root.Object.Node.m_pChild; n; n = n->m_pSibling) {
        const auto* o = reinterpret_cast<const npPARTICLEOBJECT*>(n);
        if (n->Object.m_nType == NP_NODE_QUAD) {
            quads.push_back(o->m_nLocalFrame);
            continue;
        }
        emitters.push_back(o->m_nLocalFrame);
        std::vector<npS32> ages;
        for (const npPARTICLENODE* k = n->m_pChild; k; k = k->m_pSibling)
            ages.push_back(reinterpret_cast<const npPARTICLEOBJECT*>(k)->m_nLocalFrame);
        std::vector<npS32> expect;
        for (npS32 a = 100; a <= o->m_nLocalFrame; a += 100) expect.push_back(a);
        EXPECT_EQ(ages, expect) << "emitter of age " << o->m_nLocalFrame;
        inner += int(ages.size());
    }
    EXPECT_EQ(quads, (std::vector<npS32>{100, 200, 300}));
    EXPECT_EQ(emitters, (std::vector<npS32>{100, 200}));
    EXPECT_EQ(int(c->m_nStack), 3 + inner);
    npParticleReleaseComposite(c);
    NpPools::Free(root);
}
