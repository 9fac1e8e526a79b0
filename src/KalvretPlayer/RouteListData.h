// The routes of a stage file: each a camera path and its time scripts.
#pragma once
#include "RouteTimeScript.h"

// Holds a stage's routes by value and serves them through the data interfaces. LoadBin calls
// AddRoute once per stored route and lets the new route read itself, stopping when the reader
// fails. The getters hand out pointers into these objects, so the list must outlive a route player
// that uses it.
class RouteData_BinFile : public IRouteData {
public:
    void LoadBin(KalvretByteReader& r, const KalvretScriptNameList& names);
    IRouteTimeScriptListData* GetTimeScriptListData() override { return &TimeScriptData_; }
    ICameraPathData* GetCameraPathData() override { return &CamPathData_; }
    CameraPathData_BinFile& CameraPath() { return CamPathData_; }
    RouteTimeScriptListData_BinFile& TimeScripts() { return TimeScriptData_; }

private:
    CameraPathData_BinFile          CamPathData_;
    RouteTimeScriptListData_BinFile TimeScriptData_;
};

class RouteListData_BinFile : public IRouteListData {
public:
    void LoadBin(KalvretByteReader& r, const KalvretScriptNameList& names);
    PxUint32 GetRouteDataNum() const override { return MaxRoute_; }
    IRouteData* GetRouteData(PxUint32 i) override { return i < RouteDataList_.size() ? &RouteDataList_[i] : nullptr; }
    RouteData_BinFile& AddRoute()
    {
        ++MaxRoute_;
        // Growth may move the stored routes, so references and pointers obtained earlier are
        // invalid after another AddRoute.
        return RouteDataList_.emplace_back();
    }
    void Clear()
    {
        MaxRoute_ = 0;
        RouteDataList_.clear();
    }

private:
    PxUint32 MaxRoute_ = 0;
    std::vector<RouteData_BinFile> RouteDataList_;
};
