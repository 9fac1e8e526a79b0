// Movie header analysis: reads the first 20480 bytes of a movie (a file by
// name, a file of an archive partition, or data in memory) through the
// framework's middleware file device and hands them to the kit's header
// parser, so that the player can be made for the movie's type and size.
#pragma once
#include "PxBase.h"
#include "PxTypes.h"

#include "KitMovie.h"

class PxAdxFile;
class PxAfsManager;
class PxHeap;

enum VlSfd_AcsType {
    VLSFD_ACSTYPE_FILE = 0,
    VLSFD_ACSTYPE_AFS  = 1,
    VLSFD_ACSTYPE_MEM  = 2,
};

constexpr PxUint32 VLSFD_ANALYZE_BUFFER_SIZE = 20480;
PxUint32 VlSfd_CalcAnalyzeBufferSize();

// User status bits of the analyser.
enum : PxUint16 {
    VLSFD_ANALYZE_OWN_BUFFER = 1,   // the buffer is freed by the analyser
    VLSFD_ANALYZE_HEAD_READY = 2,   // the buffer holds the head, ready to parse
};

class VlSfdAnalyze : public PxBase {
public:
    VlSfdAnalyze(const char* dir, const char* fname);      // strings are not copied
    VlSfdAnalyze(PxAfsManager* ptman, PxSint32 fid);
    VlSfdAnalyze(const void* data, PxUint32 size);          // at least 20480 bytes, not owned
    ~VlSfdAnalyze() override;
    VlSfdAnalyze(const VlSfdAnalyze&) = delete;
    VlSfdAnalyze& operator=(const VlSfdAnalyze&) = delete;

    PxBool SetBuffer(PxHeap* heap);
    PxBool SetBuffer(void* buffer);   // the caller's 20480 bytes
    PxBool SetBuffer();
    PxBool Start();
    void   Main();
    const MwsfdHdrInf* Get() const { return CheckFinish() ? &vl_head_info : nullptr; }
    void   SetCipherKeycode(const char* key) { vl_cipher_key = key; }
    VlSfd_AcsType GetAcsType() const { return vl_acs_type; }

private:
    void _clear();
    void _releaseWork();

    VlSfd_AcsType vl_acs_type;
    const char*   vl_dir;
    const char*   vl_fname;
    PxAfsManager* vl_ptman;
    PxSint32      vl_fid;
    PxAdxFile*    vl_file;
    void*         vl_work;
    PxUint32      vl_work_size;
    PxHeap*       vl_heap;
    const char*   vl_cipher_key;   // passed to no kit operation
    MwsfdHdrInf   vl_head_info;
};
