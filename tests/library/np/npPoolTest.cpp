// The pools, the key runs, the texture records, the context's matrix slots
// and the vector functions.
#include "NpPools.h"

#include <cstring>
#include <unistd.h>

// The tests work on pools shared by the whole process: an NpPools object sets them up with given
// sizes, the np calls take from and return to them, and the static Stats() reads the counts back.
// Calls answer 0 for success and another number for refusal, so ASSERT_EQ guards the steps whose
// results later lines dereference. Pool sizes are kept tiny so that a few calls reach exhaustion.
// The last tests cover node links, matrix slots and vector functions, whose inputs live on the
// stack.
TEST(npPool, InitialisingAPoolTwiceKeepsTheFirstBuffer)
{
    NpPools pools(4, 4, 16);
    // Destroyed before pools, so a pool that had switched to this buffer would be left holding
    // freed memory.
    std::vector<unsigned char> other(4 * npParticleComponentBlockSize());
    EXPECT_EQ(npParticleInitComponentFactory(other.data(), unsigned(other.size())), 1u);
    EXPECT_EQ(npParticleInitSubjectFactory(other.data(), unsigned(other.size())), 1u);
    EXPECT_EQ(npParticleInitFKeyFactory(other.data(), unsigned(other.size())), 1u);
    EXPECT_EQ(npInitTextureLibrary(pools.context, other.data(), unsigned(other.size())), 1u);
    const npSYSTEMDESC desc = {1};
    npSYSTEM* s = nullptr;
    // The description is a good one: the next test sees the same one accepted when no system
    // exists yet.
    EXPECT_EQ(npInitSystem(nullptr, &desc, other.data(), unsigned(other.size()), &s), 1u);
    EXPECT_EQ(NpPools::Stats().components, 4u);
}

TEST(npPool, SystemRefusesASmallBufferAndNoContexts)
{
    // No NpPools here, since its system would make each npInitSystem below answer 1 whatever its
    // arguments.
    std::vector<unsigned char> buf(npSystemBufferSize(1));
    npSYSTEM* s = nullptr;
    const npSYSTEMDESC none = {0}, one = {1};
    // One byte short of the size asked for; this has its own code, apart from the 1 for zero
    // contexts.
    EXPECT_EQ(npInitSystem(nullptr, &one, buf.data(), unsigned(buf.size() - 1), &s), 8u);
    EXPECT_EQ(npInitSystem(nullptr, &none, buf.data(), unsigned(buf.size()), &s), 1u);
    // Also shows that the two refusals left no half-initialised system behind.
    ASSERT_EQ(npInitSystem(nullptr, &one, buf.data(), unsigned(buf.size()), &s), 0u);
    npCONTEXT *a = nullptr, *b = nullptr;
    EXPECT_EQ(npCreateContext(s, nullptr, &a), 0u);
    // A second create on a system of one context succeeds and hands back the first context.
    EXPECT_EQ(npCreateContext(s, nullptr, &b), 0u);
    EXPECT_EQ(a, b);
    // The system must be closed here, or the next test's pools would meet one already set up.
    npExitSystem(s);
    EXPECT_EQ(npCreateContext(s, nullptr, &a), 9u);
}

TEST(npPool, ComponentsAndSubjectsRunOutAndComeBack)
{
    NpPools pools(3, 2, 16);
    npPARTICLECOMPONENT* c[4] = {};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(npParticleCreateComponent(&c[i]), 0u);
    EXPECT_EQ(npParticleCreateComponent(&c[3]), 9u);
    // A nonzero value, so that the clearing on release can be seen.
    c[0]->Attr.m_nLifespan = 77;
    npParticleReleaseComponent(c[0]);
    EXPECT_EQ(c[0]->Attr.m_nLifespan, 0);   // cleared when returned
    ASSERT_EQ(npParticleCreateComponent(&c[3]), 0u);
    // All other components are still out, so the one released is the only one that can come back.
    EXPECT_EQ(c[3], c[0]);

    npPARTICLESUBJECT* s[3] = {};
    ASSERT_EQ(npParticleCreateSubject(&s[0]), 0u);
    ASSERT_EQ(npParticleCreateSubject(&s[1]), 0u);
    EXPECT_EQ(npParticleCreateSubject(&s[2]), 9u);
    npParticleReleaseSubject(s[1]);
    EXPECT_EQ(NpPools::Stats().subjectsFree, 1u);
    EXPECT_EQ(NpPools::Stats().frameEmitsFree, 2u);
}

