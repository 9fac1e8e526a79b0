// Narrow and wide string functions and the byte-order-mark tests. The
// narrow forms hand over to the C library where it has the function; the
// rest share one template per rule over the unit type, so the narrow _a
// forms and the wide forms cannot drift apart.
// Sections: [shared rules] [wide] [narrow] [byte-order marks]
#include "PxString.h"
#include "PxString_local.h"

#include <cstring>
#include <type_traits>

// ---- [shared rules] -----------------------------------------------------------
namespace {

// Units compare as unsigned values: Shift-JIS bytes from 0x80 sort above ASCII.
template <typename C>
PxSint32 UnitValue(C c)
{
    // The cast to unsigned comes first, as a plain char may be signed and byte 0x81 would widen to
    // -127 instead of 129. Results stay within 0 to 65535, so the difference of two always fits.
    return PxSint32(static_cast<std::make_unsigned_t<C>>(c));
}

template <typename C>
C FoldLower(C c)
{
    // The range is tested on a single unit with no look at its neighbours, so a Shift-JIS trail
    // byte from 0x41 to 0x5A folds like a letter. No locale takes part.
    const PxSint32 v = UnitValue(c);
    return (v >= 65 && v <= 90) ? C(v + 32) : c;
}

template <typename C>
C FoldUpper(C c)
{
    const PxSint32 v = UnitValue(c);
    return (v >= 97 && v <= 122) ? C(v - 32) : c;
}

template <typename C>
bool InSet(C c, const C* set)
{
    // The set's terminator ends the scan before it is compared, so a zero unit is never a member.
    for (; *set != 0; ++set)
        if (*set == c) return true;
    return false;
}

template <typename C>
PxUint32 Length(const C* s)
{
    const C* p = s;
    while (*p != 0) ++p;
    return PxUint32(p - s);
}

template <typename C>
PxSint32 CompareFolded(const C* s1, const C* s2, PxUint32 count)
{
    for (PxUint32 i = 0; i < count; ++i) {
        // Only the comparison folds; the texts stay as they are. "Abc" against "aBD" differs at
        // the third unit, 99 - 100, and gives -1. A text that ends first compares lower, as its
        // zero is below every other unit.
        const PxSint32 a = UnitValue(FoldLower(s1[i]));
        const PxSint32 b = UnitValue(FoldLower(s2[i]));
        if (a != b) return a - b;
        // Equal units that are zero mean both texts ended together. This stop is what makes a
        // count of kNoLimit usable.
        if (a == 0) break;
    }
    return 0;
}

template <typename C>
const C* FindText(const C* s1, const C* s2)
{
    // An empty s2 finds nothing here, unlike std::strstr, which returns s1 for it.
    if (*s2 == 0) return nullptr;
    for (; *s1 != 0; ++s1) {
        // The match restarts from each position of s1. It cannot run past the end of s1, whose
        // zero differs from the nonzero s2[i] that the loop requires. "ab" in "aab" fails at the
        // first a on its second unit and matches from the next.
        PxUint32 i = 0;
        while (s2[i] != 0 && s1[i] == s2[i]) ++i;
        if (s2[i] == 0) return s1;
    }
    return nullptr;
}

template <typename C>
const C* SkipSet(const C* s1, const C* s2)
{
    // Unlike a span count, this gives null when the whole text consists of units in s2, and for an
    // empty text.
    for (; *s1 != 0; ++s1)
        if (!InSet(*s1, s2)) return s1;
    return nullptr;
}

template <typename C>
C* FillUnits(C* s, C c, PxUint32 count)
{
    // The old terminator bounds the fill, so the text keeps its length and a larger count is
    // harmless. Each unit is tested before it is overwritten, so even c = 0 clears on up to the
    // old end.
    for (PxUint32 i = 0; i < count && s[i] != 0; ++i) s[i] = c;
    return s;
}

template <typename C>
C* Reverse(C* s)
{
    PxUint32 n = Length(s);
    // i climbs while n falls, and n - 1 is the mirror of i. Length 5 swaps 0 with 4 and 1 with 3,
    // then stops at the middle. Written as i + 1 < n, the test holds for an empty text, where n -
    // 1 would wrap. Surrogate pairs come out with their halves exchanged.
    for (PxUint32 i = 0; i + 1 < n; ++i, --n) {
        const C t = s[i];
        s[i] = s[n - 1];
        s[n - 1] = t;
    }
    return s;
}

template <typename C, typename Fold>
C* FoldAll(C* s, Fold fold)
{
    for (C* p = s; *p != 0; ++p) *p = fold(*p);
    return s;
}

// The largest count, for callers without a limit of their own; the terminator ends their loops
// first.
constexpr PxUint32 kNoLimit = 0xFFFFFFFFu;

}  // namespace

