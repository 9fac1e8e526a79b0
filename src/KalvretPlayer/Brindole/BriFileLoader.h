// BriFileLoader: reads compiled scripts from the script directory
// "../fs/kalvret/". Debug configuration: every load gets a block of its own,
// freed with the task that asked for it. Release configuration: one 12 MiB
// pool; each name is read once and later loads are answered from the pool.
// Files are read through BriFileIO, the seam the framework's file layer
// replaces; the header is checked against the real file before anything runs.
#pragma once
#include "BriFile.h"

#include <map>
#include <string>

// Where compiled scripts come from. open yields null when the file cannot be
// opened; read copies up to size bytes from offset and returns the count.
struct BriFileIO {
    void*    (*open)(const char* path);
    PxSint64 (*length)(void* file);
    PxUint32 (*read)(void* file, PxUint32 offset, void* dst, PxUint32 size);
    void     (*close)(void* file);
};
// Host files through the C library; the default.
const BriFileIO* BriHostFileIO();

// A script name must stay inside the script directory: not empty, no NUL,
// no leading '/', no ".." component.
bool BriFileNameIsSafe(const std::string& name);

class BriFileLoader {
public:
    static constexpr PxUint32 kPoolSize = 0xC00000;   // 12,582,912 bytes
    static constexpr const char* kScriptDir = "../fs/kalvret/";

    static void AllockFileBuffer();   // the pool must not exist yet
    static void FreeFileBuffer();     // pool, fill level and name map
    static void ClearFileBuffer();    // fill level and name map; the pool stays
    // All three pointers set, or all null ("Not enough memory.", pool mode only).
    // A bad or unreadable file stops at the level runtime's assertion.
    static BriFile LoadFile(const std::string& FileName);
    // Frees an image loaded in block mode; pool images are left alone.
    static void FreeImage(const BriFile& file);

    static void SetFileIO(const BriFileIO* io);  // null: host files
    static const BriFileIO* GetFileIO();
    // The configuration picks the mode (pool in release); tests switch it.
    static void SetUsePool(bool usePool) { UsePool_ = usePool; }
    static bool GetUsePool() { return UsePool_; }
    static PxUint32 GetFillLevel() { return NowFileBuffSize_; }

    static PxUint8* pFullFileBuffer_;   // null when no pool exists
    static PxUint32 NowFileBuffSize_;   // next image goes at this offset (rounded up to 8)
    static std::map<std::string, BriFile>* LoadedFileMap_;  // pool images by exact name

private:
    static bool UsePool_;
};
