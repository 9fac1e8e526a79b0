// 3D objects posed and submitted per frame with a null draw, in objects per
// millisecond: a frame's worth of objects each given a new motion frame and
// drawn into an environment (the model entry built in the frame's entry
// work), then the frame ended. Against a plain loop that copies the same
// records into a buffer and links them, in the same run. Objects with a node
// rule also calculate their node matrices on the processor.
#include "DvEnv.h"
#include "DvEnvEntryModel.h"
#include "DvModel.h"
#include "DvNotify.h"
#include "DvObject3D.h"
#include "DvSystem.h"
#include "QmkSystem.h"
#include "qnBinFileWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {
constexpr int kObjects = 512;

struct World {
    DvSystemConfigure cfg{};
    std::vector<unsigned char> buffer;
    std::vector<unsigned char> runtime = std::vector<unsigned char>(4 << 20);   // entries come from here
    std::vector<Uint8> cube = qnMakeSampleBinFile({"QHOB"});
    std::vector<Uint8> motionFile = qnMakeSampleBinFile({"QHMO"});
    DvModel* model = nullptr;
    DvMotion* motion = nullptr;
    std::unique_ptr<DvEnv> env;

    World()
    {
        DvSystemConfigureDefaults(&cfg, 256, 256);
        cfg.system_heap_size = 0;
        cfg.object_buffer_size = 0;
        cfg.texture_buffer_size = 0;
        cfg.store_buffer_size = 0;
        cfg.entry_buffer_size = 4 << 20;
        buffer.resize(DvSystemCalcBufferSize(&cfg) + 64);
        DvSystemInit(nullptr, 0, nullptr, &cfg, buffer.data(), nullptr, 0);
        DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
        QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size()));
        model = new DvModel(cube.data(), PxUint32(cube.size()), false);
        motion = new DvMotion(motionFile.data(), PxUint32(motionFile.size()));
        env = std::make_unique<DvEnv>(kObjects);
        DvEnvSet(env.get());
    }
    ~World()
    {
        DvEnvSet(nullptr);
        env.reset();
        QmkExitQuillmarkSystem();
        model->Destroy();
        motion->Destroy();
        DvSystemFinish();
    }
    void EndFrame()
    {
        env->_cleanupEntry();
        DvSystemEndFrame();
        DvSystemBeginFrame();
    }
};

World& TheWorld()
{
    static World w;
    return w;
}

void Report(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["objects_per_ms"] =
        benchmark::Counter(double(state.iterations()) * kObjects / 1000.0, benchmark::Counter::kIsRate);
}

void Objects(benchmark::State& state, bool rule)
{
    World& w = TheWorld();
    std::vector<DvObject3D*> objects;
    for (int i = 0; i < kObjects; ++i) {
        auto* o = new DvObject3D(w.model, w.motion);
        if (rule) o->GetNodeCalculateMatrix(0, true, DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_ZX);
        objects.push_back(o);
    }
    float frame = 0.0f;
    for (auto _ : state) {
        frame += 1.0f;
        for (DvObject3D* o : objects) {
            o->SetFrameMotion(frame);
            o->Draw();
        }
        if (w.env->GetEntryNum() != kObjects) {
            state.SkipWithError("the objects made no entries");
            break;
        }
        w.EndFrame();
    }
    for (DvObject3D* o : objects) o->Destroy();
    w.EndFrame();
    Report(state);
}

void BM_Object3DPoseAndSubmit(benchmark::State& state) { Objects(state, false); }
void BM_Object3DPoseAndSubmitWithNodeRule(benchmark::State& state) { Objects(state, true); }

// The reference: each object's record copied into a frame buffer and linked.
void BM_PlainRecordCopy(benchmark::State& state)
{
    std::vector<DvEnvEntryModelWork> works(kObjects);
    for (auto& w : works) w = DvEnvEntryModelWork{};
    std::vector<DvEnvEntryModel> frameBuffer(kObjects);
    float frame = 0.0f;
    for (auto _ : state) {
        frame += 1.0f;
        DvEnvEntryModel* last = nullptr;
        for (int i = 0; i < kObjects; ++i) {
            works[size_t(i)]._dv_frame = frame;
            DvEnvEntryModel& e = frameBuffer[size_t(i)];
            e._dv_model_work = works[size_t(i)];
            e._dv_motion_shot = nullptr;
            e._dv_next = nullptr;
            e._dv_parent = nullptr;
            if (last) last->_dv_next = &e;
            last = &e;
        }
        benchmark::DoNotOptimize(frameBuffer.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
}  // namespace

BENCHMARK(BM_Object3DPoseAndSubmit);
BENCHMARK(BM_Object3DPoseAndSubmitWithNodeRule);
BENCHMARK(BM_PlainRecordCopy);
BENCHMARK_MAIN();
