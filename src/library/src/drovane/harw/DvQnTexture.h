// The GL side of the engine's textures: DDS images (header, size, upload of
// every level of 2D, cube and volume images), empty textures for render
// targets, the per-texture filter state with the engine's filter codes, and
// the dummy texture that stands in for every texture not uploaded yet.
//
// Every image is read through its byte count: a header whose levels would
// run past the bytes loaded is rejected like a malformed one, so nothing is
// ever read past an image's end. GL calls the driver may refuse (texture
// parameter 0x8DEC, anisotropy above its maximum) are gated on qngGLCaps.
#pragma once
#include "Node/qnObject.h"
#include "PxTypes.h"

enum DvQnTextureDimension : PxSint32 {
    DV_QN_SAMPLER_2D   = 0,
    DV_QN_SAMPLER_3D   = 1,
    DV_QN_SAMPLER_CUBE = 2,
    DV_QN_SAMPLER_NONE = 3,
};

enum DvQnCubeMapTarget : PxSint32 {
    DV_QN_CUBE_MAP_TARGET_POSITIVE_X = 0,
    DV_QN_CUBE_MAP_TARGET_NEGATIVE_X = 1,
    DV_QN_CUBE_MAP_TARGET_POSITIVE_Y = 2,
    DV_QN_CUBE_MAP_TARGET_NEGATIVE_Y = 3,
    DV_QN_CUBE_MAP_TARGET_POSITIVE_Z = 4,
    DV_QN_CUBE_MAP_TARGET_NEGATIVE_Z = 5,
    DV_QN_CUBE_MAP_TARGET_NONE       = 6,
};

// Pixel-format indices of a DDS header (texformat): 0..11 the uncompressed
// mask formats in table order, then the block-compressed ones.
enum : PxUint32 {
    DV_DDS_FORMAT_MASK_NUM = 12,
    DV_DDS_FORMAT_DXT1     = 12,
    DV_DDS_FORMAT_DXT3     = 13,
    DV_DDS_FORMAT_DXT5     = 14,
    DV_DDS_FORMAT_NONE     = 15,   // not classified yet
};

// What a DDS header says, as DvQnGetDDSInfo reads it.
struct DvDdsTexInfo {
    DvQnTextureDimension texdimension;
    PxUint32             cubesurface;    // cube faces present (bits 10..15 of caps 2), else 1
    PxUint32             texformat;      // DV_DDS_FORMAT_*
    PxUint32             width, height, depth;   // depth 1 but for volumes
    PxSint32             mmcount;        // mip levels the header states
    PxUint32             pixelbitsize;   // bits per texel: 8/16/32, or 4/8 compressed
    PxUint32             iformat, eformat, etype;   // GL internal format, pixel format, type
    const PxUint8*       pixelTop;       // first level's data: the image + 128
};

// Filter codes of textures (QNF_TEXFILE_MINFILTER / _MAGFILTER): 0..14 for
// minification (see DvQnMinFilterGL), 0 or 1 for magnification; 0xFFFF
// (-1) means "the texture's own code" where a call allows it.
constexpr PxUint16 DV_QN_FILTER_DEFAULT = 0xFFFF;

// ---- [headers and sizes] ----------------------------------------------------
// The DDS image inside a texture chunk of size bytes, by the chunk's tag:
// "DDS " the chunk itself, "DSCK" 16 bytes further, "PVRT" 8 bytes further.
// *ddsSize (may be null) gets the bytes from the DDS image to the chunk's
// end. Any other tag, or a chunk too short for its header, reports
// ZT_ERRNO_BAD_TEXTURE_DATA (level error) and gives null.
const void* DvQnSkipTexSurfaceHeader(const void* image, PxUint32 size, PxUint32* ddsSize);
// Reads the header of a DDS image of size bytes: 1, or 0 for a rejected
// header (no "DDS" magic: silent; a format, cube-face set or level count the
// engine cannot hold, or levels running past size: DV_ERRNO_TEXTURE_BAD_FORMAT).
PxBool DvQnGetDDSInfo(const void* dds, PxUint32 size, DvDdsTexInfo* info);
// Bytes from the image start to the end of the level data the uploader
// reads (128 + every present face's levels, each padded to 4), or 0 for a
// rejected header. The header's own 128 bytes must lie in size; the result
// may exceed size, which DvQnGetDDSInfo then refuses.
PxUint32 DvQnGetDDSSize(const void* dds, PxUint32 size);

// One level of one face as the uploader reads it.
struct DvDdsLevel {
    PxUint32 face, level;            // face 0..5 (cube), else 0
    PxUint32 width, height, depth;
    PxUint32 offset;                 // from the image start
    PxUint32 bytes;                  // the level's data, unpadded
};
// The levels of every present face in the order they are stored: their count
// (at most max written to out, which may be null), or -1 for a rejected header.
PxSint32 DvQnGetDDSLevels(const void* dds, PxUint32 size, DvDdsLevel* out, PxSint32 max);

