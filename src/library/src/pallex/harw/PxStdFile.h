// PxStdFile: the device file for access type 0 and plain names, over the C
// library's buffered standard I/O. Reads only: writing and FIFO reading are
// refused. The stream opens with the first request that needs it and stays
// open until closed (after an asynchronous heap read, by the server's
// CloseAnyFile, or by the destructor).
#pragma once
#include "PxFileBase.h"

#include <cstdio>

class PxStdFile : public PxFileBase {
public:
    PxStdFile(const char* dir, const char* file);
    ~PxStdFile() override;

protected:
    PxBool _closeFile() override;
    PxBool _execReadOpenLow() override;
    PxBool _execWriteOpenLow() override;
    PxBool _execReadSizeLow() override;
    PxBool _execReadLow() override;
    PxBool _execWriteLow() override;
    PxBool _execFIFOReadLow() override;
    PxBool _execSeekLow() override;
    PxBool _execReadOpenSynchLow() override { return _execReadOpenLow(); }
    PxBool _execWriteOpenSynchLow() override { return _execWriteOpenLow(); }
    PxBool _execReadSizeSynchLow() override { return _execReadSizeLow(); }
    PxBool _execReadSynchLow() override { return _execReadLow(); }
    PxBool _execWriteSynchLow() override { return _execWriteLow(); }
    PxBool _execSeekSynchLow() override { return _execSeekLow(); }

private:
    FILE* _px_hFile;
    char* _px_pFileName;
};
