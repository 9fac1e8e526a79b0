// Chunk images of the library's binary files: a "QHIF" header chunk, data
// chunks, the "QOF0" pointer-offset list and the closing "QEND" chunk. Their
// pointer words are 32-bit offsets from the data start, which cannot hold a
// pointer of this build; so images are never relocated in place. A main
// record is translated once into native records by the model loaders
// (Node/qnObjectLoader.h), with the data start as the loader's image, and the
// translation is kept with the image until qnBinReleaseImage: asking again
// gives the same records, so setting an image up twice changes nothing. The
// kept translations carry a fingerprint of the image's bytes: other bytes at
// the same address (an image freed without its release, another loaded there)
// are translated afresh, never answered from the old ones.
// Every walk is bounded by the image size: a header, chunk or record outside
// it makes the image bad (null records, nothing translated).
#pragma once
#include "Math/qnTypes.h"

#include <cstddef>

constexpr Uint32 qnBinTag(char a, char b, char c, char d)
{
    return Uint32(Uint8(a)) | Uint32(Uint8(b)) << 8 | Uint32(Uint8(c)) << 16 | Uint32(Uint8(d)) << 24;
}
constexpr Uint32 QNBIN_TAG_QHIF = qnBinTag('Q', 'H', 'I', 'F');
constexpr Uint32 QNBIN_TAG_QEND = qnBinTag('Q', 'E', 'N', 'D');
constexpr Uint32 QNBIN_TAG_QOF0 = qnBinTag('Q', 'O', 'F', '0');

#pragma pack(push, 4)
struct QNS_BINCNK_FILEHEADER {
    Uint32 Id;   // "QHIF"
    Sint32 OfsNextId, nChunk, OfsData, SizeData, OfsQOF0, SizeQOF0, Version;
};
struct QNS_BINCNK_DATAHEADER {
    Uint32 Id;
    Sint32 OfsNextId;     // the next chunk starts at this one + 8 + OfsNextId
    Sint32 OfsMainData;   // the main record, from the data start
    Sint32 Version;
};
struct QNS_BINCNK_QOF0HEADER {
    Uint32 Id;   // "QOF0", then nData 32-bit entries
    Sint32 OfsNextId, nData, Pad;
};
#pragma pack(pop)
static_assert(sizeof(QNS_BINCNK_FILEHEADER) == 32 && offsetof(QNS_BINCNK_FILEHEADER, nChunk) == 8 &&
              offsetof(QNS_BINCNK_FILEHEADER, OfsData) == 12 && offsetof(QNS_BINCNK_FILEHEADER, OfsQOF0) == 20);
static_assert(sizeof(QNS_BINCNK_DATAHEADER) == 16 && offsetof(QNS_BINCNK_DATAHEADER, OfsMainData) == 8);
static_assert(sizeof(QNS_BINCNK_QOF0HEADER) == 16 && offsetof(QNS_BINCNK_QOF0HEADER, nData) == 8);

// One data chunk met by a walk.
struct QNS_BINCNK_ENTRY {
    Uint32 Id;
    Uint32 OfsMainData;   // from the data start; checked to lie in the data area
};

// The data chunks from the first one on, at most nChunk of them, up to (not
// including) "QEND": their count (at most max written to out, which may be
// null), or -1 for an image that is not "QHIF" or does not fit in size.
// *dataOfs (may be null) gets the data start's offset.
Sint32 qnBinReadChunks(const void* image, Uint32 size, QNS_BINCNK_ENTRY* out, Sint32 max, Uint32* dataOfs);

// The file's size: the offset of its "QEND" chunk + 16, walking from the
// header chunk; 0 when no "QEND" lies within size.
Uint32 qnBinGetResourceSize(const void* image, Uint32 size);

// The native record of a main record of the given chunk kind ("QHOB",
// "QHTL", "QHMO"/"QHMM"/"QHMA"/"QHMC"/"QHML", "QHMT", "QHQN", "QHCA",
// "QHLI") at ofsMainData from the data start; null for a bad record or an
// unknown kind. Translated on the first request and kept with the image.
void* qnBinGetRecord(void* image, Uint32 size, Uint32 kind, Uint32 ofsMainData);

// Record bytes of a camera type (0 for an unknown type).
Uint32 qnBinCameraRecordSize(Uint32 type);

// Drops the translations kept for the image (its owner frees or moves it).
void   qnBinReleaseImage(const void* image);
Sint32 qnBinGetKeptImageCount();   // images with kept translations
