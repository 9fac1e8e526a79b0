// Posing a 60-node skeleton from a motion with mixed key kinds into a matrix
// palette, in nodes per second: the library's palette walk against a plain
// reference of the same maths in single precision (linear key search, std::sin/cos, full 4x4
// products T*Rz*Ry*Rx*S per node, world times inverse bind matrix), side by
// side in one run. The reference is checked against the library first.
#include "Matrix/qnMatrixPalette.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Must equal the number of nodes the Skeleton constructor adds: 1 + 9 + 12 + 12 + 6 + 10 + 10 =
// 60. The rotation channels, the palettes and the nodes/s counters are all sized by it.
constexpr int kNodes = 60;
constexpr int kKeys = 30;
constexpr Float kEnd = 120.0f;

// ---- the skeleton and its motion ------------------------------------------------
struct Skeleton {
    // obj and mot hold raw pointers into these vectors, so a Skeleton is built in place and not
    // copied: the pointers in a copy would still lead to the first one's storage.
    std::vector<QNS_NODE> nodes;
    QNS_OBJECT obj{};
    std::vector<QNS_SUBMOTION> subs;
    // The raw key bytes of each channel, at the same index as its entry in subs.
    std::vector<std::vector<Uint8>> keys;
    QNS_MOTION mot{};

    // Appends a node and returns its index. The parent must already be in the list, so a parent's
    // index is lower than its children's; Reference::Pose relies on this when it reads
    // world[n.iParent].
    Sint32 Add(Sint32 parent, QNS_VECTOR t)
    {
        QNS_NODE n{};
        const Sint32 idx = Sint32(nodes.size());
        n.iMatrix = Sint16(idx);
        n.iParent = Sint16(parent);
        n.iChild = n.iSibling = -1;
        n.Translation = t;
        n.Rotation = {idx * 97, idx * 53, -idx * 31};
        n.Scaling = {1, 1, 1};
        n.InvInitMtx = qngUnitMatrix;
        if (parent >= 0) {
            // A new child goes to the end of its parent's sibling list, so siblings stay in index
            // order: the root gets 1, 40, 50 and the chest (node 9) gets 10, 22, 34.
            Sint32 prev = nodes[parent].iChild;
            if (prev < 0) nodes[parent].iChild = Sint16(idx);
            else {
                while (nodes[prev].iSibling >= 0) prev = nodes[prev].iSibling;
                nodes[prev].iSibling = Sint16(idx);
            }
        }
        nodes.push_back(n);
        return idx;
    }

    // Adds n nodes, each the child of the one before, and returns the last; that index is what
    // further chains hang from.
    Sint32 Chain(Sint32 parent, int n, QNS_VECTOR step)
    {
        for (int i = 0; i < n; ++i) parent = Add(parent, step);
        return parent;
    }

    // Copies the keys as bytes, because the caller's vector dies at the end of its case block.
    // pKeyList stays null here and is filled in once all channels exist.
    template <class K> void Channel(Sint32 id, Uint32 fType, Uint32 kind, const std::vector<K>& k)
    {
        QNS_SUBMOTION s{};
        s.fType = fType;
        s.fIPType = kind | QNF_MOTIONTYPE_CLAMP;
        s.Id = id;
        s.StartFrame = s.StartKeyFrame = 0;
        s.EndFrame = s.EndKeyFrame = kEnd;
        s.nKeyFrame = Sint32(k.size());
        s.KeySize = Sint32(sizeof(K));
        subs.push_back(s);
        keys.emplace_back(reinterpret_cast<const Uint8*>(k.data()),
                          reinterpret_cast<const Uint8*>(k.data()) + k.size() * sizeof(K));
    }

