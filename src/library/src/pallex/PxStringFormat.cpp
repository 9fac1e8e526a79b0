// Formatted output: the narrow form over the C library and the wide form's
// own engine. Each wide conversion builds its text in a work area of
// kPxStringFormatWork units, then the shaping step writes padding, sign or
// prefix, zeros and text straight to the caller's buffer.
// Sections: [narrow] [output and work area] [floating] [wide engine]
#include "PxString.h"
#include "PxStringCnv.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdint>

// ---- [narrow] ---------------------------------------------------------------
PxSint32 PxStringFormatV(char* buf, PxUint32 len, const char* format, va_list args)
{
    if (buf == nullptr || len == 0 || format == nullptr) return 0;
    return std::vsnprintf(buf, len, format, args);
}

PxSint32 PxStringFormat(char* buf, PxUint32 len, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const PxSint32 n = PxStringFormatV(buf, len, format, args);
    va_end(args);
    return n;
}

// ---- [output and work area] ---------------------------------------------------
namespace {

// The caller's buffer. Writing stops for good once len units are written.
struct Output {
    PxWchar* buf;
    PxUint32 len;
    PxUint32 count = 0;

    bool Full() const { return count >= len; }
    void Put(PxWchar u)
    {
        if (!Full()) buf[count++] = u;
    }
    void Repeat(PxWchar u, PxUint32 n)
    {
        for (PxUint32 i = 0; i < n && !Full(); ++i) buf[count++] = u;
    }
    void Text(const PxWchar* t, PxUint32 n)
    {
        for (PxUint32 i = 0; i < n && !Full(); ++i) buf[count++] = t[i];
    }
};

// The text of one conversion; what does not fit is dropped, never written
// past the end.
struct Work {
    PxWchar unit[kPxStringFormatWork + 1];
    PxUint32 len = 0;

    void Put(PxWchar u)
    {
        if (len < kPxStringFormatWork) unit[len++] = u;
    }
    void Ascii(const char* s)
    {
        while (*s != 0) Put(PxWchar(*s++));
    }
    void Digit(PxSint32 d) { Put(PxWchar('0' + d)); }
    // Takes the zero-terminated text already written at unit[0].
    void Adopt() { len = PxStringLen(unit); }
};

// ---- [floating] -------------------------------------------------------------
// Rounding and scaling go through the same nine powers, largest first, so the
// digits come out as the cabinet printed them.
constexpr PxSint32 kPowBits = 9;
constexpr double kPow[kPowBits] = {1e256, 1e128, 1e64, 1e32, 1e16, 1e8, 1e4, 1e2, 1e1};
constexpr double kNegPow[kPowBits] = {1e-256, 1e-128, 1e-64, 1e-32, 1e-16, 1e-8, 1e-4, 1e-2, 1e-1};
constexpr PxSint32 kPowExp[kPowBits] = {256, 128, 64, 32, 16, 8, 4, 2, 1};
constexpr PxSint32 kNoRounding = -1000;   // below -309: the unrounded value

struct Normal {
    bool negative = false;
    double m = 0;      // 1 <= m < 10, or 0 for a zero value
    PxSint32 x = 0;    // decimal exponent
};

// |v| rounded at decimal position p, as m * 10^x.
Normal Normalise(double v, PxSint32 p)
{
    Normal n;
    n.negative = v < 0;
    if (v == 0) return n;
    double r = 0;
    if (p >= 1 && p <= 308) {
        r = 0.5;
        for (PxSint32 i = 0; i < kPowBits; ++i)
            if (p & kPowExp[i]) r /= kPow[i];
    } else if (p >= -309 && p <= -1) {
        r = 5;
        const PxSint32 q = -p - 1;
        for (PxSint32 i = 0; i < kPowBits; ++i)
            if (q & kPowExp[i]) r *= kPow[i];
    } else if (p == 0) {
        r = 0.5;
    }
    double m = std::fabs(v) + r;
    if (std::isinf(m) && std::isfinite(v)) {
        // Rounding a value near the largest double up past it: scale first.
        m = std::fabs(v) / 10 + r / 10;
        n.x += 1;
    }
    if (m < 1) {
        for (PxSint32 i = 0; i < kPowBits; ++i)
            if (kNegPow[i] >= m) { m *= kPow[i]; n.x -= kPowExp[i]; }
    } else if (m >= 10) {
        for (PxSint32 i = 0; i < kPowBits; ++i)
            if (m >= kPow[i]) { m /= kPow[i]; n.x += kPowExp[i]; }
    }
    if (m < 1) { m *= 10; n.x -= 1; }
    n.m = m;
    return n;
}

// Digits of a normalised mantissa; after `limit` digits every digit is 0.
struct Digits {
    double m;
    PxSint32 limit;
    PxSint32 taken = 0;

