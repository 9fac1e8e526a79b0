// Field readers over a tag body, and the UTF-8 helpers of the text records.
#include "zelTag.h"

#include <cstring>

namespace zel {

namespace {

constexpr u32 kPosLimit = 0xFFFFFF00u;   // a cursor past the body stops short of wrapping

// Past the body every byte reads as 0, so the readers need no failure path; tag_Remaining tells
// whether data is left.
u8 ByteAt(const TAG* tag) { return tag->pos < tag->len ? tag->data[tag->pos] : 0; }

void Advance(TAG* tag, u32 n)
{
    // Comparing with kPosLimit - n avoids computing a sum that could overflow. Once at the limit,
    // the cursor stays there.
    tag->pos = tag->pos < kPosLimit - n ? tag->pos + n : kPosLimit;
}

}  // namespace

// readBit is the mask of the next bit, and 0 means no byte is partly read. The unread bits of a
// started byte are dropped; a second call moves nothing.
void tag_Align(TAG* tag)
{
    if (tag->readBit != 0) {
        Advance(tag, 1);
        tag->readBit = 0;
    }
}

u8 tag_GetU8(TAG* tag)
{
    tag_Align(tag);
    const u8 v = ByteAt(tag);
    Advance(tag, 1);
    return v;
}

u16 tag_GetU16(TAG* tag)
{
    // Low byte first, in separate statements to fix the order: 34 12 gives 0x1234.
    const u16 lo = tag_GetU8(tag);
    const u16 hi = tag_GetU8(tag);
    return u16(lo | (hi << 8));
}

u32 tag_GetU32(TAG* tag)
{
    const u32 lo = tag_GetU16(tag);
    const u32 hi = tag_GetU16(tag);
    return lo | (hi << 16);
}

u32 tag_Remaining(const TAG* tag) { return tag->pos < tag->len ? tag->len - tag->pos : 0; }

// Returns the bytes consumed, cut to what is left: 100 asked with 40 remaining gives 40. A null
// buffer skips them.
int tag_GetBlock(TAG* tag, u8* buffer, int count)
{
    tag_Align(tag);
    if (count <= 0) return 0;
    const u32 left = tag_Remaining(tag);
    if (u32(count) > left) count = int(left);
    if (buffer && count != 0) memcpy(buffer, tag->data + tag->pos, size_t(count));
    Advance(tag, u32(count));
    return count;
}

// The pointer leads into the tag's body and is valid only as long as that is, so text to be kept
// must be copied.
const char* tag_GetString(TAG* tag)
{
    tag_Align(tag);
    if (tag->pos >= tag->len) {
        Advance(tag, 1);
        return "";
    }
    // The body is followed by a zero byte, so the text ends inside the allocation.
    const char* s = reinterpret_cast<const char*>(tag->data + tag->pos);
    Advance(tag, u32(strlen(s)) + 1);
    return s;
}

// Aligning clears readBit, without which bit reads would resume in mid-byte at the new place. A
// position past the end is ignored; the end itself is allowed.
void tag_SetPos(TAG* tag, unsigned long pos)
{
    tag_Align(tag);
    if (pos <= tag->len) tag->pos = u32(pos);
}

u32 tag_GetPos(const TAG* tag) { return tag->pos; }

// Bits come highest first: from byte 0xB0, three bits give 101, or 5, and leave the mask at 0x10.
unsigned tag_GetBits(TAG* tag, int n)
{
    if (n <= 0) return 0;
    if (tag->readBit == 0) tag->readBit = 0x80;
    unsigned v = 0;
    while (n-- > 0) {
        v = (v << 1) | ((ByteAt(tag) & tag->readBit) ? 1u : 0u);
        tag->readBit = u8(tag->readBit >> 1);
        if (tag->readBit == 0) {
            Advance(tag, 1);
            // When the last wanted bit ends a byte the mask stays 0, otherwise tag_Align would
            // skip a whole unread byte.
            if (n > 0) tag->readBit = 0x80;
        }
    }
    return v;
}

int tag_GetSBits(TAG* tag, int n)
{
    unsigned v = tag_GetBits(tag, n);
    // Copies the sign bit upwards: five bits 11110 read as 30 and become -2. A full 32 bits need
    // no extension, and a shift by 32 would be undefined.
    if (n > 0 && n < 32 && (v & (1u << (n - 1)))) v |= ~0u << n;
    return int(v);
}

void tag_GetRect(TAG* tag, SRECT* rect)
{
    if (!tag) {
        *rect = {};
        return;
    }
    // The fields share one width of 0 to 31 bits; width 0 makes all four 0.
    const int nbits = int(tag_GetBits(tag, 5));
    rect->xmin = tag_GetSBits(tag, nbits);
    rect->xmax = tag_GetSBits(tag, nbits);
    rect->ymin = tag_GetSBits(tag, nbits);
    rect->ymax = tag_GetSBits(tag, nbits);
}

// Scale and the _21, _12 pair are optional and keep identity values when absent; the translation
// is always read. A null tag gives identity and -1.
int tag_GetMatrix(TAG* tag, MATRIX* m)
{
    *m = c_matIdentity;
    if (!tag) return -1;
    tag_Align(tag);
    if (tag_GetBits(tag, 1)) {
        const int nbits = int(tag_GetBits(tag, 5));
        m->_11 = tag_GetSBits(tag, nbits);
        m->_22 = tag_GetSBits(tag, nbits);
    }
    if (tag_GetBits(tag, 1)) {
        const int nbits = int(tag_GetBits(tag, 5));
        m->_21 = tag_GetSBits(tag, nbits);
        m->_12 = tag_GetSBits(tag, nbits);
    }
    const int nbits = int(tag_GetBits(tag, 5));
    m->_13 = tag_GetSBits(tag, nbits);
    m->_23 = tag_GetSBits(tag, nbits);
    return 0;
}

void tag_GetCXForm(TAG* tag, COLOR* cx, u8 alpha)
{
    *cx = c_cxFormInit;
    if (!tag) return;
    tag_Align(tag);
    const bool hasAdd = tag_GetBits(tag, 1) != 0;
    const bool hasMult = tag_GetBits(tag, 1) != 0;
    const int nbits = int(tag_GetBits(tag, 4));
    // The add flag comes first but the multiply terms precede the add terms in the data. Without
    // alpha, a0 and a1 keep their initial values.
    if (hasMult) {
        cx->r0 = s16(tag_GetSBits(tag, nbits));
        cx->g0 = s16(tag_GetSBits(tag, nbits));
        cx->b0 = s16(tag_GetSBits(tag, nbits));
        if (alpha) cx->a0 = s16(tag_GetSBits(tag, nbits));
    }
    if (hasAdd) {
        cx->r1 = s16(tag_GetSBits(tag, nbits));
        cx->g1 = s16(tag_GetSBits(tag, nbits));
        cx->b1 = s16(tag_GetSBits(tag, nbits));
        if (alpha) cx->a1 = s16(tag_GetSBits(tag, nbits));
    }
}

void tag_GetRGB(TAG* tag, RGBA* c)
{
    c->r = tag_GetU8(tag);
    c->g = tag_GetU8(tag);
    c->b = tag_GetU8(tag);
    c->a = 255;
}

void tag_GetRGBA(TAG* tag, RGBA* c)
{
    c->r = tag_GetU8(tag);
    c->g = tag_GetU8(tag);
    c->b = tag_GetU8(tag);
    c->a = tag_GetU8(tag);
}

void tag_GetGradient(TAG* tag, GRADIENT* g, char alpha)
{
    *g = {};
    if (!tag) return;
    g->num = tag_GetU8(tag);
    for (int i = 0; i < g->num; ++i) {
        // Entries beyond eight are still read to keep the cursor right, each overwriting the last
        // slot: of ten, slot 7 holds the tenth. num keeps the count as read and can exceed 8.
        const int slot = i < 8 ? i : 7;
        g->ratios[slot] = tag_GetU8(tag);
        if (alpha) tag_GetRGBA(tag, &g->rgba[slot]);
        else tag_GetRGB(tag, &g->rgba[slot]);
    }
}

// Packs the UTF-8 bytes with the first one lowest: 0xE9 becomes C3 A9, packed as 0xA9C3.
u32 UTF16toUTF8(u16 code)
{
    if (code < 0x80) return code;
    if (code < 0x800) return u32(0xC0 | (code >> 6)) | (u32(0x80 | (code & 0x3F)) << 8);
    return u32(0xE0 | (code >> 12)) | (u32(0x80 | ((code >> 6) & 0x3F)) << 8) |
           (u32(0x80 | (code & 0x3F)) << 16);
}

void AddGlyph2UTF8(std::string& text, const u32* glyph2ascii, u32 count, u16 glyph)
{
    if (!glyph2ascii || glyph >= count) return;
    const u32 packed = glyph2ascii[glyph];
    // The lead byte alone tells the length, so 0xA9C3 appends C3, then A9. A glyph outside the
    // table appends nothing.
    const u8 lead = u8(packed);
    int bytes = 1;
    if ((lead & 0xF8) == 0xF0) bytes = 4;
    else if ((lead & 0xF0) == 0xE0) bytes = 3;
    else if ((lead & 0xE0) == 0xC0) bytes = 2;
    for (int i = 0; i < bytes; ++i) text.push_back(char(u8(packed >> (8 * i))));
}

const char* getFilePathName(const char* url)
{
    // Every call overwrites this one buffer, so the result must be copied to be kept. Names are
    // cut to 63 characters, then at the last dot: ui/menu.swf gives ui/menu.
    static char s_name[64];
    strncpy(s_name, url ? url : "", sizeof s_name - 1);
    s_name[sizeof s_name - 1] = '\0';
    if (char* dot = strrchr(s_name, '.')) *dot = '\0';
    return s_name;
}

bool fast_strcmp(const char* x, int len_x, const char* y, int len_y)
{
    // The length test comes first so that memcmp never runs past the shorter text.
    return len_x == len_y && memcmp(x, y, size_t(len_x)) == 0;
}

}  // namespace zel
