// Device files: the request queue and the resumable request operations.
// Sections: [construction] [requests] [step] [operations]
#include "PxFileBase.h"
#include "PxError.h"
#include "PxFIFO.h"
#include "PxFileServer.h"
#include "PxHeap.h"

// ---- [construction] ------------------------------------------------------------------
PxFileBase::PxFileBase(const char* dir, const char* file)
    : _px_filesize(-1),
      _px_filesizebyte(-1),
      _px_mode(0),
      _px_cur_req{},
      _px_buffer(nullptr),
      _px_state(0),
      _px_opened(0),
      _px_next(nullptr),
      _px_prev(nullptr),
      _px_filename(nullptr),
      _px_device(-1),
      _px_server(nullptr),
      _px_req(nullptr),
      _px_proc_depth(0),
      _px_proc_stack{}
{
    // The early returns below leave _px_state at 0 and _px_server null. Such a file refuses
    // requests with PXFS_ERROR_OPEN, and its destructor does not unregister it.
    SetTag(PX_TAG('F', 'I', 'L', 'E'));
    PxFileServer* server = PxFileServerGetCurrent();
    if (!server) {
        PxErrorPrint("File server does not exist.");
        SetError();
        SetLastError(PXFS_ERROR_OPEN);
        return;
    }
    _px_device = server->SetFilename(&_px_filename, dir, file);
    if (_px_device == -1) {
        SetError();
        SetLastError(PXFS_ERROR_OPEN);
        return;
    }
    _px_server = server;
    server->RegisterFile(this);
    // State 1 is what lets _addRequest accept requests and _executeMain take them from the queue.
    _px_state = 1;
}

PxFileBase::~PxFileBase()
{
    // Leaves the server before the queue, name and buffer are freed, so that it holds no pointer
    // to a half-destroyed file. _closeFile is pure virtual at this level, so closing the device is
    // left to the derived class.
    if (_px_state != 0 && _px_server) _px_server->UnRegisterFile(this);
    _cancelAllRequest();
    if (_px_filename) PxHeapFree(_px_filename, 0);
    _freeBuffer();
}

void PxFileBase::_freeBuffer()
{
    if (_px_buffer) PxHeapFree(_px_buffer, 0);
    // The null makes a second call harmless and keeps GetBuffer from returning a freed block when
    // the next allocation fails.
    _px_buffer = nullptr;
}

// ---- [requests] -------------------------------------------------------------------------
PxBool PxFileBase::_refuseUnregistered()
{
    // Nothing would ever step this file: refuse instead of waiting forever.
    SetError();
    SetLastError(PXFS_ERROR_OPEN);
    return PX_FALSE;
}

PxBool PxFileBase::_addRequest(PxFileRequestFunc func, PxBase* base, const void* buf, PxUint32 seek, PxUint32 size)
{
    // State 0 means no server steps this file, so a queued request would stay busy forever.
    if (_px_state == 0) return _refuseUnregistered();
    SetBusy();
    // Forgets the error of earlier requests, so a caller who wants it has to check before queuing
    // the next one.
    ResetError();
    auto* node = static_cast<_pxFileRequest*>(PxHeapAlloc(sizeof(_pxFileRequest), 0));
    if (!node) {
        PxErrorPrint("alloc fail.");
        // Busy was set above for this request only. It is taken back when nothing is queued or
        // running; otherwise the older requests still need it.
        if (!_checkRequest() && _px_state == 1) ResetBusy();
        return PX_FALSE;
    }
    *node = _pxFileRequest{func, base, const_cast<void*>(buf), seek, size, nullptr};
    // Walks to the tail so that requests run in the order they were queued.
    _pxFileRequest** link = &_px_req;
    while (*link) link = &(*link)->next;
    *link = node;
    return PX_TRUE;
}

PxBool PxFileBase::_getRequest(_pxFileRequest* out)
{
    _pxFileRequest* node = _px_req;
    if (!node) return PX_FALSE;
    _px_req = node->next;
    *out = *node;
    // The copy outlives the node, so it must not keep a link into the queue.
    out->next = nullptr;
    PxHeapFree(node, 0);
    return PX_TRUE;
}

