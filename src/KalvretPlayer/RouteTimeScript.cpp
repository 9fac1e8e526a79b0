// Route time-script list: count, then (script index, trigger frame, task ID).
#include "RouteTimeScript.h"

#include "KalvretAssert.h"
#include "KalvretByteReader.h"

// Builds a route's list of timed scripts from a counted block of records, replacing each script
// index by a file name. Entries stay in file order without sorting, which is the order the route
// player walks them in.
void RouteTimeScriptListData_BinFile::AddTimeScript(PxUint32 ID, PxUint32 TrgFrame, const std::string& ScriptFileName)
{
    RouteTimeScript& script = TimeScriptList_.emplace_back();
    script.ID_ = ID;
    script.TrgFrame_ = TrgFrame;
    script.ScriptFileName_ = ScriptFileName;
}

void RouteTimeScriptListData_BinFile::LoadBin(KalvretByteReader& r, const KalvretScriptNameList& names)
{
    constexpr PxUint32 kTimeScriptBytes = 12;
    const PxUint32 n = r.Count(kTimeScriptBytes);
    if (PX_DEBUG && r.Ok()) KALVRET_LOG("EventNum:%u", n);
    for (PxUint32 i = 0; i < n && r.Ok(); ++i) {
        const PxSint32 index = r.S32();
        const PxUint32 frame = r.U32();
        const PxUint32 id = r.U32();
        // A record cut short is dropped here, before its index is used for a name lookup.
        if (!r.Ok()) break;
        const std::string& name = KalvretScriptName(names, index);
        if (PX_DEBUG) KALVRET_LOG("RouteScript:%d %s Time:%u", index, name.c_str(), frame);
        AddTimeScript(id, frame, name);
    }
}
