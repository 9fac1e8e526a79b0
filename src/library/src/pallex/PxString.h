// String functions of the framework, each in two overloads: narrow texts
// (bytes ending with a zero byte, Shift-JIS or ASCII; one byte is one
// character, lead and trail bytes alike) and wide texts (UTF-16 units in the
// machine's byte order ending with a zero unit). The narrow forms mostly hand
// over to the C library; the wide forms are our own (PxString_local.h).
// Lengths and counts are in characters (bytes or units), sizes in bytes.
// Sections: [narrow] [wide] [byte-order marks] [formatted output]
#pragma once
#include "PxTypes.h"

#include <cstdarg>
#include <type_traits>

// ---- [narrow] ---------------------------------------------------------------
PxUint32 PxStringLen(const char* s);
PxUint32 PxStringSize(const char* s);                   // length + 1 bytes
char* PxStringCat(char* s1, const char* s2);
char* PxStringNCat(char* s1, const char* s2, PxUint32 count);
char* PxStringCpy(char* s1, const char* s2);
char* PxStringNCpy(char* s1, const char* s2, PxUint32 count);
PxSint32 PxStringCmp(const char* s1, const char* s2);
PxSint32 PxStringNCmp(const char* s1, const char* s2, PxUint32 count);
PxSint32 PxStringICmp(const char* s1, const char* s2);  // folds A-Z bytes only
PxSint32 PxStringNICmp(const char* s1, const char* s2, PxUint32 count);
const char* PxStringChr(const char* s, int c);
const char* PxStringRChr(const char* s, int c);
const char* PxStringStr(const char* s1, const char* s2); // empty s2 finds s1
PxUint32 PxStringCSpn(const char* s1, const char* s2);
PxUint32 PxStringSpn(const char* s1, const char* s2);
const char* PxStringPBrk(const char* s1, const char* s2);
char* PxStringTok(char* s1, const char* s2);             // C tokenizer, its own state
const char* PxStringSpnp(const char* s1, const char* s2); // first byte not in s2, or null
char* PxStringSet(char* s, int c);
char* PxStringNSet(char* s, int c, PxUint32 count);
char* PxStringRev(char* s);                               // byte by byte
char* PxStringLwr(char* s);                               // A-Z bytes only
char* PxStringUpr(char* s);                               // a-z bytes only

// ---- [wide] -----------------------------------------------------------------
PxUint32 PxStringLen(const PxWchar* s);
PxUint32 PxStringSize(const PxWchar* s);                 // (length + 1) * 2 bytes
PxWchar* PxStringCat(PxWchar* s1, const PxWchar* s2);
PxWchar* PxStringNCat(PxWchar* s1, const PxWchar* s2, PxUint32 count);
PxWchar* PxStringCpy(PxWchar* s1, const PxWchar* s2);
// Writes exactly count units; no terminator when s2 has count units or more.
PxWchar* PxStringNCpy(PxWchar* s1, const PxWchar* s2, PxUint32 count);
// Differences are of unsigned 16-bit units.
PxSint32 PxStringCmp(const PxWchar* s1, const PxWchar* s2);
PxSint32 PxStringNCmp(const PxWchar* s1, const PxWchar* s2, PxUint32 count);
PxSint32 PxStringICmp(const PxWchar* s1, const PxWchar* s2);  // folds units 65-90
PxSint32 PxStringNICmp(const PxWchar* s1, const PxWchar* s2, PxUint32 count);
const PxWchar* PxStringChr(const PxWchar* s, PxWchar c);   // c == 0 finds the terminator
const PxWchar* PxStringRChr(const PxWchar* s, PxWchar c);
const PxWchar* PxStringStr(const PxWchar* s1, const PxWchar* s2); // empty s2 finds nothing
PxUint32 PxStringCSpn(const PxWchar* s1, const PxWchar* s2);
PxUint32 PxStringSpn(const PxWchar* s1, const PxWchar* s2);
const PxWchar* PxStringPBrk(const PxWchar* s1, const PxWchar* s2);
// One static position shared by every caller, as the C tokenizer.
PxWchar* PxStringTok(PxWchar* s1, const PxWchar* s2);
const PxWchar* PxStringSpnp(const PxWchar* s1, const PxWchar* s2);
PxWchar* PxStringSet(PxWchar* s, PxWchar c);
PxWchar* PxStringNSet(PxWchar* s, PxWchar c, PxUint32 count);
PxWchar* PxStringRev(PxWchar* s);
PxWchar* PxStringLwr(PxWchar* s);
PxWchar* PxStringUpr(PxWchar* s);

