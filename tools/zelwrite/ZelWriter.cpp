// Bit writer, tag records and the scrambled file image.
#include "ZelWriter.h"

#include "zelReader.h"

#include <cmath>

namespace zelw {

// Packs values into a growing byte vector and assembles the file image from it. Byte-sized writes
// start on a fresh byte and go low byte first, while bit fields continue inside the last byte,
// tracked by m_bit. Each tag becomes a header plus body, and ZelFile::Bytes joins these behind the
// file header, patches in the size and scrambles last.
void BitWriter::U8(u32 v)
{
    Align();
    m_data.push_back(u8(v));
}

void BitWriter::U16(u32 v)
{
    U8(v);
    U8(v >> 8);
}

void BitWriter::U32(u32 v)
{
    U16(v);
    U16(v >> 16);
}

void BitWriter::Bytes(const void* data, size_t n)
{
    Align();
    const u8* p = static_cast<const u8*>(data);
    m_data.insert(m_data.end(), p, p + n);
}

void BitWriter::String(const std::string& text)
{
    Bytes(text.c_str(), text.size() + 1);
}

void BitWriter::Bits(u32 v, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        // A byte is appended only when a bit needs it, so Align can just reset m_bit. From an
        // aligned start, Bits(5, 3) appends 0xA0 and leaves m_bit at 3.
        if (m_bit == 0) m_data.push_back(0);
        if ((v >> i) & 1) m_data.back() |= u8(0x80 >> m_bit);
        m_bit = (m_bit + 1) & 7;
    }
}

void BitWriter::SBits(s32 v, int n) { Bits(u32(v), n); }

void BitWriter::Align() { m_bit = 0; }

int BitWriter::SBitsFor(s32 v)
{
    // Finds the smallest two's complement width: 0 takes 1 bit, 1 takes 2, 127 takes 8 and 128
    // takes 9. Stopping at 32 keeps the shifts in range.
    int n = 1;
    while (n < 32 && (v < -(s32(1) << (n - 1)) || v > (s32(1) << (n - 1)) - 1)) ++n;
    return n;
}

int BitWriter::UBitsFor(u32 v)
{
    int n = 0;
    while (n < 32 && (v >> n) != 0) ++n;
    return n;
}

void BitWriter::Rect(const zel::SRECT& r)
{
    int n = 0;
    // One width serves all four values: for 0, 12800, 0, 9600 it is 15, giving 5 + 4 * 15 = 65
    // bits.
    for (s32 v : {r.xmin, r.xmax, r.ymin, r.ymax}) n = std::max(n, SBitsFor(v));
    Bits(u32(n), 5);
    SBits(r.xmin, n);
    SBits(r.xmax, n);
    SBits(r.ymin, n);
    SBits(r.ymax, n);
}

void BitWriter::Matrix(const zel::MATRIX& m)
{
    Align();
    const bool scale = m._11 != zel::FIX32_ONE || m._22 != zel::FIX32_ONE;
    Bits(scale, 1);
    if (scale) {
        const int n = std::max(SBitsFor(m._11), SBitsFor(m._22));
        Bits(u32(n), 5);
        SBits(m._11, n);
        SBits(m._22, n);
    }
    const bool rotate = m._21 != 0 || m._12 != 0;
    Bits(rotate, 1);
    if (rotate) {
        const int n = std::max(SBitsFor(m._21), SBitsFor(m._12));
        Bits(u32(n), 5);
        SBits(m._21, n);
        SBits(m._12, n);
    }
    // Translation has no presence flag; a width of 0 stands for none, and SBits then writes
    // nothing.
    const int n = (m._13 == 0 && m._23 == 0) ? 0 : std::max(SBitsFor(m._13), SBitsFor(m._23));
    Bits(u32(n), 5);
    SBits(m._13, n);
    SBits(m._23, n);
}

