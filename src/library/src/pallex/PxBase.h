// PxBase: root of every framework and library object. A four-character tag
// naming its kind, a status word (framework bits 27-31, user bits 0-15), the
// last error and a class-wide count of live objects.
#pragma once
#include "PxTypes.h"

#include <atomic>

enum : PxUint32 {
    PX_STATUS_BUSY   = 0x80000000u,
    PX_STATUS_ERROR  = 0x40000000u,
    PX_STATUS_READY  = 0x20000000u,
    PX_STATUS_RUN    = 0x10000000u,
    PX_STATUS_FINISH = 0x08000000u,
    PX_STATUS_CANCEL = 0x00010000u,  // declared; nothing sets or tests it
    PX_STATUS_USER   = 0x0000FFFFu,
};

class PxBase {
public:
    PxBase();
    virtual ~PxBase();

    PxBase* SetBusy()   { _px_object_status |= PX_STATUS_BUSY; return this; }
    PxBase* ResetBusy() { _px_object_status &= ~PX_STATUS_BUSY; return this; }
    PxUint32 CheckBusy() const { return _px_object_status & PX_STATUS_BUSY; }
    PxBase* SetError()   { _px_object_status |= PX_STATUS_ERROR; return this; }
    PxBase* ResetError() { _px_object_status &= ~PX_STATUS_ERROR; return this; }
    PxUint32 CheckError() const { return _px_object_status & PX_STATUS_ERROR; }
    PxBase* SetReady()   { _px_object_status |= PX_STATUS_READY; return this; }
    PxBase* ResetReady() { _px_object_status &= ~PX_STATUS_READY; return this; }
    PxUint32 CheckReady() const { return _px_object_status & PX_STATUS_READY; }
    PxBase* SetRun()   { _px_object_status |= PX_STATUS_RUN; return this; }
    PxBase* ResetRun() { _px_object_status &= ~PX_STATUS_RUN; return this; }
    PxUint32 CheckRun() const { return _px_object_status & PX_STATUS_RUN; }
    PxBase* SetFinish()   { _px_object_status |= PX_STATUS_FINISH; return this; }
    PxBase* ResetFinish() { _px_object_status &= ~PX_STATUS_FINISH; return this; }
    PxUint32 CheckFinish() const { return _px_object_status & PX_STATUS_FINISH; }
    PxBase* SetCancel()   { _px_object_status |= PX_STATUS_CANCEL; return this; }
    PxBase* ResetCancel() { _px_object_status &= ~PX_STATUS_CANCEL; return this; }
    PxUint32 CheckCancel() const { return _px_object_status & PX_STATUS_CANCEL; }
    PxBase* ClearStatus() { _px_object_status = 0; return this; }

    PxBase* SetUserStatus(PxUint16 bits)   { _px_object_status |= bits; return this; }
    PxBase* ResetUserStatus(PxUint16 bits) { _px_object_status &= ~PxUint32(bits); return this; }
    PxUint32 CheckUserStatus(PxUint16 bits) const { return _px_object_status & bits & PX_STATUS_USER; }
    PxBase* ClearUserStatus() { _px_object_status &= ~PX_STATUS_USER; return this; }

    // The tag as a number whose most significant byte is the first character.
    PxUint32 GetTag() const;
    void SetTag(PxUint32 tag);

    PxSint32 GetLastError() const { return _px_last_error; }
    void SetLastError(PxSint32 code) { _px_last_error = code; }
    void* GetCreateAddress() const { return _px_create_ptr; }
    static PxSint32 GetObjectNumber() { return _px_object_number; }

    // Unfiltered object lines: "(TAG)/text\n" and "00000000(TAG)/[code text]text\n",
    // formatted into a 512-byte buffer.
    PxSint32 LogPrint(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    PxSint32 ErrorPrint(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    PxSint32 ErrorPrint(PxSint32 code, const char* fmt, ...) const __attribute__((format(printf, 3, 4)));

private:
    PxUint32 _px_tag_name;       // characters in reading order
    PxUint32 _px_object_status;
    PxSint32 _px_last_error;
    void*    _px_create_ptr;

    static std::atomic<PxSint32> _px_object_number;  // objects live on any thread
};

// Writes the tag's four characters, ")/" and a terminating zero (7 bytes).
void _makeTag(char* buffer, PxUint32 tag);
