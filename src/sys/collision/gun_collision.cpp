// Hit states and the gun-collision manager: registration through the
// collision server, the attacks, and the material attribute table.
// Sections: [hit state] [attributes] [registry] [attacks]
#include "collision/gun_collision.h"

#include "PxError.h"
#include "PxNumber.h"
#include "configure.h"
#include "sound/SoundMgr.h"

#include <algorithm>

// ---- [hit state] -----------------------------------------------------------------

HitState::HitState(const CollisionEntry* entry) : entry_(entry), damage_{}, attacker_(-1), hit_(PX_FALSE)
{
    for (Attacker& a : damage_) {
        a.position_ = PxVector(0.0f, 0.0f, 0.0f);
        a.normal_ = PxVector(0.0f, 0.0f, 0.0f);
        a.atk_org_ = PxVector(0.0f, 0.0f, 0.0f);
        a.atk_type_ = GC_ATK_TYPE_GUN;
    }
    reset(PX_TRUE);
}

void HitState::reset(PxBool force)
{
    for (Attacker& a : damage_) {
        a.effect_name_ = nullptr;
        a.bm_name_ = nullptr;
        a.part_id_ = 0;
        a.se_id_ = -1;
        if (force) a.damage_ = 0.0f;
    }
    attacker_ = -1;
    hit_ = PX_FALSE;
}

PxBool HitState::isValid() const
{
    PX_ASSERT(entry_);
    return entry_ ? entry_->isValid() : PX_FALSE;
}

HitState::Attacker* HitState::at(PxUint32 attacker)
{
    PX_ASSERT(attacker < MAX_ATTACKER_NUM);
    return attacker < PxUint32(MAX_ATTACKER_NUM) ? &damage_[attacker] : nullptr;
}

const HitState::Attacker* HitState::at(PxUint32 attacker) const
{
    PX_ASSERT(attacker < MAX_ATTACKER_NUM);
    return attacker < PxUint32(MAX_ATTACKER_NUM) ? &damage_[attacker] : nullptr;
}

void HitState::setAttacker(PxSint32 id)
{
    // Compared unsigned: a negative id is outside 0..1 as well.
    const PxUint32 attacker = PxUint32(id);
    PX_ASSERT(attacker < MAX_ATTACKER_NUM);
    if (attacker < PxUint32(MAX_ATTACKER_NUM)) attacker_ = id;
}

// Release answers these for an attacker outside 0..1.
namespace {
const PxVector kNoVector(0.0f, 0.0f, 0.0f);
}

const char* HitState::getEffectName(PxUint32 i) const { return at(i) ? at(i)->effect_name_ : nullptr; }
const char* HitState::getBulletMarkName(PxUint32 i) const { return at(i) ? at(i)->bm_name_ : nullptr; }
PxUint32 HitState::getPartID(PxUint32 i) const { return at(i) ? at(i)->part_id_ : 0; }
PxFloat32 HitState::getDamage(PxUint32 i) const { return at(i) ? at(i)->damage_ : 0.0f; }
PxVector HitState::getPosition(PxUint32 i) const { return at(i) ? at(i)->position_ : kNoVector; }
PxVector HitState::getNormal(PxUint32 i) const { return at(i) ? at(i)->normal_ : kNoVector; }
PxVector HitState::getAttackOrigin(PxUint32 i) const { return at(i) ? at(i)->atk_org_ : kNoVector; }
GC_ATK_TYPE HitState::getAttackType(PxUint32 i) const { return at(i) ? at(i)->atk_type_ : GC_ATK_TYPE_GUN; }
PxSint32 HitState::getSEID(PxUint32 i) const { return at(i) ? at(i)->se_id_ : -1; }

void HitState::setEffectName(PxUint32 i, const char* name) { if (Attacker* a = at(i)) a->effect_name_ = name; }
void HitState::setBulletMarkName(PxUint32 i, const char* name) { if (Attacker* a = at(i)) a->bm_name_ = name; }
void HitState::setPartID(PxUint32 i, PxUint32 part) { if (Attacker* a = at(i)) a->part_id_ = part; }
void HitState::setDamage(PxUint32 i, PxFloat32 damage) { if (Attacker* a = at(i)) a->damage_ = damage; }
void HitState::addDamage(PxUint32 i, PxFloat32 damage) { if (Attacker* a = at(i)) a->damage_ += damage; }
void HitState::setPosition(PxUint32 i, const PxVector& pos) { if (Attacker* a = at(i)) a->position_ = pos; }
void HitState::setNormal(PxUint32 i, const PxVector& nrm) { if (Attacker* a = at(i)) a->normal_ = nrm; }
void HitState::setAttackOrigin(PxUint32 i, const PxVector& org) { if (Attacker* a = at(i)) a->atk_org_ = org; }
void HitState::setAttackType(PxUint32 i, GC_ATK_TYPE type) { if (Attacker* a = at(i)) a->atk_type_ = type; }
void HitState::setSEID(PxUint32 i, PxSint32 id) { if (Attacker* a = at(i)) a->se_id_ = id; }

