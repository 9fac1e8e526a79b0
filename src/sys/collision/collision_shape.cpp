// Polygon-model and primitive collision shapes, and the mesh reader the
// shapes and the server share.
#include "collision/collision_shape.h"
#include "collision/collision_local.h"

#include "DataContainer.h"
#include "DataMgr.h"
#include "ModeCtrl.h"
#include "PxError.h"
#include "PxMatrix.h"

// ---- [mesh reader] ---------------------------------------------------------------

namespace {

const CollisionMeshReader* s_meshReader = nullptr;   // null: the mesh library's own

}  // namespace

// Keeps the pointer, not a copy, so the reader must outlive its use. The switch is global: it
// changes what the server and the shapes read from then on.
void CollisionSetMeshReader(const CollisionMeshReader* reader) { s_meshReader = reader; }

PxBool CollisionMeshIsEnabled(CMesh* mesh)
{
    if (!mesh) return PX_FALSE;
    const CollisionMeshReader* r = s_meshReader ? s_meshReader : &kCMeshReader;
    return r->isEnabled(mesh) ? PX_TRUE : PX_FALSE;
}

// The pose is reset before the reader runs, so fields the reader leaves alone come out as null or
// 0.
void CollisionMeshGetPose(CMesh* mesh, CollisionMeshPose* pose)
{
    *pose = CollisionMeshPose{nullptr, nullptr, 0};
    if (!mesh) return;
    (s_meshReader ? s_meshReader : &kCMeshReader)->getPose(mesh, pose);
    // Makes sure that a positive nodeCount comes with a node array, so callers can loop on the
    // count alone. The world matrix is kept even when the nodes are dropped.
    if (pose->nodeCount < 0 || !pose->nodes) {
        pose->nodes = nullptr;
        pose->nodeCount = 0;
    }
}

// ---- [models] --------------------------------------------------------------------

CDataContainer* CollisionBankChunk(PxSint32 bank, PxSint32 idx, PxUint32 kind)
{
    // The kind is compared before the cast: a chunk of another kind gives null instead of being
    // read as the wrong sort of data.
    if (DataMgr_GetKind(bank, idx) != kind) return nullptr;
    return static_cast<CDataContainer*>(DataMgr_GetData(bank, idx));
}

namespace {

CDataContainer* BankChunk(PxUint32 bank, PxUint32 idx)
{
    return CollisionBankChunk(PxSint32(bank), PxSint32(idx), DATA_KIND_MCDB);
}

}  // namespace

CModelCollision::CModelCollision(SAPCollisionModel* cmodel, PxUint32 size) : m_objid(CreateObjectId()), m_cmodel(cmodel)
{
    APCollisionInitOffset(&m_offset);
    m_last_hit = SAPCollisionHit{};
    m_hitset = 0;
    // Resolving comes before the other uses of the model, as the calls below read the image. The
    // size is the byte count of the whole image.
    APCollisionModelResolveAddress(m_cmodel, size);
    APCollisionModelGetCullingInfo(m_cmodel, &m_offset, nullptr, nullptr);
    // A refused image leaves the placement unbuilt; build it all the same.
    APCollisionMakeOffsetMatrix(&m_offset);
}

CModelCollision* CModelCollision::create(SAPCollisionModel* mdl, PxUint32 size)
{
    return new CModelCollision(mdl, size);
}

CModelCollision* CModelCollision::create(PxUint32 bank, PxUint32 idx)
{
    CDataContainer* data = BankChunk(bank, idx);
    if (!data) return nullptr;
    auto* model = static_cast<SAPCollisionModel*>(data->GetData());
    if (!model) {
        PX_ASSERT(0);
        return nullptr;
    }
    return new CModelCollision(model, data->GetDataSize());
}

PxSint32 CModelCollision::Release()
{
    // The destructor is protected, so outside code ends a shape through here. The pointer is dead
    // afterwards; the model image stays, since the bank owns it.
    delete this;
    return 0;
}

// The variants differ in this method, testSegment and keepLastHit; both intersect methods are
// shared and reach them through virtual calls. Modes other than 0 and 1 give no hit.
PxBool CModelCollision::testLine(const PxCollisionLine* line, PxUint32 mode, SAPCollisionHit* local)
{
    if (mode == 0) return APCollisionLineVsModel(line, m_cmodel, &m_offset, local);
    if (mode == 1) return APCollisionLineVsModelReverse(line, m_cmodel, &m_offset, local);
    return PX_FALSE;
}

PxBool CModelCollision::testSegment(const SAPCollisionSegment* seg, PxUint32 mode, SAPCollisionHit* local)
{
    if (mode == 0) return APCollisionSegmentVsModel(seg, m_cmodel, &m_offset, local);
    if (mode == 1) PX_ASSERT(0);   // the reverse test exists for rays only
    return PX_FALSE;
}

