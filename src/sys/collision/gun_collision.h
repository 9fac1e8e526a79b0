// The gun-collision manager: shootable things register their shapes through
// it and get a HitState back; shots (segments, rays) and area attacks
// (spheres) go through it to the collision server, and the hit is written
// into the struck shape's hit state for its owner to read in its next
// update. Scenery hits take their sound, spark effect and bullet mark from
// the material attribute file "../fs/collision/mc_attr.cfg".
// Sections: [hit state] [manager]
#pragma once
#include "collision/collision_server.h"

#include <map>
#include <string>
#include <vector>

// ---- [hit state] -------------------------------------------------------------
enum GC_ATK_TYPE : PxUint32 {
    GC_ATK_TYPE_GUN     = 0,   // a shot along a ray or segment
    GC_ATK_TYPE_BOW     = 1,   // an area attack (explosions, the rage shot)
    GC_ATK_TYPE_SUICIDE = 2,   // an area attack marked as pseudo
    GC_ATK_TYPE_NUM     = 3,
};

constexpr PxSint32 MAX_ATTACKER_NUM = 2;   // attacker = player id 0 or 1

// One per shape registered through the manager. Names, part, sound, attacker
// and hit flag are cleared every running frame; damage accumulates per
// attacker until the owner consumes it. An attacker outside 0..1 stops the
// debug build on "attacker < MAX_ATTACKER_NUM"; release ignores the access.
class HitState {
public:
    struct Attacker {
        const char* effect_name_;   // spark effect (scenery); null none; points into the attribute table
        const char* bm_name_;       // bullet mark (scenery); null none; the same
        PxUint32    part_id_;       // node hit on a character shape, 0 otherwise
        PxFloat32   damage_;
        PxVector    position_;
        PxVector    normal_;
        GC_ATK_TYPE atk_type_;
        PxVector    atk_org_;       // the segment's start, the ray's origin or the sphere's centre
        PxSint32    se_id_;         // sound of the hit (scenery), -1 none
    };

    explicit HitState(const CollisionEntry* entry);   // reset with force
    virtual ~HitState() = default;

    // Names, part, sound for both attackers, then the last attacker and the
    // hit flag; damage only with force. Position, normal, origin and attack
    // type stay.
    void reset(PxBool force);
    const CollisionEntry* getCollisionEntry() const { return entry_; }
    PxBool isValid() const;   // the entry's validity; the entry must exist
    PxBool isHit() const { return hit_; }
    PxSint32 getAttacker() const { return attacker_; }
    void setAttacker(PxSint32 attacker);
    void setHit(PxBool hit) { hit_ = hit; }

    const char* getEffectName(PxUint32 attacker) const;
    const char* getBulletMarkName(PxUint32 attacker) const;
    PxUint32 getPartID(PxUint32 attacker) const;
    PxFloat32 getDamage(PxUint32 attacker) const;
    PxVector getPosition(PxUint32 attacker) const;
    PxVector getNormal(PxUint32 attacker) const;
    PxVector getAttackOrigin(PxUint32 attacker) const;
    GC_ATK_TYPE getAttackType(PxUint32 attacker) const;
    PxSint32 getSEID(PxUint32 attacker) const;

    void setEffectName(PxUint32 attacker, const char* name);
    void setBulletMarkName(PxUint32 attacker, const char* name);
    void setPartID(PxUint32 attacker, PxUint32 part);
    void setDamage(PxUint32 attacker, PxFloat32 damage);
    void addDamage(PxUint32 attacker, PxFloat32 damage);
    void setPosition(PxUint32 attacker, const PxVector& pos);
    void setNormal(PxUint32 attacker, const PxVector& nrm);
    void setAttackOrigin(PxUint32 attacker, const PxVector& org);
    void setAttackType(PxUint32 attacker, GC_ATK_TYPE type);
    void setSEID(PxUint32 attacker, PxSint32 id);

private:
    Attacker* at(PxUint32 attacker);
    const Attacker* at(PxUint32 attacker) const;

    const CollisionEntry* entry_;
    Attacker              damage_[MAX_ATTACKER_NUM];
    PxSint32              attacker_;   // last attacker of the frame, -1 none
    PxBool                hit_;
};

// ---- [manager] ---------------------------------------------------------------
struct MeshCollisionAttr {
    PxUint32    color;      // the material code
    PxSint32    se_id;      // -1 none
    std::string eff_name;
    std::string bm_name;
};

class GunCollisionManager : public _singleton<GunCollisionManager> {
public:
    GunCollisionManager() = default;
    ~GunCollisionManager() override;
    GunCollisionManager* onCreated() override
    {
        init();
        return this;
    }

    void init();      // empties both lists (without deleting) and the table
    void release();   // clear(), then the table
    // Sections in file order, one material each: "mat" (hex), "se" (sound
    // name), "eff", "bm"; the first section of a code counts. A file that
    // cannot be read leaves the table as it was (debug stops on "hr").
    void loadMeshCollisionAttr(const char* configfile);
    const MeshCollisionAttr* findMeshCollisionAttr(PxUint32 material) const;   // null when absent

    // Enters the shape with the mesh into the collision server (usage | 1).
    HitState* add(Collision* collision, CMesh* mesh, PxUint32 usage);
    HitState* add(Collision* collision, CMesh* mesh, const char* name, PxUint32 usage);   // name unused
    PxBool validate(HitState* state);     // 0 when not disabled
    PxBool invalidate(HitState* state);   // 0 when not enabled
    PxBool setDamage(HitState* state, PxUint32 attacker, PxFloat32 damage);   // 0 when not enabled
    PxBool remove(HitState* state);       // 0 when not held
    PxBool clear();                       // every state and its entry; 1

    // 1 when the nearest shape hit has an enabled hit state; *state = it.
    PxBool attack(const PxCollisionLine& line, PxUint32 attacker, PxSint32 damage, HitState** state);
    PxBool attack(const SAPCollisionSegment& segment, PxUint32 attacker, PxSint32 damage, HitState** state);
    // 1 when the sphere touched any registered shape; every enabled state of
    // every shape touched is hit, *state = the last.
    PxBool attack(const SAPCollisionSphere& sphere, PxUint32 attacker, PxSint32 damage, HitState** state,
                  PxBool pseud);
    PxBool pseudAttack(const SAPCollisionSphere& sphere, PxSint32 damage);
    PxBool applyHitState(HitState* state, const CollisionEntry* hit_entry, PxUint32 attacker, PxSint32 damage,
                         const PxVector& org, GC_ATK_TYPE type);
    void resetState();   // per frame: reset(0) on every enabled state whose entry is valid

    const std::vector<HitState*>& GetValidStates() const { return state_collection_; }
    const std::vector<HitState*>& GetInvalidStates() const { return invalid_state_collection_; }

private:
    HitState* findValid(const CollisionEntry* entry) const;

    std::vector<HitState*>                 state_collection_;           // owned
    std::vector<HitState*>                 invalid_state_collection_;   // owned
    std::map<PxUint32, MeshCollisionAttr> mesh_collision_attr_map_;
};
