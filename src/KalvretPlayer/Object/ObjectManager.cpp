// ObjectManager: building a location set's objects, the reservations and the
// per-frame passes.
// Sections: [factory] [building and clearing] [lookups and reservations] [passes]
#include "ObjectManager.h"

#include "BaseObject.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "ObjectExplosion.h"
#include "ObjectFactory.h"

namespace Kalvret::NativeData {

namespace Res = Resource;

// ---- [factory] -------------------------------------------------------------------
namespace {
ObjectCreateFunc s_createFunc = nullptr;   // the object kinds register theirs at start-up

// The first frame an object is beaten after it woke is logged with its ID and type.
void NoteBeaten(BaseObject* obj)
{
    if (obj->BeatenNoted_ || !obj->IsBeaten()) return;
    obj->BeatenNoted_ = true;
    KALVRET_LOG("Object Beaten : ID = %u Type = %u", obj->GetID(), obj->GetType());
}
}  // namespace

void ObjectFactorySetCreateFunc(ObjectCreateFunc func) { s_createFunc = func; }

BaseObject* ObjectResourceFactory_Tool::CreateObject(const IObjectData* record)
{
    return s_createFunc ? s_createFunc(record) : nullptr;
}

// ---- [building and clearing] -------------------------------------------------------
ObjectManager::~ObjectManager()
{
    for (auto& [id, obj] : AllObjMap_) DestroyObject(obj);
}

void ObjectManager::DestroyObject(BaseObject* obj)
{
    ForgetReservedChildObject(obj);
    delete obj;
}

void ObjectManager::SetObjectListData(const IObjectListData* list)
{
    KALVRET_ASSERT_EXP(list != nullptr, "pObjListData != __null", "%s", "");
    if (NowWalk_) {
        KALVRET_LOG("Create Object : deferred to the end of the pass");
        PendingClear_ = true;
        pPendingList_ = list;
        return;
    }
    BuildNow(list);
}

void ObjectManager::BuildNow(const IObjectListData* list)
{
    ClearNow();
    pObjListData_ = list;
    const PxUint32 count = list->GetObjectDataNum();
    for (PxUint32 i = 0; i < count; ++i) {
        KALVRET_LOG("Create Object : ObjNo = %u", i);
        const IObjectData* record = list->GetObjectData(i);
        BaseObject* obj = record ? ObjectResourceFactory_Tool::CreateObject(record) : nullptr;
        if (!obj) {
            KALVRET_LOG("Create Object : no object for ObjNo = %u", i);
            continue;
        }
        const unsigned int id = obj->GetID();
        if (!AllObjMap_.emplace(id, obj).second) {
            // The first object keeps the ID; the new one would never run.
            KALVRET_LOG("Create Object : ID = %u already used, ObjNo = %u deleted", id, i);
            DestroyObject(obj);
            continue;
        }
        SleepObjList_.emplace(id, obj);
    }
    for (auto& [id, obj] : AllObjMap_) {
        obj->OnInitialize();
        obj->OnSleep();
    }
}

void ObjectManager::ClearObject()
{
    if (NowWalk_) {
        // A script of an object being walked reloads or empties the set: the
        // objects (the running one too) must outlive the walk.
        KALVRET_LOG("All Object Deleting : deferred to the end of the pass.");
        PendingClear_ = true;
        pPendingList_ = nullptr;
        return;
    }
    ClearNow();
}

void ObjectManager::ClearNow()
{
    KALVRET_LOG("All Object Deleting.");
    // Awake objects get no OnSleep here: the stage is going away whole.
    for (auto& [id, obj] : AllObjMap_) {
        DestroyObject(obj);
        obj = nullptr;
    }
    AllObjMap_.clear();
    SleepObjList_.clear();
    AwakeObjList_.clear();
    AwakeReserveObjList_.clear();
    SleepReserveObjList_.clear();
    SleepReserveObjList2_.clear();
    DeleteReserveObjList_.clear();
    pObjListData_ = nullptr;
}

void ObjectManager::EndWalk()
{
    NowWalk_ = false;
    if (!PendingClear_) return;
    const IObjectListData* list = pPendingList_;
    PendingClear_ = false;
    pPendingList_ = nullptr;
    // Constructors and initialisers of the new objects look objects up in
    // the current manager.
    ObjectManager* saved = Res::g_pObjMgr;
    Res::g_pObjMgr = this;
    if (list) BuildNow(list);
    else ClearNow();
    Res::g_pObjMgr = saved;
}

// ---- [lookups and reservations] -----------------------------------------------------
BaseObject* ObjectManager::GetObject(unsigned int ID, bool UseFind) const
{
    if (UseFind) {
        const auto it = AllObjMap_.find(ID);
        if (it != AllObjMap_.end()) return it->second;
    } else {
        for (const auto& [id, obj] : AllObjMap_)
            if (id == ID) return obj;
    }
    KalvretAssertStop(__FILE__, __LINE__, "0", "No Loaded : ID = %u", ID);
}

void ObjectManager::AwakeObject(unsigned int ID)
{
    KALVRET_LOG("Reserve Object Awake : ID = %u", ID);
    AwakeReserveObjList_.emplace(ID, GetObject(ID, true));
}

void ObjectManager::SleepObject(unsigned int ID)
{
    KALVRET_LOG("Reserve Object Sleep : ID = %u", ID);
    BaseObject* obj = GetObject(ID, true);
    (NowMakeObjSleep_ ? SleepReserveObjList2_ : SleepReserveObjList_).emplace(ID, obj);
}

void ObjectManager::DeleteObject(unsigned int ID)
{
    KALVRET_LOG("Delete Object : ID = %u", ID);
    DeleteReserveObjList_.emplace(ID, GetObject(ID, false));
}

void ObjectManager::AddObject(BaseObject* obj)
{
    const unsigned int id = obj->GetID();
    KALVRET_LOG("Add Object : ID = %u", id);
    const bool result = AllObjMap_.emplace(id, obj).second;
    KALVRET_ASSERT(result == true, "can not insert object : ID = %u", id);
    SleepObjList_.emplace(id, obj);
}

unsigned int ObjectManager::GetFreeObjectID() const
{
    const unsigned int MaxID = AllObjMap_.empty() ? 0u : AllObjMap_.rbegin()->first;
    KALVRET_ASSERT0(MaxID <= 0xfffffffe);
    return MaxID + 1;
}

void ObjectManager::Purge(unsigned int ID)
{
    AwakeReserveObjList_.erase(ID);
    SleepReserveObjList_.erase(ID);
    SleepReserveObjList2_.erase(ID);
}

// ---- [passes] ----------------------------------------------------------------------
void ObjectManager::MoveObject()
{
    BeginWalk();
    for (auto& [id, obj] : AwakeObjList_) {
        if (PendingClear_) break;
        obj->OnMove();
        NoteBeaten(obj);
    }
    EndWalk();
}

// Walks a reservation map in ID order, erasing each entry once it has been
// handled. A request made during the walk for a higher ID is met in the same
// walk; one for a lower (or the same) ID stays in the map for the next frame
// instead of being lost.
void ObjectManager::ApplySleeps(ObjectMap& reserve)
{
    for (auto it = reserve.begin(); it != reserve.end();) {
        const unsigned int id = it->first;
        BaseObject* obj = it->second;
        obj->OnSleep();
        AwakeObjList_.erase(id);
        SleepObjList_.emplace(id, obj);
        it = reserve.erase(it);
    }
}

void ObjectManager::UpdateObject()
{
    BeginWalk();
    // Wakes: the object moves once in the frame it wakes, after the others.
    for (auto it = AwakeReserveObjList_.begin(); it != AwakeReserveObjList_.end() && !PendingClear_;) {
        const unsigned int id = it->first;
        BaseObject* obj = it->second;
        obj->BeatenNoted_ = false;
        obj->OnAwake();
        obj->OnMove();
        NoteBeaten(obj);
        SleepObjList_.erase(id);
        AwakeObjList_.emplace(id, obj);
        it = AwakeReserveObjList_.erase(it);
    }

    for (auto& [id, obj] : AwakeObjList_) {
        if (PendingClear_) break;
        obj->OnUpdate();
    }

    // A clear asked for above ends the pass: what remains goes with the set.
    if (PendingClear_) {
        EndWalk();
        return;
    }

    // Sleeps; those asked for by OnSleep handlers (a vehicle's riders) go to
    // the second map and are applied right after.
    NowMakeObjSleep_ = true;
    ApplySleeps(SleepReserveObjList_);
    ApplySleeps(SleepReserveObjList2_);
    NowMakeObjSleep_ = false;

    // Deletions: no OnSleep first. Requests still pending for a deleted
    // object are dropped so they never reach it.
    ObjectMap deletes;
    deletes.swap(DeleteReserveObjList_);
    for (auto& [id, obj] : deletes) {
        DestroyObject(obj);
        obj = nullptr;
        AllObjMap_.erase(id);
        SleepObjList_.erase(id);
        AwakeObjList_.erase(id);
        Purge(id);
    }
    EndWalk();
}

}  // namespace Kalvret::NativeData
