// Wide-text conversions and line-break conversion.
// Sections: [escapes] [text to number] [number to text] [line breaks]
#include "PxStringCnv.h"
#include "PxString.h"

#include <cmath>
#include <cstring>

// Only the ASCII digits count; full-width digits do not.
PxBool PxStringIsDigit(PxWchar c) { return (c >= 48 && c <= 57) ? 1 : 0; }
// Units 9 to 13 are tab, line feed, vertical tab, form feed and carriage return. The ideographic
// space is not among them.
PxBool PxStringIsSpace(PxWchar c) { return ((c >= 9 && c <= 13) || c == 32) ? 1 : 0; }

// ---- [escapes] --------------------------------------------------------------
namespace {

// key is the character behind the backslash, unit the one written in its place.
struct EscapeRow {
    PxWchar key;
    PxWchar unit;
};
// There are no rows for octal, hex or zero escapes, so their keys count as unknown.
constexpr EscapeRow kEscape[] = {
    {'a', 7}, {'b', 8}, {'f', 12}, {'n', 10}, {'r', 13}, {'t', 9}, {'v', 11},
    {'"', 34}, {'\'', 39}, {'\\', 92},
};

}  // namespace

PxUint32 PxStringCnvEscSeq(PxWchar* dst, const PxWchar* src, PxUint32 length, const PxWchar** errPos)
{
    // Cleared before anything else, so that a null here after the call means no error was met.
    if (errPos != nullptr) *errPos = nullptr;
    if (src == nullptr) return 0;
    PxUint32 n = 0;
    // Units are counted even without a dst, so a first call with null gives the length. The buffer
    // then needs one unit more for the terminator.
    auto put = [&](PxWchar u) {
        if (dst != nullptr) dst[n] = u;
        ++n;
    };
    PxUint32 i = 0;
    while (i < length && src[i] != 0) {
        const PxWchar c = src[i++];
        if (c != '\\') {
            put(c);
            continue;
        }
        // A backslash with nothing behind it ends the conversion, and errPos points at the
        // backslash itself.
        if (i >= length || src[i] == 0) {
            if (errPos != nullptr) *errPos = &src[i - 1];
            break;
        }
        const PxWchar key = src[i++];
        const EscapeRow* row = nullptr;
        for (const EscapeRow& r : kEscape)
            if (r.key == key) row = &r;
        // An unknown key stops the conversion only if the caller passed errPos, which then points
        // at the key. Without it the backslash and key are dropped: a\qb becomes "ab".
        if (row != nullptr) {
            put(row->unit);
        } else if (errPos != nullptr) {
            *errPos = &src[i - 1];
            break;
        }
    }
    if (dst != nullptr) dst[n] = 0;
    return n;
}

// ---- [text to number] -------------------------------------------------------
PxUint16 PxStringCnvCtoi(PxWchar c, PxUint32 radix)
{
    PxUint32 v;
    if (c >= 48 && c <= 57) v = c - 48u;
    else if (c >= 65 && c <= 90) v = c - 65u + 10;
    else if (c >= 97 && c <= 122) v = c - 97u + 10;
    else return 0xFFFF;
    // Letters count from 10 in either case, and the radix decides which are valid: in radix 16, F
    // is 15 and passes, G is 16 and fails. 0xFFFF cannot be a digit, as values end at 35.
    return v < radix ? PxUint16(v) : PxUint16(0xFFFF);
}