void BitWriter::CXForm(const zel::COLOR& c, bool alpha)
{
    Align();
    const bool add = c.r1 || c.g1 || c.b1 || (alpha && c.a1);
    const bool mult = c.r0 != 256 || c.g0 != 256 || c.b0 != 256 || (alpha && c.a0 != 256);
    int n = 1;
    // Values that end up not written still count towards the width.
    for (s32 v : {c.r0, c.g0, c.b0, c.a0, c.r1, c.g1, c.b1, c.a1}) n = std::max(n, SBitsFor(v));
    n = std::min(n, 15);   // a 4-bit field size
    // The add flag comes first, but the multipliers are written before the addends.
    Bits(add, 1);
    Bits(mult, 1);
    Bits(u32(n), 4);
    if (mult) {
        SBits(c.r0, n);
        SBits(c.g0, n);
        SBits(c.b0, n);
        if (alpha) SBits(c.a0, n);
    }
    if (add) {
        SBits(c.r1, n);
        SBits(c.g1, n);
        SBits(c.b1, n);
        if (alpha) SBits(c.a1, n);
    }
}

void BitWriter::RGB(const zel::RGBA& c)
{
    U8(c.r);
    U8(c.g);
    U8(c.b);
}

void BitWriter::RGBA(const zel::RGBA& c)
{
    RGB(c);
    U8(c.a);
}

const std::vector<u8>& BitWriter::Data()
{
    Align();
    return m_data;
}

std::vector<u8> zelw_TagBytes(const ZelTag& tag)
{
    BitWriter w;
    const size_t len = tag.body.size();
    // 0x3F in the low six bits marks a 32-bit length, so 62 is the longest short body. Code 9 with
    // 3 bytes gives 0x0243.
    if (len < 0x3F && !tag.longForm) {
        w.U16(u32(tag.code) << 6 | u32(len));
    } else {
        w.U16(u32(tag.code) << 6 | 0x3F);
        w.U32(u32(len));
    }
    w.Bytes(tag.body);
    return w.Data();
}

std::vector<u8> ZelFile::Bytes(bool scramble) const { return Bytes(scramble, zel::zel_GetKeySeed()); }

std::vector<u8> ZelFile::Bytes(bool scramble, u32 seed) const
{
    BitWriter w;
    w.U8(0xBC);
    w.U8(0xCE);
    w.U8(0xDE);
    w.U8(0);
    w.U32(0);   // the file size, filled in below
    w.U32(u32(movie.xmin));
    w.U32(u32(movie.ymin));
    w.U32(u32(movie.xmax));
    w.U32(u32(movie.ymax));
    w.U16(frameRate);
    w.U16(frameCount);
    for (const ZelTag& tag : tags) w.Bytes(zelw_TagBytes(tag));
    std::vector<u8> image = w.Data();
    const u32 size = u32(image.size());
    // The size covers the whole image, header included, and is stored low byte first.
    for (int i = 0; i < 4; ++i) image[4 + i] = u8(size >> (8 * i));
    if (scramble) zelw_Scramble(image, seed);
    return image;
}

void zelw_Scramble(std::vector<u8>& image, u32 seed)
{
    zel::keyStream key(seed);
    // XOR with the same seed restores the original. The first 8 bytes stay readable, so the size
    // can be read without the key.
    for (size_t i = 8; i < image.size(); ++i) image[i] ^= key.Next();
}

zel::MATRIX zelw_Matrix(double x, double y, double sx, double sy, double degrees)
{
    const double r = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    zel::MATRIX m;
    // Scale and rotation are 16.16 fixed point, translation is in twentieths of a pixel. At 90
    // degrees and unit scale, _21 is 65536, _12 is -65536 and the diagonal is 0.
    m._11 = s32(std::lround(sx * c * 65536));
    m._21 = s32(std::lround(sx * s * 65536));
    m._12 = s32(std::lround(-sy * s * 65536));
    m._22 = s32(std::lround(sy * c * 65536));
    m._13 = s32(std::lround(x * 20));
    m._23 = s32(std::lround(y * 20));
    return m;
}

zel::RGBA zelw_Color(u32 rrggbbaa)
{
    // The initialisers run blue, green, red, alpha: 0x11223344 gives 0x33, 0x22, 0x11, 0x44.
    return zel::RGBA{u8(rrggbbaa >> 8), u8(rrggbbaa >> 16), u8(rrggbbaa >> 24), u8(rrggbbaa)};
}

std::string zelw_Hex(const std::vector<u8>& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const u8 b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

}  // namespace zelw
