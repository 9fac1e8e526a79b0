// The collision server: the one registry of everything that can be shot at
// in the running game. Each entry binds a shape to the mesh it follows; the
// queries walk the enabled entries in order and take the nearest, the
// farthest or every hit, optionally recording the entries they took in the
// hit list. Once a frame ClearHitState, then Update. Game thread only.
// Sections: [entries] [server]
#pragma once
#include "collision/collision_chara.h"
#include "singleton.h"

#include <vector>

class DvScreen;
class DvCamera;
class VlTask;

// ---- [entries] ---------------------------------------------------------------
struct CollisionEntry {
    Collision*          collision;   // owned from Add on
    CMesh*              mesh;        // not owned; null: left out of queries and updates
    PxUint32            usage;       // stored, never read
    SCollisionCondition condition;   // of the last recording query that took the entry
    SAPCollisionHit     hit_info;    // of that query; zero after registration
    PxBool              valid_;

    CollisionEntry(Collision* c, CMesh* m, PxUint32 u);
    PxBool isValid() const { return valid_; }
    void validate() { valid_ = PX_TRUE; }
    void invalidate() { valid_ = PX_FALSE; }
};

// In insertion order; removal of any element.
typedef std::vector<CollisionEntry*> CCollVec;

// ---- [server] ----------------------------------------------------------------
class CollisionServer : public _singleton<CollisionServer> {
public:
    CollisionServer() { Init(); }
    ~CollisionServer() override;
    CollisionServer* onCreated() override
    {
        Init();
        return this;
    }

    // Shapes not registered yet.
    static Collision* createSphere(PxFloat32 r, const ZtVectorQNGL& pos, const ZtQuaternionQNGL& rot);
    static Collision* createXZCylinder(PxFloat32 h, PxFloat32 r, PxFloat32 s, const ZtVectorQNGL& pos,
                                       const ZtQuaternionQNGL& rot);
    static Collision* createXZCapsule(PxFloat32 h, PxFloat32 r, const ZtVectorQNGL& pos, const ZtQuaternionQNGL& rot);
    static Collision* createMCDB(PxSint32 bank_id, PxSint32 data_id, PxBool ztest);   // null for no chunk
    static Collision* createCCDB(PxSint32 bank_id, PxSint32 data_id);

    void Init();
    void Uninit();   // forgets both lists without releasing anything
    const CollisionEntry* Add(Collision* collision, CMesh* mesh, PxUint32 usage);
    PxBool Remove(const CollisionEntry* entry);   // releases the shape; 0 when on neither list
    PxBool Clear();                               // releases every shape of both lists; 1
    PxSint32 GetCount() const { return PxSint32(m_valid_coll.size()); }
    PxBool validate(const CollisionEntry* entry);     // 0 when it is not disabled
    PxBool invalidate(const CollisionEntry* entry);   // 0 when it is not enabled
    const CCollVec& getHitEntries() const { return m_hit_entries; }
    void ClearHitEntry() { m_hit_entries.clear(); }
    void ClearHitState();   // per frame: every enabled shape's hit flag 0; the hit list emptied
    void Update();          // per frame: shapes follow their enabled meshes
    PxBool NotifyHit(Collision*, SCollisionCondition*, const SAPCollisionHit*) { return PX_FALSE; }

    // 1 when a shape was taken: then *hit_obj, *hit (when given) and the
    // condition's HIT bit (and line, for a ray) are written.
    PxBool CheckCollision(PxCollisionLine* line, SCollisionCondition* condition, SAPCollisionHit* hit,
                          Collision** hit_obj);
    PxBool CheckCollision(SAPCollisionSegment* seg, SCollisionCondition* condition, SAPCollisionHit* hit,
                          Collision** hit_obj);
    PxBool CheckCollision(SAPCollisionSphere* sphere, SCollisionCondition* condition, SAPCollisionHit* hit,
                          Collision** hit_obj);
    // The ray from the camera through display pixel (x, y) from the top-left;
    // 0 at once outside 0..w, 0..h (the edges are inside). A null screen or
    // camera is the current render environment's.
    PxBool CheckCollision(PxFloat32 x, PxFloat32 y, DvScreen* screen, DvCamera* camera,
                          SCollisionCondition* condition, SAPCollisionHit* hit, Collision** hitobj);

#if PX_DEBUG
    // The debug task under parent (debug stops on "task == NULL" when there
    // is one already) with its four switches off; UninitDebug kills it.
    void InitDebug(VlTask* parent);
    void UninitDebug();
    void LogPrint();   // one line per enabled entry

    class TDebug;
    struct SCount {
        PxSint32 entries[4];      // by COLLISIONTYPE
        PxSint32 primitives[4];
    };
    SCount GetCount_Debug() const;   // over every enabled entry, whatever its mesh
    TDebug* GetDebugTask() const { return task; }

    // The debug menu's "Collision|Gun" switches: "ShowColli", "ShowCount",
    // "ShowDetail", "Hit Polygon".
    PxBool dmenu_showhitpoly = PX_FALSE;
    PxBool dmenu_showcount = PX_FALSE;
    PxBool dmenu_showcolli = PX_FALSE;
    PxBool dmenu_showdetail = PX_FALSE;
#endif

    const CCollVec& GetValidEntries() const { return m_valid_coll; }
    const CCollVec& GetInvalidEntries() const { return m_invalid_coll; }

private:
    template <class Query>
    // ray: the line query's ray, copied into the condition on a hit.
    PxBool Check(Query* query, SCollisionCondition* condition, SAPCollisionHit* hit, Collision** hit_obj,
                 const PxCollisionLine* ray);

    CCollVec m_valid_coll;
    CCollVec m_invalid_coll;
    CCollVec m_hit_entries;   // no ownership
#if PX_DEBUG
    TDebug* task = nullptr;
#endif
};
