// RcCollisionMng: a stage's walkable floor as triangles with floor
// attributes 0..7, sorted into a quadtree over X/Z, answering "how high is
// the floor under this point" by a ray straight down. Wall segments are
// loaded and kept. Stage-data frame (the render frame with z negated).
//
// Collision file, little-endian, packed: int F; F triangles of 3 x (x, y, z)
// floats; F int attributes; int W; W segments of 2 x (x, y, z); W normals.
// The triangle and attribute lists are present only when F > 0, the wall
// lists only when W > 0.
#pragma once
#include "CameraPath/MUMath.h"
#include "ZtMath.h"

#include <string>
#include <vector>

class KalvretByteReader;

// What the floor pass reads and writes of one awake level object.
class IRcFloorObject {
public:
    virtual ~IRcFloorObject() = default;
    virtual PxSint32 GetCircleShadowType() const = 0;   // 0: none, or no action mesh
    // The action mesh's world matrix and node 1 of its node-matrix set (render frame).
    virtual void GetFloorProbeMatrices(ZtMatrix* World, ZtMatrix* Node1) const = 0;
    virtual bool IsNoCollision() const = 0;
    virtual bool IsAttached() const = 0;
    virtual float GetLocaterY() const = 0;   // y of the position the object moves to
    virtual void SetLocaterY(float y) = 0;
    virtual void SetCurrentHeight(float Height) = 0;
    virtual void SetGroundAttr(PxSint32 Attr) = 0;   // the action mesh's ground attribute
};
// The awake objects of the current object manager in ascending ID order.
// The object framework registers its list at start-up; until then (null)
// the floor pass has no objects to measure.
typedef void (*RcAwakeObjectListFunc)(std::vector<IRcFloorObject*>* out);
void RcSetAwakeObjectListFunc(RcAwakeObjectListFunc func);

// The running stage's floor (g_pRcCollisionMng) for the meshes' IK ground
// check, in its own frame: KalvretPlayerInit registers it. Without a floor
// manager or floor data it answers false with the no-floor height, where
// GetHeight would stop.
bool RcIKFloorHeight(float x, float y, float z, float* pHeight);

// A quadtree cell; bounds widened by 1 beyond what it was built from.
struct CurringRect2 {
    CurringRect2(float MinX, float MinZ, float MaxX, float MaxZ, CurringRect2* Parent);
    ~CurringRect2();
    CurringRect2(const CurringRect2&) = delete;
    CurringRect2& operator=(const CurringRect2&) = delete;

    float                 MaxX_, MinX_, MaxZ_, MinZ_;
    std::vector<PxSint32> PolyArray_;   // triangles touching the cell; empty in inner cells
    CurringRect2*         pParent_;     // not owned
    CurringRect2**        pChild_;      // four owned children, or null in a leaf
};

class RcCollisionMng {
public:
    static constexpr PxUint32 kNoFloorBits = 0xFEFFFFFFu;   // -1.7014117e38
    static float NoFloorHeight();

    RcCollisionMng() = default;
    ~RcCollisionMng() { InitMng(); }
    RcCollisionMng(const RcCollisionMng&) = delete;
    RcCollisionMng& operator=(const RcCollisionMng&) = delete;

    RcCollisionMng* InitMng();
    // Replaces the contents with the named file of the system drive. A file
    // that cannot be read or ends early gives an empty floor, logged. An
    // attribute outside 0..7 stops the debug configuration; release keeps it.
    void LoadFile(const std::string& FileName);
    // The same over bytes in memory; null for a file that could not be read.
    void LoadBytes(const std::string& FileName, const std::vector<PxUint8>* bytes);

    // True when a floor triangle lies under (or at) Pos; the out-pointers
    // that are not null get the height, unit normal and attribute, or the
    // no-floor height, (0, 1, 0) and -1.
    bool GetHeight(const MUVECTOR& Pos, float* pHitHeight, MUVECTOR* pNormal, PxSint32* pHitAttr) const;
    // Once per frame: measures the floor under every awake shadowed object.
    void CheckAllRC();

    PxSint32 GetFloorNum() const { return FloorNum; }
    PxSint32 GetWallNum() const { return WallNum; }
    const CurringRect2* GetRoot() const { return CurringRect2list_; }

    static bool Line2Line(const MUVECTOR& S1, const MUVECTOR& E1, const MUVECTOR& S2, const MUVECTOR& E2);
    static bool LineToCircle(const MUVECTOR& Pos1, const MUVECTOR& Pos2, const MUVECTOR& Circle, float Radius);
    static float GetClosestLength(const MUVECTOR& P1, const MUVECTOR& Q1, const MUVECTOR& P2, const MUVECTOR& Q2,
                                  MUVECTOR* C1, MUVECTOR* C2);
    static float GetLengthLineToPoint(const MUVECTOR& LineStart, const MUVECTOR& LineNormal, const MUVECTOR& Point);
    static float Clamp(float n, float min, float max) { return n < min ? min : (n > max ? max : n); }

private:
    bool ReadFloor(KalvretByteReader& r);
    void BuildTree();
    void CheckPolyNum(CurringRect2* cell, int depth);
    bool TouchesCell(PxSint32 tri, const CurringRect2& cell) const;
    bool PointInTriangle(PxSint32 tri, const MUVECTOR& p) const;

    PxSint32              FloorNum = 0;
    PxSint32              WallNum = 0;
    std::vector<MUVECTOR> FloorVtxList_;     // 3 per triangle
    std::vector<PxSint32> FloorAttrList_;
    std::vector<MUVECTOR> WallVtxList_;      // 2 per wall
    std::vector<MUVECTOR> WallNormalList_;
    CurringRect2*         CurringRect2list_ = nullptr;   // owned root
    PxUint32              TreeCells_ = 0;                // cells built, for the size limit
};
