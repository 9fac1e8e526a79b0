// Chunk images: bounded walks and main records translated once per image.
#include "Node/qnBinChunk.h"
#include "Light/qnLight.h"
#include "Node/qnObjectLoader.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

static_assert(sizeof(QNS_LIGHTPTR) == 16 && offsetof(QNS_LIGHTPTR, pLight) == 8);

namespace {

// One translated record: its native block and where the record lies in it
// (null: the record was bad).
struct Translation {
    std::vector<Uint64> block;
    void*               rec = nullptr;
};
// Translations of one image, by kind and offset, with the fingerprint of the
// bytes they were made from.
struct Kept {
    using Blocks = std::map<std::pair<Uint32, Uint32>, Translation>;
    Uint32              size;
    Uint64              print;
    Blocks              blocks;
    // Translations of bytes no longer there: never answered again, kept (their
    // records may still be held) until the image is released.
    std::vector<Blocks> retired;
};

// A 64-bit fingerprint of the image's bytes, 32 at a time in four
// independent lanes: an image freed without a release and another one loaded
// at its address is told apart.
Uint64 Fingerprint(const void* image, Uint32 size)
{
    const auto* b = static_cast<const Uint8*>(image);
    Uint64 lane[4] = {0x9E3779B97F4A7C15ull ^ size, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
    Uint32 at = 0;
    for (; size - at >= 32; at += 32) {
        Uint64 w[4];
        std::memcpy(w, b + at, 32);
        for (int i = 0; i < 4; ++i) {
            lane[i] = (lane[i] ^ w[i]) * 0xFF51AFD7ED558CCDull;
            lane[i] ^= lane[i] >> 32;
        }
    }
    Uint64 tail[4] = {};
    std::memcpy(tail, b + at, size - at);
    Uint64 h = 0;
    for (int i = 0; i < 4; ++i) {
        h = (h ^ lane[i] ^ tail[i]) * 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 29;
    }
    return h;
}

std::map<const void*, Kept>& KeptImages()
{
    static std::map<const void*, Kept> s_kept;   // game thread only
    return s_kept;
}

template <class T> T Read(const void* image, Uint64 at)
{
    T v;
    std::memcpy(&v, static_cast<const Uint8*>(image) + at, sizeof(T));
    return v;
}

using LoadFn = Uint32 (*)(void*, Uint32, void*, Uint32, Uint32, void**);

template <class T, Uint32 (*F)(void*, Uint32, void*, Uint32, Uint32, T**)>
Uint32 LoadAs(void* dst, Uint32 dstSize, void* image, Uint32 imageSize, Uint32 off, void** out)
{
    T* rec = nullptr;
    const Uint32 n = F(dst, dstSize, image, imageSize, off, out ? &rec : nullptr);
    if (out) *out = rec;
    return n;
}

LoadFn LoaderOf(Uint32 kind)
{
    switch (kind) {
    case qnBinTag('Q', 'H', 'O', 'B'): return &LoadAs<QNS_OBJECT, qnLoadObjectImage>;
    case qnBinTag('Q', 'H', 'T', 'L'): return &LoadAs<QNS_TEXFILELIST, qnLoadTexFileListImage>;
    case qnBinTag('Q', 'H', 'M', 'O'):
    case qnBinTag('Q', 'H', 'M', 'M'):
    case qnBinTag('Q', 'H', 'M', 'A'):
    case qnBinTag('Q', 'H', 'M', 'C'):
    case qnBinTag('Q', 'H', 'M', 'L'): return &LoadAs<QNS_MOTION, qnLoadMotionImage>;
    case qnBinTag('Q', 'H', 'M', 'T'): return &LoadAs<QNS_MORPHTARGETLIST, qnLoadMorphTargetListImage>;
    case qnBinTag('Q', 'H', 'Q', 'N'): return &LoadAs<QNS_NODENAMELIST, qnLoadNodeNameListImage>;
    default: return nullptr;
    }
}

// A typed pointer ("QHCA", "QHLI"): {type, offset of a pointer-free record}.
bool TypedPointer(Uint32 kind, Uint8* data, Uint32 dataSize, Uint32 off, std::vector<Uint64>& block)
{
    if (off % 4 || Uint64(off) + 8 > dataSize) return false;
    const Uint32 type = Read<Uint32>(data, off), rec = Read<Uint32>(data, Uint64(off) + 4);
    const Uint32 recSize = kind == qnBinTag('Q', 'H', 'C', 'A') ? qnBinCameraRecordSize(type)
                                                                 : ((type & ~QNF_LIGHTTYPE_MASK) ? 0 : qnEstimateLightBufferSize(type));
    if (recSize == 0 || rec == 0 || rec % 4 || Uint64(rec) + recSize > dataSize) return false;
    // A camera pointer has the light pointer's layout: a type, then the record.
    block.assign(sizeof(QNS_LIGHTPTR) / 8, 0);
    auto* p = reinterpret_cast<QNS_LIGHTPTR*>(block.data());
    p->fType = type;
    p->pLight = data + rec;
    return true;
}

}  // namespace

Sint32 qnBinReadChunks(const void* image, Uint32 size, QNS_BINCNK_ENTRY* out, Sint32 max, Uint32* dataOfs)
{
    if (!image || size < sizeof(QNS_BINCNK_FILEHEADER)) return -1;
    const auto h = Read<QNS_BINCNK_FILEHEADER>(image, 0);
    if (h.Id != QNBIN_TAG_QHIF || h.OfsData < Sint32(sizeof(QNS_BINCNK_FILEHEADER)) || Uint32(h.OfsData) >= size ||
        h.OfsData % 4) {
        return -1;
    }
    const Uint64 data = Uint32(h.OfsData);
    if (dataOfs) *dataOfs = Uint32(data);
    Uint64 at = data;
    Sint32 n = 0;
    for (Sint32 i = 0; i < h.nChunk; ++i) {
        if (at + sizeof(QNS_BINCNK_DATAHEADER) > size) return -1;
        const auto c = Read<QNS_BINCNK_DATAHEADER>(image, at);
        if (c.Id == QNBIN_TAG_QEND) break;
        if (c.Id == QNBIN_TAG_QOF0) {   // the offset list, not a data chunk
            if (c.OfsNextId < 0) return -1;
            at += 8 + Uint64(Uint32(c.OfsNextId));
            continue;
        }
        if (c.OfsMainData < 0 || data + Uint32(c.OfsMainData) >= size) return -1;
        if (out && n < max) out[n] = {c.Id, Uint32(c.OfsMainData)};
        ++n;
        if (c.OfsNextId < 0) return -1;
        at += 8 + Uint64(Uint32(c.OfsNextId));
    }
    return n;
}

Uint32 qnBinGetResourceSize(const void* image, Uint32 size)
{
    Uint64 at = 0;
    while (image && at + 16 <= size) {
        if (Read<Uint32>(image, at) == QNBIN_TAG_QEND) return Uint32(at + 16);
        const Sint32 next = Read<Sint32>(image, at + 4);
        if (next < 0) return 0;
        at += 8 + Uint64(Uint32(next));
    }
    return 0;
}

void* qnBinGetRecord(void* image, Uint32 size, Uint32 kind, Uint32 ofsMainData)
{
    Uint32 dataOfs = 0;
    if (qnBinReadChunks(image, size, nullptr, 0, &dataOfs) < 0 || ofsMainData >= size - dataOfs) return nullptr;
    const Uint64 print = Fingerprint(image, size);
    auto [it, fresh] = KeptImages().try_emplace(image);
    Kept& kept = it->second;
    if (fresh || kept.size != size || kept.print != print) {   // a different image now lives here
        if (!kept.blocks.empty()) kept.retired.push_back(std::move(kept.blocks));
        kept.blocks.clear();
        kept.size = size;
        kept.print = print;
    }
    const auto key = std::make_pair(kind, ofsMainData);
    auto found = kept.blocks.find(key);
    if (found != kept.blocks.end()) return found->second.rec;
    Translation& t = kept.blocks[key];
    Uint8* data = static_cast<Uint8*>(image) + dataOfs;
    const Uint32 dataSize = size - dataOfs;
    if (kind == qnBinTag('Q', 'H', 'C', 'A') || kind == qnBinTag('Q', 'H', 'L', 'I')) {
        if (TypedPointer(kind, data, dataSize, ofsMainData, t.block)) t.rec = t.block.data();
        return t.rec;
    }
    const LoadFn load = LoaderOf(kind);
    const Uint32 need = load ? load(nullptr, 0, data, dataSize, ofsMainData, nullptr) : 0;
    if (need == 0) return nullptr;
    t.block.assign((need + 7) / 8, 0);
    void* rec = nullptr;
    if (load(t.block.data(), need, data, dataSize, ofsMainData, &rec) != need || !rec) {
        t.block.clear();
        return nullptr;
    }
    t.rec = rec;
    return rec;
}

void qnBinReleaseImage(const void* image) { KeptImages().erase(image); }
Sint32 qnBinGetKeptImageCount() { return Sint32(KeptImages().size()); }
