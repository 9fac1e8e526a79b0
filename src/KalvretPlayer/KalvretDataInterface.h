// The stage data's reader interfaces: the stage file (".olvbin") seen as a
// version text and one area of geometry blocks, level objects with their
// move paths, and routes (a camera path and its time scripts). Indexed
// accessors return null past the end. The implementations, named _BinFile,
// copy every field out of the file at load.
#pragma once
#include "CameraPath/CameraPathData.h"

#include <string>

// ---- records ----
struct BlockData {
    MUVECTOR    vPos_;
    MUQUATER    qRot_;
    std::string XFileName_;   // stays empty: the file carries only a model number
};

struct RouteTimeScript {
    PxUint32    ID_;         // task ID
    PxUint32    TrgFrame_;   // route frame
    std::string ScriptFileName_;
};

struct ObjectTimeScript {
    PxUint32    ID_;
    PxUint32    TrgFrame_;   // path frame
    std::string ScriptFileName_;
};

struct ObjectMovePathLabel {
    BezierCurve* pBezCrv_;   // curve of this path, not owned; null in a path without curves
    float        BezT_;
    float        BezDist_;
    PxUint32     BezNo_;
};

struct ObjectPositionScript {
    PxUint32     ID_;
    BezierCurve* pBezCrv_;
    float        BezT_;
    float        BezDist_;
    PxUint32     BezNo_;
    std::string  ScriptFileName_;
};

// ---- interfaces ----
class IGeometoryData {
public:
    virtual ~IGeometoryData() = default;
    virtual const BlockData* GetBlockData(PxUint32 i) const = 0;
    virtual PxUint32 GetBlockDataNum() const = 0;
};

class IObjectMovePath {
public:
    virtual ~IObjectMovePath() = default;
    virtual const BezierCurve* GetBezierCurve(PxUint32 i) const = 0;
    virtual float GetBezierCurveLength(PxUint32 i) const = 0;   // -1 past the end
    virtual PxUint32 GetBezierCurveNum() const = 0;
    virtual const ObjectMovePathLabel* GetMovePathLabel(PxUint32 i) const = 0;
    virtual PxUint32 GetMovePathLabelNum() const = 0;
    virtual const ObjectPositionScript* GetObjectPositionScript(PxUint32 i) const = 0;
    virtual PxUint32 GetObjectPositionScriptNum() const = 0;
    virtual const ObjectTimeScript* GetTimeScript(PxUint32 i) const = 0;
    virtual PxUint32 GetTimeScriptNum() const = 0;
};

class IObjectData {
public:
    virtual ~IObjectData() = default;
    virtual PxSint32 GetType() const = 0;
    virtual PxSint32 GetID() const = 0;
    virtual const IObjectMovePath* GetMovePath(PxUint32 i) const = 0;
    virtual PxUint32 GetMovePathNum() const = 0;
};

class IObjectListData {
public:
    virtual ~IObjectListData() = default;
    virtual const IObjectData* GetObjectData(PxUint32 i) const = 0;
    virtual PxUint32 GetObjectDataNum() const = 0;
};

class IRouteTimeScriptListData {
public:
    virtual ~IRouteTimeScriptListData() = default;
    virtual const RouteTimeScript* GetTimeScript(PxUint32 i) const = 0;
    virtual PxUint32 GetTimeScriptNum() const = 0;
};

class IRouteData {
public:
    virtual ~IRouteData() = default;
    virtual IRouteTimeScriptListData* GetTimeScriptListData() = 0;
    virtual ICameraPathData* GetCameraPathData() = 0;
};

class IRouteListData {
public:
    virtual ~IRouteListData() = default;
    virtual PxUint32 GetRouteDataNum() const = 0;
    virtual IRouteData* GetRouteData(PxUint32 i) = 0;
};

class IAreaData {
public:
    virtual ~IAreaData() = default;
    virtual IGeometoryData* GetGeometoryData() = 0;
    virtual IRouteListData* GetRouteListData() = 0;
    virtual IObjectListData* GetObjectListData() = 0;
};

class IKalvretData {
public:
    virtual ~IKalvretData() = default;
    virtual const char* GetVersionString() const = 0;
    virtual IAreaData* GetAreaData() = 0;
};
