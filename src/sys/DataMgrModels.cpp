// Handlers of the model, motion and morph kinds.
#include "DataMgrModels.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "DvCamera.h"
#include "DvLight.h"
#include "DvModel.h"
#include "DvMorph.h"
#include "DvQnShader.h"
#include "PxError.h"

namespace {

// A model's shader profiles are registered for its bank's draw-object flag
// table, installed while the model is made; the previous table returns.
void* CreateModel(PxChunk* chunk, const DataKindCreateInfo* info)
{
    // The table in force is saved before it is replaced, so that the line after construction can
    // put it back. A bank without a table of its own builds its model against whichever table is
    // already installed.
    const PxUint64* previous = DvQnGetShaderFlagTable();
    if (const PxUint64* table = DataMgr_GetShaderDrawObjFlagTbl(info->BankNo)) DvQnSetShaderFlagTable(table);
    auto* model = new DvModel(chunk->GetData(), chunk->GetSize(), info->bModelBindGL != PX_FALSE);
    if (previous) DvQnSetShaderFlagTable(previous);
    // A model with bad data is logged but still returned. The last entry step asks ModelIsError
    // about it and fails the bank, whereas a null result would be skipped there and the bank would
    // count as loaded.
    PxLogPrint("DataMgr : bank %d data %d: model of %d nodes%s", int(info->BankNo), int(info->DataNo),
               int(model->GetNodeCount()), model->CheckError() || !model->GetQnObject() ? " (bad data)" : "");
    return model;
}

void* CreateMotion(PxChunk* chunk, const DataKindCreateInfo*) { return new DvMotion(chunk->GetData(), chunk->GetSize()); }
void* CreateMorphMotion(PxChunk* chunk, const DataKindCreateInfo*)
{
    return new DvMorphMotion(chunk->GetData(), chunk->GetSize());
}
void* CreateMorphTarget(PxChunk* chunk, const DataKindCreateInfo*)
{
    return new DvMorphTarget(chunk->GetData(), chunk->GetSize());
}

void* CreateCameraMotion(PxChunk* chunk, const DataKindCreateInfo*)
{
    return new DvCameraMotion(chunk->GetData(), chunk->GetSize());
}
void* CreateLightMotion(PxChunk* chunk, const DataKindCreateInfo*)
{
    return new DvLightMotion(chunk->GetData(), chunk->GetSize());
}

void DestroyContainer(void* object)
{
    // The pointer was stored as void* from a derived type such as DvModel, so this cast relies on
    // the DvContainer part lying at the start of the object. Keep that true for types added to
    // these handlers.
    if (object) static_cast<DvContainer*>(object)->Destroy();
}

PxBool ContainerIsError(const void* object) { return static_cast<const DvContainer*>(object)->CheckError() ? PX_TRUE : PX_FALSE; }

// A model without an object is no model.
PxBool ModelIsError(const void* object)
{
    const auto* model = static_cast<const DvModel*>(object);
    return model->CheckError() || !model->GetQnObject() ? PX_TRUE : PX_FALSE;
}

PxBool MotionIsError(const void* object)
{
    const auto* motion = static_cast<const DvMotion*>(object);
    // A motion can pass the container check and still hold no motion object, so both are tested,
    // as for models.
    return motion->CheckError() || !motion->GetQnMotion() ? PX_TRUE : PX_FALSE;
}

// The handler tables have static storage, so the addresses given out at registration stay valid
// while banks load and are freed.
constexpr DataKindHandler kModelHandler = {&CreateModel, &DestroyContainer, &ModelIsError};
constexpr DataKindHandler kMotionHandler = {&CreateMotion, &DestroyContainer, &MotionIsError};
constexpr DataKindHandler kCameraMotionHandler = {&CreateCameraMotion, &DestroyContainer, &ContainerIsError};
constexpr DataKindHandler kLightMotionHandler = {&CreateLightMotion, &DestroyContainer, &ContainerIsError};
constexpr DataKindHandler kMorphMotionHandler = {&CreateMorphMotion, &DestroyContainer, &ContainerIsError};
constexpr DataKindHandler kMorphTargetHandler = {&CreateMorphTarget, &DestroyContainer, &ContainerIsError};

}  // namespace

void DataMgr_RegistModelKinds()
{
    // A kind left out here gets no object: the manager's _entry1Data finds no handler, marks the
    // element as not made and logs the kind once.
    for (PxUint32 kind : {DATA_KIND_DMDL, DATA_KIND_VMDL}) DataMgr_RegistKindHandler(kind, &kModelHandler);
    for (PxUint32 kind : {DATA_KIND_DMOT, DATA_KIND_DMAT}) DataMgr_RegistKindHandler(kind, &kMotionHandler);
    DataMgr_RegistKindHandler(DATA_KIND_DMMT, &kMorphMotionHandler);
    DataMgr_RegistKindHandler(DATA_KIND_DMRT, &kMorphTargetHandler);
    DataMgr_RegistKindHandler(DATA_KIND_DCAM, &kCameraMotionHandler);
    DataMgr_RegistKindHandler(DATA_KIND_DLIT, &kLightMotionHandler);
}
