// QmkBase: root of every runtime object. A four-character tag kept so that its
// characters read in order in memory, a 16-bit status word, and new/delete on
// the runtime heap. Also the runtime's log and print and its scalar conversions.
#pragma once
#include "QmTypes.h"

#include <cstddef>

class QmkHeap;

enum : uint16_t {
    QMK_STATUS_BUSY   = 0x01,
    QMK_STATUS_ERROR  = 0x02,
    QMK_STATUS_READY  = 0x04,
    QMK_STATUS_RUN    = 0x08,
    QMK_STATUS_FINISH = 0x10,
    QMK_STATUS_CANCEL = 0x20,
};

class QmkBase {
public:
    QmkBase();  // tag "BASE", status clear, heap pointer taken from the runtime
    virtual ~QmkBase();

    void     SetTag(QmUint32 tag);  // QMK_TAG order; stored byte-swapped
    QmUint32 GetTag() const;        // compares equal to QMK_TAG(...)

    QmkBase* SetBusy()     { _ObjectStatus |= QMK_STATUS_BUSY; return this; }
    QmkBase* ResetBusy()   { _ObjectStatus &= uint16_t(~QMK_STATUS_BUSY); return this; }
    QmUint32 CheckBusy() const { return _ObjectStatus & QMK_STATUS_BUSY; }
    QmkBase* SetError()    { _ObjectStatus |= QMK_STATUS_ERROR; return this; }
    QmkBase* ResetError()  { _ObjectStatus &= uint16_t(~QMK_STATUS_ERROR); return this; }
    QmUint32 CheckError() const { return _ObjectStatus & QMK_STATUS_ERROR; }
    QmkBase* SetReady()    { _ObjectStatus |= QMK_STATUS_READY; return this; }
    QmUint32 CheckReady() const { return _ObjectStatus & QMK_STATUS_READY; }
    QmkBase* SetRun()      { _ObjectStatus |= QMK_STATUS_RUN; return this; }
    QmkBase* ResetRun()    { _ObjectStatus &= uint16_t(~QMK_STATUS_RUN); return this; }
    QmUint32 CheckRun() const { return _ObjectStatus & QMK_STATUS_RUN; }
    QmkBase* SetFinish()   { _ObjectStatus |= QMK_STATUS_FINISH; return this; }
    QmUint32 CheckFinish() const { return _ObjectStatus & QMK_STATUS_FINISH; }
    QmkBase* SetCancel()   { _ObjectStatus |= QMK_STATUS_CANCEL; return this; }
    QmkBase* ResetCancel() { _ObjectStatus &= uint16_t(~QMK_STATUS_CANCEL); return this; }
    QmUint32 CheckCancel() const { return _ObjectStatus & QMK_STATUS_CANCEL; }
    QmkBase* ClearStatus() { _ObjectStatus = 0; return this; }
    uint16_t GetStatus() const { return _ObjectStatus; }

    // Runtime objects and arrays live in the runtime heap. An exhausted (or not
    // started) runtime makes `new` yield null without running the constructor.
    static void* operator new(size_t size) noexcept;
    static void* operator new[](size_t size) noexcept;
    static void  operator delete(void* p) noexcept;
    static void  operator delete[](void* p) noexcept;

    // The runtime heap as of the latest construction; arrays and list nodes of
    // runtime classes come from it.
    static QmkHeap* _pHeap;

protected:
    // _pHeap->Alloc/Free, or null/nothing while there is no runtime heap.
    static void* HeapAlloc(size_t size);
    static void  HeapFree(void* p);

    QmUint32 _TagName;       // characters in reading order in memory
    void*    _CreatePtr;     // creator; cleared, not otherwise used
    uint16_t _ObjectStatus;  // QMK_STATUS_* bits
};

// ---- log and print -------------------------------------------------------------
// Both format into 65 bytes (64 characters and the end): longer text is cut.
// QmkLogPrint writes the text to standard error as it is (no newline added);
// QmkPrint hands it to the debug print at character cell (x, y).
void QmkLogPrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void QmkPrint(QmSint32 x, QmSint32 y, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
constexpr size_t QMK_PRINT_BUFFER_SIZE = 65;

// ---- scalar conversions ----------------------------------------------------------
// Truncation toward zero. Values beyond the target's range saturate and NaN
// gives 0 (the conversion would otherwise be undefined).
QmSint32 QmkF32S32(QmFloat32 f);
QmUint32 QmkF32U32(QmFloat32 f);  // through 64 bits: 3000000000.0 gives 3000000000
inline QmFloat32 QmkS32F32(QmSint32 v) { return QmFloat32(v); }
inline QmFloat32 QmkU32F32(QmUint32 v) { return QmFloat32(v); }
