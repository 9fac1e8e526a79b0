// 2000 light particles stepped and queued a frame through the game's
// light-particle billboard (10155; the leaf's primitive renderable takes the
// queued entry and drops it instead of calling GL), beside the engine's entry
// billboard (103) over the same particles and a plain loop doing the same
// work on plain structures: motion, a two-key colour and one light-particle
// entry written with its slant.
#include "FbdaWriter.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "FnmGeometry.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkCamera.h"
#include "QmkServer.h"
#include "QmkSpanglePrimitive.h"
#include "QmkSystem.h"
#include "fnr/FnrLightParticleMom.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Steps one particle effect through a trunk frame by frame and checks that its whole pool reaches
// the renderable's queue. Runtime builds two effects once, alike but for module id and slant;
// Frames plays either one on a new trunk, and CountingPrimitive empties the queue at each draw and
// adds the points to a static total. That total is reset after the first, untimed frame and
// compared after the last. The plain loop uses no trunk and writes its entries into an array.
constexpr int kParticles = 2000;

// Counts the frame's queued particles as the drawer would take them, without GL.
class CountingPrimitive : public QmkSpanglePrimitive {
public:
    // Counts first, then frees the entries and clears both ends, so that the next frame starts
    // from an empty queue and no entry is counted or freed twice. Entries of other types are freed
    // but not counted.
    void ServerDraw(uint8_t) override
    {
        for (const _qmkEntryPrimitive* e = _Top; e; e = e->_Next) {
            if (e->_Type == QMK_PRIM_ENTRY_LIGHTPARTICLE) queued += static_cast<_qmkPrimEntryLightParticle*>(e->_Data)->_Point;
            if (e->_Type == QMK_PRIM_ENTRY_PARTICLE) queued += static_cast<_qmkPrimEntryParticle*>(e->_Data)->_Point;
        }
        for (_qmkEntryPrimitive* e = _Top; e;) {
            // Read before the free, since the entry is gone after it.
            _qmkEntryPrimitive* next = e->_Next;
            // _ReservedEntry is part of this object, not a heap block of its own.
            if (e != &_ReservedEntry) QmkHeapFree(e);
            e = next;
        }
        _Top = _Current = nullptr;
    }
    static QmkSpangleBase* SetUp() { return new CountingPrimitive(); }
    static QmUint32 GetId() { return 8; }
    static inline uint64_t queued = 0;
};

class AnyTexture : public QmkEssenceBase {
public:
    QmUint32 GetMatchingId() override { return QMK_TAG('T', 'E', 'S', 'T'); }
    QmUint32 AttachChunkData(QmChunk*) override { return 1; }
    static QmkEssenceBase* SetUp(QmChunk*) { return new AnyTexture(); }
    static QmUint32 GetId() { return QMK_TAG('T', 'E', 'S', 'T'); }
};

struct Effect {
    std::vector<uint64_t> image, pack;
    std::unique_ptr<FnkDataInst> data;
};

struct Runtime {
    Runtime() : area(std::aligned_alloc(64, 64u << 20))
    {
        QmkInitQuillmarkSystem(area, 64u << 20);
        essences = new QmkEssenceServer();
        spangles = new QmkSpangleServer(0);
        moms = new FnkMomServer();
        essences->AttachEssence(AnyTexture::SetUp, AnyTexture::GetId);
        spangles->AttachSpangle(CountingPrimitive::SetUp, CountingPrimitive::GetId);
        FnmAttachGeometryMomentum(moms);
        moms->AttachMomentum(_fnmParticleBillboardPVN_TG::SetUp, _fnmParticleBillboardPVN_TG::GetId);
        // Set before Make runs, because the data built there is handed no server.
        QmkSetDefaultEssenceServer(essences);
        QmkSetDefaultSpangleServer(spangles);
        FnkSetDefaultMomentumServer(moms);
        QmkCamera* cam = QmkEnvGet()->GetCamera();
        cam->SetPosition(3, 4, 20);
        cam->SetTarget(0, 0, 0);
        // The pool and the emission must equal kParticles or Frames reports an error. The life of
        // 1000000 is also the divisor of the plain loop's colour, so the two fades agree.
        const std::string block = "p.pool=2000 p.peremit=2000 p.interval=100000.0 p.life=1000000.0 p.shape=2 "
                                  "p.box=4.0,4.0,4.0 p.velx=-0.01,0.01 p.vely=0.0,0.02 p.accy=-0.0001,-0.0001 "
                                  "p.colorkeys=[[0.0,1.0,1.0,0.0,1.0],[1000000.0,1.0,0.0,0.0,0.0]]";
        Make(&light, "mom id=10155 " + block + " p.slant=30.0\n");
        Make(&plain, "mom id=103 " + block + "\n");
    }
    void Make(Effect* e, const std::string& mom)
    {
        const std::string text =
            "trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=8 flags=2\nres list=DTX index=0\nmomlist id=0\n" + mom;
        const fbda::Bytes bytes = fbda::Write(*fbda::Parse(text, nullptr));
        // Whole 64-bit words keep the cast chunk 8-byte aligned; the one extra word takes the
        // remainder, so 100 bytes get 13 words.
        e->image.resize(bytes.size() / 8 + 1);
        std::memcpy(e->image.data(), bytes.data(), bytes.size());
        const fbda::Bytes p = fbda::WritePack({{fbda::ResourceChunk("TEST", fbda::Bytes{0, 0, 0, 0}), -1, false}});
        e->pack.resize(p.size() / 8 + 1);
        std::memcpy(e->pack.data(), p.data(), p.size());
        e->data = std::make_unique<FnkDataInst>(reinterpret_cast<QmChunk*>(e->image.data()), QmUint32(bytes.size()), 0, 0);
        e->data->AttachResource(reinterpret_cast<QmChunk*>(e->pack.data()), QmUint32(p.size()));
    }
    void* area;
    QmkEssenceServer* essences;
    QmkSpangleServer* spangles;
    FnkMomServer* moms;
    Effect light, plain;
};

