// Quads: colour packing by blend pair, the per-update draw queue and its
// limit, facing matrices, and the drawing order of a composite.
#include "NpPools.h"

#include "PxMatrix.h"

#include <GL/gl.h>
#include <cmath>

using namespace tpc;

TEST(npParticleQuad, PacksColourWithTransparencyByBlendPair)
{
    // Additive: the transparency goes into the colour.
    EXPECT_EQ(npParticlePackColor(200, 100, 50, 128, 0.5f, GL_ONE, GL_ONE), 0x4032190Cu);
    // Other pairs keep the colour as it is.
    EXPECT_EQ(npParticlePackColor(200, 100, 50, 128, 0.5f, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), 0x40C86432u);
    EXPECT_EQ(npParticlePackColor(300, -5, 50, 400, 1.0f, GL_ONE, GL_ZERO), 0xFFFF0032u);   // clamped
    EXPECT_EQ(npParticlePackColor(NAN, 10, 20, NAN, 1.0f, GL_ONE, GL_ZERO), 0x00000A14u);    // file NaNs read as 0
}

TEST(npParticleQuad, OutOfRangeNumbersFromAFileAreClampedNotOverflowed)
{
    EXPECT_EQ(npParticleTrunc(NAN), 0);
    EXPECT_EQ(npParticleTrunc(1e30), 2147483647);
    EXPECT_EQ(npParticleTrunc(-1e30), -2147483647 - 1);
    EXPECT_EQ(npParticleTrunc(-2.9), -2);
    NpPools pools;
    Node q;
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
    for (int i = 0; i < 3; ++i) npParticleUpdateComposite(c, 100);
    npParticleReleaseComposite(c);
    NpPools::Free(root);
}

namespace {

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

TEST(npParticleQuad, DrawingOrderByPriorityDistanceOrQueue)
{
    NpPools pools;
    Node opaque, translucent, last;
    opaque.priority = translucent.priority = 1;
    translucent.flags |= kTransparency;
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
    npPARTICLEPRIMITIVE* order[NP_COMPOSITE_STACK_MAX];
    ASSERT_EQ(npParticleSortComposite(pools.context, c, order), 4u);
    auto priority = [](const npPARTICLEPRIMITIVE* p) {
        return reinterpret_cast<const npPARTICLEQUAD*>(p->Object.m_pAttr)->m_nPriority;
    };
    EXPECT_EQ(priority(order[0]), 0u);
    EXPECT_EQ(priority(order[1]), 1u);
    EXPECT_NE(order[1]->Object.m_pAttr->Node.Object.m_nState & NP_ATTR_TRANSPARENCY, 0u);
    EXPECT_EQ(order[2]->Object.m_pAttr->Node.Object.m_nState & NP_ATTR_TRANSPARENCY, 0u);
    EXPECT_EQ(priority(order[3]), 0xFFFFFFFFu);
    npParticleReleaseComposite(c);
    NpPools::Free(root);
}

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
    PxMatrixUnit(c->Root.Object.m_matGlobal);
    npParticleUpdateComposite(c, 100);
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
    PxMatrixRotateY(c->Root.Object.m_matGlobal, 16384);   // X onto -Z
    npParticleUpdateComposite(c, 100);
    ASSERT_EQ(c->m_nStack, 1u);
    const PxMatrix& w = c->m_pStack[0]->Object.m_matGlobal;
    EXPECT_NEAR(w.m[12], 0.0f, 1e-5);
    EXPECT_NEAR(w.m[13], 7.0f, 1e-5);
    EXPECT_NEAR(w.m[14], -1.0f, 1e-5);
    // Roll 90 degrees then scale (2, 3): X axis (0, 2, 0), Y axis (-3, 0, 0).
    EXPECT_NEAR(w.m[1], 2.0f, 1e-4);
    EXPECT_NEAR(w.m[4], -3.0f, 1e-4);
    npParticleReleaseComposite(c);
    NpPools::Free(root);
}
