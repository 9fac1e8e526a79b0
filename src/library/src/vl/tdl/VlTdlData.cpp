// Data-tree values: lazy conversions between the text and the number.
#include "tdl/VlTdlData.h"
#include "PxNumber.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

// Keeps a value as text, as a number or as both, and makes the lacking form when it is first read.
// Numeric getters go through _convert, which parses a pending text once; GetString fills an empty
// text from the number. These reads are const yet write the mutable members, and _type tells which
// union member holds the number.
PxSint32 _vlTdlAtoi(const char* text)
{
    return PxSatNarrow<PxSint32>(std::strtoll(text, nullptr, 10));
}

PxFloat32 _vlTdlAtof(const char* text)
{
    // Clamped while still a double, before narrowing: "1e50" gives the largest float. A NaN fails
    // both comparisons and passes through.
    constexpr double kMax = std::numeric_limits<PxFloat32>::max();
    const double d = std::strtod(text, nullptr);
    return PxFloat32(d > kMax ? kMax : d < -kMax ? -kMax : d);   // a NaN stays one
}

namespace {

PxSint32 _truncate(PxFloat32 f) { return PxSatCast<PxSint32>(f); }

}  // namespace

void VlTdlData::_convert() const
{
    if (!(_type & VL_TDL_DATA_PENDING)) return;
    // Cleared first, as the comparisons below match the bare type.
    _type &= ~VL_TDL_DATA_PENDING;
    if (_type == VL_TDL_DATA_S32) _s32 = _vlTdlAtoi(_str.GetBuffer());
    else if (_type == VL_TDL_DATA_F32) _f32 = _vlTdlAtof(_str.GetBuffer());
}

PxSint32 VlTdlData::GetS32() const
{
    _convert();
    switch (_type) {
    case VL_TDL_DATA_S32: return _s32;
    case VL_TDL_DATA_F32: return _truncate(_f32);
    case VL_TDL_DATA_STRING: return _vlTdlAtoi(_str.GetBuffer());
    default: return 0;
    }
}

PxFloat32 VlTdlData::GetF32() const
{
    _convert();
    switch (_type) {
    case VL_TDL_DATA_S32: return PxFloat32(_s32);
    case VL_TDL_DATA_F32: return _f32;
    case VL_TDL_DATA_STRING: return _vlTdlAtof(_str.GetBuffer());
    default: return 0.0f;
    }
}

const char* VlTdlData::GetString() const
{
    if (_str.GetLength() == 0) {
        // The pending bit makes both tests fail, so only a finished number is written out, such as
        // 1.5 as "1.500000".
        if (_type == VL_TDL_DATA_S32) _str.Format("%d", _s32);
        else if (_type == VL_TDL_DATA_F32) _str.Format("%f", double(_f32));
    }
    return _str.GetBuffer();
}

VlString VlTdlData::GetDataString() const
{
    const char* text = GetString();
    if ((_type & ~VL_TDL_DATA_PENDING) != VL_TDL_DATA_STRING) return VlString(_str);
    VlString quoted("\"");
    quoted.Append(text);
    quoted.Append("\"");
    return quoted;
}

void VlTdlData::SetString(const char* text)
{
    _str.Assign(text);
    _type = VL_TDL_DATA_STRING;
}

void VlTdlData::SetString(const VlString& text)
{
    _str.Assign(text);
    _type = VL_TDL_DATA_STRING;
}

void VlTdlData::SetS32(PxSint32 value)
{
    // Emptied so that the next GetString formats the new number instead of returning the old text.
    _str.Assign(static_cast<const char*>(nullptr));
    _s32 = value;
    _type = VL_TDL_DATA_S32;
}

void VlTdlData::SetF32(PxFloat32 value)
{
    _str.Assign(static_cast<const char*>(nullptr));
    _f32 = value;
    _type = VL_TDL_DATA_F32;
}
