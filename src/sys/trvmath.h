// trvmath: the game's own maths on the shared vector, matrix, quaternion and
// rotation types: two deterministic random generators, direction-to-angle
// conversions, tolerance comparisons, growable point and plane arrays,
// clipping of convex polygons and objects by planes, a general 4x4 inverse,
// projective transforms and Catmull-Rom interpolation.
// Angles are binary angles (65536 a turn) held in ints. Matrices are
// column-major: element [4c + r] is row r, column c.
// Sections: [random numbers] [angles] [comparisons] [arrays and clipping] [matrices]
#pragma once
#include "ZtMath.h"

// ---- [random numbers] --------------------------------------------------------
// Both generators step S = S * 6364136223846793005 + 1 (mod 2^64) and draw bits
// 32..62 of the new state. Their states start at 0 and are independent.
unsigned long long TrvRandomSeed(unsigned long long seed);    // returns the previous state
unsigned long long TrvRandomSeedI(unsigned long long seed);
float    TrvRandom(float max);                       // [0, max)
unsigned TrvRandomI(unsigned max);                   // [0, max); 0 for max 0 (the draw is taken)
float    TrvRandomMinMax(float min, float max);
unsigned TrvRandomMinMaxI(unsigned min, unsigned max);  // min when max <= min
bool     TrvRandomB(float rate);                     // no draw for rate 0 or rate > 1
unsigned TrvRandomDifferentI(unsigned max, unsigned prev);  // max >= 2; 0 for smaller max
int      MakeRandomTbl(int* pTbl, int num);           // a shuffled 0..num-1; returns num

// ---- [angles] ----------------------------------------------------------------
int   AngleGetDiff(int old, int now);   // now - old wrapped to -32768..32767
float PxCoTan(int ang);
ZtQuaternion* QuaternionAngleToQuaternionXYZ(ZtQuaternion* dst, const ZtRotation* src);
// The two angles that turn an axis onto (dx, dy, dz); the name gives the
// order in which they are computed. Outputs as named in each comment.
void GetAngleYX(float dx, float dy, float dz, int* ax, int* ay);
void GetAngleXY(float dx, float dy, float dz, int* ax, int* ay);
void GetAngleZY(float dx, float dy, float dz, int* ay, int* az);
void GetAngleXZ(float dx, float dy, float dz, int* ax, int* az);
void GetAngleZX(float dx, float dy, float dz, int* ax, int* az);
void GetAngleYZ(float dx, float dy, float dz, int* ay, int* az);

// ---- [comparisons] -----------------------------------------------------------
// Tolerance e, or |a| * e when that is larger.
bool  IsNearly(double a, double b, double e);
bool  IsNearVector(const ZtVector* a, const ZtVector* b, double e);
float ValueNearValue(float now, float to, float move);   // one step of at most move towards to
float ValueNearZero(float now, float move);

// ---- [arrays and clipping] ---------------------------------------------------
// Blocks of the global heap sized exactly to their counts: every change of
// size reallocates; releasing is resizing to 0.
struct PlaneType {
    PxVector n;   // n.p = d; need not be of unit length
    float    d;
};
struct PlaneArrayType {
    PlaneType* planes;
    int        num;
};
struct PointArrayType {   // one convex polygon, or a segment of 2 points
    PxVector* points;
    int       num;
};
struct ObjectType {       // a convex object; owns its polygons' points
    PointArrayType* polygons;
    int             num;
};
struct CubeVectorType {   // 0..3 the first z face, 4..7 the second
    PxVector vector[8];
};

void  SetPlane(PlaneType* plane, float nx, float ny, float nz, float d);
float GetDistancePointToPlane(const PlaneType* plane, const ZtVector* point);
bool  IsPointBeforePane(const PlaneType* plane, const ZtVector* point);   // strictly in front
bool  IsInterSectVectorPlane(ZtVector* dst, const PlaneType* plane, const ZtVector* p0, const ZtVector* p1);

void ResizePlaneArray(PlaneArrayType* array, int num);
void ReleasePlaneArray(PlaneArrayType* array);
void ResizePointArray(PointArrayType* array, int num);
void ReleasePointArray(PointArrayType* array);
void CopyPointArray(PointArrayType* dst, const PointArrayType* src);
void AddPointPointArray(PointArrayType* array, const ZtVector* p);
void SwapPointArray(PointArrayType* a, PointArrayType* b);
void TranlatePointArray(PointArrayType* array, ZtMatrix* m);
void ConvObjectPointArray(PointArrayType* dst, const ObjectType* obj);
int  SearchSamePointInPointArray(const PointArrayType* array, const ZtVector* p);
int  SearchSamePointInObjectAndSwapLast(ObjectType* obj, const ZtVector* p);
void ResizeObject(ObjectType* obj, int num);
void ReleaseObject(ObjectType* obj);
void CopyObject(ObjectType* obj, const ObjectType& objIn);
void ConvCubeVectorObject(ObjectType* obj, const CubeVectorType* cube);
// dst is appended to: pass an empty array.
void ClipPointArrayPlane(const PointArrayType& src, const PlaneType& plane, PointArrayType* dst,
                         PointArrayType* intersect_points);
void AddSection(ObjectType* obj, ObjectType* inter);
void ClipObjectByPlane(ObjectType* dst, const ObjectType& src, const PlaneType& plane);

// ---- [matrices] --------------------------------------------------------------
double D2x2(double a1, double a2, double b1, double b2);
double D3x3(double a1, double a2, double a3, double b1, double b2, double b3, double c1, double c2, double c3);
void InvMat4x4(ZtMatrix* dst, ZtMatrix* src);   // singular: infinities; dst may be src
void CalcPoint4x4(ZtVector* dst, const ZtMatrix* m, ZtVector* v);   // divided by w; dst may be v
void PxMatrixMul4x4Core(ZtMatrix* dst, const ZtMatrix* a, const ZtMatrix* b);   // dst distinct
void PxMatrixMul4x4(ZtMatrix* dst, const ZtMatrix* a, const ZtMatrix* b);
void CalcPerspectiveMatrix4x4(ZtMatrix* dst, int fovy, float aspect, float vnear, float vfar);
ZtVector& VectorInterpolateCatmullRom(ZtVector& out, const ZtVector& p1, const ZtVector& p2, const ZtVector& p3,
                                      const ZtVector& p4, float u);