// ---- [wide] -----------------------------------------------------------------
PxUint32 _px_strlen(const PxWchar* s) { return Length(s); }

PxWchar* _px_strcat(PxWchar* s1, const PxWchar* s2)
{
    // s1 needs room for both texts and one terminator. The two must not overlap: the first unit
    // copied replaces the zero that a copy from s1 itself would have to find.
    _px_strcpy(s1 + Length(s1), s2);
    return s1;
}

PxWchar* _px_strncat(PxWchar* s1, const PxWchar* s2, PxUint32 count)
{
    // The terminator is written after the units copied, so up to count + 1 units past the old end
    // of s1 are touched. This differs from _px_strncpy, which may leave none.
    PxWchar* d = s1 + Length(s1);
    for (PxUint32 i = 0; i < count && s2[i] != 0; ++i) *d++ = s2[i];
    *d = 0;
    return s1;
}

PxWchar* _px_strcpy(PxWchar* s1, const PxWchar* s2)
{
    PxUint32 i = 0;
    // The test reads the unit just copied, so the terminator is copied too before the loop ends.
    do s1[i] = s2[i]; while (s2[i++] != 0);
    return s1;
}

PxWchar* _px_strncpy(PxWchar* s1, const PxWchar* s2, PxUint32 count)
{
    PxUint32 i = 0;
    for (; i < count && s2[i] != 0; ++i) s1[i] = s2[i];
    // The rest of the count is filled with zeros: "ab" with a count of 5 writes a, b and three
    // zeros.
    for (; i < count; ++i) s1[i] = 0;
    return s1;
}

PxSint32 _px_strcmp(const PxWchar* s1, const PxWchar* s2) { return _px_strncmp(s1, s2, kNoLimit); }

PxSint32 _px_strncmp(const PxWchar* s1, const PxWchar* s2, PxUint32 count)
{
    for (PxUint32 i = 0; i < count; ++i) {
        if (s1[i] != s2[i]) return PxSint32(s1[i]) - PxSint32(s2[i]);
        if (s1[i] == 0) break;
    }
    return 0;
}

PxSint32 _px_stricmp(const PxWchar* s1, const PxWchar* s2) { return CompareFolded(s1, s2, kNoLimit); }
PxSint32 _px_strnicmp(const PxWchar* s1, const PxWchar* s2, PxUint32 count) { return CompareFolded(s1, s2, count); }

const PxWchar* _px_strchr(const PxWchar* s, PxWchar c)
{
    for (;; ++s) {
        // The match is tested before the end, so that a c of 0 finds the terminator instead of
        // giving null.
        if (*s == c) return s;
        if (*s == 0) return nullptr;
    }
}

const PxWchar* _px_strrchr(const PxWchar* s, PxWchar c)
{
    // The scan starts on the terminator, so c = 0 matches there at once. The test for the first
    // unit comes before the step back, and the pointer never leaves the text.
    for (const PxWchar* p = s + Length(s);; --p) {
        if (*p == c) return p;
        if (p == s) return nullptr;
    }
}

const PxWchar* _px_strstr(const PxWchar* s1, const PxWchar* s2) { return FindText(s1, s2); }

PxUint32 _px_strcspn(const PxWchar* s1, const PxWchar* s2)
{
    PxUint32 n = 0;
    while (s1[n] != 0 && !InSet(s1[n], s2)) ++n;
    return n;
}

PxUint32 _px_strspn(const PxWchar* s1, const PxWchar* s2)
{
    PxUint32 n = 0;
    while (s1[n] != 0 && InSet(s1[n], s2)) ++n;
    return n;
}

const PxWchar* _px_strpbrk(const PxWchar* s1, const PxWchar* s2)
{
    // The count of units outside s2 leads to the first one in it, or to the terminator when there
    // is none.
    const PxWchar* p = s1 + _px_strcspn(s1, s2);
    return *p != 0 ? p : nullptr;
}

PxWchar* _px_strtok(PxWchar* s1, const PxWchar* s2)
{
    // The position is shared by all callers and threads, so one text must be finished before
    // another begins. Null means there is nothing left to read.
    static PxWchar* s_position = nullptr;  // rest of the text of the last call
    if (s1 != nullptr) s_position = s1;
    if (s_position == nullptr) return nullptr;
    // Leading separators are skipped as a run, so empty fields are not reported: "a,,b" split at
    // "," gives a, then b, then null.
    PxWchar* token = s_position + _px_strspn(s_position, s2);
    if (*token == 0) {
        s_position = nullptr;
        return nullptr;
    }
    PxWchar* end = token + _px_strcspn(token, s2);
    if (*end != 0) {
        *end = 0;
        // The separator has just been overwritten with a zero, so the text is changed in place and
        // the next call resumes behind it. s2 may differ from call to call.
        s_position = end + 1;
    } else {
        s_position = nullptr;
    }
    return token;
}

