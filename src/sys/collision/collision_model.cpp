// Polygon-model collision: the resolve step that checks an MCDB image and
// keeps its native views, and the ray, segment, point, sphere and culling
// queries over those views. A triangle costs two dot products for its plane
// and at most three cross and dot products for the inside test; whole meshes
// are skipped first by their culling spheres.
// Sections: [module state] [resolve] [polygon tests] [queries] [culling] [debug draws]
#include "collision/collision_model.h"

#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvPrimitiveShape.h"
#include "PxError.h"
#include "PxNumber.h"
#include "PxQuaternion.h"
#include "collision/collision_local.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace apcoll;

// An image has to pass APCollisionModelResolveAddress before a query can find it: the check leaves
// views in a shared registry, and queries look the model up there by its address. The views hold
// pointers into the image, so it must stay loaded and in place until one of the release calls
// drops its entry. Queries that take a placement first move the ray, segment or point into the
// model's frame, then walk the meshes, rejecting by culling sphere, then by plane, then by edges.
// Hits are written in the model's frame, and moving them back is left to the caller.
static_assert(std::endian::native == std::endian::little, "MCDB images are read in place as little-endian");

namespace {

// ---- [module state] -------------------------------------------------------------
struct ModelViews {
    // The image size given at resolve. A repeated resolve compares it to tell the same image from
    // another one loaded at the same address.
    PxUint32                          size;
    PxFloat32                         cullingradius;
    PxVector                          cullingcenter;
    // One view per entry of the image's mesh table, in table order. The mesh index in a hit is an
    // index into this vector.
    std::vector<SAPCollisionMeshView> mesh;
};

// The side table: one entry per resolved image, keyed by its address. The
// last image looked up is kept, as queries tend to repeat on one model. It is
// never destroyed, so a bank chunk freed late in the exit still finds it.
struct Registry {
    // Each ModelViews has its own allocation, so lastViews stays good while the map grows. Erasing
    // an entry is what can leave it dangling, so both functions that erase also clear the last
    // lookup.
    std::unordered_map<const SAPCollisionModel*, std::unique_ptr<ModelViews>> images;
    const SAPCollisionModel* lastModel = nullptr;
    const ModelViews*        lastViews = nullptr;
};

Registry& Models()
{
    static Registry* r = new Registry;
    return *r;
}

// Null when the model was not resolved or was refused. A lookup that succeeds writes the
// last-model pair, so even a query that only reads the model changes shared state. A miss leaves
// the pair as it was.
const ModelViews* Find(const SAPCollisionModel* model)
{
    Registry& r = Models();
    // The null test keeps a null model from matching the empty cache, whose lastModel is null as
    // well.
    if (model == r.lastModel && model) return r.lastViews;
    const auto it = r.images.find(model);
    if (it == r.images.end()) return nullptr;
    r.lastModel = model;
    r.lastViews = it->second.get();
    return r.lastViews;
}

// Clears the last lookup even when it was for another model, which costs that model one map
// lookup. Forgetting a model that has no entry does no harm.
void Forget(const SAPCollisionModel* model)
{
    Registry& r = Models();
    r.images.erase(model);
    r.lastModel = nullptr;
    r.lastViews = nullptr;
}

// ---- [resolve] ------------------------------------------------------------------
// The bounded reader of an image: every record and array the resolve takes
// goes through it; the first failure sticks.
class ImageReader {
public:
    ImageReader(const void* image, PxUint32 size) : m_image(static_cast<const PxUint8*>(image)), m_size(size)
    {
        // Records tests only the offset within the image. The base must be aligned too before the
        // sum of both can be used as a pointer to 4-byte fields.
        if (reinterpret_cast<uintptr_t>(image) & 3u) Fail("image not 4-byte aligned", 0);
    }

    bool Ok() const { return m_ok; }
    const char* What() const { return m_what; }
    PxUint32 Where() const { return m_where; }

    // count records of T at off; null for a count of 0 (the offset is then
    // not examined).
    template <class T>
    const T* Records(PxUint64 off, PxUint64 count)
    {
        // Once a read has failed, later ones return null without looking at their arguments, so a
        // caller may make several reads in a row and test Ok once, as ReadMesh does.
        if (!m_ok || count == 0) return nullptr;
        if (off % alignof(T)) return Fail("misaligned array", off), nullptr;
        // The offset is compared first so that the subtraction can't wrap, and the room is divided
        // rather than the count multiplied so that a huge count can't overflow. With a size of
        // 100, an offset of 96 and 4-byte records there is room for (100 - 96) / 4 = 1, so a count
        // of 2 fails.
        if (off > m_size || count > (m_size - off) / sizeof(T)) return Fail("array past the end", off), nullptr;
        return reinterpret_cast<const T*>(m_image + off);
    }