    PxSint32 Next()
    {
        if (taken >= limit) return 0;
        ++taken;
        // The carried 5e-15 can lift m to 10.0 after a run of nines.
        const PxSint32 d = m >= 9 ? 9 : m <= 0 ? 0 : PxSint32(m);
        m = (m - d) * 10 + 5e-15;
        return d;
    }
};

// Infinities and NaN have no digits; true when their text was written.
bool NotFinite(double v, Work& w)
{
    if (std::isnan(v)) {
        w.Ascii("nan");
    } else if (v > DBL_MAX) {
        w.Ascii("infinity");
    } else if (v < -DBL_MAX) {
        w.Ascii("-infinity");
    } else {
        return false;
    }
    return true;
}

void FormatFixed(double v, PxSint32 precision, Work& w)
{
    const Normal n = Normalise(v, precision);
    Digits digits{n.m, 16};
    if (n.negative) w.Put('-');
    if (n.x >= 0) {
        for (PxSint32 i = 0; i <= n.x; ++i) w.Digit(digits.Next());
    } else {
        w.Put('0');
    }
    if (precision <= 0) return;
    w.Put('.');
    const PxSint32 leadingZeros = n.x < 0 ? -n.x - 1 : 0;
    for (PxSint32 i = 0; i < precision && w.len < kPxStringFormatWork; ++i)
        w.Digit(i < leadingZeros ? 0 : digits.Next());
}

void FormatExponent(double v, PxSint32 precision, bool capital, Work& w)
{
    const PxSint32 x0 = Normalise(v, kNoRounding).x;
    const Normal n = Normalise(v, precision - x0);
    Digits digits{n.m, 17};
    if (n.negative) w.Put('-');
    w.Digit(digits.Next());
    if (precision > 0) {
        w.Put('.');
        for (PxSint32 i = 0; i < precision; ++i) w.Digit(digits.Next());
    }
    w.Put(capital ? 'E' : 'e');
    w.Put(n.x < 0 ? '-' : '+');
    const PxSint32 mag = n.x < 0 ? -n.x : n.x;
    if (mag < 10) w.Put('0');
    PxWchar exp[12];
    PxStringCnvItoa(mag, exp, 10);
    for (const PxWchar* e = exp; *e != 0; ++e) w.Put(*e);
}

// Drops trailing fraction zeros and a bare point, keeping an exponent part.
void CutTrailingZeros(Work& w)
{
    PxUint32 point = w.len, end = w.len;
    for (PxUint32 i = 0; i < w.len; ++i) {
        if (w.unit[i] == '.') point = i;
        if (w.unit[i] == 'e' || w.unit[i] == 'E') { end = i; break; }
    }
    if (point >= end) return;
    PxUint32 cut = end;
    while (cut > point + 1 && w.unit[cut - 1] == '0') --cut;
    if (cut == point + 1) cut = point;
    const PxUint32 tail = w.len - end;
    for (PxUint32 i = 0; i < tail; ++i) w.unit[cut + i] = w.unit[end + i];
    w.len = cut + tail;
}

void FormatGeneral(double v, PxSint32 precision, bool capital, Work& w)
{
    const PxSint32 x0 = Normalise(v, kNoRounding).x;
    const PxSint32 x = Normalise(v, precision - x0).x;
    if (v == 0 || (x >= -4 && x < precision))
        FormatFixed(v, x == precision - 1 ? 1 : precision - x - 1, w);
    else
        FormatExponent(v, precision, capital, w);
    CutTrailingZeros(w);
}

// Full 64-bit pointer value in capital hexadecimal.
void FormatPointer(const void* p, Work& w)
{
    PxUint64 v = PxUint64(reinterpret_cast<std::uintptr_t>(p));
    PxWchar rev[16];
    PxSint32 n = 0;
    do {
        rev[n++] = PxWchar("0123456789ABCDEF"[v & 15]);
        v >>= 4;
    } while (v != 0);
    while (n > 0) w.Put(rev[--n]);
}

// ---- [wide engine] ----------------------------------------------------------
// Width and precision digits saturate here instead of overflowing.
constexpr PxSint32 kWidthMax = 0x00FFFFFF;

PxSint32 ReadNumber(const PxWchar*& f)
{
    PxSint32 v = 0;
    while (*f >= '0' && *f <= '9') {
        v = v * 10 + (*f++ - '0');
        if (v > kWidthMax) v = kWidthMax;
    }
    return v;
}

struct ConvSpec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    PxSint32 width = 0;
    bool hasPrecision = false;
    PxSint32 precision = 0;
    PxWchar length = 0;     // 'h', 'l' or 0
};