const PxWchar* _px_strspnp(const PxWchar* s1, const PxWchar* s2) { return SkipSet(s1, s2); }
PxWchar* _px_strset(PxWchar* s, PxWchar c) { return FillUnits(s, c, kNoLimit); }
PxWchar* _px_strnset(PxWchar* s, PxWchar c, PxUint32 count) { return FillUnits(s, c, count); }
PxWchar* _px_strrev(PxWchar* s) { return Reverse(s); }
PxWchar* _px_strlwr(PxWchar* s) { return FoldAll(s, FoldLower<PxWchar>); }
PxWchar* _px_strupr(PxWchar* s) { return FoldAll(s, FoldUpper<PxWchar>); }
PxWchar _px_tolower(PxWchar c) { return FoldLower(c); }
PxWchar _px_toupper(PxWchar c) { return FoldUpper(c); }

PxUint32 PxStringLen(const PxWchar* s) { return _px_strlen(s); }
PxUint32 PxStringSize(const PxWchar* s) { return (_px_strlen(s) + 1) * PxUint32(sizeof(PxWchar)); }
PxWchar* PxStringCat(PxWchar* s1, const PxWchar* s2) { return _px_strcat(s1, s2); }
PxWchar* PxStringNCat(PxWchar* s1, const PxWchar* s2, PxUint32 count) { return _px_strncat(s1, s2, count); }
PxWchar* PxStringCpy(PxWchar* s1, const PxWchar* s2) { return _px_strcpy(s1, s2); }
PxWchar* PxStringNCpy(PxWchar* s1, const PxWchar* s2, PxUint32 count) { return _px_strncpy(s1, s2, count); }
PxSint32 PxStringCmp(const PxWchar* s1, const PxWchar* s2) { return _px_strcmp(s1, s2); }
PxSint32 PxStringNCmp(const PxWchar* s1, const PxWchar* s2, PxUint32 count) { return _px_strncmp(s1, s2, count); }
PxSint32 PxStringICmp(const PxWchar* s1, const PxWchar* s2) { return _px_stricmp(s1, s2); }
PxSint32 PxStringNICmp(const PxWchar* s1, const PxWchar* s2, PxUint32 count) { return _px_strnicmp(s1, s2, count); }
const PxWchar* PxStringChr(const PxWchar* s, PxWchar c) { return _px_strchr(s, c); }
const PxWchar* PxStringRChr(const PxWchar* s, PxWchar c) { return _px_strrchr(s, c); }
const PxWchar* PxStringStr(const PxWchar* s1, const PxWchar* s2) { return _px_strstr(s1, s2); }
PxUint32 PxStringCSpn(const PxWchar* s1, const PxWchar* s2) { return _px_strcspn(s1, s2); }
PxUint32 PxStringSpn(const PxWchar* s1, const PxWchar* s2) { return _px_strspn(s1, s2); }
const PxWchar* PxStringPBrk(const PxWchar* s1, const PxWchar* s2) { return _px_strpbrk(s1, s2); }
// This position is separate from the one std::strtok keeps for the narrow overload, so a wide and
// a narrow scan can run interleaved.
PxWchar* PxStringTok(PxWchar* s1, const PxWchar* s2) { return _px_strtok(s1, s2); }
const PxWchar* PxStringSpnp(const PxWchar* s1, const PxWchar* s2) { return _px_strspnp(s1, s2); }
PxWchar* PxStringSet(PxWchar* s, PxWchar c) { return _px_strset(s, c); }
PxWchar* PxStringNSet(PxWchar* s, PxWchar c, PxUint32 count) { return _px_strnset(s, c, count); }
PxWchar* PxStringRev(PxWchar* s) { return _px_strrev(s); }
PxWchar* PxStringLwr(PxWchar* s) { return _px_strlwr(s); }
PxWchar* PxStringUpr(PxWchar* s) { return _px_strupr(s); }

