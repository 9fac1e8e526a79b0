// Camera path data: copies that re-point their keys, ordered key insertion
// and the file reader of curves and control points.
#include "CameraPathData.h"

#include "KalvretAssert.h"
#include "KalvretByteReader.h"

// Fills and edits the storage behind a camera path. LoadBin reads the curves first and the keys
// second, and AddCameraControlPoint slots one more key into frame order later. Keys hold raw
// pointers into the curve vector, so the curves must be in place before a key looks its pointer
// up. Copying therefore resolves each pointer again from BezNo_ against the copy's own curves.
CameraPathData_BinFile& CameraPathData_BinFile::operator=(const CameraPathData_BinFile& other)
{
    if (this == &other) return *this;
    BezList_ = other.BezList_;
    CtrlList_ = other.CtrlList_;
    // A key of a path without curves keeps its null curve.
    for (CameraControlPoint& key : CtrlList_) key.pBezCrv_ = GetBezierCurve(key.BezNo_);
    return *this;
}

void CameraPathData_BinFile::AddBezierCurve(const BezierCurve& curve)
{
    // Growing the vector can move the curves and leave earlier curve pointers dangling, so add the
    // curves before the keys.
    BezList_.push_back(BezierCurveData{curve, curve.GetLength(0.0f, 1.0f)});
}

// Searches from the middle with a halving step. With frames 0, 10, 20, 30 and a new key at 25, the
// pivot is 2 (frame 20), 25 fits before 30, and the key goes in at 3.
PxUint32 CameraPathData_BinFile::AddCameraControlPoint(const CameraControlPoint& Key)
{
    const PxUint32 n = PxUint32(CtrlList_.size());
    KALVRET_ASSERT0(n >= 1);
    const auto insertAt = [&](PxUint32 at) {
        CtrlList_.insert(CtrlList_.begin() + at, Key);
        return at;
    };
    PxUint32 pivot = n / 2;
    PxUint32 step = n / 2;
    for (;;) {
        step = step / 2;
        // A step of 0 would leave the pivot in place and the loop would not end.
        if (step == 0) step = 1;
        const CameraControlPoint& q = CtrlList_[pivot];
        if (Key.TrgFrame_ < q.TrgFrame_) {
            if (pivot == 0) return insertAt(0);
            if (CtrlList_[pivot - 1].TrgFrame_ <= Key.TrgFrame_) return insertAt(pivot);
            // The indices are unsigned, so stop at 0 instead of wrapping.
            pivot = pivot >= step ? pivot - step : 0;
        } else if (Key.TrgFrame_ == q.TrgFrame_) {
            if (Key.BezDist_ <= q.BezDist_) return insertAt(pivot);
            return insertAt(pivot + 1);   // pivot + 1 == n appends
        } else {
            if (pivot + 1 == n) return insertAt(n);
            if (Key.TrgFrame_ <= CtrlList_[pivot + 1].TrgFrame_) return insertAt(pivot + 1);
            pivot = pivot + step < n ? pivot + step : n - 1;
        }
    }
}

void CameraPathData_BinFile::LoadBin(KalvretByteReader& r)
{
    const PxUint32 curves = r.Count(KalvretByteReader::kCurveBytes);
    for (PxUint32 i = 0; i < curves && r.Ok(); ++i) {
        float length = 0.0f;
        const BezierCurve curve = r.Curve(&length);
        BezList_.push_back(BezierCurveData{curve, length});
    }
    const PxUint32 keys = r.Count(KalvretByteReader::kControlPointBytes);
    for (PxUint32 i = 0; i < keys && r.Ok(); ++i) {
        CameraControlPoint key{};
        key.CamInfo_.Aspect_ = r.F32();
        key.BezDist_ = r.F32();
        const float position = r.F32();
        key.DirItpBias1_ = r.F32();
        key.DirItpBias2_ = r.F32();
        key.CamInfo_.qDirection_.x = r.F32();
        key.CamInfo_.qDirection_.y = r.F32();
        key.CamInfo_.qDirection_.z = r.F32();
        key.CamInfo_.qDirection_.w = r.F32();
        key.CamInfo_.FarClip_ = r.F32();
        key.CamInfo_.FovY_ = r.F32();
        key.LookAtTangent_ = r.S32() != 0;
        key.CamInfo_.NearClip_ = r.F32();
        key.PosItpBias1_ = r.F32();
        key.PosItpBias2_ = r.F32();
        key.TrgFrame_ = r.U32();
        // A key cut short by a failed read is dropped here, before it reaches the list.
        if (!r.Ok()) break;
        // Decoding needs the final curve count, which is why the curve list is read first.
        const KalvretCurvePos pos = KalvretDecodeCurvePos(position, GetBezierCurveNum());
        key.BezNo_ = pos.BezNo;
        key.BezT_ = pos.BezT;
        key.pBezCrv_ = GetBezierCurve(pos.BezNo);
        CtrlList_.push_back(key);
    }
}