    void Fail(const char* what, PxUint64 where)
    {
        // Keeps the earliest cause, which is the one the resolve prints. A later and broader
        // message for the same failure is dropped.
        if (!m_ok) return;
        m_ok = false;
        m_what = what;
        m_where = PxUint32(where);
    }

private:
    const PxUint8* m_image;
    PxUint32       m_size;
    bool           m_ok = true;
    const char*    m_what = "";
    PxUint32       m_where = 0;
};

// The offset fields of a mesh record, which the relocation list must name.
constexpr PxUint32 kMeshOffsetFields[] = {
    offsetof(SAPCollisionMesh, vertex), offsetof(SAPCollisionMesh, vertexcolor),
    offsetof(SAPCollisionMesh, polygon), offsetof(SAPCollisionMesh, normal),
    offsetof(SAPCollisionMesh, edge),   offsetof(SAPCollisionMesh, distance),
};

// Copies the scalars and points the arrays into the image. Normals, edges and distances run
// parallel to the polygons, one of each per polygon, so one index serves all four arrays. Colours
// run parallel to the vertices.
void ReadMesh(ImageReader& r, const SAPCollisionMesh& rec, SAPCollisionMeshView& v)
{
    v.flag = rec.flag;
    v.vertexcount = rec.vertexcount;
    v.polygoncount = rec.polygoncount;
    v.cullingradius = rec.cullingradius;
    v.cullingcenter = rec.cullingcenter;
    v.vertex = r.Records<PxVector>(rec.vertex, rec.vertexcount);
    v.vertexcolor = r.Records<DvColor>(rec.vertexcolor, rec.vertexcount);
    v.polygon = r.Records<SAPCollisionPolygon>(rec.polygon, rec.polygoncount);
    v.normal = r.Records<PxVector>(rec.normal, rec.polygoncount);
    v.edge = r.Records<SAPCollisionPolygonEdge>(rec.edge, rec.polygoncount);
    v.distance = r.Records<PxFloat32>(rec.distance, rec.polygoncount);
    // The loop below reads the polygon array, which is null after a failed read while polygoncount
    // still holds the record's value.
    if (!r.Ok()) return;
    for (PxUint32 i = 0; i < v.polygoncount; ++i) {
        const SAPCollisionPolygon& p = v.polygon[i];
        // The queries use these indices without a test of their own, so this check is what keeps
        // them inside the vertex array. An index equal to vertexcount is already one too far.
        if (p.vtx1 >= v.vertexcount || p.vtx2 >= v.vertexcount || p.vtx3 >= v.vertexcount) {
            r.Fail("vertex index out of range", rec.polygon + PxUint64(i) * sizeof p);
            return;
        }
    }
}

// The list must name each offset field of the image once, and nothing else.
void CheckRelocations(ImageReader& r, PxUint32 listOffset, std::vector<PxUint32> fields)
{
    // The list is a count followed by that many offsets, each the place of an offset field in the
    // image.
    const PxUint32* count = r.Records<PxUint32>(listOffset, 1);
    if (!count) return r.Fail("relocation list past the end", listOffset);
    const PxUint32* entries = r.Records<PxUint32>(PxUint64(listOffset) + 4, *count);
    if (!r.Ok()) return;
    // A count of 0 leaves entries null and the list empty, which matches only an image without
    // meshes.
    std::vector<PxUint32> listed(entries, entries + *count);
    std::sort(listed.begin(), listed.end());
    std::sort(fields.begin(), fields.end());
    // Two table entries may name the same mesh record, and its fields were then collected twice
    // while the list names them once. The list itself is not thinned out, so an offset listed
    // twice is refused.
    fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
    if (listed != fields) r.Fail("relocation list does not match the offset fields", listOffset);
}

// Reads from the outside in: header, mesh table, then each record and its arrays, each step
// bounded before its values are used. The result is null on any failure, with the cause left in
// the reader. Nothing is written to the image here.
std::unique_ptr<ModelViews> ReadImage(ImageReader& r, const SAPCollisionModel* model, PxUint32 size)
{
    auto views = std::make_unique<ModelViews>();
    views->size = size;
    // Has to come before the first access through model, since the image may be shorter than its
    // header.
    if (!r.Records<PxUint8>(0, APCOLL_MODEL_HEADER_SIZE)) {
        r.Fail("header past the end", 0);
        return nullptr;
    }
    const PxUint32 meshcount = model->meshcount;
    // Bounds the count before the views are allocated from it.
    if (meshcount > APCOLL_MODEL_MESH_MAX) {
        r.Fail("too many meshes", offsetof(SAPCollisionModel, meshcount));
        return nullptr;
    }
    const PxUint32* table = r.Records<PxUint32>(APCOLL_MODEL_HEADER_SIZE, meshcount);
    if (!r.Ok()) return nullptr;
    views->cullingradius = model->cullingradius;
    views->cullingcenter = model->cullingcenter;
    views->mesh.resize(meshcount);
    std::vector<PxUint32> fields;
    for (PxUint32 i = 0; i < meshcount; ++i) {
        // The table's own entries are offsets too, so the relocation list must name them along
        // with the fields of the records. Entry 2, for instance, lies 8 bytes after the header.
        fields.push_back(APCOLL_MODEL_HEADER_SIZE + 4 * i);
        const SAPCollisionMesh* rec = r.Records<SAPCollisionMesh>(table[i], 1);
        if (!rec) {
            r.Fail("mesh record past the end", table[i]);
            return nullptr;
        }
        for (PxUint32 f : kMeshOffsetFields) fields.push_back(table[i] + f);
        ReadMesh(r, *rec, views->mesh[i]);
        if (!r.Ok()) return nullptr;
    }
    // A non-zero value is the offset of the relocation list. Zero means there is no list to
    // compare, as in an image that was resolved before and is now read again; the bounds checks
    // above have been made either way.
    if (model->addressoffset != 0) CheckRelocations(r, model->addressoffset, std::move(fields));
    return r.Ok() ? std::move(views) : nullptr;
}

// ---- [polygon tests] ------------------------------------------------------------
// A point of the polygon's plane lies in the triangle when it is on the inner
// side of all three edges; points on an edge count as inside.
bool Inside(const SAPCollisionMeshView& m, PxUint32 i, const PxVector& q)
{
    // Each edge is taken to start at its own vertex and to run counter-clockwise seen from the
    // normal's side. With vertex 1 at the origin, edge1 (1, 0, 0) and normal (0, 0, 1), the point
    // (0.2, 0.3, 0) gives the cross product (0, 0, 0.3) and so 0.3, inside. At y = -0.3 it gives
    // -0.3, outside. A NaN fails the comparison and counts as outside.
    const SAPCollisionPolygon& p = m.polygon[i];
    const SAPCollisionPolygonEdge& e = m.edge[i];
    const PxVector& n = m.normal[i];
    return Dot(Cross(e.edge1, Sub(q, m.vertex[p.vtx1])), n) >= 0.0f &&
           Dot(Cross(e.edge2, Sub(q, m.vertex[p.vtx2])), n) >= 0.0f &&
           Dot(Cross(e.edge3, Sub(q, m.vertex[p.vtx3])), n) >= 0.0f;
}

// A meeting point past the float range (a ray or segment spanning more than
// a float holds, or planes out at its end) is no place: no hit.
bool Finite(const PxVector& q) { return PxAllFinite(q.x, q.y, q.z); }

struct PolygonHit {
    // The meeting point in the model's frame. It is known to lie on the plane but not yet to lie
    // in the triangle.
    PxVector q;
    // 1 when the polygon was met from its front, 0 from behind. It becomes the flag of the hit, so
    // a flag of 0 can still go with a query that returned true.
    PxUint32 flag;
};

// The ray against one polygon's plane, front side: q where it meets it. A
// two-sided polygon is met from either side (flag 0 from behind); a ray
// parallel to its plane misses it. The inside test follows separately.
bool RayFrontPlane(const SAPCollisionMeshView& m, PxUint32 i, const PxCollisionLine& l, PolygonHit* out)
{
    const PxVector& n = m.normal[i];
    const PxFloat32 d = m.distance[i];
    const PxFloat32 dn = Dot(n, l.v), dp = Dot(n, l.p);
    if (m.flag & APCOLL_MESH_TWO_SIDED) {
        if (dn == 0.0f) return false;
        // The plane is n . x = d, so the ray meets it at t = (d - dp) / dn. This point may lie
        // behind the start, as the signs of dn and dp have not been looked at, hence the test that
        // follows.
        out->q = Along(l.p, l.v, (d - dp) / dn);
        if (Dot(Sub(out->q, l.p), l.v) < 0.0f) return false;
        out->flag = dp >= d ? 1 : 0;
        return true;
    }
    // One-sided: the ray must run against the normal and start in front of the plane or on it.
    // Both conditions together make t zero or more, so no test for a point behind the start is
    // needed. With d = 2, dp = 5 and dn = -1, t = (2 - 5) / -1 = 3.
    if (dn >= 0.0f || dp < d) return false;
    out->q = Along(l.p, l.v, (d - dp) / dn);
    out->flag = 1;
    return true;
}

// The back face a ray leaving a closed model strikes; the two-sided flag is
// not read.
bool RayBackPlane(const SAPCollisionMeshView& m, PxUint32 i, const PxCollisionLine& l, PolygonHit* out)
{
    const PxVector& n = m.normal[i];
    const PxFloat32 d = m.distance[i];
    const PxFloat32 dn = Dot(n, l.v), dp = Dot(n, l.p);
    // The mirror of the one-sided front test: the ray runs along the normal and starts behind the
    // plane or on it, which again keeps t from being negative.
    if (dn <= 0.0f || dp > d) return false;
    out->q = Along(l.p, l.v, (d - dp) / dn);
    out->flag = 0;
    return true;
}

// |v x (c - p)|: the distance from c to the ray's line when v is unit length.
bool RayMissesSphere(const PxCollisionLine& l, const PxVector& center, PxFloat32 radius)
{
    // Tests the whole line, not just the part ahead of the start. A mesh behind the ray can pass,
    // and its polygons are then turned down by the plane tests.
    return Length(Cross(l.v, Sub(center, l.p))) > radius;
}

// Position and normal are in the model's frame. The culling sphere stored in the hit is that of
// the whole model, not of the mesh that was struck.
void WriteHit(SAPCollisionHit* hit, const ModelViews& mv, PxUint32 mesh, PxUint32 polygon, const PolygonHit& ph)
{
    const SAPCollisionMeshView& m = mv.mesh[mesh];
    hit->flag = ph.flag;
    hit->material = m.polygon[polygon].material;
    hit->position = ph.q;
    hit->normal = Unit(m.normal[polygon]);
    hit->mesh = mesh;
    hit->polygon = polygon;
    hit->cullingcenter = mv.cullingcenter;
    hit->cullingradius = mv.cullingradius;
}

// Whether no point of a mesh can lie nearer than `best` along the ray or
// segment: its culling sphere starts beyond it. A small margin keeps
// rounding from dropping a mesh that holds an equal depth.
bool MeshBeyond(const PxVector& start, const PxVector& dir, PxFloat32 dirLength, const SAPCollisionMeshView& m,
                PxFloat32 best)
{
    // The least depth any point of the sphere can have. With a unit direction, a centre 10 ahead
    // and a radius of 2 it is 8; against a best of 5 the gap of 3 is far above the margin of about
    // 0.0006, so the mesh is skipped. Scaling the radius by the direction's length keeps it in the
    // units of best, which for a ray whose v is not unit length are not distances.
    const PxFloat32 nearest = Dot(dir, Sub(m.cullingcenter, start)) - dirLength * m.cullingradius;
    return nearest - best > 1e-4f * (1.0f + std::fabs(best));
}

// The first polygon in mesh and polygon order, or the one of smallest depth
// v . (q - p) (the earlier at equal depth). The nearest walk skips what
// cannot be nearer than the best so far: whole meshes by their culling
// spheres, polygons before their inside test.
template <class PlaneTest>
PxBool RayWalk(const ModelViews& mv, const PxCollisionLine& l, bool nearest, PlaneTest plane, SAPCollisionHit* hit)
{
    bool found = false;
    PxFloat32 best = 0.0f;
    const PxFloat32 vLength = nearest ? Length(l.v) : 0.0f;
    for (PxUint32 j = 0; j < mv.mesh.size(); ++j) {
        const SAPCollisionMeshView& m = mv.mesh[j];
        if (RayMissesSphere(l, m.cullingcenter, m.cullingradius)) continue;
        // Can be asked only after a first hit, since best means nothing before it. In the
        // first-hit walk found is never set, as that walk returns at once.
        if (found && MeshBeyond(l.p, l.v, vLength, m, best)) continue;
        for (PxUint32 i = 0; i < m.polygoncount; ++i) {
            PolygonHit ph;
            if (!plane(m, i, l, &ph) || !Finite(ph.q)) continue;
            PxFloat32 depth = 0.0f;
            if (nearest) {
                depth = Dot(l.v, Sub(ph.q, l.p));
                // Strictly smaller, so of two polygons at the same depth the earlier one stays.
                // Written as a negation so that a NaN depth is dropped as well.
                if (found && !(depth < best)) continue;
            }
            if (!Inside(m, i, ph.q)) continue;
            if (!nearest) {
                if (hit) WriteHit(hit, mv, j, i, ph);
                return PX_TRUE;
            }
            found = true;
            best = depth;
            // May be written several times, each nearer than the one before. When nothing is
            // struck the caller's hit is left untouched.
            if (hit) WriteHit(hit, mv, j, i, ph);
        }
    }
    return found ? PX_TRUE : PX_FALSE;
}

// The segment's distance from a mesh's culling centre.
bool SegmentMissesSphere(const SAPCollisionSegment& seg, const PxVector& s, const PxVector& u, PxFloat32 len,
                         const SAPCollisionMeshView& m)
{
    // a is how far along the segment the centre's foot lies, and it picks the nearest feature: the
    // start, the end or the line between them. For a segment from x = 0 to x = 4 and a centre at x
    // = 6, a is 6, past the end, so the distance is 2 and not the 0 that the line alone would
    // give. len must be above 0, which SegmentWalk makes sure of.
    const PxVector w = Sub(m.cullingcenter, seg.st);
    const PxFloat32 a = Dot(u, w);
    PxFloat32 dist;
    if (a < 0.0f) dist = Length(w);
    else if (a > len) dist = Length(Sub(m.cullingcenter, seg.ed));
    else dist = Length(Cross(s, w)) / len;
    return dist > m.cullingradius;
}

// Works like RayWalk but with depth measured along the unit direction, so that it is a true
// distance from the start. In the nearest walk the hit is rewritten as closer polygons turn up.
PxBool SegmentWalk(const ModelViews& mv, const SAPCollisionSegment& seg, bool nearest, SAPCollisionHit* hit)
{
    const PxVector s = Sub(seg.ed, seg.st);
    const PxFloat32 len = Length(s);
    // A segment without length has no direction and hits nothing. The negated form turns away a
    // NaN length too.
    if (!(len > 0.0f)) return PX_FALSE;
    const PxVector u = Scale(s, 1.0f / len);
    bool found = false;
    PxFloat32 best = len;
    for (PxUint32 j = 0; j < mv.mesh.size(); ++j) {
        const SAPCollisionMeshView& m = mv.mesh[j];
        if (SegmentMissesSphere(seg, s, u, len, m)) continue;
        if (nearest && found && MeshBeyond(seg.st, u, 1.0f, m, best)) continue;
        const bool twoSided = m.flag & APCOLL_MESH_TWO_SIDED;
        for (PxUint32 i = 0; i < m.polygoncount; ++i) {
            const PxVector& n = m.normal[i];
            const PxFloat32 d = m.distance[i];
            const PxFloat32 d1 = Dot(n, seg.st), d2 = Dot(n, seg.ed);
            PolygonHit ph;
            if (twoSided) {
                // The ends must lie strictly on opposite sides, so a segment that only touches the
                // plane with one end misses a two-sided polygon. With d = 1, d1 = 3 and d2 = -1
                // the product is -4, and the meeting point lies at (3 - 1) / (3 + 1) = 0.5,
                // halfway.
                if ((d1 - d) * (d2 - d) >= 0.0f) continue;
                ph.q = Along(seg.st, s, (d1 - d) / (d1 - d2));
                // For a true crossing both forms say the same, that the start is in front, because
                // one end being behind the plane puts the other before it.
                ph.flag = (nearest ? d > d2 : d1 >= d) ? 1 : 0;
            } else {
                // One-sided: the start is in front or on the plane, the end behind or on it.
                // Touching counts here, unlike in the two-sided case.
                if (d1 < d || d2 > d) continue;
                // An end that lies on the plane is used as it is, without rounding. Taking the
                // start first also covers a segment lying wholly in the plane, where d1 - d2 would
                // be 0 and the division below meaningless.
                if (d1 == d) ph.q = seg.st;
                else if (d2 != d) ph.q = Along(seg.st, s, (d1 - d) / (d1 - d2));
                else ph.q = seg.ed;
                ph.flag = 1;
            }
            if (!Finite(ph.q)) continue;
            PxFloat32 depth = 0.0f;
            if (nearest) {
                depth = Dot(u, Sub(ph.q, seg.st));
                // Only a greater depth is dropped here; an equal one goes on and is settled after
                // the inside test.
                if (!twoSided && depth > best) continue;   // dropped before its inside test
            }
            if (!Inside(m, i, ph.q)) continue;
            if (!nearest) {
                if (hit) WriteHit(hit, mv, j, i, ph);
                return PX_TRUE;
            }
            // The first polygon that passes the inside test is taken whatever its depth. After it
            // only a strictly nearer one replaces the hit, so the earlier of two equals is kept.
            if (found && !(depth < best)) continue;
            found = true;
            best = depth;
            if (hit) WriteHit(hit, mv, j, i, ph);
        }
    }
    return found ? PX_TRUE : PX_FALSE;
}

// The placed ray and segment queries move the query into the model's frame
// when the flag asks for a placement at all (with none of the bits set, the
// matrices are left as they are); the hit stays in the model's frame.
bool UsesPlacement(SAPCollisionOffset* offset)
{
    // The flag is tested first so that APCollisionMakeOffsetMatrix is not called at all for a
    // placement without any of these bits. When this returns false the query runs with its
    // coordinates unchanged.
    return offset && (offset->flag & (APCOLL_OFFSET_VALID | APCOLL_OFFSET_MAKE_ONCE | APCOLL_OFFSET_MAKE_ALWAYS)) &&
           APCollisionMakeOffsetMatrix(offset);
}

PxCollisionLine LineInModel(const PxCollisionLine* line, SAPCollisionOffset* offset)
{
    // Works on a copy, so the caller's line keeps its own frame and can be used against the next
    // model.
    PxCollisionLine l = *line;
    if (UsesPlacement(offset)) LineToLocal(*offset, l, *line);
    return l;
}

SAPCollisionSegment SegmentInModel(const SAPCollisionSegment* seg, SAPCollisionOffset* offset)
{
    SAPCollisionSegment s = *seg;
    if (UsesPlacement(offset)) SegmentToLocal(*offset, s, *seg);
    return s;
}

PxVector PointInModel(const ZtVectorQNGL* point, SAPCollisionOffset* offset)
{
    // Unlike the ray and segment helpers this one leaves the decision wholly to
    // APCollisionMakeOffsetMatrix and does not look at the flag bits itself.
    PxVector c = *point;
    if (APCollisionMakeOffsetMatrix(offset)) PxMatrixCalcPoint(c, offset->imatrix, *point);
    return c;
}

}  // namespace

