// What the action-mesh benchmarks stand on: the generated strip bank, an
// action table on a temporary system drive (named kActionTableName), the
// shared table cache, meshes drawn nowhere and triggers counted; the field
// the object benchmarks lay their objects on (records, meshes, waking), and
// the plain per-object step their references time.
#pragma once
#include "AdtWriter.h"
#include "BaseObject.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "MUMath.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "Object/ActionData.h"
#include "Object/KalvretActionMesh.h"
#include "ObjectListData.h"
#include "ObjectManager.h"
#include "PxFileServer.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace actionbench {
using namespace Kalvret::NativeData;

constexpr const char* kActionTableName = "kalvret/object/bench.adt";

// A trigger set with an effect every 5 frames and a sound 2 frames after each.
inline AdtSet TriggersEveryFewFrames()
{
    AdtSet set;
    for (uint32_t f = 0; f < 30; f += 5) {
        set.effects.push_back({f, 10, 1, "fx"});
        set.sounds.push_back({f + 2, "SND_E_FS_SAND"});
    }
    return set;
}

class ActionBenchDrive {
public:
    ActionBenchDrive(const AdtTable& table, const ActionMeshTriggerOut* triggers)
    {
        if (!bank_.Ok()) return;
        char tmpl[] = "/tmp/actbenchXXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir_ = tmpl;
        std::filesystem::create_directories(dir_ / "kalvret/object");
        const std::vector<uint8_t> bytes = AdtWriteTable(table);
        std::ofstream(dir_ / kActionTableName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (dir_.string() + "/").c_str(), PXFS_TYPE_STDIO)) return;
        Resource::g_pActionDataMng = &mng_;
        KalvretMeshSetDrawList(&kNoDraw);
        KalvretActionMeshSetTriggerOut(triggers);
        ok_ = true;
    }
    ~ActionBenchDrive()
    {
        KalvretActionMeshSetTriggerOut(nullptr);
        KalvretMeshSetDrawList(nullptr);
        Resource::g_pActionDataMng = nullptr;
        mng_.InitMng();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    ActionBenchDrive(const ActionBenchDrive&) = delete;
    ActionBenchDrive& operator=(const ActionBenchDrive&) = delete;
    bool Ok() const { return ok_; }
    // The drive's directory: "SYS+" names it, so other files written here load too.
    const std::filesystem::path& Dir() const { return dir_; }
    // The strip bank's running banks, to load more banks beside it.
    meshtest::MeshBankRunning& Bank() { return bank_; }

private:
    static inline const KalvretMeshDrawList kNoDraw = {[](CMesh*) {}, [](CMesh*) {}};
    meshtest::MeshBankRunning bank_;
    std::filesystem::path dir_;
    ActionDataMng mng_;
    bool ok_ = false;
};

// Triggers fired by the action meshes since the counter was last cleared.
inline PxUint32 g_triggers = 0;
inline const ActionMeshTriggerOut kTriggerCounter = {
    [](const char*, const PxMatrix*, const PxMatrix*) { ++g_triggers; },
    [](PxSint32) { ++g_triggers; },
};

// The strip bank and two looping actions with triggers every few frames:
// 0 for the objects whose machines play it, 1 for the generic objects,
// which play action 1 along their paths.
class WalkDrive : public ActionBenchDrive {
public:
    WalkDrive() : ActionBenchDrive(Table(), &kTriggerCounter) {}

private:
    static AdtTable Table()
    {
        AdtTable t;
        t.actions.push_back({"walk", 0, true, {TriggersEveryFewFrames()}});
        t.actions.push_back({"walk_path", 0, true, {TriggersEveryFewFrames()}});
        return t;
    }
};

// The field: object i starts on a 25-wide grid of 10-unit steps and runs
// straight to FieldStart(i) + kPathDir * kPathLength, with a label at each
// end (a path player stops at its last label).
inline MUVECTOR FieldStart(int i) { return MUVECTOR(float(i % 25) * 10.0f, 0.0f, float(i / 25) * 10.0f); }
inline const MUVECTOR kPathDir(0.3f, 0.0f, 1.0f);
constexpr float kPathLength = 1000.0f;
// The end label: arc length and curve position (curve 0, near its end).
inline float FieldPathDist() { return kPathLength * std::sqrt(kPathDir.x * kPathDir.x + kPathDir.z * kPathDir.z); }
constexpr float kEndLabelPos = 0.999f;

