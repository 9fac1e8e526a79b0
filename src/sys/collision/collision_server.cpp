// The collision server: registry, per-frame steps and the three shape queries.
// Sections: [entries] [creation] [registry] [debug] [per frame] [queries]
#include "collision/collision_server.h"
#include "DebugMenuFacade.h"
#include "collision/collision_local.h"

#include "CamMgr.h"
#include "DvCamera.h"
#include "DvDPrint.h"
#include "DvEnv.h"
#include "DvScreen.h"
#include "PxError.h"
#include "PxNumber.h"
#include "Resolution.h"
#include "SysRenderPass.h"
#include "ZtPrint.h"
#include "task/VlTask.h"

#include <algorithm>
#include <cstring>

using namespace apcoll;

// ---- [entries] -------------------------------------------------------------------

CollisionEntry::CollisionEntry(Collision* c, CMesh* m, PxUint32 u) : collision(c), mesh(m), usage(u), valid_(PX_TRUE)
{
    // The default constructor of the condition leaves its fields unset, and the debug drawing
    // reads hit_info before a query may have recorded one, so both start as zero bytes.
    std::memset(&condition, 0, sizeof condition);
    std::memset(&hit_info, 0, sizeof hit_info);
}

namespace {

// Unlinks the first element equal to entry and keeps the order of the rest. The pointer is
// compared, not followed, so a pointer the list does not hold simply gives false.
bool Take(CCollVec& list, const CollisionEntry* entry)
{
    const auto it = std::find(list.begin(), list.end(), entry);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// Shape first, then the entry that owns it; an entry with a null shape is allowed. The mesh is
// left alone because the entry does not own it.
void Destroy(CollisionEntry* entry)
{
    if (entry->collision) entry->collision->Release();
    delete entry;
}

}  // namespace

// ---- [creation] ------------------------------------------------------------------

Collision* CollisionServer::createSphere(PxFloat32 r, const ZtVectorQNGL& pos, const ZtQuaternionQNGL& rot)
{
    return CSphereCollision::create(r, pos, rot);
}

Collision* CollisionServer::createXZCylinder(PxFloat32 h, PxFloat32 r, PxFloat32 s, const ZtVectorQNGL& pos,
                                             const ZtQuaternionQNGL& rot)
{
    return CXZCylinderCollision::create(h, r, s, pos, rot);
}

Collision* CollisionServer::createXZCapsule(PxFloat32 h, PxFloat32 r, const ZtVectorQNGL& pos,
                                            const ZtQuaternionQNGL& rot)
{
    return CXZCapsuleCollision::create(h, r, pos, rot);
}

// With ztest the shape reports the nearest polygon of the model, without it the first one the
// library meets. The ids are cast to unsigned here and back to signed before the bank lookup.
Collision* CollisionServer::createMCDB(PxSint32 bank_id, PxSint32 data_id, PxBool ztest)
{
    if (ztest) return CModelZTestCollision::create(PxUint32(bank_id), PxUint32(data_id));
    return CModelCollision::create(PxUint32(bank_id), PxUint32(data_id));
}

Collision* CollisionServer::createCCDB(PxSint32 bank_id, PxSint32 data_id)
{
    return new CCharaCollision(bank_id, data_id);
}

// ---- [registry] ------------------------------------------------------------------

CollisionServer::~CollisionServer()
{
#if PX_DEBUG
    UninitDebug();
#endif
}

// Runs from the constructor and again from onCreated. It must not run while a debug task exists:
// the pointer would be lost and UninitDebug could no longer detach that task from the server.
void CollisionServer::Init()
{
#if PX_DEBUG
    task = nullptr;
#endif
}

// Entries still registered drop off the lists undestroyed, and Remove then answers 0 for them. A
// caller who wants the shapes released calls Clear first.
void CollisionServer::Uninit()
{
#if PX_DEBUG
    UninitDebug();
#endif
    m_valid_coll.clear();
    m_invalid_coll.clear();
}

// Register a shape once only: each entry releases its shape when destroyed, and Release deletes at
// once, so a second entry would delete it again. The returned pointer is the handle for Remove,
// validate and invalidate, good until Remove or Clear.
const CollisionEntry* CollisionServer::Add(Collision* collision, CMesh* mesh, PxUint32 usage)
{
    auto* entry = new CollisionEntry(collision, mesh, usage);
    m_valid_coll.push_back(entry);
    return entry;
}

PxBool CollisionServer::Remove(const CollisionEntry* entry)
{
    // The second list is searched only when the first does not hold the entry. Unlinking comes
    // before destruction, so an entry found on neither list is not dereferenced.
    if (!Take(m_valid_coll, entry) && !Take(m_invalid_coll, entry)) return PX_FALSE;
    Destroy(const_cast<CollisionEntry*>(entry));
    return PX_TRUE;
}

PxBool CollisionServer::Clear()
{
    for (CollisionEntry* e : m_valid_coll) Destroy(e);
    for (CollisionEntry* e : m_invalid_coll) Destroy(e);
    m_valid_coll.clear();
    m_invalid_coll.clear();
    return PX_TRUE;
}

// Re-enabling appends, so it changes the query order: with A, B, C enabled, invalidate(A) and then
// validate(A) leave B, C, A. That order decides ties in Check.
PxBool CollisionServer::validate(const CollisionEntry* entry)
{
    if (!Take(m_invalid_coll, entry)) return PX_FALSE;
    auto* e = const_cast<CollisionEntry*>(entry);
    e->validate();
    m_valid_coll.push_back(e);
    return PX_TRUE;
}

// The list an entry is on and its valid_ flag change together. Check relies on this: it walks
// m_valid_coll without asking isValid.
PxBool CollisionServer::invalidate(const CollisionEntry* entry)
{
    if (!Take(m_valid_coll, entry)) return PX_FALSE;
    auto* e = const_cast<CollisionEntry*>(entry);
    e->invalidate();
    m_invalid_coll.push_back(e);
    return PX_TRUE;
}

#if PX_DEBUG
// ---- [debug] ---------------------------------------------------------------------

namespace {
constexpr int kDebugPass = 34;   // render pass and screen slot of the shape drawings
}

class CollisionServer::TDebug : public VlTask {
public:
    TDebug(VlTask* parent, CollisionServer* server) : VlTask(parent), m_server(server) {}
    // If the task dies before the server does, this clears the server's pointer, so UninitDebug
    // finds no task to kill. After Forget there is no server left to write to.
    ~TDebug() override
    {
        if (m_server) m_server->task = nullptr;
    }
    void Forget() { m_server = nullptr; }

