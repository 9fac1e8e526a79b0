// Stage file loading: the script-name list, then the version text and the
// three sections. A short file gives an empty stage rather than a partial one.
#include "KalvretData.h"

#include "KalvretAssert.h"
#include "KalvretByteReader.h"
#include "KalvretFile.h"

// Fills the stage's records from bytes in two steps, the script names first and then the area,
// whose object and route sections are given those names. One reader runs through the whole stage
// file, and its sticky state is judged once at the end: the version text and the area are kept
// only when every read succeeded.
void AreaData_BinFile::LoadBin(KalvretByteReader& r, const KalvretScriptNameList& names)
{
    // No section offset is stored or looked up: each section starts where the one before left the
    // reader, so this order is the file's layout.
    GeometoryData_.LoadBin(r);
    ObjListData_.LoadBin(r, names);
    RouteListData_.LoadBin(r, names);
}

void AreaData_BinFile::Clear()
{
    GeometoryData_.Clear();
    RouteListData_.Clear();
    ObjListData_.Clear();
}

void KalvretData_OLVBinFile::LoadFile(const std::string& FileName)
{
    std::vector<PxUint8> list, stage;
    const bool haveList = KalvretReadSystemFile(KalvretScriptListName(FileName), list);
    const bool haveStage = KalvretReadSystemFile(FileName, stage);
    LoadBytes(FileName, haveList ? &list : nullptr, haveStage ? &stage : nullptr);
}

void KalvretData_OLVBinFile::LoadBytes(const std::string& FileName, const std::vector<PxUint8>* list,
                                       const std::vector<PxUint8>* stage)
{
    if (list) {
        KalvretByteReader r(list->data(), list->size());
        if (!KalvretReadScriptNames(r, ScriptNames_)) {
            KALVRET_LOG("%s : the script-name list ends early; no scripts are named", KalvretScriptListName(FileName).c_str());
        }
    }
    if (!stage) return;
    KalvretByteReader r(stage->data(), stage->size());
    r.Skip(1);
    std::string version = r.Text(4);
    if (r.Ok()) AreaData_.LoadBin(r, ScriptNames_);
    // A bad number clears Ok() too, so it is tested first; the other way round it would be logged
    // as a short file.
    if (r.BadNumber()) {
        KALVRET_LOG("%s : a curve of the stage file has a point or a length that is no finite number; loaded as an "
                    "empty stage",
                    FileName.c_str());
    } else if (!r.Ok()) {
        KALVRET_LOG("%s : the stage file ends early at byte %zu; loaded as an empty stage", FileName.c_str(),
                    stage->size());
    }
    if (!r.Ok()) {
        VerStr_.clear();
        AreaData_.Clear();
        return;
    }
    VerStr_ = version;
}
