// One level object record of a stage file: ID, type and its move paths.
#pragma once
#include "ObjectMovePath.h"

class ObjectData_BinFile : public IObjectData {
public:
    void LoadBin(KalvretByteReader& r, const KalvretScriptNameList& names);
    PxSint32 GetType() const override { return Type_; }
    PxSint32 GetID() const override { return ID_; }
    const IObjectMovePath* GetMovePath(PxUint32 i) const override
    {
        return i < MovePathList_.size() ? &MovePathList_[i] : nullptr;
    }
    PxUint32 GetMovePathNum() const override { return PxUint32(MovePathList_.size()); }

    // Builders for tools and tests.
    void Set(PxSint32 ID, PxSint32 Type)
    {
        ID_ = ID;
        Type_ = Type;
    }
    ObjectMovePath_BinFile& AddMovePath() { return MovePathList_.emplace_back(); }

private:
    PxSint32 Type_ = 0;
    PxSint32 ID_ = 0;
    std::vector<ObjectMovePath_BinFile> MovePathList_;
};
