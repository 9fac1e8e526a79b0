// The emitter-file reader against files from the writer: layouts by version,
// block kinds, blend factors, inheritance, the left-handed mirror, and every
// refusal leaving the pools as they were.
#include "NpPools.h"

#include <GL/gl.h>

using namespace tpc;

namespace {

// Wraps one node as the root's only child, which is what FirstQuad relies on. The node is taken by
// value and moved in, so a caller can go on using its own copy.
File OneQuad(Node q, uint32_t version = 121)
{
    File f;
    f.version = version;
    f.children.push_back(std::move(q));
    return f;
}

// The cast holds only when the first child really is a quad, whose node is its first member; the
// type is not checked. Callers must have checked root for null, and the reference is dead once the
// tree is freed.
const npPARTICLEQUAD& FirstQuad(const npPARTICLEEMITCYCLE* root)
{
    return *reinterpret_cast<const npPARTICLEQUAD*>(root->Node.m_pChild);
}

}  // namespace

TEST(npUtilTpc, BuildsTheTreeInFileOrder)
{
    NpPools pools;
    Node emitter;
    emitter.quad = false;
    emitter.lifespan = 10;
    emitter.liferange = 2;
    // In order: kind, cycles, rate, length, interval, range. Length 5.9 and interval 2.2 have
    // fractions to show that they are cut to whole frames before the factor of 100 is applied: 5.9
    // gives 500, not 590.
    emitter.cycle = Cycle{1, 3, 4, 5.9f, 2.2f, 1.0f, true, true, {}};
    Node a, b;
    // Different priorities tell the two otherwise equal quads apart, so the sibling order can be
    // checked.
    a.priority = 1;
    b.priority = 2;
    emitter.children = {a, b};
    File f;
    f.flags = kSortDistance | 0x2;   // an unlisted bit is dropped
    f.translate = {5, {}};
    f.children = {emitter, a};
    npPARTICLEEMITCYCLE* root = NpPools::Load(f);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Node.Object.m_nState, npSTATE(NP_ATTR_SORT_DISTANCE));
    EXPECT_EQ(root->Scale.Style.Fixed.m_vecInitial.w, 1.0f);
    EXPECT_EQ(NpPools::Children(root->Node), 2);
    const auto* e = reinterpret_cast<const npPARTICLEATTRIBUTE*>(root->Node.m_pChild);
    EXPECT_EQ(e->Node.Object.m_nType, npSTATE(NP_NODE_EMITTER));
    EXPECT_EQ(e->m_nLifespan, 1000);
    EXPECT_EQ(e->m_nLiferange, 200);
    EXPECT_EQ(e->Cycle.m_nCycle, 3);
    EXPECT_EQ(e->Cycle.m_nRate, 4);
    EXPECT_EQ(e->Cycle.m_nLength, 500);   // whole frames times the factor
    EXPECT_EQ(e->Cycle.Style.Constant.m_nInterval, 200);
    EXPECT_EQ(e->Cycle.Style.Constant.m_nRange, 100);
    EXPECT_EQ(e->Cycle.Style.Constant.m_bEach, 1u);
    ASSERT_EQ(NpPools::Children(e->Node), 2);
    EXPECT_EQ(reinterpret_cast<const npPARTICLEQUAD*>(e->Node.m_pChild)->m_nPriority, 1u);
    EXPECT_EQ(reinterpret_cast<const npPARTICLEQUAD*>(e->Node.m_pChild->m_pSibling)->m_nPriority, 2u);
    // Five taken: the root, the emitter, its two quads and the quad beside it.
    EXPECT_EQ(NpPools::Stats().componentsFree, 64u - 5u);
    // Freeing the root gives back the whole tree, children included.
    NpPools::Free(root);
    EXPECT_EQ(NpPools::Stats().componentsFree, 64u);
}

