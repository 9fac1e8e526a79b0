// Move-path reading: curves, labels, position scripts, time scripts.
#include "ObjectMovePath.h"

#include "KalvretByteReader.h"

// Fills a move path's four lists, either from stage-file bytes in LoadBin or through the Add
// builders, and copies them so that a copy points at its own curves. AddLabel and
// AddPositionScript decode a curve position against the number of curves present and keep a
// pointer into the curve vector. Every curve therefore has to be in before the first label or
// position script, because a growing vector moves its elements.
ObjectMovePath_BinFile& ObjectMovePath_BinFile::operator=(const ObjectMovePath_BinFile& other)
{
    if (this == &other) return *this;
    BezList_ = other.BezList_;
    LblList_ = other.LblList_;
    PosScrList_ = other.PosScrList_;
    TimeScrList_ = other.TimeScrList_;
    // The copied pointers still aim at the other path's curves, so each is looked up again from
    // the curve number kept beside it; a number past the curves gives null again.
    for (ObjectMovePathLabel& label : LblList_) label.pBezCrv_ = CurveAt(label.BezNo_);
    for (ObjectPositionScript& script : PosScrList_) script.pBezCrv_ = CurveAt(script.BezNo_);
    return *this;
}

void ObjectMovePath_BinFile::AddBezierCurve(const BezierCurve& curve)
{
    BezList_.push_back(BezierCurveData{curve, curve.GetLength(0.0f, 1.0f)});
}

void ObjectMovePath_BinFile::AddLabel(float BezDist, float CurvePos)
{
    const KalvretCurvePos pos = KalvretDecodeCurvePos(CurvePos, GetBezierCurveNum());
    LblList_.push_back(ObjectMovePathLabel{CurveAt(pos.BezNo), pos.BezT, BezDist, pos.BezNo});
}

void ObjectMovePath_BinFile::AddPositionScript(float BezDist, float CurvePos, PxUint32 ID, const std::string& ScriptFileName)
{
    const KalvretCurvePos pos = KalvretDecodeCurvePos(CurvePos, GetBezierCurveNum());
    ObjectPositionScript& script = PosScrList_.emplace_back();
    script.ID_ = ID;
    script.pBezCrv_ = CurveAt(pos.BezNo);
    script.BezT_ = pos.BezT;
    script.BezDist_ = BezDist;
    script.BezNo_ = pos.BezNo;
    script.ScriptFileName_ = ScriptFileName;
}

void ObjectMovePath_BinFile::AddTimeScript(PxUint32 ID, PxUint32 TrgFrame, const std::string& ScriptFileName)
{
    ObjectTimeScript& script = TimeScrList_.emplace_back();
    script.ID_ = ID;
    script.TrgFrame_ = TrgFrame;
    script.ScriptFileName_ = ScriptFileName;
}

void ObjectMovePath_BinFile::LoadBin(KalvretByteReader& r, const KalvretScriptNameList& names)
{
    constexpr PxUint32 kLabelBytes = 8, kPosScriptBytes = 16, kTimeScriptBytes = 12;
    const PxUint32 curves = r.Count(KalvretByteReader::kCurveBytes);
    for (PxUint32 i = 0; i < curves && r.Ok(); ++i) {
        float length = 0.0f;
        const BezierCurve curve = r.Curve(&length);
        BezList_.push_back(BezierCurveData{curve, length});
    }
    const PxUint32 labels = r.Count(kLabelBytes);
    for (PxUint32 i = 0; i < labels && r.Ok(); ++i) {
        // Fields go into locals first: the stream order is fixed, while C++ leaves the evaluation
        // order of function arguments open.
        const float dist = r.F32();
        const float pos = r.F32();
        if (r.Ok()) AddLabel(dist, pos);
    }
    const PxUint32 posScripts = r.Count(kPosScriptBytes);
    for (PxUint32 i = 0; i < posScripts && r.Ok(); ++i) {
        const float dist = r.F32();
        const float pos = r.F32();
        const PxSint32 index = r.S32();
        const PxUint32 id = r.U32();
        if (r.Ok()) AddPositionScript(dist, pos, id, KalvretScriptName(names, index));
    }
    const PxUint32 timeScripts = r.Count(kTimeScriptBytes);
    for (PxUint32 i = 0; i < timeScripts && r.Ok(); ++i) {
        // Here the name index leads and the ID comes last, the reverse of AddTimeScript's
        // parameters.
        const PxSint32 index = r.S32();
        const PxUint32 frame = r.U32();
        const PxUint32 id = r.U32();
        if (r.Ok()) AddTimeScript(id, frame, KalvretScriptName(names, index));
    }
}
