// The CPU blend's vertex kernel and its once-a-vertex cache on their numbers
// (no GL): every component as the plain sum over all of a vertex's indices,
// bit for bit, and a cache that forgets the pose of the blend before.
#include "Draw/qnDebugDraw.h"
#include "Draw/qnVertexData.h"
#include "GL/qnGL.h"
#include "Math/qnMath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr Sint32 kVerts = 6;
constexpr Float kShortDir = 1.0f / 32767.5f;
constexpr Float kByteDir = 1.0f / 127.5f;

// A list of kVerts vertices: float positions, short normals, byte tangents,
// float binormals, n indices a vertex into 4 matrices and n - 1 weights.
struct List {
    std::vector<Float> pos, bin;
    std::vector<Sint16> nrm;
    std::vector<Sint8> tan;
    std::vector<Uint8> idx, wgt;
    qnVertexArrays a;
    QNS_MATRIX M[4], N[4];

    List(Sint32 n, const std::vector<Uint8>& weights)
        : pos(3 * kVerts), bin(3 * kVerts), nrm(3 * kVerts), tan(3 * kVerts), idx(size_t(n) * kVerts), wgt(weights)
    {
        for (Sint32 i = 0; i < 3 * kVerts; ++i) {
            pos[size_t(i)] = 0.37f * Float(i) - 2.1f;
            bin[size_t(i)] = Float(i % 5) * 0.2f - 0.4f;
            nrm[size_t(i)] = Sint16(i * 3001 - 20000);
            tan[size_t(i)] = Sint8(i * 13 - 100);
        }
        for (size_t i = 0; i < idx.size(); ++i) idx[i] = Uint8((i * 3 + 1) % 4);
        wgt.resize(size_t(n > 1 ? n - 1 : 0) * kVerts, 0);
        a.position = {reinterpret_cast<const Uint8*>(pos.data()), 3, GL_FLOAT, 12};
        a.normal = {reinterpret_cast<const Uint8*>(nrm.data()), 3, GL_SHORT, 6};
        a.tangent = {reinterpret_cast<const Uint8*>(tan.data()), 3, GL_BYTE, 3};
        a.binormal = {reinterpret_cast<const Uint8*>(bin.data()), 3, GL_FLOAT, 12};
        a.mtxidx = {idx.data(), n, GL_UNSIGNED_BYTE, n};
        a.weight = {wgt.data(), n - 1, GL_UNSIGNED_BYTE, n > 1 ? n - 1 : 0};
        Pose(0);
    }
    void Pose(Angle32 turn)
    {
        for (int m = 0; m < 4; ++m) {
            qnMakeRotateAxisMatrix(&M[m], 1.0f, Float(m), 0.5f, Angle32(m * 0x1234 + 0x321 + turn));
            M[m].m[12] = 0.3f * Float(m), M[m].m[13] = -1.7f, M[m].m[14] = Float(m) * Float(m);
            M[m].m[0] *= 1.5f;   // not a rotation alone: the normal matrix differs
            N[m] = qngUnitMatrix;
            qnInvertTransposeMatrix33(&N[m], &M[m]);
        }
    }
};

// The blend as a plain sum over every index of the vertex, weight 0 or not.
qnBlendedVertex Reference(const qnBlendInputs& in, Uint32 v)
{
    const qnVertexArrays& a = *in.a;
    QNS_VECTOR pos, nrm, tan, bin;
    a.position.Position(v, &pos);
    a.normal.Direction(v, &nrm, kShortDir, kByteDir);
    a.tangent.Direction(v, &tan, kShortDir, kByteDir);
    a.binormal.Direction(v, &bin, kShortDir, kByteDir);
    Float w[4];
    a.Weights(v, in.n, w);
    QNS_VECTOR sp{}, sn{}, st{}, sb{}, r;
    for (Sint32 j = 0; j < in.n; ++j) {
        const Uint8 mi = a.mtxidx.Byte(v, j);
        qnTransformVector(&r, &in.M[mi], &pos);
        qnScaleAddVector(&sp, &sp, &r, w[j]);
        const QNS_MATRIX& Nm = in.N[mi];
        if (in.frame) {
            const QNS_VECTOR z = {Nm.m[8], Nm.m[9], Nm.m[10]}, x = {Nm.m[0], Nm.m[1], Nm.m[2]},
                             y = {Nm.m[4], Nm.m[5], Nm.m[6]};
            qnScaleAddVector(&sn, &sn, &z, w[j]);
            qnScaleAddVector(&st, &st, &x, w[j]);
            qnScaleAddVector(&sb, &sb, &y, w[j]);
            continue;
        }
        qnTransformNormalVector(&r, &Nm, &nrm), qnScaleAddVector(&sn, &sn, &r, w[j]);
        qnTransformNormalVector(&r, &Nm, &tan), qnScaleAddVector(&st, &st, &r, w[j]);
        qnTransformNormalVector(&r, &Nm, &bin), qnScaleAddVector(&sb, &sb, &r, w[j]);
    }
    if (in.frame && in.negT) st = {-st.x, -st.y, -st.z};
    return {sp, sn, st, sb};
}

