// A route's time scripts: started by the route player when the route frame
// reaches their trigger frames.
#pragma once
#include "KalvretDataInterface.h"
#include "KalvretScriptNames.h"

#include <vector>

class KalvretByteReader;

class RouteTimeScriptListData_BinFile : public IRouteTimeScriptListData {
public:
    void LoadBin(KalvretByteReader& r, const KalvretScriptNameList& names);
    const RouteTimeScript* GetTimeScript(PxUint32 i) const override
    {
        return i < TimeScriptList_.size() ? &TimeScriptList_[i] : nullptr;
    }
    PxUint32 GetTimeScriptNum() const override { return PxUint32(TimeScriptList_.size()); }
    void AddTimeScript(PxUint32 ID, PxUint32 TrgFrame, const std::string& ScriptFileName);

private:
    std::vector<RouteTimeScript> TimeScriptList_;
};
