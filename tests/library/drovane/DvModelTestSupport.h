// Model-stack fixtures: an object manager over the global heap, reports that
// print and go on, and the sample figure, its motions and the morph quad as
// bank-ready file images.
#pragma once
#include "DvModel.h"
#include "DvMorph.h"
#include "DvNotify.h"
#include "DvObjectManager.h"
#include "PxError.h"
#include "ZtNotify.h"
#include "qnBinFileWriter.h"
#include "qnSampleModels.h"

#include <vector>

struct DvModelImages {
    std::vector<Uint8> figure, bend, sway, matMotion, morphQuad, morphTargets;
    DvModelImages()
    {
        const auto fig = qnMakeSampleFigure();
        figure = qnMakeModelBinFile(fig->obj, &fig->texfiles);
        bend = qnMakeMotionBinFile(qnMakeSampleFigureBend()->mot);
        sway = qnMakeMotionBinFile(qnMakeSampleFigureSway()->mot);
        matMotion = qnMakeMotionBinFile(qnMakeSampleMaterialMotion()->mot, "QHMA");
        const auto quad = qnMakeSampleMorphQuad();
        morphQuad = qnMakeModelBinFile(quad->obj);
        morphTargets = qnMakeSampleBinFile({"QHMT"});
    }
};

inline DvModel* NewModel(std::vector<Uint8>& image, bool bind = false)
{
    return new DvModel(image.data(), PxUint32(image.size()), bind);
}
inline DvMotion* NewMotion(std::vector<Uint8>& image) { return new DvMotion(image.data(), PxUint32(image.size())); }

// Opens the object manager (global heap) and lowers the trap levels; the
// finish runs the delete list dry.
class DvModelManagerScope {
public:
    DvModelManagerScope()
    {
        _pxErrorSystemInit();
        _dvInitNotify();
        ZtInitNotify();
        DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
        ZtSetErrorTrapLevel(ZT_ERRORLEVEL_MAX);
        _dvObjectManagerOpenLibrary();
        _dvObjectManagerInit(nullptr);
    }
    ~DvModelManagerScope()
    {
        _dvObjectManagerFinish();
        _dvObjectManagerCloseLibrary();
        _dvInitNotify();
        ZtInitNotify();
    }
    // Destroys and runs the server until the container is gone.
    static void Release(DvContainer* c)
    {
        if (!c) return;
        c->Destroy();
        for (int i = 0; i < 3; ++i) _dvObjectManagerServer();
    }
};
