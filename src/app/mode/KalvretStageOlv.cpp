// The stage host's location sets (stage data with an object manager) and
// collision sets, by name; one of each is current at a time.
#include "KalvretStage.h"

#include "BaseObject.h"
#include "BriFileLoader.h"
#include "JobMgr.h"
#include "KalvretAssert.h"
#include "KalvretData.h"
#include "KalvretNativeData.h"
#include "ObjectManager.h"
#include "RcCollisionMng.h"

namespace morven {
namespace {

namespace Res = Kalvret::NativeData::Resource;
using Kalvret::NativeData::ObjectManager;

// Script-given names are data-tree paths; one that leaves the tree is refused.
bool NameInsideTree(const char* op, const std::string& name)
{
    // Asked before a load opens the file. The other calls need no such test, since they only look
    // the name up among sets already loaded.
    if (BriFileNameIsSafe(name)) return true;
    KALVRET_LOG("%s = %s : refused name", op, name.c_str());
    return false;
}

// A name that must be loaded: the debug build stops, release logs and ignores it.
#define STAGE_REQUIRE(found, exprText, op, name)                                        \
    do {                                                                                \
        if (!(found)) {                                                                 \
            if (PX_DEBUG) KalvretAssertStop(__FILE__, __LINE__, exprText, "%s", "");    \
            KALVRET_LOG("%s = %s : not loaded", op, (name).c_str());                    \
            return;                                                                     \
        }                                                                               \
    } while (0)

}  // namespace

// Gives null for a name that is not loaded; the map keeps ownership of the manager.
Kalvret::NativeData::ObjectManager* KalvretStage::objMgrOf(const std::string& name) const
{
    auto ite = objMgrMap_.find(name);
    return ite == objMgrMap_.end() ? nullptr : ite->second;
}

void KalvretStage::loadOlv(const std::string& name)
{
    if (PX_DEBUG) KALVRET_LOG("loadOlv = %s", name.c_str());
    // Loading a name twice keeps the first set and its objects.
    if (!NameInsideTree("loadOlv", name) || olvMap_.count(name)) return;
    auto* data = new KalvretData_OLVBinFile();
    data->LoadFile(name);
    // Data and manager are entered under the same name, one map each. initOlv and setOlv rely on
    // finding both, and removeOlvNow takes both out.
    olvMap_[name] = data;
    auto* mgr = new ObjectManager();
    mgr->ClearObject();
    objMgrMap_[name] = mgr;
}

// Fills the set's manager from its stage data. The set must have been loaded, but need not be the
// current one.
void KalvretStage::initOlv(const std::string& name)
{
    if (PX_DEBUG) KALVRET_LOG("initOlv = %s", name.c_str());
    auto ite = objMgrMap_.find(name);
    STAGE_REQUIRE(ite != objMgrMap_.end(), "ite != objMgrMap_.end()", "initOlv", name);
    auto olvIte = olvMap_.find(name);
    STAGE_REQUIRE(olvIte != olvMap_.end(), "olvIte != olvMap_.end()", "initOlv", name);
    // Constructors and initialisers that look objects up find this set's manager.
    ObjectManager* saved = Res::g_pObjMgr;
    Res::g_pObjMgr = ite->second;
    // Cleared first, so calling this again starts the set afresh instead of adding to the objects
    // already there.
    ite->second->ClearObject();
    ite->second->SetObjectListData(olvIte->second->GetAreaData()->GetObjectListData());
    // The global is put back, so preparing a set in the background does not change which one is
    // current.
    Res::g_pObjMgr = saved;
}

// Makes a loaded set the current one: points the globals at it, puts the previous set's objects to
// sleep and restarts the route player. It does not fill the manager; initOlv does that.
void KalvretStage::setOlv(const std::string& name)
{
    if (PX_DEBUG) KALVRET_LOG("setOlv = %s", name.c_str());
    auto ite = olvMap_.find(name);
    STAGE_REQUIRE(ite != olvMap_.end(), "ite != olvMap_.end()", "setOlv", name);
    nowSetOlvName_ = name;
    Res::g_pKalvretData = static_cast<KalvretData_OLVBinFile*>(ite->second);
    Res::g_pAreaData = ite->second->GetAreaData();
    if (ObjectManager* previous = Res::g_pObjMgr) {
        if (PX_DEBUG) KALVRET_LOG("%s", "prescene obj sleep");
        // They stay listed as awake; that manager is not updated any more.
        for (auto& [id, obj] : previous->GetAwakeObjectList()) {
            if (PX_DEBUG) KALVRET_LOG("sleeping ID = %u", id);
            // While OnSleep runs, g_pObjMgr is still the previous manager, but the data and area
            // globals already belong to the new set.
            obj->OnSleep();
        }
    }
    Res::g_pObjMgr = objMgrMap_[name];
    if (PX_DEBUG) KALVRET_LOG("%s", "route initializing.");
    routePlayer_.Initialize();
    // The route list comes from the area data assigned above, so this must follow that assignment.
    // Initialize drops the old list before the new one is set and route 0 is chosen.
    routePlayer_.SetRouteListData(Res::g_pAreaData->GetRouteListData());
    routePlayer_.SetRoute(0);
    isSetOlv_ = true;
    JobMgr_ReqEntryGarbageCollection();
}

void KalvretStage::removeOlv(const std::string& name)
{
    if (PX_DEBUG) KALVRET_LOG("removeOlv = %s", name.c_str());
    auto ite = objMgrMap_.find(name);
    if (ite != objMgrMap_.end() && ite->second->IsWalking()) {
        // A script of one of the set's objects: its manager and stage data
        // are freed once the pass has left them.
        pendingRemoveOlv_.push_back(name);
        return;
    }
    removeOlvNow(name);
}

void KalvretStage::applyPendingRemoveOlv()
{
    std::vector<std::string> names;
    // The swap empties the member first, so a name queued during the removals goes into a fresh
    // list and does not disturb this loop.
    names.swap(pendingRemoveOlv_);
    for (const std::string& name : names) removeOlvNow(name);
}

void KalvretStage::removeOlvNow(const std::string& name)
{
    if (PX_DEBUG) KALVRET_LOG("%s", "Object remove");
    auto ite = objMgrMap_.find(name);
    if (ite != objMgrMap_.end()) {
        ObjectManager* saved = Res::g_pObjMgr;
        // As in initOlv, this manager is the global one while its objects are cleared, so lookups
        // made during the clearing reach the right set.
        Res::g_pObjMgr = ite->second;
        ite->second->ClearObject();
        delete ite->second;
        objMgrMap_.erase(ite);
        // If the removed manager was the current one, the global becomes null; otherwise the
        // current one is restored. With sets A and B loaded and A current, removing B leaves A in
        // place.
        Res::g_pObjMgr = saved == Res::g_pObjMgr ? nullptr : saved;
    }
    if (PX_DEBUG) KALVRET_LOG("%s", "OlvData remove");
    // The stage data goes after the manager, which was given the object list inside it.
    auto olvIte = olvMap_.find(name);
    if (olvIte != olvMap_.end()) {
        if (Res::g_pKalvretData == olvIte->second) {
            // The current set: nothing may keep pointing into it.
            Res::g_pKalvretData = nullptr;
            Res::g_pAreaData = nullptr;
            // The route player was handed a route list from this data, so it is reset before the
            // data is deleted.
            routePlayer_.Initialize();
            nowSetOlvName_.clear();
            isSetOlv_ = false;
        }
        delete olvIte->second;
        olvMap_.erase(olvIte);
    }
    JobMgr_ReqEntryGarbageCollection();
}

void KalvretStage::loadRcf(const std::string& name)
{
    if (PX_DEBUG) KALVRET_LOG("loadRCF = %s", name.c_str());
    // As with location sets, a name already loaded is left as it is.
    if (!NameInsideTree("loadRCF", name) || collisionMap_.count(name)) return;
    auto* rc = new RcCollisionMng();
    rc->LoadFile(name);
    collisionMap_[name] = rc;
}

void KalvretStage::setRcf(const std::string& name)
{
    if (PX_DEBUG) KALVRET_LOG("setRCF = %s", name.c_str());
    auto ite = collisionMap_.find(name);
    STAGE_REQUIRE(ite != collisionMap_.end(), "ite != collisionMap_.end()", "setRCF", name);
    // Only the global pointer changes; the set used before stays loaded until it is removed by
    // name.
    Res::g_pRcCollisionMng = ite->second;
}

void KalvretStage::removeRcf(const std::string& name)
{
    if (PX_DEBUG) KALVRET_LOG("removeRcf = %s", name.c_str());
    auto ite = collisionMap_.find(name);
    if (ite == collisionMap_.end()) return;
    // Removing the current set leaves no current one, and the pointer is cleared before the delete
    // so that it does not dangle. Removing another set leaves the current one alone.
    if (Res::g_pRcCollisionMng == ite->second) Res::g_pRcCollisionMng = nullptr;
    delete ite->second;
    collisionMap_.erase(ite);
}

}  // namespace morven
