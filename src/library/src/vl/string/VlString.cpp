// Copy-on-write string: block management, content changes, searches,
// formatting and case changes. The Shift-JIS iterator is in VlStringIterator.cpp.
#include "string/VlString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "PxError.h"
#include "PxHeap.h"

// Keeps text in reference-counted heap blocks, so copying a string only shares a block, and the
// bytes are copied when one owner is about to change them. Text without bytes has no block: _value
// is null, and the methods test for that. Content changes either build a new block, as _setText
// does, or call _makeRoom for a private block that is large enough. Searches and case changes walk
// the text with the Shift-JIS iterator, while lengths and positions count bytes. Formatting fills
// a temporary buffer first and then assigns or appends it.
const char* const VlString::_NULL_VALUE = "";

namespace {

// String blocks come from the framework's global heap (system memory while
// no global heap is set).
void* _vlStringHeapAlloc(size_t size) { return PxHeapAlloc(size); }
void _vlStringHeapFree(void* p) { PxHeapFree(p); }

// Size of the buffer the last Format used: 512 for the stack buffer.
int s_lastFormatBufferSize = 0;

// Gives the smallest power of two from 16 up that is greater than n, which leaves a byte for the
// terminator: 15 gives 16, and 16 gives 32.
int _capacityFor(int n)
{
    int capacity = 16;
    while (capacity <= n) capacity *= 2;
    return capacity;
}

}  // namespace

// One value serves all strings, so it tells only about the latest format call; it is 0 before the
// first one.
int _vlStringLastFormatBufferSize() { return s_lastFormatBufferSize; }

// ---- blocks ----------------------------------------------------------------

VlString::VlStringValue* VlString::_alloc(int need)
{
    // need counts characters without the terminator. The block starts with one reference, which
    // belongs to the caller, who must also set length after filling the buffer.
    const int capacity = _capacityFor(need);
    auto* value = static_cast<VlStringValue*>(
        _vlStringHeapAlloc(offsetof(VlStringValue, buffer) + size_t(capacity)));
    value->workSize = capacity;
    value->length = 0;
    value->refCount = 1;
    value->buffer[0] = 0;
    return value;
}

// Gives up one reference; the last owner frees the block. Null is accepted, so callers need not
// test for a string without a block.
void VlString::_release(VlStringValue* value)
{
    if (!value) return;
    if (value->refCount <= 1) {
        _vlStringHeapFree(value);
    } else {
        value->refCount--;
    }
}

// Replaces the content by a fresh copy of `length` bytes; the source may lie
// inside the old block, so the old block is released only after the copy.
void VlString::_setText(const char* text, int length)
{
    VlStringValue* old = _value;
    _value = nullptr;
    // Null text or a length below 1 leaves _value null, which is how empty content is stored.
    if (text && length > 0) {
        _value = _alloc(length);
        std::memmove(_value->buffer, text, size_t(length));
        _value->buffer[length] = 0;
        _value->length = length;
    }
    _release(old);
}

// Prepares the block for writing. Afterwards it has a single owner, keeps its content and has room
// for n characters and the terminator. With n 0 it only separates a shared block; a string without
// a block then stays without one.
void VlString::_makeRoom(int n)
{
    if (!_value) {
        if (n > 0) _value = _alloc(n);
        return;
    }
    if (_value->refCount >= 2) {
        VlStringValue* shared = _value;
        // The count was at least 2, so another owner remains and the old block can still be read
        // for the copy.
        shared->refCount--;
        // The larger value is used because n may be 0 or below the current length, and the whole
        // old text must fit.
        _value = _alloc(n > shared->length ? n : shared->length);
        std::memcpy(_value->buffer, shared->buffer, size_t(shared->length) + 1);
        _value->length = shared->length;
        return;
    }
    // workSize includes the terminator: a block of 16 takes 15 characters as it is, and 16
    // characters lead to a new block of 32.
    if (n <= 0 || _value->workSize >= n + 1) return;
    VlStringValue* old = _value;
    _value = _alloc(n);
    std::memcpy(_value->buffer, old->buffer, size_t(old->length) + 1);
    _value->length = old->length;
    // Can be freed directly, since the shared case returned above and this string is the only
    // owner.
    _vlStringHeapFree(old);
}

