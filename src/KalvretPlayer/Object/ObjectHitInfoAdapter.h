// ObjectHitInfoAdapter: a level object's view of its own gun-collision hit
// state. It registers the object's character collision shape with the
// gun-collision manager and turns the raw state into this frame's hit flags
// per player, the first and last attacker, the parts hit, and the damage per
// player. Players: 0 player 1, 1 player 2; 3 none.
#pragma once
#include "PxTypes.h"

#include <vector>

class HitState;

namespace Kalvret::NativeData {

class KalvretActionMesh;

// What the adapter reads of the object that owns it. The object base implements it.
class IHitInfoOwner {
public:
    virtual KalvretActionMesh* GetHitActionMesh() const = 0;   // null before the mesh is made

protected:
    ~IHitInfoOwner() = default;
};

// The developer hit-effect test tool of the debug configuration. It
// registers itself when it starts; while none is registered (and always in
// release) the tool is off.
struct HitEffectTool {
    bool (*isEnable)();
    void (*hit)(const HitState* state);     // a hit the tool takes instead of the object
    void (*clear)(const HitState* state);   // the state is being deleted
};
void ObjectHitInfoSetEffectTool(const HitEffectTool* tool);   // null: none
// A player's shot that hit: while the tool runs it takes the hit state and
// the answer is true (the shot then shows no marker); else false.
bool HitEffectToolTakeShot(const HitState* state);

class ObjectHitInfoAdapter {
public:
    static constexpr PxUint32 kNoPlayer = 3;

    ObjectHitInfoAdapter();
    // Lets the test tool forget the hit state, then removes it from the manager.
    ~ObjectHitInfoAdapter();
    ObjectHitInfoAdapter(const ObjectHitInfoAdapter&) = delete;
    ObjectHitInfoAdapter& operator=(const ObjectHitInfoAdapter&) = delete;

    // Forgets every hit and both players' damage.
    void Initialize();

    // First call: registers character collision shape ccdbid of bank BankID
    // with the mesh's CMesh in the gun-collision manager. Later calls reset
    // the hit state with its damage and make it shootable again, without a
    // new shape. The mesh must exist ("pAttachKalvretActionMesh != __null").
    void AttachMesh(KalvretActionMesh* pMesh, int BankID, int ccdbid);
    void AttachObject(IHitInfoOwner* pObj, int BankID, int ccdbid);   // with the object's action mesh
    // Not hit until the next attach.
    void DetachObject();

    // Once a frame in the owner's update: reads this frame's hit.
    void Update();

    // 0 player 1, 1 player 2, 2 either; any other value false.
    bool IsHit(unsigned int PlayerNo) const;
    PxUint32 GetFirstAttackPlayer() const { return FirstAttackPlayer_; }
    PxUint32 GetLastAttackPlayer() const { return LastAttackPlayer_; }

    // Accumulated by the gun-collision manager; 0 without a hit state.
    float GetTotalDamage() const;
    float GetDamage(unsigned int PlayerNo) const;   // player 0 or 1
    // Through the manager; nothing without a hit state.
    void SetDamage(unsigned int PlayerNo, float Damage);
    void ResetDamage();

    PxUint32 GetTotalHitCount() const { return TotalHitCount_; }
    PxUint32 GetLastHitPartsNum() const { return PxUint32(LastHitParts_.size()); }
    // i below GetLastHitPartsNum(); a caller's bug otherwise (traps in
    // debug, -1 in release).
    PxSint32 GetLastHitPartsID(PxUint32 i) const;
    const HitState* GetHitState() const { return HitState_; }

private:
    PxUint32              TotalHitCount_ = 0;   // hits since Initialize
    std::vector<PxSint32> LastHitParts_;        // part of every hit since Initialize, oldest first
    bool                  IsHit_ = false;       // this frame, either player
    bool                  IsHit_1P_ = false;
    bool                  IsHit_2P_ = false;
    PxUint32              LastAttackPlayer_ = kNoPlayer;
    PxUint32              FirstAttackPlayer_ = kNoPlayer;   // since Initialize
    HitState*             HitState_ = nullptr;   // owned by the gun-collision manager
};

}  // namespace Kalvret::NativeData
