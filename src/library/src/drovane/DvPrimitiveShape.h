// Ready-made debug shapes over the primitive entries: lines and arrows, wire
// and solid circles, boxes, spheres and capsules, grid squares and coordinate
// axes, in the current environment matrix's space. Line shapes draw in the
// environment's primitive colour, which every call that changes it restores.
// Each returns 1 only when every list or strip it queued was accepted.
#pragma once
#include "PxMathTypes.h"
#include "ZtTypes.h"
#include "ZtVertex.h"

struct DvCircleData {
    PxFloat32 w_out, h_out;   // outer half-width (X) and half-height (Y)
    DvColor   col_out;
    PxFloat32 w_in, h_in;     // inner radii; both 0: a disc
    DvColor   col_in;
    PxSint32  div;
};
struct DvSolidData {
    PxVector pos0, pos1;   // opposite corners of an axis-aligned box
    DvColor  col;
};
struct DvSphereData {
    PxVector rad;      // radii along X, Y, Z
    DvColor  col;
    PxSint32 div_l;    // latitude bands pole to pole
    PxSint32 div_s;    // ring divisions minus one
};
struct DvCapsuleData {
    PxVector pos0, pos1;   // centres of the end caps
    PxVector rad;
    DvColor  col;
    PxSint32 div_l, div_s;
};

extern const DvColor _dv_prim3d_color_default_xyz[3];   // X red, Y green, Z blue

PxBool DvLine3DDraw(const PxVector* vPos0, const PxVector* vPos1, bool trans);
PxBool DvLine3DDraw(const PxVector* vPos0, const PxVector* vPos1, PxFloat32 fLength, bool trans);
PxBool DvLine3DDrawArrow(const PxVector* vPos0, const PxVector* vPos1, bool trans);
PxBool DvLine3DDrawArrow(const PxVector* vPos0, const PxVector* vPos1, PxFloat32 fLength, bool trans);
PxBool DvLine3DDrawSquareXY(const PxVector* vPos, PxSint32 numA, PxSint32 numB, PxFloat32 fOffset, bool trans, bool bCenter);
PxBool DvLine3DDrawSquareXZ(const PxVector* vPos, PxSint32 numA, PxSint32 numB, PxFloat32 fOffset, bool trans, bool bCenter);
PxBool DvLine3DDrawSquareYZ(const PxVector* vPos, PxSint32 numA, PxSint32 numB, PxFloat32 fOffset, bool trans, bool bCenter);
PxBool DvLine3DDrawSquare(const PxVector* vPos, PxSint32 NumX, PxSint32 NumY, PxSint32 NumZ, PxFloat32 fOffset,
                          const DvColor* Color, bool trans, bool bCenter);
PxBool DvLine3DDrawCoordinateAxis(const PxVector* vPos, PxFloat32 fLength, const DvColor* Color, bool trans);
PxBool DvLine3DDrawCoordinateAxis(const PxVector* vPos, PxFloat32 fLength, bool trans);

PxBool DvLine3DDrawCircle(const DvCircleData* data, bool trans);
PxBool DvLine3DDrawCircle(const PxVector* vRadius, PxSint32 Division, bool trans);
PxBool DvPolyLine3DDrawCircle(const DvCircleData* data, bool trans);
PxBool DvPolyLine3DDrawCircle(const PxVector* vRadius, PxSint32 Division, bool trans);
PxBool DvPolygon3DDrawCircle(const DvCircleData* data, bool trans);
PxBool DvPolygon3DDrawCircle(PxFloat32 w_out, PxFloat32 h_out, DvColor c_out, PxFloat32 w_in, PxFloat32 h_in,
                             DvColor c_in, PxSint32 Division, bool trans);
PxBool DvPolygon3DDrawCircle(const ZtPolygonVertex* outer, const ZtPolygonVertex* inner, PxSint32 Division, bool trans);

PxBool DvLine3DDrawSolid(const DvSolidData* data, bool trans);
PxBool DvLine3DDrawSolid(const PxVector* vPosMin, const PxVector* vPosMax, bool trans);
PxBool DvPolyLine3DDrawSolid(const DvSolidData* data, bool trans);
PxBool DvPolyLine3DDrawSolid(const PxVector* vPosMin, const PxVector* vPosMax, bool trans);
PxBool DvPolygon3DDrawSolid(const DvSolidData* data, bool trans);
PxBool DvPolygon3DDrawSolid(const PxVector* vPosMin, const PxVector* vPosMax, bool trans);

PxBool DvLine3DDrawSphere(const DvSphereData* data, bool trans);
PxBool DvLine3DDrawSphere(const PxVector* vRadius, PxSint32 DivisionLength, PxSint32 DivisionSide, bool trans);
PxBool DvLine3DDrawSphere(const PxVector* vPos, const PxVector* vRadius, const DvColor* Color, bool trans);
PxBool DvPolyLine3DDrawSphere(const DvSphereData* data, bool trans);
PxBool DvPolyLine3DDrawSphere(const PxVector* vRadius, PxSint32 DivisionLength, PxSint32 DivisionSide, bool trans);
PxBool DvPolygon3DDrawSphere(const DvSphereData* data, bool trans);
PxBool DvPolygon3DDrawSphere(const PxVector* vRadius, PxSint32 DivisionLength, PxSint32 DivisionSide, bool trans);

PxBool DvLine3DDrawCapsule(const DvCapsuleData* data, bool trans);
PxBool DvLine3DDrawCapsule(const PxVector* vPos0, const PxVector* vPos1, const PxVector* vRadius,
                           PxSint32 DivisionLength, PxSint32 DivisionSide, bool trans);
PxBool DvLine3DDrawCapsule(const PxVector* vPos0, const PxVector* vPos1, const PxVector* vRadius, const DvColor* Color,
                           bool trans);
PxBool DvPolygon3DDrawCapsule(const DvCapsuleData* data, bool trans);
PxBool DvPolygon3DDrawCapsule(const PxVector* vPos0, const PxVector* vPos1, const PxVector* vRadius,
                              PxSint32 DivisionLength, PxSint32 DivisionSide, bool trans);
