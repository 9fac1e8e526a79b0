// Ray queries against a generated polygon collision model: a rolling terrain
// of 64 x 64 quads (8192 triangles) in 16 meshes of 512, shot from a camera
// above one edge at points spread over it, as the guns' rays are. In rays per
// second: the library's nearest and first-hit queries (mesh culling, then the
// precomputed planes and edges) against a plain brute-force loop over the
// same triangles (Moller-Trumbore on every triangle, keep the nearest). The
// brute force is checked against the library first.
#include "McdbWriter.h"
#include "collision/collision_model.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kQuads = 64, kMeshSide = 16;   // 4 x 4 meshes of 16 x 16 quads
// 64 quads of 4 units make the terrain 256 units long on each side.
constexpr float kCell = 4.0f;
constexpr int kRays = 1024;

// Depends on the world position alone, so two meshes that meet at an edge compute the same heights
// there and leave no gap. Over the terrain it stays between -3 and about 8.2, well below the
// camera at 40.
float Height(float x, float z) { return 3.0f * std::sin(x * 0.07f) * std::cos(z * 0.05f) + 0.02f * x; }

// Corners copied out by value, so the brute-force loop reads them directly without going through
// vertex indices.
struct Triangle {
    float a[3], b[3], c[3];
};

// Holds the same terrain twice, as the library's binary model and as a flat triangle list, plus
// the rays shot at both. The image is kept in 32-bit words so that the model laid over it is
// aligned for them.
struct Fixture {
    std::vector<uint32_t>        image;
    std::vector<Triangle>        triangles;
    std::vector<PxCollisionLine> rays;

