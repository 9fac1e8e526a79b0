// Conversions on wide texts (escape sequences, text to number, number to
// text) and line-break counting and conversion on narrow and wide texts.
// Every function checks its pointers, lengths and radix and returns 0, null
// or 0xFFFF without writing when they are missing or out of range.
#pragma once
#include "PxTypes.h"

enum PX_STRING_TRAIT_RETURN_CODE : PxUint32 {
    PX_STRING_TRAIT_RETURN_CR = 0,
    PX_STRING_TRAIT_RETURN_LF = 1,
    PX_STRING_TRAIT_RETURN_CRLF = 2,
    PX_STRING_TRAIT_RETURN_UNKNOWN = 3,   // a mixture
    PX_STRING_TRAIT_RETURN_END = 4,       // no line break at all
};

// Reads src until length units or a zero unit; a backslash followed by
// a b f n r t v " ' or a backslash becomes that escape's unit. dst may be
// null (count only) and is always terminated; returns the units written,
// terminator not counted. An unknown escape ends the conversion with *errPos
// at the unit after the backslash (a backslash ending the text: at the
// backslash itself); without errPos it is dropped. *errPos is null when all
// went well.
constexpr PxUint32 kPxStringCnvWholeText = 0xFFFFFFFFu;
PxUint32 PxStringCnvEscSeq(PxWchar* dst, const PxWchar* src, PxUint32 length = kPxStringCnvWholeText,
                           const PxWchar** errPos = nullptr);

PxUint16 PxStringCnvCtoi(PxWchar c, PxUint32 radix);   // digit value, 0xFFFF when none
// Spaces, one sign, digits of the radix (2-36); 32-bit wrap-around like the
// cabinet. At most length units are examined.
PxSint32 PxStringCnvAtoiN(const PxWchar* s, PxUint32 length, PxUint32 radix);
PxSint32 PxStringCnvAtoi(const PxWchar* s, PxUint32 radix);
// In 32-bit floats; an exponent is read only after a point ("1e2" is 1).
PxFloat32 PxStringCnvAtofN(const PxWchar* s, PxUint32 length);
PxFloat32 PxStringCnvAtof(const PxWchar* s);
// dst needs 33 units (radix 2) or 12 (radix 10). A radix other than 10 shows
// the value's 32 bits unsigned.
PxWchar* PxStringCnvItoa(PxSint32 value, PxWchar* dst, PxUint32 radix);
PxWchar* PxStringCnvUtoa(PxUint32 value, PxWchar* dst, PxUint32 radix);
// At most count units (the sign, digits and point included) and a terminator;
// fraction digits are truncated and trailing zeros dropped down to one after
// the point.
PxWchar* PxStringCnvFtoa(PxFloat32 value, PxUint16 count, PxWchar* dst);

// counts[0] CR alone, [1] LF alone, [2] CR LF pairs, [3] the total; units are
// examined up to length or a zero unit.
void PxStringCnvNewLineCount(PxUint32* counts, const char* text, PxUint32 length);
void PxStringCnvNewLineCount(PxUint32* counts, const PxWchar* text, PxUint32 length);
// Bytes (terminator included) that converting to target (CR, LF or CRLF) needs;
// 0 when that does not fit 32 bits.
PxUint32 PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_CODE target, const char* text, PxUint32 length);
PxUint32 PxStringCnvNewLineGetSize(PX_STRING_TRAIT_RETURN_CODE target, const PxWchar* text, PxUint32 length);
// Bytes written, terminator included; never more than GetSize gives.
PxUint32 PxStringCnvNewLineConvert(char* dst, PX_STRING_TRAIT_RETURN_CODE target, const char* text, PxUint32 length);
PxUint32 PxStringCnvNewLineConvert(PxWchar* dst, PX_STRING_TRAIT_RETURN_CODE target, const PxWchar* text,
                                   PxUint32 length);

PxBool PxStringIsDigit(PxWchar c);   // 48-57
PxBool PxStringIsSpace(PxWchar c);   // 9-13 and 32
