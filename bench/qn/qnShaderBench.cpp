// The per-material-change work of the standard shader: profile set-up from a
// material and the draw flags, packing the 128-bit name, and finding the
// built program, in materials per second. The library (table-driven packing,
// bisection over its built table) against a plain reference (hand-written
// shifts, std::lower_bound over a sorted vector), side by side in one run.
// The reference is checked against the library first.
#include "Shader/qnShader.h"
#include "System/qnSystemGL.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Materials per benchmark iteration. At most 64 distinct names can come out of them, well inside
// the 256 entries the registry is sized for.
constexpr int kMaterials = 64;

// Owns the inputs as a chain of raw pointers: mats points into descs, which points into colors and
// tex. The outer vectors must keep their size after construction, and a copied Scene would still
// point into the original.
struct Scene {
    std::vector<QNS_MATERIAL_STDSHADER_COLOR> colors;
    std::vector<std::vector<QNS_MATERIAL_STDSHADER_TEXMAP_DESC>> tex;
    std::vector<QNS_MATERIAL_STDSHADER_DESC> descs;
    std::vector<QNS_MATERIALPTR> mats;
    std::vector<Uint64> registry;

    Scene()
    {
        // Nothing in this program creates a GL context to ask, so the limit is written by hand
        // before the manager is configured and the profiles are set up.
        qngGLExtensions.max_texture_units = 16;
        static const Uint32 kinds[] = {0x1, 0x2, 0x4, 0x80, 0x8, 0x200, 0x800, 0x10, 0x20, 0x40, 0x1000};
        colors.resize(kMaterials);
        tex.resize(kMaterials);
        descs.resize(kMaterials);
        mats.resize(kMaterials);
        for (int i = 0; i < kMaterials; ++i) {
            colors[i].Specular = {1, 1, 1, 1};
            colors[i].SpecularIntensity = (i & 1) ? 1.0f : 0.0f;
            for (int k = 0; k < 11; ++k) {
                // Material i uses kind k when bit k % 7 of i * 37 + 11 is set, and kind 1
                // regardless. For i = 0 the value is 11 (binary 1011), so k = 0, 1, 3, 7, 8 and 10
                // are taken; for i = 1 it is 48, giving k = 1, 4 and 5.
                if (!((i * 37 + 11) >> (k % 7) & 1) && k != 1) continue;
                QNS_MATERIAL_STDSHADER_TEXMAP_DESC d{};
                d.fType = kinds[k];
                d.TexCoord = k % 3;
                tex[i].push_back(d);
                descs[i].fTexType |= kinds[k];
            }
            descs[i].fFlag = Uint32(i % 4) << 16;
            descs[i].pColor = &colors[i];
            descs[i].nTex = Sint32(tex[i].size());
            // Taken after the inner loop, because push_back may move the texture list while it
            // grows.
            descs[i].pTexDesc = tex[i].data();
            mats[i] = {QNF_MATTYPE_STDSHADER, &descs[i]};
        }
        // The size is in bytes; dividing by 8 and adding one rounds up to whole words, and Uint64
        // elements give the buffer 8-byte alignment.
        registry.resize(qnCalcShaderManageBufferSizeGL(256) / 8 + 1);
        QNS_SHADER_CONFIG c;
        qnSetUpShaderConfigBasicGL(&c);
        qnConfigureShaderGL(&c, registry.data(), 256);
        // Every profile entered as built (no GL program: the table is what is measured).
        for (int i = 0; i < kMaterials; ++i) {
            QNS_SHADER_PROFILE p;
            // The flags must be those the timed loops pass for the same i, or the names looked up
            // there would differ from the names entered here.
            qnSetupShaderProfile(&p, &mats[i], nullptr, Flag(i));
            const QNS_COMPILED_SHADER_PROFILE cs = {QNE_SHADERTYPE_NONE, 0, 0, 0};
            qnRegistCompiledShaderProfileGL(&cs, &p);
        }
    }
    // Bit 29 is set for each fifth material and i % 3 goes in from bit 34. For i = 10 both bit 29
    // and bit 34 are set. The cast precedes the shift because a 32-bit int cannot be shifted by
    // 34.
    static QNF_DRAWOBJ Flag(int i) { return (i % 5 == 0 ? (1ull << 29) : 0) | (QNF_DRAWOBJ(i % 3) << 34); }
};

Scene& TheScene()
{
    // Built on first use and then shared. The agreement check in main gets here first, so
    // construction stays out of the timings.
    static Scene s;
    return s;
}