    Fixture()
    {
        std::vector<McdbMesh> meshes;
        for (int mz = 0; mz < kQuads / kMeshSide; ++mz) {
            for (int mx = 0; mx < kQuads / kMeshSide; ++mx) {
                McdbMesh m;
                for (int z = 0; z <= kMeshSide; ++z) {
                    for (int x = 0; x <= kMeshSide; ++x) {
                        // Neighbouring meshes repeat their border vertices: x = 16 in mesh 0 and x
                        // = 0 in mesh 1 both give 64.
                        const float wx = (mx * kMeshSide + x) * kCell, wz = (mz * kMeshSide + z) * kCell;
                        m.xyz.insert(m.xyz.end(), {wx, Height(wx, wz), wz});
                    }
                }
                const uint32_t row = kMeshSide + 1;
                for (uint32_t z = 0; z < kMeshSide; ++z) {
                    for (uint32_t x = 0; x < kMeshSide; ++x) {
                        // A row has 17 vertices, one more than its quads. Quad x = 2, z = 1 starts
                        // at vertex 19 and gives the triangles 19, 36, 20 and 20, 36, 37.
                        const uint32_t i = z * row + x;
                        // Counter-clockwise seen from above: the fronts face up.
                        m.triangles.push_back({{i, i + row, i + 1}, 1});
                        m.triangles.push_back({{i + 1, i + row, i + row + 1}, 2});
                    }
                }
                for (const McdbTriangle& t : m.triangles) {
                    Triangle tri;
                    for (int k = 0; k < 3; ++k) {
                        // xyz is a flat run of floats, three to a vertex, so vertex 19 starts at
                        // float 57.
                        tri.a[k] = m.xyz[3 * t.v[0] + k];
                        tri.b[k] = m.xyz[3 * t.v[1] + k];
                        tri.c[k] = m.xyz[3 * t.v[2] + k];
                    }
                    triangles.push_back(tri);
                }
                meshes.push_back(std::move(m));
            }
        }
        std::string error;
        const std::string bytes = McdbWrite(meshes, &error);
        // An empty result is the writer's sign of failure, with the reason in error.
        if (bytes.empty()) {
            std::fprintf(stderr, "bench_collision: %s\n", error.c_str());
            std::exit(1);
        }
        // Rounds up to whole words so the copy fits: 10 bytes take 3 words. A size that divides
        // evenly gets one spare word.
        image.resize(bytes.size() / 4 + 1);
        std::memcpy(image.data(), bytes.data(), bytes.size());
        // Done once before any query, with the true byte count and not the rounded size of the
        // vector.
        if (!APCollisionModelResolveAddress(Model(), uint32_t(bytes.size()))) std::exit(1);

        // The camera above the near edge, aiming at points over the terrain.
        const float size = kQuads * kCell;
        // A fixed seed gives the same rays in each run, so timings can be compared.
        uint32_t seed = 12345;
        auto next = [&] {
            // The multiplication wraps at 32 bits by design. The upper 24 bits are used, which a
            // float holds exactly, so the result is at least 0 and below 1.
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        const PxVector eye(size * 0.5f, 40.0f, -20.0f);
        for (int i = 0; i < kRays; ++i) {
            const float x = next() * size, z = next() * size;
            PxVector v(x - eye.x, Height(x, z) - eye.y, z - eye.z);
            // Never zero, since the eye is at z = -20 and the targets have z of 0 or more. With
            // unit directions, t in BruteForce is a distance in world units.
            const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            v.x /= len;
            v.y /= len;
            v.z /= len;
            rays.push_back({eye, v});
        }
    }
    const SAPCollisionModel* Model() const { return reinterpret_cast<const SAPCollisionModel*>(image.data()); }
    SAPCollisionModel* Model() { return reinterpret_cast<SAPCollisionModel*>(image.data()); }
};

Fixture& Data()
{
    // Built on the first call and shared by the check and the three benchmarks; main runs the
    // check first, so no timed loop pays for it.
    static Fixture f;
    return f;
}

// The plain reference: every triangle, front faces only, the nearest t.
bool BruteForce(const std::vector<Triangle>& tris, const PxCollisionLine& ray, float* best)
{
    const float o[3] = {ray.p.x, ray.p.y, ray.p.z}, d[3] = {ray.v.x, ray.v.y, ray.v.z};
    bool found = false;
    for (const Triangle& t : tris) {
        float e1[3], e2[3], s[3];
        for (int k = 0; k < 3; ++k) {
            e1[k] = t.b[k] - t.a[k];
            e2[k] = t.c[k] - t.a[k];
            s[k] = o[k] - t.a[k];
        }
        const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
        const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
        // det is the ray direction against the triangle's normal, with the sign turned. For edges
        // (0,0,4) and (4,0,0) a ray straight down gives 16 and one straight up gives -16, so
        // positive means a front face.
        if (det <= 1e-12f) continue;   // back face or parallel
        const float u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
        if (u < 0.0f || u > 1.0f) continue;
        const float q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
        const float v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
        if (v < 0.0f || u + v > 1.0f) continue;
        const float tt = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
        // Drops hits behind the start and those no nearer than the best so far. found is tested
        // first, so the caller's value in best is not read before a hit has been stored, and it
        // stays as it was on a miss.
        if (tt < 0.0f || (found && tt >= *best)) continue;
        *best = tt;
        found = true;
    }
    return found;
}

// The two answer the same nearest point for every ray.
void CheckReference()
{
    Fixture& f = Data();
    int hits = 0;
    for (const PxCollisionLine& ray : f.rays) {
        SAPCollisionHit hit;
        float t = 0.0f;
        const bool lib = APCollisionLineVsModelZTest(&ray, f.Model(), nullptr, &hit);
        const bool ref = BruteForce(f.triangles, ray, &t);
        if (lib != ref) {
            std::fprintf(stderr, "bench_collision: the reference and the library disagree on a ray\n");
            std::exit(1);
        }
        // Both missed, so there are no points to compare.
        if (!lib) continue;
        ++hits;
        const float dx = hit.position.x - (ray.p.x + ray.v.x * t), dy = hit.position.y - (ray.p.y + ray.v.y * t),
                    dz = hit.position.z - (ray.p.z + ray.v.z * t);
        // Squared distance: the two points may lie up to 0.01 units apart, which leaves room for
        // rounding in two different methods.
        if (dx * dx + dy * dy + dz * dz > 1e-4f) {
            std::fprintf(stderr, "bench_collision: the reference and the library hit different points\n");
            std::exit(1);
        }
    }
    // At least 921 of the 1024 rays must hit. Agreement on misses would prove little, and the
    // timings are meant to be of rays that reach the terrain.
    if (hits < kRays * 9 / 10) {
        std::fprintf(stderr, "bench_collision: only %d of %d rays hit the terrain\n", hits, kRays);
        std::exit(1);
    }
}

void BM_LineVsModelZTest(benchmark::State& state)
{
    Fixture& f = Data();
    SAPCollisionHit hit;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(APCollisionLineVsModelZTest(&f.rays[i], f.Model(), nullptr, &hit));
        // Steps through the 1024 rays and starts over, so the time is an average over many
        // directions and not that of one ray.
        i = (i + 1) % f.rays.size();
    }
    // One ray per iteration, which makes the reported items per second rays per second.
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel("rays, nearest hit");
}
BENCHMARK(BM_LineVsModelZTest);

void BM_LineVsModel(benchmark::State& state)
{
    Fixture& f = Data();
    SAPCollisionHit hit;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(APCollisionLineVsModel(&f.rays[i], f.Model(), nullptr, &hit));
        i = (i + 1) % f.rays.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel("rays, first hit");
}
BENCHMARK(BM_LineVsModel);

// Uses the same rays in the same order as the two library benchmarks, so the rates can be set side
// by side.
void BM_BruteForceReference(benchmark::State& state)
{
    Fixture& f = Data();
    size_t i = 0;
    float t = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BruteForce(f.triangles, f.rays[i], &t));
        i = (i + 1) % f.rays.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel("rays, every triangle");
}
BENCHMARK(BM_BruteForceReference);

}  // namespace

int main(int argc, char** argv)
{
    // Comes before the benchmarks so that a disagreement ends the program with code 1 and no times
    // are printed.
    CheckReference();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
