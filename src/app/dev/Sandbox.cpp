// The sandbox modes (debug configuration only).
// Sections: [fenwith] [dulmar] [qtvl] [jorvan] [creators]
#include "Sandbox.h"
#if PX_DEBUG
#include "Brindole/BriFileLoader.h"
#include "HudNotice.h"
#include "KalvretData.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerInit.h"
#include "KalvretPlayerMgr.h"
#include "MeshMgr.h"
#include "ModeCtrl.h"
#include "Object/ActionData.h"
#include "Object/IniFileDecl.h"
#include "Object/ObjectManager.h"
#include "PxError.h"
#include "RoutePlayer.h"
#include "io/MouseMgr.h"
#include "mode/Advertise.h"
#include "mode/player.h"
#include "mode/playermgr.h"
#include "mode/uiObjmgr.h"
#include "mode/zelMasterFunctions.h"
#include "mode/zelmgr.h"
#include "zelApp.h"
#include "zt_harw/ZtPrint.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

using namespace Kalvret::NativeData;
using namespace Kalvret::NativeData::Resource;

// ---- [fenwith] ---------------------------------------------------------------

TestFenwith::TestFenwith(VlTask* parent) : VlTask(parent)
{
    new_PlayerMgr(this);
    // Both players enter as a start enters them, so that their hit shots
    // count and the gauges find a player in play: with none, the gauges
    // would start the whole-game continue, which only a game can take.
    // Outside the game mode they wait in the hold mode.
    for (PxSint32 pid = 0; pid < 2; ++pid)
        if (CPlayer* p = pPlayerMgr ? pPlayerMgr->Player(pid) : nullptr) p->SetPlayerMode(PM_CHARAINIT);
    uiObjmgr_Setup(this);
    // The layout's and the gauges' texts (the fine-shot combo among them)
    // print as in a play; the text manager has no font until a mode gives one.
    uiObjmgr_UseCaptionText();
    SetZelMasterFunctions();
    uiObjmgr_EntryPlayer(0);
    uiObjmgr_EntryPlayer(1);
    m_pZel = zelApp_Load("fineshot_test.zel");
}

TestFenwith::~TestFenwith()
{
    uiObjmgr_Remove();
    zelmgr_Remove();
    Advertise_Remove();
    if (m_pZel) zelApp_Destroy(m_pZel);
}

void TestFenwith::Main()
{
    if (m_pZel) zelApp_Play(m_pZel, 65505);
    if (g_Mouse.Release(PX_MOUSE_BUTTON_LEFT)) OnRelease(g_Mouse.GetPositionX());
}

void TestFenwith::OnRelease(int x)
{
    struct Band {
        PxSint32 player, fine, shot;   // fine -1: no display
    };
    static constexpr Band kBands[8] = {
        {0, 2, HITSHOT_HEROIC_SHOT}, {0, 1, HITSHOT_JUSTICE_SHOT}, {0, 0, HITSHOT_QUICK_SHOT}, {0, -1, HITSHOT_NORMAL},
        {1, 2, HITSHOT_HEROIC_SHOT}, {1, 1, HITSHOT_JUSTICE_SHOT}, {1, 0, HITSHOT_QUICK_SHOT}, {1, -1, HITSHOT_NORMAL},
    };
    for (int b = 0; b < 8; ++b) {
        if (!(170 * b < x && x < 170 * (b + 1))) continue;
        if (kBands[b].fine >= 0) uiObjmgr_FineShot(kBands[b].player, kBands[b].fine);
        PlMgr_onHitShot(kBands[b].player, kBands[b].shot);
        return;
    }
}

// ---- [dulmar] ----------------------------------------------------------------

namespace {
// The file as the program's working directory sees it, and its name on the
// system drive (which refuses names that climb out of the tree).
constexpr const char* kTestStage = "../fs/kalvret/test_stage.olvbin";
constexpr const char* kTestStageOnDrive = "kalvret/test_stage.olvbin";
}  // namespace