    Skeleton()
    {
        const Sint32 root = Add(-1, {0, 1, 0});
        const Sint32 chest = Chain(root, 9, {0, 0.1f, 0});
        Chain(chest, 12, {0.1f, 0, 0});
        Chain(chest, 12, {-0.1f, 0, 0});
        Chain(chest, 6, {0, 0.05f, 0});
        Chain(root, 10, {0.05f, -0.1f, 0});
        Chain(root, 10, {-0.05f, -0.1f, 0});
        // bind pose
        std::vector<QNS_MATRIX> list(nodes.size());
        // Taken only after the last Add, since a push_back that grows the vector would move the
        // nodes and leave pNodeList dangling.
        obj.nNode = Sint32(nodes.size());
        obj.pNodeList = nodes.data();
        obj.nMtxPal = obj.nNode;
        qnCalcMatrixList(list.data(), &obj, nullptr);
        // The inverses are written into the same nodes obj points to. A palette matrix is the
        // posed world matrix times this inverse, so a node standing in its bind pose comes out as
        // about the identity.
        for (size_t i = 0; i < nodes.size(); ++i) qnInvertMatrix(&nodes[i].InvInitMtx, &list[i]);

        // Mixed key kinds: translation on the root, then by node Euler 32-bit,
        // quaternion slerp, 16-bit Euler slerp, or two single-axis channels
        // (Bezier and SI spline); every fifth node scales.
        const auto frame = [](int k) { return kEnd * Float(k) / Float(kKeys - 1); };
        std::vector<QNS_MOTION_KEY_FLOAT3> tk;
        for (int k = 0; k < kKeys; ++k) tk.push_back({frame(k), {0.1f * k, 1.0f + 0.01f * (k % 5), 0}});
        // Channels must be added in ascending node order, because Pose walks them with one forward
        // cursor. The root's translation therefore comes before the loop, which starts with node
        // 0's rotation.
        Channel(0, QNF_SUBMOTION_TRANSLATION_XYZ, QNF_SMOTIPTYPE_LINEAR, tk);
        for (Sint32 i = 0; i < kNodes; ++i) {
            switch (i % 4) {
            case 0: {
                std::vector<QNS_MOTION_KEY_ROTATION_XYZ> k;
                for (int j = 0; j < kKeys; ++j) k.push_back({frame(j), {j * 300 + i, -j * 200, j * 100 - i}});
                Channel(i, QNF_SUBMOTION_ROTATION_XYZ | QNF_SUBMOTION_ANGLE32, QNF_SMOTIPTYPE_LINEAR, k);
                break;
            }
            case 1: {
                std::vector<QNS_MOTION_KEY_QUATERNION> k;
                for (int j = 0; j < kKeys; ++j) {
                    QNS_QUATERNION q;
                    qnMakeRotateXYZQuaternion(&q, j * 250, i * 40 - j * 90, j * 120);
                    k.push_back({frame(j), q});
                }
                Channel(i, QNF_SUBMOTION_QUATERNION, QNF_SMOTIPTYPE_SLERP, k);
                break;
            }
            case 2: {
                std::vector<QNS_MOTION_KEY_ROTATION_XYZ_A16> k;
                // The 16-bit key truncates its frame to a whole number: key 1 at 4.14 becomes 4,
                // while the last stays at 120. Keys are about 4.14 frames apart, so no two of them
                // fall on the same frame.
                for (int j = 0; j < kKeys; ++j)
                    k.push_back({Sint16(frame(j)), {Angle16(j * 200), Angle16(i * 30), Angle16(-j * 150)}});
                Channel(i, QNF_SUBMOTION_ROTATION_XYZ | QNF_SUBMOTION_ANGLE16, QNF_SMOTIPTYPE_SLERP, k);
                break;
            }
            default: {
                std::vector<QNS_MOTION_KEY_ANGLE32_SI_SPLINE> kx;
                std::vector<QNS_MOTION_KEY_ANGLE32_BEZIER> ky;
                // The key spacing, 120 / 29 or about 4.14 frames. Bezier handles a third of it
                // long space the four frame control points evenly, so time runs linearly along the
                // curve, and their zero height makes the value ease in and out of each key.
                const Float d = kEnd / Float(kKeys - 1);
                for (int j = 0; j < kKeys; ++j) {
                    // The spline's slopes are in angle units per frame: 20 over a 4.14-frame
                    // segment is about 83 units, against a rise of 400 from key to key.
                    kx.push_back({frame(j), j * 400 - i, {20.0f, 20.0f}});
                    ky.push_back({frame(j), (j % 3) * 900, {{-d / 3, 0}, {d / 3, 0}}});
                }
                Channel(i, QNF_SUBMOTION_ROTATION_X | QNF_SUBMOTION_ANGLE32, QNF_SMOTIPTYPE_SISPLINE, kx);
                Channel(i, QNF_SUBMOTION_ROTATION_Y | QNF_SUBMOTION_ANGLE32, QNF_SMOTIPTYPE_BEZIER, ky);
                break;
            }
            }
            // Nodes 4, 9, 14 up to 59, twelve in all. Node 9 is the chest, so its scale also
            // reaches the three chains below it.
            if (i % 5 == 4) {
                std::vector<QNS_MOTION_KEY_FLOAT3> k;
                for (int j = 0; j < kKeys; ++j) k.push_back({frame(j), {1.0f + 0.01f * j, 1, 1.0f - 0.005f * j}});
                Channel(i, QNF_SUBMOTION_SCALING_XYZ, QNF_SMOTIPTYPE_CONSTANT, k);
            }
        }
        // Safe to take now that keys no longer grows.
        for (size_t i = 0; i < subs.size(); ++i) subs[i].pKeyList = keys[i].data();
        mot.fType = QNF_MOTIONTYPE_NODE | QNF_MOTIONTYPE_LOOP;
        mot.StartFrame = 0;
        mot.EndFrame = kEnd;
        mot.nSubmotion = Sint32(subs.size());
        mot.pSubmotion = subs.data();
    }
};

