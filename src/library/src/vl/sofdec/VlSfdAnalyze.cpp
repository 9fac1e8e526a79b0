// Movie header analysis over the middleware file device.
#include "sofdec/VlSfdAnalyze.h"
#include "PxError.h"
#include "PxHeap.h"
#include "harw/PxAdxFile.h"

#include <algorithm>

// Reads the head of a movie into a 20480-byte buffer and has the kit parse it into vl_head_info. A
// file or archive source needs SetBuffer(), then Start(), then Main() every frame until Finish is
// set and Get() returns the result. Memory data is ready from its constructor, so Start() alone
// completes it. Ready means a buffer is present, Busy that a read is pending, and the two user
// status bits record who frees the buffer and whether it holds a head.
PxUint32 VlSfd_CalcAnalyzeBufferSize() { return VLSFD_ANALYZE_BUFFER_SIZE; }

void VlSfdAnalyze::_clear()
{
    vl_acs_type = VLSFD_ACSTYPE_FILE;
    vl_dir = nullptr;
    vl_fname = nullptr;
    vl_ptman = nullptr;
    vl_fid = -1;
    vl_file = nullptr;
    vl_work = nullptr;
    vl_work_size = 0;
    vl_heap = nullptr;
    vl_cipher_key = nullptr;
    vl_head_info = MwsfdHdrInf{};
    SetTag(PX_TAG('S', 'F', 'D', 'A'));
}

VlSfdAnalyze::VlSfdAnalyze(const char* dir, const char* fname)
{
    _clear();
    vl_acs_type = VLSFD_ACSTYPE_FILE;
    vl_dir = dir ? dir : "";
    vl_fname = fname;
    if (!fname) SetError();
}

VlSfdAnalyze::VlSfdAnalyze(PxAfsManager* ptman, PxSint32 fid)
{
    _clear();
    vl_acs_type = VLSFD_ACSTYPE_AFS;
    vl_ptman = ptman;
    vl_fid = fid;
    if (!ptman) SetError();
}

VlSfdAnalyze::VlSfdAnalyze(const void* data, PxUint32 size)
{
    _clear();
    // Data shorter than a full head is refused: 20479 bytes sets the error state, 20480 is
    // accepted.
    if (!data || size < VLSFD_ANALYZE_BUFFER_SIZE) {
        SetError();
        return;
    }
    vl_acs_type = VLSFD_ACSTYPE_MEM;
    vl_work = const_cast<void*>(data);
    vl_work_size = size;
    SetReady();
    SetUserStatus(VLSFD_ANALYZE_HEAD_READY);
}

VlSfdAnalyze::~VlSfdAnalyze()
{
    // The file device goes before the buffer because a pending read still targets vl_work.
    delete vl_file;
    _releaseWork();
}

void VlSfdAnalyze::_releaseWork()
{
    if (CheckUserStatus(VLSFD_ANALYZE_OWN_BUFFER)) {
        // vl_heap is set only by SetBuffer(PxHeap*), so a null here means the block came from
        // PxHeapAlign.
        if (vl_heap) vl_heap->Free(vl_work);
        else PxHeapFree(vl_work);
        ResetUserStatus(VLSFD_ANALYZE_OWN_BUFFER);
    }
    vl_work = nullptr;
}

PxBool VlSfdAnalyze::SetBuffer(PxHeap* heap)
{
    if (CheckError()) return PX_FALSE;
    // With a buffer already present, as for memory data, the call succeeds and the heap is left
    // unused.
    if (CheckReady()) return PX_TRUE;
    if (!heap) return PX_FALSE;
    vl_work = heap->Alloc(VLSFD_ANALYZE_BUFFER_SIZE);
    if (!vl_work) {
        vl_work_size = 0;
        vl_heap = nullptr;
        return PX_FALSE;
    }
    vl_heap = heap;
    vl_work_size = VLSFD_ANALYZE_BUFFER_SIZE;
    SetUserStatus(VLSFD_ANALYZE_OWN_BUFFER);
    SetReady();
    return PX_TRUE;
}

PxBool VlSfdAnalyze::SetBuffer(void* buffer)
{
    if (CheckError()) return PX_FALSE;
    if (CheckReady()) return PX_TRUE;
    if (!buffer) return PX_FALSE;
    vl_work = buffer;
    vl_work_size = VLSFD_ANALYZE_BUFFER_SIZE;
    SetReady();
    return PX_TRUE;
}

PxBool VlSfdAnalyze::SetBuffer()
{
    if (CheckError()) return PX_FALSE;
    if (CheckReady()) return PX_TRUE;
    vl_work = PxHeapAlign(VLSFD_ANALYZE_BUFFER_SIZE, 64);
    if (!vl_work) {
        vl_work_size = 0;
        return PX_FALSE;
    }
    vl_work_size = VLSFD_ANALYZE_BUFFER_SIZE;
    SetUserStatus(VLSFD_ANALYZE_OWN_BUFFER);
    SetReady();
    return PX_TRUE;
}

PxBool VlSfdAnalyze::Start()
{
    if (CheckError() || !CheckReady()) return PX_FALSE;
    if (CheckBusy() || CheckFinish()) return PX_TRUE;
    switch (vl_acs_type) {
    case VLSFD_ACSTYPE_FILE:
        vl_file = new PxAdxFile(vl_dir, vl_fname, nullptr);
        break;
    case VLSFD_ACSTYPE_AFS:
        vl_file = new PxAdxFile(vl_ptman, vl_fid);
        break;
    case VLSFD_ACSTYPE_MEM:
        Main();   // the data is the head: parsed within this call
        return PX_TRUE;
    default:
        PxErrorPrint("[vlsfd]err: VlSfdAnalyze unknown mode.<mode=%d>", PxSint32(vl_acs_type));
        SetError();
        return PX_FALSE;
    }
    if (!vl_file) {
        SetError();
        return PX_FALSE;
    }
    if (!vl_file->Read(vl_work, 0, vl_work_size)) {
        SetError();
        return PX_FALSE;
    }
    SetBusy();
    return PX_TRUE;
}

void VlSfdAnalyze::Main()
{
    if (CheckError() || CheckFinish() || !CheckReady()) return;
    // A file shorter than the buffer fills only its own sectors; the rest
    // still holds whatever was there before and is not handed to the parser.
    PxUint32 head = vl_work_size;
    // Busy is set only after Read() was accepted, so vl_file is valid in this branch.
    if (CheckBusy()) {
        if (vl_file->CheckError()) {
            // A missing or unreadable movie is read again from scratch every
            // frame, for as long as the analyser lives (the file device
            // reports the failed open).
            delete vl_file;
            vl_file = nullptr;
            ResetBusy();
            // Busy has to be cleared first, or Start() would return PX_TRUE at its busy test
            // without opening anything.
            if (!Start()) SetError();
            return;
        }
        if (vl_file->CheckBusy()) return;
        // A 6000-byte file gives 6000 here and a 50000-byte one 20480. The size must be taken
        // before the device is deleted.
        head = std::min(head, vl_file->GetSize());
        delete vl_file;
        vl_file = nullptr;
        ResetBusy();
        SetUserStatus(VLSFD_ANALYZE_HEAD_READY);
    }
    if (CheckUserStatus(VLSFD_ANALYZE_HEAD_READY)) {
        mwPlyGetHdrInf(vl_work, PxSint32(head), &vl_head_info);
        // The result lives in vl_head_info, so the buffer can go now; a caller's buffer is only
        // forgotten, not freed.
        _releaseWork();
        SetFinish();
    }
}
