// Object record: ID, type, then its move paths.
#include "ObjectData.h"

#include "KalvretAssert.h"
#include "KalvretByteReader.h"

void ObjectData_BinFile::LoadBin(KalvretByteReader& r, const KalvretScriptNameList& names)
{
    constexpr PxUint32 kEmptyPathBytes = 16;   // four empty lists
    ID_ = r.S32();
    Type_ = r.S32();
    if (PX_DEBUG && r.Ok()) KALVRET_LOG("OBJECTID:%d TYPE:%d", ID_, Type_);
    const PxUint32 paths = r.Count(kEmptyPathBytes);
    if (PX_DEBUG && r.Ok()) KALVRET_LOG("ObjectPathNum:%u", paths);
    for (PxUint32 i = 0; i < paths && r.Ok(); ++i) AddMovePath().LoadBin(r, names);
}