// ---- [resolve] ----------------------------------------------------------------------

PxBool APCollisionModelResolveAddress(SAPCollisionModel* model, PxUint32 size)
{
    if (!model) return PX_FALSE;
    // Makes a second resolve of the same image cheap. A non-zero addressoffset shows that the
    // memory was loaded anew, so views kept for that address describe the old contents and can't
    // be reused.
    if (const ModelViews* known = Find(model); known && known->size == size && model->addressoffset == 0)
        return PX_TRUE;
    // A fresh image at an address seen before: its old views go.
    Forget(model);
    // The old views are gone by now, so an image refused here has no entry and queries find
    // nothing in it.
    ImageReader r(model, size);
    std::unique_ptr<ModelViews> views = ReadImage(r, model, size);
    if (!views) {
        PxErrorPrint("APCollisionModelResolveAddress: broken collision model: %s (offset 0x%x)", r.What(),
                     unsigned(r.Where()));
        return PX_FALSE;
    }
    // Marks the image as resolved, which writes to the caller's memory. It is done only after the
    // image has passed, so a refused one keeps its value.
    model->addressoffset = 0;
    // emplace does not replace an existing entry, so the Forget above is needed for the new views
    // to be the ones stored.
    Models().images.emplace(model, std::move(views));
    return PX_TRUE;
}

