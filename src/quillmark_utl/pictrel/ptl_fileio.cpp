// Data-block readers: header check on attach, bounded reads of the payload.
#include "ptl_fileio.h"

#include <cstring>

namespace Pictrel {

// Opens a block of bytes and hands out its payload through one moving read position. Attach
// validates the header through ReadEx, which keeps a raw position of its own, and then points the
// shared buffer at the payload. The typed readers go through ReadItems to Read, the one place
// where payload bytes are copied and the position advances. Strings are built from those same
// readers, so a failed read can leave the position partway through an item.
const char dblkhead[5] = "DBLK";
const char stringhead[3] = "S>";

// ---- CCustomDataBlock ---------------------------------------------------------

PtBool CCustomDataBlock::SetHeader(const char* type)
{
    if (!type || std::strlen(type) > 4) return false;
    // Clearing all five bytes first pads a short type with zeros and keeps the terminator: "AB" is
    // stored as two letters and three zeros.
    std::memset(m_cHeader, 0, sizeof m_cHeader);
    std::memcpy(m_cHeader, type, std::strlen(type));
    return true;
}

PtBool CCustomDataBlock::GetHeader(char* out) const
{
    std::memcpy(out, m_cHeader, sizeof m_cHeader);
    return true;
}

PtInt CCustomDataBlock::GetRemaining() const
{
    // A negative read size also ends here, since position 0 is already past it.
    if (!m_bOpen || m_iPosition >= m_iReadSize) return 0;
    return m_iReadSize - m_iPosition;
}

PtBool CCustomDataBlock::CanHold(PtInt count, PtInt minBytes) const
{
    if (count < 0) return false;
    // The product is taken in 64 bits, so a large count cannot wrap round to a small one.
    return int64_t(count) * minBytes <= GetRemaining();
}

size_t CCustomDataBlock::Read(void* dst, size_t size, size_t count)
{
    if (!m_bOpen || !m_pBuffer || size == 0) return 0;
    const size_t left = size_t(GetRemaining());
    if (left == 0) return 0;
    // Dividing instead of multiplying keeps size * count from overflowing. With 10 bytes left, 3
    // items of 4 exceed 10 / 4 = 2, so all 10 bytes are copied, the position reaches the end and 2
    // is returned.
    const size_t bytes = count > left / size ? left : size * count;
    std::memcpy(dst, m_pBuffer + m_iPosition, bytes);
    m_iPosition += PtInt(bytes);
    return bytes / size;
}

namespace {

template <class T> PtBool ReadItems(CCustomDataBlock* block, T* dst, PtInt n)
{
    // A negative n would turn into a huge size_t. Zero items succeed, even at the end of the
    // payload.
    if (n < 0) return false;
    return block->Read(dst, sizeof(T), size_t(n)) == size_t(n);
}

}  // namespace

PtBool CCustomDataBlock::ReadChar(char* dst, PtInt n) { return ReadItems(this, dst, n); }
PtBool CCustomDataBlock::ReadInt(PtInt* dst, PtInt n) { return ReadItems(this, dst, n); }
PtBool CCustomDataBlock::ReadFloat(PtFloat* dst, PtInt n) { return ReadItems(this, dst, n); }
PtBool CCustomDataBlock::ReadUShort(PtUShort* dst, PtInt n) { return ReadItems(this, dst, n); }
PtBool CCustomDataBlock::ReadColor(TCOLOR* dst, PtInt n) { return ReadItems(this, dst, n); }
PtBool CCustomDataBlock::ReadPointf(TPOINTF* dst, PtInt n) { return ReadItems(this, dst, n); }
PtBool CCustomDataBlock::ReadPointi(TPOINTI* dst, PtInt n) { return ReadItems(this, dst, n); }

PtBool CCustomDataBlock::ReadString(char* buf, PtInt max)
{
    if (!buf || max <= 0) return false;
    std::memset(buf, 0, size_t(max));
    char marker[2];
    PtUShort length = 0;
    if (!ReadChar(marker, 2) || std::memcmp(marker, stringhead, 2) != 0) return false;
    if (!ReadUShort(&length)) return false;
    if (length == 0) return true;
    // The characters stay unread, so the position is left just behind the length. With max 8, a
    // length of 7 fits and 8 fails.
    if (PtInt(length) >= max) return false;   // no room for the terminator
    return ReadChar(buf, length);
}

// Overwrites *out without releasing it, so the caller must not leave an owned array there.
PtBool CCustomDataBlock::ReadStringAlloc(char** out)
{
    char marker[2];
    PtUShort length = 0;
    if (!ReadChar(marker, 2) || std::memcmp(marker, stringhead, 2) != 0) return false;
    if (!ReadUShort(&length)) return false;
    if (length == 0) return true;
    // Zero-filled, so a text cut short by the end of the payload is still terminated. The array is
    // handed over in that case too, and the caller has to delete it although the result is false.
    char* text = new char[size_t(length) + 1]();
    const PtBool ok = ReadChar(text, length);
    text[length] = '\0';
    *out = text;
    return ok;
}

PtInt CCustomDataBlock::Seek(long offset)
{
    const PtInt end = m_iBlockSize < 0 ? 0 : m_iBlockSize;
    // Compared as long before narrowing, so an offset beyond the PtInt range clamps too. In a
    // 40-byte block, 50 gives 40 and -1 gives 0.
    m_iPosition = offset < 0 ? 0 : offset > end ? end : PtInt(offset);
    return m_iPosition;
}

// ---- CDirectDataBlock ----------------------------------------------------------

size_t CDirectDataBlock::ReadEx(void* dst, size_t size, size_t count)
{
    if (!m_pAttach || size == 0 || m_uRawPos >= m_uAttached) return 0;
    const size_t left = m_uAttached - m_uRawPos;
    const size_t bytes = count > left / size ? left : size * count;
    std::memcpy(dst, m_pAttach + m_uRawPos, bytes);
    m_uRawPos += bytes;
    return bytes / size;
}

PtBool CDirectDataBlock::Attach(const void* p, size_t bytes)
{
    // Resets the raw position, without which a second Attach would not read its header from the
    // start.
    Detach();
    if (!p) return false;
    m_pAttach = static_cast<const PtByte*>(p);
    m_uAttached = bytes;
    m_pBuffer = m_pAttach;
    m_bOpen = true;

    PtDiskBlockHeader head;
    if (ReadEx(&head, sizeof head, 1) != 1 || std::memcmp(head.magic, dblkhead, 4) != 0) {
        Detach();
        return false;
    }
    std::memcpy(m_cHeader, head.type, 4);
    m_cHeader[4] = '\0';
    m_iVersion = head.version;
    // A negative size passes here and then fails every read, as stored blocks expect.
    if (head.size > kPtBlockPayloadMax || (head.size > 0 && size_t(head.size) > bytes - sizeof head)) {
        // The subtraction in the size test cannot wrap, because a whole 16-byte header has been
        // read by then. With 40 bytes attached, the largest size accepted is 24.
        Detach();
        return false;
    }
    m_iMode = 1;
    m_iPosition = 0;
    m_iReadSize = head.size;
    m_iBlockSize = head.size;
    // From here position 0 means the first payload byte, while ReadEx still counts from the attach
    // point.
    m_pBuffer = m_pAttach + sizeof head;
    return true;
}

void CDirectDataBlock::Detach()
{
    std::memset(m_cHeader, 0, sizeof m_cHeader);
    m_iVersion = 0;
    m_pBuffer = nullptr;
    m_iBlockSize = m_iReadSize = m_iPosition = m_iMode = 0;
    m_bOpen = false;
    m_pAttach = nullptr;
    m_uAttached = m_uRawPos = 0;
}

// ---- CDataBlock ------------------------------------------------------------------

PtBool CDataBlock::Initialize(PtInt size, PtBool fillzero, PtInt mode)
{
    // Runs before the size check, so a negative size also leaves the block closed and empty.
    Free();
    if (size < 0) return false;
    // Size 0 opens the block without a buffer, and Read then returns 0.
    m_pOwned.reset(size > 0 ? new PtByte[size_t(size)] : nullptr);
    if (fillzero && size > 0) std::memset(m_pOwned.get(), 0, size_t(size));
    m_pBuffer = m_pOwned.get();
    m_iMode = mode;
    m_iPosition = 0;
    m_iBlockSize = size;
    m_iReadSize = size;   // reads see the owned bytes
    m_bOpen = true;
    return true;
}

PtBool CDataBlock::Free()
{
    // The type and version are not reset by Free, so values set before Initialize stay in place.
    if (!m_bOpen) return false;
    m_pOwned.reset();
    m_pBuffer = nullptr;
    m_iBlockSize = m_iReadSize = m_iPosition = m_iMode = 0;
    m_bOpen = false;
    return true;
}

}  // namespace Pictrel
