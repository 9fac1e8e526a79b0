// The stage host: runs one stage of a play and owns what the stage loads
// (location sets with their objects, collision sets, data banks, background
// objects), sets the level runtime's registry globals and steps the level
// runtime and the object framework each frame in one fixed order.
// Sections: [lifecycle] [location and collision sets] [data banks]
// [background objects]. Game thread only.
#pragma once
#include "PxTypes.h"
#include "PxMathTypes.h"
#include "RoutePlayer.h"
#include "BriVMTask.h"
#include "ActionData.h"
#include "AttackWaitMgr.h"
#include "ZelSlotMgr.h"

#include <list>
#include <map>
#include <string>
#include <vector>

class CMesh;
class DvCamera;
class HitState;
class IKalvretData;
class RcCollisionMng;
namespace Kalvret::NativeData {
class ObjectManager;
}

namespace morven {

// A line of script debug text.
struct BriDebugDisp {
    int slot = 0;
    int x = 0;
    int y = 0;
    std::string str;
};

constexpr int kDebugDispLines = 32;

class KalvretStage {
public:
    struct BGObject {
        CMesh* pMesh_ = nullptr;          // owned by the host
        HitState* pHitState_ = nullptr;   // made and deleted through the gun-collision manager
        void update();                    // hit reaction of this frame
    };
    struct BGObjAlphaFader {
        BGObjAlphaFader(const std::string& bankName, const std::string& bankObjName, float startAlpha, float endAlpha,
                        PxUint32 intrpFrm)
            : bankName_(bankName), bankObjName_(bankObjName), startAlpha_(startAlpha), endAlpha_(endAlpha),
              intrpFrm_(intrpFrm)
        {
        }
        const std::string bankName_;
        const std::string bankObjName_;
        float startAlpha_;
        float endAlpha_;
        PxUint32 frmCount_ = 0;
        PxUint32 intrpFrm_;
    };

    KalvretStage() = default;
    ~KalvretStage();   // frees what the stage still holds; makes no manager anew
    KalvretStage(const KalvretStage&) = delete;
    KalvretStage& operator=(const KalvretStage&) = delete;

    // ---- [lifecycle] ----
    // Prepares a stage: the start-up script runs from the first update.
    void init(const std::string& startUpBriFile, PxUint32 seed);
    // One frame: the start-up script until it ends, then the stage step.
    void update();
    // Leaves the camera as it is until a location set has been made current.
    void getKalvretCamera(DvCamera* camera) const;
    // Releases everything the stage holds; init may follow at once.
    void cleanUp();
    std::string getNowSetOlv() const { return nowSetOlvName_; }
    PxUint32 getRouteFrame() const { return routePlayer_.GetRouteFrame(); }
    PxUint32 getNowRoute() const { return routePlayer_.GetNowRoute(); }
    int getUpdatePhase() const { return updatePhase_; }
    RoutePlayer& routePlayer() { return routePlayer_; }

    // ---- [location and collision sets] ----
    // Names are data-tree paths; a name leaving the tree is refused with a log line.
    void loadOlv(const std::string& name);     // once per name
    void initOlv(const std::string& name);     // (re)creates the set's objects asleep
    void setOlv(const std::string& name);      // makes the set current
    // The current set: the globals into it are cleared. Asked for while its
    // objects are being walked, it waits for the end of the object step.
    void removeOlv(const std::string& name);
    void loadRcf(const std::string& name);
    void setRcf(const std::string& name);
    void removeRcf(const std::string& name);   // the current set: g_pRcCollisionMng is cleared
    bool hasOlv(const std::string& name) const { return olvMap_.count(name) != 0; }
    bool hasRcf(const std::string& name) const { return collisionMap_.count(name) != 0; }
    Kalvret::NativeData::ObjectManager* objMgrOf(const std::string& name) const;

    // ---- data banks ----
    // Requests the bank once; only banks of load type 3 are loaded.
    void loadBank(const std::string& bankName);
    void removeBank(const std::string& bankName);
    // Forgets and frees the bank; a stage bank the host never requested stops.
    void removeBank(int bankNo);
    // Frees every bank of the lists (the clean-up collects garbage after it).
    void removeAllBank();
    // True when no requested bank is still loading (a bank that failed to
    // load is not waited for).
    bool isLoadBank();
    // True when the bank has been reported loaded.
    bool isLoadBank(int bankNo);
    bool isLoadBank(const std::string& bankName);
    // Moves the banks the data manager reports loaded to the loaded list and
    // those it reports failed, logged with their names, to the failed list.
    void updateLoadBank();
    bool isBankQueueEmpty() const { return nowLoadingBankQue_.empty(); }

