// VlString: copy-on-write byte string of one pointer. Copies share one
// reference-counted block; the first change through a sharing string gives it
// a private copy. Searches, case changes and backward steps know Shift-JIS
// double-byte characters through VlStringIterator.
#pragma once
#include <cstdarg>
#include "PxTypes.h"

class VlString {
public:
    // One heap block: three header words, then the text and its zero byte.
    struct VlStringValue {
        PxSint32 workSize;   // capacity of buffer in bytes
        PxSint32 length;     // text bytes, terminator not counted
        PxSint32 refCount;   // strings pointing at this block
        char     buffer[1];  // text, always zero-terminated
    };

    VlString() : _value(nullptr) {}
    VlString(const char* text);
    VlString(const VlString& other);
    VlString(const char* text, int length);
    VlString(const char* text, int begin, int end);
    VlString(int count, char c);
    ~VlString();

    VlString& Assign(const VlString& other);
    VlString& Assign(const char* text);
    VlString& Assign(const char* text, int length);
    VlString& Assign(const char* begin, const char* end);
    VlString& Assign(int count, char c);
    VlString& operator=(const VlString& other) { return Assign(other); }
    VlString& operator=(const char* text) { return Assign(text); }

    VlString& Append(const char* text);
    VlString& Append(const char* text, int length);
    VlString& Append(const char* text, int begin, int end);
    VlString& Append(const VlString& other);
    VlString& Append(int count, char c);
    VlString& operator+=(const VlString& other) { return Append(other); }
    VlString& operator+=(const char* text) { return Append(text); }

    // The text, or a valid empty text when empty. The non-const form does not
    // make the block private: writing through it changes every sharer.
    const char* GetBuffer() const;
    char* GetBuffer();
    operator const char*() const { return GetBuffer(); }
    int GetLength() const { return _value ? _value->length : 0; }
    int Capacity() const { return _value ? _value->workSize : 0; }

    VlString Left(int n) const;
    VlString Right(int n) const;
    VlString Middle(int begin, int size) const;

    // Byte offsets of character starts only; -1 when not found.
    int Find(char c, int start = 0) const;
    int Find(const char* text, int start = 0) const;
    int ReverseFind(char c) const;
    int ReverseFind(const char* text) const;

    // printf conversions; text of any length (stack buffer up to 510 bytes).
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormatV(const char* format, va_list args);

    void MakeLower();
    void MakeUpper();
    void MakeSJIS();   // not supported: stops the program

    // Test access to the shared block (null when empty).
    const VlStringValue* _getValue() const { return _value; }

    static const char* const _NULL_VALUE;

private:
    static VlStringValue* _alloc(int need);
    static void _release(VlStringValue* value);
    void _setText(const char* text, int length);
    void _makeRoom(int n);   // the copy-on-write step
    void _appendBytes(const char* text, int length);

    VlStringValue* _value;
};

// Size of the buffer the last Format used: 512 for the stack buffer, else the
// heap buffer's size (for tests and diagnostics).
int _vlStringLastFormatBufferSize();

VlString operator+(const VlString& left, const VlString& right);
VlString operator+(const VlString& left, const char* right);
VlString operator+(const char* left, const VlString& right);

enum VL_STR_TYPE {
    VL_STR_TYPE_SINGLE = 0,   // one-byte character
    VL_STR_TYPE_DOUBLE = 1,   // two-byte character
    VL_STR_TYPE_NUL    = 2,   // end of the text
};

// Walks a string character by character; the string is not owned and must
// outlive the walk.
class VlStringIteratorBase {
public:
    VlStringIteratorBase() : _string(nullptr), _count(0), _text{0, 0, 0}, _type(VL_STR_TYPE_NUL) {}
    virtual ~VlStringIteratorBase() {}

    void AttachString(const VlString* s);
    int GetFirst();
    int GetNext(int step = 1);
    int GetPrev(int step = 1);
    int GetLast();
    VL_STR_TYPE GetType() const { return _type; }
    const char* GetToken() const { return _text; }
    int GetCurrentPos() const { return _count; }
    const char* _getTextDirect() const;
    void Copy(const VlStringIteratorBase* other);

protected:
    // Reads the character at `at`; 1, or 0 at the end of the text.
    virtual int _parse_text(const char* at);

    const VlString* _string;
    PxSint32        _count;
    char            _text[3];
    VL_STR_TYPE     _type;
};

class VlStringIteratorSJIS : public VlStringIteratorBase {
public:
    static bool IsLeadByte(PxUint8 c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

protected:
    int _parse_text(const char* at) override;
};

typedef VlStringIteratorSJIS VlStringIterator;