// ---- the plain reference ------------------------------------------------------------
QNS_SHADER_NAME PackByHand(const QNS_SHADER_PROFILE& p)
{
    unsigned __int128 n = 0;
    int at = 0;
    // Appends a field above those already packed. The value is not masked, so it must be
    // non-negative and fit its width; otherwise it would spill into later fields. The order and
    // widths of the calls below are therefore the name's layout.
    auto put = [&](Sint64 v, int bits) {
        n |= static_cast<unsigned __int128>(Uint64(v)) << at;
        at += bits;
    };
    put(p.bLighting, 1), put(p.bSpecular, 1), put(p.bTwoSidedLighting, 1);
    put(p.nFragParallelLight, 2), put(p.nFragPointLight, 2), put(p.NormalMapType, 2);
    put(p.bBaseMap, 1), put(p.nDecalMap, 2);
    put(p.bSpecularMap, 1), put(p.bShininessMap, 1), put(p.bDualParaboloidMap, 1), put(p.bEnvMaskMap, 1);
    put(p.bModulateMap, 1), put(p.bAddMap, 1), put(p.bOpacityMap, 1);
    put(p.bUser1Map, 1), put(p.bUser2Map, 1), put(p.bUser3Map, 1), put(p.bUser4Map, 1);
    put(p.bUser5Map, 1), put(p.bUser6Map, 1), put(p.bUser7Map, 1), put(p.bUser8Map, 1);
    put(p.nShadowMap, 2);
    put(p.bUserSampler2D1, 1), put(p.bUserSampler2D2, 1), put(p.bUserSampler3D1, 1);
    put(p.bUserSampler3D2, 1), put(p.bUserSamplerCube1, 1), put(p.bUserSamplerCube2, 1);
    // The offset of 3 maps -3 to 4 onto 0 to 7, which fits three bits. The eight entries fill bits
    // 35 to 58.
    for (int i = 0; i < 8; ++i) put(p.TexCoord[i] + 3, 3);
    // UserProfile starts at bit 59, so its top bit falls in the second word. The last field ends
    // at bit 75, leaving the rest of the name zero.
    put(p.UserProfile, 6), put(p.UserProfileDrawobj, 8), put(p.nVertexMatrixIndex, 3);
    return {Uint64(n), Uint64(n >> 64)};
}

struct NameLess {
    // Compares raw bytes, which on a little-endian machine is not numeric order. std::lower_bound
    // needs the table to be in this same order.
    bool operator()(const QNS_SHADER_NAME& a, const QNS_SHADER_NAME& b) const { return std::memcmp(&a, &b, 16) < 0; }
};

void BM_Library(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        for (int i = 0; i < kMaterials; ++i) {
            QNS_SHADER_PROFILE p;
            // Both benchmarks do this same set-up, so a difference between them comes from packing
            // and lookup.
            qnSetupShaderProfile(&p, &s.mats[i], nullptr, Scene::Flag(i));
            benchmark::DoNotOptimize(qnSearchShaderManager(qnGetShaderNameGL(&p)));
        }
    }
    state.SetItemsProcessed(state.iterations() * kMaterials);
}

void BM_Reference(benchmark::State& state)
{
    Scene& s = TheScene();
    // Must follow TheScene(), whose constructor fills the table. The copy is made before timing
    // and is not sorted again.
    std::vector<QNS_SHADER_NAME> sorted(qngShaderSearchTable, qngShaderSearchTable + qngBuildShaderCurrentNum);
    for (auto _ : state) {
        for (int i = 0; i < kMaterials; ++i) {
            QNS_SHADER_PROFILE p;
            qnSetupShaderProfile(&p, &s.mats[i], nullptr, Scene::Flag(i));
            const QNS_SHADER_NAME n = PackByHand(p);
            // Yields a position without testing for equality, so a missing name would go unnoticed
            // here; ReferenceAgrees covers lookup through the library.
            benchmark::DoNotOptimize(std::lower_bound(sorted.begin(), sorted.end(), n, NameLess()));
        }
    }
    state.SetItemsProcessed(state.iterations() * kMaterials);
}

bool ReferenceAgrees()
{
    Scene& s = TheScene();
    for (int i = 0; i < kMaterials; ++i) {
        QNS_SHADER_PROFILE p;
        qnSetupShaderProfile(&p, &s.mats[i], nullptr, Scene::Flag(i));
        const QNS_SHADER_NAME a = qnGetShaderNameGL(&p), b = PackByHand(p);
        // Two things are checked for each material: the packed names match in all 16 bytes, and
        // the library finds the name among the registered ones.
        if (std::memcmp(&a, &b, 16) != 0 || !qnSearchShaderManager(a)) return false;
    }
    return true;
}

BENCHMARK(BM_Library);
BENCHMARK(BM_Reference);

}  // namespace

int main(int argc, char** argv)
{
    if (!ReferenceAgrees()) {
        std::fprintf(stderr, "bench_qn_shader: the reference disagrees with the library\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