TEST(npUtilTpc, GravityWordsFromVersionFiveExtraFlagsFromFourAndPriorityFromTwo)
{
    NpPools pools;
    Node q;
    q.gravity = 2.5f;
    q.priority = 9;
    q.extraFlags = 0x10 | 0x20;   // 0x20 means nothing
    // Each version is read from a file written in that same version, so a word read too early or
    // too late would also shift the fields after it.
    for (uint32_t version : {1u, 2u, 3u, 4u, 5u}) {
        npPARTICLEEMITCYCLE* root = NpPools::Load(OneQuad(q, version));
        ASSERT_NE(root, nullptr) << version;
        const npPARTICLEQUAD& got = FirstQuad(root);
        EXPECT_EQ(got.m_nPriority, version > 1 ? 9u : 0u) << version;
        // Gravity is stored as a pull downwards, so 2.5 becomes an acceleration of -2.5 in y.
        // Without the word there is neither a value nor the acceleration flag.
        EXPECT_EQ(got.Attr.m_vecAccel.y, version > 4 ? -2.5f : 0.0f) << version;
        EXPECT_EQ((got.Attr.Node.Object.m_nState & NP_ATTR_ACCELERATION) != 0, version > 4) << version;
        // The extra flags word comes with version 4.
        EXPECT_EQ(got.Attr.Node.Object.m_nState & ~npSTATE(NP_ATTR_ACCELERATION),
                  npSTATE(NP_ATTR_MORTAL) | (version > 3 ? npSTATE(NP_ATTR_ADD_PARENT_ROLL) : 0))
            << version;
        NpPools::Free(root);
    }
    // Checks the writer by itself: version 5 adds just one four-byte word to version 4, the
    // gravity.
    EXPECT_EQ(tpc::Write(OneQuad(q, 5)).size(), tpc::Write(OneQuad(q, 4)).size() + 4);
}