// ---- [attributes] ----------------------------------------------------------------

GunCollisionManager::~GunCollisionManager()
{
    // The owner releases before destroying; what is left goes here, its
    // entries out of the collision server too (else they would still be
    // shot at, and never freed).
    if (CollisionServer::exists()) {
        clear();
        return;
    }
    for (HitState* s : state_collection_) delete s;
    for (HitState* s : invalid_state_collection_) delete s;
}

void GunCollisionManager::init()
{
    state_collection_.clear();
    invalid_state_collection_.clear();
    mesh_collision_attr_map_.clear();
}

void GunCollisionManager::release()
{
    clear();
    mesh_collision_attr_map_.clear();
}

namespace {

// Hexadecimal with an optional 0x, read as 32 bits; what follows the number
// is ignored.
PxUint32 ParseMaterial(const std::string& text) { return PxStrtoulSat(text.c_str(), 16); }

}  // namespace

void GunCollisionManager::loadMeshCollisionAttr(const char* configfile)
{
    configure cfg;
    const bool hr = cfg.loadFile(configfile);
    PX_ASSERT(hr);
    if (!hr) {
        PxErrorPrint("GunCollisionManager: cannot read %s", configfile);
        return;
    }
    for (size_t i = 0; i < cfg.getSectionCount(); ++i) {
        const configure::section& sec = cfg.getSection(i);
        const std::string mat = sec.find("mat");
        MeshCollisionAttr attr;
        attr.color = ParseMaterial(mat.empty() ? "0" : mat);
        const std::string se = sec.find("se");
        attr.se_id = se.empty() ? -1 : SoundMgr_StringToID(se.c_str());
        attr.eff_name = sec.find("eff");
        attr.bm_name = sec.find("bm");
        mesh_collision_attr_map_.emplace(attr.color, attr);
    }
}

const MeshCollisionAttr* GunCollisionManager::findMeshCollisionAttr(PxUint32 material) const
{
    const auto it = mesh_collision_attr_map_.find(material);
    return it == mesh_collision_attr_map_.end() ? nullptr : &it->second;
}

// ---- [registry] ------------------------------------------------------------------

