// Texture kinds of the data banks over the texture system.
#include "DataMgrTextures.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "DvTexture.h"
#include "DvTextureSystem.h"
#include "PxChunk.h"
#include "PxError.h"

namespace {

void* CreateTexture(PxChunk* chunk, const DataKindCreateInfo* info)
{
    // A damaged container still comes back as an object. TextureIsError then reports it in the
    // last entry step, which fails the bank.
    auto* tex = new DvTexture(chunk->GetData(), chunk->GetSize());
    PxLogPrint("DataMgr : bank %d data %d: texture of %d surfaces%s", int(info->BankNo), int(info->DataNo),
               int(tex->GetTextureSurfaceCount()), tex->CheckError() ? " (bad data)" : "");
    return tex;
}

void DestroyTexture(void* object)
{
    if (object) static_cast<DvTexture*>(object)->Destroy();
}

PxBool TextureIsError(const void* object) { return static_cast<const DvTexture*>(object)->CheckError() ? PX_TRUE : PX_FALSE; }

void* BuildIndexTexture(PxChunk* indexChunk, void* blockTexture, void* const* commonTextures, PxSint32 commonNum)
{
    // Slots beyond the given textures stay null, and the count is capped at the array's size. With
    // commonNum 2, slots 0 and 1 are filled and n is 2, provided the array has room for both.
    DvTexture* common[DataBankCommonTextureNum] = {};
    const PxSint32 n = commonNum < DataBankCommonTextureNum ? commonNum : DataBankCommonTextureNum;
    for (PxSint32 i = 0; i < n; ++i) common[i] = static_cast<DvTexture*>(commonTextures[i]);
    auto* tex = new DvTexture(indexChunk, static_cast<DvTexture*>(blockTexture), common, n);
    // An index that selects no surface gives no texture. The manager then stores neither object
    // nor handler, so the error scan passes over the element and the bank can still load.
    if (tex->GetTextureSurfaceCount() == 0) {
        tex->Destroy();
        return nullptr;
    }
    return tex;
}

PxBool TextureServerBusy() { return DvTextureSystemGetServerBusy(); }
PxBool TextureGetLoadBackGroundCopy() { return DvTextureSystemGetLoadBackGroundCopy(); }
void TextureSetLoadBackGround(PxBool enable, PxBool copy)
{
    DvTextureSystemSetLoadBackGroundEnable(enable);
    DvTextureSystemSetLoadBackGroundCopy(copy);
}

constexpr DataKindHandler kTextureHandler = {&CreateTexture, &DestroyTexture, &TextureIsError};
// Create is null because an index chunk needs its list's full texture, which may come later in the
// list. The manager holds such chunks back, calls BuildIndexTexture at the end of the list, and
// uses this handler for release and error checks.
constexpr DataKindHandler kIndexHandler = {nullptr, &DestroyTexture, &TextureIsError};

}  // namespace

void DataMgr_RegistTextureKinds()
{
    for (PxUint32 kind : {DATA_KIND_DTEX, DATA_KIND_DTSF, DATA_KIND_DDDM}) DataMgr_RegistKindHandler(kind, &kTextureHandler);
    DataMgr_RegistKindHandler(DATA_KIND_DTTB, &kIndexHandler);
    // The current hooks are copied, changed and set again, since DataMgr_SetEngineHooks replaces
    // the whole set and would otherwise drop those of other subsystems.
    DataMgrEngineHooks hooks = DataMgr_GetEngineHooks();
    hooks.BuildIndexTexture = &BuildIndexTexture;
    hooks.TextureServerBusy = &TextureServerBusy;
    hooks.TextureGetLoadBackGroundCopy = &TextureGetLoadBackGroundCopy;
    hooks.TextureSetLoadBackGround = &TextureSetLoadBackGround;
    DataMgr_SetEngineHooks(&hooks);
}