void APCollisionModelReleaseAddress(const SAPCollisionModel* model) { Forget(model); }

// For memory that goes away as a block and may hold several images. An image counts by its start
// address, the end being excluded: a block at 0x1000 of 0x100 bytes covers a start at 0x10FF but
// not one at 0x1100.
void APCollisionModelReleaseRange(const void* begin, size_t size)
{
    Registry& r = Models();
    const auto lo = reinterpret_cast<uintptr_t>(begin), hi = lo + size;
    std::erase_if(r.images, [&](const auto& entry) {
        const auto at = reinterpret_cast<uintptr_t>(entry.first);
        return at >= lo && at < hi;
    });
    r.lastModel = nullptr;
    r.lastViews = nullptr;
}

const SAPCollisionMeshView* APCollisionModelGetMeshViews(const SAPCollisionModel* model)
{
    const ModelViews* mv = Find(model);
    // Null for an unresolved model and for one without meshes. The pointer is good until the model
    // is released or resolved afresh.
    return mv && !mv->mesh.empty() ? mv->mesh.data() : nullptr;
}

// ---- [queries] ----------------------------------------------------------------------

PxBool _APCollisionLineVsModel(const PxCollisionLine* line, const SAPCollisionModel* model, SAPCollisionHit* hit)
{
    // The underscored queries expect the line or segment already in the model's frame. Their
    // namesakes without the underscore move it there and then call these.
    const ModelViews* mv = Find(model);
    return mv ? RayWalk(*mv, *line, false, RayFrontPlane, hit) : PX_FALSE;
}

