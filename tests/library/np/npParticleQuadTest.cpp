// Quads: colour packing by blend pair, the per-update draw queue and its
// limit, facing matrices, the tracks' time and clamped values over updates,
// and the drawing order of a composite.
#include "NpPools.h"

#include "PxMatrix.h"

#include <GL/gl.h>
#include <cmath>
#include <vector>

using namespace tpc;

// The packed word holds alpha, red, green and blue from the top byte down. Alpha 128 times
// transparency 0.5 gives 64, or 0x40, in both of the first two pairs. The additive pair also
// scales the colour by that quarter: 200 becomes 50 (0x32), 100 becomes 25 (0x19) and 50 becomes
// 12 (0x0C), the fraction being dropped.
TEST(npParticleQuad, PacksColourWithTransparencyByBlendPair)
{
    // Additive: the transparency goes into the colour.
    EXPECT_EQ(npParticlePackColor(200, 100, 50, 128, 0.5f, GL_ONE, GL_ONE), 0x4032190Cu);
    // Other pairs keep the colour as it is.
    EXPECT_EQ(npParticlePackColor(200, 100, 50, 128, 0.5f, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), 0x40C86432u);
    EXPECT_EQ(npParticlePackColor(300, -5, 50, 400, 1.0f, GL_ONE, GL_ZERO), 0xFFFF0032u);   // clamped
    // The alpha of 0 does not darken the 10 and 20, so GL_ONE with GL_ZERO counts among the pairs
    // that keep their colour.
    EXPECT_EQ(npParticlePackColor(NAN, 10, 20, NAN, 1.0f, GL_ONE, GL_ZERO), 0x00000A14u);    // file NaNs read as 0
}

// Converting a float outside the range of int is undefined in C++, so the numbers must saturate
// before they are stored. The test checks the helper alone first, then the same limits in a loaded
// file.
TEST(npParticleQuad, OutOfRangeNumbersFromAFileAreClampedNotOverflowed)
{
    EXPECT_EQ(npParticleTrunc(NAN), 0);
    EXPECT_EQ(npParticleTrunc(1e30), 2147483647);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(npParticleTrunc(-1e30), -2147483647 - 1);
    // The fraction is cut towards zero; rounding down would give -3.
    EXPECT_EQ(npParticleTrunc(-2.9), -2);
    NpPools pools;
    Node q;
    // The huge values of both signs must arrive as the largest and smallest int in the loaded
    // cycle, checked below.
    q.cycle = Cycle{1, 1, 1, 1e30f, 1e30f, -1e30f, false, true, {}};
    q.lifespan = 0x7FFFFFFF;
    File f;
    f.children = {q};
    npPARTICLEEMITCYCLE* root = NpPools::Load(f);
    ASSERT_NE(root, nullptr);
    const npPARTICLEATTRIBUTE& a = *reinterpret_cast<const npPARTICLEATTRIBUTE*>(root->Node.m_pChild);
    EXPECT_EQ(a.Cycle.m_nLength, 2147483647);
    EXPECT_EQ(a.m_nLifespan, 2147483647);
    EXPECT_EQ(a.Cycle.Style.Constant.m_nRange, -2147483647 - 1);
    npPARTICLECOMPOSITE* c = nullptr;
    ASSERT_EQ(npParticleCreateComposite(root, &c), 0u);
    // No result is checked here: the updates run the cycle and lifetime arithmetic with the
    // saturated numbers, where an unguarded sum could overflow.
    for (int i = 0; i < 3; ++i) npParticleUpdateComposite(c, 100);
    npParticleReleaseComposite(c);
    NpPools::Free(root);
}

namespace {

// Builds a file with one quad node whose cycle emits count quads at once: with 237, a single
// update leaves 237 children under the root.
File Quads(uint32_t count, uint32_t rootFlags, uint32_t quadFlags = kMortal)
{
    Node q;
    q.flags = quadFlags;
    q.lifespan = 5;
    q.cycle = Cycle{1, 1, count, 1, 0, 0, false, false, {}};
    File f;
    f.flags = rootFlags;
    f.children = {q};
    return f;
}

}  // namespace

