// 1000 parameter-curve evaluations a frame: one generation of 1000 leaves,
// each moved by a translate goal module (three looping legs, sine rate) or a
// translate sine module, stepped one frame through the effect runtime;
// against the closed form of the same curves for 1000 values in the same run.
#include "FbdaWriter.h"
#include "FnkBranch.h"
#include "FnkLeaf.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "FnmParamRegister.h"
#include "QmkMath.h"
#include "QmkServer.h"
#include "QmkSpangleBase.h"
#include "QmkSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Plays the same 1000 moving curves in two ways. A frame case builds a Played, which brings up the
// shared runtime on first use, turns a text effect into a binary image and starts a trunk on it,
// so that the timed loop only steps and draws. A closed-form case works the positions out directly
// and writes them into an array of matrices. Each case counts iterations times kCurves items, so
// the rates compare directly.
constexpr int kCurves = 1000;

class NullRenderable : public QmkSpangleBase {
public:
    QmUint32 AttachResource(QmkEssenceBase*) override { return 1; }
    static QmkSpangleBase* SetUp() { return new NullRenderable(); }
    static QmUint32 GetId() { return 8; }
};

struct Runtime {
    Runtime() : area(std::aligned_alloc(64, 64u << 20))
    {
        QmkInitQuillmarkSystem(area, 64u << 20);
        essences = new QmkEssenceServer();
        spangles = new QmkSpangleServer(0);
        moms = new FnkMomServer();
        spangles->AttachSpangle(NullRenderable::SetUp, NullRenderable::GetId);
        FnmRegisterParamMomentums(moms);
        QmkSetDefaultEssenceServer(essences);
        QmkSetDefaultSpangleServer(spangles);
        FnkSetDefaultMomentumServer(moms);
    }
    void* area;
    QmkEssenceServer* essences;
    QmkSpangleServer* spangles;
    FnkMomServer* moms;
};

Runtime& TheRuntime()
{
    static Runtime* r = new Runtime;
    return *r;
}

// In each row the first three numbers and the fifth come back in BM_FnmGoalClosedForm as a goal
// and its leg length, so change both places together.
const char* kGoal = "mom id=8 params=[[4.0,0.0,0.0,1,30.0,1.0,0,0,0,1,0],[-4.0,2.0,0.0,1,30.0,1.0,0,0,0,1,0],"
                    "[0.0,-3.0,1.0,1,20.0,1.0,0,0,0,1,0]],0\n";
const char* kSin = "mom id=6 params=90.0,-2.0,2.0,-1.0,1.0,0.0,0.0,0.0,0,0,0\n";

// A started trunk whose leaves all run `mom`.
struct Played {
    explicit Played(const char* mom)
    {
        TheRuntime();
        const std::string text = "trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=8 num=" + std::to_string(kCurves) +
                                 "\nmomlist id=0\n" + mom;
        const fbda::Bytes bytes = fbda::Write(*fbda::Parse(text, nullptr));
        image.resize(bytes.size() / 8 + 1);
        std::memcpy(image.data(), bytes.data(), bytes.size());
        data = std::make_unique<FnkDataInst>(reinterpret_cast<QmChunk*>(image.data()), QmUint32(bytes.size()), 0, 0);
        trunk = std::make_unique<FnkTrunk>(1.0f);
        trunk->Start(data.get(), 0, nullptr, nullptr, nullptr);
        Frame();  // the generation is made in the first frame
    }
    int Leaves()
    {
        int n = 0;
        for (_fnkLeaf* l = trunk->_getBranch(0)->_getLeafList(0); l; l = l->_pNext) ++n;
        return n;
    }
    void Frame()
    {
        trunk->ServerExec(1.0f);
        trunk->ServerDraw();
        trunk->ServerPostExec();
    }
    // Members are destroyed in reverse order: the trunk first, then the data it was started from,
    // then the bytes under that data.
    std::vector<uint64_t> image;
    std::unique_ptr<FnkDataInst> data;
    std::unique_ptr<FnkTrunk> trunk;
};

void BM_FnmTranslateGoalFrame(benchmark::State& state)
{
    Played p(kGoal);
    state.counters["leaves"] = p.Leaves();
    for (auto _ : state) p.Frame();
    state.SetItemsProcessed(state.iterations() * kCurves);
}

void BM_FnmTranslateSinFrame(benchmark::State& state)
{
    Played p(kSin);
    state.counters["leaves"] = p.Leaves();
    for (auto _ : state) p.Frame();
    state.SetItemsProcessed(state.iterations() * kCurves);
}

// The closed form of the goal legs: which leg a time falls in, its sine rate,
// the interpolated position applied to a matrix.
void BM_FnmGoalClosedForm(benchmark::State& state)
{
    const float goals[3][3] = {{4, 0, 0}, {-4, 2, 0}, {0, -3, 1}};
    const float legs[3] = {30, 30, 20};
    std::vector<QmMatrix> m(kCurves);
    float t = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCurves; ++i) {
            // i & 7 spreads the curves over eight phases. The legs add up to 80, so u stays below
            // their sum and the search below ends by leg 2: t = 65 and i = 3 give 68, then 38,
            // then 8 in leg 2.
            float u = std::fmod(t + float(i & 7), 80.0f);
            int leg = 0;
            while (u >= legs[leg]) u -= legs[leg++];
            // A leg starts from the previous goal; (0 + 2) % 3 makes leg 0 start from goal 2,
            // which closes the loop.
            const float* a = goals[(leg + 2) % 3];
            const float* b = goals[leg];
            // A quarter sine eases each leg out. 182.04445 is 65536 / 360, turning degrees into
            // angle units: u = 15 of 30 is 45 degrees, 8192 units, and r is about 0.707.
            const float r = QmkSin(QmkF32S32(u / legs[leg] * 90.0f * 182.04445f));
            QmkMatrixUnit(&m[size_t(i)]);
            QmVector v(a[0] + (b[0] - a[0]) * r, a[1] + (b[1] - a[1]) * r, a[2] + (b[2] - a[2]) * r);
            QmkMatrixTranslate(&m[size_t(i)], &v, &m[size_t(i)]);
        }
        t += 1.0f;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(m.front().m[12]);
    state.SetItemsProcessed(state.iterations() * kCurves);
}

void BM_FnmSinClosedForm(benchmark::State& state)
{
    std::vector<QmMatrix> m(kCurves);
    float t = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCurves; ++i) {
            // The angle has no i in it, so the curves share one phase; t = 1 gives 4 degrees, 728
            // units.
            const float s = QmkSin(QmkF32S32((4.0f * t) * 182.04445f));
            QmkMatrixUnit(&m[size_t(i)]);
            QmVector v(2.0f * s, s, 0.0f);
            QmkMatrixTranslate(&m[size_t(i)], &v, &m[size_t(i)]);
        }
        t += 1.0f;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(m.front().m[12]);
    state.SetItemsProcessed(state.iterations() * kCurves);
}

}  // namespace

BENCHMARK(BM_FnmTranslateGoalFrame);
BENCHMARK(BM_FnmGoalClosedForm);
BENCHMARK(BM_FnmTranslateSinFrame);
BENCHMARK(BM_FnmSinClosedForm);
BENCHMARK_MAIN();
