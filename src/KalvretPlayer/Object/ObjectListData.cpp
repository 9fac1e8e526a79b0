// Object section: object count, then the object records.
#include "ObjectListData.h"

#include "KalvretAssert.h"
#include "KalvretByteReader.h"

void ObjectListData_BinFile::LoadBin(KalvretByteReader& r, const KalvretScriptNameList& names)
{
    constexpr PxUint32 kEmptyObjectBytes = 12;   // ID, type, no paths
    const PxUint32 n = r.Count(kEmptyObjectBytes);
    if (PX_DEBUG && r.Ok()) KALVRET_LOG("OBJECTNUM:%u", n);
    for (PxUint32 i = 0; i < n && r.Ok(); ++i) AddObject().LoadBin(r, names);
}