namespace {

bool Take(std::vector<HitState*>& list, HitState* state)
{
    const auto it = std::find(list.begin(), list.end(), state);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

bool Holds(const std::vector<HitState*>& list, const HitState* state)
{
    return std::find(list.begin(), list.end(), state) != list.end();
}

}  // namespace

HitState* GunCollisionManager::add(Collision* collision, CMesh* mesh, PxUint32 usage)
{
    const CollisionEntry* entry = CollisionServer::instance()->Add(collision, mesh, usage | 1u);
    auto* state = new HitState(entry);
    state_collection_.push_back(state);
    return state;
}

HitState* GunCollisionManager::add(Collision* collision, CMesh* mesh, const char*, PxUint32 usage)
{
    return add(collision, mesh, usage);
}

PxBool GunCollisionManager::validate(HitState* state)
{
    if (!Take(invalid_state_collection_, state)) return PX_FALSE;
    state_collection_.push_back(state);
    return CollisionServer::instance()->validate(state->getCollisionEntry());
}

PxBool GunCollisionManager::invalidate(HitState* state)
{
    if (!Take(state_collection_, state)) return PX_FALSE;
    invalid_state_collection_.push_back(state);
    return CollisionServer::instance()->invalidate(state->getCollisionEntry());
}

PxBool GunCollisionManager::setDamage(HitState* state, PxUint32 attacker, PxFloat32 damage)
{
    if (!Holds(state_collection_, state)) return PX_FALSE;
    state->setDamage(attacker, damage);
    return PX_TRUE;
}

PxBool GunCollisionManager::remove(HitState* state)
{
    if (!Take(state_collection_, state) && !Take(invalid_state_collection_, state)) return PX_FALSE;
    CollisionServer::instance()->Remove(state->getCollisionEntry());
    delete state;
    return PX_TRUE;
}

PxBool GunCollisionManager::clear()
{
    CollisionServer* server = CollisionServer::instance();
    for (HitState* s : state_collection_) {
        server->Remove(s->getCollisionEntry());
        delete s;
    }
    for (HitState* s : invalid_state_collection_) {
        server->Remove(s->getCollisionEntry());
        delete s;
    }
    state_collection_.clear();
    invalid_state_collection_.clear();
    return PX_TRUE;
}

void GunCollisionManager::resetState()
{
    for (HitState* s : state_collection_) {
        if (s->isValid()) s->reset(PX_FALSE);
    }
}

// ---- [attacks] -------------------------------------------------------------------

namespace {

SCollisionCondition AttackCondition(PxUint32 method)
{
    SCollisionCondition c{};
    c.flag = 0;
    c.objid = 0;
    c.type = 0;
    c.method = method;
    c.usage = ~0u;
    c.coefficient = 0.0f;
    return c;
}

}  // namespace

HitState* GunCollisionManager::findValid(const CollisionEntry* entry) const
{
    for (HitState* s : state_collection_) {
        if (s->getCollisionEntry() == entry) return s;
    }
    return nullptr;
}

PxBool GunCollisionManager::applyHitState(HitState* state, const CollisionEntry* hit_entry, PxUint32 attacker,
                                          PxSint32 damage, const PxVector& org, GC_ATK_TYPE type)
{
    const SAPCollisionHit& hit = hit_entry->hit_info;
    switch (hit_entry->collision->getType()) {
    case COLTYPE_CCDB:
        state->addDamage(attacker, PxFloat32(damage));
        state->setPosition(attacker, hit.position);
        state->setNormal(attacker, hit.normal);
        state->setPartID(attacker, hit.node);
        break;
    case COLTYPE_MESH: {
        const MeshCollisionAttr* attr = findMeshCollisionAttr(hit.material);
        state->setEffectName(attacker, attr ? attr->eff_name.c_str() : nullptr);
        state->setBulletMarkName(attacker, attr ? attr->bm_name.c_str() : nullptr);
        state->setSEID(attacker, attr ? attr->se_id : -1);
        state->setDamage(attacker, 0.0f);   // scenery takes no damage
        state->setPosition(attacker, hit.position);
        state->setNormal(attacker, hit.normal);
        state->setPartID(attacker, 0);
        break;
    }
    default: break;
    }
    state->setAttacker(PxSint32(attacker));
    state->setHit(PX_TRUE);
    state->setAttackOrigin(attacker, org);
    state->setAttackType(attacker, type);
    return PX_TRUE;
}

PxBool GunCollisionManager::attack(const PxCollisionLine& line, PxUint32 attacker, PxSint32 damage,
                                   HitState** state)
{
    *state = nullptr;
    CollisionServer* server = CollisionServer::instance();
    server->ClearHitEntry();
    SCollisionCondition cond = AttackCondition(0x10000);
    cond.line = line;
    PxCollisionLine ray = line;
    if (!server->CheckCollision(&ray, &cond, nullptr, nullptr) || server->getHitEntries().empty()) return PX_FALSE;
    const CollisionEntry* entry = server->getHitEntries().front();
    HitState* s = findValid(entry);
    if (!s) return PX_FALSE;
    applyHitState(s, entry, attacker, damage, line.p, GC_ATK_TYPE_GUN);
    *state = s;
    return PX_TRUE;
}

PxBool GunCollisionManager::attack(const SAPCollisionSegment& segment, PxUint32 attacker, PxSint32 damage,
                                   HitState** state)
{
    *state = nullptr;
    CollisionServer* server = CollisionServer::instance();
    server->ClearHitEntry();
    SCollisionCondition cond = AttackCondition(0x10000);
    SAPCollisionSegment seg = segment;
    if (!server->CheckCollision(&seg, &cond, nullptr, nullptr) || server->getHitEntries().empty()) return PX_FALSE;
    const CollisionEntry* entry = server->getHitEntries().front();
    HitState* s = findValid(entry);
    if (!s) return PX_FALSE;
    applyHitState(s, entry, attacker, damage, segment.st, GC_ATK_TYPE_GUN);
    *state = s;
    return PX_TRUE;
}

PxBool GunCollisionManager::attack(const SAPCollisionSphere& sphere, PxUint32 attacker, PxSint32 damage,
                                   HitState** state, PxBool pseud)
{
    const GC_ATK_TYPE type = pseud ? GC_ATK_TYPE_SUICIDE : GC_ATK_TYPE_BOW;
    *state = nullptr;
    CollisionServer* server = CollisionServer::instance();
    server->ClearHitEntry();
    SCollisionCondition cond = AttackCondition(0x10200);
    SAPCollisionSphere sph = sphere;
    if (!server->CheckCollision(&sph, &cond, nullptr, nullptr) || server->getHitEntries().empty()) return PX_FALSE;
    for (const CollisionEntry* entry : server->getHitEntries()) {
        for (HitState* s : state_collection_) {
            if (s->getCollisionEntry() != entry) continue;
            applyHitState(s, entry, attacker, damage, sphere.center, type);
            *state = s;
        }
    }
    return PX_TRUE;
}

PxBool GunCollisionManager::pseudAttack(const SAPCollisionSphere& sphere, PxSint32 damage)
{
    HitState* state = nullptr;
    return attack(sphere, 0, damage, &state, PX_TRUE);
}