// Several hits before the next drawHit overwrite one another, so the last one is drawn. The z-test
// variant overrides this with nothing, which leaves m_hitset at 0.
void CModelCollision::keepLastHit(const SAPCollisionHit& local)
{
    m_hitset = 1;
    m_last_hit = local;
}

// The library leaves the hit in the model's frame; the caller gets it in the
// world.
PxBool CModelCollision::finishHit(const SAPCollisionHit& local, SAPCollisionHit* hit)
{
    // A caller who wants only yes or no gets it without any conversion, and the last hit for the
    // debug drawing stays as it was.
    if (!hit) return PX_TRUE;
    *hit = local;
    // Points take the translation, the normal does not. With a matrix that only moves by (10,0,0),
    // position (1,2,3) becomes (11,2,3) while normal (0,1,0) stays. Reading from local makes sure
    // each value is converted once.
    PxMatrixCalcPoint(hit->position, m_offset.matrix, local.position);
    PxMatrixCalcPoint(hit->cullingcenter, m_offset.matrix, local.cullingcenter);
    PxMatrixCalcVector(hit->normal, m_offset.matrix, local.normal);
    // A scale in the matrix would change the normal's length, so it is brought back to one.
    PxVectorUnit(hit->normal);
    // The unconverted hit is kept because drawHit passes m_offset along with it; a world-space hit
    // would be placed twice.
    keepLastHit(local);
    return PX_TRUE;
}

PxBool CModelCollision::intersect(const PxCollisionLine* line, SCollisionCondition* condition, SAPCollisionHit* hit)
{
    if (!condition) return PX_FALSE;
    SAPCollisionHit local{};
    if (!testLine(line, CollisionTestMode(condition->method), &local)) return PX_FALSE;
    return finishHit(local, hit);
}

PxBool CModelCollision::intersect(const SAPCollisionSegment* seg, SCollisionCondition* condition,
                                  SAPCollisionHit* hit)
{
    if (!condition) return PX_FALSE;
    SAPCollisionHit local{};
    if (!testSegment(seg, CollisionTestMode(condition->method), &local)) return PX_FALSE;
    return finishHit(local, hit);
}

// Turns the library's answer round: a nonzero result there becomes 0 here, meaning the shape must
// be tested. The server's Check does not ask for culling, so an intersect must be right without
// it.
PxBool CModelCollision::culling(const PxCollisionLine& line)
{
    return APCollisionModelCheckCulling(m_cmodel, &m_offset, &line) ? PX_FALSE : PX_TRUE;
}

PxBool CModelCollision::culling(const SAPCollisionSphere& sphere)
{
    return APCollisionModelCheckCulling(m_cmodel, &m_offset, &sphere.center, sphere.radius) ? PX_FALSE : PX_TRUE;
}

void CModelCollision::update(CMesh* mesh)
{
    if (!mesh) return;
    CollisionMeshPose pose;
    CollisionMeshGetPose(mesh, &pose);
    // A mesh that gives no world matrix leaves the shape where it was.
    if (!pose.world) return;
    m_offset.matrix = *pose.world;
    // Both matrices must change together: queries go into the model's frame by the inverse and
    // hits come out by the matrix.
    PxMatrixInvert(m_offset.imatrix, *pose.world);
    // Assigned, not or-ed: this replaces an earlier request to build the matrix from position and
    // rotation, as the matrices now come from the mesh.
    m_offset.flag = APCOLL_OFFSET_VALID;
}

void CModelCollision::rebuildPlacement()
{
    // Asks for one rebuild from position and rotation, unless the offset is already set to be
    // rebuilt each time; that setting must survive.
    if (!(m_offset.flag & APCOLL_OFFSET_MAKE_ALWAYS)) m_offset.flag = APCOLL_OFFSET_MAKE_ONCE;
    APCollisionModelGetCullingInfo(m_cmodel, &m_offset, nullptr, nullptr);
    APCollisionMakeOffsetMatrix(&m_offset);
}

// Holds until the next update from a mesh with a world matrix, which replaces the placement built
// here.
void CModelCollision::setPosition(const ZtVectorQNGL& pos)
{
    m_offset.position = pos;
    rebuildPlacement();
}

void CModelCollision::setRotation(const ZtQuaternionQNGL& rot)
{
    m_offset.rotation = rot;
    rebuildPlacement();
}

PxBool CModelCollision::getPosition(ZtVectorQNGL& position) const
{
    position = m_offset.position;
    return PX_TRUE;
}

PxBool CModelCollision::getRotation(ZtQuaternionQNGL& rot) const
{
    rot = m_offset.rotation;
    return PX_TRUE;
}