TestDulmar::TestDulmar(VlTask* parent) : VlTask(parent)
{
    struct stat st {};
    if (stat(kTestStage, &st) != 0 || !S_ISREG(st.st_mode)) {
        PxErrorPrint("TestDulmar: %s cannot be read; nothing runs", kTestStage);
        return;
    }
    IniFileDecl::IniFileDecl_AllLoad();
    // The power-on made the script pool for the run: a second one would stop
    // the loader, and freeing it would leave the next game without it.
    if (!BriFileLoader::pFullFileBuffer_) {
        BriFileLoader::AllockFileBuffer();
        m_pooled = true;
    }
    g_GlobalBriVMVarMgr.AllocVariable(2048);
    g_GlobalBriVMVarMgr.ClearVariable();
    g_RandGen.SetSeed(91444800);
    m_pData = new KalvretData_OLVBinFile;
    m_pRoute = new ::RoutePlayer;
    m_pAction = new ActionDataMng;
    m_pData->LoadFile(kTestStageOnDrive);
    IRouteListData* routes = m_pData->GetAreaData()->GetRouteListData();
    if (!routes || !routes->GetRouteData(0)) {
        PxErrorPrint("TestDulmar: %s has no route 0; nothing runs", kTestStage);
        return;
    }
    g_pKalvretData = m_pData;
    g_pAreaData = m_pData->GetAreaData();
    m_pAction->InitMng();
    g_pActionDataMng = m_pAction;
    m_pRoute->SetRouteListData(routes);
    m_pRoute->SetRoute(0);
    g_pRoutePlayer = m_pRoute;
    // Outside a stage no object manager is current: the mode makes its own
    // and makes it current while it runs.
    if (!g_pObjMgr) {
        m_pObjMgr = new ObjectManager;
        g_pObjMgr = m_pObjMgr;
    }
    // The stage's figures load their models through the mesh manager, which
    // otherwise only a game makes: the mode makes one while it runs.
    if (!g_pMeshMan) {
        m_pMeshMan = new CMeshManager;
        m_pMeshMan->Create();
        g_pMeshMan = m_pMeshMan;
        KalvretAttachMeshManager(true);
    }
    g_pObjMgr->SetObjectListData(g_pAreaData->GetObjectListData());
    m_running = true;
}

TestDulmar::~TestDulmar()
{
    if (m_running && g_pObjMgr) g_pObjMgr->ClearObject();
    if (m_pObjMgr) {
        if (g_pObjMgr == m_pObjMgr) g_pObjMgr = nullptr;
        delete m_pObjMgr;
        m_pObjMgr = nullptr;
    }
    if (m_pMeshMan) {
        KalvretAttachMeshManager(false);
        if (g_pMeshMan == m_pMeshMan) g_pMeshMan = nullptr;
        delete m_pMeshMan;
        m_pMeshMan = nullptr;
    }
    if (m_pooled) BriFileLoader::FreeFileBuffer();
    if (g_pRoutePlayer == m_pRoute) g_pRoutePlayer = nullptr;
    if (g_pActionDataMng == m_pAction) g_pActionDataMng = nullptr;
    if (m_pData && g_pKalvretData == m_pData) {
        g_pKalvretData = nullptr;
        g_pAreaData = nullptr;
    }
    delete m_pRoute;
    delete m_pAction;
    delete m_pData;
}

void TestDulmar::Main()
{
    if (!m_running) return;
    m_pRoute->Update();
    if (g_pObjMgr) {
        g_pObjMgr->MoveObject();
        g_pObjMgr->UpdateObject();
    }
}

// ---- [qtvl] ------------------------------------------------------------------

TestQTVL::~TestQTVL() { zelmgr_Remove(); }

bool TestQTVL::Iterate()
{
    RANKDATA* live = ConfigMgr_GetRankDataPtr();
    if (!live) return false;
    if (!m_saved) {
        std::memcpy(m_rank, live, sizeof m_rank);
        m_saved = true;
    }
    const PxSint32 s[2] = {std::rand() % 225000 + 75000, std::rand() % 225000 + 75000};
    PxPrint("testcode : 1P = %d, 2P = %d\n", int(s[0]), int(s[1]));
    for (PxSint32 score : s) {
        RANKDATA entry{};
        entry.score = score;
        ConfigMgr_InsertRankData(&entry);
    }
    bool ok = true;
    for (PxSint32 score : s) {
        const int rank = ConfigMgr_SearchRakingRank(PxUint32(score));
        if (rank != -1 && live[rank].score != score) {
            PxPrint("testcode : rank %d holds %d, not %d\n", rank, int(live[rank].score), int(score));
            ok = false;
        }
        static const int kName[4] = {0, 1, 2, 3};
        if (rank != -1) ConfigMgr_SetRankName(rank, kName);
    }
    for (int i = 1; i < CONFIG_RANK_MAX; ++i) {
        if (live[i].score > live[i - 1].score) {
            PxPrint("testcode : entry %d scores more than entry %d\n", i, i - 1);
            ok = false;
        }
    }
    std::memcpy(live, m_rank, sizeof m_rank);
    return ok;
}

// ---- [jorvan] ----------------------------------------------------------------

void TestJorvan::Draw() { ZtPrint(10, 10, "TextJorvan::Draw()"); }

// ---- [creators] --------------------------------------------------------------

namespace {
template <class T>
VlTask* Make()
{
    return ModeCtrl ? new T(static_cast<VlTask*>(ModeCtrl)) : nullptr;
}
}  // namespace

VlTask* NewUSER_GRALLO_MODE() { return Make<TestGrallo>(); }
VlTask* NewUSER_HESKET_MODE() { return Make<TestHesket>(); }
VlTask* NewUSER_FENWITH_MODE() { return Make<TestFenwith>(); }
VlTask* NewUSER_DULMAR_MODE() { return Make<TestDulmar>(); }
VlTask* NewUSER_QTVL_MODE() { return Make<TestQTVL>(); }
VlTask* NewUSER_JORVAN_MODE() { return Make<TestJorvan>(); }
#endif