bool IsIntegerConversion(PxWchar c)
{
    return c == 'd' || c == 'i' || c == 'u' || c == 'o' || c == 'x' || c == 'X' || c == 'p';
}

bool IsFloatingConversion(PxWchar c)
{
    return c == 'f' || c == 'e' || c == 'E' || c == 'g' || c == 'G';
}

// Padding, sign or prefix, zeros, text, in the order the cabinet wrote them.
void Shape(Output& out, PxWchar conv, ConvSpec s, const PxWchar* text, PxUint32 textLen)
{
    const bool known = IsIntegerConversion(conv) || IsFloatingConversion(conv);
    const bool notCS = conv != 'c' && conv != 's';
    if (notCS && s.hasPrecision && s.precision == 0 && textLen == 1 && text[0] == '0') textLen = 0;
    if (conv == 'o' && s.alt && s.precision < PxSint32(textLen)) {
        s.precision = PxSint32(textLen) + 1;
        s.hasPrecision = true;
    }
    const char* prefix = nullptr;
    if (s.alt && conv == 'x') prefix = "0x";
    if (s.alt && conv == 'X') prefix = "0X";
    PxWchar sign = 0;
    if (known) {
        if (textLen > 0 && text[0] == '-') {
            sign = '-';
            ++text;
            --textLen;
        } else if (s.plus) {
            sign = '+';
        } else if (s.space) {
            sign = ' ';
        }
    }
    const PxUint32 field = textLen + (sign != 0 ? 1 : 0) + (prefix != nullptr ? 2 : 0);
    PxUint32 pad = PxUint32(s.width) > field ? PxUint32(s.width) - field : 0;   // width >= 0
    PxUint32 zeros = 0;
    if (IsIntegerConversion(conv) && s.hasPrecision && PxSint32(textLen) < s.precision) {
        zeros = PxUint32(s.precision) - textLen;
        pad = pad > zeros ? pad - zeros : 0;
    } else if (s.zero && !s.left) {
        zeros = pad;
        pad = 0;
    }
    if (!s.left) out.Repeat(' ', pad);
    if (prefix != nullptr) {
        out.Put(PxWchar(prefix[0]));
        out.Put(PxWchar(prefix[1]));
    } else if (sign != 0) {
        out.Put(sign);
    }
    out.Repeat('0', zeros);
    out.Text(text, textLen);
    if (s.left) out.Repeat(' ', pad);
}

}  // namespace

