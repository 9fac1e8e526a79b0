// Script-name list reading and the bound-checked lookup.
#include "KalvretScriptNames.h"

#include "KalvretAssert.h"
#include "KalvretByteReader.h"

// Parses length-prefixed names into a list that the bound-checked lookup then indexes, and derives
// that list's file name from the stage's.
bool KalvretReadScriptNames(KalvretByteReader& r, KalvretScriptNameList& names)
{
    const PxUint32 n = r.Count(1);
    for (PxUint32 i = 0; i < n && r.Ok(); ++i) {
        const PxSint8 len = r.S8();
        // A failed reader ends the loop only after one more entry is added, which the clear below
        // drops.
        if (len < 0) r.Fail();   // lengths above 127 are outside the format
        names.emplace_back(r.Text(size_t(len < 0 ? 0 : len)));
    }
    if (!r.Ok()) names.clear();
    return r.Ok();
}

const std::string& KalvretScriptName(const KalvretScriptNameList& names, PxSint32 index)
{
    KALVRET_ASSERT(index >= 0 && PxUint32(index) < names.size(), "Script index %d is outside the script-name list (%zu names)",
                   index, names.size());
    return names[size_t(index)];
}

std::string KalvretScriptListName(const std::string& stageName)
{
    // A 10-character name keeps 7; one shorter than 3 becomes just "bri".
    const size_t keep = stageName.size() >= 3 ? stageName.size() - 3 : 0;
    return stageName.substr(0, keep) + "bri";
}