// Living and being drawn are separate: a quad that finds the queue full stays a child of the root
// and is merely left out of m_nStack.
TEST(npParticleQuad, TheQueueHoldsTwoHundredThirtySixQuads)
{
    NpPools pools(16, 300, 64);
    npPARTICLEEMITCYCLE* root = NpPools::Load(Quads(237, kUnsorted));
    ASSERT_NE(root, nullptr);
    npPARTICLECOMPOSITE* c = nullptr;
    ASSERT_EQ(npParticleCreateComposite(root, &c), 0u);
    npParticleUpdateComposite(c, 100);
    EXPECT_EQ(NpPools::Children(c->Root.Object.Node), 237);   // all live
    EXPECT_EQ(c->m_nStack, 236u);                             // one is not drawn
    npParticleReleaseComposite(c);
    NpPools::Free(root);
}

// The children are listed as last, opaque, translucent, first, so that neither the file's order
// nor its reverse gives the expected result.
TEST(npParticleQuad, DrawingOrderByPriorityDistanceOrQueue)
{
    NpPools pools;
    Node opaque, translucent, last;
    opaque.priority = translucent.priority = 1;
    translucent.flags |= kTransparency;
    // The highest unsigned value must sort last. Compared as a signed number it would be -1 and
    // come before priority 0.
    last.priority = 0xFFFFFFFFu;
    Node first;
    first.priority = 0;
    File f;
    f.children = {last, opaque, translucent, first};
    npPARTICLEEMITCYCLE* root = NpPools::Load(f);
    ASSERT_NE(root, nullptr);
    npPARTICLECOMPOSITE* c = nullptr;
    ASSERT_EQ(npParticleCreateComposite(root, &c), 0u);
    npParticleUpdateComposite(c, 100);
    ASSERT_EQ(c->m_nStack, 4u);
    // The sort fills an array supplied by the caller, sized for the largest queue, and returns how
    // many entries it wrote.
    npPARTICLEPRIMITIVE* order[NP_COMPOSITE_STACK_MAX];
    ASSERT_EQ(npParticleSortComposite(pools.context, c, order), 4u);
    auto priority = [](const npPARTICLEPRIMITIVE* p) {
        return reinterpret_cast<const npPARTICLEQUAD*>(p->Object.m_pAttr)->m_nPriority;
    };
    EXPECT_EQ(priority(order[0]), 0u);
    EXPECT_EQ(priority(order[1]), 1u);
    // At equal priority the translucent quad goes first, although the opaque one stands before it
    // in the file.
    EXPECT_NE(order[1]->Object.m_pAttr->Node.Object.m_nState & NP_ATTR_TRANSPARENCY, 0u);
    EXPECT_EQ(order[2]->Object.m_pAttr->Node.Object.m_nState & NP_ATTR_TRANSPARENCY, 0u);
    EXPECT_EQ(priority(order[3]), 0xFFFFFFFFu);
    npParticleReleaseComposite(c);
    NpPools::Free(root);
}

// The sort key is the squared distance from the camera: z = -5 gives 25 and z = -1 gives 1. The
// two quads at 25 tie, and the translucent one wins although it is last in the file.
TEST(npParticleQuad, DistanceSortFarthestFirstTranslucentFirstAtTies)
{
    NpPools pools;
    Node near, farOpaque, farTranslucent;
    near.translate = Block::Fixed({0, 0, -1, 0});
    farOpaque.translate = Block::Fixed({0, 0, -5, 0});
    farTranslucent.translate = Block::Fixed({0, 0, -5, 0});
    farTranslucent.flags |= kTransparency;
    File f;
    f.flags = kSortDistance;
    f.children = {near, farOpaque, farTranslucent};
    npPARTICLEEMITCYCLE* root = NpPools::Load(f);
    ASSERT_NE(root, nullptr);
    npPARTICLECOMPOSITE* c = nullptr;
    ASSERT_EQ(npParticleCreateComposite(root, &c), 0u);
    // The emitter's matrix must be set before the update, which derives the quads' world matrices
    // from it.
    PxMatrixUnit(c->Root.Object.m_matGlobal);
    npParticleUpdateComposite(c, 100);
    // The view matrix has to be in place before the sort, which measures the distances against it.
    PxMatrixUnit(pools.context->m_matPallet[NP_MATRIX_VIEW]);   // camera at the origin
    npPARTICLEPRIMITIVE* order[NP_COMPOSITE_STACK_MAX];
    ASSERT_EQ(npParticleSortComposite(pools.context, c, order), 3u);
    EXPECT_FLOAT_EQ(order[0]->m_fZValue, 25.0f);
    EXPECT_NE(order[0]->Object.m_pAttr->Node.Object.m_nState & NP_ATTR_TRANSPARENCY, 0u);
    EXPECT_FLOAT_EQ(order[1]->m_fZValue, 25.0f);
    EXPECT_FLOAT_EQ(order[2]->m_fZValue, 1.0f);
    npParticleReleaseComposite(c);
    NpPools::Free(root);
}