void VlString::_appendBytes(const char* text, int length)
{
    if (!text || length <= 0) return;
    const int oldLength = GetLength();
    // The source may lie in our own block, which _makeRoom may free.
    const bool inside = _value && text >= _value->buffer && text < _value->buffer + _value->workSize;
    const ptrdiff_t offset = inside ? text - _value->buffer : 0;
    VlStringValue* keep = nullptr;
    // The extra reference makes _makeRoom treat the block as shared and copy it, so the source
    // stays readable until _release below. Appending the last two bytes of "abc" to itself builds
    // a new block with "abc", copies "bc" from the old one and gives "abcbc".
    if (inside) { keep = _value; keep->refCount++; }
    _makeRoom(oldLength + length);
    const char* source = inside ? keep->buffer + offset : text;
    std::memmove(_value->buffer + oldLength, source, size_t(length));
    _value->length = oldLength + length;
    _value->buffer[_value->length] = 0;
    _release(keep);
}

// ---- construction ----------------------------------------------------------

VlString::VlString(const char* text) : _value(nullptr)
{
    if (text) _setText(text, int(std::strlen(text)));
}

VlString::VlString(const VlString& other) : _value(other._value)
{
    if (_value) _value->refCount++;
}

VlString::VlString(const char* text, int length) : _value(nullptr) { _setText(text, length); }

// The range runs from begin up to but not including end: 2 and 5 copy three bytes. An end at or
// before begin gives an empty string.
VlString::VlString(const char* text, int begin, int end) : _value(nullptr)
{
    // Compared wide: end - begin of two ints may pass the int range.
    if (text && PxSint64(end) - begin > 0) _setText(text + begin, int(PxSint64(end) - begin));
}

// _value must be null before the call, because Assign releases whatever it holds.
VlString::VlString(int count, char c) : _value(nullptr) { Assign(count, c); }

VlString::~VlString() { _release(_value); }

// ---- assignment and appending -----------------------------------------------

VlString& VlString::Assign(const VlString& other)
{
    // Covers assignment to itself and two strings that already share a block; the count must not
    // change then.
    if (other._value == _value) return *this;
    if (other._value) other._value->refCount++;
    _release(_value);
    _value = other._value;
    return *this;
}

VlString& VlString::Assign(const char* text)
{
    _setText(text, text ? int(std::strlen(text)) : 0);
    return *this;
}

VlString& VlString::Assign(const char* text, int length)
{
    _setText(text, length);
    return *this;
}

VlString& VlString::Assign(const char* begin, const char* end)
{
    // An end before begin gives a negative length, which _setText turns into empty content.
    _setText(begin, begin && end ? int(end - begin) : 0);
    return *this;
}

VlString& VlString::Assign(int count, char c)
{
    // The old block can go first here, because the fill character is passed by value and cannot
    // lie inside it.
    _release(_value);
    _value = nullptr;
    if (count > 0) {
        _value = _alloc(count);
        std::memset(_value->buffer, c, size_t(count));
        _value->buffer[count] = 0;
        _value->length = count;
    }
    return *this;
}

VlString& VlString::Append(const char* text)
{
    if (text) _appendBytes(text, int(std::strlen(text)));
    return *this;
}

VlString& VlString::Append(const char* text, int length)
{
    _appendBytes(text, length);
    return *this;
}

VlString& VlString::Append(const char* text, int begin, int end)
{
    if (text && PxSint64(end) - begin > 0) _appendBytes(text + begin, int(PxSint64(end) - begin));
    return *this;
}

VlString& VlString::Append(const VlString& other)
{
    // A string without a block shares the other's block instead of copying it.
    if (!_value) return Assign(other);
    if (other._value) _appendBytes(other._value->buffer, other._value->length);
    return *this;
}

