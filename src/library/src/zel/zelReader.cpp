// Byte sources, the unscrambling reader and the tag list.
#include "zelReader.h"

#include "zelAllocator.h"

#include <cstring>
#include <sys/stat.h>

namespace zel {

namespace {

// Turns a byte stream into a ZEL header and a linked list of tags held in pool memory. A file or
// memory reader supplies raw bytes, and past the first eight a ZELReader XORs them with a
// keystream. That stream advances with the bytes delivered, so the body has to be read in order
// without skipping. The seed is picked up when a read starts and must be set before then. The
// caller releases the list with tag_FreeAll.
u32 s_keySeed = c_zelKeySeedDefault;

constexpr u8  kMagic[3] = {0xBC, 0xCE, 0xDE};
constexpr u32 kSpriteTag = 39;
constexpr u32 kBodyChunk = 1u << 16;   // body read step when the source cannot tell its size

// Assembled byte by byte, so the result does not depend on the host's byte order: 78 56 34 12
// gives 0x12345678.
u32 LE32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }

bool ReadAll(Reader* r, void* buffer, int count) { return r->Read(buffer, count) == count; }

// Reads a body of len bytes into a pool block with a zero byte after it;
// null when the stream ends first.
u8* ReadBody(Reader* reader, u32 len)
{
    Allocator& pool = Allocator::instance();
    const long long avail = reader->Available();
    if (avail >= 0) {
        if (len > avail) return nullptr;   // would come short: refused before allocating
        u8* body = static_cast<u8*>(pool.allocate(size_t(len) + 1));
        if (!ReadAll(reader, body, int(len))) {
            pool.deallocate(body);
            return nullptr;
        }
        body[len] = 0;
        return body;
    }
    u8* body = nullptr;
    u32 got = 0;
    while (got < len) {
        // Growing in steps means a false length costs at most one step beyond what really arrives.
        // A length of 150000 is read as 65536, 65536 and 18928.
        const u32 step = len - got < kBodyChunk ? len - got : kBodyChunk;
        body = static_cast<u8*>(pool.reallocate(body, size_t(got) + step + 1));
        const int n = reader->Read(body + got, int(step));
        if (n != int(step)) {
            pool.deallocate(body);
            return nullptr;
        }
        got += step;
    }
    body[len] = 0;
    return body;
}

}  // namespace

u32  zel_GetKeySeed() { return s_keySeed; }
void zel_SetKeySeed(u32 seed) { s_keySeed = seed; }

// ---- readers ----------------------------------------------------------------------

int Reader::ReadBit()
{
    // Bits come out highest first: 0xA0 starts 1, 0, 1. Past the end of the source, zero bits are
    // delivered instead of an error.
    if (m_bitpos >= 8) {
        if (Read(&m_mybyte, 1) != 1) m_mybyte = 0;
        m_bitpos = 0;
    }
    return (m_mybyte >> (7 - m_bitpos++)) & 1;
}

unsigned Reader::ReadBits(int n)
{
    unsigned v = 0;
    while (n-- > 0) v = (v << 1) | unsigned(ReadBit());
    return v;
}

int Reader::GetSBits(int n)
{
    unsigned v = ReadBits(n);
    // Copies the sign bit upwards: 11110 read with n = 5 becomes -2. A width of 32 is already
    // complete, and shifting by 32 would be undefined.
    if (n > 0 && n < 32 && (v & (1u << (n - 1)))) v |= ~0u << n;
    return int(v);
}

void Reader::GetRect(SRECT* rect)
{
    // The five-bit field gives the width of all four values; width 0 yields an all-zero rectangle.
    const int nbits = int(ReadBits(5));
    rect->xmin = GetSBits(nbits);
    rect->xmax = GetSBits(nbits);
    rect->ymin = GetSBits(nbits);
    rect->ymax = GetSBits(nbits);
}

FileReader::FileReader(FILE* file) : Reader(TYPE_FILE), m_pFile(file)
{
    struct stat st;
    // Pipes and other non-regular files leave m_end at -1, which sends ReadBody down its stepwise
    // path.
    if (file && fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode)) m_end = st.st_size;
}

int FileReader::Read(void* buffer, int count)
{
    if (!m_pFile || count <= 0) return 0;
    const int n = int(fread(buffer, 1, size_t(count), m_pFile));
    m_pos += n;
    return n;
}