TEST(npUtilTpc, BlocksByKind)
{
    NpPools pools;
    Node q;
    q.flags = kMortal | kTextured | kTransparency;
    // Each cut is a texture number, then u, v, width and height. The quad takes its texture, 3,
    // from the first cut.
    q.cuts = {Cut{3, 0, 0, 0.25f, 0.5f}, Cut{4, 0.25f, 0, 0.25f, 0.5f}, Cut{5, 0.5f, 0.5f, 0.5f, 0.5f}};
    q.translate = Block::Curve({0, 0, 0, 0}, {{7, 8, 9, 0}});   // one key: a fixed value
    q.rotate = Block::Curve({1, 2, 3, 0}, {});                  // no key: still one key's room
    // The last argument asks for times as ratios: the key at 100, the curve's end, is expected at
    // 1.0.
    q.scale = Block::Curve({0, 0, 0, 0}, {{0, 0, 0, 0}, {10, 0, 0, 100}}, true);
    q.color[0] = Block::Fixed({200, 100, 50, 0.5f});
    q.color[1] = Block::Null();
    q.color[2] = Block::Skipped(63);
    // 63 is accepted and leaves a fixed value in the block; the refusal cases below show 64 turned
    // away.
    q.color[3] = Block::Velocity({1, 2, 3, 4}, {0, 0, 0, 9});
    // Each pair is a cut index and how many frames it is shown. Expected are two curves, one for
    // each of two opposite corners of the cut.
    q.texcoord = Block::CutSequence(2, {{0, 2}, {1, 3}, {2, 4}});
    q.alpha = Block::Fixed({0.5f, 0, 0, 0.5f}, {0.25f, 0, 0, 0.25f});
    npPARTICLEEMITCYCLE* root = NpPools::Load(OneQuad(q));
    ASSERT_NE(root, nullptr);
    const npPARTICLEQUAD& got = FirstQuad(root);
    EXPECT_EQ(got.Attr.Translate.Object.m_nType, npSTATE(NP_STYLE_FIXED));
    EXPECT_EQ(got.Attr.Translate.Style.Fixed.m_vecInitial.y, 8.0f);
    EXPECT_EQ(got.Attr.Rotate.Object.m_nType, npSTATE(NP_STYLE_FIXED));
    ASSERT_EQ(got.Attr.Scale.Object.m_nType, npSTATE(NP_STYLE_FCURVE));
    EXPECT_EQ(got.Attr.Scale.Style.FCurve.m_nConfig, npCurveConfig(1, 0xFF, 1, 0));
    EXPECT_EQ(got.Attr.Scale.Style.FCurve.m_pKeyFrames[1].Unit.m_fRatio, 1.0f);
    EXPECT_EQ(got.Color[0].Style.Fixed.m_vecInitial.w, 127.5f);   // fixed colour alpha 0..1 becomes 0..255
    // A null colour block still yields a full alpha of 255.
    EXPECT_EQ(got.Color[1].Style.Fixed.m_vecInitial.w, 255.0f);
    EXPECT_EQ(got.Color[2].Object.m_nType, npSTATE(NP_STYLE_FIXED));
    EXPECT_EQ(got.Color[3].Style.Velocity.m_vecInitial.w, 4.0f);   // not scaled
    // The transparency block is a plain block: nothing of it is scaled.
    ASSERT_EQ(got.Alpha.Object.m_nType, npSTATE(NP_STYLE_FIXED));
    EXPECT_EQ(got.Alpha.Style.Fixed.m_vecInitial.x, 0.5f);
    EXPECT_EQ(got.Alpha.Style.Fixed.m_vecInitial.w, 0.5f);
    EXPECT_EQ(got.Alpha.Style.Fixed.m_vecRange.w, 0.25f);
    EXPECT_EQ(got.m_nTexture, 3u);
    ASSERT_EQ(got.TexCoord[0].Object.m_nType, npSTATE(NP_STYLE_FCURVE));
    const npPARTICLEFCURVE& c0 = got.TexCoord[0].Style.FCurve;
    const npPARTICLEFCURVE& c1 = got.TexCoord[1].Style.FCurve;
    ASSERT_EQ(c0.m_nKeys, 4u);
    EXPECT_EQ(c0.m_nConfig, npCurveConfig(0, 0xFF, 0, 2));
    // Running sums of the durations 2, 3 and 4 times the factor 100: 0, 200, 200 + 300 = 500, 500
    // + 400 = 900. The fourth key only closes the sequence, which is why three cuts need four
    // keys.
    const npS32 times[4] = {0, 200, 500, 900};
    for (int j = 0; j < 4; ++j) EXPECT_EQ(c0.m_pKeyFrames[j].Unit.m_nFrame, times[j]) << j;
    EXPECT_EQ(c0.m_pKeyFrames[3].Style.m_vecFValue.x, 0.5f);   // repeats the third cut
    EXPECT_EQ(c1.m_pKeyFrames[1].Style.m_vecFValue.x, 0.5f);   // u + width of cut 1
    EXPECT_EQ(c1.m_pKeyFrames[1].Style.m_vecFValue.y, 0.5f);
    // Two keys for the scale and four for each texture corner. The translation with one key and
    // the rotation with none became fixed values and hold no keys.
    EXPECT_EQ(NpPools::Stats().keysInUse, 2u + 4u + 4u);
    NpPools::Free(root);
    EXPECT_EQ(NpPools::Stats().keysInUse, 0u);
}

