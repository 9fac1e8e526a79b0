// 200 effect trunks of 8 branches each (one leaf with two modules a branch)
// stepped one frame (execute, draw, post-execute) through the effect runtime,
// against a plain loop over the same records doing the same per-leaf work:
// the matrix hand-down, two module calls, the clocks.
#include "FbdaWriter.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "QmkServer.h"
#include "QmkSpangleBase.h"
#include "QmkSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kTrunks = 200;
constexpr int kBranches = 8;

// Accepts whatever resource it is given. Its id of 8 is what restype=8 in the script refers to.
class NullRenderable : public QmkSpangleBase {
public:
    QmUint32 AttachResource(QmkEssenceBase*) override { return 1; }
    static QmkSpangleBase* SetUp() { return new NullRenderable(); }
    static QmUint32 GetId() { return 8; }
};

// Moves the leaf a little each frame: the work a translate module does.
class Nudge : public _fnkMomBase {
public:
    using _fnkMomBase::_fnkMomBase;
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) { return new Nudge(t, b, l); }
    static QmUint32 GetId() { return 1; }
    // The script's two modules carry 0.5 and 0.25, so at rate 1 they add 0.75 to element 12
    // between them.
    void ExecCallingNow(QmMatrix* m, float rate) override { m->m[12] += GetParam()[0].fnd_f32 * rate; }
};

// Set-up order matters: the system gets its memory first, then the servers are created, given
// their factories and made the defaults, and last the effect data is built for the trunks to start
// from.
struct Runtime {
    // std::aligned_alloc wants a size that is a multiple of the alignment; 64 MiB is a multiple of
    // 64. The same size is handed to the system below.
    Runtime() : area(std::aligned_alloc(64, 64u << 20))
    {
        QmkInitQuillmarkSystem(area, 64u << 20);
        essences = new QmkEssenceServer();
        spangles = new QmkSpangleServer(0);
        moms = new FnkMomServer();
        spangles->AttachSpangle(NullRenderable::SetUp, NullRenderable::GetId);
        moms->AttachMomentum(Nudge::SetUp, Nudge::GetId);
        QmkSetDefaultEssenceServer(essences);
        QmkSetDefaultSpangleServer(spangles);
        FnkSetDefaultMomentumServer(moms);
        // The loop writes eight branches. Ids must agree with the attached factories: restype=8
        // with NullRenderable, mom id=1 with Nudge.
        std::string text = "trunk id=0\n";
        for (int b = 0; b < kBranches; ++b)
            text += "branch id=" + std::to_string(b) + " flags=1\nleaf id=0 restype=8\nmomlist id=0\n"
                    "mom id=1 params=0.5\nmom id=1 params=0.25\n";
        const fbda::Bytes bytes = fbda::Write(*fbda::Parse(text, nullptr));
        // The bytes are copied into 64-bit words so that the chunk pointer is 8-byte aligned. The
        // length passed on is the true byte count, not the rounded one.
        image.resize(bytes.size() / 8 + 1);
        std::memcpy(image.data(), bytes.data(), bytes.size());
        data = std::make_unique<FnkDataInst>(reinterpret_cast<QmChunk*>(image.data()), QmUint32(bytes.size()), 0, 0);
    }
    void* area;
    QmkEssenceServer* essences;
    QmkSpangleServer* spangles;
    FnkMomServer* moms;
    std::vector<uint64_t> image;
    std::unique_ptr<FnkDataInst> data;
};

Runtime& TheRuntime()
{
    // Never deleted, so the heap and servers remain available to whatever still uses them until
    // the process ends.
    static Runtime* r = new Runtime;
    return *r;
}

void BM_FnkTrunkFrame(benchmark::State& state)
{
    Runtime& rt = TheRuntime();
    std::vector<std::unique_ptr<FnkTrunk>> trunks;
    for (int t = 0; t < kTrunks; ++t) {
        trunks.push_back(std::make_unique<FnkTrunk>(1.0f));
        // Trunks are created and started before timing, and the 200 of them share one data
        // instance.
        trunks.back()->Start(rt.data.get(), 0, nullptr, nullptr, nullptr);
    }
    for (auto _ : state) {
        // Each stage runs over all trunks before the next stage starts; the plain reference keeps
        // the same three passes.
        for (auto& t : trunks) t->ServerExec(1.0f);
        for (auto& t : trunks) t->ServerDraw();
        for (auto& t : trunks) t->ServerPostExec();
    }
    benchmark::DoNotOptimize(trunks.front()->_getTopMatrixPtr()->m[12]);
    // An item is one leaf: 200 * 8 = 1600 a frame.
    state.SetItemsProcessed(state.iterations() * kTrunks * kBranches);
}

// The same records as plain structures: each branch hands its matrix to its
// leaf, two module calls move it, the renderable takes it, clocks advance.
struct PlainModule {
    virtual ~PlainModule() = default;
    // Virtual, so that a call has the same kind of indirection as Nudge's override.
    virtual void Now(QmMatrix* m, float rate) { m->m[12] += speed * rate; }
    float speed = 0, count = 0;
};
struct PlainLeaf {
    QmMatrix matrix;
    PlainModule modules[2];
    // Held by value, so building a PlainLeaf constructs a renderable; the runtime must already
    // exist.
    NullRenderable renderable;
    float age = 0;
};
struct PlainBranch {
    QmMatrix matrix;
    float clock = 0;
    PlainLeaf leaf;
};

void BM_FnkPlainReference(benchmark::State& state)
{
    TheRuntime();  // renderables live on the runtime heap
    QmMatrix master;
    std::memset(&master, 0, sizeof master);
    // Ones on the diagonal over zeroed memory make a unit matrix.
    master.m[0] = master.m[5] = master.m[10] = master.m[15] = 1.0f;
    std::vector<PlainBranch> branches(kTrunks * kBranches);
    for (auto& b : branches) {
        b.leaf.modules[0].speed = 0.5f;
        b.leaf.modules[1].speed = 0.25f;
    }
    for (auto _ : state) {
        for (auto& b : branches) {
            // Starting again from master stops the motion from building up: after the modules run,
            // element 12 is 0.75 in each frame.
            b.matrix = master;
            b.leaf.matrix = b.matrix;
            for (PlainModule& m : b.leaf.modules) m.Now(&b.leaf.matrix, 1.0f);
            b.leaf.renderable.SetMatrix(&b.leaf.matrix);
        }
        for (auto& b : branches) {
            // The matrix is handed over a second time in the draw pass, just before drawing, in
            // addition to the call in the execute pass.
            b.leaf.renderable.SetMatrix(&b.leaf.matrix);
            b.leaf.renderable.ServerDraw(0);
        }
        for (auto& b : branches) {
            // The clocks advance in a third pass, after drawing, in step with the rate of 1.0 used
            // above.
            for (PlainModule& m : b.leaf.modules) m.count += 1.0f;
            b.leaf.age += 1.0f;
            b.clock += 1.0f;
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(branches.front().leaf.matrix.m[12]);
    state.SetItemsProcessed(state.iterations() * kTrunks * kBranches);
}

}  // namespace

BENCHMARK(BM_FnkTrunkFrame);
BENCHMARK(BM_FnkPlainReference);
BENCHMARK_MAIN();
