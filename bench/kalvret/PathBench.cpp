// Path evaluation as the level runs it each frame: objects following their
// move paths by arc length (GetTFromDist with the move paths' 1e-10
// tolerance, until its end no longer moves), the camera's control point, and floor
// heights. Each beside a plain reference: a precomputed arc-length table
// with a binary search, and a floor query that tests every triangle.
#include "BriVMTaskManager.h"
#include "CameraPath/CameraPathPlayer.h"
#include "Object/ObjectMovePath.h"
#include "Object/ObjectMovePathPlayer.h"
#include "Object/RcCollisionMng.h"
#include "RcfWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 32;

// A wavy path of four curves and five labels, 0 to about 160 units long.
ObjectMovePath_BinFile MakePath()
{
    ObjectMovePath_BinFile path;
    for (int i = 0; i < 4; ++i) {
        // Curve i runs from z = 40 * i to 40 * (i + 1), so each curve starts where the previous
        // one ends. The sign of s flips per curve, which alternates the side the path bends to
        // first.
        const float z = 40.0f * float(i), s = (i % 2) ? -8.0f : 8.0f;
        path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, z), MUVECTOR(s, 0, z + 13), MUVECTOR(-s, 1, z + 27), MUVECTOR(0, 0, z + 40)));
    }
    float total = 0;
    path.AddLabel(0, 0);
    for (PxUint32 i = 0; i < 4; ++i) {
        total += path.GetBezierCurveLength(i);
        // The second argument is the curve index plus a fraction just under one, so its whole part
        // still names curve i. The last label gets 3.999 rather than 4, an index with no curve
        // behind it.
        path.AddLabel(total, float(i) + 0.999f);
    }
    return path;
}

