// The level objects of a stage file, in file order.
#pragma once
#include "ObjectData.h"

// Keeps the object records by value in one vector, filled by LoadBin or AddObject; pointers and
// references to them may dangle once another object is added, and do after Clear.
class ObjectListData_BinFile : public IObjectListData {
public:
    void LoadBin(KalvretByteReader& r, const KalvretScriptNameList& names);
    const IObjectData* GetObjectData(PxUint32 i) const override { return i < ObjDataList_.size() ? &ObjDataList_[i] : nullptr; }
    PxUint32 GetObjectDataNum() const override { return PxUint32(ObjDataList_.size()); }
    ObjectData_BinFile& AddObject() { return ObjDataList_.emplace_back(); }
    void Clear() { ObjDataList_.clear(); }

private:
    std::vector<ObjectData_BinFile> ObjDataList_;
};
