// Fuzz entry for 3D object lifetimes: the input is a program of operations on
// up to eight objects over a generated cube and motion (make, copy, destroy,
// motion and frame, links, blends, node rules, hidden nodes, handed-in
// matrices, texture scroll, draws, frame ends). Every object is destroyed at
// the end and the frame ended twice, so the object manager deletes them: a
// buffer an object fails to give back is a leak the sanitizer reports.
#include "DvEnv.h"
#include "DvModel.h"
#include "DvNotify.h"
#include "DvObject3D.h"
#include "DvObjectManager.h"
#include "DvSystem.h"
#include "QmkSystem.h"
#include "ZtNotify.h"
#include "qnBinFileWriter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct World {
    DvSystemConfigure cfg{};
    std::vector<unsigned char> buffer;
    std::vector<unsigned char> runtime = std::vector<unsigned char>(4 << 20);   // entries come from here
    std::vector<Uint8> cube = qnMakeSampleBinFile({"QHOB"});
    std::vector<Uint8> motionFile = qnMakeSampleBinFile({"QHMO"});
    DvModel* model = nullptr;
    DvMotion* motion = nullptr;
    DvEnv* env = nullptr;

    World()
    {
        DvSystemConfigureDefaults(&cfg, 64, 64);
        cfg.system_heap_size = 0;
        cfg.object_buffer_size = 0;
        cfg.texture_buffer_size = 0;
        cfg.store_buffer_size = 0;
        cfg.entry_buffer_size = 256 << 10;
        buffer.resize(DvSystemCalcBufferSize(&cfg) + 64);
        // The seed tests run in one process with other entries: a bare object
        // manager one of them made (holding nothing between inputs) gives way
        // to the render system's own.
        if (_dvObjectManagerGetCurrent()) {
            _dvObjectManagerFinish();
            _dvObjectManagerCloseLibrary();
        }
        DvSystemInit(nullptr, 0, nullptr, &cfg, buffer.data(), nullptr, 0);
        // Refused operations report and go on.
        DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
        ZtSetErrorTrapLevel(ZT_ERRORLEVEL_MAX);
        QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size()));
        model = new DvModel(cube.data(), PxUint32(cube.size()), false);
        motion = new DvMotion(motionFile.data(), PxUint32(motionFile.size()));
        env = new DvEnv(32);
        DvEnvSet(env);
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
    static World* w = new World;   // lives for the process, like the game's render system
    return *w;
}

class Reader {
public:
    Reader(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    bool More() const { return at_ < n_; }
    uint8_t Byte() { return at_ < n_ ? d_[at_++] : 0; }
    float Float()
    {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= uint32_t(Byte()) << (8 * i);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }

private:
    const uint8_t* d_;
    size_t n_, at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& w = TheWorld();
    DvObject3D* objects[8] = {};
    Reader in(data, size);
    std::vector<PxMatrix> matrices(4, PX_UNIT_MATRIX);
    for (int steps = 0; in.More() && steps < 256; ++steps) {
        const uint8_t op = in.Byte();
        const int slot = in.Byte() & 7;
        DvObject3D*& o = objects[slot];
        switch (op % 16) {
        case 0:
            if (!o) o = (in.Byte() & 1) ? new DvObject3D(w.model, w.motion) : new DvObject3D();
            break;
        case 1:
            if (o && !objects[(slot + 1) & 7]) objects[(slot + 1) & 7] = new DvObject3D(o);
            break;
        case 2:
            if (o) o->Destroy(), o = nullptr;
            break;
        case 3:
            if (o) o->SetModel((in.Byte() & 1) ? w.model : nullptr);
            break;
        case 4:
            if (o) o->SetMotion((in.Byte() & 1) ? w.motion : nullptr);
            break;
        case 5:
            if (o) o->SetFrameMotion(in.Float());
            break;
        case 6:
            if (o) o->SetLink(w.motion, in.Float(), in.Float());
            break;
        case 7:
            if (o) (in.Byte() & 1) ? o->SetMotionBlend(w.motion, in.Float()) : o->ResetMotionBlend();
            break;
        case 8:
            if (o) {
                const int node = int(int8_t(in.Byte()));
                if (PxMatrix* m = o->GetNodeCalculateMatrix(node, true, DvObject3DNodeCalculateType(int(in.Byte() % 14) - 1)))
                    m->m[12] = in.Float();
            }
            break;
        case 9:
            if (o) o->SetNodeHide(int(int8_t(in.Byte())), in.Byte() & 1);
            break;
        case 10:
            if (o) o->CopyNodeMatrix(matrices.data(), in.Byte() % 5);
            break;
        case 11:
            if (o) o->SetUvOffset(int(int8_t(in.Byte())), in.Float(), in.Float());
            break;
        case 12:
            if (o) o->Draw();
            break;
        case 13:
            if (o) o->SetHigherRankMotionLink(in.Byte() & 1), o->MakeHigherRankMotionLinkShot();
            break;
        case 14:
            if (o) o->AddCallback(int(int8_t(in.Byte())), in.Byte());
            break;
        default:
            w.EndFrame();
            break;
        }
    }
    for (DvObject3D*& o : objects)
        if (o) o->Destroy(), o = nullptr;
    w.EndFrame();
    w.EndFrame();
    return 0;
}