// Keys A..E adjacent: a curve's run must be contiguous.
TEST(npPool, KeyRunsAreContiguous)
{
    // Exactly five keys, so the first allocation takes the whole pool and A + 3 and A + 4 are D
    // and E.
    NpPools pools(4, 4, 5);
    npPARTICLEFKEY *all = nullptr, *run = nullptr;
    ASSERT_EQ(npParticleAllocFKeys(&all, 5), 0u);
    npPARTICLEFKEY* const A = all;
    npPARTICLEFKEY* const D = A + 3;
    // Free all but D: A, B, C and E are free.
    D->m_pNext = nullptr;
    // Freeing follows m_pNext, so the chain is cut after C, and above after D; otherwise freeing A
    // would return D and E as well.
    A[2].m_pNext = nullptr;
    npParticleFreeFKeys(A);
    npParticleFreeFKeys(A + 4);
    EXPECT_EQ(NpPools::Stats().keysInUse, 1u);
    // Four keys are free, but the longest run is A to C, so four together cannot be had.
    EXPECT_EQ(npParticleAllocFKeys(&run, 4), 1u);
    ASSERT_EQ(npParticleAllocFKeys(&run, 3), 0u);
    EXPECT_EQ(run, A);
    EXPECT_EQ(run[0].m_pNext, &run[1]);
    EXPECT_EQ(run[2].m_pNext, nullptr);
    npParticleFreeFKeys(run);
    npParticleFreeFKeys(D);
    // With D back all five are free; taking A to D leaves only E for the curve below.
    ASSERT_EQ(npParticleAllocFKeys(&run, 4), 0u);
    EXPECT_EQ(run, A);
    npPARTICLEFCURVE curve = {};
    EXPECT_EQ(npParticleCreateFCurveFkey(&curve, 0), 0u);
    EXPECT_EQ(curve.m_pKeyFrames, nullptr);
    EXPECT_EQ(npParticleCreateFCurveFkey(&curve, 2), 1u);   // only E is left
    EXPECT_EQ(curve.m_nKeys, 0u);
    ASSERT_EQ(npParticleCreateFCurveFkey(&curve, 1), 0u);
    EXPECT_EQ(curve.m_pKeyFrames, A + 4);
    npParticleReleaseFCurveFkey(&curve);
    EXPECT_EQ(curve.m_nKeys, 0u);
    // The run A to D is still held; only the curve's key E went back.
    EXPECT_EQ(NpPools::Stats().keysInUse, 4u);
}

