// PxAdxFile: opens against the open-file limit, sizes in sectors, and reads
// of exact byte ranges built from whole-sector reads of the kit.
// Sections: [construction] [open and close] [size and seek] [reads]
#include "harw/PxAdxFile.h"
#include "PxError.h"
#include "PxFIFO.h"
#include "PxFileServer.h"
#include "PxHeap.h"
#include "harw/PxAdxSystem.h"
#include "harw/PxAfsManager.h"

#include <algorithm>
#include <cstring>

namespace {

// Unit of the kit's seeks and reads. Positions and lengths in this class are kept in bytes and
// divided by it only when the kit is called.
constexpr PxUint32 kSector = ADXF_SECTOR_SIZE;

// The base class is built before the constructor body can test the manager, so a null manager or
// name must already give a usable string here.
const char* ManagerDir(const PxAfsManager* m) { return m && m->_GetDirectory() ? m->_GetDirectory() : ""; }
const char* ManagerFile(const PxAfsManager* m) { return m && m->_GetFileName() ? m->_GetFileName() : ""; }

}  // namespace

// ---- [construction] ------------------------------------------------------------------------
PxAdxFile::PxAdxFile(const char* dir, const char* file, void* rofsDirRecord)
    : PxFileBase(dir, file),
      _px_adx_status(ADXF_STAT_STOP),
      _px_adx_handle(nullptr),
      _px_afs_info(nullptr),
      _px_afs_pt_id(-1),
      _px_afs_target_id(-1),
      _px_rofs_dir_rec(GetDevice() == 2 ? rofsDirRecord : nullptr),
      _px_adx_counted(PX_FALSE),
      _px_adx_pos(0),
      _px_rd_dst(nullptr),
      _px_rd_pos(0),
      _px_rd_left(0),
      _px_rd_piece(0),
      _px_rd_skip(0),
      _px_rd_sectors(0),
      _px_rd_bounce(PX_FALSE),
      _px_bounce(nullptr)
{
}

// The partition id is copied once, here. A fileId of -1 names no file, and opening it fails.
PxAdxFile::PxAdxFile(PxAfsManager* manager, PxSint32 fileId)
    : PxFileBase(ManagerDir(manager), ManagerFile(manager)),
      _px_adx_status(ADXF_STAT_STOP),
      _px_adx_handle(nullptr),
      _px_afs_info(manager),
      _px_afs_pt_id(manager ? manager->GetId() : -1),
      _px_afs_target_id(fileId),
      _px_rofs_dir_rec(nullptr),
      _px_adx_counted(PX_FALSE),
      _px_adx_pos(0),
      _px_rd_dst(nullptr),
      _px_rd_pos(0),
      _px_rd_left(0),
      _px_rd_piece(0),
      _px_rd_skip(0),
      _px_rd_sectors(0),
      _px_rd_bounce(PX_FALSE),
      _px_bounce(nullptr)
{
    if (!manager) SetError();
}

PxAdxFile::~PxAdxFile()
{
    // The base destructor can no longer reach this override, so the close has to happen here. It
    // comes before the bounce buffer is freed, because a read in flight may have that buffer as
    // its target.
    _closeFile();
    if (_px_bounce) PxHeapFree(_px_bounce, 0);
}

PxBool PxAdxFile::_partitionNotReady() const
{
    // A file outside a partition passes this test. For one inside, the callers treat a partition
    // that is not ready like one in error: the request fails instead of waiting.
    return _px_afs_info && (!_px_afs_info->CheckReady() || _px_afs_info->CheckError());
}

void PxAdxFile::_waitSynch() { _PxAdxSystemWait(); }