TEST(npParticleQuad, BillboardInheritingRotationTakesItsTranslationIntoTheWorld)
{
    NpPools pools;
    Node q;
    q.flags = kMortal | kBillboard | kInheritRot;
    q.translate = Block::Fixed({1, 0, 0, 0});
    q.scale = Block::Fixed({2, 3, 1, 0});
    q.rotate = Block::Fixed({0, 0, 90, 0});
    File f;
    f.children = {q};
    npPARTICLEEMITCYCLE* root = NpPools::Load(f);
    ASSERT_NE(root, nullptr);
    npPARTICLECOMPOSITE* c = nullptr;
    ASSERT_EQ(npParticleCreateComposite(root, &c), 0u);
    PxMatrixUnit(c->Root.Object.m_matGlobal);
    PxMatrixTranslateXYZ(c->Root.Object.m_matGlobal, 0, 7, 0);
    // 16384 is a quarter turn. It carries the translation (1, 0, 0) to (0, 0, -1), and the
    // emitter's height of 7 is added to that.
    PxMatrixRotateY(c->Root.Object.m_matGlobal, 16384);   // X onto -Z
    npParticleUpdateComposite(c, 100);
    ASSERT_EQ(c->m_nStack, 1u);
    const PxMatrix& w = c->m_pStack[0]->Object.m_matGlobal;
    EXPECT_NEAR(w.m[12], 0.0f, 1e-5);
    EXPECT_NEAR(w.m[13], 7.0f, 1e-5);
    EXPECT_NEAR(w.m[14], -1.0f, 1e-5);
    // Roll 90 degrees then scale (2, 3): X axis (0, 2, 0), Y axis (-3, 0, 0).
    EXPECT_NEAR(w.m[1], 2.0f, 1e-4);
    // This shows that the emitter's turn moves the place but not the billboard's axes: turned as
    // well, the Y axis (-3, 0, 0) would become (0, 0, 3) and this element would be 0.
    EXPECT_NEAR(w.m[4], -3.0f, 1e-4);
    npParticleReleaseComposite(c);
    NpPools::Free(root);
}

// A billboard whose extra flags ask for it adds its parent's roll to its own.
TEST(npParticleQuad, ABillboardAddsItsParentsRollWhenItsExtraFlagsAskForIt)
{
    // The same file is played with and without the flag, so a roll that was added regardless would
    // fail the second pass.
    for (const uint32_t extra : {0x10u, 0x0u}) {
        SCOPED_TRACE(extra);
        NpPools pools;
        Node q;
        q.flags = kMortal | kBillboard;
        q.extraFlags = extra;
        q.rotate = Block::Fixed({0, 0, 60, 0});
        File f;
        f.rotate = {2, {0, 0, 30, 1}};
        f.children = {q};
        npPARTICLEEMITCYCLE* root = NpPools::Load(f);
        ASSERT_NE(root, nullptr);
        npPARTICLECOMPOSITE* c = nullptr;
        ASSERT_EQ(npParticleCreateComposite(root, &c), 0u);
        PxMatrixUnit(c->Root.Object.m_matGlobal);
        npParticleUpdateComposite(c, 100);
        ASSERT_EQ(c->m_nStack, 1u);
        const PxMatrix& w = c->m_pStack[0]->Object.m_matGlobal;
        // With the flag the quad's 60 degrees and the parent's 30 make 90, an X axis of (0, 1).
        // Without it the axis stays at 60 degrees, about (0.5, 0.866).
        const double roll = (extra ? 90.0 : 60.0) * 3.14159265358979 / 180.0;
        EXPECT_NEAR(w.m[0], std::cos(roll), 1e-3);
        EXPECT_NEAR(w.m[1], std::sin(roll), 1e-3);
        npParticleReleaseComposite(c);
        NpPools::Free(root);
    }
}