VlString& VlString::Append(int count, char c)
{
    if (count < 1) return *this;
    const int oldLength = GetLength();
    // count is at least 1 here, so a block exists after this call even if the string had none.
    _makeRoom(oldLength + count);
    std::memset(_value->buffer + oldLength, c, size_t(count));
    _value->length = oldLength + count;
    _value->buffer[_value->length] = 0;
    return *this;
}

// ---- reading and sub-strings ------------------------------------------------

const char* VlString::GetBuffer() const { return _value ? _value->buffer : _NULL_VALUE; }

char* VlString::GetBuffer()
{
    // The empty text is shared and must never be written: hand out a fresh
    // zero byte the caller may write only the terminator into.
    static char s_empty[1];
    // Reset on each call, so that a byte written by an earlier caller does not show up.
    s_empty[0] = 0;
    return _value ? _value->buffer : s_empty;
}

VlString VlString::Left(int n) const
{
    if (n <= 0 || !_value) return VlString();
    // Counts bytes, so a cut can fall inside a double-byte character. If n covers the whole text,
    // the block is shared instead of copied.
    if (n < _value->length) return VlString(_value->buffer, n);
    return *this;
}

VlString VlString::Right(int n) const
{
    if (n <= 0 || !_value) return VlString();
    if (n >= _value->length) return *this;
    return VlString(_value->buffer + _value->length - n, n);
}

VlString VlString::Middle(int begin, int size) const
{
    const int length = GetLength();
    if (begin < 0 || begin > length) return VlString();
    // The sum is 64 bits wide because begin + size could pass the int range. With length 5, begin
    // 3 and size INT_MAX, size becomes 2.
    if (PxSint64(begin) + size > length) size = length - begin;   // a size up to INT_MAX means "the rest"
    if (size <= 0 || !_value) return VlString();
    return VlString(_value->buffer + begin, size);
}

VlString operator+(const VlString& left, const VlString& right)
{
    // The result first shares the block of left; Append gives it a block of its own before
    // writing, so left keeps its text.
    VlString result(left);
    result.Append(right);
    return result;
}

VlString operator+(const VlString& left, const char* right)
{
    VlString result(left);
    result.Append(right);
    return result;
}

VlString operator+(const char* left, const VlString& right)
{
    VlString result(left);
    result.Append(right);
    return result;
}

// ---- searching ---------------------------------------------------------------

int VlString::Find(char c, int start) const
{
    VlStringIterator it;
    it.AttachString(this);
    // Walks by character, since in Shift-JIS a second byte can equal an ASCII code such as the
    // backslash and must not count as a match. The walk begins at the front even for a later
    // start, as character borders follow from the bytes before them.
    for (int more = it.GetType() != VL_STR_TYPE_NUL; more; more = it.GetNext(1)) {
        if (it.GetCurrentPos() >= start && it.GetToken()[0] == c) return it.GetCurrentPos();
    }
    return -1;
}

int VlString::Find(const char* text, int start) const
{
    if (!text) return -1;
    const size_t n = std::strlen(text);
    const int length = GetLength();
    VlStringIterator it;
    it.AttachString(this);
    for (int more = it.GetType() != VL_STR_TYPE_NUL; more; more = it.GetNext(1)) {
        const int pos = it.GetCurrentPos();
        // The length test comes first and keeps memcmp inside the content. An empty search text
        // matches at the first character at or after start, but gives -1 if the string has no
        // characters.
        if (pos >= start && size_t(length - pos) >= n &&
            std::memcmp(GetBuffer() + pos, text, n) == 0) {
            return pos;
        }
    }
    return -1;
}

int VlString::ReverseFind(char c) const
{
    int found = -1;
    VlStringIterator it;
    it.AttachString(this);
    for (int more = it.GetType() != VL_STR_TYPE_NUL; more; more = it.GetNext(1)) {
        if (it.GetToken()[0] == c) found = it.GetCurrentPos();
    }
    return found;
}

