// The six sandbox modes of the debug configuration (USER_GRALLO_MODE ..
// USER_JORVAN_MODE): two empty ones, a fine-shot and hit-shot test on mouse
// releases, a stage runtime test on "kalvret/test_stage.olvbin", a ranking
// table test that leaves the table as it found it, and one that prints.
#pragma once
#include "ConfigMgr.h"
#include "PxTypes.h"
#include "task/VlTask.h"

namespace zel {
class Decoder;
}
class CMeshManager;
class KalvretData_OLVBinFile;
class RoutePlayer;
namespace Kalvret::NativeData {
class ActionDataMng;
class ObjectManager;
}  // namespace Kalvret::NativeData

class TestGrallo : public VlTask {
public:
    using VlTask::VlTask;
    void Main() override {}
    void Draw() override {}
};

class TestHesket : public VlTask {
public:
    using VlTask::VlTask;
    void Main() override {}
    void Draw() override {}
};

class TestFenwith : public VlTask {
public:
    explicit TestFenwith(VlTask* parent);
    ~TestFenwith() override;
    void Main() override;   // the layout's frame, then a left-button release
    void Draw() override {}
    // The fine-shot display and the hit shot of the band x lies strictly in
    // (170 pixels each, players 0 then 1, up to 1360).
    static void OnRelease(int x);

    zel::Decoder* m_pZel = nullptr;   // "fineshot_test.zel", owned
};

class TestDulmar : public VlTask {
public:
    explicit TestDulmar(VlTask* parent);   // without the stage file: nothing runs
    ~TestDulmar() override;
    void Main() override;
    void Draw() override {}

    KalvretData_OLVBinFile* m_pData = nullptr;
    RoutePlayer*                        m_pRoute = nullptr;
    Kalvret::NativeData::ActionDataMng* m_pAction = nullptr;
    // The object manager the mode made when none was current (outside a stage).
    Kalvret::NativeData::ObjectManager* m_pObjMgr = nullptr;
    // The mesh manager the mode made when none was there (outside a game).
    CMeshManager* m_pMeshMan = nullptr;
    bool                    m_pooled = false;    // the mode made the script-file pool and frees it
    bool                    m_running = false;
};

class TestQTVL : public VlTask {
public:
    using VlTask::VlTask;
    ~TestQTVL() override;
    void Main() override { Iterate(); }   // one iteration a frame
    void Draw() override {}
    // One iteration; false (with a line printed) when a check failed.
    bool Iterate();

    bool     m_saved = false;
    RANKDATA m_rank[CONFIG_RANK_MAX] = {};
};

class TestJorvan : public VlTask {
public:
    using VlTask::VlTask;
    void Main() override {}
    void Draw() override;   // "TextJorvan::Draw()" at (10, 10)
};

VlTask* NewUSER_GRALLO_MODE();
VlTask* NewUSER_HESKET_MODE();
VlTask* NewUSER_FENWITH_MODE();
VlTask* NewUSER_DULMAR_MODE();
VlTask* NewUSER_QTVL_MODE();
VlTask* NewUSER_JORVAN_MODE();