TEST(npPool, TextureReferencesAndRelease)
{
    NpPools pools(4, 4, 4, 2);
    npTEXTURE *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_EQ(npCreateTextureFromRef(pools.context, nullptr, &a), 0u);
    ASSERT_EQ(npCreateTextureFromRef(pools.context, nullptr, &b), 0u);
    EXPECT_EQ(npCreateTextureFromRef(pools.context, nullptr, &c), 9u);
    EXPECT_EQ(a->Object.m_nType, 3u);
    EXPECT_EQ(pools.context->m_pTextureList, b);   // newest first
    // The count is set by hand: one release lowers it to 1 and the record stays taken, so the next
    // create still finds no room.
    a->Object.m_nRefs = 2;
    npReleaseTexture(pools.context, a);
    EXPECT_EQ(a->Object.m_nRefs, 1);
    EXPECT_EQ(npCreateTextureFromRef(pools.context, nullptr, &c), 9u);
    npDestroyTexture(pools.context, a);   // whatever its references
    npDestroyTexture(pools.context, a);   // not in use any more: nothing
    npReleaseTexture(pools.context, a);   // nor here: the count stays
    EXPECT_EQ(a->Object.m_nRefs, 1);
    EXPECT_EQ(pools.context->m_pTextureList, b);
    // The list was b, then a; destroying a must also clear b's link to it.
    EXPECT_EQ(b->m_pNext, nullptr);
    ASSERT_EQ(npCreateTextureFromRef(pools.context, nullptr, &c), 0u);
    EXPECT_EQ(c, a);
    // The record was left with a count of 1, so creation has to reset it.
    EXPECT_EQ(c->Object.m_nRefs, 0);
}

TEST(npPool, PushPutsFirstAndPopUnlinks)
{
    npPARTICLENODE parent = {}, a = {}, b = {}, stray = {};
    npParticlePushNode(&parent, &a);
    npParticlePushNode(&parent, &b);
    EXPECT_EQ(parent.m_pChild, &b);
    EXPECT_EQ(b.m_pSibling, &a);
    npParticlePopNode(&a);
    EXPECT_EQ(b.m_pSibling, nullptr);
    EXPECT_EQ(a.m_pParent, nullptr);
    stray.m_pParent = &parent;   // claims a parent that does not list it
    // Pop looks for the node among its parent's children and, not finding it, changes nothing, not
    // even m_pParent.
    npParticlePopNode(&stray);
    EXPECT_EQ(stray.m_pParent, &parent);
}

TEST(npPool, ContextMatrixSlotsAndVectors)
{
    NpPools pools;
    float m[16];
    // Sixteen different values, so that a swapped or transposed element would show.
    for (int i = 0; i < 16; ++i) m[i] = float(i);
    EXPECT_EQ(npSetTransformFMATRIX(pools.context, 2, m), 0u);
    EXPECT_EQ(memcmp(pools.context->m_matPallet[2].m, m, sizeof(m)), 0);
    // With a nonzero result already held by the context, the same good matrix is refused with 6.
    pools.context->m_hResult = 0x502;
    EXPECT_EQ(npSetTransformFMATRIX(pools.context, 1, m), 6u);

    npFVEC3 zero = {0, 0, 0};
    npNormalizeFVEC3(&zero, &zero);
    EXPECT_EQ(zero.x, 0.0f);
    // Length 5, so 3 / 5 and 4 / 5; output and input are the same vector.
    npFVEC3 v = {0, 3, 4};
    npNormalizeFVEC3(&v, &v);
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    npFVEC3 x = {1, 0, 0}, y = {0, 1, 0}, z;
    npCrossFVEC3(&z, &x, &y);
    EXPECT_EQ(z.z, 1.0f);
    // The result overwrites an operand, so it must be worked out before it is stored: with x.x
    // already set to 0, z = x.x * y.y - x.y * y.x would give 0, not 1.
    npCrossFVEC3(&x, &y, nullptr);   // x = x cross y
    EXPECT_EQ(x.z, 1.0f);
}

#if PX_DEBUG
TEST(npPoolDeathTest, NormalizingAZeroVectorStops)
{
    npFVEC4 v = {0, 0, 0, 0};
    // EXPECT_DEATH matches only stderr, so the child process first points stdout there to have
    // messages printed on either stream seen. Unlike npNormalizeFVEC3, this function stops on a
    // zero length.
    EXPECT_DEATH((dup2(2, 1), npNormalizeFVEC4(&v, &v)), "len != 0 && \"Usage error.\"");
    npFVEC2 w = {0, 0};
    EXPECT_DEATH((dup2(2, 1), npNormalizeFVEC2(nullptr, &w)), "Argument's error");
}
#endif