void ExpectSameBits(const qnBlendedVertex& got, const qnBlendedVertex& want, Uint32 v)
{
    EXPECT_EQ(std::memcmp(&got.pos, &want.pos, sizeof got.pos), 0) << "position of vertex " << v;
    EXPECT_EQ(std::memcmp(&got.nrm, &want.nrm, sizeof got.nrm), 0) << "normal of vertex " << v;
    EXPECT_EQ(std::memcmp(&got.tan, &want.tan, sizeof got.tan), 0) << "tangent of vertex " << v;
    EXPECT_EQ(std::memcmp(&got.bin, &want.bin, sizeof got.bin), 0) << "binormal of vertex " << v;
}

}  // namespace

TEST(qnBlendVertex, EveryComponentIsThePlainSumOverAllIndicesBitForBit)
{
    struct Case {
        const char* name;
        Sint32 n;
        std::vector<Uint8> weights;   // n - 1 a vertex
        bool frame, negT;
    } cases[] = {
        {"one index", 1, {}, false, false},
        {"two, the first full (the second weighs 0)", 2, {255, 255, 255, 255, 255, 255}, false, false},
        {"two, the first 0", 2, {0, 0, 0, 0, 0, 0}, false, false},
        {"two, mixed", 2, {0, 1, 128, 254, 255, 77}, false, false},
        {"three, zeros between", 3, {0, 200, 100, 0, 255, 0, 0, 0, 55, 200, 13, 13}, false, false},
        {"four, the last 0", 4, {85, 85, 85, 255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 0, 0, 0}, false, false},
        {"two, constant frame", 2, {255, 0, 100, 255, 30, 255}, true, false},
        {"two, constant frame, tangent negated", 2, {255, 0, 100, 255, 30, 255}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List l(c.n, c.weights);
        const qnBlendInputs in{&l.a, l.M, l.N, c.n, c.frame, c.negT};
        for (Uint32 v = 0; v < kVerts; ++v) {
            qnBlendedVertex got;
            qnBlendVertex(in, v, &got);
            const qnBlendedVertex want = Reference(in, v);
            ExpectSameBits(got, want, v);
        }
    }
}

TEST(qnBlendVertex, TheCacheBlendsEachVertexOnceAndForgetsTheBlendBefore)
{
    List l(2, {255, 0, 128, 255, 7, 255});
    const qnBlendInputs in{&l.a, l.M, l.N, 2, false, false};
    qnBlendCache cache;
    cache.Begin(kVerts);
    const qnBlendedVertex first = cache.Get(in, 3);
    ExpectSameBits(first, Reference(in, 3), 3);
    // A second look in the same blend gives the vertex kept, not a new blend.
    l.Pose(0x2000);
    ExpectSameBits(cache.Get(in, 3), first, 3);
    // The next blend (new matrices) blends it again.
    cache.Begin(kVerts);
    const qnBlendedVertex second = cache.Get(in, 3);
    ExpectSameBits(second, Reference(in, 3), 3);
    EXPECT_NE(std::memcmp(&first.pos, &second.pos, sizeof first.pos), 0);
    // A larger list after a smaller one: its vertices past the first list's
    // end are blended too.
    cache.Begin(2);
    cache.Begin(kVerts);
    for (Uint32 v = 0; v < kVerts; ++v) ExpectSameBits(cache.Get(in, v), Reference(in, v), v);
}