namespace {

// A composite of the file with its emitter turned and at x = 10, updated once;
// the emitter then moves to x = 20 for the updates that follow.
struct OneQuad {
    NpPools              pools;
    npPARTICLEEMITCYCLE* root = nullptr;
    npPARTICLECOMPOSITE* c = nullptr;

    // EXPECT is used because the fatal ASSERT macros return from the function and cannot be used
    // in a constructor. The update made here is the quad's first, so a test that calls Update(n)
    // sees n + 1 updates in all.
    explicit OneQuad(const Node& q)
    {
        File f;
        f.children = {q};
        root = NpPools::Load(f);
        EXPECT_NE(root, nullptr);
        if (!root || npParticleCreateComposite(root, &c) != 0u) return;
        Place(10);
        npParticleUpdateComposite(c, 100);
    }
    // The composite is released before the root it was created from. The pools go last, since
    // members are destroyed after this body has run.
    ~OneQuad()
    {
        npParticleReleaseComposite(c);
        if (root) NpPools::Free(root);
    }
    // Starts from the unit matrix each time, so repeated calls do not add up. The translation
    // comes before the turn; the other way round, x would be carried onto the z axis.
    void Place(float x)
    {
        PxMatrix& m = c->Root.Object.m_matGlobal;
        PxMatrixUnit(m);
        PxMatrixTranslateXYZ(m, x, 0, 0);
        PxMatrixRotateY(m, 16384);
    }
    // The emitter is at 20 from the first of these updates on, while the quad was born at 10. That
    // gap tells a quad that follows its emitter from one that stays at its birth place.
    void Update(int times)
    {
        for (int i = 0; i < times; ++i) {
            Place(20);
            npParticleUpdateComposite(c, 100);
        }
    }
    // Gives null unless exactly one quad is queued, so a quad that has died or was not drawn fails
    // the caller's null check. The cast relies on the primitive being the first member of the
    // surface.
    npPARTICLEQUADSURFACE* Quad() const
    {
        return c && c->m_nStack == 1 ? reinterpret_cast<npPARTICLEQUADSURFACE*>(c->m_pStack[0]) : nullptr;
    }
};

}  // namespace

// Billboards that take neither rotation nor scale from their emitter: world-
// aligned, their roll and scale at their birth place (the emitter's current
// place with follow) moved by their translation.
struct BillboardCase {
    uint32_t flags;
    // In degrees, about the z axis.
    float    roll;
    // Birth place 10 plus translation 1 gives 11; with follow, the current place 20 plus 1 gives
    // 21.
    float    x;                  // world x
    // Expected axes with the scale of 2 and 3 included, compared with elements 0 to 2 and 4 to 6
    // of the world matrix.
    float    axisX[3], axisY[3];
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BillboardCase; without it a failing case is printed as raw bytes.
void PrintTo(const BillboardCase& c, std::ostream* os) { *os << "flags 0x" << std::hex << c.flags << " roll " << c.roll; }

class npParticleBillboard : public ::testing::TestWithParam<BillboardCase> {};

TEST_P(npParticleBillboard, InheritingNothingStandsAtItsPlaceMovedByItsTranslation)
{
    Node q;
    q.flags = kBillboard | GetParam().flags;
    q.lifespan = 100;
    q.translate = Block::Fixed({1, 2, 3, 0});
    q.rotate = Block::Fixed({0, 0, GetParam().roll, 0});
    q.scale = Block::Fixed({2, 3, 4, 0});
    OneQuad e(q);
    e.Update(2);
    ASSERT_NE(e.Quad(), nullptr);
    const PxMatrix& w = e.Quad()->Primitive.Object.m_matGlobal;
    EXPECT_NEAR(w.m[12], GetParam().x, 1e-5);
    EXPECT_NEAR(w.m[13], 2.0f, 1e-5);
    EXPECT_NEAR(w.m[14], 3.0f, 1e-5);
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(w.m[r], GetParam().axisX[r], 1e-3) << "x axis row " << r;
        EXPECT_NEAR(w.m[4 + r], GetParam().axisY[r], 1e-3) << "y axis row " << r;
    }
    // The emitter's quarter turn would put the z axis at (4, 0, 0). Zero here and 4 in element 10
    // show that the turn was not inherited.
    EXPECT_NEAR(w.m[8], 0.0f, 1e-5);
    EXPECT_NEAR(w.m[10], 4.0f, 1e-5);
    EXPECT_EQ(w.m[15], 1.0f);
}