// ---- [open and close] ------------------------------------------------------------------------
PxBool PxAdxFile::_execReadOpenLow()
{
    // The open is spread over calls, and _px_mode remembers the step: 0 start, 1 wait for a free
    // slot, 2 ask the kit, 3 wait until the kit has opened. Falling through lets one call pass
    // several steps.
    switch (_px_mode) {
    case 0:
        if (_px_adx_handle) return PX_TRUE;
        _px_mode = 1;
        [[fallthrough]];
    case 1: {
        if (_partitionNotReady()) return _procError(PXFS_ERROR_OPEN);
        const PxSint32 max = PxAdxSystemGetMaxOpenFile();
        // When streams alone fill the limit, closing idle files cannot help, so the open fails.
        // With a limit of 8, 8 streams fail here, while 5 streams and 3 files go on to wait for a
        // file to close.
        if (_PxAdxSystemGetCurrentNumberADXT() >= max) return _procError(PXFS_ERROR_OPEN);
        if (_PxAdxSystemGetCurrentNumberADXF() + _PxAdxSystemGetCurrentNumberADXT() >= max) {
            // At the limit: ask for an idle file to be closed and try again next step.
            if (_getServer()) _getServer()->CloseAnyFile();
            return PX_FALSE;
        }
        // The slot is taken before the kit is asked, and the flag records that this object must
        // give it back.
        _PxAdxSystemIncCurrentNumberADXF();
        _px_adx_counted = PX_TRUE;
        _px_mode = 2;
        [[fallthrough]];
    }
    case 2:
        if (_px_afs_info) {
            _px_adx_handle = _px_afs_target_id == -1 ? nullptr : ADXF_OpenAfsNw(_px_afs_pt_id, _px_afs_target_id);
        } else {
            _px_adx_handle = ADXF_OpenNw(GetFilename(), _px_rofs_dir_rec);
        }
        if (!_px_adx_handle) {
            // The slot is returned here because _closeFile leaves early on a null handle and would
            // not return it.
            _PxAdxSystemDecCurrentNumberADXF();
            _px_adx_counted = PX_FALSE;
            return _procError(PXFS_ERROR_OPEN);
        }
        _px_mode = 3;
        [[fallthrough]];
    case 3:
        // A handle exists already, but the kit finishes the open later; the step stays at 3 until
        // then.
        if (!ADXF_IsOpened(_px_adx_handle)) return PX_FALSE;
        _setFileOpened();
        return PX_TRUE;
    default:
        return _procError(PXFS_ERROR_STEP);
    }
}

PxBool PxAdxFile::_execReadOpenSynchLow()
{
    // This path neither checks the limit nor takes a slot. _px_adx_counted therefore stays false,
    // and _closeFile leaves the count alone.
    if (_px_adx_handle) return PX_TRUE;
    if (_partitionNotReady()) return _procError(PXFS_ERROR_OPEN);
    if (_px_afs_info) {
        _px_adx_handle = _px_afs_target_id == -1 ? nullptr : ADXF_OpenAfs(_px_afs_pt_id, _px_afs_target_id);
    } else {
        _px_adx_handle = ADXF_Open(GetFilename(), nullptr);
    }
    if (!_px_adx_handle) return _procError(PXFS_ERROR_OPEN);
    _setFileOpened();
    _PxAdxSystemWait();
    return PX_TRUE;
}

PxBool PxAdxFile::_closeFile()
{
    // A second close, such as the destructor's after an explicit one, ends here without touching
    // the count.
    if (!_px_adx_handle) return PX_FALSE;
    ADXF_Close(_px_adx_handle);
    _px_adx_handle = nullptr;
    _px_adx_status = ADXF_STAT_STOP;
    _setFileClosed();
    // Only an open that was counted is uncounted, so the count stays true.
    if (_px_adx_counted) _PxAdxSystemDecCurrentNumberADXF();
    _px_adx_counted = PX_FALSE;
    return PX_TRUE;
}