long long FileReader::Available() const
{
    if (m_end < 0 || !m_pFile) return -1;
    // Asks the stream itself, since the FILE may already have been partly read before it was
    // handed over and m_pos would not know.
    const long at = ftell(m_pFile);
    return at < 0 ? -1 : (m_end > at ? m_end - at : 0);
}

MemoryReader::MemoryReader(const void* ptr, unsigned long size)
    : Reader(TYPE_MEMORY), m_ptr(static_cast<const u8*>(ptr)), m_size(size > 0xFFFFFFFFul ? 0xFFFFFFFFu : u32(size))
{
}

int MemoryReader::Read(void* buffer, int count)
{
    if (count <= 0) return 0;
    const u32 left = m_size - m_cursor;
    const u32 n = u32(count) < left ? u32(count) : left;
    // Skips memcpy for an empty read, where the source pointer may be null.
    if (n) memcpy(buffer, m_ptr + m_cursor, n);
    m_cursor += n;
    m_pos += int(n);
    return int(n);
}

int ZELReader::Read(void* buffer, int count)
{
    const int n = m_Input->Read(buffer, count);
    u8* p = static_cast<u8*>(buffer);
    // Only bytes that arrived use up keystream values, which keeps the key in step after a short
    // read.
    for (int i = 0; i < n; ++i) p[i] ^= m_key.Next();
    return n;
}

// ---- stream and tags --------------------------------------------------------------

int zel_Read(FILE* file, ZEL* header)
{
    FileReader reader(file);
    return zel_Read2(&reader, header);
}

int zel_Read(const void* ptr, unsigned long size, ZEL* header)
{
    MemoryReader reader(ptr, size);
    return zel_Read2(&reader, header);
}

int zel_Read2(Reader* reader, ZEL* header)
{
    if (!header) return -1;
    *header = {};
    u8 head[8];
    // These eight bytes are taken from the raw reader, so the keystream starts at the ninth byte
    // of the stream.
    if (!ReadAll(reader, head, 8) || memcmp(head, kMagic, 3) != 0) return -1;
    header->fileSize = LE32(head + 4);

    ZELReader body(reader, zel_GetKeySeed());
    u8 movie[20] = {};
    body.Read(movie, 20);   // a stream this short simply has no tags
    header->movieSize.xmin = s32(LE32(movie + 0));
    header->movieSize.ymin = s32(LE32(movie + 4));
    header->movieSize.xmax = s32(LE32(movie + 8));
    header->movieSize.ymax = s32(LE32(movie + 12));
    header->frameRate = u16(movie[16] | (movie[17] << 8));
    header->frameCount = u16(movie[18] | (movie[19] << 8));
    header->firstTag = tag_ReadTags(&body);
    return 0;
}

TAG* tag_ReadTags(Reader* reader)
{
    TAG* first = tag_ReadTag(reader, nullptr);
    // A null ends the list, whether the stream is finished or a tag was cut short; tags read
    // before it are kept.
    for (TAG* last = first; last;) last = tag_ReadTag(reader, last);
    return first;
}

TAG* tag_ReadTag(Reader* reader, TAG* prev)
{
    u8 head[4];
    if (!ReadAll(reader, head, 2)) return nullptr;
    const u16 word = u16(head[0] | (head[1] << 8));
    // The upper ten bits are the code, the lower six the length: 0x09C4 is code 39, length 4. A
    // length of 63 announces a 32-bit one, which must be consumed even when the sprite rule below
    // replaces it.
    const u16 code = u16(word >> 6);
    u32 len = word & 0x3F;
    if (len == 0x3F) {
        if (!ReadAll(reader, head, 4)) return nullptr;
        len = LE32(head);
    }
    // A sprite's body is only its id and frame count; its own tags follow in the list.
    if (code == kSpriteTag) len = 4;

    TAG* tag = pool_New<TAG>();
    tag->id = code;
    tag->len = len;
    if (len != 0) {
        tag->data = ReadBody(reader, len);
        if (!tag->data) {
            fprintf(stderr, "!!Warning: Reader::Read()<length(tagid %d)\n", int(code));
            pool_Delete(tag);
            return nullptr;
        }
        tag->memsize = len;
    }
    // Linked only once the body is complete, so a failed tag never appears in the list.
    tag->prev = prev;
    if (prev) prev->next = tag;
    return tag;
}

void tag_Free(TAG* tag)
{
    if (!tag) return;
    Allocator::instance().deallocate(tag->data);
    pool_Delete(tag);
}

void tag_FreeAll(TAG* first)
{
    while (first) {
        TAG* next = first->next;
        tag_Free(first);
        first = next;
    }
}

}  // namespace zel
