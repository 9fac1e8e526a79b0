// Geometry blocks of a stage file: placed model blocks, loaded and kept.
#pragma once
#include "KalvretDataInterface.h"

#include <vector>

class KalvretByteReader;

class GeometoryData_BinFile : public IGeometoryData {
public:
    void LoadBin(KalvretByteReader& r);
    const BlockData* GetBlockData(PxUint32 i) const override { return i < BlockList_.size() ? &BlockList_[i] : nullptr; }
    PxUint32 GetBlockDataNum() const override { return PxUint32(BlockList_.size()); }
    void Clear() { BlockList_.clear(); }

private:
    std::vector<BlockData> BlockList_;
};
