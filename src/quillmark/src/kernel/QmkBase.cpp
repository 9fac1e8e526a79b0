// QmkBase, the runtime's log and print and its scalar conversions.
#include "QmkBase.h"
#include "QmkHeap.h"
#include "QmkSystem.h"
#include "Prim/qnPrint.h"
#include "PxNumber.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

QmkHeap* QmkBase::_pHeap;

QmkBase::QmkBase() : _TagName(0), _CreatePtr(nullptr), _ObjectStatus(0)
{
    SetTag(QMK_TAG('B', 'A', 'S', 'E'));
    _pHeap = _gpQmkHeap;
}

QmkBase::~QmkBase() = default;

void QmkBase::SetTag(QmUint32 tag) { _TagName = __builtin_bswap32(tag); }
QmUint32 QmkBase::GetTag() const { return __builtin_bswap32(_TagName); }

void* QmkBase::operator new(size_t size) noexcept { return QmkHeapAlloc(size, 0); }
void* QmkBase::operator new[](size_t size) noexcept { return QmkHeapAlloc(size, 0); }
void QmkBase::operator delete(void* p) noexcept { QmkHeapFree(p, 0); }
void QmkBase::operator delete[](void* p) noexcept { QmkHeapFree(p, 0); }

void* QmkBase::HeapAlloc(size_t size) { return _pHeap ? _pHeap->Alloc(size, 0) : nullptr; }

void QmkBase::HeapFree(void* p)
{
    if (_pHeap) _pHeap->Free(p, 0);
}

// ---- log and print ---------------------------------------------------------------
void QmkLogPrint(const char* fmt, ...)
{
    char text[QMK_PRINT_BUFFER_SIZE];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    std::fputs(text, stderr);
}

void QmkPrint(QmSint32 x, QmSint32 y, const char* fmt, ...)
{
    char text[QMK_PRINT_BUFFER_SIZE];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // The text is an argument, never a format: a '%' in it is printed.
    qnPrint(x, y, "%s", text);
}

// ---- scalar conversions ----------------------------------------------------------
QmSint32 QmkF32S32(QmFloat32 f) { return PxSatCast<QmSint32>(f); }

// The low 32 bits of the saturated 64-bit value.
QmUint32 QmkF32U32(QmFloat32 f) { return QmUint32(PxSatCast<int64_t>(f)); }
