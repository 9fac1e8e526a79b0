// Writing .zel files: a bit writer for the packed records (RECT, MATRIX, CXFORM),
// tags with short or long length headers, and the file image with its
// header and scrambled body. Used by the zelwrite tool and by tests.
#pragma once
#include "zelTypes.h"

#include <string>
#include <vector>

namespace zelw {

using zel::u8;
using zel::u16;
using zel::u32;
using zel::s32;

class BitWriter {
public:
    void U8(u32 v);
    void U16(u32 v);
    void U32(u32 v);
    void Bytes(const void* data, size_t n);
    void Bytes(const std::vector<u8>& data) { Bytes(data.data(), data.size()); }
    void String(const std::string& text);   // with its terminating zero
    void Bits(u32 v, int n);                 // most significant bit first
    void SBits(s32 v, int n);
    void Align();                            // pads the byte being filled with zero bits

    void Rect(const zel::SRECT& r);
    void Matrix(const zel::MATRIX& m);
    void CXForm(const zel::COLOR& c, bool alpha);
    void RGB(const zel::RGBA& c);
    void RGBA(const zel::RGBA& c);

    const std::vector<u8>& Data();   // aligned first
    size_t                 Size() const { return m_data.size(); }

    static int SBitsFor(s32 v);   // bits a signed field needs
    static int UBitsFor(u32 v);

private:
    std::vector<u8> m_data;
    int             m_bit = 0;   // bits used in the last byte; 0: byte aligned
};

struct ZelTag {
    u16             code;
    std::vector<u8> body;
    bool            longForm = false;   // a 32-bit length even when short
};

// The tag record: a 16-bit header (code and length) and the body.
std::vector<u8> zelw_TagBytes(const ZelTag& tag);

class ZelFile {
public:
    zel::SRECT movie = {0, 0, 640 * 20, 480 * 20};
    u16        frameRate = 60;
    u16        frameCount = 1;
    std::vector<ZelTag> tags;

    void Add(u16 code, std::vector<u8> body, bool longForm = false) { tags.push_back({code, std::move(body), longForm}); }
    void Add(u16 code, BitWriter& body) { Add(code, body.Data()); }
    // Header, plain fields and tags; the body scrambled with the keystream of
    // seed unless scramble is false (the fuzzing form).
    std::vector<u8> Bytes(bool scramble = true) const;
    std::vector<u8> Bytes(bool scramble, u32 seed) const;
};

// XORs bytes from offset 8 on with the keystream, as the player reads them.
void zelw_Scramble(std::vector<u8>& image, u32 seed);

// Bytes as the description's hex digits ("d3d", "bits", "tag" statements).
std::string zelw_Hex(const std::vector<u8>& bytes);

// Fixed-point helpers.
zel::MATRIX zelw_Matrix(double x, double y, double sx = 1, double sy = 1, double degrees = 0);   // pixels
zel::RGBA   zelw_Color(u32 rrggbbaa);

}  // namespace zelw