void PxFileBase::_cancelAllRequest()
{
    while (_px_req) {
        // The link is read before its node is freed.
        _pxFileRequest* next = _px_req->next;
        PxHeapFree(_px_req, 0);
        _px_req = next;
    }
}

PxBool PxFileBase::ReadSize() { return _addRequest(&PxFileBase::_execReadSize, nullptr, nullptr, 0, 0); }

PxBool PxFileBase::Read(void* buf, PxUint32 seek, PxUint32 size)
{
    // Only the pointer is queued, so the caller's buffer has to stay valid until the request has
    // finished.
    return _addRequest(&PxFileBase::_execRead, nullptr, buf, seek, size);
}

PxBool PxFileBase::ReadHeap(PxHeap* heap, PxUint32 seek, PxUint32 size)
{
    // The heap pointer merely travels in the base field; _heapReadOp casts it back before use, and
    // nothing may treat it as a PxBase in between.
    return _addRequest(&PxFileBase::_execHeapRead, reinterpret_cast<PxBase*>(heap), nullptr, seek, size);
}

PxBool PxFileBase::ReadFIFO(PxFIFO* fifo, PxUint32 amount)
{
    if (!fifo || amount == 0) return PX_FALSE;   // no piece could ever be read
    // The amount goes into the size field, where for this request it means the largest piece and
    // not the length to read.
    return _addRequest(&PxFileBase::_execFIFORead, fifo, nullptr, 0, amount);
}

PxBool PxFileBase::Write(const void* buf, PxUint32 seek, PxUint32 size)
{
    // The source bytes are not copied at queuing time, so they must stay unchanged until the write
    // has finished.
    return _addRequest(&PxFileBase::_execWrite, nullptr, buf, seek, size);
}

// Queues the request like any other, then steps the file until it is no longer busy, so older
// requests are completed first. If one of those fails, _procError drops this request from the
// queue too, and the Error flag makes the result false.
PxBool PxFileBase::_runSynch(PxFileRequestFunc func, PxBase* base, const void* buf, PxUint32 seek, PxUint32 size)
{
    if (!_addRequest(func, base, buf, seek, size)) return PX_FALSE;
    while (CheckBusy()) {
        _executeMain();
        if (!CheckBusy()) break;
        // While a sub-operation runs, _px_cur_req holds the sub-operation and the request itself
        // is in _px_proc_stack. The outer function is the one that shows whether an asynchronous
        // request is running, which needs _waitSynch to make progress.
        const PxFileRequestFunc top = _px_proc_depth ? _px_proc_stack.req.reqFunc : _px_cur_req.reqFunc;
        const bool synch = top == &PxFileBase::_execReadSizeSynch || top == &PxFileBase::_execReadSynch ||
                           top == &PxFileBase::_execHeapReadSynch || top == &PxFileBase::_execWriteSynch;
        if (!synch) _waitSynch();
    }
    return CheckError() ? PX_FALSE : PX_TRUE;
}

PxBool PxFileBase::ReadSizeSynch() { return _runSynch(&PxFileBase::_execReadSizeSynch, nullptr, nullptr, 0, 0); }

PxBool PxFileBase::ReadSynch(void* buf, PxUint32 seek, PxUint32 size)
{
    return _runSynch(&PxFileBase::_execReadSynch, nullptr, buf, seek, size);
}

PxBool PxFileBase::ReadHeapSynch(PxHeap* heap, PxUint32 seek, PxUint32 size)
{
    return _runSynch(&PxFileBase::_execHeapReadSynch, reinterpret_cast<PxBase*>(heap), nullptr, seek, size);
}

PxBool PxFileBase::WriteSynch(const void* buf, PxUint32 seek, PxUint32 size)
{
    return _runSynch(&PxFileBase::_execWriteSynch, nullptr, buf, seek, size);
}

