// PxBase: tag, status word, last error and the live-object count.
#include "PxBase.h"
#include "PxError.h"
#include "PxMemory.h"

#include <cstdarg>
#include <cstdio>

// Gives each object a tag and keeps an atomic count that the constructor raises and the destructor
// lowers. SetTag stores the tag in reading order and GetTag turns it back into a number for the
// print methods. Those share ObjectLine, which sends one line to the log in pieces: head, tag
// text, optional error text, message and newline.
std::atomic<PxSint32> PxBase::_px_object_number{0};

PxBase::PxBase()
    : _px_tag_name(PxMemUnifyValue32(PX_TAG('B', 'A', 'S', 'E'))),
      _px_object_status(0),
      _px_last_error(0),
      _px_create_ptr(nullptr)
{
    ++_px_object_number;
}

PxBase::~PxBase()
{
    // A freed object stays recognisable in memory; volatile so the store to an
    // ending object is not optimised away.
    *static_cast<volatile PxUint32*>(&_px_tag_name) = PxMemUnifyValue32(PX_TAG('D', 'E', 'A', 'D'));
    --_px_object_number;
}

// One conversion serves both directions, so GetTag returns the number that SetTag was given.
PxUint32 PxBase::GetTag() const { return PxMemUnifyValue32(_px_tag_name); }
void PxBase::SetTag(PxUint32 tag) { _px_tag_name = PxMemUnifyValue32(tag); }

void _makeTag(char* buffer, PxUint32 tag)
{
    // The top byte goes first: 0x42415345 gives B, A, S, E.
    buffer[0] = char(tag >> 24);
    buffer[1] = char(tag >> 16);
    buffer[2] = char(tag >> 8);
    buffer[3] = char(tag);
    buffer[4] = ')';
    buffer[5] = '/';
    buffer[6] = '\0';
}

namespace {

constexpr size_t kObjectPrintBuffer = 512;

PxSint32 ObjectLine(const char* head, PxUint32 tag, const PxSint32* code, const char* fmt, va_list ap)
{
    char tagText[8];
    _makeTag(tagText, tag);
    _pxLogPrintLow(head);
    _pxLogPrintLow(tagText);
    if (code) {
        char text[32];
        _pxErrorCodeText(text, sizeof text, *code);
        _pxLogPrintLow(text);
    }
    char buf[kObjectPrintBuffer];
    // A message longer than 511 characters is cut and still ends in a zero.
    vsnprintf(buf, sizeof buf, fmt, ap);
    _pxLogPrintLow(buf);
    return _pxLogPrintLow("\n");
}

}  // namespace

PxSint32 PxBase::LogPrint(const char* fmt, ...) const
{
    va_list ap;
    va_start(ap, fmt);
    const PxSint32 r = ObjectLine("(", GetTag(), nullptr, fmt, ap);
    va_end(ap);
    return r;
}

PxSint32 PxBase::ErrorPrint(const char* fmt, ...) const
{
    va_list ap;
    va_start(ap, fmt);
    const PxSint32 r = ObjectLine("00000000(", GetTag(), nullptr, fmt, ap);
    va_end(ap);
    return r;
}

PxSint32 PxBase::ErrorPrint(PxSint32 code, const char* fmt, ...) const
{
    va_list ap;
    va_start(ap, fmt);
    const PxSint32 r = ObjectLine("00000000(", GetTag(), &code, fmt, ap);
    va_end(ap);
    return r;
}
