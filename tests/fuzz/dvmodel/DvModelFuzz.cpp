// Fuzz entry for the model resources: the input is a file image. It becomes
// a model, a motion, a morph target and a morph motion; the model's matrix
// shot is laid out and made from its initial pose and from the motion, and
// everything is released through the object manager.
#include "../FuzzExact.h"
#include "DvMatrixShot.h"
#include "DvModel.h"
#include "DvMorph.h"
#include "DvNotify.h"
#include "DvObjectManager.h"
#include "PxError.h"
#include "ZtNotify.h"

#include <cstdint>
#include <new>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool once = [] {
        _pxErrorSystemInit();
        PxErrorSetOutputMode(PX_ERROR_OUTPUT_CALLBACK);
        PxErrorSetOutputCallback([](const char*) -> PxSint32 { return 0; });
        _dvInitNotify();
        ZtInitNotify();
        DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
        ZtSetErrorTrapLevel(ZT_ERRORLEVEL_MAX);
        // The seed tests run in one process with other entries: an object
        // manager one of them made (with its render system) serves as well.
        if (_dvObjectManagerGetCurrent()) return true;
        _dvObjectManagerOpenLibrary();
        return _dvObjectManagerInit(nullptr) != PX_FALSE;
    }();
    if (!once || size < 4 || size > 0x100000) return 0;
    const fuzzsupport::Exact words(data, size);   // reads past the input are caught
    const PxUint32 n = PxUint32(size);
    auto* model = new DvModel(words.Data(), n, false);
    auto* motion = new DvMotion(words.Data(), n);
    auto* target = new DvMorphTarget(words.Data(), n);
    auto* morphMotion = new DvMorphMotion(words.Data(), n);
    if (model->GetQnObject()) {
        // Exactly the size the layout asks for, on the shot's own boundary.
        const fuzzsupport::Exact shotMem(DvMatrixShotGetSize(model), std::align_val_t{alignof(DvMatrixShot)});
        auto* shot = shotMem.As<DvMatrixShot>();
        DvInitMatrixShot(shot, model);
        DvMatrixShotMakeByModel(shot, model, nullptr);
        if (motion->GetQnMotion()) DvMatrixShotMakeByMotion(shot, model, motion, 1.0f, nullptr);
        volatile PxUint32 v = model->GetVertexNum();
        (void)v;
    }
    for (DvContainer* c : {static_cast<DvContainer*>(morphMotion), static_cast<DvContainer*>(target),
                           static_cast<DvContainer*>(motion), static_cast<DvContainer*>(model)})
        c->Destroy();
    for (int i = 0; i < 3; ++i) _dvObjectManagerServer();
    return 0;
}
