// The object stage the enemy fixtures stand on: the enemy natives, a
// temporary system drive for their action tables, the table cache, the
// collision server and gun-collision manager, meshes drawn nowhere, the
// player and effect seams the fixture gives, the riders registered, the
// global variables, the common parameters zeroed (restored at tear-down),
// the object manager and the stage generator's seed. The tear-down deletes
// the objects first, then clears every seam an enemy fixture may have set.
#pragma once
#include "BriTestSupport.h"
#include "FrameRateMgr.h"
#include "IniFileDecl.h"
#include "KVEnemyObjectParent.h"
#include "KVObj_HumanWithGun.h"
#include "KalvretEffect.h"
#include "KalvretHud.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerInit.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "Object/ActionData.h"
#include "ObjectExplosion.h"
#include "ObjectManager.h"
#include "PxMatrix.h"
#include "PxFileServer.h"
#include "SMStateWeaponAction.h"
#include "collision/gun_collision.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace enemystage {
using namespace Kalvret::NativeData;

class EnemyStage : public BriTest {
protected:
    void SetUp() override
    {
        BriTest::SetUp();
        KalvretRegisterEnemyNatives();
    }
    void TearDown() override
    {
        namespace Res = Kalvret::NativeData::Resource;
        mgr_.ClearObject();
        FrameRateMgr_Finish();
        Res::g_pObjMgr = nullptr;
        Res::g_pTargetObj = nullptr;
        ClearExplosionAndDetachList();
        IniFileDecl::g_IniFile_Common = savedCommon_;
        SetDetachParentFunc(nullptr);
        SetChildOfObjectFunc(nullptr);
        SetWeaponActionFuncs(nullptr);
        SetHumanGunMaker(nullptr);
        KalvretSetFineShotFunc(nullptr);
        KalvretSetEffectFuncs(nullptr);
        KalvretSetPlayerMgrFuncs(nullptr);
        KalvretMeshSetDrawList(nullptr);
        if (gun_) {
            gun_->release();
            GunCollisionManager::destroy();
            CollisionServer::destroy();
        }
        Res::g_pActionDataMng = nullptr;
        actions_.InitMng();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
        BriTest::TearDown();
    }

    // The drive's directory with kalvret/object/ in it; files go in by
    // WriteFile before StartStage assigns it.
    void MakeDrive()
    {
        char tmpl[] = "/tmp/enemystageXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::filesystem::create_directories(dir_ / "kalvret/object");
    }
    void WriteFile(const std::filesystem::path& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void StartStage(const KalvretPlayerMgrFuncs* players, const KalvretEffectFuncs* effects, PxUint32 seed)
    {
        namespace Res = Kalvret::NativeData::Resource;
        ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (dir_.string() + "/").c_str(), PXFS_TYPE_STDIO));
        Res::g_pActionDataMng = &actions_;
        server_ = CollisionServer::create();
        gun_ = GunCollisionManager::create();
        gun_->init();
        KalvretMeshSetDrawList(&kNoDraw);
        KalvretSetPlayerMgrFuncs(players);
        KalvretSetEffectFuncs(effects);
        KalvretRegisterRiders();
        if (Res::g_GlobalBriVMVarMgr.GetSize() == 0) Res::g_GlobalBriVMVarMgr.AllocVariable(Res::GLOBAL_VAR_NUM);
        Res::g_GlobalBriVMVarMgr.ClearVariable();
        savedCommon_ = IniFileDecl::g_IniFile_Common;
        IniFileDecl::g_IniFile_Common = {};
        Res::g_pObjMgr = &mgr_;
        Res::g_RandGen.SetSeed(seed);
        FrameRateMgr_InitVideoRate();
    }

    // Where node 0 of a mesh is drawn, which its collision shape follows.
    static PxVector RootOf(CMesh* mesh)
    {
        PxMatrix node, world;
        PxMatrixInit(node);
        mesh->GetNodeMatrix(&node, 0);
        PxMatrixMul(world, *mesh->GetWorldMatrix(), node);
        return PxVector(world.m[12], world.m[13], world.m[14]);
    }
    static PxVector RootOf(BaseObject* obj) { return RootOf(obj->GetActionMesh()->GetCMesh()); }
    static SAPCollisionSegment AlongZ(const PxVector& p)
    {
        return SAPCollisionSegment{PxVector(p.x, p.y, p.z + 10), PxVector(p.x, p.y, p.z - 10)};
    }
    // The hit states cleared, obj's update placing its meshes (none: as
    // placed), and the collision pass the shots land in.
    void PlaceForShots(BaseObject* obj)
    {
        server_->ClearHitState();
        gun_->resetState();
        if (obj) obj->OnUpdate();
        server_->Update();
    }
    // A shot by player who along z through p that must hit, of the type.
    void ShootThrough(const PxVector& p, PxUint32 who, PxSint32 damage, GC_ATK_TYPE type)
    {
        HitState* state = nullptr;
        ASSERT_NE(gun_->attack(AlongZ(p), who, damage, &state), 0);
        if (state) state->setAttackType(who, type);
    }
    // Whether player 0's shot at obj's root would hit it after its update.
    bool CanBeShot(BaseObject* obj)
    {
        PlaceForShots(obj);
        HitState* state = nullptr;
        return gun_->attack(AlongZ(RootOf(obj)), 0, 1, &state) != 0;
    }

    std::filesystem::path dir_;
    ActionDataMng actions_;
    CollisionServer* server_ = nullptr;
    GunCollisionManager* gun_ = nullptr;
    IniFileDecl::IniFile_Common savedCommon_;
    ObjectManager mgr_;

private:
    static inline const KalvretMeshDrawList kNoDraw = {[](CMesh*) {}, [](CMesh*) {}};
};

}  // namespace enemystage
