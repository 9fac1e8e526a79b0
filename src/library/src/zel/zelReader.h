// A .zel file: the 8-byte header (magic BC CE DE, a free byte, the file
// size), then a body scrambled byte by byte with a keystream: the movie
// rectangle, frame rate and frame count as plain fixed-width values, then
// tag records to the end of the stream. The byte sources (file,
// memory, unscrambling) and the reading of the tag list into memory. Every
// field is read one by one into native records; nothing of the file is used
// in place, so no record of it has a layout of its own.
#pragma once
#include "cbRand.h"
#include "zelTag.h"

#include <cstdio>

namespace zel {

// The movie header record.
struct ZEL {
    u32   fileSize;
    SRECT movieSize;    // kept, not used by the player
    u16   frameRate;    // kept, not used: the host paces the frames
    u16   frameCount;   // reported to scripts as the total frame count
    TAG*  firstTag;     // valid only while the movie is being built
};

// The keystream seed shared with the writing tool. A setting: the host may
// change it before loading (every file then has to be written with it).
inline constexpr u32 c_zelKeySeedDefault = 0x2E7A656Cu;
u32  zel_GetKeySeed();
void zel_SetKeySeed(u32 seed);

class keyStream {
public:
    explicit keyStream(u32 seed) : m_rand(seed) {}
    u8 Next() { return u8(m_rand.get()); }   // the low byte of the next value

private:
    cbRand m_rand;
};

class Reader {
public:
    enum { TYPE_FILE = 1, TYPE_ZEL = 2, TYPE_MEMORY = 6 };
    explicit Reader(int type) : m_type(type) {}
    virtual ~Reader() = default;
    virtual int  Read(void* buffer, int count) { (void)buffer, (void)count; return 0; }
    virtual void Dealloc() {}
    // Bytes the source still holds, or -1 when it cannot tell.
    virtual long long Available() const { return -1; }

    int GetType() const { return m_type; }

    // A byte-wise bit reader over Read (the loader reads bits from tags instead).
    void     ResetBits() { m_bitpos = 8; }
    int      ReadBit();
    unsigned ReadBits(int n);
    unsigned GetBits(int n) { return ReadBits(n); }
    int      GetSBits(int n);
    void     GetRect(SRECT* rect);
    void     GoesPos(int n) { m_pos += n; }
    int      GetPos() const { return m_pos; }

protected:
    int m_type;
    u8  m_mybyte = 0;
    u8  m_bitpos = 8;   // bits of m_mybyte consumed; 8: none left
    int m_pos = 0;      // bytes delivered so far
};

class FileReader : public Reader {
public:
    explicit FileReader(FILE* file);
    int       Read(void* buffer, int count) override;
    long long Available() const override;

private:
    FILE*     m_pFile;
    long long m_end = -1;   // file size when it is a regular file
};

class MemoryReader : public Reader {
public:
    MemoryReader(const void* ptr, unsigned long size);
    int       Read(void* buffer, int count) override;
    long long Available() const override { return m_size - m_cursor; }

private:
    const u8* m_ptr;
    u32       m_cursor = 0;
    u32       m_size;
};

// Unscrambles what it reads from another reader (not owned): one keystream
// value per byte, in file order, whatever the sizes of the reads.
class ZELReader : public Reader {
public:
    ZELReader(Reader* input, u32 seed) : Reader(TYPE_ZEL), m_Input(input), m_key(seed) {}
    int       Read(void* buffer, int count) override;
    long long Available() const override { return m_Input->Available(); }

private:
    Reader*   m_Input;
    keyStream m_key;
};

int zel_Read(FILE* file, ZEL* header);
int zel_Read(const void* ptr, unsigned long size, ZEL* header);
// 0 and the header with its tag list; -1 (and an empty header) for a missing
// header record, a short stream or a wrong magic.
int zel_Read2(Reader* reader, ZEL* header);

TAG* tag_ReadTags(Reader* reader);
TAG* tag_ReadTag(Reader* reader, TAG* prev);
void tag_Free(TAG* tag);
void tag_FreeAll(TAG* first);

}  // namespace zel