// A roll of 90 turns the X axis (2, 0, 0) into (0, 2, 0) and the Y axis (0, 3, 0) into (-3, 0, 0).
// The kAtEmission flag alone leaves the quad at its birth place, and joined to kFollow it does not
// stop the following.
INSTANTIATE_TEST_SUITE_P(Cases, npParticleBillboard,
                         ::testing::Values(BillboardCase{0, 0, 11, {2, 0, 0}, {0, 3, 0}},
                                           BillboardCase{kFollow, 0, 21, {2, 0, 0}, {0, 3, 0}},
                                           BillboardCase{kAtEmission, 0, 11, {2, 0, 0}, {0, 3, 0}},
                                           BillboardCase{0, 90, 11, {0, 2, 0}, {-3, 0, 0}},
                                           BillboardCase{kFollow | kAtEmission, 90, 21, {0, 2, 0}, {-3, 0, 0}}));

// Fixed, moving and curve tracks each keep their own time, and all must agree with the object's.
// Five updates of 100, counting the constructor's, make 500.
TEST(npParticleQuad, EveryTrackCountsTheParticlesAge)
{
    Node q;
    q.flags = kBillboard | kTransparency | kTextured;
    q.lifespan = 100;
    q.translate = Block::Velocity({0, 0, 0, 0}, {0, 1, 0, 0});
    q.alpha = Block::Curve({1, 0, 0, 0}, {{1, 0, 0, 0}, {0, 0, 0, 100}});
    q.corner[2] = Block::Velocity({-1, -1, 0, 0}, {0, -1, 0, 0});
    OneQuad e(q);
    e.Update(4);
    const npPARTICLEQUADSURFACE* s = e.Quad();
    ASSERT_NE(s, nullptr);
    const npPARTICLEOBJECT& o = s->Primitive.Object;
    EXPECT_EQ(o.m_nLocalFrame, 500);
    const npPARTICLETRANSFORM* tracks[] = {&o.m_vecTrans,      &o.m_vecRot,         &o.m_vecScale,
                                           &s->Primitive.m_vecAlpha, &s->m_vecCorner[0], &s->m_vecCorner[1],
                                           &s->m_vecCorner[2], &s->m_vecCorner[3], &s->m_vecColor[0],
                                           &s->m_vecColor[1],  &s->m_vecColor[2],   &s->m_vecColor[3],
                                           &s->m_vecTexCoord[0], &s->m_vecTexCoord[1]};
    for (const npPARTICLETRANSFORM* t : tracks) EXPECT_EQ(t->m_nLocalFrame, 500) << "track " << (t - tracks[0]);
    EXPECT_FLOAT_EQ(o.m_vecTrans.m_vecFValue.y, 2.0f);          // 0, 0.5, 1, 1.5, 2
    // Starts at -1 and falls by 0.5 in each of the four updates after the first, which passes step
    // 0.
    EXPECT_FLOAT_EQ(s->m_vecCorner[2].m_vecFValue.y, -3.0f);    // a moving corner among fixed ones
    EXPECT_FLOAT_EQ(s->m_vecCorner[3].m_vecFValue.y, -0.5f);
}

// A colour moving by a speed curve along a direction read from the file that
// is too short to square in float: the quad plays, its colour moving along it.
TEST(npParticleQuad, ASpeedCurveAlongAVeryShortDirectionFromTheFileMovesTheColour)
{
    Node q;
    q.flags = kBillboard | kTransparency;
    q.lifespan = 100;
    q.color[0] = Block::Curve({100, 50, 50, 1}, {{20, 0, 0, 0}, {20, 0, 0, 100}}, false, {1e-30f, 0, 0, 0});
    OneQuad e(q);
    // With the constructor's update, which passes step 0, this makes three, of which two move the
    // colour.
    e.Update(2);
    const npPARTICLEQUADSURFACE* s = e.Quad();
    ASSERT_NE(s, nullptr);
    const npPARTICLETRANSFORM& c = s->m_vecColor[0];
    // The direction is stored as a unit vector, so its tiny length does not slow the movement.
    EXPECT_FLOAT_EQ(c.Style.FCurve.m_vecDir.x, 1.0f);
    EXPECT_FLOAT_EQ(c.m_vecFValue.x, 100.0f + 2 * 20 * 0.5f);   // speed 20 for two updates of half a unit
    EXPECT_FLOAT_EQ(c.m_vecFValue.y, 50.0f);
}