#if PX_DEBUG
PxUint32 CModelCollision::getPrimitiveCount() const
{
    // Starts at 0 so that the loop does nothing if the library leaves the count unset. Two meshes
    // of 12 and 30 polygons give 42.
    unsigned count = 0;
    APCollisionModelGetMeshCount(m_cmodel, &count);
    const SAPCollisionMeshView* views = APCollisionModelGetMeshViews(m_cmodel);
    PxUint32 polygons = 0;
    for (unsigned m = 0; m < count; ++m) polygons += views[m].polygoncount;
    return polygons;
}

void CModelCollision::drawShape() { APCollisionModelDraw(m_cmodel, &m_offset); }

void CModelCollision::drawHit()
{
    if (m_hitset == 1) APCollisionModelDrawPolygon(m_cmodel, m_last_hit.mesh, m_last_hit.polygon, &m_offset);
    // Cleared whether or not something was drawn, so a hit shows for one drawing and needs a new
    // hit to show again.
    m_hitset = 0;
}
#endif

CModelZTestCollision* CModelZTestCollision::create(SAPCollisionModel* mdl, PxUint32 size)
{
    return new CModelZTestCollision(mdl, size);
}

CModelZTestCollision* CModelZTestCollision::create(PxUint32 bank, PxUint32 idx)
{
    CDataContainer* data = BankChunk(bank, idx);
    if (!data || !data->GetData()) return nullptr;
    return new CModelZTestCollision(static_cast<SAPCollisionModel*>(data->GetData()), data->GetDataSize());
}

// Same modes as the plain shape; only the library routines differ, so the conversion in finishHit
// applies unchanged.
PxBool CModelZTestCollision::testLine(const PxCollisionLine* line, PxUint32 mode, SAPCollisionHit* local)
{
    if (mode == 0) return APCollisionLineVsModelZTest(line, m_cmodel, &m_offset, local);
    if (mode == 1) return APCollisionLineVsModelReverseZTest(line, m_cmodel, &m_offset, local);
    return PX_FALSE;
}

PxBool CModelZTestCollision::testSegment(const SAPCollisionSegment* seg, PxUint32 mode, SAPCollisionHit* local)
{
    if (mode == 0) return APCollisionSegmentVsModelZTest(seg, m_cmodel, &m_offset, local);
    if (mode == 1) PX_ASSERT(0);
    return PX_FALSE;
}

// ---- [primitives] ----------------------------------------------------------------

CPrimitiveCollision::CPrimitiveCollision(CAPCollPrim* prim) : m_objid(CreateObjectId()), m_hit_flag(PX_FALSE), m_prim(prim)
{
}

PxSint32 CPrimitiveCollision::Release()
{
    // The primitive object is a member of the concrete shape, so it goes with this delete and
    // m_prim needs no release of its own.
    delete this;
    return 0;
}

PxBool CPrimitiveCollision::intersect(const PxCollisionLine* line, SCollisionCondition* condition,
                                      SAPCollisionHit* hit)
{
    // Any test mode but 0 ends here as no hit, so a reverse query passes through primitives.
    if (!condition || CollisionTestMode(condition->method) != 0) return PX_FALSE;
    if (!m_prim->CheckCollision(*line)) return PX_FALSE;
    // The primitive keeps the result of its own test, so this read must directly follow the
    // successful check on the same object. Unlike a model's hit, it is handed on without
    // conversion.
    if (hit) m_prim->GetHitInfo(*hit);
    return PX_TRUE;
}

PxBool CPrimitiveCollision::intersect(const SAPCollisionSegment* seg, SCollisionCondition* condition,
                                      SAPCollisionHit* hit)
{
    if (!condition || CollisionTestMode(condition->method) != 0) return PX_FALSE;
    if (!m_prim->CheckCollision(*seg)) return PX_FALSE;
    if (hit) m_prim->GetHitInfo(*hit);
    return PX_TRUE;
}

PxBool CPrimitiveCollision::culling(const PxCollisionLine& line)
{
    return m_prim->CheckCulling(line) ? PX_FALSE : PX_TRUE;
}

// Reversed in the same way as for models: a nonzero library answer means the shape cannot be
// skipped.
PxBool CPrimitiveCollision::culling(const SAPCollisionSphere& sphere)
{
    return m_prim->CheckCulling(sphere.center, sphere.radius) ? PX_FALSE : PX_TRUE;
}

void CPrimitiveCollision::update(CMesh* mesh)
{
    if (!mesh || !m_prim) return;
    CollisionMeshPose pose;
    CollisionMeshGetPose(mesh, &pose);
    // Without a world matrix the primitive keeps its last placement; otherwise the mesh's matrix
    // replaces it.
    if (pose.world) m_prim->SetMatrix(*pose.world);
}

PxBool CPrimitiveCollision::getPosition(ZtVectorQNGL& position) const
{
    m_prim->GetPos(position);
    return PX_TRUE;
}

PxBool CPrimitiveCollision::getRotation(ZtQuaternionQNGL& rot) const
{
    m_prim->GetRot(rot);
    return PX_TRUE;
}