    // Debug configuration: prints the script debug text lines while enabled.
    void debugDisp() const;

    const std::list<int>& loadingBanks() const { return nowLoadingBankQue_; }
    const std::list<int>& loadedBanks() const { return loadedBankList_; }
    const std::list<int>& failedBanks() const { return failedBankList_; }

    // ---- [background objects] ----
    // The key is the bank name followed directly by the bank object name.
    // Unknown keys stop the debug build and are logged and ignored in release.
    void loadBGObject(const std::string& meshBankName, const std::string& meshBankObjName,
                      const std::string& hitBankName, const std::string& hitBankObjName,
                      const std::string& matAnimBankName, const std::string& matAnimBankObjName);
    void removeBGObject(const std::string& bankName, const std::string& bankObjName);
    void ShowBGObject(const std::string& bankName, const std::string& bankObjName, bool show);
    void SetSkyBGObject(const std::string& bankName, const std::string& bankObjName, bool sky);
    void SetBGObjectCategory(const std::string& bankName, const std::string& bankObjName, int category);
    // frames 0: at once; otherwise a fade over frames + 1 frames from the current alpha.
    void SetBGObjectAlpha(const std::string& bankName, const std::string& bankObjName, float alpha, PxUint32 frames);
    const BGObject* findBGObject(const std::string& key) const;
    const std::list<BGObjAlphaFader>& alphaFaders() const { return bgObjAlphaFaderList; }

private:
    BGObject* bgObjectOf(const char* op, const std::string& key);
    void stepAlphaFaders();
    void stepObjects();
    void removeOlvNow(const std::string& name);
    void applyPendingRemoveOlv();   // the removals deferred past the object pass
    void releaseLoaded();
    void failBank(int bankNo);

    std::list<BGObjAlphaFader> bgObjAlphaFaderList;   // running fades, at most one per object
    std::map<std::string, IKalvretData*> olvMap_;                          // owned stage data by set name
    std::map<std::string, RcCollisionMng*> collisionMap_;                  // owned collision sets
    std::map<std::string, Kalvret::NativeData::ObjectManager*> objMgrMap_; // owned, same names as olvMap_
    std::list<int> nowLoadingBankQue_;   // requested, not yet reported loaded; request order
    std::list<int> loadedBankList_;      // reported loaded, in the order found
    std::list<int> failedBankList_;      // reported failed (or never queued); a new request tries again
    std::map<std::string, BGObject> bgObjectMap_;
    std::map<std::string, BGObject> materialBgObjectMap_;   // meshes of bgObjectMap_, not owned twice
    RoutePlayer routePlayer_;
    Kalvret::NativeData::ActionDataMng actionMng_;
    Kalvret::NativeData::ZelSlotMgr zelslot_manager_;
    Kalvret::NativeData::AttackWaitMgr attackwaitMgr_;
    BriVMTask svStartUp_;
    std::string startUpBriFile_;
    int updatePhase_ = 0;   // 0 start-up task not made, 1 start-up script running, 2 stage running
    std::string nowSetOlvName_;
    bool isSetOlv_ = false;
    std::vector<std::string> pendingRemoveOlv_;   // removals asked for during an object pass
    bool loggedNoSet_ = false;   // the stage step without a current set has been reported
};

extern KalvretStage* g_pKalvretStage;            // the host last prepared; the stage natives act on it
extern std::vector<BriDebugDisp> g_dbgPrintList;   // debug: the script debug text lines
extern unsigned g_EnableDebugDisp;                 // debug: show them
extern unsigned g_EnableCharPos;                   // debug: draw object position capsules
extern unsigned g_EnableHitFXScale;                // scale background hit effects by distance
extern float g_HitFXScale;                         // effect scale added per unit of distance

// The stage host's rows of the native table; called once at start-up.
void KalvretStageRegisterNatives();

}  // namespace morven
