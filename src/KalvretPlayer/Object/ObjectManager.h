// ObjectManager: owns every level object of a location set, keeps each one
// awake or asleep, and drives the awake ones each frame. Wakes, sleeps and
// deletions are reservations applied at fixed points of UpdateObject, never
// where they are asked for. Maps are ordered by the 32-bit object ID, so
// every walk goes in ascending ID order.
#pragma once
#include "KalvretDataInterface.h"

#include <map>

namespace Kalvret::NativeData {

class BaseObject;

class ObjectManager {
public:
    typedef std::map<unsigned int, BaseObject*> ObjectMap;

    ObjectManager() = default;
    ~ObjectManager();   // deletes every object
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;

    // Makes the list's objects through the factory, all asleep (OnInitialize,
    // then OnSleep, in ID order). The list is not owned. A record whose ID is
    // already taken is logged and its object deleted. Asked for during
    // MoveObject or UpdateObject (a script reloading the set), the clear and
    // the rebuild wait for the end of that pass.
    void SetObjectListData(const IObjectListData* list);
    // Deletes every object (no OnSleep runs) and empties every map. During
    // MoveObject or UpdateObject it waits for the end of the pass, which then
    // walks no further object.
    void ClearObject();

    // Stops the program for an ID that is not loaded: natives ask IsObjectExist first.
    BaseObject* GetObject(unsigned int ID, bool UseFind = true) const;
    bool IsObjectExist(unsigned int ID) const { return AllObjMap_.count(ID) != 0; }
    bool IsObjectAwake(unsigned int ID) const { return AwakeObjList_.count(ID) != 0; }
    bool IsObjectSleep(unsigned int ID) const { return SleepObjList_.count(ID) != 0; }
    PxUint32 GetAwakeObjectNum() const { return PxUint32(AwakeObjList_.size()); }
    PxUint32 GetSleepObjectNum() const { return PxUint32(SleepObjList_.size()); }
    const ObjectMap& GetAllObjectList() const { return AllObjMap_; }
    const ObjectMap& GetAwakeObjectList() const { return AwakeObjList_; }
    const ObjectMap& GetSleepObjectList() const { return SleepObjList_; }
    const IObjectListData* GetObjectListData() const { return pObjListData_; }

    // Reservations; a second request for an ID in the same map is ignored.
    void AwakeObject(unsigned int ID);
    void SleepObject(unsigned int ID);
    void DeleteObject(unsigned int ID);

    // Registers an object made at run time, asleep, calling none of its
    // lifecycle operations; the manager owns it from now on.
    void AddObject(BaseObject* obj);
    // Largest ID in use plus 1 (1 when empty); freed IDs are not reused.
    unsigned int GetFreeObjectID() const;

    void MoveObject();     // OnMove of every awake object
    // Wakes (OnAwake, OnMove), OnUpdate of every awake object, sleeps, deletions.
    void UpdateObject();

    // Pending requests, for tests and the debug display.
    const ObjectMap& GetAwakeReserveList() const { return AwakeReserveObjList_; }
    const ObjectMap& GetSleepReserveList() const { return SleepReserveObjList_; }
    const ObjectMap& GetDeleteReserveList() const { return DeleteReserveObjList_; }

    // A pass is walking the objects: a clear asked for now is deferred.
    bool IsWalking() const { return NowWalk_; }

private:
    void ApplySleeps(ObjectMap& reserve);
    void Purge(unsigned int ID);   // drops every pending request for ID
    void DestroyObject(BaseObject* obj);   // forgets what refers to obj, then deletes it
    void ClearNow();
    void BuildNow(const IObjectListData* list);
    void BeginWalk() { NowWalk_ = true; }
    void EndWalk();                // applies a deferred clear or rebuild

    ObjectMap              AllObjMap_;             // owning
    ObjectMap              AwakeObjList_;
    ObjectMap              SleepObjList_;
    ObjectMap              AwakeReserveObjList_;
    ObjectMap              SleepReserveObjList_;
    ObjectMap              SleepReserveObjList2_;  // asked for while sleeps are applied
    ObjectMap              DeleteReserveObjList_;
    const IObjectListData* pObjListData_ = nullptr;
    bool                   NowMakeObjSleep_ = false;
    bool                   NowWalk_ = false;            // inside MoveObject or UpdateObject
    bool                   PendingClear_ = false;       // a clear waits for the end of the pass
    const IObjectListData* pPendingList_ = nullptr;     // then this list is built; null: none
};

}  // namespace Kalvret::NativeData
