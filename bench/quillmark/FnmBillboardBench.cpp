// 2000 billboard particles built and submitted a frame through the particle
// billboard module (the trunk's execute, draw and post-execute; the leaf's
// primitive renderable takes the queued entry and drops it instead of
// calling GL), against a plain loop over the same particles doing the same
// work: motion, a camera-facing transform of four corners, a two-key colour
// and four vertices written.
#include "FbdaWriter.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "FnmGeometry.h"
#include "FnmParticleBillboardEx.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkMath.h"
#include "QmkServer.h"
#include "QmkSpanglePrimitive.h"
#include "QmkSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Must agree with p.pool and p.peremit in the script, which are written there as literal numbers;
// the submission check relies on it.
constexpr int kParticles = 2000;

// Takes the frame's entries as the drawer would, without GL.
class SubmitOnly : public QmkSpanglePrimitive {
public:
    void ServerDraw(uint8_t) override
    {
        // First walk: adds up the points of the textured 3D entries and skips entries of other
        // types. It has to finish before the second walk frees the nodes.
        for (const _qmkEntryPrimitive* e = _Top; e; e = e->_Next)
            if (e->_Type == QMK_PRIM_ENTRY_TEX3D) submitted += static_cast<_qmkPrimEntryTex3D*>(e->_Data)->_Point;
        for (_qmkEntryPrimitive* e = _Top; e;) {
            // The link is read before the node is freed.
            _qmkEntryPrimitive* next = e->_Next;
            // The reserved entry is part of the renderable and not a heap block of its own, so it
            // must not go to QmkHeapFree.
            if (e != &_ReservedEntry) QmkHeapFree(e);
            e = next;
        }
        // Empties the queue; otherwise the next frame would walk freed nodes.
        _Top = _Current = nullptr;
    }
    static QmkSpangleBase* SetUp() { return new SubmitOnly(); }
    static QmUint32 GetId() { return 8; }
    // Static, so the benchmark can read the total without reaching the renderable the runtime
    // created.
    static inline uint64_t submitted = 0;
};

// Stands in for a texture and ignores the chunk's contents. Its tag matches the "TEST" resource
// chunk built in Runtime.
class AnyTexture : public QmkEssenceBase {
public:
    QmUint32 GetMatchingId() override { return QMK_TAG('T', 'E', 'S', 'T'); }
    QmUint32 AttachChunkData(QmChunk*) override { return 1; }
    static QmkEssenceBase* SetUp(QmChunk*) { return new AnyTexture(); }
    static QmUint32 GetId() { return QMK_TAG('T', 'E', 'S', 'T'); }
};

// The factories and default servers must be in place before the effect data is created and its
// resource attached at the end of the constructor.
struct Runtime {
    Runtime() : area(std::aligned_alloc(64, 64u << 20))
    {
        QmkInitQuillmarkSystem(area, 64u << 20);
        essences = new QmkEssenceServer();
        spangles = new QmkSpangleServer(0);
        moms = new FnkMomServer();
        essences->AttachEssence(AnyTexture::SetUp, AnyTexture::GetId);
        spangles->AttachSpangle(SubmitOnly::SetUp, SubmitOnly::GetId);
        FnmAttachGeometryMomentum(moms);
        QmkSetDefaultEssenceServer(essences);
        QmkSetDefaultSpangleServer(spangles);
        FnkSetDefaultMomentumServer(moms);
        QmkCamera* cam = QmkEnvGet()->GetCamera();
        // An off-axis view of the origin. The plain loop reads this same camera, so both sides
        // work from one orientation.
        cam->SetPosition(3, 4, 20);
        cam->SetTarget(0, 0, 0);
        // One emission of 2000 fills the pool, and the life of 1000000 is long enough to keep the
        // particles present over a long run. The colour keys span that same life, and restype=8
        // selects SubmitOnly.
        const std::string text =
            "trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=8 flags=2\nres list=DTX index=0\nmomlist id=0\n"
            "mom id=101 p.pool=2000 p.peremit=2000 p.interval=100000.0 p.life=1000000.0 p.shape=2 p.box=4.0,4.0,4.0 "
            "p.velx=-0.01,0.01 p.vely=0.0,0.02 p.accy=-0.0001,-0.0001 "
            "p.colorkeys=[[0.0,1.0,1.0,0.0,1.0],[1000000.0,1.0,0.0,0.0,0.0]]\n";
        const fbda::Bytes bytes = fbda::Write(*fbda::Parse(text, nullptr));
        image.resize(bytes.size() / 8 + 1);
        std::memcpy(image.data(), bytes.data(), bytes.size());
        // The four zero bytes are just a payload, since AnyTexture does not look at it.
        const fbda::Bytes chunk = fbda::ResourceChunk("TEST", fbda::Bytes{0, 0, 0, 0});
        // A pack with a single entry, the one index=0 in the script refers to.
        const fbda::Bytes p = fbda::WritePack({{chunk, -1, false}});
        pack.resize(p.size() / 8 + 1);
        std::memcpy(pack.data(), p.data(), p.size());
        data = std::make_unique<FnkDataInst>(reinterpret_cast<QmChunk*>(image.data()), QmUint32(bytes.size()), 0, 0);
        data->AttachResource(reinterpret_cast<QmChunk*>(pack.data()), QmUint32(p.size()));
    }
    void* area;
    QmkEssenceServer* essences;
    QmkSpangleServer* spangles;
    FnkMomServer* moms;
    std::vector<uint64_t> image, pack;
    std::unique_ptr<FnkDataInst> data;
};

