// Device files: one file of the file server with a queue of requests (read
// the size, read a range, read into a heap block, stream into a FIFO, write),
// each run by a small resumable state machine over the low-level operations
// that a device implements. The server steps every registered file once per
// Execute; the synchronous calls run the same machine to its end at once.
#pragma once
#include "PxBase.h"
#include "PxTypes.h"

class PxFileServer;
class PxFIFO;
class PxHeap;

// Last-error codes of a device file.
enum : PxSint32 {
    PXFS_ERROR_STEP     = 1,    // an operation entered with a step it does not know
    PXFS_ERROR_NESTED   = 3,    // a sub-operation started while one was running
    PXFS_ERROR_ALLOC    = 4,    // the read buffer could not be allocated
    PXFS_ERROR_OPEN     = 10,   // not opened, or its partition is not ready
    PXFS_ERROR_SIZE     = 11,   // the size could not be read
    PXFS_ERROR_READ     = 12,   // the device failed or read short
    PXFS_ERROR_SEEK     = 13,   // seek at or past the end, or the device's seek failed
    PXFS_ERROR_WRITE    = 14,   // the device does not write
};

class PxFileBase;
typedef PxBool (PxFileBase::*PxFileRequestFunc)();

struct _pxFileRequest {
    PxFileRequestFunc reqFunc;
    PxBase*           base;   // heap (heap read; null = PxHeapAlloc), FIFO (FIFO read), else null
    void*             buf;
    PxUint32          seek;
    PxUint32          size;   // 0 = to the end of the file for reads
    _pxFileRequest*   next;
};

// Start of the FIFO work area; the data area follows it.
struct PxFileFifoHeader {
    PxUint32 remain_size;    // bytes still to read
    PxUint32 current_size;   // bytes of the piece in flight
    PxUint32 req_amount;     // largest piece
    PxFIFO*  fifo;
};

class PxFileBase : public PxBase {
public:
    PxFileBase(const char* dir, const char* file);
    ~PxFileBase() override;
    PxFileBase(const PxFileBase&) = delete;
    PxFileBase& operator=(const PxFileBase&) = delete;

    // Queue a request: false when it could not be queued (Error set when the
    // file is not registered with a server).
    PxBool ReadSize();
    PxBool Read(void* buf, PxUint32 seek, PxUint32 size);
    PxBool ReadHeap(PxHeap* heap, PxUint32 seek, PxUint32 size);
    PxBool ReadFIFO(PxFIFO* fifo, PxUint32 amount);
    PxBool Write(const void* buf, PxUint32 seek, PxUint32 size);
    // Run a request (after those queued before it) to its end: true on success.
    PxBool ReadSizeSynch();
    PxBool ReadSynch(void* buf, PxUint32 seek, PxUint32 size);
    PxBool ReadHeapSynch(PxHeap* heap, PxUint32 seek, PxUint32 size);
    PxBool WriteSynch(const void* buf, PxUint32 seek, PxUint32 size);

    PxUint32 GetSize() const { return _px_filesize < 0 ? 0 : PxUint32(_px_filesize); }
    PxUint32 GetSizeByte() const { return _px_filesizebyte < 0 ? 0 : PxUint32(_px_filesizebyte); }
    void*    GetBuffer() const { return _px_buffer; }
    const char* GetFilename() const { return _px_filename; }
    PxSint32 GetDevice() const { return _px_device; }
    PxSint16 GetState() const { return _px_state; }

protected:
    // ---- low-level operations: 1 finished, 0 call again on a later step ----
    virtual PxBool _closeFile() = 0;   // 1 when a file was closed
    virtual PxBool _execReadOpenLow() = 0;
    virtual PxBool _execWriteOpenLow() = 0;
    virtual PxBool _execReadSizeLow() = 0;
    virtual PxBool _execReadLow() = 0;
    virtual PxBool _execWriteLow() = 0;
    virtual PxBool _execFIFOReadLow() = 0;
    virtual PxBool _execSeekLow() = 0;
    virtual PxBool _execReadOpenSynchLow() = 0;
    virtual PxBool _execWriteOpenSynchLow() = 0;
    virtual PxBool _execReadSizeSynchLow() = 0;
    virtual PxBool _execReadSynchLow() = 0;
    virtual PxBool _execWriteSynchLow() = 0;
    virtual PxBool _execSeekSynchLow() = 0;

    PxBool _procError(PxSint32 code);   // Error, drops the queue; returns 1
    PxBool _checkFileOpened() const { return _px_opened != 0; }
    void   _setFileOpened() { _px_opened = 1; }
    void   _setFileClosed() { _px_opened = 0; }
    PxFileServer* _getServer() const { return _px_server; }
    // Called between the steps of a synchronous call while a request queued
    // before it (an asynchronous one) is still running: lets the device's
    // pending work move on.
    virtual void _waitSynch() {}

    PxSint32       _px_filesize;       // bytes as the device reports them; -1 until read
    PxSint32       _px_filesizebyte;   // exact bytes; -1 until read
    PxSint32       _px_mode;           // step inside the current operation
    _pxFileRequest _px_cur_req;        // the current operation's arguments
    void*          _px_buffer;         // last heap read or FIFO work area; owned

private:
    friend class PxFileServer;
    struct _pxProcStack {
        PxSint32       mode;
        _pxFileRequest req;
    };

    PxBool _addRequest(PxFileRequestFunc func, PxBase* base, const void* buf, PxUint32 seek, PxUint32 size);
    PxBool _checkRequest() const { return _px_req != nullptr; }
    PxBool _getRequest(_pxFileRequest* out);
    void   _cancelAllRequest();
    void   _executeMain();
    PxBool _setNewProc(PxFileRequestFunc func, PxBase* base, void* buf, PxUint32 seek, PxUint32 size);
    PxBool _startSub(PxSint32 nextMode, PxFileRequestFunc func, PxBase* base, void* buf, PxUint32 seek, PxUint32 size);
    PxBool _runSynch(PxFileRequestFunc func, PxBase* base, const void* buf, PxUint32 seek, PxUint32 size);
    PxBool _refuseUnregistered();
    PxSint32 _readSteps(PxBool synch);
    void   _freeBuffer();

    // ---- request operations ----
    PxBool _execReadSize();
    PxBool _execRead();
    PxBool _execHeapRead();
    PxBool _execFIFORead();
    PxBool _execWrite();
    PxBool _execReadSizeSynch();
    PxBool _execReadSynch();
    PxBool _execHeapReadSynch();
    PxBool _execWriteSynch();
    PxBool _readSizeOp(PxBool synch);
    PxBool _readOp(PxBool synch);
    PxBool _heapReadOp(PxBool synch);
    PxBool _writeOp(PxBool synch);

    PxSint16        _px_state;   // 0 not registered, 1 idle, 2 running a request
    PxSint16        _px_opened;
    PxFileBase*     _px_next;
    PxFileBase*     _px_prev;
    char*           _px_filename;
    PxSint32        _px_device;
    PxFileServer*   _px_server;
    _pxFileRequest* _px_req;
    PxSint32        _px_proc_depth;
    _pxProcStack    _px_proc_stack;
};
