/*
 * Builds bank images in memory from sample models and motions, and runs the managers around a
 * loaded one. Each object or motion is serialised into its own file image, wrapped in a tagged
 * chunk and put in a list that becomes the bank. The order of that list decides the entry numbers
 * tests use. MeshBankRunning writes an image to its drive, starts the managers and loads it; later
 * loads reuse those managers, and the destructor frees the banks before it shuts the rest down.
 */
#include "MeshBank.h"

#include "BankTable.h"
#include "DataMgrModels.h"
#include "DataMgrObject3D.h"
#include "DvModel.h"
#include "PxChunk.h"
#include "qnBinFileWriter.h"
#include "qnSampleModels.h"

#include <string>
#include <vector>

namespace meshtest {
namespace {

// One path for objects and motions: write casts what back to its real type, so the two arguments
// must match. The offset it returns is stored under tag when the file is finished.
chunkfile::Bytes QnFile(const char* tag, Uint32 (*write)(qnImageWriter&, const void*), const void* what)
{
    qnBinFileWriter f;
    const Uint32 off = write(f.Records(), what);
    return f.Finish({{tag, off}});
}

chunkfile::Bytes ModelImage()
{
    auto strip = qnMakeSampleSkinnedStrip();
    return QnFile("QHOB", [](qnImageWriter& w, const void* p) { return w.WriteObject(*static_cast<const QNS_OBJECT*>(p)); },
                  &strip->obj);
}

chunkfile::Bytes MotionImage(const QNS_MOTION& mot)
{
    return QnFile("QHMO", [](qnImageWriter& w, const void* p) { return w.WriteMotion(*static_cast<const QNS_MOTION*>(p)); },
                  &mot);
}

chunkfile::Bytes NodeMotionImage(int k)
{
    // Two linear keys are enough: for k = 1 x runs from 100 to 130, and frame 15 gives 115. The
    // motion only points at these locals, so it has to be serialised before they go out of scope.
    const QNS_MOTION_KEY_TRANSLATION_X keys[2] = {{0.0f, MotionX(k, 0.0f)}, {kMotionEnd, MotionX(k, kMotionEnd)}};
    QNS_SUBMOTION sub{QNF_SUBMOTION_TRANSLATION_X, QNF_SMOTIPTYPE_LINEAR | QNF_MOTIONTYPE_CLAMP, 0, 0.0f, kMotionEnd,
                      0.0f, kMotionEnd, 2, sizeof(keys[0]), keys};
    const QNS_MOTION mot{QNF_MOTIONTYPE_NODE | QNF_MOTIONTYPE_CLAMP, 0.0f, kMotionEnd, 1, &sub, 30.0f, 0, 0};
    return MotionImage(mot);
}

}  // namespace

chunkfile::Bytes MakeMeshBank(const chunkfile::List& extra)
{
    chunkfile::List list;
    list.push_back(chunkfile::Chunk("DMDL", ModelImage()));
    // The order must agree with the header's constants: the model is entry 0, three motions make 1
    // to 3, and the material motion lands on kMaterialEntry, 4.
    for (int k = 0; k < kMotionCount; ++k) list.push_back(chunkfile::Chunk("DMOT", NodeMotionImage(k)));
    auto mat = qnMakeSampleMaterialMotion();
    list.push_back(chunkfile::Chunk("DMAT", MotionImage(mat->mot)));
    list.insert(list.end(), extra.begin(), extra.end());
    return chunkfile::Pxca({list});
}

chunkfile::Bytes MakeModelBank(const QNS_OBJECT& obj)
{
    chunkfile::List list;
    list.push_back(chunkfile::Chunk(
        "DMDL", QnFile("QHOB", [](qnImageWriter& w, const void* p) { return w.WriteObject(*static_cast<const QNS_OBJECT*>(p)); },
                       &obj)));
    return chunkfile::Pxca({list});
}

chunkfile::Bytes StripModelChunk() { return chunkfile::Chunk("DMDL", ModelImage()); }
chunkfile::Bytes ModelChunk(const QNS_OBJECT& obj)
{
    return chunkfile::Chunk(
        "DMDL", QnFile("QHOB", [](qnImageWriter& w, const void* p) { return w.WriteObject(*static_cast<const QNS_OBJECT*>(p)); },
                       &obj));
}
chunkfile::Bytes NodeMotionChunk(int k) { return chunkfile::Chunk("DMOT", NodeMotionImage(k)); }
chunkfile::Bytes MaterialMotionChunk()
{
    auto mat = qnMakeSampleMaterialMotion();
    return chunkfile::Chunk("DMAT", MotionImage(mat->mot));
}

chunkfile::Bytes MakeModelsBank(const std::vector<const QNS_OBJECT*>& models, int motions)
{
    chunkfile::List list;
    for (const QNS_OBJECT* obj : models)
        list.push_back(chunkfile::Chunk(
            "DMDL", QnFile("QHOB", [](qnImageWriter& w, const void* p) { return w.WriteObject(*static_cast<const QNS_OBJECT*>(p)); },
                           obj)));
    // Each copy is motion 0, so the copies differ only by entry number. Two models and three
    // motions give motion entries 2 to 4.
    for (int k = 0; k < motions; ++k) list.push_back(chunkfile::Chunk("DMOT", NodeMotionImage(0)));
    return chunkfile::Pxca({list});
}

chunkfile::Bytes MakeCubeBank() { return MakeModelBank(qnMakeSampleCube()->obj); }

// A step that fails returns early with ok_ still false, so callers must check Ok(). The kind
// handlers and hooks are registered before the bank is loaded, since loading relies on them.
MeshBankRunning::MeshBankRunning(const chunkfile::Bytes& bank, bool startRender)
{
    if (!drive_.Ok()) return;
    image_ = bank;
    drive_.WriteBank(kBank, bank);
    if (startRender) {
        render_ = std::make_unique<DvSystemRunning>();
        if (!render_->Ok()) return;
    }
    DataMgr_RegistModelKinds();
    DataMgr_RegistObject3DHooks();
    JobMgr_Init();
    DataMgr_Init();
    BankDrive::LoadBank(kBank);
    ok_ = DataMgr_IsLoadDataBank(kBank) && DataMgr_GetObject3D(kBank, kModelObject) != nullptr;
}

bool MeshBankRunning::AlsoAt(PxSint32 bank)
{
    if (!ok_) return false;
    drive_.WriteBank(bank, image_);
    BankDrive::LoadBank(bank);
    return DataMgr_IsLoadDataBank(bank) && DataMgr_GetObject3D(bank, kModelObject) != nullptr;
}

// Unlike AlsoAt, does not ask for a 3-D object, so an image without models can succeed.
bool MeshBankRunning::LoadAt(PxSint32 bank, const chunkfile::Bytes& image)
{
    if (!ok_) return false;
    drive_.WriteBank(bank, image);
    BankDrive::LoadBank(bank);
    return DataMgr_IsLoadDataBank(bank);
}

MeshBankRunning::~MeshBankRunning()
{
    // The constructor may have returned before JobMgr_Init, and then there is no job manager to
    // ask.
    if (g_pJobMgr) JobMgr_ReqFreeAllDataBank();
    JobMgr_Finish();
    DataMgr_Finish();
    for (PxUint32 k = 1; k < DATA_KIND_NUM; ++k) DataMgr_RegistKindHandler(k, nullptr);
    DataMgr_SetEngineHooks(nullptr);
    // Freed resources are deleted some frames later, so frames are ended while the render system
    // still runs. With startRender false that is the caller's system, which must outlive this
    // object.
    EndFrames(3);
    render_.reset();
}

void MeshBankRunning::EndFrames(int n)
{
    for (int i = 0; i < n; ++i) {
        DvSystemBeginFrame();
        DvSystemEndFrame();
    }
}

}  // namespace meshtest