// Object i's record on the field, of the given type (ID i + 1).
inline void AddFieldRecord(ObjectListData_BinFile& list, int i, int type)
{
    ObjectData_BinFile& rec = list.AddObject();
    rec.Set(i + 1, type);
    ObjectMovePath_BinFile& path = rec.AddMovePath();
    const MUVECTOR a = FieldStart(i);
    const MUVECTOR& d = kPathDir;
    path.AddBezierCurve(BezierCurve(a, a + d * (kPathLength / 3), a + d * (kPathLength * 2 / 3), a + d * kPathLength));
    path.AddLabel(0.0f, 0.0f);
    path.AddLabel(FieldPathDist() * kEndLabelPos, kEndLabelPos);
}

// The benchmark's own objects: a mesh of the strip bank following the
// locater, with the walk table, and a hit view; the object deletes both.
inline void BuildFieldMesh(BaseObject* obj)
{
    obj->pActionMesh_ = new KalvretActionMesh();
    obj->pActionMesh_->LoadModel(meshtest::kBank, meshtest::kModelObject, meshtest::kMotionEntry, 0, obj->GetID(), -1,
                                 -1);
    obj->pActionMesh_->AttachLocater(&obj->Locater_);
    obj->MeshList_.push_back(obj->pActionMesh_->GetCMesh());
    obj->pActionMesh_->LoadActionDataTable(kActionTableName, obj);
    obj->HitInfo_ = new ObjectHitInfoAdapter();
    obj->HitInfo_->Initialize();
}

// Players that only take the fine-shot combo's cancel.
inline const KalvretPlayerMgrFuncs kFieldPlayers = [] {
    KalvretPlayerMgrFuncs f{};
    f.cancelFineShotCombo = [](PxSint32) {};
    return f;
}();

// Wakes every object through the manager, as at the stage load, and sets
// them rolling.
inline void WakeField(ObjectManager& mgr)
{
    for (const auto& [id, obj] : mgr.GetAllObjectList()) {
        obj->OnInitialize();
        obj->OnSleep();
        mgr.AwakeObject(id);
    }
    mgr.MoveObject();
    mgr.UpdateObject();
    for (const auto& [id, obj] : mgr.GetAllObjectList()) obj->PathTraceSpeed_ = obj->GotoPathLabelSpeed_ = 0.01f;
}

// The references' plain objects: per object one step along its line, its
// world matrix (rotation fixed along the line) copied to its mesh and the
// mesh's looping motion advanced; no machines, no easing, no table.
class PlainField {
public:
    explicit PlainField(int count)
    {
        const float len = std::sqrt(kPathDir.x * kPathDir.x + kPathDir.z * kPathDir.z);
        dir_ = MUVECTOR(kPathDir.x / len, 0.0f, kPathDir.z / len);
        for (int i = 0; i < count; ++i) {
            CMesh* mesh = new CMesh(meshtest::kBank, meshtest::kModelObject, -1, -1);
            mesh->SetBankAnimationEntryPoint(meshtest::kBank, meshtest::kMotionEntry);
            mesh->SetAnimSet(0, 0.0f, MESH_ANIMESTATUS_LOOP, 0.0f);
            objs_.push_back({FieldStart(i), 0.0f, {}, mesh});
        }
    }
    ~PlainField()
    {
        for (Plain& o : objs_) delete o.mesh;
    }
    PlainField(const PlainField&) = delete;
    PlainField& operator=(const PlainField&) = delete;

    void Step(float speed)
    {
        const MUVECTOR& d = dir_;
        for (Plain& o : objs_) {
            o.dist += speed;
            const MUVECTOR p = o.pos + d * o.dist;
            MUMATRIX& m = o.world;
            m(0, 0) = -d.z; m(0, 1) = 0; m(0, 2) = d.x; m(0, 3) = 0;
            m(1, 0) = 0;    m(1, 1) = 1; m(1, 2) = 0;   m(1, 3) = 0;
            m(2, 0) = d.x;  m(2, 1) = 0; m(2, 2) = -d.z; m(2, 3) = 0;
            m(3, 0) = p.x;  m(3, 1) = p.y; m(3, 2) = -p.z; m(3, 3) = 1;
            std::memcpy(o.mesh->GetWorldMatrix()->m, m.m, sizeof(m.m));
            o.mesh->AdvanceTime(1.0f);
        }
    }
    // The last object's world x: depends on every step taken.
    float LastX() const { return objs_.back().world.m[12]; }

private:
    struct Plain { MUVECTOR pos; float dist; MUMATRIX world; CMesh* mesh; };
    std::vector<Plain> objs_;
    MUVECTOR dir_;   // kPathDir normalised
};

}  // namespace actionbench
