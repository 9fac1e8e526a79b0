// Where a stream or movie player reads from: a host file, a file of an
// archive partition, or memory. Shared by the kit's players.
#pragma once
#include "KitFs.h"

#include <cstdint>
#include <cstdio>

enum KitSourceKind { kNone, kFile, kAfs, kMem };

struct KitSource {
    KitSourceKind kind;
    char          name[256];   // for messages: the file name or "afs:<pt>:<fid>"
    int32_t       pt, fid;
    const void*   mem;
};

inline KitSource KitSourceFile(const char* fname)
{
    KitSource s{};
    s.kind = kFile;
    if (fname) snprintf(s.name, sizeof s.name, "%s", fname);
    return s;
}

inline KitSource KitSourceAfs(int32_t pt, int32_t fid)
{
    KitSource s{};
    s.kind = kAfs;
    s.pt = pt;
    s.fid = fid;
    snprintf(s.name, sizeof s.name, "afs:%d:%d", pt, fid);
    return s;
}

// The first bytes of a file or archive source into buf: the bytes read, or
// negative on failure; -1 for a memory source (the caller reads those itself).
inline int32_t KitSourceLoadHead(const KitSource& s, void* buf, int32_t size)
{
    if (s.kind == kFile) return KitFsLoadHead(s.name, buf, size);
    if (s.kind == kAfs) return KitFsLoadHeadAfs(s.pt, s.fid, buf, size);
    return -1;
}
