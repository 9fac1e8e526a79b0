// Polygon-model collision ("MCDB" images): one or more triangle meshes with
// everything a ray test needs precomputed (unit face normals, plane
// distances, edge vectors, culling spheres). The image is used where it lies.
//
// Image layout, little-endian; offsets count from the image's first byte:
//   header     SAPCollisionModel: then one 32-bit mesh offset per mesh
//              (the record reserves 256; an image may stop after meshcount)
//   mesh       SAPCollisionMesh, 64 bytes, six 32-bit array offsets
//   arrays     vertices (16 bytes), colours (4), polygons (16), normals (16),
//              edges (48), plane distances (4), each 4-byte aligned
//   relocation at addressoffset: a 32-bit count, then the offsets of every
//              offset field of the image (mesh table and mesh arrays)
//
// 64-bit: the offset fields stay 32-bit offsets in the image forever; the
// resolve step checks the whole image once and keeps a side table of native
// views (real pointers) per image, which every query reads. Resolving sets
// addressoffset to 0, the only write to the image, so a second resolve of the
// same image does nothing. A query on an image that was not resolved, or was
// refused, finds nothing.
// Sections: [records] [resolve] [queries] [culling] [debug draws]
#pragma once
#include "collision/collision.h"

#include <cstddef>

// ---- [records] ---------------------------------------------------------------
constexpr PxUint32 APCOLL_MODEL_MESH_MAX = 256;
constexpr PxUint32 APCOLL_MESH_TWO_SIDED = 2;                       // mesh flag bit

struct SAPCollisionModel {
    PxUint32  tag;             // not examined; our writer puts "MCDB" there
    PxUint16  version;         // not examined; our writer puts 1
    PxUint16  meshcount;       // at most 256
    PxUint32  addressoffset;   // relocation list; 0 when none or once resolved
    PxFloat32 cullingradius;   // sphere enclosing every mesh
    PxVector  cullingcenter;
    PxUint32  mesh[APCOLL_MODEL_MESH_MAX];   // offsets of the mesh records
};
static_assert(sizeof(SAPCollisionModel) == 1056 && offsetof(SAPCollisionModel, meshcount) == 6 &&
              offsetof(SAPCollisionModel, addressoffset) == 8 && offsetof(SAPCollisionModel, cullingcenter) == 16 &&
              offsetof(SAPCollisionModel, mesh) == 32);
constexpr PxUint32 APCOLL_MODEL_HEADER_SIZE = offsetof(SAPCollisionModel, mesh);

struct SAPCollisionMesh {
    PxUint32  flag;          // APCOLL_MESH_TWO_SIDED; no other bit is read
    PxUint32  vertexcount;
    PxUint32  vertex;        // offset of vertexcount PxVector
    PxUint32  vertexcolor;   // offset of vertexcount DvColor; carried, never read
    PxUint32  polygoncount;
    PxUint32  polygon;       // offset of polygoncount SAPCollisionPolygon
    PxUint32  normal;        // offset of polygoncount unit PxVector (front side)
    PxUint32  edge;          // offset of polygoncount SAPCollisionPolygonEdge
    PxUint32  distance;      // offset of polygoncount PxFloat32: n . V1
    PxUint32  reserved1, reserved2;
    PxFloat32 cullingradius;
    PxVector  cullingcenter;
};
static_assert(sizeof(SAPCollisionMesh) == 64 && offsetof(SAPCollisionMesh, vertex) == 8 &&
              offsetof(SAPCollisionMesh, polygon) == 20 && offsetof(SAPCollisionMesh, distance) == 32 &&
              offsetof(SAPCollisionMesh, cullingradius) == 44 && offsetof(SAPCollisionMesh, cullingcenter) == 48);

// Corners counter-clockwise seen from the front: n has the direction of
// (V2 - V1) x (V3 - V1).
struct SAPCollisionPolygon {
    PxUint32 vtx1, vtx2, vtx3;   // below the mesh's vertexcount
    PxUint32 material;
};
static_assert(sizeof(SAPCollisionPolygon) == 16 && offsetof(SAPCollisionPolygon, material) == 12);

struct SAPCollisionPolygonEdge {
    PxVector edge1;   // V2 - V1
    PxVector edge2;   // V3 - V2
    PxVector edge3;   // V1 - V3
};
static_assert(sizeof(SAPCollisionPolygonEdge) == 48 && offsetof(SAPCollisionPolygonEdge, edge3) == 32);

// The native view of one mesh: pointers into the image.
struct SAPCollisionMeshView {
    PxUint32                       flag;
    PxUint32                       vertexcount;
    PxUint32                       polygoncount;
    PxFloat32                      cullingradius;
    PxVector                       cullingcenter;
    const PxVector*                vertex;
    const DvColor*                 vertexcolor;
    const SAPCollisionPolygon*     polygon;
    const PxVector*                normal;
    const SAPCollisionPolygonEdge* edge;
    const PxFloat32*               distance;
};

// ---- [resolve] ---------------------------------------------------------------
// Checks the image of `size` bytes and records its views, once: the mesh
// count (at most 256), every relocation entry (aligned, inside the image,
// naming exactly the image's offset fields), every mesh record and array
// inside the image, and every vertex index below its count. 1 when the image
// may be queried; 0 with an error line when it is broken (nothing written).
// An image whose addressoffset is already 0 is checked without a list.
PxBool APCollisionModelResolveAddress(SAPCollisionModel* model, PxUint32 size);
// Forgets the views of the image at model, or of every image inside
// [begin, begin + size): the owner of the memory calls it before freeing it.
void APCollisionModelReleaseAddress(const SAPCollisionModel* model);
void APCollisionModelReleaseRange(const void* begin, size_t size);
// The views of a resolved image; null for any other.
const SAPCollisionMeshView* APCollisionModelGetMeshViews(const SAPCollisionModel* model);