Runtime& TheRuntime()
{
    static Runtime* r = new Runtime;
    return *r;
}

void Frames(benchmark::State& state, Effect& e)
{
    // The library may call a case several times with growing iteration counts; a new trunk each
    // time starts the particles afresh.
    FnkTrunk trunk(1.0f);
    trunk.Start(e.data.get(), 0, nullptr, nullptr, nullptr);
    trunk.ServerExec(1.0f);
    trunk.ServerDraw();
    trunk.ServerPostExec();
    CountingPrimitive::queued = 0;
    for (auto _ : state) {
        trunk.ServerExec(1.0f);
        trunk.ServerDraw();
        trunk.ServerPostExec();
    }
    // Both entry types add to one total, so this check serves both cases: 100 iterations must
    // queue 200000. It turns a run that queues nothing into an error instead of a fast result.
    if (CountingPrimitive::queued != uint64_t(state.iterations()) * kParticles)
        state.SkipWithError("not every particle was queued");
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_FnrLightParticleFrame(benchmark::State& state) { Frames(state, TheRuntime().light); }
void BM_FnmEntryBillboardFrame(benchmark::State& state) { Frames(state, TheRuntime().plain); }

struct PlainParticle {
    QmVector pos, vel, acc;
    float frame;
};

void BM_FnrPlainLightParticleLoop(benchmark::State& state)
{
    TheRuntime();
    std::vector<PlainParticle> ps(kParticles);
    for (int i = 0; i < kParticles; ++i) {
        ps[size_t(i)] = PlainParticle{};
        // A grid of 40 columns and 50 rows: i = 85 is column 5, row 2, at x = -1.5 and y = -1.84.
        ps[size_t(i)].pos.x = float(i % 40) * 0.1f - 2.0f, ps[size_t(i)].pos.y = float(i / 40) * 0.08f - 2.0f;
        ps[size_t(i)].vel.x = 0.001f * float(i % 7), ps[size_t(i)].vel.y = 0.01f;
        ps[size_t(i)].acc.y = -0.0001f;
    }
    std::vector<_qmkPrimitiveLightParticle> out(kParticles);
    const QmAngle slant = QmkF32S32(30.0f * 182.04445f);
    for (auto _ : state) {
        _qmkPrimitiveLightParticle* o = out.data();
        for (PlainParticle& p : ps) {
            // Velocity is stepped before position, so the first move in y is already 0.0099, not
            // 0.01.
            p.vel.x += p.acc.x, p.vel.y += p.acc.y, p.vel.z += p.acc.z;
            p.pos.x += p.vel.x, p.pos.y += p.vel.y, p.pos.z += p.vel.z;
            p.frame += 1.0f;
            // Red and blue are equal in both colour keys, so just green and alpha fade; at frame
            // 250000 r is 0.25 and both are 0.75.
            const float r = p.frame / 1000000.0f;
            QmColorReal c;
            c.SetRGBA(1.0f, 1.0f - r, 0.0f, 1.0f - r);
            (o++)->Set(p.pos.x, p.pos.y, p.pos.z, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, c.GetColor(), 0, 0, slant);
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(out.back()._x);
    state.SetItemsProcessed(state.iterations() * kParticles);
}

BENCHMARK(BM_FnrLightParticleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FnmEntryBillboardFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FnrPlainLightParticleLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
