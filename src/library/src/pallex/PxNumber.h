// Numbers from outside data (files, stage scripts, records, markup) made safe
// before they become integers, indices, sizes, times or kept state. Every
// float-to-integer conversion saturates (truncation toward zero; NaN gives the
// caller's value, 0 unless given); finite checks keep the previous or a
// default value; integer steps saturate instead of overflowing.
#pragma once
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <utility>
#include "PxTypes.h"

// ---- float to integer ---------------------------------------------------------
// Truncates toward zero; past the type's range the nearest end; NaN gives nanValue.
template <class Int>
constexpr Int PxSatCast(PxFloat64 v, Int nanValue = Int(0)) noexcept
{
    static_assert(std::is_integral_v<Int>, "PxSatCast converts to an integer type");
    using L = std::numeric_limits<Int>;
    constexpr PxFloat64 lo = PxFloat64(L::min());                  // 0 or -2^n: exact
    constexpr PxFloat64 hiEx = PxFloat64(L::max() / 2 + 1) * 2.0;  // 2^n: exact
    if (v != v) return nanValue;
    if (v <= lo) return L::min();
    if (v >= hiEx) return L::max();
    return Int(v);
}

// Rounds half away from zero, then saturates as PxSatCast.
template <class Int>
inline Int PxSatRound(PxFloat64 v, Int nanValue = Int(0)) noexcept
{
    return PxSatCast<Int>(std::round(v), nanValue);
}

// Truncates toward zero when the result fits the type; every other number
// (NaN, infinities, values past the range) gives `outside`: for conversions
// that name one result for all of them, as the processor's own does.
template <class Int>
inline Int PxTruncOr(PxFloat64 v, Int outside) noexcept
{
    static_assert(std::is_integral_v<Int>, "PxTruncOr converts to an integer type");
    using L = std::numeric_limits<Int>;
    constexpr PxFloat64 lo = PxFloat64(L::min());
    constexpr PxFloat64 hiEx = PxFloat64(L::max() / 2 + 1) * 2.0;
    const PxFloat64 t = std::trunc(v);
    if (t >= lo && t < hiEx) return Int(t);
    return outside;
}

inline PxSint32 PxSatF32S32(PxFloat32 f, PxSint32 nanValue = 0) { return PxSatCast<PxSint32>(f, nanValue); }
inline PxUint32 PxSatF32U32(PxFloat32 f, PxUint32 nanValue = 0) { return PxSatCast<PxUint32>(f, nanValue); }

// A colour channel nominally 0..1 as a byte 0..255 (NaN gives 0).
inline PxUint8 PxUnitToByte(PxFloat32 c) { return PxSatCast<PxUint8>(PxFloat64(c) * 255.0); }

// ---- finite checks -------------------------------------------------------------
inline bool PxIsFinite(PxFloat32 f) { return std::isfinite(f); }

template <class... F>
    requires(std::is_arithmetic_v<F> && ...)
inline bool PxAllFinite(F... f) { return (std::isfinite(f) && ...); }