PxUint32 PxStringFormatV(PxWchar* buf, PxUint32 len, const PxWchar* format, va_list args)
{
    if (buf == nullptr || len == 0 || format == nullptr) return 0;
    Output out{buf, len};
    Work work;
    for (const PxWchar* f = format; *f != 0 && !out.Full();) {
        if (*f != '%') {
            out.Put(*f++);
            continue;
        }
        ++f;
        ConvSpec s;
        for (;; ++f) {
            if (*f == '-') s.left = true;
            else if (*f == '+') s.plus = true;
            else if (*f == ' ') s.space = true;
            else if (*f == '#') s.alt = true;
            else if (*f == '0') s.zero = true;
            else break;
        }
        if (*f == '*') {
            s.width = va_arg(args, int);
            if (s.width < 0) s.width = 0;   // no padding, as a width never reached
            ++f;
        } else {
            s.width = ReadNumber(f);
        }
        if (*f == '.') {
            ++f;
            s.hasPrecision = true;
            if (*f == '*') {
                s.precision = va_arg(args, int);
                ++f;
                if (s.precision < 0) s.hasPrecision = false, s.precision = 0;
            } else {
                s.precision = ReadNumber(f);
            }
        }
        if (*f == 'h' || *f == 'l') s.length = *f++;
        const PxWchar conv = *f;
        if (conv == 0) break;   // the format ended inside a conversion
        ++f;
        if (IsIntegerConversion(conv) || IsFloatingConversion(conv)) {
            if (s.precision > kPxStringFormatPrecisionMax) s.precision = kPxStringFormatPrecisionMax;
        }

        work.len = 0;
        const PxWchar* text = work.unit;
        PxUint32 textLen = 0;
        switch (conv) {
        case 'd':
        case 'i': {
            PxSint32 v = va_arg(args, int);
            if (s.length == 'h') v = PxSint16(v);
            PxStringCnvItoa(v, work.unit, 10);
            work.Adopt();
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            PxUint32 v = va_arg(args, unsigned int);
            if (s.length == 'h') v = PxUint16(v);
            PxStringCnvUtoa(v, work.unit, conv == 'u' ? 10 : conv == 'o' ? 8 : 16);
            work.Adopt();
            if (conv == 'X') PxStringUpr(work.unit);
            break;
        }
        case 'p':
            FormatPointer(va_arg(args, void*), work);
            break;
        case 'c':
            work.Put(PxWchar(va_arg(args, int) & 0xFF));
            break;
        case 's': {
            const PxWchar* arg = va_arg(args, const PxWchar*);
            if (arg == nullptr) continue;   // nothing, not even padding
            text = arg;
            while ((!s.hasPrecision || PxSint32(textLen) < s.precision) && arg[textLen] != 0) ++textLen;
            break;
        }
        case 'n':
            *va_arg(args, int*) = PxSint32(out.count);
            continue;
        case 'f':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            const double v = va_arg(args, double);
            if (NotFinite(v, work)) {
                s.zero = false;           // no zeros and no precision for these
                s.hasPrecision = false;
                break;
            }
            const PxSint32 precision = s.hasPrecision ? s.precision : 6;
            if (conv == 'f') FormatFixed(v, precision, work);
            else if (conv == 'g' || conv == 'G') FormatGeneral(v, precision, conv == 'G', work);
            else FormatExponent(v, precision, conv == 'E', work);
            break;
        }
        default:
            // The unit itself; flags dropped, width kept.
            {
                ConvSpec plain;
                plain.width = s.width;
                s = plain;
            }
            work.Put(conv);
            break;
        }
        if (text == work.unit) textLen = work.len;
        Shape(out, conv, s, text, textLen);
    }
    if (!out.Full()) buf[out.count] = 0;
    return out.count;
}

PxUint32 _px_swprintf(PxWchar* buf, PxUint32 len, const PxWchar* format, ...)
{
    va_list args;
    va_start(args, format);
    const PxUint32 n = PxStringFormatV(buf, len, format, args);
    va_end(args);
    return n;
}