// ---- [step] --------------------------------------------------------------------------------
void PxFileBase::_executeMain()
{
    // Runs the file as far as it can go without waiting. An operation returning 1 has ended: a
    // sub-operation hands back to its parent, a request gives way to the next in the queue.
    // Returning 0 means either that a sub-operation was just started, which runs at once, or that
    // the device needs a later step, which ends this call.
    if (_px_state == 0) return;
    if (_px_state == 1) {
        if (!_getRequest(&_px_cur_req)) return;
        _px_proc_depth = 0;
        _px_mode = 0;
        SetBusy();
    }
    for (;;) {
        _px_state = 2;
        // Kept to tell the two meanings of 0 apart: a rise from 0 to 1 during the call shows that
        // a sub-operation was started.
        const PxSint32 depth = _px_proc_depth;
        if ((this->*_px_cur_req.reqFunc)()) {
            if (_px_proc_depth == 1) {
                // The sub-operation ended: resume its parent at once.
                _px_proc_depth = 0;
                // The saved mode is the step to resume at, so the parent goes on after the
                // sub-operation and not from its beginning.
                _px_mode = _px_proc_stack.mode;
                _px_cur_req = _px_proc_stack.req;
                continue;
            }
            _px_state = 1;
            // After a failure the queue is already empty, so this also ends the busy state then.
            if (!_getRequest(&_px_cur_req)) {
                ResetBusy();
                return;
            }
            _px_proc_depth = 0;
            _px_mode = 0;
            continue;
        }
        if (_px_proc_depth > depth) continue;   // a sub-operation was started: run it now
        return;
    }
}

PxBool PxFileBase::_setNewProc(PxFileRequestFunc func, PxBase* base, void* buf, PxUint32 seek, PxUint32 size)
{
    // There is room for one saved parent only; a second level would overwrite it.
    if (_px_proc_depth >= 1) return PX_FALSE;
    _px_proc_stack.mode = _px_mode;
    _px_proc_stack.req = _px_cur_req;
    _px_proc_depth = 1;
    _px_mode = 0;
    // The arguments came by value, often out of _px_cur_req itself, so overwriting it here loses
    // nothing.
    _px_cur_req = _pxFileRequest{func, base, buf, seek, size, nullptr};
    return PX_TRUE;
}

PxBool PxFileBase::_startSub(PxSint32 nextMode, PxFileRequestFunc func, PxBase* base, void* buf, PxUint32 seek,
                             PxUint32 size)
{
    // Has to be set before _setNewProc, which saves _px_mode as the parent's resume step and then
    // resets it to 0 for the sub-operation.
    _px_mode = nextMode;
    if (!_setNewProc(func, base, buf, seek, size)) return _procError(PXFS_ERROR_NESTED);
    return PX_FALSE;
}

// Fails the whole request, not just the current step. With the depth back at 0, _executeMain takes
// the returned 1 as the end of the request and never resumes the parent. Requests still waiting in
// the queue are dropped with it.
PxBool PxFileBase::_procError(PxSint32 code)
{
    SetError();
    SetLastError(code);
    _cancelAllRequest();
    _px_proc_depth = 0;
    return PX_TRUE;
}

// ---- [operations] ----------------------------------------------------------------------------
// Each step number is a case; a case that starts a sub-operation sets the
// step to resume at and returns 0, and "done" returns 1.

PxBool PxFileBase::_readSizeOp(PxBool synch)
{
    switch (_px_mode) {
    case 0:
        // A size already read is kept, so repeated size requests finish without touching the
        // device.
        if (_px_filesize >= 0) return PX_TRUE;
        if (!_checkFileOpened()) {
            return _startSub(1, synch ? &PxFileBase::_execReadOpenSynchLow : &PxFileBase::_execReadOpenLow,
                             nullptr, nullptr, 0, 0);
        }
        [[fallthrough]];
    case 1:
        return _startSub(2, synch ? &PxFileBase::_execReadSizeSynchLow : &PxFileBase::_execReadSizeLow, nullptr,
                         nullptr, 0, 0);
    case 2:
        return PX_TRUE;
    default:
        return _procError(PXFS_ERROR_STEP);
    }
}

