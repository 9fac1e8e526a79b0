// BaseNoAutoObject: a stage object with no behaviour code of its own
// (figures, props, doors, rocks). Always under script control once awake;
// it only reacts to gun hits: score, hit effect, flash, and for the types
// with a break effect, a break with score, medals and sleep.
#pragma once
#include "KVEnemyObject.h"
#include "ZtTypes.h"

#include <string>

namespace Kalvret::NativeData {

class BaseNoAutoObject : public KVEnemyObject {
public:
    // The factory's form: type and ID from the record (not owned; outlives the object).
    BaseNoAutoObject(const IObjectData* pObjData, const int& ModelBank, const int& ModelID, const int& MotionEntryPoint,
                     const int& ColBank, const int& ColID, const std::string& strAdtFile, int category,
                     int CirecleShadowType, bool bUseFlash, int MatBank, int MatID);
    // Made at run time by an owner that registers and drives it.
    BaseNoAutoObject(unsigned ID, int ObjType, const int& ModelBank, const int& ModelID, const int& MotionEntryPoint,
                     const int& ColBank, const int& ColID, const std::string& strAdtFile, int category,
                     int CirecleShadowType, bool bUseFlash, int MatBank, int MatID);
    ~BaseNoAutoObject() override;

    void OnInitialize() override;
    void OnAwake() override;
    void OnMove() override;
    void OnUpdate() override;
    void OnSleep() override;
    void DoAttack(int, int, int) override {}   // these objects never attack

    // Fields in declaration order.
    CMesh*      ShadowMesh_ = nullptr;   // owned; follows node 1 of the main model
    int         ColBank_;                // negative: never hit
    int         ColID_;
    int         MatBank_;                // negative: no material motion
    int         MatID_;
    std::string DeadEffectName_;         // empty: never breaks by damage
    std::string HitEffect_;
    bool        IsRock_;
    int         RoterBone_ = -1;         // node spun each update; -1 none
    int         RoterParentBone_ = -1;
    bool        UseFlash_;
    ZtColorQNGL FlashColor_{};

private:
    void Build(const int& ModelBank, const int& ModelID, const int& MotionEntryPoint, int category);
    void ApplyTypeAdjustments();
    void Finish(const std::string& strAdtFile, int CirecleShadowType);
    void ScoreHits();
    void Break();
    void NodeOneWorld(PxMatrix* out) const;   // main world × node 1 of the current pose
};

}  // namespace Kalvret::NativeData
