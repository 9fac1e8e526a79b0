// Crop table: one crop list per picture, the "TEXC" loader and the lookups.
// A crop that is asked for and not found is the zero rectangle, so a face
// with a bad crop reference draws with texture coordinates 0 instead of failing.
#include "ptl_data.h"

#include <cstring>

namespace Pictrel {

// Loads a picture table from a memory block and answers lookups by position or by stored id.
// CTexCrops checks the block type, sizes its array and hands one reader to each CCropList in turn,
// so a list must consume exactly its own bytes for the next to start in the right place. Names and
// coordinates are copied out, so the source bytes are not needed once loading returns. Id lookups
// scan from the front and the first match wins.
const TCROPDATA s_DummyCrop = {0, 0, 0, 0};

// ---- CCropList ---------------------------------------------------------------------

CCropList::~CCropList() { Free(); }

void CCropList::Initialize(PtInt count)
{
    // Free also drops the texture name, so a name must be set after this call; the picture id is
    // left alone.
    Free();
    m_count = count > 0 ? count : 0;
    m_data.reset(m_count > 0 ? new TCROPINFO[size_t(m_count)]() : nullptr);
}

void CCropList::Free()
{
    m_data.reset();
    m_count = 0;
    SetTextureName(nullptr);
}

TCROPINFO* CCropList::GetCropInfo(PtInt number) const
{
    return (m_data && number >= 0 && number < m_count) ? &m_data[size_t(number)] : nullptr;
}

const TCROPDATA* CCropList::GetCrop(PtInt number) const
{
    const TCROPINFO* info = GetCropInfo(number);
    return info ? &info->crop : &s_DummyCrop;
}

const TCROPDATA* CCropList::GetCropFromID(PtInt id) const
{
    for (PtInt i = 0; i < m_count && m_data; ++i) {
        if (m_data[size_t(i)].cropid == id) return &m_data[size_t(i)].crop;
    }
    return &s_DummyCrop;
}

void CCropList::SetTextureName(const char* name)
{
    char* copy = nullptr;
    if (name) {
        const size_t n = std::strlen(name);
        // The copy is made before the old name is released, so name may point at the list's own
        // current text.
        copy = new char[n + 1];
        std::memcpy(copy, name, n + 1);
    }
    delete[] m_texname;
    m_texname = copy;
}

PtBool CCropList::ReadFromBlock(CCustomDataBlock* block)
{
    Free();
    PtUShort count = 0;
    if (!block->ReadUShort(&count) || !block->ReadInt(&m_id)) return false;
    // The name's string head and the crops must still fit.
    if (int64_t(count) * kPtMinCropBytes + PtInt(sizeof(PtDiskStringHead)) > block->GetRemaining()) return false;
    // Must come before the name is read, because it clears the name; m_id, read above, survives
    // it. For 3 crops the check above wants 3 * 20 + 4 = 64 bytes.
    Initialize(count);
    // m_texname is null here, so an empty string leaves it null and nothing is overwritten
    // unreleased.
    if (!block->ReadStringAlloc(&m_texname)) return false;
    for (PtInt i = 0; i < count; ++i) {
        PtDiskCrop disk;
        if (block->Read(&disk, sizeof disk, 1) != 1) return false;
        m_data[size_t(i)].cropid = disk.cropid;
        m_data[size_t(i)].crop = {disk.u1, disk.v1, disk.u2, disk.v2};
    }
    return true;
}

// ---- CTexCrops -----------------------------------------------------------------------

CTexCrops::CTexCrops(const void* block, size_t bytes) { LoadFromPointer(block, bytes); }

PtBool CTexCrops::LoadFromPointer(const void* block, size_t bytes)
{
    CDirectDataBlock reader;
    if (!reader.Attach(block, bytes)) return false;
    return ReadFromBlock(&reader);
}

void CTexCrops::Initialize(PtInt count)
{
    Free();
    m_count = count > 0 ? count : 0;
    m_data.reset(m_count > 0 ? new CCropList[size_t(m_count)]() : nullptr);
}

void CTexCrops::Free()
{
    m_data.reset();
    m_count = 0;
}

PtBool CTexCrops::ReadFromBlock(CCustomDataBlock* block)
{
    Free();
    char header[5];
    block->GetHeader(header);
    if (std::memcmp(header, "TEXC", 5) != 0) return false;
    PtUShort count = 0;
    // A picture takes at least 2 + 4 + 4 = 10 bytes, so a count of 5 with 49 bytes left is refused
    // before allocation.
    if (!block->ReadUShort(&count) || !block->CanHold(count, kPtMinPictureBytes)) return false;
    Initialize(count);
    for (PtInt i = 0; i < count; ++i) {
        // A failure keeps the lists read so far and the full count.
        if (!m_data[size_t(i)].ReadFromBlock(block)) return false;
    }
    return true;
}

CCropList* CTexCrops::GetCropList(PtInt number) const
{
    return (m_data && number >= 0 && number < m_count) ? &m_data[size_t(number)] : nullptr;
}

PtInt CTexCrops::GetTextureID(PtInt id) const
{
    for (PtInt i = 0; i < m_count && m_data; ++i) {
        if (m_data[size_t(i)].GetPictureID() == id) return i;
    }
    return -1;
}

// An unknown id becomes position -1, which GetCropList turns into null.
CCropList* CTexCrops::GetCropListFromID(PtInt id) const { return GetCropList(GetTextureID(id)); }

}  // namespace Pictrel