// Steps 0 to 2 of the reads: open, size, then the range against the size.
// Result: 0 a sub-operation runs, 1 the request ended (failure), 2 go on.
PxSint32 PxFileBase::_readSteps(PxBool synch)
{
    switch (_px_mode) {
    case 0:
        if (!_checkFileOpened()) {
            return _startSub(1, synch ? &PxFileBase::_execReadOpenSynchLow : &PxFileBase::_execReadOpenLow,
                             nullptr, nullptr, 0, 0);
        }
        [[fallthrough]];
    case 1:
        // The size is asked for once per file object; later reads use the stored value.
        if (_px_filesize < 0) {
            return _startSub(2, synch ? &PxFileBase::_execReadSizeSynchLow : &PxFileBase::_execReadSizeLow,
                             nullptr, nullptr, 0, 0);
        }
        [[fallthrough]];
    case 2: {
        // An unread size counts as 0 here, so both that and an empty file fail the seek test, even
        // for seek 0.
        const PxUint32 size = GetSize();
        if (_px_cur_req.seek >= size) {
            PxErrorPrint("bad seek point.");
            return _procError(PXFS_ERROR_SEEK);
        }
        // With a size of 4096 and seek 1024, a request of 0 becomes 3072, and one of 4000 is cut
        // to 3072 because 5024 passes the end. The sum is taken in 64 bits so that a large seek
        // and size cannot wrap round and slip through.
        if (_px_cur_req.size == 0) {
            _px_cur_req.size = size - _px_cur_req.seek;
        } else if (PxUint64(_px_cur_req.seek) + _px_cur_req.size > size) {
            PxErrorPrint("read request size is too large. limited to file-end.");
            _px_cur_req.size = size - _px_cur_req.seek;
        }
        // Lets the caller's own switch continue at step 3 within the same call.
        _px_mode = 3;
        return 2;
    }
    default:
        return 2;
    }
}

PxBool PxFileBase::_readOp(PxBool synch)
{
    if (_px_mode <= 2) {
        const PxSint32 r = _readSteps(synch);
        // 0 and 1 already have the meaning _executeMain expects, so they are passed up unchanged.
        if (r != 2) return r;
    }
    switch (_px_mode) {
    case 3:
        return _startSub(4, synch ? &PxFileBase::_execSeekSynchLow : &PxFileBase::_execSeekLow, nullptr, nullptr,
                         _px_cur_req.seek, 0);
    case 4:
        // _readSteps trimmed the request before it was first saved at step 3, so the restored size
        // is the trimmed one.
        return _startSub(5, synch ? &PxFileBase::_execReadSynchLow : &PxFileBase::_execReadLow, nullptr,
                         _px_cur_req.buf, _px_cur_req.seek, _px_cur_req.size);
    case 5:
        return PX_TRUE;
    default:
        return _procError(PXFS_ERROR_STEP);
    }
}

PxBool PxFileBase::_heapReadOp(PxBool synch)
{
    if (_px_mode <= 2) {
        const PxSint32 r = _readSteps(synch);
        if (r != 2) return r;
    }
    switch (_px_mode) {
    case 3: {
        // The buffer takes the file's size as the device reports it, not n.
        _freeBuffer();
        // The block covers the whole file even when the read starts further in, so the trimmed
        // range always fits: for size 4096 and seek 1024, 3072 bytes are read into a 4096-byte
        // block. Pointers taken earlier from GetBuffer are invalid by now.
        const size_t bytes = size_t(GetSize());
        auto* heap = reinterpret_cast<PxHeap*>(_px_cur_req.base);
        _px_buffer = heap ? heap->Alloc(bytes, 0) : PxHeapAlloc(bytes, 0);
        if (!_px_buffer) {
            PxErrorPrint("File buffer alloc fail.");
            return _procError(PXFS_ERROR_ALLOC);
        }
        [[fallthrough]];
    }
    case 4:
        return _startSub(5, synch ? &PxFileBase::_execSeekSynchLow : &PxFileBase::_execSeekLow, nullptr, nullptr,
                         _px_cur_req.seek, 0);
    case 5:
        // The read is given the start of the block whatever the seek, so the block's first byte
        // corresponds to the seek position.
        return _startSub(6, synch ? &PxFileBase::_execReadSynchLow : &PxFileBase::_execReadLow, nullptr, _px_buffer,
                         _px_cur_req.seek, _px_cur_req.size);
    case 6:
        if (!synch) _closeFile();   // the synchronous form keeps the file open
        return PX_TRUE;
    default:
        return _procError(PXFS_ERROR_STEP);
    }
}