TEST(npUtilTpc, ScrollAndBlendFactors)
{
    NpPools pools;
    Node q;
    q.flags = kMortal | kTextured;   // no transparency: opaque whatever the codes
    // With transparency set, code 1 on both sides would give GL_ONE twice, as the first pair below
    // shows, so GL_ZERO here proves that the flag decides.
    q.srcBlend = q.dstBlend = 1;
    q.cuts = {Cut{2, 0, 0, 1, 1}};
    // The scroll block names texture 7 while the only cut names 2; the block's number wins.
    q.texcoord = Block::Scroll(0.1f, 0.2f, 0.5f, 0.25f, 0.01f, 0.02f, 7);
    npPARTICLEEMITCYCLE* root = NpPools::Load(OneQuad(q));
    ASSERT_NE(root, nullptr);
    const npPARTICLEQUAD& got = FirstQuad(root);
    EXPECT_EQ(got.m_nSrcBlend, npU32(GL_ONE));
    EXPECT_EQ(got.m_nDstBlend, npU32(GL_ZERO));
    EXPECT_EQ(got.m_nTexture, 7u);
    // The second corner starts at u + width, 0.1 + 0.5; the speed below is taken as it stands,
    // without the frame factor.
    EXPECT_EQ(got.TexCoord[1].Style.Velocity.m_vecInitial.x, 0.6f);
    EXPECT_EQ(got.TexCoord[1].Style.Velocity.m_vecVelocity.y, 0.02f);
    NpPools::Free(root);

    struct Pair { uint32_t src, dst; npU32 glSrc, glDst; };
    // Codes 1 to 9 and the GL factors expected for them; 8 and 9 both end as GL_ZERO. Most codes
    // are tried on one side only, the side where the factor makes sense.
    for (const Pair& p : {Pair{1, 1, GL_ONE, GL_ONE}, Pair{2, 3, GL_DST_COLOR, GL_ONE_MINUS_SRC_COLOR},
                          Pair{4, 5, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, Pair{6, 7, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA},
                          Pair{9, 8, GL_ZERO, GL_ZERO}}) {
        Node t;
        t.flags = kMortal | kTransparency;
        t.srcBlend = p.src;
        t.dstBlend = p.dst;
        npPARTICLEEMITCYCLE* r = NpPools::Load(OneQuad(t));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(FirstQuad(r).m_nSrcBlend, p.glSrc) << p.src;
        EXPECT_EQ(FirstQuad(r).m_nDstBlend, p.glDst) << p.dst;
        NpPools::Free(r);
    }
}

TEST(npUtilTpc, LegacyInheritanceAndLeftHandedMirror)
{
    NpPools pools;
    // Three flag mixes whose meaning in version 120 differs from their plain bits. Scale
    // inheritance alone is dropped, while an unrelated flag such as follow survives. Rotation
    // inheritance brings scale with it and overrides at-emission. At-emission alone turns on all
    // three.
    Node none, rot, emission;
    none.flags = kMortal | kInheritScale | kFollow;
    rot.flags = kMortal | kInheritRot | kAtEmission;
    emission.flags = kMortal | kAtEmission;
    File f;
    f.version = 120;
    f.children = {none, rot, emission};
    npPARTICLEEMITCYCLE* root = NpPools::Load(f);
    ASSERT_NE(root, nullptr);
    const npPARTICLENODE* n = root->Node.m_pChild;
    // Masking with these three bits keeps other state, such as the mortal flag, out of the
    // comparisons.
    constexpr npSTATE inherit = NP_ATTR_INHERIT_ROT | NP_ATTR_INHERIT_SCALE | NP_ATTR_AT_EMISSION;
    EXPECT_EQ(n->Object.m_nState & (inherit | NP_ATTR_FOLLOW), npSTATE(NP_ATTR_FOLLOW));
    EXPECT_EQ(n->m_pSibling->Object.m_nState & inherit, npSTATE(NP_ATTR_INHERIT_ROT | NP_ATTR_INHERIT_SCALE));
    EXPECT_EQ(n->m_pSibling->m_pSibling->Object.m_nState & inherit, inherit);
    NpPools::Free(root);

    Node q;
    // Mirroring negates x of positions and of their velocities, so 1 and 4 become -1 and -4 while
    // y stays 5. For rotations it is the other way about: the angle about x stays 10 and the one
    // about y turns from 20 to -20.
    q.translate = Block::Velocity({1, 2, 3, 0}, {4, 5, 6, 0});
    q.rotate = Block::Fixed({10, 20, 30, 0});
    File lh = OneQuad(q);
    lh.translate = {2, {7, 8, 9, 1}};
    npPARTICLEEMITCYCLE* m = NpPools::Load(lh, NP_TPC_LEFT_HANDED);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Translate.Style.Fixed.m_vecInitial.x, -7.0f);
    const npPARTICLEQUAD& got = FirstQuad(m);
    EXPECT_EQ(got.Attr.Translate.Style.Velocity.m_vecInitial.x, -1.0f);
    EXPECT_EQ(got.Attr.Translate.Style.Velocity.m_vecVelocity.x, -4.0f);
    EXPECT_EQ(got.Attr.Translate.Style.Velocity.m_vecVelocity.y, 5.0f);
    EXPECT_EQ(got.Attr.Rotate.Style.Fixed.m_vecInitial.x, 10.0f);
    EXPECT_EQ(got.Attr.Rotate.Style.Fixed.m_vecInitial.y, -20.0f);
    EXPECT_EQ(got.Vertex[0].Style.Fixed.m_vecInitial.x, 0.5f);   // corners of a plain quad mirror too
    NpPools::Free(m);
    Node bad;
    bad.translate = Block::Null();   // kinds other than 1, 2, 9 for translations
    EXPECT_EQ(NpPools::Load(OneQuad(bad), NP_TPC_LEFT_HANDED), nullptr);
}

