// KalvretData_OLVBinFile: one stage file (".olvbin") and its script-name
// list, read whole into the readers' own records. A list or stage file that
// cannot be read, or whose bytes end early, loads empty with a log line.
// Stage file: byte 0 unused, bytes 1..4 the version text, from byte 5 the
// geometry, object and route sections, packed little-endian.
#pragma once
#include "Geometory/GeometoryData.h"
#include "Object/ObjectListData.h"
#include "RouteListData.h"

class AreaData_BinFile : public IAreaData {
public:
    void LoadBin(KalvretByteReader& r, const KalvretScriptNameList& names);
    IGeometoryData* GetGeometoryData() override { return &GeometoryData_; }
    IRouteListData* GetRouteListData() override { return &RouteListData_; }
    IObjectListData* GetObjectListData() override { return &ObjListData_; }
    GeometoryData_BinFile& Geometory() { return GeometoryData_; }
    RouteListData_BinFile& Routes() { return RouteListData_; }
    ObjectListData_BinFile& Objects() { return ObjListData_; }
    void Clear();

private:
    GeometoryData_BinFile  GeometoryData_;
    RouteListData_BinFile  RouteListData_;
    ObjectListData_BinFile ObjListData_;
};

class KalvretData_OLVBinFile : public IKalvretData {
public:
    static constexpr size_t kAreaOffset = 5;

    // Reads FileName's script-name list, then FileName, from the system drive.
    void LoadFile(const std::string& FileName);
    // The same over bytes in memory (tools, tests, the fuzz entry); either
    // may be null for a file that could not be read. Names shows in log lines.
    void LoadBytes(const std::string& FileName, const std::vector<PxUint8>* list, const std::vector<PxUint8>* stage);

    const char* GetVersionString() const override { return VerStr_.c_str(); }
    IAreaData* GetAreaData() override { return &AreaData_; }
    AreaData_BinFile& Area() { return AreaData_; }
    const KalvretScriptNameList& GetScriptNames() const { return ScriptNames_; }

private:
    std::string           VerStr_;
    AreaData_BinFile      AreaData_;
    KalvretScriptNameList ScriptNames_;
};