// ---- [narrow] ---------------------------------------------------------------
const char* _px_strstr_a(const char* s1, const char* s2) { return FindText(s1, s2); }
PxSint32 _px_stricmp_a(const char* s1, const char* s2) { return CompareFolded(s1, s2, kNoLimit); }
PxSint32 _px_strnicmp_a(const char* s1, const char* s2, PxUint32 count) { return CompareFolded(s1, s2, count); }
const char* _px_strspnp_a(const char* s1, const char* s2) { return SkipSet(s1, s2); }
// Only the low byte of c is used, as in memset.
char* _px_strset_a(char* s, int c) { return FillUnits(s, char(c), kNoLimit); }
char* _px_strnset_a(char* s, int c, PxUint32 count) { return FillUnits(s, char(c), count); }
char* _px_strrev_a(char* s) { return Reverse(s); }
char* _px_strlwr_a(char* s) { return FoldAll(s, FoldLower<char>); }
char* _px_strupr_a(char* s) { return FoldAll(s, FoldUpper<char>); }

PxUint32 PxStringLen(const char* s) { return PxUint32(std::strlen(s)); }
PxUint32 PxStringSize(const char* s) { return PxUint32(std::strlen(s) + 1); }
char* PxStringCat(char* s1, const char* s2) { return std::strcat(s1, s2); }
char* PxStringNCat(char* s1, const char* s2, PxUint32 count) { return std::strncat(s1, s2, count); }
char* PxStringCpy(char* s1, const char* s2) { return std::strcpy(s1, s2); }
char* PxStringNCpy(char* s1, const char* s2, PxUint32 count) { return std::strncpy(s1, s2, count); }
// Only the sign of the C library's result has a meaning; the wide overload returns the difference
// of the units.
PxSint32 PxStringCmp(const char* s1, const char* s2) { return std::strcmp(s1, s2); }
PxSint32 PxStringNCmp(const char* s1, const char* s2, PxUint32 count) { return std::strncmp(s1, s2, count); }
PxSint32 PxStringICmp(const char* s1, const char* s2) { return _px_stricmp_a(s1, s2); }
PxSint32 PxStringNICmp(const char* s1, const char* s2, PxUint32 count) { return _px_strnicmp_a(s1, s2, count); }
const char* PxStringChr(const char* s, int c) { return std::strchr(s, c); }
const char* PxStringRChr(const char* s, int c) { return std::strrchr(s, c); }
// This one follows the C library, so an empty s2 finds s1, while _px_strstr_a gives null for it.
const char* PxStringStr(const char* s1, const char* s2) { return std::strstr(s1, s2); }
PxUint32 PxStringCSpn(const char* s1, const char* s2) { return PxUint32(std::strcspn(s1, s2)); }
PxUint32 PxStringSpn(const char* s1, const char* s2) { return PxUint32(std::strspn(s1, s2)); }
const char* PxStringPBrk(const char* s1, const char* s2) { return std::strpbrk(s1, s2); }
char* PxStringTok(char* s1, const char* s2) { return std::strtok(s1, s2); }
const char* PxStringSpnp(const char* s1, const char* s2) { return _px_strspnp_a(s1, s2); }
char* PxStringSet(char* s, int c) { return _px_strset_a(s, c); }
char* PxStringNSet(char* s, int c, PxUint32 count) { return _px_strnset_a(s, c, count); }
char* PxStringRev(char* s) { return _px_strrev_a(s); }
char* PxStringLwr(char* s) { return _px_strlwr_a(s); }
char* PxStringUpr(char* s) { return _px_strupr_a(s); }

// ---- [byte-order marks] -------------------------------------------------------
namespace {

// 0 for FF FE, 1 for FE FF, -1 for anything else.
PxSint32 MarkOrder(const void* data, PxUint32 size)
{
    // The size test comes before any read, so an empty or one-byte buffer counts as having no
    // mark.
    if (data == nullptr || size < 2) return -1;
    const auto* b = static_cast<const PxUint8*>(data);
    // The bytes are compared one by one, so the result does not depend on the machine's byte order
    // or the buffer's alignment. A UTF-8 mark, EF BB BF, matches neither order.
    if (b[0] == 0xFF && b[1] == 0xFE) return 0;
    if (b[0] == 0xFE && b[1] == 0xFF) return 1;
    return -1;
}

}  // namespace

PxUint32 PxStringSkipBOM(const void* data, PxUint32 size) { return MarkOrder(data, size) >= 0 ? 2 : 0; }
PxSint32 PxStringCheckUTFEndian(const void* data, PxUint32 size) { return MarkOrder(data, size); }
// A 0 says only that no mark was found: null data, short data and unmarked UTF-16 give it as well.
PxSint32 PxStringCheckSJIS_UTF(const void* data, PxUint32 size) { return MarkOrder(data, size) >= 0 ? 1 : 0; }