PxBool _APCollisionLineVsModelZTest(const PxCollisionLine* line, const SAPCollisionModel* model, SAPCollisionHit* hit)
{
    const ModelViews* mv = Find(model);
    return mv ? RayWalk(*mv, *line, true, RayFrontPlane, hit) : PX_FALSE;
}

// Looks for faces turned away from the ray's start, so it finds where a ray leaves a closed model.
// Its hits carry a flag of 0.
PxBool _APCollisionLineVsModelReverse(const PxCollisionLine* line, const SAPCollisionModel* model,
                                      SAPCollisionHit* hit)
{
    const ModelViews* mv = Find(model);
    return mv ? RayWalk(*mv, *line, false, RayBackPlane, hit) : PX_FALSE;
}

PxBool _APCollisionLineVsModelReverseZTest(const PxCollisionLine* line, const SAPCollisionModel* model,
                                           SAPCollisionHit* hit)
{
    const ModelViews* mv = Find(model);
    return mv ? RayWalk(*mv, *line, true, RayBackPlane, hit) : PX_FALSE;
}

PxBool _APCollisionSegmentVsModel(const SAPCollisionSegment* segment, const SAPCollisionModel* model,
                                  SAPCollisionHit* hit)
{
    const ModelViews* mv = Find(model);
    return mv ? SegmentWalk(*mv, *segment, false, hit) : PX_FALSE;
}

PxBool _APCollisionSegmentVsModelZTest(const SAPCollisionSegment* segment, const SAPCollisionModel* model,
                                       SAPCollisionHit* hit)
{
    const ModelViews* mv = Find(model);
    return mv ? SegmentWalk(*mv, *segment, true, hit) : PX_FALSE;
}

PxBool APCollisionLineVsModel(const PxCollisionLine* line, const SAPCollisionModel* model, SAPCollisionOffset* offset,
                              SAPCollisionHit* hit)
{
    const PxCollisionLine l = LineInModel(line, offset);
    return _APCollisionLineVsModel(&l, model, hit);
}

PxBool APCollisionLineVsModelZTest(const PxCollisionLine* line, const SAPCollisionModel* model,
                                   SAPCollisionOffset* offset, SAPCollisionHit* hit)
{
    const PxCollisionLine l = LineInModel(line, offset);
    return _APCollisionLineVsModelZTest(&l, model, hit);
}

PxBool APCollisionLineVsModelReverse(const PxCollisionLine* line, const SAPCollisionModel* model,
                                     SAPCollisionOffset* offset, SAPCollisionHit* hit)
{
    const PxCollisionLine l = LineInModel(line, offset);
    return _APCollisionLineVsModelReverse(&l, model, hit);
}

