// The one bounded reader of the level runtime's data files (stage files,
// script-name lists, floor collision): packed little-endian fields at any
// offset. Every read checks what is left; the first failure sticks and later
// reads yield 0, so a reader checks Ok() once after a block of reads.
// Also the stage file's curve-position decoding shared by every path reader.
#pragma once
#include "CameraPath/BezierCurve.h"
#include "PxTypes.h"

#include <cmath>
#include <cstring>
#include <string>

class KalvretByteReader {
public:
    // Record sizes of the stage file, for the count checks.
    static constexpr PxUint32 kCurveBytes = 48;          // four points of 3 floats
    static constexpr PxUint32 kControlPointBytes = 64;   // sixteen 4-byte fields

    KalvretByteReader(const void* data, size_t size, size_t offset = 0)
        : Data_(static_cast<const PxUint8*>(data)), Size_(size), Offset_(offset)
    {
        if (Offset_ > Size_) Fail();
    }

    bool Ok() const { return Ok_; }
    size_t Offset() const { return Offset_; }
    size_t Remaining() const { return Ok_ ? Size_ - Offset_ : 0; }
    void Fail() { Ok_ = false; }

    PxUint8 U8()
    {
        const PxUint8* p = Take(1);
        return p ? p[0] : 0;
    }
    PxSint8 S8() { return PxSint8(U8()); }
    PxUint32 U32()
    {
        const PxUint8* p = Take(4);
        return p ? PxUint32(p[0]) | PxUint32(p[1]) << 8 | PxUint32(p[2]) << 16 | PxUint32(p[3]) << 24 : 0;
    }
    PxSint32 S32() { return PxSint32(U32()); }
    float F32()
    {
        const PxUint32 bits = U32();
        float f;
        memcpy(&f, &bits, 4);
        return f;
    }
    MUVECTOR Vec3()
    {
        const float x = F32(), y = F32();
        return MUVECTOR(x, y, F32());
    }
    // A path's curve and its whole length: a point or a length that is no
    // finite number fails the read, as a path through it would have no position.
    BezierCurve Curve(float* length)
    {
        const MUVECTOR p0 = Vec3(), p1 = Vec3(), p2 = Vec3();
        const BezierCurve curve(p0, p1, p2, Vec3());
        *length = curve.GetLength(0.0f, 1.0f);
        if (Ok_ && !std::isfinite(*length)) {
            Ok_ = false;
            BadNumber_ = true;
        }
        return curve;
    }
    // The read failed on a number, not on the end of the data.
    bool BadNumber() const { return BadNumber_; }
    // n bytes of text; empty once failed.
    std::string Text(size_t n)
    {
        const PxUint8* p = Take(n);
        return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
    }
    void Skip(size_t n) { Take(n); }

    // A list count: 0 or less gives an empty list. A count whose records
    // (each at least minBytes long) cannot fit in what is left fails the read,
    // so no list is ever sized from a count the file cannot hold.
    PxUint32 Count(PxUint32 minBytes)
    {
        const PxSint32 n = S32();
        if (!Ok_ || n <= 0) return 0;
        if (minBytes && PxUint64(n) * minBytes > Remaining()) {
            Fail();
            return 0;
        }
        return PxUint32(n);
    }

private:
    const PxUint8* Take(size_t n)
    {
        if (!Ok_ || n > Size_ - Offset_) {
            Ok_ = false;
            return nullptr;
        }
        const PxUint8* p = Data_ + Offset_;
        Offset_ += n;
        return p;
    }

    const PxUint8* Data_;
    size_t         Size_;
    size_t         Offset_;
    bool           Ok_ = true;
    bool           BadNumber_ = false;
};

// A stored curve position: its integer part picks a curve of the same path,
// its fraction is t. Positions at or past the curve count clamp to the end of
// the last curve (no curve, index all bits set, when the path has none);
// positions in (-1, 0) clamp to t = 0 of curve 0. -1 or less (and NaN) stop
// at the level runtime's assertion.
struct KalvretCurvePos {
    PxUint32 BezNo;
    float    BezT;
};
KalvretCurvePos KalvretDecodeCurvePos(float v, PxUint32 curveCount);