// A fixed colour out of range is clamped once and keeps being packed with the
// transparency of each update; four vertices of one colour.
struct FadeCase {
    uint32_t src, dst;   // blend codes
};

void PrintTo(const FadeCase& c, std::ostream* os) { *os << "blend codes " << c.src << ", " << c.dst; }

class npParticleFade : public ::testing::TestWithParam<FadeCase> {};

TEST_P(npParticleFade, AClampedFixedColourFollowsTheTransparency)
{
    Node q;
    q.flags = kBillboard | kTransparency | kSingleColor;
    q.lifespan = 10;
    q.srcBlend = GetParam().src;
    q.dstBlend = GetParam().dst;
    q.alpha = Block::Curve({1, 0, 0, 0}, {{1, 0, 0, 0}, {0, 0, 0, 100}});
    q.color[0] = Block::Fixed({300, -5, 50, 2});   // alpha 2 is 510 of 255
    OneQuad e(q);
    std::vector<npU32> packed;
    // The first pass reads the state left by the constructor; the update at the end of the loop
    // prepares the next one.
    for (int i = 0; i < 6; ++i) {
        const npPARTICLEQUADSURFACE* s = e.Quad();
        ASSERT_NE(s, nullptr);
        const npFVECTOR& col = s->m_vecColor[0].m_vecFValue;
        // The clamped values are read from the track itself, so the clamp is stored there and not
        // just applied while packing.
        EXPECT_EQ(col.x, 255.0f);
        EXPECT_EQ(col.y, 0.0f);
        EXPECT_EQ(col.w, 255.0f);
        // The attribute holds the blend factors that the loader made from the file's codes, in the
        // form the packing function takes.
        const npPARTICLEQUAD* attr = reinterpret_cast<const npPARTICLEQUAD*>(s->Primitive.Object.m_pAttr);
        const npFLOAT a = s->Primitive.m_vecAlpha.m_vecFValue.x;
        EXPECT_EQ(s->m_aVertex[0].color, npParticlePackColor(255, 0, 50, 255, a, attr->m_nSrcBlend, attr->m_nDstBlend))
            << "update " << i;
        for (int k = 1; k < 4; ++k) EXPECT_EQ(s->m_aVertex[k].color, s->m_aVertex[0].color);
        packed.push_back(s->m_aVertex[0].color);
        e.Update(1);
    }
    EXPECT_EQ(packed[0] >> 24, 0xFFu);   // full at birth, then fading
    // Alpha is the top byte. A colour packed once at setup and then kept would stay equal here and
    // fail.
    for (size_t i = 1; i < packed.size(); ++i) EXPECT_LT(packed[i] >> 24, packed[i - 1] >> 24) << "update " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, npParticleFade,
                         ::testing::Values(FadeCase{4, 5},     // the colour kept, its alpha fading
                                           FadeCase{1, 1}));   // additive: the fade in the colour too

// The first update alone would not show a clamp that is lost later, so the scale is read after
// four.
TEST(npParticleQuad, ANegativeFixedScaleStaysClampedUpdateAfterUpdate)
{
    // With uniform scale the x component serves all three axes, so clamping -1 to 0 flattens y and
    // z as well; otherwise they keep their own 2 and 3.
    for (const bool uniform : {false, true}) {
        Node q;
        q.flags = kBillboard | (uniform ? uint32_t(kUniformScale) : 0u);
        q.lifespan = 100;
        q.scale = Block::Fixed({-1, 2, 3, 0});
        OneQuad e(q);
        e.Update(3);
        ASSERT_NE(e.Quad(), nullptr);
        const npFVECTOR& s = e.Quad()->Primitive.Object.m_vecScale.m_vecFValue;
        EXPECT_EQ(s.x, 0.0f);
        EXPECT_EQ(s.y, uniform ? 0.0f : 2.0f);
        EXPECT_EQ(s.z, uniform ? 0.0f : 3.0f);
        const PxMatrix& w = e.Quad()->Primitive.Object.m_matGlobal;
        EXPECT_EQ(w.m[0], 0.0f);
        // Without a roll the diagonal holds the plain scale, so the matrix must have been built
        // from the clamped values.
        EXPECT_EQ(w.m[5], s.y);
    }
}