    void Main() override
    {
        if (!m_server || !m_server->dmenu_showcount) return;
        const SCount c = m_server->GetCount_Debug();
        const PxBool pushed = DvDPrintPush();
        DvDPrintSetSize(8);
        DvDPrintSetColor(0xFFFFFFFFu);
        ZtPrint(192, 192, "#### CollisionCount ####");
        ZtPrint(192, 208, "  MCDB .......... %4d", c.entries[COLTYPE_MESH]);
        ZtPrint(192, 216, "    - primitives: %4d", c.primitives[COLTYPE_MESH]);
        ZtPrint(192, 232, "  CCDB .......... %4d", c.entries[COLTYPE_CCDB]);
        ZtPrint(192, 240, "    - primitives: %4d", c.primitives[COLTYPE_CCDB]);
        ZtPrint(192, 256, "  PRIMITIVE ..... %4d", c.entries[COLTYPE_PRIM]);
        ZtPrint(192, 264, "    - primitives: %4d", c.primitives[COLTYPE_PRIM]);
        // Pops only what was pushed, so a failed push does not take away a print state belonging
        // to someone else.
        if (pushed) DvDPrintPop();
    }

    // The drawings go into render pass 34 (prepared by InitDebug) and add
    // their light there; without that pass nothing is drawn, so no other
    // pass's blending changes.
    void Draw() override
    {
        CollisionServer* s = m_server;
        if (!s || !(s->dmenu_showcolli || s->dmenu_showdetail || s->dmenu_showhitpoly)) return;
        DvEnv* env = SysRenderPass_SetEnv(kDebugPass);
        if (!env) return;
        env->SetBlendMode(ZT_BLEND_MODE_ADDITION);
        PxSint32 y = 0;
        PxSint32 i = 0;
        for (CollisionEntry* e : s->m_valid_coll) {
            if (e->isValid() && CollisionMeshIsEnabled(e->mesh)) {
                if (s->dmenu_showcolli) e->collision->drawShape();
                if (s->dmenu_showdetail) {
                    // The orange colour follows the last recorded hit. ClearHitState does not
                    // reset hit_info, so a line stays orange until another recorded hit overwrites
                    // it.
                    DvDPrintSetColor(e->hit_info.flag ? 0xFFFF7F00u : 0xFFFFFFFFu);
                    ZtPrint(400, y, "[%4d] %7.2f, %7.2f, %7.2f", i, e->hit_info.position.x, e->hit_info.position.y,
                            e->hit_info.position.z);
                    y += 8;
                }
                if (s->dmenu_showhitpoly) e->collision->drawHit();
            }
            // Counts skipped entries too, so the printed number is the position in m_valid_coll,
            // while y moves only for printed lines. With entry 1 of three on a disabled mesh, [0]
            // prints at y 0 and [2] at y 8.
            ++i;
        }
    }

private:
    CollisionServer* m_server;
};

// The debug menu's folder "Collision|Gun" binds its items to the four
// switches; "Collision" goes with the debug task, all of it.
void CollisionServer::InitDebug(VlTask* parent)
{
    PX_ASSERT(task == NULL);
    // If execution goes on past the assertion, the existing task and its menu items stay as they
    // are.
    if (task) return;
    task = new TDebug(parent, this);
    dmenu_showhitpoly = dmenu_showcount = dmenu_showcolli = dmenu_showdetail = PX_FALSE;
    DebugMenuAddToggle("Collision|Gun", "ShowColli", &dmenu_showcolli);
    DebugMenuAddToggle("Collision|Gun", "ShowCount", &dmenu_showcount);
    DebugMenuAddToggle("Collision|Gun", "ShowDetail", &dmenu_showdetail);
    DebugMenuAddToggle("Collision|Gun", "Hit Polygon", &dmenu_showhitpoly);
    // Pass 34 sees the game camera (slot 5) over the whole display.
    DvEnv* env = SysRenderPass_GetEnvPtr(kDebugPass);
    DvScreen* screen = CamMgr_GetScreenPtr(kDebugPass);
    // The task and the menu exist by now, so the count display works without this pass; Draw tests
    // for the environment itself.
    if (!env || !screen) return;
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    env->SetCamera(CamMgr_GetCameraPtr(5));
    env->SetScreen(screen);
    screen->SetRect(0.0f, 0.0f, PxFloat32(w), PxFloat32(h));   // draw and display rectangles
    screen->SetCenter(PxFloat32(w) * 0.5f, PxFloat32(h) * 0.5f);
}

void CollisionServer::UninitDebug()
{
    if (!task) return;
    // The items point into this server; the folder they made goes with them.
    DebugMenuDelete("Collision", nullptr);
    // Forget has to precede Kill: whenever the task is then destroyed, its destructor no longer
    // reaches a server that may be gone.
    task->Forget();
    task->Kill();
    task = nullptr;
}

CollisionServer::SCount CollisionServer::GetCount_Debug() const
{
    SCount c{};
    for (const CollisionEntry* e : m_valid_coll) {
        const PxUint32 type = e->collision->getType();
        // The arrays have four elements, indexed 0 to COLTYPE_CCDB (3); a larger kind would write
        // past them.
        if (type > COLTYPE_CCDB) continue;
        ++c.entries[type];
        c.primitives[type] += PxSint32(e->collision->getPrimitiveCount());
    }
    return c;
}

void CollisionServer::LogPrint()
{
    for (const CollisionEntry* e : m_valid_coll) {
        ZtVectorQNGL p;
        e->collision->getPosition(p);
        PxLogPrint("Colli:%d:%d:(%f,%f,%f)", PxSint32(e->collision->GetObjectId()), PxSint32(e->collision->getType()),
                   p.x, p.y, p.z);
    }
}
#endif

// ---- [per frame] -----------------------------------------------------------------

void CollisionServer::ClearHitState()
{
    for (CollisionEntry* e : m_valid_coll) {
        if (e->isValid()) e->collision->setHit(0);
    }
    // Empties the list only. The entries live on with their hit_info and condition from the last
    // recording query.
    m_hit_entries.clear();
}

void CollisionServer::Update()
{
    for (CollisionEntry* e : m_valid_coll) {
        // A shape whose mesh is disabled keeps its last placement and catches up at the first
        // Update after the mesh is enabled again.
        if (e->isValid() && CollisionMeshIsEnabled(e->mesh)) e->collision->update(e->mesh);
    }
}

// ---- [queries] -------------------------------------------------------------------

namespace {

// What each kind of query hands the shapes and how it measures a hit.
struct LineQuery {
    const PxCollisionLine* line;
    PxBool Ask(Collision* c, SCollisionCondition* cond, SAPCollisionHit* hit) { return c->intersect(line, cond, hit); }
    // Grows along the ray in proportion to the real distance, so v need not be a unit vector for
    // comparing hits. With p at the origin and v (0,0,2), hits at z 3 and z 5 measure 6 and 10.
    // The value is no length unless v is one unit long.
    PxFloat32 Distance(const PxVector& at) const { return Dot(line->v, Sub(at, line->p)); }
    void Taken(const PxVector&) {}
};

// Each taken hit shortens the working segment to it.
struct SegmentQuery {
    SAPCollisionSegment work;
    PxVector            st;
    PxVector            dir;
    PxBool Ask(Collision* c, SCollisionCondition* cond, SAPCollisionHit* hit) { return c->intersect(&work, cond, hit); }
    // Measured from the original start along the original direction, both kept apart from work, so
    // values stay comparable after work has been shortened.
    PxFloat32 Distance(const PxVector& at) const { return Dot(dir, Sub(at, st)); }
    void Taken(const PxVector& at) { work.ed = at; }
};

struct SphereQuery {
    const SAPCollisionSphere* sphere;
    PxBool Ask(Collision* c, SCollisionCondition* cond, SAPCollisionHit* hit) { return c->intersect(sphere, cond, hit); }
    PxFloat32 Distance(const PxVector& at) const { return Length(Sub(at, sphere->center)); }
    void Taken(const PxVector&) {}
};

}  // namespace

// Shared walk behind the shape queries. The query object supplies the test, the distance and the
// reaction to a taken hit; selection decides which hits replace the current best. Without a hit,
// the condition, *hit and *hit_obj are left untouched.
template <class Query>
PxBool CollisionServer::Check(Query* query, SCollisionCondition* condition, SAPCollisionHit* hit, Collision** hit_obj,
                              const PxCollisionLine* ray)
{
    if (!condition) return PX_FALSE;
    // For example 0x10200 gives test mode 0, selection 2 and recording on; 0x10000 gives selection
    // 0 with recording on.
    const PxUint32 selection = CollisionSelection(condition->method);
    const PxBool records = CollisionRecords(condition->method);
    SAPCollisionHit current, candidate;
    std::memset(&candidate, 0, sizeof candidate);
    CollisionEntry* best = nullptr;
    PxFloat32 bestDist = 0.0f;
    for (CollisionEntry* e : m_valid_coll) {
        // A null mesh counts as disabled, so an entry registered without one is passed over.
        if (!CollisionMeshIsEnabled(e->mesh)) continue;
        Collision* shape = e->collision;
        if ((condition->flag & COLLCOND_SKIP_OBJID) && condition->objid != 0 && shape->GetObjectId() == condition->objid)
            continue;
        if ((condition->flag & COLLCOND_SKIP_TYPE) && shape->getType() == condition->type) continue;
        // Cleared for each shape so that no field of an earlier shape's hit can show through.
        std::memset(&current, 0, sizeof current);
        if (!query->Ask(shape, condition, &current)) continue;
        const PxFloat32 dist = query->Distance(current.position);
        if (!PxIsFinite(dist)) continue;   // a hit that is no point would be taken as the nearest
        bool take = !best;
        // The first usable hit is taken whatever the selection. Distances 5, 3, 8 in list order:
        // selection 0 takes 5 and 3 and ends at 3, selection 1 takes 5 and 8, selection 2 takes
        // all three. On a tie, nearest keeps the earlier entry and farthest moves to the later
        // one.
        if (best) take = dist >= bestDist ? selection != 0 : selection != 1;
        if (!take) continue;
        best = e;
        bestDist = dist;
        query->Taken(current.position);
        // With "all", each taken entry must be recorded here, since candidate keeps just the last
        // one; that last one is also what *hit and *hit_obj report.
        if (records && selection >= 2) {
            e->hit_info = current;
            e->condition = *condition;
            m_hit_entries.push_back(e);
        }
        candidate = current;
    }
    if (!best) return PX_FALSE;
    if (hit_obj) *hit_obj = best->collision;
    // Check sets this bit and nowhere clears it, so with a reused condition the return value tells
    // whether this query hit.
    condition->flag |= COLLCOND_HIT;
    if (ray) condition->line = *ray;
    // Nearest and farthest are known only after the walk, so a single entry is recorded. Its copy
    // of the condition is made after the HIT bit and the ray are written and so holds both.
    if (records && selection < 2) {
        best->hit_info = candidate;
        best->condition = *condition;
        m_hit_entries.push_back(best);
    }
    if (hit) *hit = candidate;
    return PX_TRUE;
}

PxBool CollisionServer::CheckCollision(PxCollisionLine* line, SCollisionCondition* condition, SAPCollisionHit* hit,
                                       Collision** hit_obj)
{
    LineQuery q{line};
    return Check(&q, condition, hit, hit_obj, line);
}

PxBool CollisionServer::CheckCollision(SAPCollisionSegment* seg, SCollisionCondition* condition, SAPCollisionHit* hit,
                                       Collision** hit_obj)
{
    // The segment is copied, so shortening it does not touch the caller's. For a segment from
    // (0,0,0) to (10,0,0), a hit at x 6 measures 6 and moves the end of the copy to (6,0,0).
    SegmentQuery q{*seg, seg->st, Unit(Sub(seg->ed, seg->st))};
    return Check(&q, condition, hit, hit_obj, nullptr);
}

PxBool CollisionServer::CheckCollision(SAPCollisionSphere* sphere, SCollisionCondition* condition,
                                       SAPCollisionHit* hit, Collision** hit_obj)
{
    SphereQuery q{sphere};
    return Check(&q, condition, hit, hit_obj, nullptr);
}

PxBool CollisionServer::CheckCollision(PxFloat32 x, PxFloat32 y, DvScreen* screen, DvCamera* camera,
                                       SCollisionCondition* condition, SAPCollisionHit* hit, Collision** hitobj)
{
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    if (x < 0.0f || x > PxFloat32(w) || y < 0.0f || y > PxFloat32(h)) return PX_FALSE;
    // The current environment is asked for only when an argument is missing; what the caller did
    // pass is kept.
    DvEnv* env = (!screen || !camera) ? DvEnvGet() : nullptr;
    if (!screen && env) screen = env->GetScreen();
    if (!camera && env) camera = env->GetCamera();
    if (!camera) return PX_FALSE;   // no render environment yet
    ZtVectorQNGL pos, dir;
    APCollisionCalcWorldPoint(&pos, &dir, x, y, screen, camera);
    PxCollisionLine ray;
    // Only the direction of the computed point is used. The ray starts at the camera itself, so
    // nearest means nearest to the eye.
    camera->GetPosition(&ray.p);
    ray.v = dir;
    return CheckCollision(&ray, condition, hit, hitobj);
}
