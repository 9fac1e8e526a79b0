// Route section: route count, then per route its camera path and time scripts.
#include "RouteListData.h"

#include "KalvretAssert.h"
#include "KalvretByteReader.h"

void RouteData_BinFile::LoadBin(KalvretByteReader& r, const KalvretScriptNameList& names)
{
    CamPathData_.LoadBin(r);
    TimeScriptData_.LoadBin(r, names);
}

void RouteListData_BinFile::LoadBin(KalvretByteReader& r, const KalvretScriptNameList& names)
{
    constexpr PxUint32 kEmptyRouteBytes = 12;   // three empty lists
    const PxUint32 n = r.Count(kEmptyRouteBytes);
    if (PX_DEBUG && r.Ok()) KALVRET_LOG("RouteNum:%u", n);
    for (PxUint32 i = 0; i < n && r.Ok(); ++i) AddRoute().LoadBin(r, names);
}
