// An object's move path from the stage file: curves with their lengths,
// labels, position scripts and time scripts. Labels and position scripts
// point at curves of the same path; copies re-point them at their own.
#pragma once
#include "KalvretDataInterface.h"
#include "KalvretScriptNames.h"

#include <vector>

class KalvretByteReader;

class ObjectMovePath_BinFile : public IObjectMovePath {
public:
    struct BezierCurveData {
        BezierCurve BezCrv_;
        float       Length_;   // GetLength(0, 1)
    };

    ObjectMovePath_BinFile() = default;
    ObjectMovePath_BinFile(const ObjectMovePath_BinFile& other) { *this = other; }
    virtual ObjectMovePath_BinFile& operator=(const ObjectMovePath_BinFile& other);
    // Moves keep the curve storage, so the labels' pointers stay valid.
    ObjectMovePath_BinFile(ObjectMovePath_BinFile&&) noexcept = default;
    ObjectMovePath_BinFile& operator=(ObjectMovePath_BinFile&&) noexcept = default;

    void LoadBin(KalvretByteReader& r, const KalvretScriptNameList& names);

    const BezierCurve* GetBezierCurve(PxUint32 i) const override { return i < BezList_.size() ? &BezList_[i].BezCrv_ : nullptr; }
    float GetBezierCurveLength(PxUint32 i) const override { return i < BezList_.size() ? BezList_[i].Length_ : -1.0f; }
    PxUint32 GetBezierCurveNum() const override { return PxUint32(BezList_.size()); }
    const ObjectMovePathLabel* GetMovePathLabel(PxUint32 i) const override { return i < LblList_.size() ? &LblList_[i] : nullptr; }
    PxUint32 GetMovePathLabelNum() const override { return PxUint32(LblList_.size()); }
    const ObjectPositionScript* GetObjectPositionScript(PxUint32 i) const override
    {
        return i < PosScrList_.size() ? &PosScrList_[i] : nullptr;
    }
    PxUint32 GetObjectPositionScriptNum() const override { return PxUint32(PosScrList_.size()); }
    const ObjectTimeScript* GetTimeScript(PxUint32 i) const override { return i < TimeScrList_.size() ? &TimeScrList_[i] : nullptr; }
    PxUint32 GetTimeScriptNum() const override { return PxUint32(TimeScrList_.size()); }

    // Builders for tools and tests; labels and position scripts take their
    // curve from a stored curve position as the reader does.
    void AddBezierCurve(const BezierCurve& curve);
    void AddLabel(float BezDist, float CurvePos);
    void AddPositionScript(float BezDist, float CurvePos, PxUint32 ID, const std::string& ScriptFileName);
    void AddTimeScript(PxUint32 ID, PxUint32 TrgFrame, const std::string& ScriptFileName);

private:
    BezierCurve* CurveAt(PxUint32 no) { return no < BezList_.size() ? &BezList_[no].BezCrv_ : nullptr; }

    std::vector<BezierCurveData>      BezList_;
    std::vector<ObjectMovePathLabel>  LblList_;
    std::vector<ObjectPositionScript> PosScrList_;
    std::vector<ObjectTimeScript>     TimeScrList_;
};
