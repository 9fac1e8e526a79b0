// Textures of the scene runtime: the one DDS upload into the texture bound
// to GL_TEXTURE_2D, the loaders of a model's texture-file list (files under
// the texture directory) and of "DDM " archives held in memory. Every image
// and archive is read within the byte count given: levels or chunks past it
// are refused, never read. Names from a file list stay inside the texture
// directory: absolute names and ".." components are refused.
#pragma once
#include "Node/qnObject.h"

constexpr Uint32 QNU_TEXFILE_NO_FILE     = 0x100;   // only GlobalIndex and Bank are taken
constexpr Uint32 QNU_TEXFILE_NO_FILTER   = 0x200;   // both filter codes taken as 0
constexpr Uint32 QNU_TEXFILE_KEEP_INDEX  = 0x400;
constexpr Uint32 QNU_TEXFILE_KEEP_BANK   = 0x800;
constexpr Uint32 QNU_TEXTURE_PATH_SIZE   = 260;

// The image's level count (MipMapCount or 1; compressed levels under a block
// are not uploaded), or -1 for an unsupported image or one whose levels run
// past size. Width and height go through the optional pointers first.
Sint32 qnuTexLoadDDSTexImage2D(const void* ddsimg, Uint32 size, Sint32* SizeW, Sint32* SizeH);
// The directory prefix (a non-empty one ends with "/"); a text of 260
// characters or more is refused and the prefix kept. 1 when taken.
Sint32      qnuTexSetFilePath(const char* sPath);
const char* qnuTexGetFilePath();
Sint32 qnuTexLoadFileOne(QNS_TEXINFO* pTexInfo, const QNS_TEXFILE* pTexFile);   // 1, or -1
// Entry i of the file list into entry i of the texture list; the first
// failure ends it (-1; a texture list shorter than the file list is one).
Sint32 qnuTexLoadFile(QNS_TEXLIST* pTexList, const QNS_TEXFILELIST* pFileList);
Sint32 qnuTexRelease(QNS_TEXLIST* pTexList);   // deletes each entry's GL texture; 1

Sint32 smpDdmGetTextureCount(const void* pData, Uint32 size);   // -1 unless "DDM "
Sint32 smpPvmGetTextureCount(const void* pData, Uint32 size);   // -1 unless "PVMH"
// Every "DSCK" texture of the archive into consecutive list entries (at most
// the list's count); SizeW / SizeH optional arrays. 0, or -1 unless "DDM ".
Sint32 smpDdmLoadMemory(QNS_TEXLIST* pTexList, const void* pData, Uint32 size, Sint32* SizeW, Sint32* SizeH);
// One "DSCK" chunk of size bytes into a new GL texture of the entry: 0, or -1
// when the image is refused (the name stays generated).
Sint32 smpDdmLoadTextureMemoryOne(QNS_TEXINFO* pTexInfo, const void* pDsck, Uint32 size, Uint32 flag, Sint32* SizeW,
                                  Sint32* SizeH);