// ---- [upload] ---------------------------------------------------------------
// Uploads every level of every present face into the texture the caller has
// bound to the header's target (texname is handed to the sub-texture server
// when it queues levels). Result: the levels uploaded, or -1 for a rejected
// header. Sub-image mode re-uploads into the existing levels.
PxSint32 _dvQnTexLoadDDSTexImage(PxUint32 texname, const void* dds, PxUint32 size, PxBool subImage);
// The same with the sub-texture server off for the duration and name 0.
PxSint32 _dvQnTexLoadDDSTexImage(const void* dds, PxUint32 size, PxBool subImage);
// Levels larger than this many bytes are skipped while a smaller one
// remains (0: never). 0 at start.
void     DvQnSetTextureReduceThreshold(PxUint32 bytes);
PxUint32 DvQnGetTextureReduceThreshold();

// ---- [filters] --------------------------------------------------------------
// GL minification filter and anisotropy of a code (codes above 14: nearest, 1).
PxUint32  DvQnMinFilterGL(PxUint16 code);
PxFloat32 DvQnMinFilterAnisotropy(PxUint16 code);
PxUint32  DvQnMagFilterGL(PxUint16 code);   // 1: linear, any other: nearest
// A minification code adapted to the levels a texture holds.
PxUint16  DvQnAdaptMinFilter(PxUint16 code, PxSint32 levels);

// ---- [surface] --------------------------------------------------------------
// The GL side of one texture; the texture units own one each.
class DvQnTextureSurface {
public:
    DvQnTextureSurface();
    ~DvQnTextureSurface();   // Cleanup
    DvQnTextureSurface(const DvQnTextureSurface&) = delete;
    DvQnTextureSurface& operator=(const DvQnTextureSurface&) = delete;

    // Uploads the texture chunk's image (size bytes) now into a new GL
    // texture whose name goes into info; keeps a copy of info. 0 when the
    // chunk holds no DDS image.
    PxBool Setup(const void* image, PxUint32 size, QNS_TEXINFO* info, PxUint16 minFilter, PxUint16 magFilter);
    // A placeholder: info gets the dummy texture's name; the upload happens
    // later through SetupExec.
    PxBool SetupReq(const void* image, PxUint32 size, QNS_TEXINFO* info, PxUint16 minFilter, PxUint16 magFilter);
    // The placeholder's upload: a new GL texture whose name goes into the
    // surface's own copy only.
    PxBool SetupExec(const void* image, PxUint32 size);
    // Re-uploads into the existing texture with sub-image calls.
    PxBool Reload(const void* image, PxUint32 size, QNS_TEXINFO* info, PxUint16 minFilter, PxUint16 magFilter);
    // An empty texture of the dimension's target; no image is allocated.
    PxBool SetupNullTexture(QNS_TEXINFO* info, PxUint32 width, PxUint32 height, DvQnTextureDimension dimension,
                            PxUint16 minFilter, PxUint16 magFilter);
    // Deletes the GL texture (never the dummy) and its pending sub-texture
    // requests, frees the copy.
    void Cleanup();

    // A fresh copy of the record (system heap); the one it replaces is freed.
    void         SetTextureInfo(const QNS_TEXINFO* info);
    QNS_TEXINFO* GetTextureInfo() const { return m_pTexInfo; }
    PxUint32     GetWidth() const { return m_iWidth; }
    PxUint32     GetHeight() const { return m_iHeight; }
    PxUint32     GetDepth() const { return m_iDepth; }
    PxUint32     GetTarget() const { return m_iType; }
    PxSint32     GetMapNum() const { return m_iMapNum; }

    // -1 (0xFFFF) for either is code 1; resets the last-written codes and
    // the level count.
    void _setDefaultFilterMode(PxUint16 minFilter, PxUint16 magFilter);
    // The per-draw filter: written to GL only when it differs from the last.
    void _setCurrentFilterMode(PxUint16 minFilter, PxUint16 magFilter);
    PxUint16 _getMinFilter() const { return m_MinFilter; }
    PxUint16 _getMagFilter() const { return m_MagFilter; }
    PxUint16 _getMinFilterLast() const { return m_MinFilterLast; }
    PxUint16 _getMagFilterLast() const { return m_MagFilterLast; }

private:
    PxSint32 LoadOne(QNS_TEXINFO* info, const void* dds, PxUint32 size, PxBool subImage);
    void     RecordSize(const void* dds, PxUint32 size);

    QNS_TEXINFO* m_pTexInfo;   // own copy; null before set-up
    PxUint32     m_iType;      // GL target
    PxUint32     m_iWidth, m_iHeight, m_iDepth;
    PxSint32     m_iMapNum;    // levels uploaded
    PxUint16     m_MagFilter, m_MinFilter;
    PxUint16     m_MagFilterLast, m_MinFilterLast;   // 0xFFFF: none written
};

// ---- [switches, cube faces, dummy texture] -----------------------------------
void   DvQnSetTexMapDefaultTriLinear(PxBool on);   // off at start
PxBool DvQnGetTexMapDefaultTriLinear();
void   DvQnSetTexMapDefaultVolatileTexture(PxBool on);   // off at start
PxBool DvQnGetTexMapDefaultVolatileTexture();
PxUint32 DvQnGetCubeMapTargetGL(DvQnCubeMapTarget face);
// A black 16 x 16 texture bound on every texture unit; made when the texture
// system starts, released when it ends.
PxUint32 DvQnGenerateDummyTexture();
PxUint32 DvQnGetDummyTextureName();   // 0 when none
PxBool   DvQnReleaseDummyTexture();
