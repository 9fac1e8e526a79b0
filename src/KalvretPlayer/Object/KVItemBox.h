// Drum cans and item boxes (types 200..205) and the item inside. A box takes
// shots through its damage levels, each showing a more damaged pair of model
// nodes; the last level is broken: the scripts stop, the box flies away from
// the camera with a spin, bounces, fades out and releases its item. A player
// collects the item by shooting it: the item gives its bonus, shows its get
// effects, fades and puts itself and its box to sleep. 200 and 201 are drum
// cans, 202..205 wooden boxes; the item's type is the box's plus 1800. The
// box makes its item at its first wake and drives it.
#pragma once
#include "KVEnemyObject.h"
#include "MUMath.h"

namespace Kalvret::NativeData {

class KVItemObject;

class KVItemBox : public KVEnemyObject {
public:
    static constexpr int kBank = 99;   // the item and box models, their materials and collisions

    explicit KVItemBox(const IObjectData* record);
    ~KVItemBox() override;

    void OnInitialize() override;
    void OnAwake() override;
    void OnMove() override;
    void OnUpdate() override;
    void OnSleep() override;
    void DoAttack(int, int, int) override {}

    // One damage level further; the last one breaks the box.
    void SetNextDamageLevel();
    bool IsBroken() const { return CurrentDamageLevel_ >= MeshSize_ - 1; }
    bool IsBeaten() const override { return IsBroken(); }
    bool IsDrumCan() const { return GetType() <= 201; }

    int           MaxHPList_[4] = {};      // cumulative damage that leaves each level
    int           VisibleNode_[8] = {};    // level L shows nodes [2L] and [2L+1]
    int           CurrentDamageLevel_ = 0;
    int           MeshSize_ = 0;           // levels; the last is broken
    float         VanishFrame_ = 0.0f;     // fade frames left once broken
    float         VanishLength_ = 0.0f;    // the fade's length, as built
    MUVECTOR      BlowBackDir_{0, 0, 0};   // velocity once broken
    MUQUATER      BlowBackRot_{0, 0, 0, 1};
    KVItemObject* pItem_ = nullptr;        // owned by the object manager

private:
    void ShowLevelNodes(int level, bool show);
};

class KVItemObject : public BaseObject {
public:
    KVItemObject(KVEnemyObject* pParentObj, unsigned int Type, unsigned int ID);
    ~KVItemObject() override;

    void OnInitialize() override;
    void OnAwake() override;   // called by its box when the box breaks
    void OnMove() override;    // called by its box
    void OnUpdate() override;
    void OnSleep() override;

    // Gives the item to a player: effects, the players' item table, the HUD.
    void AddBonus(int PlayerID);

    KVEnemyObject* pParentObj_;     // the box; not owned
    int            VanishFrame_ = 0;
    int            VanishLength_ = 0;   // the fade's length, as awoken
    bool           IsHit_ = false;  // collected

private:
    int row_;   // row of the item table
};

}  // namespace Kalvret::NativeData
