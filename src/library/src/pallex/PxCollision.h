// Solid collision shapes of the framework (sphere, capsule, parallelepiped,
// eight-corner box, triangle) and the tests between them: overlap tests, the
// sphere push-outs, a capsule push-apart vector and axis-aligned bounds.
// Plain records owned by the caller; nothing is kept, allocated or reported.
#pragma once
#include "PxCollisionDistance.h"

// Default construction leaves the members unset.
struct PxCollisionSphere {
    PxVector  c;  // centre
    PxFloat32 r;  // radius
};

struct PxCollisionCapsule {
    PxVector  c1, c2;  // end centres of the axis segment
    PxFloat32 r;
};

// A corner and the three edge vectors leaving it. The tests treat it as a box
// with perpendicular edges.
struct PxCollisionParahexa {
    PxVector p;
    PxVector v[3];
};

// Eight corners: v[0..3] round one face, v[4..7] round the opposite face in
// the same order, each v[i + 4] joined to v[i]. PxCollisionCheckBB wants
// (v1 - v0) x (v3 - v0) pointing toward the v4..v7 face, PxCollisionCheckBS
// the opposite winding; PxCollisionCheckBC takes either.
struct PxCollisionBox {
    PxVector v[8];
};

PxBool PxCollisionCheckSS(const PxCollisionSphere& sp1, const PxCollisionSphere& sp2);
// On a hit, pt = where sp1's centre must go to just touch sp2 (x, y, z);
// equal centres push along +Y.
PxBool PxCollisionCheckSSTV(const PxCollisionSphere& sp1, const PxCollisionSphere& sp2, PxVector* pt = nullptr);
PxBool PxCollisionCheckCC(const PxCollisionCapsule& h1, const PxCollisionCapsule& h2);
PxBool PxCollisionCheckSC(const PxCollisionSphere& sphere, const PxCollisionCapsule& cp);
// On a hit, pt = where the sphere's centre must go to just touch the capsule.
PxBool PxCollisionCheckSCTV(const PxCollisionSphere& sphere, const PxCollisionCapsule& cp, PxVector* pt = nullptr);
// 1 with v = the move of c1 that separates the two; else 0 with v = 0.
PxBool PxCollisionGetRefVectorCC(PxVector& v, const PxCollisionCapsule& c1, const PxCollisionCapsule& c2);

PxBool PxCollisionCheckB2B2(const PxCollisionParahexa& pa1, const PxCollisionParahexa& pa2);
PxBool PxCollisionCheckB2C(const PxCollisionParahexa& pa, const PxCollisionCapsule& cp);
PxBool PxCollisionCheckB2S(const PxCollisionParahexa& pa, const PxCollisionSphere& sphere);

// 1 when a corner or an edge midpoint of one box lies inside the other. Two
// boxes that cross without that are not detected.
PxBool PxCollisionCheckBB(const PxCollisionBox& h1, const PxCollisionBox& h2);
PxBool PxCollisionCheckBS(const PxCollisionBox& h, const PxCollisionSphere& sphere);
PxBool PxCollisionCheckBC(const PxCollisionBox& h, const PxCollisionCapsule& cp);

PxBool PxCollisionCheckPT(const PxVector& p, const PxVector tri[3]);
PxBool PxCollisionCheckSG2T(const PxCollisionSegment& seg, const PxVector tri[3]);

// Bounds in x, y and z; null outputs are skipped where a pointer is taken.
void PxCollisionGetSphereMinMax(PxVector* max, PxVector* min, const PxCollisionSphere& hull);
void PxCollisionGetCapsuleMinMax(PxVector& max, PxVector& min, const PxCollisionCapsule& hull);
void PxCollisionGetBoxMinMax(PxVector* max, PxVector* min, const PxCollisionBox& hull);
void PxCollisionGetBox2MinMax(PxVector& max, PxVector& min, const PxCollisionParahexa& cubo);
