// Drive-prefix file server: the table of assigns (a prefix such as "data+"
// mapped to a device, a base directory and an access type), the building of
// host names from prefixed names, and the list of device files that it steps
// once per Execute. One server at a time, reached through the C functions.
#pragma once
#include "PxBase.h"
#include "PxTypes.h"

class PxFileBase;

enum : PxSint32 {
    PXFS_DEVICE_HOST   = 1,
    PXFS_DEVICE_MEMORY = 5,
};

// Access types of an assign.
enum : PxSint32 {
    PXFS_TYPE_STDIO = 0,   // host standard-I/O file
    PXFS_TYPE_ADX   = 1,   // middleware file
    PXFS_TYPE_ROFS  = 2,   // the middleware's read-only file system: refused
};

// Letters are compared upper-cased without their final '+'; an assign's
// letter string has at most 16 characters with its '+'.
constexpr size_t PXFS_LETTER_MAX = 16;

// One heap block: the record, then the letter and the prefix strings.
struct PxFileDeviceAssign {
    char*               _letter;   // upper case, without '+'
    PxSint32            _device;
    PxSint32            _type;
    char*               _prefix;   // '/' separators, no final '/'
    PxFileDeviceAssign* _next;
};

class PxFileServer : public PxBase {
public:
    PxFileServer();
    ~PxFileServer() override;
    PxFileServer(const PxFileServer&) = delete;
    PxFileServer& operator=(const PxFileServer&) = delete;

    PxBool Execute();                 // one request step of every registered file, newest first
    PxBool CloseAnyFile();            // closes the first idle file that has one open
    PxBool SetRofsScrambleKey(const char* key);
    void   RegisterFile(PxFileBase* file);
    void   UnRegisterFile(PxFileBase* file);
    // The letter rule into dst (at least PXFS_LETTER_MAX + 1 bytes); false when src is longer.
    PxBool MakeAssignLetter(char* dst, const char* src) const;
    PxBool Assign(const char* letter, PxSint32 device, const char* base, PxSint32 type);
    PxBool Unassign(const char* letter);
    PxSint32 GetAccessType(const char* letter) const;   // 0 when unknown or too long
    // The host name of dir + file as a new PxHeapAlloc block (the caller frees
    // it with PxHeapFree): the assign's device, 0 for a plain path, -1 (out
    // null) when the name cannot be built.
    PxSint32 SetFilename(char** out, const char* dir, const char* file) const;
    PxBool VolumeChange(const char* letter);
    PxSint32 DirectoryGet(const char* letter, const char* dir, void* buffer, PxSint32 count);
    PxSint32 DirectorySet(const char* letter, void* buffer);

    PxFileBase* GetRegisteredHead() const { return _px_regfile; }   // for tests and diagnostics
    const PxFileDeviceAssign* GetAssignHead() const { return _px_assign; }

private:
    PxFileDeviceAssign* _find(const char* letter, PxFileDeviceAssign** prev) const;
    const PxFileDeviceAssign* _checkedFind(const char* letter) const;   // prints why when not found

    PxFileBase*         _px_regfile;
    PxFileDeviceAssign* _px_assign;
    char*               _px_rofs_key;
};

// ---- C interface: the current server ---------------------------------------------------
PxBool        PxFileServerInitLibrary();
PxBool        PxFileServerFinishLibrary();
PxBool        PxFileServerInit();
PxBool        PxFileServerFinish();
PxFileServer* PxFileServerGetCurrent();
PxBool        PxFileServerExecute();
PxBool        PxFileServerAssign(const char* letter, PxSint32 device, const char* base, PxSint32 type);
PxBool        PxFileServerUnassign(const char* letter);
PxSint32      PxFileServerCreateDirectName(char** out, const char* dir, const char* file);
PxBool        PxFileServerSetRofsScrambleKey(const char* key);
PxBool        PxFileServerVolumeChange(const char* letter);
PxSint32      PxFileServerDirectoryGet(const char* letter, const char* dir, void* buffer, PxSint32 count);
PxSint32      PxFileServerDirectorySet(const char* letter, void* buffer);
