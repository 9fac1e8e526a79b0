// One frame of a 101-cast sprite scene (a root, 10 children, 90 grandchildren;
// every cast animated in position, rotation, scale and colour, image faces with
// a pattern track), in casts per second: the player's NextFrame and CalcScene
// against a plain reference that evaluates the same keys by linear search and
// composes full 3x3 products parent × T × R × S per cast, then maps the four
// corners. The reference is checked against the player first.
#include "PtlWriter.h"
#include "ptl_player.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Pictrel;

namespace {

constexpr int kChildren = 10, kGrandChildren = 9;
constexpr int kCasts = 1 + kChildren + kChildren * kGrandChildren;
constexpr int32_t kEnd = 120;

// The same keys go into the written scene and into the plain reference, so both sides evaluate
// identical animation data.
struct Tracks {
    std::vector<PtlwKey> tx, ty, rot, sx, colour;
};

Tracks TracksOf(int i)
{
    Tracks t;
    // The factor runs from 1 to 7, so neighbouring casts move differently. Cast 9 gets 3: its x
    // keys are 3, 9, -3, 3 and it turns from 0 to 90 degrees. Position and scale end on their
    // starting values, so they do not jump when the frame wraps; rotation and colour do.
    const float s = float(i % 7) + 1;
    t.tx = {PtlwKeyF(0, s), PtlwKeyF(40, 3 * s), PtlwKeyF(80, -s), PtlwKeyF(kEnd, s)};
    t.ty = {PtlwKeyF(0, -s), PtlwKeyF(60, 2 * s), PtlwKeyF(kEnd, -s)};
    t.rot = {PtlwKeyF(0, 0, 3, 0.5f, 0.5f), PtlwKeyF(kEnd, 30 * s)};
    t.sx = {PtlwKeyF(0, 1), PtlwKeyF(60, 1.5f), PtlwKeyF(kEnd, 1)};
    t.colour = {PtlwKeyC(0, 255, 255, 255, 255), PtlwKeyC(kEnd, 255, 128, 64, 200)};
    return t;
}

struct Fixture {
    std::vector<uint8_t> sceneBytes, cropBytes;
    std::vector<int>     parent;   // plain reference: parent position, -1 root

