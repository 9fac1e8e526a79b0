// PxFile: the file facade the game uses. It picks the device from the access
// type of the name's drive prefix, forwards the requests and latches errors.
// Typical use: construct, test CheckError, then ReadHeapSynch(null, 0, 0)
// and take GetBuffer/GetSizeByte, or ReadHeap and poll CheckBusy each frame.
#pragma once
#include "PxTypes.h"

#include <cstdio>

class PxFileBase;
class PxFIFO;
class PxHeap;

class PxFile {
public:
    // dir is a prefixed directory ("data+", "fsys+font/") or a plain path;
    // the directory record is used for the read-only file system only.
    PxFile(const char* dir, const char* file, void* dirRecord = nullptr);
    virtual ~PxFile();
    PxFile(const PxFile&) = delete;
    PxFile& operator=(const PxFile&) = delete;

    PxBool CheckError();          // also latches the device file's Error
    PxUint32 CheckBusy() const;

    PxBool ReadSize();
    PxBool Read(void* buf, PxUint32 seek, PxUint32 size);
    PxBool ReadHeap(PxHeap* heap, PxUint32 seek, PxUint32 size);   // heap null: PxHeapAlloc
    PxBool ReadFIFO(PxFIFO* fifo, PxUint32 amount);
    PxBool Write(const void* buf, PxUint32 seek, PxUint32 size);
    PxBool ReadSizeSynch();
    PxBool ReadSynch(void* buf, PxUint32 seek, PxUint32 size);
    PxBool ReadHeapSynch(PxHeap* heap, PxUint32 seek, PxUint32 size);
    PxBool WriteSynch(const void* buf, PxUint32 seek, PxUint32 size);

    PxUint32 GetSize() const;       // as the device reports it (whole sectors for middleware files)
    PxUint32 GetSizeByte() const;   // exact bytes
    void*    GetBuffer() const;     // the last heap read; owned by the file

    PxFileBase* GetAccessor() const { return _px_accessor; }
    PxSint32 GetType() const { return _px_type; }

private:
    PxFileBase* _px_accessor;
    PxSint32    _px_type;
    PxBool      _px_error;
};

// fopen(name, "rb") for a regular file only, null for anything else: a
// directory has no bytes to read, and a named pipe would hold the game thread
// until a writer came, so the open never waits.
std::FILE* PxFileOpenRegular(const char* name);
// fopen(name, "wb") for a regular file only (made when missing, emptied when
// there), null for anything else: a directory cannot be written over, and a
// named pipe would hold the game thread until a reader came.
std::FILE* PxFileCreateRegular(const char* name);
// fopen(name, "ab") under the same rules: made when missing, kept and written
// at its end when there.
std::FILE* PxFileAppendRegular(const char* name);
