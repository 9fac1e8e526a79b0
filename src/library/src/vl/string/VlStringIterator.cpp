// Character iterators of VlString: the base walks bytes, the Shift-JIS form
// joins a lead byte with its trail byte.
#include "string/VlString.h"

void VlStringIteratorBase::AttachString(const VlString* s)
{
    _string = s;
    GetFirst();
}

const char* VlStringIteratorBase::_getTextDirect() const
{
    return (_string ? _string->GetBuffer() : VlString::_NULL_VALUE) + _count;
}

int VlStringIteratorBase::GetFirst()
{
    _count = 0;
    return _parse_text(_getTextDirect());
}

int VlStringIteratorBase::GetNext(int step)
{
    int result = _type != VL_STR_TYPE_NUL;
    for (int i = 0; i < step; ++i) {
        if (_type == VL_STR_TYPE_NUL) return 0;
        _count += _type == VL_STR_TYPE_DOUBLE ? 2 : 1;
        result = _parse_text(_getTextDirect());
    }
    return result;
}

int VlStringIteratorBase::GetPrev(int step)
{
    int result = 1;
    for (int i = 0; i < step; ++i) {
        if (_count <= 0) {
            _count = 0;
            _parse_text(_getTextDirect());
            return 0;
        }
        const char* text = _string ? _string->GetBuffer() : VlString::_NULL_VALUE;
        if (_count > 1 && VlStringIteratorSJIS::IsLeadByte(PxUint8(text[_count - 2]))) {
            _count -= 2;
        } else {
            _count -= 1;
        }
        result = _parse_text(_getTextDirect());
    }
    return result;
}

int VlStringIteratorBase::GetLast()
{
    if (!GetFirst()) return 0;
    for (;;) {
        const PxSint32 count = _count;
        if (!GetNext(1)) {
            // Stepped onto the end: back to the last character.
            _count = count;
            return _parse_text(_getTextDirect());
        }
    }
}

void VlStringIteratorBase::Copy(const VlStringIteratorBase* other)
{
    _string = other->_string;
    _count = other->_count;
    _text[0] = other->_text[0];
    _text[1] = other->_text[1];
    _text[2] = other->_text[2];
    _type = other->_type;
}

int VlStringIteratorBase::_parse_text(const char* at)
{
    _text[1] = 0;
    _text[2] = 0;
    if (*at == 0) {
        _text[0] = 0;
        _type = VL_STR_TYPE_NUL;
        return 0;
    }
    _text[0] = *at;
    _type = VL_STR_TYPE_SINGLE;
    return 1;
}

int VlStringIteratorSJIS::_parse_text(const char* at)
{
    _text[2] = 0;
    if (*at == 0) {
        _text[0] = 0;
        _text[1] = 0;
        _type = VL_STR_TYPE_NUL;
        return 0;
    }
    _text[0] = at[0];
    // A lead byte cut short by the terminator stays a one-byte character, so
    // stepping forward never passes the end of the text.
    if (IsLeadByte(PxUint8(at[0])) && at[1] != 0) {
        _text[1] = at[1];
        _type = VL_STR_TYPE_DOUBLE;
    } else {
        _text[1] = 0;
        _type = VL_STR_TYPE_SINGLE;
    }
    return 1;
}