// ---- [size and seek] ---------------------------------------------------------------------------
PxBool PxAdxFile::_execReadSizeLow()
{
    if (_partitionNotReady()) return _procError(PXFS_ERROR_OPEN);
    // A size of 0 or more has been read already and is kept; a negative one means not yet known.
    if (_px_filesize >= 0) return PX_TRUE;
    const PxSint32 sectors = ADXF_GetFsizeSct(_px_adx_handle);
    const PxSint32 bytes = ADXF_GetFsizeByte(_px_adx_handle);
    // The bound keeps the byte size within a signed 32-bit value: at most 1048575 sectors, which
    // is 2147481600 bytes.
    if (sectors < 0 || bytes < 0 || sectors > 0x7FFFFFFF / PxSint32(kSector)) return _procError(PXFS_ERROR_SIZE);
    // If the kit reports 3 sectors and 5000 bytes, _px_filesize becomes 6144 and _px_filesizebyte
    // 5000.
    _px_filesize = sectors * PxSint32(kSector);
    _px_filesizebyte = bytes;
    return PX_TRUE;
}

PxBool PxAdxFile::_execSeekLow()
{
    if (_partitionNotReady()) return _procError(PXFS_ERROR_OPEN);
    const PxUint32 offset = _px_cur_req.seek;
    if (offset % kSector != 0) PxLogPrint("PxAdxFile warning: seeking position is not on a sector boundary.");
    // The kit goes to the sector that holds the offset: 5000 / 2048 is sector 2. The remaining 904
    // bytes are skipped when the read is issued.
    if (ADXF_Seek(_px_adx_handle, PxSint32(offset / kSector), 0) < 0) return _procError(PXFS_ERROR_SEEK);
    _px_adx_pos = offset;   // reads start at the exact byte
    return PX_TRUE;
}

// ---- [reads] --------------------------------------------------------------------------------------
PxBool PxAdxFile::_rangeStart(void* dst, PxUint32 offset, PxUint32 size)
{
    _px_rd_dst = static_cast<PxUint8*>(dst);
    _px_rd_pos = offset;
    _px_rd_left = size;
    // An empty range starts nothing in the kit, and _rangePoll then reports it done at once.
    return size == 0 ? PX_TRUE : _rangeIssue();
}

// Starts the next piece of the range: a partial first sector, a run of whole sectors or a partial
// last one. For offset 5000 and size 6000 the pieces are 1144 bytes through the bounce buffer,
// 4096 straight into the destination and 760 through the bounce buffer again.
PxBool PxAdxFile::_rangeIssue()
{
    const PxUint32 skip = _px_rd_pos % kSector;
    PxUint8* target;
    if (skip != 0 || _px_rd_left < kSector) {
        // The sector is only partly wanted: read it aside and copy the part.
        if (!_px_bounce) _px_bounce = static_cast<PxUint8*>(PxHeapAlloc(kSector, 0));
        if (!_px_bounce) return PX_FALSE;
        _px_rd_bounce = PX_TRUE;
        _px_rd_skip = skip;
        _px_rd_sectors = 1;
        // The piece ends at the sector's end or the range's end, whichever comes first: 50 bytes
        // at offset 100 give min(1948, 50) = 50.
        _px_rd_piece = std::min(kSector - skip, _px_rd_left);
        target = _px_bounce;
    } else {
        _px_rd_bounce = PX_FALSE;
        _px_rd_skip = 0;
        _px_rd_sectors = PxSint32(_px_rd_left / kSector);
        _px_rd_piece = PxUint32(_px_rd_sectors) * kSector;
        target = _px_rd_dst;
    }
    // Each piece seeks for itself from _px_rd_pos, so it does not depend on where an earlier piece
    // or seek left the kit.
    if (ADXF_Seek(_px_adx_handle, PxSint32(_px_rd_pos / kSector), 0) < 0) return PX_FALSE;
    // The range lies inside the size in sectors, so every sector must come.
    return ADXF_ReadNw(_px_adx_handle, _px_rd_sectors, target) == _px_rd_sectors ? PX_TRUE : PX_FALSE;
}

