// Sound manager: the sound-effect packs (cue sheets in the sound library's
// heap, one per slot) and the ADX pack held in memory.
#include "sound/SoundMgr.h"
#include "sound/SoundMgr_local.h"
#include "PxChunk.h"
#include "PxFile.h"
#include "SysUtil.h"
#include "Teskel.h"

#include <cstdlib>
#include <cstring>

namespace {

PxBool PackFailed(const char* drive, const char* file, const char* why)
{
    PxErrorPrint("CSoundMgr::SeEntryPack : %s%s %s", drive ? drive : "", file ? file : "", why);
    return PX_FALSE;
}

}  // namespace

// The pack is one chunk whose header says where its cue sheet lies; the
// sound library reads it in place, so the chunk must lie inside the file.
PxChunk* SoundMgr_PackChunk(void* data, PxUint32 size)
{
    if (!data || size < PX_CHUNK_HEADER_SIZE) return nullptr;
    auto* chunk = static_cast<PxChunk*>(data);
    const PxUint32 head = chunk->GetHeadSize();
    if (head < PX_CHUNK_HEADER_SIZE || head > size || chunk->GetSize() > size - head) return nullptr;
    return chunk;
}

PxBool CSoundMgr::SeEntryPack(const char* drive, const char* file, PxSint32 bank)
{
    const PxUint32 bankNo = PxUint32(bank);
    if (!SND_CHECK((unsigned)bankNo < AU_BANK_NUM_MAX)) return PX_FALSE;
    if (!SND_CHECK(m_cbcData[bankNo] == NULL)) return PX_FALSE;
    if (!drive || !IsDataTreeName(file)) return PackFailed(drive, file, "is not a name in the data tree");

    PxFile pack(drive, file);
    if (pack.CheckError() || !pack.ReadSizeSynch()) return PackFailed(drive, file, "cannot be opened");
    // The middleware reads whole sectors: the block takes the size in
    // sectors, the chunk must fit the exact size.
    const PxUint32 size = pack.GetSizeByte();
    if (size < PX_CHUNK_HEADER_SIZE) return PackFailed(drive, file, "is too short");
    void* data = TkSeHeapAlloc(pack.GetSize());
    if (!data) return PackFailed(drive, file, "does not fit the sound-effect heap");
    if (!pack.ReadSynch(data, 0, 0) || pack.CheckError()) {
        TkSeHeapFree(data);
        return PackFailed(drive, file, "cannot be read");
    }
    PxChunk* chunk = SoundMgr_PackChunk(data, size);
    if (!chunk) {
        TkSeHeapFree(data);
        return PackFailed(drive, file, "is not a pack");
    }
    const PxUint32 handle = TkSeUnitEntry(chunk);
    if (handle == 0) {
        TkSeHeapFree(data);
        return PackFailed(drive, file, "was refused by the sound library");
    }
    m_cbcData[bankNo] = chunk;
    m_auSeHandle[bankNo] = handle;
    return PX_TRUE;
}

PxBool CSoundMgr::SeIsEntryPack(PxSint32 bank) const
{
    return PxUint32(bank) < AU_BANK_NUM_MAX && m_cbcData[bank] != nullptr;
}

void CSoundMgr::SeFreePack(PxSint32 bank)
{
    const PxUint32 bankNo = PxUint32(bank);
    if (!SND_CHECK((unsigned)bankNo < AU_BANK_NUM_MAX)) return;
    if (!m_cbcData[bankNo]) return;
    TkSeUnitDestruct(m_auSeHandle[bankNo]);
    TkSeHeapFree(m_cbcData[bankNo]);
    m_cbcData[bankNo] = nullptr;
    m_auSeHandle[bankNo] = 0;
}

void CSoundMgr::SeFreePackAll()
{
    for (PxUint32 bank = 0; bank < AU_BANK_NUM_MAX; ++bank) SeFreePack(PxSint32(bank));
}

void CSoundMgr::AcxEntryPack(const char* path)
{
    AcxFreePack();
    if (!IsDataTreeName(path)) {
        PxErrorPrint("CSoundMgr::AcxEntryPack : %s is not a name in the data tree", path ? path : "");
        return;
    }
    size_t size = 0;
    void* block = ReadFileHeap("se+", path, &size);
    if (!block) {
        PxErrorPrint("CSoundMgr::AcxEntryPack : se+%s cannot be read", path);
        return;
    }
    m_acxData = new char[size ? size : 1];
    std::memcpy(m_acxData, block, size);
    std::free(block);
}

void CSoundMgr::AcxFreePack()
{
    delete[] m_acxData;
    m_acxData = nullptr;
}