// ---- the plain reference ------------------------------------------------------------
struct M4 { float m[16]; };  // column-major like the library, single precision

// Returns a * b for column vectors, so b is applied first. Element (row, column) is at m[4 *
// column + row].
M4 Mul(const M4& a, const M4& b)
{
    M4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[4 * k + row] * b.m[4 * c + k];
            r.m[4 * c + row] = s;
        }
    return r;
}

M4 Identity()
{
    M4 r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
}

// Angles count 65536 units to a full turn, so 16384 gives pi / 2.
float Rad(double units) { return float(units * (2.0 * M_PI / 65536.0)); }

M4 RotX(float a) { M4 r = Identity(); r.m[5] = std::cos(a); r.m[6] = std::sin(a); r.m[9] = -std::sin(a); r.m[10] = std::cos(a); return r; }
M4 RotY(float a) { M4 r = Identity(); r.m[0] = std::cos(a); r.m[2] = -std::sin(a); r.m[8] = std::sin(a); r.m[10] = std::cos(a); return r; }
M4 RotZ(float a) { M4 r = Identity(); r.m[0] = std::cos(a); r.m[1] = std::sin(a); r.m[4] = -std::sin(a); r.m[5] = std::cos(a); return r; }

// Expects a unit quaternion; nothing here normalises it.
M4 FromQuat(float x, float y, float z, float w)
{
    M4 r = Identity();
    r.m[0] = 1 - 2 * (y * y + z * z); r.m[4] = 2 * (x * y - w * z);     r.m[8] = 2 * (x * z + w * y);
    r.m[1] = 2 * (x * y + w * z);     r.m[5] = 1 - 2 * (x * x + z * z); r.m[9] = 2 * (y * z - w * x);
    r.m[2] = 2 * (x * z - w * y);     r.m[6] = 2 * (y * z + w * x);     r.m[10] = 1 - 2 * (x * x + y * y);
    return r;
}

struct Quat { float x, y, z, w; };

Quat EulerQuat(float ax, float ay, float az)  // Rz*Ry*Rx
{
    const float cx = std::cos(ax / 2), sx = std::sin(ax / 2), cy = std::cos(ay / 2), sy = std::sin(ay / 2);
    const float cz = std::cos(az / 2), sz = std::sin(az / 2);
    return {cz * cy * sx - sz * sy * cx, cz * sy * cx + sz * cy * sx, sz * cy * cx - cz * sy * sx,
            cz * cy * cx + sz * sy * sx};
}