// Goes forward through the whole string and keeps the last hit. Overlapping hits count: "aa" in
// "aaa" gives 1.
int VlString::ReverseFind(const char* text) const
{
    if (!text) return -1;
    const size_t n = std::strlen(text);
    const int length = GetLength();
    int found = -1;
    VlStringIterator it;
    it.AttachString(this);
    for (int more = it.GetType() != VL_STR_TYPE_NUL; more; more = it.GetNext(1)) {
        const int pos = it.GetCurrentPos();
        if (size_t(length - pos) >= n && std::memcmp(GetBuffer() + pos, text, n) == 0) found = pos;
    }
    return found;
}

// ---- formatting --------------------------------------------------------------

namespace {

// Formats into a 512-byte stack buffer (510 characters), then heap buffers of
// 1024, 2048 ... bytes (size - 2 characters) until the text fits. Each try
// takes its own copy of the argument list: a va_list read once is spent.
void _formatInto(VlString& out, bool append, const char* format, va_list args)
{
    char stackBuffer[512];
    va_list copy;
    va_copy(copy, args);
    // The result is the length the whole text needs, even if it was cut. 510 characters fit with
    // their terminator; 511 lead to the heap buffers.
    int written = std::vsnprintf(stackBuffer, 511, format, copy);
    va_end(copy);
    stackBuffer[511] = 0;
    if (written < 0) written = 0;
    if (written <= 510) {
        s_lastFormatBufferSize = 512;
        if (append) out.Append(stackBuffer, written);
        else out.Assign(stackBuffer, written);
        return;
    }
    for (size_t size = 1024;; size *= 2) {
        char* heap = static_cast<char*>(_vlStringHeapAlloc(size));
        va_copy(copy, args);
        const int n = std::vsnprintf(heap, size - 1, format, copy);
        va_end(copy);
        heap[size - 1] = 0;
        // A text of 1500 characters fails with 1024 bytes, which hold 1022, and fits with 2048.
        // Only then is out changed, so the arguments may point into the text of out itself.
        if (n >= 0 && size_t(n) <= size - 2) {
            s_lastFormatBufferSize = int(size);
            if (append) out.Append(heap, n);
            else out.Assign(heap, n);
            _vlStringHeapFree(heap);
            return;
        }
        _vlStringHeapFree(heap);
    }
}

}  // namespace

void VlString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void VlString::FormatV(const char* format, va_list args) { _formatInto(*this, false, format, args); }

void VlString::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void VlString::AppendFormatV(const char* format, va_list args) { _formatInto(*this, true, format, args); }

// ---- case ----------------------------------------------------------------------

void VlString::MakeLower()
{
    if (!_value) return;
    // Separates a shared block before the bytes are changed in place; otherwise the other strings
    // that share it would change too.
    _makeRoom(0);
    VlStringIterator it;
    it.AttachString(this);
    for (int more = it.GetType() != VL_STR_TYPE_NUL; more; more = it.GetNext(1)) {
        char& c = _value->buffer[it.GetCurrentPos()];
        // Only single-byte characters are changed, since the second byte of a double-byte one can
        // also lie between 65 and 90. 'A' is 65 and becomes 97.
        if (it.GetType() == VL_STR_TYPE_SINGLE && c >= 65 && c <= 90) c = char(c + 32);
    }
}

void VlString::MakeUpper()
{
    if (!_value) return;
    _makeRoom(0);
    VlStringIterator it;
    it.AttachString(this);
    for (int more = it.GetType() != VL_STR_TYPE_NUL; more; more = it.GetNext(1)) {
        char& c = _value->buffer[it.GetCurrentPos()];
        // The reverse of MakeLower with the same limit to single-byte characters: 'z' is 122 and
        // becomes 90.
        if (it.GetType() == VL_STR_TYPE_SINGLE && c >= 97 && c <= 122) c = char(c - 32);
    }
}

void VlString::MakeSJIS()
{
    PxErrorPrint("VlString::MakeSJIS() is not support yet...");
    _pxErrorTrapStop(__FILE__, __LINE__);
}
