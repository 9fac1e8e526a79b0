// The attack-marker slots over the UI slot manager's facade.
#include "ZelSlotMgr.h"

#include "KalvretAssert.h"

namespace Kalvret::NativeData {

namespace {

// Tracks which marker slot follows which mesh and enemy in three parallel arrays, and mirrors
// every change to a replaceable table of UI functions. SetNewSlot takes the lowest free slot and
// starts its animation. Free undoes this, and the release calls, the destructor and Update all go
// through it. The two Play calls look up a slot by mesh and pass its UI number on. With no UI
// registered, the do-nothing functions here stand in, so the callers need no null check.
void NoLoad(const char*, PxSint32) {}
void NoSlot(PxSint32) {}
void NoTrack(PxSint32, CMesh*, PxSint32) {}
void NoValue(PxSint32, PxSint32) {}
bool NotEnded(PxSint32) { return false; }

// The UI slot manager (game flow) fills this when it exists.
constexpr ZelSlotUI kNeutralUI = {NoLoad, NoSlot, NoSlot, NoTrack, NoValue, NoSlot, NoSlot, NotEnded};
// Constant initialization fills the table before dynamic initializers run, so a static object may
// already call through it.
constinit ZelSlotUI s_ui = kNeutralUI;

}  // namespace

// The table is copied, so the caller's struct need not outlive this call.
void ZelSlotSetUI(const ZelSlotUI* ui) { s_ui = ui ? *ui : kNeutralUI; }

ZelSlotMgr::ZelSlotMgr()
{
    for (PxSint32 i = 0; i < kSlotNum; ++i) {
        UsedSlotList_[i] = false;
        UsingCMesh_[i] = nullptr;
        UsingBaseObject_[i] = nullptr;
    }
}

void ZelSlotMgr::Init()
{
    for (PxSint32 i = 0; i < kSlotNum; ++i) {
        UsedSlotList_[i] = false;
        UsingCMesh_[i] = nullptr;
        UsingBaseObject_[i] = nullptr;
        s_ui.load(kMarkerLayout, kFirstUISlot + i);
    }
}

void ZelSlotMgr::Free(PxSint32 slot)
{
    UsedSlotList_[slot] = false;
    // Writes through the stored pointer, so an enemy must give up its slot before it is deleted.
    if (UsingBaseObject_[slot]) UsingBaseObject_[slot]->IsAttackWaitMarkerOn_ = false;
    UsingCMesh_[slot] = nullptr;
    UsingBaseObject_[slot] = nullptr;
    s_ui.stop(kFirstUISlot + slot);
}

PxSint32 ZelSlotMgr::FindSlot(const CMesh* pMesh) const
{
    for (PxSint32 i = 0; i < kSlotNum; ++i) {
        // Free slots hold a null mesh; testing the used flag keeps a null pMesh from matching
        // them.
        if (UsedSlotList_[i] && UsingCMesh_[i] == pMesh) return i;
    }
    return -1;
}

void ZelSlotMgr::SetNewSlot(AttackWaitMarkerOwner* pObj, CMesh* pMesh, int iBone, int iFrame)
{
    // Comes before the search, so the mesh's old slot can be taken again, and before the flag is
    // set, since Free clears it.
    ReleaseSlot(pMesh);
    PxSint32 slot = 0;
    while (slot < kSlotNum && UsedSlotList_[slot]) ++slot;
    KALVRET_ASSERT_EXP(slot < kSlotNum, "false", "%s", "");   // all 20 markers are on screen
    UsedSlotList_[slot] = true;
    UsingCMesh_[slot] = pMesh;
    UsingBaseObject_[slot] = pObj;
    if (pObj) pObj->IsAttackWaitMarkerOn_ = true;
    const PxSint32 ui = kFirstUISlot + slot;
    s_ui.reset(ui);
    s_ui.setTrackBone(ui, pMesh, iBone);
    s_ui.snipeTime(ui, iFrame);
}

void ZelSlotMgr::ReleaseSlot(CMesh* pMesh)
{
    for (PxSint32 i = 0; i < kSlotNum; ++i) {
        if (UsedSlotList_[i] && UsingCMesh_[i] == pMesh) Free(i);
    }
}

void ZelSlotMgr::ReleaseAllSlot()
{
    for (PxSint32 i = 0; i < kSlotNum; ++i) {
        if (UsedSlotList_[i]) Free(i);
    }
}

void ZelSlotMgr::PlayDamagedAnim(CMesh* pMesh)
{
    const PxSint32 slot = FindSlot(pMesh);
    if (slot >= 0) s_ui.snipeDeath(kFirstUISlot + slot);
}

void ZelSlotMgr::PlayAttackAnim(CMesh* pMesh)
{
    const PxSint32 slot = FindSlot(pMesh);
    if (slot >= 0) s_ui.snipeFire(kFirstUISlot + slot);
}

void ZelSlotMgr::Update()
{
    for (PxSint32 i = 0; i < kSlotNum; ++i) {
        if (UsedSlotList_[i] && s_ui.isEnded(kFirstUISlot + i)) {
            Free(i);
            return;
        }
    }
}

}  // namespace Kalvret::NativeData
