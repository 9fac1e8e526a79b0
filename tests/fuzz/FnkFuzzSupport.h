// What the effect-data fuzz targets share: a trap on a broken promise, the
// runtime heap's bytes in use, an 8-byte aligned copy of the input in a block
// of exactly its size, and the play of effect data with a fixed resource pack.
#pragma once

#include "FnkTrunk.h"
#include "QmkHeap.h"

#include <cstdint>
#include <cstring>
#include <new>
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

// A copy of bytes in a block of exactly their size, 8-byte aligned as the
// effect data reads them: a read one byte past the end is a read past the
// block, which AddressSanitizer reports.
class Exact {
public:
    Exact(const void* data, size_t size)
        : _p(static_cast<uint8_t*>(::operator new(size, std::align_val_t{8}))), _size(size)
    {
        if (size) std::memcpy(_p, data, size);
    }
    explicit Exact(const std::vector<uint8_t>& bytes) : Exact(bytes.data(), bytes.size()) {}
    Exact(const Exact& other) : Exact(other._p, other._size) {}
    Exact& operator=(const Exact&) = delete;
    ~Exact() { ::operator delete(_p, std::align_val_t{8}); }

    uint8_t* Data() const { return _p; }
    size_t   Size() const { return _size; }
    QmChunk* Chunk() const { return reinterpret_cast<QmChunk*>(_p); }
    bool operator==(const Exact& other) const
    {
        return _size == other._size && (_size == 0 || std::memcmp(_p, other._p, _size) == 0);
    }

private:
    uint8_t* _p;
    size_t   _size;
};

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
        FnkDataInst inst(image.Chunk(), QmUint32(size), 0, 0);
        if (inst.GetErrorCode() == FNK_ERR_NONE && inst.GetTrunkDataNum() > 0 &&
            inst.AttachResource(pack.Chunk(), QmUint32(pack.Size())) == 1) {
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