// Every refusal returns 0 and leaves the pools as they were.
struct BadTpc {
    // Names the case in failure output; it is a string literal, so copying the struct is harmless
    // to it.
    const char* what;
    File        file;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadTpc's namespace;
// without it a failing case is printed as raw bytes.
void PrintTo(const BadTpc& c, std::ostream* os) { *os << c.what; }

// Holds no state of its own: each case builds fresh pools in the test body.
class npUtilTpcBad : public ::testing::TestWithParam<BadTpc> {};

TEST_P(npUtilTpcBad, IsRefusedAndTakesNothing)
{
    // Small on purpose: two of the cases are refused only because they need more than 8 components
    // or 64 keys.
    NpPools pools(8, 8, 64);
    EXPECT_EQ(NpPools::Load(GetParam().file), nullptr) << GetParam().what;
    const npPOOLSTATS s = NpPools::Stats();
    // Both counts matter, since a tree given up halfway may have taken components as well as keys.
    EXPECT_EQ(s.componentsFree, 8u);
    EXPECT_EQ(s.keysInUse, 0u);
}

namespace {
// Puts the edited quad last, inside an emitter that follows a good quad, so a reader that builds
// as it goes has already taken components when it meets the fault. The plain function pointer
// means that edit can only be a lambda without captures.
File With(void (*edit)(Node&))
{
    Node q;
    q.flags = kMortal | kTextured | kTransparency;
    q.cuts = {Cut{}};
    q.alpha = Block::Curve({1, 0, 0, 0}, {{1, 0, 0, 0}, {0, 0, 0, 100}});
    // Comes after the defaults so that it can replace any of them; left alone, they make a file
    // that loads.
    edit(q);
    File f;
    Node e;
    e.quad = false;
    e.children = {q};
    f.children = {Node{}, e};
    return f;
}
// Item kinds 2 and 5 load in the tests above; 3 does not.
File RootKind()
{
    File f;
    f.rotate = {3, {}};
    return f;
}
// Nine children and the root need ten components, and the pool has 8.
File TooManyComponents()
{
    File f;
    for (int i = 0; i < 9; ++i) f.children.push_back(Node{});
    return f;
}
}  // namespace

// Each case breaks one rule in a file that is otherwise good. Several sit right at a limit: with
// the single cut from With, index 1 is the first out of range, and a skipped block of 64 is one
// more than the 63 accepted above. The key pool case asks for 65 keys from a pool of 64. The cases
// are built during static initialisation, before any pool exists, so the helpers they call must
// not touch the pools.
INSTANTIATE_TEST_SUITE_P(
    Cases, npUtilTpcBad,
    ::testing::Values(BadTpc{"root item kind", RootKind()},
                      BadTpc{"block kind 7", With([](Node& q) { q.scale = Block::Raw(7, {}); })},
                      BadTpc{"block kind 0", With([](Node& q) { q.color[2] = Block::Raw(0, {}); })},
                      BadTpc{"cycle kind", With([](Node& q) { q.cycle.kind = 3; })},
                      BadTpc{"64 cuts", With([](Node& q) { q.cuts.assign(64, Cut{}); })},
                      BadTpc{"cut index", With([](Node& q) { q.texcoord = Block::CutSequence(0, {{1, 2}, {0, 2}}); })},
                      BadTpc{"scroll texture", With([](Node& q) { q.texcoord = Block::Scroll(0, 0, 1, 1, 0, 0, 32); })},
                      BadTpc{"interpolation", With([](Node& q) { q.scale = Block::Curve({}, {{1, 1, 1, 0}, {2, 2, 2, 100}}, true, {}, {}, {}, 2); })},
                      BadTpc{"kind 4 count", With([](Node& q) { q.rotate = Block::Skipped(64); })},
                      BadTpc{"sequence keys", With([](Node& q) { q.cycle = Cycle{2, 1, 1, 1, 0, 0, false, false, std::vector<std::array<float, 2>>(64, {1, 1})}; })},
                      BadTpc{"key pool", With([](Node& q) { q.scale = Block::Curve({}, std::vector<Vec4>(65, Vec4{1, 1, 1, 0})); })},
                      BadTpc{"cut sequence on a translation", With([](Node& q) { q.translate = Block::CutSequence(0, {{0, 1}}); })},
                      BadTpc{"component pool", TooManyComponents()}));

TEST(npUtilTpc, CutAndWrongMagicImagesAreRefused)
{
    NpPools pools(8, 8, 64);
    // The edit does nothing, so the image is a good one and only the cutting or the changed byte
    // can cause a refusal.
    tpc::Bytes bytes = tpc::Write(With([](Node&) {}));
    __NP_TPC_DESC desc = {NP_TPC_RIGHT_HANDED, 100};
    npPARTICLEEMITCYCLE* root = nullptr;
    // Starts at an empty image and stops short of the full size. The loader's result is the
    // reverse of the np calls': 0 is failure and 1 success.
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
        EXPECT_EQ(npUtilParticleLoadTpc(bytes.data(), unsigned(cut), &desc, &root), 0u) << cut;
    // The whole image needs four of the eight components, so it could not load if the refused
    // prefixes had kept many of them.
    ASSERT_EQ(npUtilParticleLoadTpc(bytes.data(), unsigned(bytes.size()), &desc, &root), 1u);
    NpPools::Free(root);
    // Spoils the first byte only; the size and everything after it are still right.
    bytes[0] = 'X';
    EXPECT_EQ(npUtilParticleLoadTpc(bytes.data(), unsigned(bytes.size()), &desc, &root), 0u);
    EXPECT_EQ(NpPools::Stats().componentsFree, 8u);
    EXPECT_EQ(NpPools::Stats().keysInUse, 0u);
}

TEST(npUtilTpc, TheFactorStaysInForceAndZeroKeepsIt)
{
    NpPools pools;
    Node q;
    q.lifespan = 3;
    tpc::Bytes bytes = tpc::Write(OneQuad(q));
    npPARTICLEEMITCYCLE* root = nullptr;
    // The second field is the factor applied to frame counts: a lifespan of 3 at 200 gives 600.
    __NP_TPC_DESC desc = {NP_TPC_RIGHT_HANDED, 200};
    ASSERT_EQ(npUtilParticleLoadTpc(bytes.data(), unsigned(bytes.size()), &desc, &root), 1u);
    EXPECT_EQ(FirstQuad(root).Attr.m_nLifespan, 600);
    NpPools::Free(root);
    // Zero means no change rather than a factor of zero: the lifespan is again 600, not 0, and the
    // getter still reports 200.
    desc.fps = 0;
    ASSERT_EQ(npUtilParticleLoadTpc(bytes.data(), unsigned(bytes.size()), &desc, &root), 1u);
    EXPECT_EQ(FirstQuad(root).Attr.m_nLifespan, 600);
    EXPECT_EQ(npUtilParticleGetFps(), 200u);
    NpPools::Free(root);
    // The factor outlives the call and the pools, so a last load puts 100 back for whatever runs
    // next in this process.
    desc.fps = 100;
    ASSERT_EQ(npUtilParticleLoadTpc(bytes.data(), unsigned(bytes.size()), &desc, &root), 1u);
    NpPools::Free(root);
}
