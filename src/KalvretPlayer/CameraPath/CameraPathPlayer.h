// CameraPathPlayer: a route frame to a camera on a camera path. Between two
// keys the path distance eases along a Hermite curve shaped by the first
// key's position slopes, direction and lens along one shaped by its direction
// slopes; the distance then becomes a curve and parameter by arc length.
// Stage-data frame: left-handed, the camera looks along +Z, Y up.
#pragma once
#include "CameraPathData.h"

float HermiteInterpolate(float From, float To, float FromBias, float ToBias, float Ratio);
float Lerp(float Lhs, float Rhs, float p);

class CameraPathPlayer {
public:
    void SetCameraData(ICameraPathData* Path) { pCamPath_ = Path; }   // not owned
    ICameraPathData* GetCameraData() const { return pCamPath_; }

    // Everything below needs a path with at least one key; positions need a curve.
    PxUint32 GetLastFrameNum() const;
    float GetMaxDistance() const;
    void GetFollowControlPointFromFrame(PxUint32 Frame, CameraControlPoint** Lhs, CameraControlPoint** Rhs) const;
    float GetDistanceFromFrame(PxUint32 Frame) const;
    PxUint32 GetFrameFromDistance(float Dist) const;
    // Past the end of the path: the end of the last curve (logged).
    void GetPositionFromDist(float Dist, BezierCurve** OutCurve, float* OutT) const;
    CameraControlPoint GetControlPoint(PxUint32 Frame) const;
    void GetCameraMatrix(const CameraControlPoint& Key, MUMATRIX* View, MUMATRIX* Proj) const;
    void GetCameraMatrix(PxUint32 Frame, MUMATRIX* View, MUMATRIX* Proj) const;
    MUQUATER GetTangentFromFrame(PxUint32 Frame) const;
    MUQUATER GetTangentFromDistance(float Dist) const;

private:
    const CameraControlPoint& LastKey() const;   // stops when the path has no key

    ICameraPathData* pCamPath_ = nullptr;
};
