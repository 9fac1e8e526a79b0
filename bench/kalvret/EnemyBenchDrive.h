// What the enemy-kind benchmarks stand on: the 40-node chain (bank 19 and the
// banks the benchmark loads), collision bank 37, the kinds' action tables
// (200 actions on one looping motion) on a temporary system drive, the
// gun-collision manager, the weapon states registered and a player manager
// that lets attacks hurt; meshes drawn nowhere. And the soldiers made from
// their records and woken through the object manager.
#pragma once
#include "AdtWriter.h"
#include "CcdbWriter.h"
#include "ChunkFileWriter.h"
#include "KVEnemyObjectWithWeapon.h"
#include "KVEnemy_Gun.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "Object/ActionData.h"
#include "ObjectListData.h"
#include "ObjectManager.h"
#include "PxFileServer.h"
#include "SMStateWeaponAction.h"
#include "collision/gun_collision.h"
#include "qnSampleModels.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace enemybench {
using namespace Kalvret::NativeData;

class EnemyDrive {
public:
    ~EnemyDrive()
    {
        if (gun_) {
            gun_->release();
            GunCollisionManager::destroy();
            CollisionServer::destroy();
        }
        SetWeaponActionFuncs(nullptr);
        KalvretSetPlayerMgrFuncs(nullptr);
        KalvretMeshSetDrawList(nullptr);
        Resource::g_pActionDataMng = nullptr;
        mng_.InitMng();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    EnemyDrive(const EnemyDrive&) = delete;
    EnemyDrive& operator=(const EnemyDrive&) = delete;
    bool Ok() const { return ok_; }

protected:
    EnemyDrive() = default;
    // After the benchmark's own banks: collision bank 37, the named tables
    // on the drive, and the seams.
    bool Start(const std::vector<const char*>& tables)
    {
        CcdbRecord body;
        body.node = 0;
        body.length[0] = 0.3f;
        const std::string ccdb = CcdbWrite({body});
        chunkfile::List shapes;
        for (int i = 0; i < 15; ++i) shapes.push_back(chunkfile::Chunk("CCDB", chunkfile::Bytes(ccdb.begin(), ccdb.end())));
        if (!bank_.LoadAt(KVEnemy_Gun::kCollisionBank, chunkfile::Pxca({shapes}))) return false;
        char tmpl[] = "/tmp/enemybenchXXXXXX";
        if (!mkdtemp(tmpl)) return false;
        dir_ = tmpl;
        std::filesystem::create_directories(dir_ / "kalvret/object");
        AdtTable t;
        const std::vector<AdtSet> one_set(1);
        for (int i = 0; i < 200; ++i) t.actions.push_back({"a" + std::to_string(i), 0, true, one_set});
        const std::vector<uint8_t> bytes = AdtWriteTable(t);
        for (const char* name : tables)
            std::ofstream(dir_ / "kalvret/object" / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (dir_.string() + "/").c_str(), PXFS_TYPE_STDIO)) return false;
        Resource::g_pActionDataMng = &mng_;
        KalvretMeshSetDrawList(&kNoDraw);
        KalvretSetPlayerMgrFuncs(&kPlayers);
        server_ = CollisionServer::create();
        gun_ = GunCollisionManager::create();
        gun_->init();
        KalvretRegisterEnemyGun();
        if (Resource::g_GlobalBriVMVarMgr.GetSize() == 0) Resource::g_GlobalBriVMVarMgr.AllocVariable(Resource::GLOBAL_VAR_NUM);
        return true;
    }

    std::unique_ptr<QnSampleModel> chain_ = qnMakeSampleChain(40);
    std::unique_ptr<QnSampleModel> strip_ = qnMakeSampleSkinnedStrip();
    meshtest::MeshBankRunning bank_{meshtest::MakeModelsBank({&chain_->obj, &chain_->obj}, 3)};   // bank 19
    bool ok_ = false;

private:
    static inline const KalvretMeshDrawList kNoDraw = {[](CMesh*) {}, [](CMesh*) {}};
    static inline const KalvretPlayerMgrFuncs kPlayers = [] {
        KalvretPlayerMgrFuncs f{};
        f.cancelFineShotCombo = [](PxSint32) {};
        f.checkPlayerAlive = [](PxSint32, PxBool) { return PxBool(1); };
        f.canDamagePlayer = [](PxSint32) { return PxBool(1); };
        f.damagePlayer = [](PxSint32, const char*, PxBool) { return PxBool(1); };
        return f;
    }();
    std::filesystem::path dir_;
    ActionDataMng mng_;
    CollisionServer* server_ = nullptr;
    GunCollisionManager* gun_ = nullptr;
};

// The soldiers made by make from the list's records, registered with mgr;
// empty (and an error on state) when one is not an armed enemy.
inline std::vector<KVEnemyObjectWithWeapon*> MakeSoldiers(benchmark::State& state, ObjectListData_BinFile& list,
                                                          ObjectManager& mgr,
                                                          const std::function<BaseObject*(const IObjectData*)>& make)
{
    std::vector<KVEnemyObjectWithWeapon*> soldiers;
    for (PxUint32 i = 0; i < list.GetObjectDataNum(); ++i) {
        BaseObject* obj = make(list.GetObjectData(i));
        auto* s = dynamic_cast<KVEnemyObjectWithWeapon*>(obj);
        if (!s) {
            delete obj;
            state.SkipWithError("a kind was not made");
            return {};
        }
        soldiers.push_back(s);
        mgr.AddObject(s);
    }
    return soldiers;
}

// Initialised as at the stage load and woken through the manager.
inline void WakeSoldiers(const std::vector<KVEnemyObjectWithWeapon*>& soldiers, ObjectManager& mgr)
{
    for (KVEnemyObjectWithWeapon* s : soldiers) {
        s->OnInitialize();
        s->OnSleep();
        mgr.AwakeObject(s->GetID());
    }
}

}  // namespace enemybench
