// PxFile: device choice by access type, forwarding and the latched error.
#include "PxFile.h"
#include "PxError.h"
#include "PxFileBase.h"
#include "PxFileServer.h"
#include "harw/PxAdxFile.h"
#include "harw/PxStdFile.h"

#include <cstring>

// Chooses a device file from the prefix of the directory name and passes the requests on to it.
// The constructor asks the current file server for the prefix's access type and creates one
// accessor, which this object owns until its destructor. When it returns early there is no
// accessor: requests then return false, the getters give 0 or null, and CheckError stays true. The
// accessor does the work and keeps its own error, which CheckError copies into _px_error.
PxFile::PxFile(const char* dir, const char* file, void* dirRecord)
    : _px_accessor(nullptr), _px_type(0), _px_error(PX_FALSE)
{
    PxFileServer* server = PxFileServerGetCurrent();
    if (!server) {
        PxErrorPrint("File server does not exist.");
        _px_error = PX_TRUE;
        return;
    }
    if (!dir) dir = "";
    size_t plus = 0;
    while (plus <= PXFS_LETTER_MAX && dir[plus] != '\0' && dir[plus] != '+') ++plus;
    // The scan looks at PXFS_LETTER_MAX + 1 characters at most, so a '+' it finds has an index no
    // larger than PXFS_LETTER_MAX, and the copy below fits with its terminator.
    if (plus > PXFS_LETTER_MAX) {
        PxErrorPrint("Device letter is too long.");
        _px_error = PX_TRUE;
        return;
    }
    if (dir[plus] == '+') {
        char letter[PXFS_LETTER_MAX + 2];
        // The letter handed to the server keeps its '+': "data+font/" gives "data+".
        memcpy(letter, dir, plus + 1);
        letter[plus + 1] = '\0';
        _px_type = server->GetAccessType(letter);
    } else {
        PxErrorPrint("caution: no device name.");
        _px_type = PXFS_TYPE_STDIO;
    }
    if (_px_type == PXFS_TYPE_ADX) {
        _px_accessor = new PxAdxFile(dir, file);
    } else if (_px_type == PXFS_TYPE_ROFS) {
        _px_accessor = new PxAdxFile(dir, file, dirRecord);
    } else {
        _px_accessor = new PxStdFile(dir, file);
    }
    // A failed accessor is kept, not deleted here, so later calls still reach it and it reports
    // its own error.
    if (!_px_accessor || _px_accessor->CheckError()) {
        PxErrorPrint("Creating PxFile was failed.");
        _px_error = PX_TRUE;
    }
}

PxFile::~PxFile() { delete _px_accessor; }

PxBool PxFile::CheckError()
{
    // Latching here keeps the error visible even if the accessor's own flag is cleared later; the
    // next forwarded request clears the latch.
    if (_px_accessor && _px_accessor->CheckError()) _px_error = PX_TRUE;
    return (_px_error || !_px_accessor) ? PX_TRUE : PX_FALSE;
}

PxUint32 PxFile::CheckBusy() const { return _px_accessor ? _px_accessor->CheckBusy() : 0; }

// Expands to several statements ending in a return without its semicolon, so it has to be the last
// thing in a function body. Clearing _px_error first makes CheckError answer for the new request
// and not for an earlier one.
#define PX_FILE_FORWARD(call)             \
    if (!_px_accessor) return PX_FALSE;   \
    _px_error = PX_FALSE;                 \
    return _px_accessor->call

PxBool PxFile::ReadSize() { PX_FILE_FORWARD(ReadSize()); }
PxBool PxFile::Read(void* buf, PxUint32 seek, PxUint32 size) { PX_FILE_FORWARD(Read(buf, seek, size)); }
PxBool PxFile::ReadHeap(PxHeap* heap, PxUint32 seek, PxUint32 size) { PX_FILE_FORWARD(ReadHeap(heap, seek, size)); }
PxBool PxFile::ReadFIFO(PxFIFO* fifo, PxUint32 amount) { PX_FILE_FORWARD(ReadFIFO(fifo, amount)); }
PxBool PxFile::Write(const void* buf, PxUint32 seek, PxUint32 size) { PX_FILE_FORWARD(Write(buf, seek, size)); }
PxBool PxFile::ReadSizeSynch() { PX_FILE_FORWARD(ReadSizeSynch()); }
PxBool PxFile::ReadSynch(void* buf, PxUint32 seek, PxUint32 size) { PX_FILE_FORWARD(ReadSynch(buf, seek, size)); }
PxBool PxFile::ReadHeapSynch(PxHeap* heap, PxUint32 seek, PxUint32 size)
{
    PX_FILE_FORWARD(ReadHeapSynch(heap, seek, size));
}
PxBool PxFile::WriteSynch(const void* buf, PxUint32 seek, PxUint32 size)
{
    PX_FILE_FORWARD(WriteSynch(buf, seek, size));
}

#undef PX_FILE_FORWARD

PxUint32 PxFile::GetSize() const { return _px_accessor ? _px_accessor->GetSize() : 0; }
PxUint32 PxFile::GetSizeByte() const { return _px_accessor ? _px_accessor->GetSizeByte() : 0; }
// The pointer dies with this object, and a later heap or FIFO read on the same file frees the
// block as well.
void* PxFile::GetBuffer() const { return _px_accessor ? _px_accessor->GetBuffer() : nullptr; }
