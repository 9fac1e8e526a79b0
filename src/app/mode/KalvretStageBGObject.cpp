// The stage host's background objects: scenery meshes from the stage banks,
// shown, hidden, faded and re-categorised by scripts, some with a material
// animation, some with a gun hit collision that shows impact effects.
#include "KalvretStage.h"

#include "BankTable.h"
#include "CamMgr.h"
#include "DvCamera.h"
#include "KalvretAssert.h"
#include "KalvretEffect.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "MeshMgr.h"
#include "PxNumber.h"
#include "collision/collision_server.h"
#include "collision/gun_collision.h"
#include "sound/SoundMgr.h"

#include <cmath>

namespace morven {
namespace {

// Keeps the stage's scenery objects in a map keyed by bank name plus object name; the script
// operations look their object up there. Loading builds the mesh, hands it to the mesh manager
// and, when a hit bank is named, registers a gun collision; removal undoes these in turn. Timed
// fades live in a separate list that holds names instead of pointers, so a removed object is
// noticed at the next fade step. A per-object update turns registered hits into effects.
constexpr int kBackgroundCategory = 0;
constexpr PxUint32 kMaterialMotionLoop = 2;
constexpr int kEffectCameraSlot = 5;   // the main game scene

// The two names are joined with nothing between them: bank "st1" and object "door" give "st1door".
// Loading, lookup, fading and removal must all build the key here, or they would miss each other's
// entries.
std::string Key(const std::string& bankName, const std::string& bankObjName) { return bankName + bankObjName; }

}  // namespace

// The quiet lookup: a missing key gives null with no log and no stop, unlike bgObjectOf.
const KalvretStage::BGObject* KalvretStage::findBGObject(const std::string& key) const
{
    auto ite = bgObjectMap_.find(key);
    return ite == bgObjectMap_.end() ? nullptr : &ite->second;
}

// Unknown keys stop the debug build; release logs and ignores them.
KalvretStage::BGObject* KalvretStage::bgObjectOf(const char* op, const std::string& key)
{
    auto ite = bgObjectMap_.find(key);
    if (ite != bgObjectMap_.end()) return &ite->second;
    if (PX_DEBUG) KalvretAssertStop(__FILE__, __LINE__, "ite != bgObjectMap_.end()", "%s", "");
    KALVRET_LOG("%s = %s : no such object", op, key.c_str());
    return nullptr;
}

void KalvretStage::loadBGObject(const std::string& meshBankName, const std::string& meshBankObjName,
                                const std::string& hitBankName, const std::string& hitBankObjName,
                                const std::string& matAnimBankName, const std::string& matAnimBankObjName)
{
    const std::string key = Key(meshBankName, meshBankObjName);
    if (PX_DEBUG)
        KALVRET_LOG("loadBGObject =  meshBank[ %s ] meshBankObj[ %s ] hitBank[ %s ] hitBankObj[ %s ] matAnimBank[ %s ]"
                    " matAnimBankObj[ %s ]",
                    meshBankName.c_str(), meshBankObjName.c_str(), hitBankName.c_str(), hitBankObjName.c_str(),
                    matAnimBankName.c_str(), matAnimBankObjName.c_str());
    // A second load of the same mesh pair is ignored, even with other hit or material names; the
    // object has to be removed first for those to take effect.
    if (bgObjectMap_.count(key)) return;
    const int bankNo = getBankName2BankNo(meshBankName.c_str());
    const int modelNo = getBankObjName2ModelBankObjNo(meshBankName.c_str(), meshBankObjName.c_str());
    BGObject bgObj;
    // One of the two material names is enough to choose the animated mesh.
    const bool material = !matAnimBankName.empty() || !matAnimBankObjName.empty();
    if (material) {
        bgObj.pMesh_ = new CMesh(bankNo, modelNo, getBankName2BankNo(matAnimBankName.c_str()),
                                 getBankObjName2BankObjNo(matAnimBankName.c_str(), matAnimBankObjName.c_str()));
        bgObj.pMesh_->SetMaterialMotion(0, kMaterialMotionLoop, 0.0f);
        // This second entry shares the mesh pointer and carries no hit state. It does not own the
        // mesh: removeBGObject deletes it once, through bgObjectMap_, and merely erases the entry
        // here.
        materialBgObjectMap_[key] = BGObject{bgObj.pMesh_, nullptr};
    } else {
        // -1 stands in for the material bank and object numbers when there is no material
        // animation.
        bgObj.pMesh_ = new CMesh(bankNo, modelNo, -1, -1);
    }
    KALVRET_ASSERT_EXP(bgObj.pMesh_ != nullptr, "bgObj.pMesh_ != NULL", "%s", "");
    bgObj.pMesh_->SetCategory(kBackgroundCategory);
    bgObj.pMesh_->SetEnable(0);   // drawn once a script shows it
    // The hit collision is optional; without a hit bank pHitState_ stays null and update() returns
    // at once for this object.
    if (!hitBankName.empty()) {
        KALVRET_ASSERT_EXP(hitBankObjName.size() > 0, "hitBankObjName.size() > 0", "%s", "");
        Collision* collision = CollisionServer::createMCDB(
            getBankName2BankNo(hitBankName.c_str()),
            getBankObjName2BankObjNo(hitBankName.c_str(), hitBankObjName.c_str()), 1);
        GunCollisionManager* guns = GunCollisionManager::instance();
        if (collision && guns) bgObj.pHitState_ = guns->add(collision, bgObj.pMesh_, 1);
        // Reached when the collision was not created, when there is no gun collision manager, or
        // when add() gave nothing back. The collision was not taken over then, so it is deleted
        // here, and the object still loads as plain scenery.
        if (!bgObj.pHitState_) {
            if (PX_DEBUG) KalvretAssertStop(__FILE__, __LINE__, "bgObj.pHitState_ != NULL", "%s", "");
            delete collision;
            KALVRET_LOG("loadBGObject = %s : no hit collision", key.c_str());
        }
    }
    if (g_pMeshMan) g_pMeshMan->Add(bgObj.pMesh_);
    bgObjectMap_[key] = bgObj;
}

void KalvretStage::removeBGObject(const std::string& bankName, const std::string& bankObjName)
{
    const std::string key = Key(bankName, bankObjName);
    if (PX_DEBUG) KALVRET_LOG("removeBGObject = %s", key.c_str());
    // Looks the key up directly instead of through bgObjectOf, so removing an unknown or already
    // removed object is quietly accepted.
    auto ite = bgObjectMap_.find(key);
    if (ite != bgObjectMap_.end()) {
        // The hit state was registered together with the mesh, so it goes first; then the mesh
        // leaves the mesh manager, and only after that is it deleted. Deleting earlier would leave
        // both managers with a dangling pointer.
        if (ite->second.pHitState_ && GunCollisionManager::exists())
            GunCollisionManager::instance()->remove(ite->second.pHitState_);
        if (g_pMeshMan) g_pMeshMan->Remove(ite->second.pMesh_);
        delete ite->second.pMesh_;
        bgObjectMap_.erase(ite);
    }
    materialBgObjectMap_.erase(key);   // a running fade ends at its next step
}

void KalvretStage::ShowBGObject(const std::string& bankName, const std::string& bankObjName, bool show)
{
    const std::string key = Key(bankName, bankObjName);
    if (PX_DEBUG) KALVRET_LOG("ShowBGObject = %s", key.c_str());
    if (BGObject* obj = bgObjectOf("ShowBGObject", key)) obj->pMesh_->SetEnable(show);
}

void KalvretStage::SetSkyBGObject(const std::string& bankName, const std::string& bankObjName, bool sky)
{
    const std::string key = Key(bankName, bankObjName);
    if (PX_DEBUG) KALVRET_LOG("SetSkyBGObject = %s", key.c_str());
    if (BGObject* obj = bgObjectOf("SetSkyBGObject", key)) obj->pMesh_->SetSky(sky);
}

// Replaces the category given at load, which is kBackgroundCategory.
void KalvretStage::SetBGObjectCategory(const std::string& bankName, const std::string& bankObjName, int category)
{
    const std::string key = Key(bankName, bankObjName);
    if (PX_DEBUG) KALVRET_LOG("SetBGObjectCategory = %s:%d", key.c_str(), category);
    if (BGObject* obj = bgObjectOf("SetBGObjectCategory", key)) obj->pMesh_->SetCategory(category);
}

// Sets the alpha at once when frames is 0, otherwise starts a fade from the mesh's present alpha
// that stepAlphaFaders carries out.
void KalvretStage::SetBGObjectAlpha(const std::string& bankName, const std::string& bankObjName, float alpha,
                                    PxUint32 frames)
{
    const std::string key = Key(bankName, bankObjName);
    if (PX_DEBUG) KALVRET_LOG("SetBGObjectAlpha = %s", key.c_str());
    BGObject* obj = bgObjectOf("SetBGObjectAlpha", key);
    if (!obj) return;
    // An alpha that is no number would start every later fade of the object.
    if (!PxIsFinite(alpha)) {
        KALVRET_LOG("SetBGObjectAlpha = %s : alpha %f refused", key.c_str(), double(alpha));
        return;
    }
    if (frames == 0) {
        obj->pMesh_->SetAlpha(alpha);   // a running fade sets it again next frame
        return;
    }
    // An object has at most one fader. A new request retargets the running one from the alpha
    // reached so far, so the picture does not jump and two fades do not fight over the mesh.
    for (BGObjAlphaFader& fader : bgObjAlphaFaderList) {
        if (fader.bankName_ == bankName && fader.bankObjName_ == bankObjName) {
            fader.startAlpha_ = obj->pMesh_->GetAlpha();
            fader.endAlpha_ = alpha;
            fader.intrpFrm_ = frames;
            fader.frmCount_ = 0;
            return;
        }
    }
    bgObjAlphaFaderList.emplace_back(bankName, bankObjName, obj->pMesh_->GetAlpha(), alpha, frames);
}

// Advances each fade by one step, dropping those that are finished or whose object is gone.
void KalvretStage::stepAlphaFaders()
{
    for (auto ite = bgObjAlphaFaderList.begin(); ite != bgObjAlphaFaderList.end();) {
        auto obj = bgObjectMap_.find(Key(ite->bankName_, ite->bankObjName_));
        if (obj == bgObjectMap_.end()) {
            ite = bgObjAlphaFaderList.erase(ite);
            continue;
        }
        const float gap = ite->endAlpha_ - ite->startAlpha_;
        const float step = gap / float(ite->intrpFrm_);
        // Linear from start to end: 1.0 to 0.0 over 4 frames gives 1.0, 0.75, 0.5, 0.25 and 0.0
        // for counts 0 to 4. That is frames + 1 steps, the first of which repeats the start value.
        float alpha = float(ite->frmCount_) * step + ite->startAlpha_;
        // Alphas far apart overflow the single-precision gap: such a fade is
        // stepped in double, between its two ends.
        if (!PxIsFinite(alpha))
            alpha = PxStepBetween(ite->startAlpha_, ite->endAlpha_, float(ite->frmCount_), float(ite->intrpFrm_));
        ++ite->frmCount_;
        obj->second.pMesh_->SetAlpha(alpha);
        // The count has already been raised, so the fader is erased only after the step with count
        // equal to intrpFrm_ has set the end alpha.
        if (ite->frmCount_ > ite->intrpFrm_)
            ite = bgObjAlphaFaderList.erase(ite);
        else
            ++ite;
    }
}

// Reads the hit recorded in the hit state and creates the matching effects for the attacking
// player.
void KalvretStage::BGObject::update()
{
    if (!pMesh_ || !pHitState_ || !pHitState_->isHit()) return;
    const PxSint32 attacker = pHitState_->getAttacker();
    // Just players 0 and 1 are accepted, which also makes the conversion to unsigned below
    // lossless.
    if (attacker < 0 || attacker > 1) return;
    const PxUint32 player = PxUint32(attacker);
    const GC_ATK_TYPE type = pHitState_->getAttackType(player);
    if (type == GC_ATK_TYPE_BOW || type == GC_ATK_TYPE_SUICIDE) return;   // only gun hits react
    const char* effect = nullptr;
    const char* bulletMark = nullptr;
    // Rage mode replaces the weapon's own effect with a fixed one and plays the hit's sound;
    // bulletMark stays null, so no mark is left.
    if (PlMgr_isRageMode(attacker)) {
        effect = "EF_3D_HT_MORVEN";
        const PxSint32 se = pHitState_->getSEID(player);
        if (se >= 0 && pSoundMgr) SoundMgr_Play(se);
    } else {
        effect = pHitState_->getEffectName(player);
        bulletMark = pHitState_->getBulletMarkName(player);
    }
    // Without an effect name nothing is created, not even the bullet mark.
    if (!effect || !effect[0]) return;
    const PxVector pos = pHitState_->getPosition(player);
    const PxVector normal = pHitState_->getNormal(player);
    if (bulletMark && bulletMark[0]) KalvretEffect_CreateHit(bulletMark, pos, normal);
    float scale = 1.0f;
    if (g_EnableHitFXScale) {
        PxVector eye{};
        if (DvCamera* camera = CamMgr_GetCameraPtr(kEffectCameraSlot)) camera->GetPosition(&eye);
        const float dx = pos.x - eye.x, dy = pos.y - eye.y, dz = pos.z - eye.z;
        // Grows the effect with its distance from the camera: at distance 20 and a factor of 0.05
        // the scale is 20 * 0.05 + 1 = 2. It is 1 at the camera itself. With no camera in the slot
        // the eye stays at the origin.
        scale = std::sqrt(dx * dx + dy * dy + dz * dz) * g_HitFXScale + 1.0f;
    }
    KalvretEffect_CreateHit(effect, pos, normal, scale);
}

}  // namespace morven
