// PxAdxFile: the device file over the middleware kit's file access, for
// names of access type 1 and for files inside an archive partition.
// The kit reads whole 2048-byte sectors: GetSize is the size in whole
// sectors, GetSizeByte the exact size. A read of n bytes at any offset puts
// exactly those n bytes into the caller's buffer; sectors that the buffer
// does not wholly cover go through a one-sector bounce buffer.
#pragma once
#include "PxFileBase.h"

#include "KitFs.h"

class PxAfsManager;

class PxAdxFile : public PxFileBase {
public:
    PxAdxFile(const char* dir, const char* file, void* rofsDirRecord = nullptr);
    PxAdxFile(PxAfsManager* manager, PxSint32 fileId);   // a file inside a partition
    ~PxAdxFile() override;

    PxSint32 GetAdxStatus() const { return _px_adx_status; }
    ADXF GetAdxHandle() const { return _px_adx_handle; }

protected:
    PxBool _closeFile() override;
    PxBool _execReadOpenLow() override;
    PxBool _execWriteOpenLow() override { return PX_TRUE; }
    PxBool _execReadSizeLow() override;
    PxBool _execReadLow() override;
    PxBool _execWriteLow() override { return PX_TRUE; }
    PxBool _execFIFOReadLow() override;
    PxBool _execSeekLow() override;
    PxBool _execReadOpenSynchLow() override;
    PxBool _execWriteOpenSynchLow() override { return PX_TRUE; }
    PxBool _execReadSizeSynchLow() override { return _execReadSizeLow(); }
    PxBool _execReadSynchLow() override;
    PxBool _execWriteSynchLow() override { return PX_TRUE; }
    PxBool _execSeekSynchLow() override { return _execSeekLow(); }
    void   _waitSynch() override;

private:
    PxBool _partitionNotReady() const;
    PxBool _readLow(PxBool synch);
    // The ranged read in flight: start, then poll until 1 (done), 0 (still
    // reading) or -1 (failed).
    PxBool   _rangeStart(void* dst, PxUint32 offset, PxUint32 size);
    PxBool   _rangeIssue();
    PxSint32 _rangePoll();

    PxSint32      _px_adx_status;
    ADXF          _px_adx_handle;
    PxAfsManager* _px_afs_info;
    PxSint32      _px_afs_pt_id;
    PxSint32      _px_afs_target_id;
    void*         _px_rofs_dir_rec;
    PxBool        _px_adx_counted;   // the open counts against the open-file limit

    PxUint32  _px_adx_pos;       // byte position set by the last seek
    PxUint8*  _px_rd_dst;
    PxUint32  _px_rd_pos;
    PxUint32  _px_rd_left;
    PxUint32  _px_rd_piece;      // bytes the read in flight yields
    PxUint32  _px_rd_skip;       // offset of those bytes in the bounce sector
    PxSint32  _px_rd_sectors;    // sectors asked of the kit
    PxBool    _px_rd_bounce;
    PxUint8*  _px_bounce;        // one sector, allocated on first use
};
