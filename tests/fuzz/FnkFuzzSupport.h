// What the effect-data fuzz targets share: a trap on a broken promise, the
// runtime heap's bytes in use, an 8-byte aligned copy of the input in a block
// of exactly its size, and the play of effect data with a fixed resource pack.
#pragma once

#include "FuzzExact.h"
#include "FnkTrunk.h"
#include "QmkHeap.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace fnkfuzz {

using fuzzsupport::Exact;

inline void Check(bool ok)
{
    if (!ok) __builtin_trap();
}

// Bytes in use on the runtime heap (failed allocations leave it alone).
inline size_t HeapInUse()
{
    QmkHeapStatus st{};
    _qmkHeapGetGlobal()->GetStatus(&st);
    return st.use;
}

// A resource pack's bytes, copied afresh for every play.
struct Pack {
    explicit Pack(const std::vector<uint8_t>& b) : bytes(b) {}
    std::vector<uint8_t> bytes;
};

// Effect data the reader accepts, with a private copy of the pack attached:
// up to two trunks, each played for at most 16 frames (the fifth at rate 0).
// Afterwards every runtime-heap byte the play took must be back.
inline void PlayWithPack(const uint8_t* data, size_t size, const Pack& fixed)
{
    const size_t heapBefore = HeapInUse();
    {
        const Exact image(data, size);
        const Exact pack(fixed.bytes);
        FnkDataInst inst(image.As<QmChunk>(), QmUint32(size), 0, 0);
        if (inst.GetErrorCode() == FNK_ERR_NONE && inst.GetTrunkDataNum() > 0 &&
            inst.AttachResource(pack.As<QmChunk>(), QmUint32(pack.Size())) == 1) {
            for (QmUint32 t = 0; t < inst.GetTrunkDataNum() && t < 2; ++t) {
                FnkTrunk trunk(1.0f);
                if (!trunk.Start(&inst, t, nullptr, nullptr, nullptr)) continue;
                for (int f = 0; f < 16 && !trunk.CheckFinish(); ++f) {
                    trunk.ServerExec(f == 4 ? 0.0f : 1.0f);
                    trunk.ServerDraw();
                    trunk.ServerPostExec();
                }
            }
        }
    }
    Check(HeapInUse() == heapBefore);
}

}  // namespace fnkfuzz