PxBool PxFileBase::_execFIFORead()
{
    switch (_px_mode) {
    case 0:
        if (!_checkFileOpened()) return _startSub(1, &PxFileBase::_execReadOpenLow, nullptr, nullptr, 0, 0);
        [[fallthrough]];
    case 1:
        if (_px_filesize < 0) return _startSub(2, &PxFileBase::_execReadSizeLow, nullptr, nullptr, 0, 0);
        [[fallthrough]];
    case 2: {
        _freeBuffer();
        // One block holds the header and, behind it, room for the largest piece. It takes the
        // place of an earlier heap read's buffer, so GetBuffer returns this work area from now on.
        _px_buffer = PxHeapAlloc(sizeof(PxFileFifoHeader) + _px_cur_req.size, 0);
        if (!_px_buffer) {
            PxErrorPrint("File buffer alloc fail.");
            return _procError(PXFS_ERROR_ALLOC);
        }
        auto* header = static_cast<PxFileFifoHeader*>(_px_buffer);
        // Streaming covers the whole file, which is why the seek below goes to 0 and the request
        // has no start position.
        header->remain_size = GetSize();
        header->current_size = 0;
        header->req_amount = _px_cur_req.size;
        header->fifo = reinterpret_cast<PxFIFO*>(_px_cur_req.base);
        return _startSub(3, &PxFileBase::_execSeekLow, nullptr, nullptr, 0, 0);
    }
    case 3:
        return _startSub(4, &PxFileBase::_execFIFOReadLow, _px_cur_req.base, nullptr, 0, _px_cur_req.size);
    case 4:
        // The work area is not freed here; it stays until the next heap or FIFO read, or the
        // destructor.
        return PX_TRUE;
    default:
        return _procError(PXFS_ERROR_STEP);
    }
}

PxBool PxFileBase::_writeOp(PxBool synch)
{
    switch (_px_mode) {
    case 0:
        // Unlike the reads, this starts the open without looking at _checkFileOpened, and the
        // range goes to the device without a check against the file size.
        return _startSub(1, synch ? &PxFileBase::_execWriteOpenSynchLow : &PxFileBase::_execWriteOpenLow, nullptr,
                         nullptr, 0, 0);
    case 1:
        return _startSub(2, synch ? &PxFileBase::_execWriteSynchLow : &PxFileBase::_execWriteLow, nullptr,
                         _px_cur_req.buf, _px_cur_req.seek, _px_cur_req.size);
    case 2:
        return PX_TRUE;
    default:
        return _procError(PXFS_ERROR_STEP);
    }
}

// Request functions take no arguments, so each form needs its own member to fix the synch flag.
// _runSynch also recognises synchronous requests by comparing these members, so a new synchronous
// operation has to be added to its list.
PxBool PxFileBase::_execReadSize() { return _readSizeOp(PX_FALSE); }
PxBool PxFileBase::_execRead() { return _readOp(PX_FALSE); }
PxBool PxFileBase::_execHeapRead() { return _heapReadOp(PX_FALSE); }
PxBool PxFileBase::_execWrite() { return _writeOp(PX_FALSE); }
PxBool PxFileBase::_execReadSizeSynch() { return _readSizeOp(PX_TRUE); }
PxBool PxFileBase::_execReadSynch() { return _readOp(PX_TRUE); }
PxBool PxFileBase::_execHeapReadSynch() { return _heapReadOp(PX_TRUE); }
PxBool PxFileBase::_execWriteSynch() { return _writeOp(PX_TRUE); }