// Searches hand back a pointer into a writable text when given one.
inline char* PxStringChr(char* s, int c) { return const_cast<char*>(PxStringChr(static_cast<const char*>(s), c)); }
inline char* PxStringRChr(char* s, int c) { return const_cast<char*>(PxStringRChr(static_cast<const char*>(s), c)); }
inline char* PxStringStr(char* s1, const char* s2) { return const_cast<char*>(PxStringStr(static_cast<const char*>(s1), s2)); }
inline char* PxStringPBrk(char* s1, const char* s2) { return const_cast<char*>(PxStringPBrk(static_cast<const char*>(s1), s2)); }
inline char* PxStringSpnp(char* s1, const char* s2) { return const_cast<char*>(PxStringSpnp(static_cast<const char*>(s1), s2)); }
inline PxWchar* PxStringChr(PxWchar* s, PxWchar c) { return const_cast<PxWchar*>(PxStringChr(static_cast<const PxWchar*>(s), c)); }
inline PxWchar* PxStringRChr(PxWchar* s, PxWchar c) { return const_cast<PxWchar*>(PxStringRChr(static_cast<const PxWchar*>(s), c)); }
inline PxWchar* PxStringStr(PxWchar* s1, const PxWchar* s2) { return const_cast<PxWchar*>(PxStringStr(static_cast<const PxWchar*>(s1), s2)); }
inline PxWchar* PxStringPBrk(PxWchar* s1, const PxWchar* s2) { return const_cast<PxWchar*>(PxStringPBrk(static_cast<const PxWchar*>(s1), s2)); }
inline PxWchar* PxStringSpnp(PxWchar* s1, const PxWchar* s2) { return const_cast<PxWchar*>(PxStringSpnp(static_cast<const PxWchar*>(s1), s2)); }

// ---- [byte-order marks] -------------------------------------------------------
// data is any buffer, size its size in bytes.
PxUint32 PxStringSkipBOM(const void* data, PxUint32 size);         // 2 after FF FE or FE FF, else 0
PxSint32 PxStringCheckUTFEndian(const void* data, PxUint32 size);  // 0 FF FE, 1 FE FF, else -1
PxSint32 PxStringCheckSJIS_UTF(const void* data, PxUint32 size);   // 1 with a mark, 0 = Shift-JIS

// ---- [formatted output] -------------------------------------------------------
// Narrow: the C library's bounded formatting into len bytes, always terminated;
// its result, or 0 without writing for a null buffer or format or a len of 0.
PxSint32 PxStringFormat(char* buf, PxUint32 len, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Consumes args: a caller that formats again must va_copy for each try.
PxSint32 PxStringFormatV(char* buf, PxUint32 len, const char* format, va_list args);

// Wide: our own engine (d i u o x X p c s n f e E g G, flags "-+ #0", width,
// precision, "*", h and l). Writes at most len units and returns their count
// without the terminator; when the output fills all len units no terminator is
// written. 0 without writing for a null buffer or format or a len of 0.
// Arguments as this platform passes them: integers are 32-bit (int, PxSint32,
// PxUint32; "l" changes nothing), %p takes a pointer (void*, printed in full),
// %n an int*, %s a const PxWchar*, the floating conversions a double.
// The text of one conversion is limited to kPxStringFormatWork units: numeric
// precisions are clamped to kPxStringFormatPrecisionMax and the fraction of a
// very long %f is cut there.
constexpr PxUint32 kPxStringFormatWork = 390;
constexpr PxSint32 kPxStringFormatPrecisionMax = kPxStringFormatWork - 8;
// Consumes args, as the narrow form.
PxUint32 PxStringFormatV(PxWchar* buf, PxUint32 len, const PxWchar* format, va_list args);
PxUint32 _px_swprintf(PxWchar* buf, PxUint32 len, const PxWchar* format, ...);

// Checks what can be checked at compile time: a 64-bit integer would be read
// as 32 bits, so the caller must narrow it first.
template <typename T>
constexpr bool PxStringFormatArgOk()
{
    using U = std::decay_t<T>;
    if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) return sizeof(U) <= 4;
    else return std::is_pointer_v<U> || std::is_null_pointer_v<U> ||
                std::is_same_v<U, double> || std::is_same_v<U, float>;
}

template <typename... Args>
PxUint32 PxStringFormat(PxWchar* buf, PxUint32 len, const PxWchar* format, Args... args)
{
    static_assert((PxStringFormatArgOk<Args>() && ...),
                  "wide format arguments: 32-bit integers, doubles or pointers");
    return _px_swprintf(buf, len, format, args...);
}
