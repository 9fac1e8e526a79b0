// What the effect-data fuzz targets share: a trap on a broken promise, the
// runtime heap's bytes in use, an 8-byte aligned copy of the input, and the
// play of effect data with a fixed resource pack.
#pragma once

#include "FnkTrunk.h"
#include "QmkHeap.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace fnkfuzz {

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

// The bytes in 8-byte aligned words with room after them.
inline std::vector<uint64_t> Aligned(const void* data, size_t size)
{
    std::vector<uint64_t> words(size / 8 + 2, 0);
    std::memcpy(words.data(), data, size);
    return words;
}

// A resource pack's bytes, aligned as the effect data reads them.
struct Pack {
    explicit Pack(const std::vector<uint8_t>& bytes) : words(Aligned(bytes.data(), bytes.size())), size(QmUint32(bytes.size())) {}
    std::vector<uint64_t> words;
    QmUint32 size = 0;
};

// Effect data the reader accepts, with a private copy of the pack attached:
// up to two trunks, each played for at most 16 frames (the fifth at rate 0).
// Afterwards every runtime-heap byte the play took must be back.
inline void PlayWithPack(const uint8_t* data, size_t size, const Pack& fixed)
{
    const size_t heapBefore = HeapInUse();
    {
        std::vector<uint64_t> image = Aligned(data, size);
        std::vector<uint64_t> pack = fixed.words;
        FnkDataInst inst(reinterpret_cast<QmChunk*>(image.data()), QmUint32(size), 0, 0);
        if (inst.GetErrorCode() == FNK_ERR_NONE && inst.GetTrunkDataNum() > 0 &&
            inst.AttachResource(reinterpret_cast<QmChunk*>(pack.data()), fixed.size) == 1) {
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
