// Textures and texture surfaces: the resource containers that hold texture
// units. A texture (DvTexture) is an ordered set of units with the texture
// list the graphics library binds for drawing; it is built from a texture
// container image ("DDS ", "DDM " archive, "GBIX", "PVMH"), from a
// texture-index chunk ("DTTB") or from surfaces. A surface (DvTextureSurface)
// is one unit as a resource of its own.
// Images are read within the bytes given: a walk, a surface or an index that
// would reach past them is refused with the container's error.
#pragma once
#include "DvContainer.h"
#include "Node/qnObject.h"
#include "PxChunk.h"

class DvTextureUnit;
class DvTextureSurface;

// A texture-index value: below 0x1000000 a surface of the bank's own texture;
// else surface bits 0-15 of common-bank texture bits 16-23. 1 for a
// common-bank value.
PxBool AnalyzeDvTexIndexCommonBank(PxUint32 value, PxUint32* bank, PxUint32* surface);

// The next surface chunk ("DSCK" or "PVRT") of a container image, from the
// chunk at offset on, stepping over "DDM ", "DSFN", "GBIX" and "PVMH".
enum DvTexChunkWalk : PxSint32 {
    DV_TEXWALK_FOUND   = 0,   // *found: its offset; *bytes: the chunk's extent within size
    DV_TEXWALK_END     = 1,   // the image ended first
    DV_TEXWALK_UNKNOWN = 2,   // a chunk of another tag (*found: its offset)
};
DvTexChunkWalk _dvTexFindSurfaceChunk(const void* image, PxUint32 size, PxUint32 offset, PxUint32* found,
                                      PxUint32* bytes);

class DvTexture : public DvContainer {
public:
    // From a texture container image of size bytes; needs a current texture system.
    DvTexture(const void* image, PxUint32 size);
    // From a "DTTB" chunk picking surfaces of pAll (the bank's texture) and of
    // the common-bank textures.
    DvTexture(const PxChunk* cnk, DvTexture* pAll, DvTexture* const* pCommonArray, PxSint32 commonArrayNum);
    DvTexture(const DvTextureSurface* const* surfaces, PxSint32 n);
    ~DvTexture() override;

    void PreMoveChunk(void*, const void*) override {}
    void PostMoveChunk(const void*, void*) override {}

    PxBool _setup(PxBool transfer);   // hands the list to the graphics library
    PxBool _setupNum(PxSint32, PxSint32) { return PX_TRUE; }
    PxSint32       GetTextureSurfaceCount() const { return _dv_num_surface; }
    DvTextureUnit* GetTextureUnit(PxSint32 n) const { return _getTextureUnit(n); }
    DvTextureUnit* _getTextureUnit(PxSint32 n) const;   // null outside 0 .. count - 1
    QNS_TEXLIST*   GetTextureList() const { return _dv_texinfo; }
    QNS_TEXINFO*   GetTextureInfo(PxSint32 n) const;    // null outside 0 .. count - 1
    PxBool         _isTextureTransReady() const { return _dv_textrans_ready; }
    PxBool         ChangeTextureBySurface(DvTextureSurface* surface, PxSint32 n);
    PxBool         SubTextureIsReady() const;

private:
    void   Clear();
    PxBool Allocate(PxSint32 count);
    void   _dvTextureCnkCore(const void* image, PxUint32 size);

    PxSint32        _dv_num_surface;
    DvTextureUnit** _dv_tu;
    QNS_TEXLIST*    _dv_texinfo;
    PxBool          _dv_textrans_ready;
};

class DvTextureSurface : public DvContainer {
public:
    DvTextureSurface(const void* image, PxUint32 size);
    DvTextureSurface(const DvTexture* texture, PxSint32 n);
    // A render target or empty texture of the format code; other codes take
    // a DDS image from data (dataSize bytes).
    DvTextureSurface(PxUint32 width, PxUint32 height, PxUint32 format, const void* data, PxUint32 dataSize);
    ~DvTextureSurface() override;

    void PreMoveChunk(void*, const void*) override {}
    void PostMoveChunk(const void*, void*) override {}

    PxBool         _setup(PxBool transfer);
    PxUint32       _getTexName() const;
    PxBool         SubTextureIsReady() const;
    DvTextureUnit* _getTextureUnit() const { return _dv_texunit; }
    QNS_TEXLIST*   GetNnsTexlist() { return &_dvqn_texinfo.texlist; }
    PxUint32       GetWidth() const;
    PxUint32       GetHeight() const;
    PxBool         Reload(const void* image, PxUint32 size);

private:
    DvTextureUnit* _dv_texunit;
    struct {
        QNS_TEXLIST texlist;
        QNS_TEXINFO texinfo;
    } _dvqn_texinfo;
};

// Releases one reference; the holder bringing the count to 0 or below deletes the unit.
void _dvTextureUnitRelease(DvTextureUnit* unit);
