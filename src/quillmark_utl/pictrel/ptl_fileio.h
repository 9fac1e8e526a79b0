// Data blocks: a 16-byte "DBLK" header and a payload, and the readers that
// walk a payload. Every read is bounded by the payload, which is itself
// bounded by the bytes the caller actually holds; a short read copies what is
// left, stops at the end and reports failure. The library never writes blocks.
#pragma once
#include "ptl_format.h"

#include <cstddef>
#include <memory>

namespace Pictrel {

extern const char dblkhead[5];     // "DBLK"
extern const char stringhead[3];   // "S>"

class CCustomDataBlock {
public:
    CCustomDataBlock() = default;
    virtual ~CCustomDataBlock() = default;
    CCustomDataBlock(const CCustomDataBlock&) = delete;
    CCustomDataBlock& operator=(const CCustomDataBlock&) = delete;

    PtBool SetHeader(const char* type);   // false for more than 4 characters
    PtBool GetHeader(char* out) const;    // out: 5 bytes, the type and its terminator
    void   SetVersion(PtUInt version) { m_iVersion = version; }
    PtUInt GetVersion() const { return m_iVersion; }

    // Copies up to size × count bytes from the read position (fewer at the end
    // of the readable bytes) and returns the number of whole items copied.
    size_t Read(void* dst, size_t size, size_t count);
    // n consecutive items; true only when all n were read.
    PtBool ReadChar(char* dst, PtInt n = 1);
    PtBool ReadInt(PtInt* dst, PtInt n = 1);
    PtBool ReadFloat(PtFloat* dst, PtInt n = 1);
    PtBool ReadUShort(PtUShort* dst, PtInt n = 1);
    PtBool ReadColor(TCOLOR* dst, PtInt n = 1);
    PtBool ReadPointf(TPOINTF* dst, PtInt n = 1);
    PtBool ReadPointi(TPOINTI* dst, PtInt n = 1);
    // One string into buf (max bytes, cleared first, always terminated); a
    // string of max bytes or more fails and leaves buf cleared.
    PtBool ReadString(char* buf, PtInt max);
    // One string into a new[]-allocated, terminated array owned by the caller
    // (release with delete[]); an empty string leaves *out unchanged.
    PtBool ReadStringAlloc(char** out);

    PtBool IsOpen() const { return m_bOpen; }
    PtBool IsEof() const { return m_iPosition >= m_iBlockSize; }
    // Clamped to 0..block size (the whole long range); returns the new position.
    PtInt Seek(long offset);
    PtInt GetPosition() const { return m_iPosition; }
    const void* GetBuffer() const { return m_pBuffer; }
    PtInt GetBlockSize() const { return m_iBlockSize; }
    PtInt GetReadSize() const { return m_iReadSize; }
    // Readable bytes from the position on (0 when closed or past the end).
    PtInt GetRemaining() const;
    // Whether count items of at least minBytes each can still be in the block.
    PtBool CanHold(PtInt count, PtInt minBytes) const;

protected:
    char          m_cHeader[5] = {};
    PtUInt        m_iVersion = 0;
    const PtByte* m_pBuffer = nullptr;   // first payload byte
    PtInt         m_iBlockSize = 0;
    PtInt         m_iReadSize = 0;
    PtInt         m_iPosition = 0;       // relative to the payload
    PtInt         m_iMode = 0;           // 1 for an attached block
    PtBool        m_bOpen = false;
};

// A reader over memory the caller owns and keeps alive; it never frees it.
class CDirectDataBlock : public CCustomDataBlock {
public:
    // p holds `bytes` readable bytes: a 16-byte header whose magic is "DBLK"
    // and whose payload size (at most 16,777,216) fits in what follows it.
    PtBool Attach(const void* p, size_t bytes);
    // Raw read from the attached bytes, bounded by them; used for the header.
    size_t ReadEx(void* dst, size_t size, size_t count);
    void   Detach();

private:
    size_t m_uAttached = 0;   // bytes the caller holds at the buffer
    size_t m_uRawPos = 0;     // raw read position from the attach point
    const PtByte* m_pAttach = nullptr;
};

// A block owning a buffer of its own.
class CDataBlock : public CCustomDataBlock {
public:
    ~CDataBlock() override { Free(); }
    // Frees any previous buffer, allocates size bytes (zeroed when fillzero),
    // opens the block with the mode at position 0; false for a negative size.
    PtBool Initialize(PtInt size, PtBool fillzero, PtInt mode);
    PtBool Free();   // false when not open

private:
    std::unique_ptr<PtByte[]> m_pOwned;
};

}  // namespace Pictrel
