// VlTdlData: one value of the data-tree text format, both a text and a
// number. A value read from text keeps the text and makes its number on the
// first numeric read; a number whose text is empty makes its text on the
// first text read.
#pragma once
#include "PxTypes.h"
#include "string/VlString.h"

enum : PxUint32 {
    VL_TDL_DATA_S32     = 0,
    VL_TDL_DATA_F32     = 1,
    VL_TDL_DATA_STRING  = 2,
    VL_TDL_DATA_PENDING = 0x80000000u,   // number not yet made from the text
};

class VlTdlData {
public:
    VlTdlData() : _str(), _s32(0), _type(VL_TDL_DATA_S32) {}
    VlTdlData(const char* text) : _str(text), _s32(0), _type(VL_TDL_DATA_STRING) {}
    VlTdlData(const char* text, int type) : _str(text), _s32(0), _type(PxUint32(type) | VL_TDL_DATA_PENDING) {}
    VlTdlData(const VlString& text, int type) : _str(text), _s32(0), _type(PxUint32(type) | VL_TDL_DATA_PENDING) {}
    VlTdlData(const VlTdlData& other) = default;
    VlTdlData& operator=(const VlTdlData& other) = default;

    // Numeric reads make a pending number first. Texts that do not fit the
    // range read as the nearest end of it.
    PxSint32 GetS32() const;
    PxFloat32 GetF32() const;
    // The text; a number of type 0 or 1 with no text gets "%d" or "%f" first.
    const char* GetString() const;
    // A new string: the text, in double quotes for a string value.
    VlString GetDataString() const;

    void SetString(const char* text);
    void SetString(const VlString& text);
    void SetS32(PxSint32 value);     // empty text, type 0
    void SetF32(PxFloat32 value);    // empty text, type 1
    PxUint32 GetType() const { return _type; }   // with the pending bit

private:
    void _convert() const;

    mutable VlString _str;
    union {
        mutable PxSint32  _s32;
        mutable PxFloat32 _f32;
    };
    mutable PxUint32 _type;
};

// Bounded forms of atoi and atof: out-of-range texts give the nearest end
// instead of undefined results.
PxSint32 _vlTdlAtoi(const char* text);
PxFloat32 _vlTdlAtof(const char* text);
