// One tag of a file in memory and the field readers that decode tag bodies:
// little-endian integers, bit fields most significant bit first, strings,
// and the packed records RECT, MATRIX, CXFORM, RGB(A) and gradients. Every read
// is bounded by the body: past its end reads yield zero bytes and strings
// are cut at the end of the body.
#pragma once
#include "zelTypes.h"

#include <string>

namespace zel {

struct TAG {
    u16  id;        // tag code
    u8*  data;      // body bytes (null for an empty body), owned; one zero byte follows them
    u32  memsize;   // allocated body size (= len)
    u32  len;       // body length
    u32  pos;       // read position in bytes; may pass len, reads then yield zeros
    TAG* next;
    TAG* prev;
    u8   readBit;   // mask of the next bit at pos; 0 at a byte boundary
};

struct GRADIENT {
    int  num;         // entry count as read
    u8   ratios[8];
    RGBA rgba[8];     // entries past the eighth overwrite the eighth slot
};

void        tag_Align(TAG* tag);
u8          tag_GetU8(TAG* tag);
u16         tag_GetU16(TAG* tag);
u32         tag_GetU32(TAG* tag);
int         tag_GetBlock(TAG* tag, u8* buffer, int count);   // cut to the bytes left
const char* tag_GetString(TAG* tag);                         // text inside the body; "" past its end
void        tag_SetPos(TAG* tag, unsigned long pos);         // a position past len is refused
u32         tag_GetPos(const TAG* tag);
u32         tag_Remaining(const TAG* tag);                   // whole bytes left from pos
unsigned    tag_GetBits(TAG* tag, int n);
int         tag_GetSBits(TAG* tag, int n);
void        tag_GetRect(TAG* tag, SRECT* rect);
int         tag_GetMatrix(TAG* tag, MATRIX* m);               // 0; a null tag gives the identity and -1
void        tag_GetCXForm(TAG* tag, COLOR* cx, u8 alpha);
void        tag_GetRGB(TAG* tag, RGBA* c);
void        tag_GetRGBA(TAG* tag, RGBA* c);
void        tag_GetGradient(TAG* tag, GRADIENT* g, char alpha);

// UTF-8 bytes of a 16-bit code packed into a word, first byte lowest.
u32 UTF16toUTF8(u16 code);
// Appends the packed UTF-8 bytes stored for glyph; a glyph outside the
// table's count appends nothing.
void AddGlyph2UTF8(std::string& text, const u32* glyph2ascii, u32 count, u16 glyph);
// url cut at its last dot, in a static buffer of 64 bytes.
const char* getFilePathName(const char* url);
bool fast_strcmp(const char* x, int len_x, const char* y, int len_y);

}  // namespace zel