// ---- [queries] ---------------------------------------------------------------
// offset and hit may be null. Hits stay in the model's frame (position,
// normal, culling centre); callers move them with the placement's matrix.
// flag = 0 in a hit marks a back face. The workers with a leading underscore
// take no placement.
PxBool APCollisionLineVsModel(const PxCollisionLine* line, const SAPCollisionModel* model, SAPCollisionOffset* offset,
                              SAPCollisionHit* hit);   // the first polygon, in mesh and polygon order
PxBool APCollisionLineVsModelZTest(const PxCollisionLine* line, const SAPCollisionModel* model,
                                   SAPCollisionOffset* offset, SAPCollisionHit* hit);   // the nearest
PxBool APCollisionLineVsModelReverse(const PxCollisionLine* line, const SAPCollisionModel* model,
                                     SAPCollisionOffset* offset, SAPCollisionHit* hit);   // first back face
PxBool APCollisionLineVsModelReverseZTest(const PxCollisionLine* line, const SAPCollisionModel* model,
                                          SAPCollisionOffset* offset, SAPCollisionHit* hit);   // nearest back face
PxBool APCollisionSegmentVsModel(const SAPCollisionSegment* segment, const SAPCollisionModel* model,
                                 SAPCollisionOffset* offset, SAPCollisionHit* hit);
PxBool APCollisionSegmentVsModelZTest(const SAPCollisionSegment* segment, const SAPCollisionModel* model,
                                      SAPCollisionOffset* offset, SAPCollisionHit* hit);

PxBool _APCollisionLineVsModel(const PxCollisionLine* line, const SAPCollisionModel* model, SAPCollisionHit* hit);
PxBool _APCollisionLineVsModelZTest(const PxCollisionLine* line, const SAPCollisionModel* model, SAPCollisionHit* hit);
PxBool _APCollisionLineVsModelReverse(const PxCollisionLine* line, const SAPCollisionModel* model,
                                      SAPCollisionHit* hit);
PxBool _APCollisionLineVsModelReverseZTest(const PxCollisionLine* line, const SAPCollisionModel* model,
                                           SAPCollisionHit* hit);
PxBool _APCollisionSegmentVsModel(const SAPCollisionSegment* segment, const SAPCollisionModel* model,
                                  SAPCollisionHit* hit);
PxBool _APCollisionSegmentVsModelZTest(const SAPCollisionSegment* segment, const SAPCollisionModel* model,
                                       SAPCollisionHit* hit);

// 1 when the point lies inside mesh meshidx (a closed convex body, normals
// outward; the faces count as inside); *material = its polygon 0's material.
PxBool APCollisionMeshCheckInVolume(const ZtVectorQNGL* point, const SAPCollisionModel* model, unsigned int meshidx,
                                    SAPCollisionOffset* offset, unsigned int* material);
// 1 when the sphere touches a polygon.
PxBool APCollisionSphereVsModel(const ZtVectorQNGL* center, PxFloat32 radius, const SAPCollisionModel* model,
                                SAPCollisionOffset* offset);

// ---- [culling] ---------------------------------------------------------------
// *count = the number of meshes; 0 (count 0) for an image not resolved.
PxBool APCollisionModelGetMeshCount(const SAPCollisionModel* model, unsigned int* count);
// The model's culling sphere, centre in the caller's frame, radius unscaled;
// either output may be null. 0 for an image not resolved.
PxBool APCollisionModelGetCullingInfo(const SAPCollisionModel* model, SAPCollisionOffset* offset,
                                      ZtVectorQNGL* center, PxFloat32* radius);
// 1 when the ray's line passes within the model's culling sphere.
PxBool APCollisionModelCheckCulling(const SAPCollisionModel* model, SAPCollisionOffset* offset,
                                    const PxCollisionLine* line);
// 1 when the sphere touches the culling sphere of any mesh.
PxBool APCollisionModelCheckCulling(const SAPCollisionModel* model, SAPCollisionOffset* offset,
                                    const ZtVectorQNGL* center, PxFloat32 radius);
// 1 and the vertex farthest in front of the plane (model frame); 0 when none
// lies in front. Of equally far vertices the first stays.
PxBool APCollisionModelGetMostFarVertexFromPlane(const ZtVectorQNGL* plane_vertex, const ZtVectorQNGL* plane_normal,
                                                 const SAPCollisionModel* model, SAPCollisionOffset* offset,
                                                 ZtVectorQNGL* vertex);
// How many meshes and polygons the first-hit and the nearest-hit walks examine.
void APCollisionLineVsModelGetInfo(const PxCollisionLine* line, const SAPCollisionModel* model,
                                   SAPCollisionOffset* offset, unsigned int* meshcnt, unsigned int* polygoncnt);
void APCollisionLineVsModelZTestGetInfo(const PxCollisionLine* line, const SAPCollisionModel* model,
                                        SAPCollisionOffset* offset, unsigned int* meshcnt, unsigned int* polygoncnt);

// ---- [debug draws] -----------------------------------------------------------
// Wire triangles, one filled triangle, face normals and the culling sphere,
// into the current render environment.
void APCollisionModelDraw(const SAPCollisionModel* model, SAPCollisionOffset* offset);
void APCollisionModelDrawPolygon(const SAPCollisionModel* model, unsigned int msidx, unsigned int plidx,
                                 SAPCollisionOffset* offset);
void APCollisionModelDrawNormal(const SAPCollisionModel* model, SAPCollisionOffset* offset);
void APCollisionModelDrawCullingSphere(const SAPCollisionModel* model, SAPCollisionOffset* offset);