PxSint32 PxStringCnvAtoiN(const PxWchar* s, PxUint32 length, PxUint32 radix)
{
    if (s == nullptr || length == 0 || radix < 2 || radix > 36) return 0;
    PxUint32 i = 0;
    while (i < length && PxStringIsSpace(s[i])) ++i;
    bool negative = false;
    // One sign at most is taken; a second one ends the number before it starts, giving 0.
    if (i < length && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    PxUint32 v = 0;
    for (; i < length; ++i) {
        const PxUint16 d = PxStringCnvCtoi(s[i], radix);
        // The first unit that is no digit of the radix ends the number, so "12x" gives 12. A
        // prefix has no special meaning: "0x10" in radix 16 stops at the x and gives 0.
        if (d == 0xFFFF) break;
        // The sum is unsigned, so an overlong number wraps modulo 2^32 instead of overflowing:
        // "4294967295" gives -1.
        v = v * radix + d;
    }
    return PxSint32(negative ? 0u - v : v);
}

PxSint32 PxStringCnvAtoi(const PxWchar* s, PxUint32 radix)
{
    return s != nullptr ? PxStringCnvAtoiN(s, PxStringLen(s), radix) : 0;
}

PxFloat32 PxStringCnvAtofN(const PxWchar* s, PxUint32 length)
{
    if (s == nullptr || length == 0) return 0;
    PxUint32 i = 0;
    while (i < length && PxStringIsSpace(s[i])) ++i;
    bool negative = false;
    if (i < length && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    PxFloat32 v = 0;
    // Digits gather in single precision, so long numbers round at each step and the last bits may
    // differ from the nearest float.
    for (; i < length && PxStringIsDigit(s[i]); ++i) v = v * 10.0f + PxFloat32(s[i] - '0');
    if (i < length && s[i] == '.') {
        ++i;
        PxFloat32 weight = 0.1f;
        for (; i < length && PxStringIsDigit(s[i]); ++i) {
            v += PxFloat32(s[i] - '0') * weight;
            weight *= 0.1f;
        }
        if (i < length && (s[i] == 'E' || s[i] == 'e')) {
            ++i;
            const PxSint32 e = PxStringCnvAtoiN(s + i, length - i, 10);
            // Negating as unsigned also covers the lowest 32-bit value, whose magnitude does not
            // fit a signed integer.
            const PxUint32 mag = e < 0 ? 0u - PxUint32(e) : PxUint32(e);
            // Once the value is 0 or infinite more steps change nothing.
            for (PxUint32 k = 0; k < mag && v != 0 && !std::isinf(v); ++k) v *= e < 0 ? 0.1f : 10.0f;
        }
    }
    return negative ? -v : v;
}

PxFloat32 PxStringCnvAtof(const PxWchar* s)
{
    return s != nullptr ? PxStringCnvAtofN(s, PxStringLen(s)) : 0;
}

// ---- [number to text] -------------------------------------------------------
namespace {

// Indexed by a remainder, so its 36 entries are what limits the radix to 36.
constexpr char kDigit[] = "0123456789abcdefghijklmnopqrstuvwxyz";

}  // namespace

PxWchar* PxStringCnvUtoa(PxUint32 value, PxWchar* dst, PxUint32 radix)
{
    if (dst == nullptr || radix < 2 || radix > 36) return nullptr;
    PxUint32 n = 0;
    // The loop body runs at least once, so 0 gives "0". Digits come lowest first and are reversed
    // at the end: 26 in radix 16 writes a, then 1, and returns "1a". dst must hold 33 units for
    // radix 2.
    do {
        dst[n++] = PxWchar(kDigit[value % radix]);
        value /= radix;
    } while (value != 0);
    dst[n] = 0;
    return PxStringRev(dst);
}

PxWchar* PxStringCnvItoa(PxSint32 value, PxWchar* dst, PxUint32 radix)
{
    if (dst == nullptr || radix < 2 || radix > 36) return nullptr;
    // Only radix 10 shows a sign; others print the 32-bit pattern, so -1 in radix 16 is
    // "ffffffff".
    if (radix != 10) return PxStringCnvUtoa(PxUint32(value), dst, radix);
    PxUint32 mag = value < 0 ? 0u - PxUint32(value) : PxUint32(value);
    PxUint32 n = 0;
    do {
        dst[n++] = PxWchar(kDigit[mag % 10]);
        mag /= 10;
    } while (mag != 0);
    // The sign goes last, as the reversal brings it to the front. The longest result,
    // "-2147483648", needs 12 units with its terminator.
    if (value < 0) dst[n++] = '-';
    dst[n] = 0;
    return PxStringRev(dst);
}

// Digits straight from the single-precision bits: the integer part is the
// mantissa shifted by the fraction-bit count f, each fraction digit what a
// multiplication by ten carries above the f bits, truncated. The cabinet
// covered f from 0 to 31 in 32-bit words; 128-bit words and one multiplication
// by five per digit (ten is five times two, so one fraction bit fewer) cover
// every finite float exactly.
PxWchar* PxStringCnvFtoa(PxFloat32 value, PxUint16 count, PxWchar* dst)
{
    if (count == 0 || dst == nullptr) return nullptr;
    using U128 = unsigned __int128;
    PxUint32 n = 0;
    // Units past count are dropped, integer digits included: 1234 with a count of 2 gives "12".
    // The terminator is not counted, so dst needs count + 1 units.
    auto put = [&](PxWchar u) {
        if (n < count) dst[n++] = u;
    };
    PxUint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 31) != 0;
    const PxUint32 expBits = (bits >> 23) & 0xFF;
    const PxUint32 raw = bits & 0x7FFFFF;

    if (expBits == 0xFF) {
        // No digits to give: say what it is.
        for (const char* t = raw != 0 ? "nan" : negative ? "-infinity" : "infinity"; *t != 0; ++t) put(PxWchar(*t));
        dst[n] = 0;
        return dst;
    }
    // Negative zero compares equal too and so shows no sign. The zeros written here are trimmed to
    // "0.0" below.
    if (value == 0) {
        put('0');
        put('.');
        while (n < count) put('0');
    } else {
        if (negative) put('-');
        // Normal floats have an unstored leading one bit; subnormals have none and share the
        // lowest exponent, which gives f = 149.
        const PxUint32 mant = expBits != 0 ? (raw | 0x800000) : raw;
        const PxSint32 f = expBits != 0 ? 23 - (PxSint32(expBits) - 127) : 23 + 126;
        U128 integer = 0, fraction = 0;
        PxSint32 fractionBits = 0;
        if (f <= 0) {
            // The shift is at most 104, so the 24-bit mantissa just fits in 128 bits.
            integer = U128(mant) << -f;
        } else {
            // From f = 24 on the value is below 1 and the whole mantissa is fraction. The test
            // also keeps the 32-bit shifts below their width.
            integer = f < 24 ? U128(mant >> f) : 0;
            fraction = f < 24 ? U128(mant & ((1u << f) - 1)) : U128(mant);
            fractionBits = f;
        }
        // The largest float has 39 integer digits. They are found lowest first and written back to
        // front.
        PxWchar digits[40];
        PxUint32 nd = 0;
        do {
            digits[nd++] = PxWchar('0' + PxUint32(integer % 10));
            integer /= 10;
        } while (integer != 0);
        while (nd > 0) put(digits[--nd]);
        if (n < count) {
            put('.');
            while (n < count) {
                PxUint32 d = 0;
                if (fractionBits > 0) {
                    // For 1.5, f is 23 and the fraction 0x400000. Times 5 is 0x1400000, and
                    // shifted down by 22 bits it gives the digit 5 with nothing left over.
                    fraction *= 5;
                    --fractionBits;
                    // A very small value starts with more than 128 fraction bits. Until the count
                    // falls below that the digit is 0, and a shift that wide would be undefined.
                    // The fraction has room to grow meanwhile.
                    if (fractionBits < 128) {
                        d = PxUint32(fraction >> fractionBits);
                        fraction &= (U128(1) << fractionBits) - 1;
                    }
                }
                put(PxWchar('0' + d));
            }
        }
    }
    dst[n] = 0;
    // Trailing zeros of the fraction go, but one digit stays after the point.
    const PxWchar* point = PxStringChr(dst, PxWchar('.'));
    if (point != nullptr) {
        // keep covers the point and one digit: 12.5 with a count of 10 is first "12.5000000" and
        // keeps 4 units. Without a point the zeros belong to the integer and must stay.
        const PxUint32 keep = PxUint32(point - dst) + 2;
        while (n > keep && dst[n - 1] == '0') dst[--n] = 0;
    }
    return dst;
}

// ---- [line breaks] ----------------------------------------------------------
namespace {

constexpr PxUint32 kCR = 13, kLF = 10;

template <typename C>
void CountBreaks(PxUint32* counts, const C* text, PxUint32 length)
{
    if (counts == nullptr) return;
    // Cleared before the text is checked, so a null text reports zeros. The slots are lone CR,
    // lone LF, CR LF pairs, and their total.
    counts[0] = counts[1] = counts[2] = counts[3] = 0;
    if (text == nullptr) return;
    for (PxUint32 i = 0; i < length && text[i] != 0; ++i) {
        if (PxUint32(text[i]) == kCR) {
            // A pair counts once, as the second unit is skipped. A CR that is the last unit within
            // length counts as lone, whatever follows it in memory.
            if (i + 1 < length && PxUint32(text[i + 1]) == kLF) {
                ++counts[2];
                ++i;
            } else {
                ++counts[0];
            }
        } else if (PxUint32(text[i]) == kLF) {
            ++counts[1];
        }
    }
    counts[3] = counts[0] + counts[1] + counts[2];
}

template <typename C>
PxUint32 BreakSize(PX_STRING_TRAIT_RETURN_CODE target, const C* text, PxUint32 length)
{
    if (text == nullptr || length == 0 || target > PX_STRING_TRAIT_RETURN_CRLF) return 0;
    PxUint32 counts[4];
    CountBreaks(counts, text, length);
    // No break at all (kind END) leaves the size as it is; otherwise pairs
    // shrink to one unit, or lone breaks grow to two. A size past the 32-bit
    // range is refused (0) rather than wrapped to a small one.
    PxUint64 units = PxUint64(length) + 1;
    // The + 1 above is the terminator. Take a, LF, b, CR, LF, c, of length 6: for CR LF it needs 7
    // + 1 = 8 units, for a single-unit break 7 - 1 = 6.
    if (target == PX_STRING_TRAIT_RETURN_CRLF) units += PxUint64(counts[0]) + counts[1];
    else units -= counts[2];
    const PxUint64 bytes = units * sizeof(C);
    return bytes > 0xFFFFFFFFu ? 0 : PxUint32(bytes);
}

// Stops at a zero unit inside length as the counting does, so the output
// never outgrows what BreakSize asked the caller to provide.
template <typename C>
PxUint32 ConvertBreaks(C* dst, PX_STRING_TRAIT_RETURN_CODE target, const C* text, PxUint32 length)
{
    if (dst == nullptr || text == nullptr || length == 0 || target > PX_STRING_TRAIT_RETURN_CRLF) return 0;
    PxUint32 n = 0;
    for (PxUint32 i = 0; i < length && text[i] != 0; ++i) {
        const PxUint32 u = PxUint32(text[i]);
        if (u != kCR && u != kLF) {
            dst[n++] = text[i];
            continue;
        }
        // The LF of a pair is skipped here, so a pair gives one break of the target kind, as a
        // lone CR or LF does.
        if (u == kCR && i + 1 < length && PxUint32(text[i + 1]) == kLF) ++i;
        // CR LF passes both tests and gets both units; each single kind fails the test for the
        // other. Since lone breaks may grow, dst must not be the source text for that target.
        if (target != PX_STRING_TRAIT_RETURN_LF) dst[n++] = C(kCR);
        if (target != PX_STRING_TRAIT_RETURN_CR) dst[n++] = C(kLF);
    }
    dst[n++] = 0;
    // The result is in bytes and includes the terminator, so a text that starts with a zero unit
    // still gives the size of one unit.
    return n * PxUint32(sizeof(C));
}

}  // namespace

void PxStringCnvNewLineCount(PxUint32* counts, const char* text, PxUint32 length) { CountBreaks(counts, text, length); }
void PxStringCnvNewLineCount(PxUint32* counts, const PxWchar* text, PxUint32 length) { CountBreaks(counts, text, length); }

// Call this with the same target, text and length as the conversion to size its buffer; 0 means
// the request was refused.
PxUint32 PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_CODE target, const char* text, PxUint32 length)
{
    return BreakSize(target, text, length);
}
PxUint32 PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_CODE target, const PxWchar* text, PxUint32 length)
{
    return BreakSize(target, text, length);
}
PxUint32 PxStringCnvNewLineConvert(char* dst, PX_STRING_TRAIT_RETURN_CODE target, const char* text, PxUint32 length)
{
    return ConvertBreaks(dst, target, text, length);
}
PxUint32 PxStringCnvNewLineConvert(PxWchar* dst, PX_STRING_TRAIT_RETURN_CODE target, const PxWchar* text,
                                   PxUint32 length)
{
    return ConvertBreaks(dst, target, text, length);
}
