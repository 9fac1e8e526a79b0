// Program-wide resources of the level runtime that natives, objects and
// players reach without being handed them: the global script variables,
// the running stage's managers, the object whose scripts run, and the level's
// random generator. Game thread only.
#pragma once
#include "BriVMValue.h"
#include "KalvretRand.h"

#include <string>

class RoutePlayer;
class RcCollisionMng;
class KalvretData_OLVBinFile;
class IAreaData;

namespace Kalvret::NativeData {
class ObjectManager;
class BaseObject;
class ActionDataMng;
class ZelSlotMgr;
class AttackWaitMgr;

// 1 (at start): damaging an enemy shakes the gameplay camera. Scripts switch
// it; no stage or game start resets it.
extern int g_UseEnemyDamageShake;
}  // namespace Kalvret::NativeData

namespace Kalvret::NativeData::Resource {

// Global script variables 1024..1027: the attack tokens on the players.
enum : PxUint32 {
    GLOBAL_VAR_ATTACK_P1 = 1024,      // non-zero while an enemy holds the attack on player 1
    GLOBAL_VAR_ATTACK_P1_ID = 1025,   // that enemy's object ID
    GLOBAL_VAR_ATTACK_P2 = 1026,
    GLOBAL_VAR_ATTACK_P2_ID = 1027,
    GLOBAL_VAR_NUM = 2048,            // allocated by the game manager when a game starts
};

extern BriVMVariableManager g_GlobalBriVMVarMgr;   // empty until a game starts
extern ObjectManager* g_pObjMgr;                    // current location set; null at stage start
extern KalvretData_OLVBinFile* g_pKalvretData;
extern IAreaData* g_pAreaData;
extern RoutePlayer* g_pRoutePlayer;
extern BaseObject* g_pTargetObj;                    // last object to run its scripts
extern ActionDataMng* g_pActionDataMng;
extern RcCollisionMng* g_pRcCollisionMng;
extern ZelSlotMgr* g_pZelSlotMgr;
extern AttackWaitMgr* g_pAttackWaitMgr;
extern KalvretRand g_RandGen;                       // reseeded at every stage start

// What the script natives ask of the layers above that are built later: the
// game flow and the object framework register these at start-up.
struct HostQuery {
    std::string (*nowOlvName)();   // current location set; empty when none
    PxSint64 (*targetObjID)();     // ID of g_pTargetObj; -1 when none
};
void SetHostQuery(const HostQuery* query);   // null: the defaults above
std::string GetNowOlvName();
PxSint64 GetTargetObjID();

}  // namespace Kalvret::NativeData::Resource