PxBool APCollisionLineVsModelReverseZTest(const PxCollisionLine* line, const SAPCollisionModel* model,
                                          SAPCollisionOffset* offset, SAPCollisionHit* hit)
{
    const PxCollisionLine l = LineInModel(line, offset);
    return _APCollisionLineVsModelReverseZTest(&l, model, hit);
}

PxBool APCollisionSegmentVsModel(const SAPCollisionSegment* segment, const SAPCollisionModel* model,
                                 SAPCollisionOffset* offset, SAPCollisionHit* hit)
{
    const SAPCollisionSegment s = SegmentInModel(segment, offset);
    return _APCollisionSegmentVsModel(&s, model, hit);
}

PxBool APCollisionSegmentVsModelZTest(const SAPCollisionSegment* segment, const SAPCollisionModel* model,
                                      SAPCollisionOffset* offset, SAPCollisionHit* hit)
{
    const SAPCollisionSegment s = SegmentInModel(segment, offset);
    return _APCollisionSegmentVsModelZTest(&s, model, hit);
}

PxBool APCollisionMeshCheckInVolume(const ZtVectorQNGL* point, const SAPCollisionModel* model, unsigned int meshidx,
                                    SAPCollisionOffset* offset, unsigned int* material)
{
    const ModelViews* mv = Find(model);
    // Done before the model is checked, so the placement is handled the same way whether or not
    // the model was resolved.
    const PxVector c = PointInModel(point, offset);
    if (!mv || meshidx >= mv->mesh.size()) return PX_FALSE;
    const SAPCollisionMeshView& m = mv->mesh[meshidx];
    // A plane that cannot place the point (a NaN) puts it outside.
    for (PxUint32 i = 0; i < m.polygoncount; ++i) {
        // Inside means on or behind the plane of each polygon, which describes a volume only for a
        // convex mesh. A cube with planes at distance 1 holds (0.5, 0, 0), but for (1.5, 0, 0) the
        // +X plane gives 1.5 > 1 and ends the test. A mesh without polygons turns no point away.
        if (!(Dot(m.normal[i], c) <= m.distance[i])) return PX_FALSE;
    }
    // The whole volume reports the material of its first polygon. With no polygon the caller's
    // value stays as it was.
    if (material && m.polygoncount > 0) *material = m.polygon[0].material;
    return PX_TRUE;
}

PxBool APCollisionSphereVsModel(const ZtVectorQNGL* center, PxFloat32 radius, const SAPCollisionModel* model,
                                SAPCollisionOffset* offset)
{
    const ModelViews* mv = Find(model);
    const PxVector c = PointInModel(center, offset);
    if (!mv) return PX_FALSE;
    for (const SAPCollisionMeshView& m : mv->mesh) {
        // The spheres are apart when their centres are farther from each other than the sum of the
        // radii, so touching spheres go on to the polygons.
        if (Length(Sub(c, m.cullingcenter)) > m.cullingradius + radius) continue;
        for (PxUint32 i = 0; i < m.polygoncount; ++i) {
            const PxVector& n = m.normal[i];
            // The centre's signed distance from the plane for a unit normal, positive in front.
            // With a radius of 2, anything beyond 2 on either side can't reach the triangle.
            // Polygons facing away are tested too.
            const PxFloat32 e = Dot(n, c) - m.distance[i];
            if (e > radius || e < -radius) continue;
            // The sphere's surface crosses an edge.
            const SAPCollisionPolygon& p = m.polygon[i];
            const PxVector* corner[3] = {&m.vertex[p.vtx1], &m.vertex[p.vtx2], &m.vertex[p.vtx3]};
            const PxVector* edge[3] = {&m.edge[i].edge1, &m.edge[i].edge2, &m.edge[i].edge3};
            for (int k = 0; k < 3; ++k) {
                const PxFloat32 len = Length(*edge[k]);
                // An edge without length has no direction to divide by and is passed over.
                if (!(len > 0.0f)) continue;
                const PxVector u = Scale(*edge[k], 1.0f / len);
                const PxVector w = Sub(*corner[k], c);
                const PxFloat32 b = Dot(w, u);
                // A point s along the edge is on the sphere when s * s + 2 * b * s + g = 0, where
                // g is negative for a corner inside the sphere.
                const PxFloat32 g = Dot(w, w) - radius * radius;
                const PxFloat32 disc = b * b - g;
                // No real root: the edge's line passes the sphere without touching it.
                if (disc < 0.0f) continue;
                // The smaller root, where the edge's line enters the sphere. With the centre at
                // the origin, a corner at x = -3, an edge of length 6 along +X and a radius of 2:
                // b = -3, g = 5, disc = 4 and s = 3 - 2 = 1, which lies on the edge.
                const PxFloat32 s = -b - std::sqrt(disc);
                if (0.0f < s && s < len) return PX_TRUE;
            }
            // Or the centre's foot on the plane lies in the triangle.
            if (Inside(m, i, Sub(c, Scale(n, e)))) return PX_TRUE;
        }
    }
    return PX_FALSE;
}

// ---- [culling] ----------------------------------------------------------------------

PxBool APCollisionModelGetMeshCount(const SAPCollisionModel* model, unsigned int* count)
{
    // The count is written in either case, 0 for an unresolved model, so the return value is what
    // tells that from a model without meshes.
    const ModelViews* mv = Find(model);
    *count = mv ? unsigned(mv->mesh.size()) : 0u;
    return mv ? PX_TRUE : PX_FALSE;
}

// Either output may be null. The centre is moved out of the model's frame when the placement
// applies, while the radius is handed back as stored.
PxBool APCollisionModelGetCullingInfo(const SAPCollisionModel* model, SAPCollisionOffset* offset,
                                      ZtVectorQNGL* center, PxFloat32* radius)
{
    const ModelViews* mv = Find(model);
    if (!mv) return PX_FALSE;
    if (center) {
        if (APCollisionMakeOffsetMatrix(offset)) PxMatrixCalcPoint(*center, offset->matrix, mv->cullingcenter);
        else *center = mv->cullingcenter;
    }
    if (radius) *radius = mv->cullingradius;
    return PX_TRUE;
}

