// ZelSlotMgr: the 20 attack-marker slots. Marker slot i is animation slot
// 100 + i of the UI slot manager; each remembers the enemy and the mesh it
// follows. The stage host owns it, calls Init with the stage and Update once
// a frame, and releases every slot when the stage ends.
#pragma once
#include "PxTypes.h"

class CMesh;

namespace Kalvret::NativeData {

// What the slots touch of an enemy: its marker flag. The enemy base derives
// from it; the slots keep plain pointers.
class AttackWaitMarkerOwner {
public:
    bool IsAttackWaitMarkerOn_ = false;   // true while the enemy holds a marker slot
};

// The UI slot manager's facade as the markers use it. The game flow
// registers its slot manager's functions at start-up; until then every
// call does nothing and IsEnded answers false, as the facade does with no
// slot manager.
struct ZelSlotUI {
    void (*load)(const char* name, PxSint32 slot);
    void (*stop)(PxSint32 slot);
    void (*reset)(PxSint32 slot);
    void (*setTrackBone)(PxSint32 slot, CMesh* mesh, PxSint32 bone);
    void (*snipeTime)(PxSint32 slot, PxSint32 frames);   // "maxTime", then start
    void (*snipeDeath)(PxSint32 slot);                    // "death_flg" = 1
    void (*snipeFire)(PxSint32 slot);                     // "fire_flg" = 1
    bool (*isEnded)(PxSint32 slot);
};
void ZelSlotSetUI(const ZelSlotUI* ui);   // null: the neutral facade

class ZelSlotMgr {
public:
    static constexpr PxSint32 kSlotNum = 20;
    static constexpr PxSint32 kFirstUISlot = 100;
    static constexpr const char* kMarkerLayout = "UI_snaipe_mark.zel";

    ZelSlotMgr();
    virtual ~ZelSlotMgr() { ReleaseAllSlot(); }
    ZelSlotMgr(const ZelSlotMgr&) = delete;
    ZelSlotMgr& operator=(const ZelSlotMgr&) = delete;

    // Forgets every slot (no animation stopped, no flag cleared) and loads
    // the marker layout into animation slots 100..119.
    void Init();
    // A marker on bone iBone of pMesh, started with iFrame frames to go. The
    // mesh's earlier marker is released first; a 21st marker stops the program.
    void SetNewSlot(AttackWaitMarkerOwner* pObj, CMesh* pMesh, int iBone, int iFrame);
    void ReleaseSlot(CMesh* pMesh);   // every slot following pMesh
    void ReleaseAllSlot();
    void PlayDamagedAnim(CMesh* pMesh);   // first slot following pMesh: "death_flg"
    void PlayAttackAnim(CMesh* pMesh);    // first slot following pMesh: "fire_flg"
    // Frees the lowest-numbered slot whose animation has ended; at most one a call.
    void Update();

    bool IsUsed(PxSint32 slot) const { return UsedSlotList_[slot]; }
    CMesh* GetMesh(PxSint32 slot) const { return UsingCMesh_[slot]; }
    AttackWaitMarkerOwner* GetOwner(PxSint32 slot) const { return UsingBaseObject_[slot]; }

private:
    void Free(PxSint32 slot);
    PxSint32 FindSlot(const CMesh* pMesh) const;   // lowest taken slot following pMesh, or -1

    bool                   UsedSlotList_[kSlotNum];
    CMesh*                 UsingCMesh_[kSlotNum];        // not owned
    AttackWaitMarkerOwner* UsingBaseObject_[kSlotNum];   // not owned
};

}  // namespace Kalvret::NativeData