    Fixture()
    {
        PtlwScene s;
        s.families.resize(1);
        PtlwFamily& fam = s.families[0];
        PtlwBank bank;
        bank.endFrame = kEnd;
        for (int i = 0; i < kCasts; ++i) {
            PtlwCast c;
            c.castid = c.matrixindex = i;
            c.attr = 0x1F;
            // Half of the 16 by 16 face set below, which puts the pivot at its centre. The
            // reference's corners at plus and minus 8 depend on this pair of values.
            c.pivot[0] = c.pivot[1] = 8;
            fam.casts.push_back(c);
            PtlwFace f;
            f.matrixindex = i;
            f.size[0] = f.size[1] = 16;
            f.patterns = {{1, 0}, {1, 1}};
            fam.faces.push_back(f);
            const Tracks t = TracksOf(i);
            PtlwMotion m;
            m.id = i;
            m.tracks[PT_TRACK_TRANS_X].keys = t.tx;
            m.tracks[PT_TRACK_TRANS_Y].keys = t.ty;
            m.tracks[PT_TRACK_ROTATE].keys = t.rot;
            m.tracks[PT_TRACK_SCALE_X].keys = t.sx;
            m.tracks[PT_TRACK_MATERIAL].keys = t.colour;
            m.tracks[PT_TRACK_PATTERN].keys = {PtlwKeyI(0, 0, 2), PtlwKeyI(60, 1, 2)};
            m.tracks[PT_TRACK_HIDE].keys = {PtlwKeyI(0, 0, 2)};
            bank.motions.push_back(m);
        }
        // Root 0; children 1..10 chained by next; each child's 9 grandchildren.
        parent.assign(kCasts, -1);
        fam.casts[0].child = 1;
        // Grandchildren are numbered after all the children: child 1 owns 11 to 19, child 2 owns
        // 20 to 28, and the last ends at 100. Parents thus always have a lower index than their
        // children, which Reference::Frame relies on.
        int next = 1 + kChildren;
        for (int c = 1; c <= kChildren; ++c) {
            parent[c] = 0;
            fam.casts[c].next = c < kChildren ? c + 1 : -1;
            fam.casts[c].child = next;
            for (int g = 0; g < kGrandChildren; ++g, ++next) {
                parent[next] = c;
                fam.casts[next].next = g + 1 < kGrandChildren ? next + 1 : -1;
            }
        }
        s.banks.push_back(bank);
        sceneBytes = PtlwWriteScene(s);
        PtlwCropTable crops;
        // Two crops, one for each half of the picture's diagonal. The pattern track switches from
        // the first to the second at frame 60, and the reference repeats that switch by hand.
        crops.pictures.push_back({1, "sprites", {{0, 0, 0, 0.5f, 0.5f}, {1, 0.5f, 0.5f, 1, 1}}});
        cropBytes = PtlwWriteCrops(crops);
    }
};

const Fixture& TheFixture()
{
    // Built once and kept for the whole run, so the byte buffers outlive every scene and crop
    // table constructed over them.
    static const Fixture f;
    return f;
}

// ---- plain reference --------------------------------------------------------------

struct M3 {
    float m[3][3];
};

// Row by column product for column vectors, with the translation in the third column; the
// right-hand matrix is applied to a point first.
M3 Mul(const M3& a, const M3& b)
{
    M3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

// Finds the first key later than the frame and blends from the key before it. Keys must be
// non-empty and in ascending order; frames outside them take the nearest end value. For cast 0's x
// at frame 50, the keys 3 at 40 and -1 at 80 give 3 - 4 * 10 / 40 = 2.
float Lerp(const std::vector<PtlwKey>& keys, float frame)
{
    for (size_t i = 0; i < keys.size(); ++i) {
        if (float(keys[i].frame) <= frame) continue;
        if (i == 0) break;
        float a, b;
        // The key stores its value as raw 32 bits, so the float is recovered by copying the bytes.
        std::memcpy(&a, &keys[i - 1].value, 4);
        std::memcpy(&b, &keys[i].value, 4);
        const float len = float(keys[i].frame - keys[i - 1].frame), d = frame - float(keys[i - 1].frame);
        if (keys[i - 1].type == 3) {
            // Cubic Hermite segment. Slopes are per frame, hence the scaling by the length, and
            // both come from the segment's first key. Cast 0's rotation at frame 60 has s = 0.5,
            // dv = 30 and m0 = m1 = 60, giving 30 - 22.5 + 7.5 = 15 degrees.
            const float s = d / len, dv = b - a, m0 = len * keys[i - 1].slope[0], m1 = len * keys[i - 1].slope[1];
            return a + s * m0 + s * s * (3 * dv - 2 * m0 - m1) + s * s * s * (-2 * dv + m0 + m1);
        }
        return a + (b - a) * d / len;
    }
    float v;
    std::memcpy(&v, &(frame < float(keys.front().frame) ? keys.front() : keys.back()).value, 4);
    return v;
}

struct Reference {
    std::vector<Tracks> tracks;
    std::vector<M3>     world;
    std::vector<float>  corners;   // 8 per cast
    std::vector<float>  colour;    // 4 per cast, inherited
    std::vector<float>  crop;      // 4 per cast
    float               frame = 0;

    Reference() : world(kCasts), corners(8 * kCasts), colour(4 * kCasts), crop(4 * kCasts)
    {
        for (int i = 0; i < kCasts; ++i) tracks.push_back(TracksOf(i));
    }

    void Frame(float step)
    {
        // Wraps into 0 up to but not including 120: 119 plus 2.5 becomes 1.5.
        frame = std::fmod(frame + step, float(kEnd));
        const auto& parent = TheFixture().parent;
        for (int i = 0; i < kCasts; ++i) {
            const Tracks& t = tracks[size_t(i)];
            const float a = Lerp(t.rot, frame) * 0.01745328f, c = std::cos(a), s = std::sin(a);
            const float sx = Lerp(t.sx, frame);
            const M3 T = {{{1, 0, Lerp(t.tx, frame)}, {0, 1, Lerp(t.ty, frame)}, {0, 0, 1}}};
            const M3 R = {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
            const M3 S = {{{sx, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
            const M3 local = Mul(Mul(T, R), S);
            // Reads the parent's matrix of this same frame, so casts must be visited with parents
            // first.
            world[size_t(i)] = parent[size_t(i)] < 0 ? local : Mul(world[size_t(parent[size_t(i)])], local);
            const M3& w = world[size_t(i)];
            const float pts[4][2] = {{-8, -8}, {8, -8}, {-8, 8}, {8, 8}};
            for (int k = 0; k < 4; ++k) {
                corners[size_t(8 * i + 2 * k)] = w.m[0][0] * pts[k][0] + w.m[0][1] * pts[k][1] + w.m[0][2];
                corners[size_t(8 * i + 2 * k + 1)] = w.m[1][0] * pts[k][0] + w.m[1][1] * pts[k][1] + w.m[1][2];
            }
            // Written out instead of read from the keys; it has to change together with the colour
            // track in TracksOf.
            const float own[4] = {255, 255 + (128 - 255) * frame / float(kEnd), 255 + (64 - 255) * frame / float(kEnd),
                                  255 + (200 - 255) * frame / float(kEnd)};
            for (int k = 0; k < 4; ++k) {
                const float up = parent[size_t(i)] < 0 ? 255 : colour[size_t(4 * parent[size_t(i)] + k)];
                // Rounds down twice, once for the cast's own value and once after scaling by the
                // parent. At frame 60 green is 191.5, cut to 191; the root keeps 191 and a child
                // gets 191 * 191 / 255, cut to 143.
                colour[size_t(4 * i + k)] = std::floor(std::floor(own[k]) * up / 255);
            }
            const float uv = frame < 60 ? 0 : 0.5f;
            for (int k = 0; k < 4; ++k) crop[size_t(4 * i + k)] = k < 2 ? uv : uv + 0.5f;
        }
    }
};

// The reference must draw what the player draws.
void CheckAgreement()
{
    const Fixture& f = TheFixture();
    CScene scene(f.sceneBytes.data(), f.sceneBytes.size());
    CTexCrops crops(f.cropBytes.data(), f.cropBytes.size());
    CSpritePlayer p;
    p.SetTexCrops(&crops);
    p.SetScene(&scene);
    p.InitializeScene();
    p.SetLoop(true);
    Reference ref;
    // 50 steps of 2.5 make 125 frames, so the comparison below happens at frame 5 of the second
    // pass and covers the loop as well.
    for (int n = 0; n < 50; ++n) {
        p.NextFrame(2.5f);
        p.CalcScene(false);
        ref.Frame(2.5f);
    }
    for (int i = 0; i < kCasts; ++i) {
        for (int k = 0; k < 4; ++k) {
            const TPOINTF& v = p.GetDrawQueue(i)->vertex[k];
            const float rx = ref.corners[size_t(8 * i + 2 * k)], ry = ref.corners[size_t(8 * i + 2 * k + 1)];
            // The tolerance absorbs float rounding from the two different ways of computing. A
            // larger difference aborts the program, so no timing is reported for unequal work.
            if (std::fabs(v.x - rx) > 1e-2f || std::fabs(v.y - ry) > 1e-2f) {
                std::fprintf(stderr, "cast %d corner %d: player (%g, %g), reference (%g, %g)\n", i, k, v.x, v.y, rx, ry);
                std::abort();
            }
        }
    }
}

void BM_PlayerFrame(benchmark::State& state)
{
    // Runs before the timed loop, so its cost is not part of the result.
    CheckAgreement();
    const Fixture& f = TheFixture();
    CScene scene(f.sceneBytes.data(), f.sceneBytes.size());
    CTexCrops crops(f.cropBytes.data(), f.cropBytes.size());
    CSpritePlayer p;
    p.SetTexCrops(&crops);
    p.SetScene(&scene);
    p.InitializeScene();
    p.SetLoop(true);
    for (auto _ : state) {
        // The reference uses the same step; 96 of them make one full cycle, and looping lets any
        // iteration count continue.
        p.NextFrame(1.25f);
        p.CalcScene(false);
        benchmark::DoNotOptimize(p.GetDrawQueue(kCasts - 1)->vertex[3]);
    }
    // Counting casts makes the reported item rate casts per second, comparable between the two
    // cases.
    state.SetItemsProcessed(state.iterations() * kCasts);
}
BENCHMARK(BM_PlayerFrame);

void BM_PlainReferenceFrame(benchmark::State& state)
{
    Reference ref;
    for (auto _ : state) {
        ref.Frame(1.25f);
        // Keeps the compiler from dropping the corner calculation as unused.
        benchmark::DoNotOptimize(ref.corners.back());
    }
    state.SetItemsProcessed(state.iterations() * kCasts);
}
BENCHMARK(BM_PlainReferenceFrame);

}  // namespace

// Stands outside the unnamed namespace because it defines main, which must have external linkage.
BENCHMARK_MAIN();