Quat Slerp(Quat a, Quat b, float t)
{
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, so flipping one end when the dot product is negative takes
    // the shorter arc.
    if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
    float wa = 1 - t, wb = t;
    // Nearly equal ends keep the linear weights, since sin(th) would be close to zero as a
    // divisor. This also covers both ends being the same key, where the dot product is about 1.
    if (d < 0.9999f) {
        const float th = std::acos(d), s = std::sin(th);
        wa = std::sin((1 - t) * th) / s;
        wb = std::sin(t * th) / s;
    }
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

// Linear search for the segment; t is the weight of the later key.
template <class K> int Segment(const K* k, int n, double f, double* t)
{
    // Finds the last key whose frame is not after f; n must be at least 1. With keys 120 / 29
    // apart, f = 13.3 falls between key 3 (12.41) and key 4 (16.55), giving t of about 0.21.
    int i = 0;
    while (i + 1 < n && f >= double(k[i + 1].Frame)) ++i;
    // At or past the last key there is no later key to blend with, so t is 0 and callers must not
    // read k[i + 1].
    if (i == n - 1) { *t = 0; return i; }
    *t = (f - double(k[i].Frame)) / (double(k[i + 1].Frame) - double(k[i].Frame));
    return i;
}

// Cubic from p at s = 0 to q at s = 1. m0 and m1 are slopes per frame, and multiplying by the
// segment length d turns them into slopes per unit of s.
double Hermite(double p, double q, double d, double m0, double m1, double s)
{
    const double dq = q - p;
    m0 *= d;
    m1 *= d;
    return p + s * (s * (s * (m0 + m1 - 2 * dq) + (3 * dq - 2 * m0 - m1)) + m0);
}

double BezierValue(const QNS_MOTION_KEY_ANGLE32_BEZIER& a, const QNS_MOTION_KEY_ANGLE32_BEZIER& b, double f)
{
    // Bisection on the frame curve, then the value curve at that parameter.
    const double x0 = a.Frame, x1 = a.Frame + a.Bhandle.Out.x, x2 = b.Frame + b.Bhandle.In.x, x3 = b.Frame;
    const double y0 = a.Value, y1 = a.Value + a.Bhandle.Out.y, y2 = b.Value + b.Bhandle.In.y, y3 = b.Value;
    const auto bez = [](double p0, double p1, double p2, double p3, double t) {
        const double u = 1 - t;
        return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
    };
    double lo = 0, hi = 1;
    // Twenty halvings narrow the curve parameter to about a millionth of the segment. This needs a
    // frame curve that never runs backwards, as the evenly spaced handles ensure.
    for (int i = 0; i < 20; ++i) {
        const double mid = (lo + hi) / 2;
        (bez(x0, x1, x2, x3, mid) < f ? lo : hi) = mid;
    }
    return bez(y0, y1, y2, y3, (lo + hi) / 2);
}

struct Reference {
    // Held by reference, so the Skeleton must outlive this object.
    const Skeleton& sk;
    std::vector<M4> world;
    explicit Reference(const Skeleton& s) : sk(s), world(s.nodes.size()) {}

    // Fills pal, indexed by iMatrix, for one frame. Each node starts from its static transform,
    // its channels overwrite parts of that, and the result is chained onto the parent's world
    // matrix.
    void Pose(QNS_MATRIX* pal, Float frame)
    {
        Float G;
        // Looping is left to the library's own function, so the comparison does not test that step
        // independently.
        qnCalcMotionFrame(&G, sk.mot.fType, sk.mot.StartFrame, sk.mot.EndFrame, frame);
        const double f = G;
        size_t cursor = 0;  // channels are sorted by node, as the library relies on too
        for (size_t i = 0; i < sk.nodes.size(); ++i) {
            const QNS_NODE& n = sk.nodes[i];
            double t[3] = {n.Translation.x, n.Translation.y, n.Translation.z};
            double s[3] = {n.Scaling.x, n.Scaling.y, n.Scaling.z};
            // Node values are the defaults for what no channel drives: nodes with only X and Y
            // channels keep their static Z rotation.
            double e[3] = {double(n.Rotation.x), double(n.Rotation.y), double(n.Rotation.z)};
            bool quat = false;
            Quat q{};
            // The cursor stops at the first channel of another node. One out of order would hold
            // it there, and all later channels would be ignored.
            for (; cursor < sk.subs.size() && sk.subs[cursor].Id == Sint32(i); ++cursor) {
                const QNS_SUBMOTION& sm = sk.subs[cursor];
                double w;
                const Uint32 kind = sm.fIPType & QNF_SMOTIPTYPE_MASK;
                if (sm.fType == QNF_SUBMOTION_TRANSLATION_XYZ || sm.fType == QNF_SUBMOTION_SCALING_XYZ) {
                    const auto* k = static_cast<const QNS_MOTION_KEY_FLOAT3*>(sm.pKeyList);
                    const int j = Segment(k, sm.nKeyFrame, f, &w);
                    double* dst = sm.fType == QNF_SUBMOTION_TRANSLATION_XYZ ? t : s;
                    if (kind == QNF_SMOTIPTYPE_CONSTANT || j == sm.nKeyFrame - 1) w = 0;
                    const QNS_VECTOR& a = k[j].Value;
                    // The later key is read only when its weight is above 0, which keeps the index
                    // inside the array at the last key. The branches below do the same.
                    const QNS_VECTOR& b = k[j + (w > 0)].Value;
                    dst[0] = a.x + (b.x - a.x) * w;
                    dst[1] = a.y + (b.y - a.y) * w;
                    dst[2] = a.z + (b.z - a.z) * w;
                } else if (sm.fType == (QNF_SUBMOTION_ROTATION_XYZ | QNF_SUBMOTION_ANGLE32)) {
                    const auto* k = static_cast<const QNS_MOTION_KEY_ROTATION_XYZ*>(sm.pKeyList);
                    const int j = Segment(k, sm.nKeyFrame, f, &w);
                    const QNS_ROTATE_A32& a = k[j].Value;
                    const QNS_ROTATE_A32& b = k[j + (w > 0)].Value;
                    e[0] = a.x + (double(b.x) - a.x) * w;
                    e[1] = a.y + (double(b.y) - a.y) * w;
                    e[2] = a.z + (double(b.z) - a.z) * w;
                } else if (sm.fType == QNF_SUBMOTION_QUATERNION) {
                    const auto* k = static_cast<const QNS_MOTION_KEY_QUATERNION*>(sm.pKeyList);
                    const int j = Segment(k, sm.nKeyFrame, f, &w);
                    const QNS_QUATERNION& a = k[j].Value;
                    const QNS_QUATERNION& b = k[j + (w > 0)].Value;
                    q = Slerp({a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}, float(w));
                    quat = true;
                } else if (sm.fType == (QNF_SUBMOTION_ROTATION_XYZ | QNF_SUBMOTION_ANGLE16)) {
                    const auto* k = static_cast<const QNS_MOTION_KEY_ROTATION_XYZ_A16*>(sm.pKeyList);
                    const int j = Segment(k, sm.nKeyFrame, f, &w);
                    const QNS_ROTATE_A16& a = k[j].Value;
                    const QNS_ROTATE_A16& b = k[j + (w > 0)].Value;
                    // 16-bit Euler keys are turned into quaternions and slerped, unlike the 32-bit
                    // ones, whose angles are blended one by one.
                    q = Slerp(EulerQuat(Rad(a.x), Rad(a.y), Rad(a.z)), EulerQuat(Rad(b.x), Rad(b.y), Rad(b.z)), float(w));
                    quat = true;
                } else if (sm.fType == (QNF_SUBMOTION_ROTATION_X | QNF_SUBMOTION_ANGLE32)) {
                    const auto* k = static_cast<const QNS_MOTION_KEY_ANGLE32_SI_SPLINE*>(sm.pKeyList);
                    const int j = Segment(k, sm.nKeyFrame, f, &w);
                    e[0] = j == sm.nKeyFrame - 1
                               ? k[j].Value
                               : Hermite(k[j].Value, k[j + 1].Value, k[j + 1].Frame - k[j].Frame,
                                         k[j].Shandle.Out, k[j + 1].Shandle.In, w);
                } else if (sm.fType == (QNF_SUBMOTION_ROTATION_Y | QNF_SUBMOTION_ANGLE32)) {
                    const auto* k = static_cast<const QNS_MOTION_KEY_ANGLE32_BEZIER*>(sm.pKeyList);
                    const int j = Segment(k, sm.nKeyFrame, f, &w);
                    // Takes the frame itself rather than w, because the Bezier solves for its own
                    // parameter.
                    e[1] = j == sm.nKeyFrame - 1 ? k[j].Value : BezierValue(k[j], k[j + 1], f);
                }
            }
            M4 T = Identity();
            T.m[12] = float(t[0]); T.m[13] = float(t[1]); T.m[14] = float(t[2]);
            M4 S = Identity();
            S.m[0] = float(s[0]); S.m[5] = float(s[1]); S.m[10] = float(s[2]);
            const M4 R = quat ? FromQuat(q.x, q.y, q.z, q.w)
                              : Mul(RotZ(Rad(e[2])), Mul(RotY(Rad(e[1])), RotX(Rad(e[0]))));
            const M4 local = Mul(T, Mul(R, S));
            // The parent has a lower index, so its world matrix is already this frame's.
            world[i] = n.iParent >= 0 ? Mul(world[n.iParent], local) : local;
            M4 inv;
            for (int k = 0; k < 16; ++k) inv.m[k] = n.InvInitMtx.m[k];
            const M4 p = Mul(world[i], inv);
            for (int k = 0; k < 16; ++k) pal[n.iMatrix].m[k] = p.m[k];
        }
    }
};

// Steps from 0 up to 180 and starts again, so about a third of the frames lie past kEnd and go
// through the loop. The uneven step spreads the samples across the key segments.
Float NextFrame(Float f) { return f + 0.37f > kEnd * 1.5f ? 0.0f : f + 0.37f; }

void BM_qnPaletteMotion(benchmark::State& state)
{
    Skeleton sk;
    std::vector<QNS_MATRIX> pal(kNodes), stack(32);
    QNS_MATRIXSTACK mstk;
    // The longest path from the root has 1 + 9 + 12 = 22 nodes, below the 32 matrices given here.
    qnSetUpMatrixStack(&mstk, stack.data(), 32);
    Float frame = 0;
    for (auto _ : state) {
        qnCalcMatrixPaletteMotion(pal.data(), nullptr, &sk.obj, &sk.mot, frame, nullptr, &mstk, 0);
        benchmark::DoNotOptimize(pal.data());
        // Together with DoNotOptimize, this makes the compiler treat the palette as read, so its
        // writes are not dropped.
        benchmark::ClobberMemory();
        frame = NextFrame(frame);
    }
    state.counters["nodes/s"] = benchmark::Counter(double(state.iterations()) * kNodes, benchmark::Counter::kIsRate);
}

void BM_ReferencePalette(benchmark::State& state)
{
    Skeleton sk;
    Reference ref(sk);
    std::vector<QNS_MATRIX> pal(kNodes), lib(kNodes), stack(32);
    // The reference must compute the same palette before its time counts.
    QNS_MATRIXSTACK mstk;
    qnSetUpMatrixStack(&mstk, stack.data(), 32);
    // First key, two points inside segments, the last segment, and a frame past the end that must
    // loop.
    for (Float f : {0.0f, 13.3f, 61.7f, 119.0f, 150.0f}) {
        ref.Pose(pal.data(), f);
        qnCalcMatrixPaletteMotion(lib.data(), nullptr, &sk.obj, &sk.mot, f, nullptr, &mstk, 0);
        for (int i = 0; i < kNodes; ++i)
            for (int k = 0; k < 16; ++k)
                if (!(std::fabs(pal[i].m[k] - lib[i].m[k]) < 5e-3f)) {
                    // The negated test also rejects NaN. Returning before the timing loop means a
                    // reference that disagrees gets no figure.
                    state.SkipWithError("the reference disagrees with the library");
                    return;
                }
    }
    Float frame = 0;
    for (auto _ : state) {
        ref.Pose(pal.data(), frame);
        benchmark::DoNotOptimize(pal.data());
        benchmark::ClobberMemory();
        frame = NextFrame(frame);
    }
    state.counters["nodes/s"] = benchmark::Counter(double(state.iterations()) * kNodes, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_qnPaletteMotion);
// The agreement check runs only in this benchmark, so filtering it out also leaves out the check.
BENCHMARK(BM_ReferencePalette);
BENCHMARK_MAIN();