inline bool PxAllFinite(const PxFloat32* v, PxSint32 count)
{
    for (PxSint32 i = 0; i < count; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// v when finite, otherwise fallback.
inline PxFloat32 PxFiniteOr(PxFloat32 v, PxFloat32 fallback) { return std::isfinite(v) ? v : fallback; }

// Stores v when finite and answers true; otherwise keeps dst and answers false.
inline bool PxSetIfFinite(PxFloat32& dst, PxFloat32 v)
{
    if (!std::isfinite(v)) return false;
    dst = v;
    return true;
}

// v clamped into lo..hi (infinities to the nearer end); NaN gives nanValue.
inline PxFloat32 PxClampFinite(PxFloat32 v, PxFloat32 lo, PxFloat32 hi, PxFloat32 nanValue)
{
    if (v != v) return nanValue;
    return v < lo ? lo : (v > hi ? hi : v);
}

// min + k * (max - min) / n as the float expression gives it, for a range
// from outside data. A range too wide for a float (max - min overflows, and a
// k of 0 then gives NaN) is taken in double, which stays between the ends.
inline PxFloat32 PxStepBetween(PxFloat32 min, PxFloat32 max, PxFloat32 k, PxFloat32 n)
{
    const PxFloat32 v = min + k * (max - min) / n;
    if (std::isfinite(v)) return v;
    const PxFloat64 d = PxFloat64(min) + PxFloat64(k) * (PxFloat64(max) - PxFloat64(min)) / PxFloat64(n);
    constexpr PxFloat64 kMax = std::numeric_limits<PxFloat32>::max();
    return std::isfinite(d) ? PxFloat32(d < -kMax ? -kMax : (d > kMax ? kMax : d)) : 0.0f;
}

// a + (b - a) * t as the float expression gives it, for ends from outside
// data. Ends too far apart for a float (b - a overflows, and the sum then
// turns into NaN) are taken in double and kept in the float range.
inline PxFloat32 PxLerpFinite(PxFloat32 a, PxFloat32 b, PxFloat32 t)
{
    const PxFloat32 d = b - a;
    if (std::isfinite(d) || !std::isfinite(a) || !std::isfinite(b)) return a + d * t;
    const PxFloat64 v = PxFloat64(a) + (PxFloat64(b) - PxFloat64(a)) * PxFloat64(t);
    constexpr PxFloat64 kMax = std::numeric_limits<PxFloat32>::max();
    return PxFloat32(v < -kMax ? -kMax : (v > kMax ? kMax : v));
}

// ---- integer steps -------------------------------------------------------------
// Sums, differences and products that stop at the type's ends.
template <class Int>
constexpr Int PxAddSat(Int a, Int b) noexcept
{
    Int r{};
    if (!__builtin_add_overflow(a, b, &r)) return r;
    if constexpr (std::is_signed_v<Int>) return b < 0 ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
    return std::numeric_limits<Int>::max();
}

template <class Int>
constexpr Int PxSubSat(Int a, Int b) noexcept
{
    Int r{};
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    if constexpr (std::is_signed_v<Int>) return b > 0 ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
    return Int(0);
}

template <class Int>
constexpr Int PxMulSat(Int a, Int b) noexcept
{
    Int r{};
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    if constexpr (std::is_signed_v<Int>) return (a < 0) != (b < 0) ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
    return std::numeric_limits<Int>::max();
}

// A sum that wraps round at the type's ends, for counters that run as the
// 32-bit counters of the original did (a count past the top goes on from the
// bottom; no undefined overflow).
template <class Int>
constexpr Int PxAddWrap(Int a, Int b) noexcept
{
    using U = std::make_unsigned_t<Int>;
    return Int(U(U(a) + U(b)));
}

// An integer of another type clamped into Int's range.
template <class Int, class From>
constexpr Int PxSatNarrow(From v) noexcept
{
    static_assert(std::is_integral_v<Int> && std::is_integral_v<From>, "PxSatNarrow narrows integers");
    using L = std::numeric_limits<Int>;
    if (std::cmp_less(v, L::min())) return L::min();
    if (std::cmp_greater(v, L::max())) return L::max();
    return Int(v);
}

// -a and |a| of a signed value; the type's minimum gives its maximum.
template <class Int>
constexpr Int PxNegSat(Int a) noexcept
{
    static_assert(std::is_signed_v<Int>);
    return a == std::numeric_limits<Int>::min() ? std::numeric_limits<Int>::max() : Int(-a);
}

template <class Int>
constexpr Int PxAbsSat(Int a) noexcept
{
    return a < 0 ? PxNegSat(a) : a;
}

// a mod m for a modulus from outside data: a modulus of 0 gives 0 (no random
// part) instead of a division by zero.
template <class Int>
constexpr Int PxModOrZero(Int a, Int m) noexcept
{
    static_assert(std::is_unsigned_v<Int>);
    return m == 0 ? Int(0) : Int(a % m);
}

// ---- decimal text to integer -----------------------------------------------------
// atoi as the readers of text files use it (leading blanks, a sign, digits; 0
// for text), but a number past the int range stops at its end instead of
// wrapping round (4294967297 is not 1).
inline PxSint32 PxAtoiSat(const char* text) noexcept
{
    if (!text) return 0;
    const long long v = std::strtoll(text, nullptr, 10);
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : PxSint32(v);
}

// strtoul as a 32-bit reader gives it (leading blanks, a sign, digits of the
// base, "0x" allowed for base 16; 0 for text): a number past 32 bits stops at
// 0xFFFFFFFF instead of keeping its low bits (0x10000001A is not 0x1A); a
// minus sign negates within 32 bits ("-1" is 0xFFFFFFFF).
inline PxUint32 PxStrtoulSat(const char* text, int base) noexcept
{
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p == '-' || *p == '+' || *p == ' ' || (*p >= '\t' && *p <= '\r')) return 0;   // one sign, then digits
    const unsigned long long magnitude = std::strtoull(p, nullptr, base);
    if (magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    return negative ? PxUint32(0u - PxUint32(magnitude)) : PxUint32(magnitude);
}
