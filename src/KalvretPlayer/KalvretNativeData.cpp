// The level runtime's shared resources. All constant-initialised: nothing
// runs before main.
#include "KalvretNativeData.h"

#include "BaseObject.h"

namespace Kalvret::NativeData::Resource {

// Holds the pointers and values the level runtime shares, and answers two questions through a
// replaceable function table. SetHostQuery copies that table, so the caller's may go away
// afterwards, and null brings the defaults back. The entries are called without a null test, so a
// registered table must fill both.
constinit BriVMVariableManager g_GlobalBriVMVarMgr;
constinit ObjectManager* g_pObjMgr = nullptr;
constinit KalvretData_OLVBinFile* g_pKalvretData = nullptr;
constinit IAreaData* g_pAreaData = nullptr;
constinit RoutePlayer* g_pRoutePlayer = nullptr;
constinit BaseObject* g_pTargetObj = nullptr;
constinit ActionDataMng* g_pActionDataMng = nullptr;
constinit RcCollisionMng* g_pRcCollisionMng = nullptr;
constinit ZelSlotMgr* g_pZelSlotMgr = nullptr;
constinit AttackWaitMgr* g_pAttackWaitMgr = nullptr;
constinit KalvretRand g_RandGen;

namespace {
std::string NoOlvName() { return std::string(); }
// Reads the pointer at each call, so the answer follows every change of target.
PxSint64 TargetObj() { return g_pTargetObj ? PxSint64(g_pTargetObj->GetID()) : -1; }
constexpr HostQuery kDefaultQuery = {NoOlvName, TargetObj};
constinit HostQuery s_query = kDefaultQuery;
}  // namespace

void SetHostQuery(const HostQuery* query) { s_query = query ? *query : kDefaultQuery; }
std::string GetNowOlvName() { return s_query.nowOlvName(); }
PxSint64 GetTargetObjID() { return s_query.targetObjID(); }

}  // namespace Kalvret::NativeData::Resource