PxBool APCollisionModelCheckCulling(const SAPCollisionModel* model, SAPCollisionOffset* offset,
                                    const PxCollisionLine* line)
{
    const ModelViews* mv = Find(model);
    PxCollisionLine l = *line;
    if (APCollisionMakeOffsetMatrix(offset)) LineToLocal(*offset, l, *line);
    // A coarse test of the model's one sphere against the whole line, start not considered. True
    // means only that a full query is worth making.
    return mv && !RayMissesSphere(l, mv->cullingcenter, mv->cullingradius) ? PX_TRUE : PX_FALSE;
}

PxBool APCollisionModelCheckCulling(const SAPCollisionModel* model, SAPCollisionOffset* offset,
                                    const ZtVectorQNGL* center, PxFloat32 radius)
{
    const ModelViews* mv = Find(model);
    const PxVector c = PointInModel(center, offset);
    if (!mv) return PX_FALSE;
    for (const SAPCollisionMeshView& m : mv->mesh) {
        // Compares with the sphere of each mesh rather than that of the model, so a query sphere
        // in a gap between meshes is turned down.
        if (Length(Sub(c, m.cullingcenter)) <= m.cullingradius + radius) return PX_TRUE;
    }
    return PX_FALSE;
}

PxBool APCollisionModelGetMostFarVertexFromPlane(const ZtVectorQNGL* plane_vertex, const ZtVectorQNGL* plane_normal,
                                                 const SAPCollisionModel* model, SAPCollisionOffset* offset,
                                                 ZtVectorQNGL* vertex)
{
    const ModelViews* mv = Find(model);
    PxVector p = *plane_vertex, n = *plane_normal;
    if (APCollisionMakeOffsetMatrix(offset)) {
        PxMatrixCalcPoint(p, offset->imatrix, *plane_vertex);
        PxMatrixCalcVector(n, offset->imatrix, *plane_normal);
    }
    // Makes h below a distance. A zero normal stays zero, gives every vertex a height of 0 and so
    // ends in false.
    n = Unit(n);
    if (!mv) return PX_FALSE;
    PxFloat32 best = 0.0f;
    const PxVector* far = nullptr;
    for (const SAPCollisionMeshView& m : mv->mesh) {
        for (PxUint32 i = 0; i < m.vertexcount; ++i) {
            const PxFloat32 h = Dot(Sub(m.vertex[i], p), n);
            // Starting from 0, only vertices in front of the plane count, and the first of equal
            // heights stays. If none is in front the result is false and the output is untouched.
            // The vertex found is given in the model's frame.
            if (h > best) {
                best = h;
                far = &m.vertex[i];
            }
        }
    }
    if (!far) return PX_FALSE;
    *vertex = *far;
    return PX_TRUE;
}

// Counts the work of the first-hit ray query by walking in the same order and stopping at the
// first polygon struck, which is itself counted. If the first mesh is culled and the third polygon
// of the second is struck, the counts are 1 and 3.
void APCollisionLineVsModelGetInfo(const PxCollisionLine* line, const SAPCollisionModel* model,
                                   SAPCollisionOffset* offset, unsigned int* meshcnt, unsigned int* polygoncnt)
{
    *meshcnt = *polygoncnt = 0;
    PxCollisionLine l = *line;
    if (APCollisionMakeOffsetMatrix(offset)) LineToLocal(*offset, l, *line);
    const ModelViews* mv = Find(model);
    if (!mv) return;
    for (const SAPCollisionMeshView& m : mv->mesh) {
        if (RayMissesSphere(l, m.cullingcenter, m.cullingradius)) continue;
        ++*meshcnt;
        for (PxUint32 i = 0; i < m.polygoncount; ++i) {
            ++*polygoncnt;
            PolygonHit ph;
            if (RayFrontPlane(m, i, l, &ph) && Inside(m, i, ph.q)) return;
        }
    }
}

// Counts the polygons of each mesh whose sphere the ray's line meets. This is an upper bound on
// the nearest query's work, since that one may also skip meshes lying beyond its best hit.
void APCollisionLineVsModelZTestGetInfo(const PxCollisionLine* line, const SAPCollisionModel* model,
                                        SAPCollisionOffset* offset, unsigned int* meshcnt, unsigned int* polygoncnt)
{
    *meshcnt = *polygoncnt = 0;
    PxCollisionLine l = *line;
    if (APCollisionMakeOffsetMatrix(offset)) LineToLocal(*offset, l, *line);
    const ModelViews* mv = Find(model);
    if (!mv) return;
    for (const SAPCollisionMeshView& m : mv->mesh) {
        if (RayMissesSphere(l, m.cullingcenter, m.cullingradius)) continue;
        ++*meshcnt;
        *polygoncnt += m.polygoncount;
    }
}

// ---- [debug draws] ------------------------------------------------------------------

namespace {

constexpr DvColor kModelColour = 0xFF8080FFu;
// Vertices, three to a triangle, so a full buffer holds 1024 triangles.
constexpr PxUint32 kDrawBuffer = 3072;

// The environment's matrix pushed for a draw and popped after; its primitive
// colour kept and put back.
struct DrawScope {
    DvEnv*  env;
    bool    pushed;
    DvColor colour;
    // The members are set in the order they are declared. If env is null or the push fails, pushed
    // is false and the caller must leave without touching Current, or it would change a matrix
    // that is not put back.
    explicit DrawScope(DvEnv* e) : env(e), pushed(e && e->PushMatrix()), colour(e ? e->GetPrimitiveColor() : 0) {}
    ~DrawScope()
    {
        // The matrix is popped only if the push succeeded, which keeps pushes and pops paired on
        // the early returns as well.
        if (!env) return;
        if (env->GetPrimitiveColor() != colour) env->SetPrimitiveColor(colour);
        if (pushed) env->PopMatrix();
    }
    PxMatrix& Current() { return *env->GetCurrentMatrix(); }
};

// identity x translation(position) x rotation(rotation), from the fields.
void PlacementFromFields(PxMatrix& m, const SAPCollisionOffset& offset)
{
    // Built from position and rotation rather than from the stored matrices, so the flag and the
    // state of those matrices don't matter for the draws that use this.
    PxMatrixInit(m);
    PxMatrixTranslate(m, offset.position);
    PxMatrix rotation;
    PxQuaternionQuaternionToMatrix(rotation, offset.rotation);
    PxMatrixMul(m, rotation);
}

ZtPolygonVertex Corner(const PxVector& p, DvColor c)
{
    ZtPolygonVertex v{};
    v.SetXYZC(p.x, p.y, p.z, c);
    return v;
}

}  // namespace