PxSint32 PxAdxFile::_rangePoll()
{
    // Stopped or read-end means that the current piece has arrived. The loop books it, issues the
    // next and polls again, so short pieces may finish within one call.
    while (_px_rd_left != 0) {
        const PxSint32 stat = ADXF_GetStat(_px_adx_handle);
        _px_adx_status = stat;
        if (stat == ADXF_STAT_READING) return 0;
        if (stat != ADXF_STAT_STOP && stat != ADXF_STAT_READEND) {
            _px_adx_status = stat == ADXF_STAT_ERROR ? ADXF_STAT_ERROR : -1;
            return -1;
        }
        // The copy must come before the next _rangeIssue, which may read another sector into the
        // same bounce buffer.
        if (_px_rd_bounce) memcpy(_px_rd_dst, _px_bounce + _px_rd_skip, _px_rd_piece);
        _px_rd_dst += _px_rd_piece;
        _px_rd_pos += _px_rd_piece;
        _px_rd_left -= _px_rd_piece;
        if (_px_rd_left != 0 && !_rangeIssue()) return -1;
    }
    return 1;
}

// Shared by both kinds of read. They differ only in that the synchronous one waits once before
// reporting that the read is still running.
PxBool PxAdxFile::_readLow(PxBool synch)
{
    switch (_px_mode) {
    case 0:
        if (_partitionNotReady()) return _procError(PXFS_ERROR_OPEN);
        _px_adx_status = ADXF_STAT_READING;
        if (_px_cur_req.size % kSector != 0) PxLogPrint("PxAdxFile warning: request read size is not sector aligned.");
        if (!_rangeStart(_px_cur_req.buf, _px_adx_pos, _px_cur_req.size)) return _procError(PXFS_ERROR_READ);
        _px_mode = 1;
        [[fallthrough]];
    case 1: {
        const PxSint32 r = _rangePoll();
        if (r < 0) return _procError(PXFS_ERROR_READ);
        if (r == 0) {
            if (synch) _PxAdxSystemWait();
            return PX_FALSE;
        }
        // The position moves only after the whole range has arrived, so the next read continues
        // there without a seek, and a failed one leaves it unchanged.
        _px_adx_pos += _px_cur_req.size;
        return PX_TRUE;
    }
    default:
        return _procError(PXFS_ERROR_STEP);
    }
}

PxBool PxAdxFile::_execReadLow() { return _readLow(PX_FALSE); }
PxBool PxAdxFile::_execReadSynchLow() { return _readLow(PX_TRUE); }

PxBool PxAdxFile::_execFIFOReadLow()
{
    // The request's buffer begins with the FIFO header, and the data area follows directly behind
    // it.
    auto* header = static_cast<PxFileFifoHeader*>(_px_buffer);
    auto* data = reinterpret_cast<PxUint8*>(header + 1);
    switch (_px_mode) {
    case 0: {
        if (_partitionNotReady()) return _procError(PXFS_ERROR_OPEN);
        _px_adx_status = ADXF_STAT_READING;
        // The request completes only here, on the step after its last piece was put into the FIFO.
        if (header->remain_size == 0) return PX_TRUE;
        const size_t room = header->fifo->GetFreeSize();
        // A full FIFO starts no read; mode 0 stays, and the room is looked at again on the next
        // call.
        if (room == 0) return PX_FALSE;
        // With room for 3000, req_amount 4096 and 10000 bytes remaining, the piece is 3000.
        // Checking the room first means that the finished piece can be put whole.
        const PxUint32 piece = PxUint32(std::min<size_t>({room, header->req_amount, header->remain_size}));
        header->remain_size -= piece;
        header->current_size = piece;
        // Exactly the piece, from where the last one ended: the data area holds no more.
        if (!_rangeStart(data, _px_adx_pos, piece)) return _procError(PXFS_ERROR_READ);
        _px_mode = 1;
        [[fallthrough]];
    }
    case 1: {
        const PxSint32 r = _rangePoll();
        if (r < 0) return _procError(PXFS_ERROR_READ);
        if (r == 0) return PX_FALSE;
        // Data enters the FIFO only once its piece is complete, so a reader does not see a partly
        // filled one.
        header->fifo->Put(data, header->current_size);
        _px_adx_pos += header->current_size;
        _px_mode = 0;
        return PX_FALSE;   // the next piece starts on the next step
    }
    default:
        return _procError(PXFS_ERROR_STEP);
    }
}
