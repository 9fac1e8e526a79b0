// The registration table through which the engine subsystems above sys give
// the data-bank manager their objects: per chunk kind, how to make and
// release the object of a chunk; and the few engine services the loader
// consults (3-D objects, texture-index assembly, the texture system's
// background state, shader flag tables, the VR texture table, the fetch
// pre-draw). Each subsystem registers at start-up, before banks load.
//
// The container kinds keep their chunk data in a CDataContainer, owned and
// freed by the manager like any object. The kinds that become engine objects
// (models, motions, textures, cameras, lights ...) are not made until their
// handler is registered: the element stays empty and the 3-D object ids
// answer -1 for it, so no caller takes chunk data for a model. Each such kind
// is logged once.
// A hook left null answers as if the service had nothing to do.
#pragma once
#include "PxChunk.h"
#include "PxTypes.h"

class DvObject3D;

struct DataKindCreateInfo {
    PxSint32 BankNo;
    PxSint32 DataNo;
    PxBool   bModelBindGL;   // models bind GL buffer objects
};

struct DataKindHandler {
    // Makes the object from the chunk and keeps its own copy of what it
    // needs (the file buffer goes after loading); null when it cannot.
    void* (*Create)(PxChunk* chunk, const DataKindCreateInfo* info);
    void (*Destroy)(void* object);            // the bank is freed
    PxBool (*IsError)(const void* object);    // may be null: never in error
};

// kind 1..26 (the data kinds of the manager); null unregisters. 0 for a bad kind.
PxBool DataMgr_RegistKindHandler(PxUint32 kind, const DataKindHandler* handler);
const DataKindHandler* DataMgr_GetKindHandler(PxUint32 kind);

struct DataMgrEngineHooks {
    // A texture from a texture-index chunk, the list's full texture (may be
    // null) and the common textures; null when it selects no surface. Used
    // with the handler of kind 17, whose Destroy and IsError apply to it.
    void* (*BuildIndexTexture)(PxChunk* indexChunk, void* blockTexture, void* const* commonTextures,
                               PxSint32 commonNum);
    DvObject3D* (*CreateObject3D)(void* model, void* texture);   // texture may be null
    DvObject3D* (*DuplicateObject3D)(DvObject3D* source);         // owned by the caller
    void (*DestroyObject3D)(DvObject3D* object);
    PxBool (*TextureServerBusy)();                 // background texture loads pending
    PxBool (*TextureGetLoadBackGroundCopy)();
    void (*TextureSetLoadBackGround)(PxBool enable, PxBool copy);
    // A bank type's shader-flag table, the default one and the switch between
    // them: filled by the shader manager (ShaderMgrRegistDataBankTables).
    const PxUint64* (*GetDrawObjShaderFlagTbl)(PxSint32 shaderFlagType);
    const PxUint64* (*GetDefaultDrawObjShaderFlagTbl)();
    void (*SetShaderFlagTable)(const PxUint64* table);
    // The fetch pre-draw: Begin and End bracket the objects of one bank.
    // Filled by DataMgr_RegistFetchHooks (DataMgrFetch.cpp).
    void (*FetchBegin)();
    void (*FetchObject3D)(DvObject3D* object, PxSint32 bank, PxSint32 objectNo);
    void (*FetchEnd)();
};

// Copied; null clears every hook.
void DataMgr_SetEngineHooks(const DataMgrEngineHooks* hooks);
const DataMgrEngineHooks& DataMgr_GetEngineHooks();