void APCollisionModelDraw(const SAPCollisionModel* model, SAPCollisionOffset* offset)
{
    const ModelViews* mv = Find(model);
    DvEnv* env = DvEnvGet();
    if (!mv || !env) return;
    DrawScope scope(env);
    if (!scope.pushed) return;
    // Without an offset the environment's current matrix is kept as it is.
    if (offset) PlacementFromFields(scope.Current(), *offset);
    env->SetPrimitiveColor(kModelColour);
    static ZtPolygonVertex buffer[kDrawBuffer];   // game thread only
    PxUint32 n = 0;
    // Sends what has been gathered and starts the buffer over. An empty buffer sends nothing, so
    // the call at the end of each mesh needs no test.
    const auto flush = [&n] {
        if (n) DvPrimitiveSetPolygonVertex(buffer, PxSint32(n), 3, &PX_UNIT_MATRIX);
        n = 0;
    };
    DvPrimitiveBegin();
    DvPrimitiveSetType(ZT_PRIM_TYPE_LINE_3D, false);
    for (const SAPCollisionMeshView& m : mv->mesh) {
        for (PxUint32 i = 0; i < m.polygoncount; ++i) {
            // Leaves room for a whole triangle: at n = 3069 the three corners still fit in 3069 to
            // 3071, and at 3072 the buffer is sent first.
            if (n >= kDrawBuffer - 2) flush();
            const SAPCollisionPolygon& pl = m.polygon[i];
            buffer[n++] = Corner(m.vertex[pl.vtx1], kModelColour);
            buffer[n++] = Corner(m.vertex[pl.vtx2], kModelColour);
            buffer[n++] = Corner(m.vertex[pl.vtx3], kModelColour);
        }
        flush();
    }
    DvPrimitiveEnd();
}

void APCollisionModelDrawPolygon(const SAPCollisionModel* model, unsigned int msidx, unsigned int plidx,
                                 SAPCollisionOffset* offset)
{
    const ModelViews* mv = Find(model);
    DvEnv* env = DvEnvGet();
    // The mesh index is tested before it is used to reach the polygon count. The ~0u that
    // SetPrimitiveHit stores in both indices fails here, so such a hit draws nothing.
    if (!mv || !env || msidx >= mv->mesh.size() || plidx >= mv->mesh[msidx].polygoncount) return;
    const SAPCollisionMeshView& m = mv->mesh[msidx];
    const SAPCollisionPolygon& pl = m.polygon[plidx];
    // Raises the triangle a little along its normal so that it does not lie in the same plane as
    // the model's own surface.
    const PxVector lift = Scale(m.normal[plidx], 0.2f);
    constexpr DvColor kColour = 0xFFFF8080u;
    const ZtPolygonVertex v[3] = {Corner(Add(m.vertex[pl.vtx1], lift), kColour),
                                  Corner(Add(m.vertex[pl.vtx2], lift), kColour),
                                  Corner(Add(m.vertex[pl.vtx3], lift), kColour)};
    DrawScope scope(env);
    if (!scope.pushed) return;
    if (offset) PlacementFromFields(scope.Current(), *offset);
    DvPrimitiveBegin();
    DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_3D, false);
    DvPrimitiveSetPolygonVertex(v, 3, 3, &PX_UNIT_MATRIX);
    DvPrimitiveEnd();
}

void APCollisionModelDrawNormal(const SAPCollisionModel* model, SAPCollisionOffset* offset)
{
    const ModelViews* mv = Find(model);
    DvEnv* env = DvEnvGet();
    if (!mv || !env) return;
    DrawScope scope(env);
    if (!scope.pushed) return;
    env->SetPrimitiveColor(kModelColour);
    // Takes the placement's ready matrix, unlike the other draws here, which build theirs from the
    // fields. If the placement does not apply, the current matrix stays.
    if (APCollisionMakeOffsetMatrix(offset)) scope.Current() = offset->matrix;
    for (const SAPCollisionMeshView& m : mv->mesh) {
        for (PxUint32 i = 0; i < m.polygoncount; ++i) {
            const SAPCollisionPolygon& pl = m.polygon[i];
            // The mean of the three corners, near enough for a debug line. The line drawn from it
            // is 4 units long for a unit normal.
            const PxVector c = Scale(Add(Add(m.vertex[pl.vtx1], m.vertex[pl.vtx2]), m.vertex[pl.vtx3]), 0.33333f);
            const PxVector tip = Add(c, Scale(m.normal[i], 4.0f));
            DvLine3DDraw(&c, &tip, false);
        }
    }
}

// The sphere of the resolved views, as every query: an image that was
// refused (one cut short in its header) is not read.
void APCollisionModelDrawCullingSphere(const SAPCollisionModel* model, SAPCollisionOffset* offset)
{
    const ModelViews* mv = Find(model);
    DvEnv* env = DvEnvGet();
    if (!mv || !env) return;
    DrawScope scope(env);
    if (!scope.pushed) return;
    PxMatrix& m = scope.Current();
    // In the model's frame so far. Without an offset the pushed matrix is reset to identity, where
    // the polygon draws would keep it.
    if (offset) PlacementFromFields(m, *offset);
    else PxMatrixInit(m);
    // Moves on to the culling centre, so the sphere itself can be drawn about the origin.
    PxMatrixTranslate(m, mv->cullingcenter);
    DvSphereData sphere{};
    sphere.rad = PxVector(mv->cullingradius, mv->cullingradius, mv->cullingradius);
    sphere.col = kModelColour;
    sphere.div_l = sphere.div_s = 8;
    DvLine3DDrawSphere(&sphere, false);
}