Runtime& TheRuntime()
{
    static Runtime* r = new Runtime;
    return *r;
}

void BM_FnmBillboardFrame(benchmark::State& state)
{
    Runtime& rt = TheRuntime();
    FnkTrunk trunk(1.0f);
    trunk.Start(rt.data.get(), 0, nullptr, nullptr, nullptr);
    // One untimed frame takes the first emission and start-up work out of the measurement. The
    // counter is cleared after it, so it covers timed frames only.
    trunk.ServerExec(1.0f);
    trunk.ServerDraw();
    trunk.ServerPostExec();
    SubmitOnly::submitted = 0;
    for (auto _ : state) {
        trunk.ServerExec(1.0f);
        trunk.ServerDraw();
        trunk.ServerPostExec();
    }
    // Four points a particle make 8000 a frame, so ten iterations must give exactly 80000. Any
    // other total means the frames did not do the expected work, and the result is reported as an
    // error.
    if (SubmitOnly::submitted != uint64_t(state.iterations()) * 4 * kParticles) state.SkipWithError("not every particle was submitted");
    state.SetItemsProcessed(state.iterations() * kParticles);
}

// The same particles as plain structures.
struct PlainParticle {
    QmVector pos, vel, acc;
    float frame;
};

void BM_FnmPlainQuadLoop(benchmark::State& state)
{
    // Needed before the camera is read below, since this is what initialises the system and places
    // the camera.
    TheRuntime();
    std::vector<PlainParticle> ps(kParticles);
    for (int i = 0; i < kParticles; ++i) {
        ps[size_t(i)] = PlainParticle{};
        // Lays the particles out as 40 columns by 50 rows. Particle 85 is in column 5, row 2, at x
        // = -1.5, y = -1.84.
        ps[size_t(i)].pos.x = float(i % 40) * 0.1f - 2.0f, ps[size_t(i)].pos.y = float(i / 40) * 0.08f - 2.0f;
        ps[size_t(i)].vel.x = 0.001f * float(i % 7), ps[size_t(i)].vel.y = 0.01f;
        ps[size_t(i)].acc.y = -0.0001f;
    }
    std::vector<_qmkPrimitivePolygon> vtx(size_t(4 * kParticles));
    QmMatrix bill;
    QmkMatrixUnitTranslate(&bill, QmkEnvGet()->GetCamera()->GetMatrix());
    // The transpose of a pure rotation is its inverse, which turns the quads back towards the
    // camera. The camera does not move, so this is done once before timing.
    QmkMatrixTranspose(&bill, &bill);
    // Corner order: i >> 1 picks left or right and i & 1 picks top or bottom. The texture
    // coordinates below use the same two bits, so corner 2 (0.5, 0.5) gets u = 1, v = 0.
    const float cx[4] = {-0.5f, -0.5f, 0.5f, 0.5f}, cy[4] = {0.5f, -0.5f, 0.5f, -0.5f};
    for (auto _ : state) {
        // Back to the start of the buffer each frame; the loops below write exactly the 8000
        // vertices it holds.
        _qmkPrimitivePolygon* out = vtx.data();
        for (PlainParticle& p : ps) {
            // Velocity is updated before position, so the first step in y moves by 0.01 - 0.0001 =
            // 0.0099. The state carries over from one iteration to the next.
            p.vel.x += p.acc.x, p.vel.y += p.acc.y, p.vel.z += p.acc.z;
            p.pos.x += p.vel.x, p.pos.y += p.vel.y, p.pos.z += p.vel.z;
            QmMatrix t;
            QmkMatrixUnit(&t);
            QmkMatrixTranslate(&t, &p.pos, &t);
            QmkMatrixMul(&t, &bill, nullptr);
            p.frame += 1.0f;
            // Fraction of the way between the two colour keys. At frame 250000 it is 0.25, giving
            // green and alpha of 0.75 with red still 1.
            const float r = p.frame / 1000000.0f;
            QmColorReal c;
            c.SetRGBA(1.0f, 1.0f - r, 0.0f, 1.0f - r);
            const QmColor col = c.GetColor();
            for (int i = 0; i < 4; ++i) {
                QmVector v{};
                v.x = cx[i], v.y = cy[i];
                _fnmParticleBillboardEx::_MatrixCalcPoint(&v, &t, nullptr);
                out->SetXYZ(v.x, v.y, v.z);
                out->SetUV(float(i >> 1), float(i & 1));
                out->SetCol(col);
                ++out;
            }
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(vtx.back()._Posx);
    state.SetItemsProcessed(state.iterations() * kParticles);
}

BENCHMARK(BM_FnmBillboardFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FnmPlainQuadLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
