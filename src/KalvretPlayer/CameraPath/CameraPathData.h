// Camera paths: the chain of curves with their lengths and the keys (camera
// control points) ordered by route frame. The file reader fills them; the
// camera path player (CameraPathPlayer) plays them.
#pragma once
#include "BezierCurve.h"

#include <vector>

class KalvretByteReader;

struct CameraInfo {
    MUQUATER qDirection_;   // the camera looks along qDirection_ (0,0,1), up along (0,1,0)
    float    Aspect_;       // width / height
    float    FovY_;         // vertical field of view, degrees
    float    NearClip_;
    float    FarClip_;
};

struct CameraControlPoint {
    PxUint32     TrgFrame_;      // route frame of the key
    BezierCurve* pBezCrv_;       // curve of the key's position; not owned
    float        BezT_;          // t on that curve
    float        BezDist_;       // path distance of the key
    PxUint32     BezNo_;         // index of that curve in the path
    float        PosItpBias1_;   // slopes of the position easing towards the next key
    float        PosItpBias2_;
    CameraInfo   CamInfo_;
    float        DirItpBias1_;   // slopes of the direction and lens easing
    float        DirItpBias2_;
    bool         LookAtTangent_;   // look along the path until the next key
};

class ICameraPathData {
public:
    virtual ~ICameraPathData() = default;
    virtual PxUint32 GetBezierCurveNum() const = 0;
    virtual BezierCurve* GetBezierCurve(PxUint32 i) = 0;       // null past the end
    virtual float GetBezierCurveLength(PxUint32 i) const = 0;  // -1 past the end
    virtual CameraControlPoint* GetCameraControlPoint(PxUint32 i) = 0;
    virtual PxUint32 GetCameraControlPointNum() const = 0;
    // Inserts a copy ordered by TrgFrame_; returns its index. Needs one key.
    virtual PxUint32 AddCameraControlPoint(const CameraControlPoint& Key) = 0;
    // A new copy the caller owns; its keys point at its own curves.
    virtual ICameraPathData* GetCameraPathDataCopy() const = 0;
};

struct BezierCurveData {
    BezierCurve BezCrv_;
    float       Length_;   // GetLength(0, 1), computed when read
};

class CameraPathData_BinFile : public ICameraPathData {
public:
    CameraPathData_BinFile() = default;
    CameraPathData_BinFile(const CameraPathData_BinFile& other) { *this = other; }
    virtual CameraPathData_BinFile& operator=(const CameraPathData_BinFile& other);
    // Moves keep the curve storage, so the keys' pointers stay valid.
    CameraPathData_BinFile(CameraPathData_BinFile&&) noexcept = default;
    CameraPathData_BinFile& operator=(CameraPathData_BinFile&&) noexcept = default;

    // The curve list, then the control-point list.
    void LoadBin(KalvretByteReader& r);

    PxUint32 GetBezierCurveNum() const override { return PxUint32(BezList_.size()); }
    BezierCurve* GetBezierCurve(PxUint32 i) override { return i < BezList_.size() ? &BezList_[i].BezCrv_ : nullptr; }
    float GetBezierCurveLength(PxUint32 i) const override { return i < BezList_.size() ? BezList_[i].Length_ : -1.0f; }
    CameraControlPoint* GetCameraControlPoint(PxUint32 i) override
    {
        return i < CtrlList_.size() ? &CtrlList_[i] : nullptr;
    }
    PxUint32 GetCameraControlPointNum() const override { return PxUint32(CtrlList_.size()); }
    PxUint32 AddCameraControlPoint(const CameraControlPoint& Key) override;
    ICameraPathData* GetCameraPathDataCopy() const override { return new CameraPathData_BinFile(*this); }

    // Builders for tools and tests; the reader uses the same steps.
    void AddBezierCurve(const BezierCurve& curve);
    void AppendCameraControlPoint(const CameraControlPoint& key) { CtrlList_.push_back(key); }

private:
    std::vector<BezierCurveData>    BezList_;
    std::vector<CameraControlPoint> CtrlList_;
};