void ObjectsOnPaths(benchmark::State& state)
{
    // The movers are handed the addresses of path and tasks. Both are declared before the vector,
    // so they are destroyed after it.
    const ObjectMovePath_BinFile path = MakePath();
    BriVMTaskManager tasks;
    std::vector<std::unique_ptr<ObjectMovePathPlayer>> movers;
    for (int i = 0; i < kObjects; ++i) {
        auto m = std::make_unique<ObjectMovePathPlayer>();
        m->SetTargetBriVMTaskManager(&tasks);
        m->SetMovePath(&path, 0, 0);
        // Speeds run from 0.05 for the first mover to 0.36 for the last, so the movers spread out
        // along the path and reach its end on different frames. The reference adds the same steps
        // to its distances.
        m->SetMoveSpeed(0.05f + 0.01f * float(i));
        movers.push_back(std::move(m));
    }
    float sink = 0;
    for (auto _ : state) {
        for (auto& m : movers) {
            m->Update();
            // A mover that has reached the end is sent back to the first label, so it keeps having
            // a path to evaluate however long the benchmark runs.
            if (m->GetResult().MoveStatus_ == ObjectMovePathPlayer::MOVESTATUS_ENDOFPATH) m->SetGotoLabel(0);
            sink += m->GetResult().vPos_.z;
        }
    }
    benchmark::DoNotOptimize(sink);
    // kIsRate divides the value by the elapsed seconds, and the 1000 turns that into milliseconds.
    // For example, 1000 iterations over 32 objects give 32; done in 0.01 s, that reports 3200
    // objects per ms.
    state.counters["objects_per_ms"] = benchmark::Counter(double(state.iterations()) * kObjects / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(ObjectsOnPaths);

// Reference: t by binary search in a 1024-entry arc-length table per curve.
struct TablePath {
    // Parallel to lengths: index c means the same curve in both, so the two must be filled
    // together.
    std::vector<BezierCurve> curves;
    std::vector<std::vector<float>> lengths;   // cumulative, 1025 entries
    MUVECTOR At(float dist) const
    {
        for (size_t c = 0; c < curves.size(); ++c) {
            const std::vector<float>& L = lengths[c];
            // The last curve takes whatever distance is left, so a distance past the end does not
            // fall out of the loop. If each curve were 41 long, dist 50 would leave 9 for the
            // second curve.
            if (dist <= L.back() || c + 1 == curves.size()) {
                // Entry k holds the length at t = k / 1024. The search finds the first entry not
                // below dist and does not interpolate, so t is rounded up by less than one step.
                // Past the last entry k is 1025, which the min brings back to t = 1.
                const size_t k = size_t(std::lower_bound(L.begin(), L.end(), dist) - L.begin());
                const float t = std::min(1.0f, float(k) / 1024.0f);
                return curves[c].GetPos(t);
            }
            dist -= L.back();
        }
        // Reached only when there are no curves.
        return MUVECTOR(0, 0, 0);
    }
};

void ObjectsOnPathsReference(benchmark::State& state)
{
    const ObjectMovePath_BinFile path = MakePath();
    TablePath table;
    for (PxUint32 c = 0; c < path.GetBezierCurveNum(); ++c) {
        const BezierCurve& curve = *path.GetBezierCurve(c);
        table.curves.push_back(curve);
        std::vector<float> L(1025, 0.0f);
        // Each entry adds the straight chord from sample k - 1 to sample k, so the table
        // approximates arc length slightly from below. Entry 0 stays 0, which makes distance 0 map
        // to t = 0.
        for (int k = 1; k <= 1024; ++k) L[size_t(k)] = L[size_t(k - 1)] + MUVECTORLength(curve.GetPos(float(k) / 1024) - curve.GetPos(float(k - 1) / 1024));
        table.lengths.push_back(L);
    }
    std::vector<float> dist(kObjects, 0.0f);
    float sink = 0;
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            dist[size_t(i)] += 0.05f + 0.01f * float(i);
            // The four curves span 40 units each in z, so 150 lies inside the path and the lookup
            // does not reach its end.
            if (dist[size_t(i)] > 150.0f) dist[size_t(i)] = 0;
            sink += table.At(dist[size_t(i)]).z;
        }
    }
    benchmark::DoNotOptimize(sink);
    state.counters["objects_per_ms"] = benchmark::Counter(double(state.iterations()) * kObjects / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(ObjectsOnPathsReference);

void CameraKeyPerFrame(benchmark::State& state)
{
    CameraPathData_BinFile path;
    for (int i = 0; i < 4; ++i) {
        const float z = 50.0f * float(i);
        path.AddBezierCurve(BezierCurve(MUVECTOR(0, 3, z), MUVECTOR(10, 3, z + 17), MUVECTOR(-10, 3, z + 33), MUVECTOR(0, 3, z + 50)));
    }
    float total = 0;
    for (PxUint32 i = 0; i <= 4; ++i) {
        CameraControlPoint k{};
        k.TrgFrame_ = 150 * i;
        // The distance is stored before this curve's length is added, so key i sits at the start
        // of curve i. The 0.01 taken off per curve puts each later key just short of the joint,
        // and key 4 about 0.04 short of the path's end.
        k.BezDist_ = total;
        if (i < 4) total += path.GetBezierCurveLength(i) - 0.01f;
        k.PosItpBias1_ = k.PosItpBias2_ = k.DirItpBias1_ = k.DirItpBias2_ = 1.0f;
        MUQUATERRotationAxis(&k.CamInfo_.qDirection_, MUVECTOR(0, 1, 0), 0.3f * float(i));
        k.CamInfo_.FovY_ = 45;
        k.CamInfo_.Aspect_ = 1.3f;
        k.CamInfo_.NearClip_ = 0.1f;
        k.CamInfo_.FarClip_ = 1000;
        path.AppendCameraControlPoint(k);
    }
    CameraPathPlayer player;
    player.SetCameraData(&path);
    PxUint32 frame = 0;
    float sink = 0;
    for (auto _ : state) {
        const CameraControlPoint k = player.GetControlPoint(frame);
        sink += k.BezT_ + k.CamInfo_.qDirection_.y;
        // Keys stand at frames 0, 150, 300, 450 and 600. Wrapping at 600 keeps frame in 0 to 599,
        // so every query falls between two keys.
        frame = (frame + 1) % 600;
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(CameraKeyPerFrame);

// The two waves add up to heights between -7 and 7, so a ray starting at y = 20 is above the floor
// everywhere.
float Hills(float x, float z, void*) { return std::sin(x * 0.05f) * 4.0f + std::cos(z * 0.07f) * 3.0f; }

RcfFloor MakeFloor()
{
    RcfFloor floor;
    // 64 cells of 4 units from -128 reach 128 on both axes. The queries go to about 120 in x and
    // 84 in z, which stays inside the grid.
    RcfAddGrid(&floor, 64, 64, 4.0f, -128.0f, -128.0f, 1, Hills, nullptr);
    return floor;
}

void FloorHeight(benchmark::State& state)
{
    // The floor goes through its file format and the loader here, before the timed loop, so that
    // only the height queries are measured.
    const std::vector<uint8_t> bytes = RcfWriteFloor(MakeFloor());
    const std::vector<PxUint8> file(bytes.begin(), bytes.end());
    RcCollisionMng mng;
    mng.LoadBytes("bench.rcf", &file);
    float x = -120, sink = 0;
    for (auto _ : state) {
        float h;
        mng.GetHeight(MUVECTOR(x, 20, x * 0.7f), &h, nullptr, nullptr);
        sink += h;
        // The sweep takes about 650 queries before it starts over. The reference uses the same
        // steps, so both ask for the same points.
        x = x > 120 ? -120 : x + 0.37f;
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(FloorHeight);

// Reference: the same downward ray against every triangle.
void FloorHeightEveryTriangle(benchmark::State& state)
{
    const RcfFloor floor = MakeFloor();
    float x = -120, sink = 0;
    for (auto _ : state) {
        const MUVECTOR p(x, 20, x * 0.7f);
        float best = 1e30f;
        for (const RcfTriangle& t : floor.tris) {
            const MUVECTOR a(t.v[0], t.v[1], t.v[2]), b(t.v[3], t.v[4], t.v[5]), c(t.v[6], t.v[7], t.v[8]);
            // The ray direction is straight down with length 1, so a hit's tt is directly the
            // vertical distance below the point.
            const MUVECTOR e1 = b - a, e2 = c - a, d(0, -1, 0);
            MUVECTOR pv, q;
            MUVECTORCross(&pv, d, e2);
            const float det = MUVECTORDot(e1, pv);
            // A determinant near zero means the triangle is seen edge-on from above, and dividing
            // by it would blow up. Taking the absolute value keeps triangles of either winding.
            if (std::fabs(det) < 0.001f) continue;
            const MUVECTOR s = p - a;
            const float u = MUVECTORDot(s, pv) / det;
            MUVECTORCross(&q, s, e1);
            const float v = MUVECTORDot(d, q) / det;
            // u and v are the hit's weights along the two edges; outside these limits the ray
            // passes beside the triangle. Points exactly on an edge count as hits, so no gap opens
            // between neighbours.
            if (u < 0 || v < 0 || u + v > 1) continue;
            const float tt = MUVECTORDot(e2, q) / det;
            // Only surfaces below the point count, and the nearest one wins. A best of 17 becomes
            // a floor height of 3 in the sum below.
            if (tt >= 0 && tt < best) best = tt;
        }
        sink += 20 - best;
        x = x > 120 ? -120 : x + 0.37f;
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(FloorHeightEveryTriangle);

}  // namespace

// Supplies the program's main. Benchmark files linked with this one only need to register
// themselves; a second use would define main twice.
BENCHMARK_MAIN();
