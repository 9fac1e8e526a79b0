// Textures and texture surfaces over the texture system's units.
// Sections: [helpers] [chunk walk] [texture] [surface]
#include "DvTexture.h"
#include "DvNotify.h"
#include "DvTextureSystem.h"
#include "Draw/qnTexture.h"
#include "PxError.h"
#include "PxHeap.h"
#include "harw/DvSubTexServer.h"

#include <csignal>
#include <cstring>
#include <new>

// ---- [helpers] ----------------------------------------------------------------
namespace {

// Packs four characters with the first in the low byte, matching a 32-bit little-endian read of
// the image: "DDS " gives 0x20534444. The casts through PxUint8 keep a negative char from
// spreading its sign into the higher bytes.
constexpr PxUint32 Tag(char a, char b, char c, char d)
{
    return PxUint32(PxUint8(a)) | PxUint32(PxUint8(b)) << 8 | PxUint32(PxUint8(c)) << 16 | PxUint32(PxUint8(d)) << 24;
}

// Copies the bytes because chunk offsets need not be aligned for a 32-bit read. There is no bounds
// test here; the caller must have checked ofs + 4 against the size.
PxUint32 U32(const void* p, PxUint32 ofs)
{
    PxUint32 v;
    std::memcpy(&v, static_cast<const PxUint8*>(p) + ofs, 4);
    return v;
}

PxUint16 U16(const void* p, PxUint32 ofs)
{
    PxUint16 v;
    std::memcpy(&v, static_cast<const PxUint8*>(p) + ofs, 2);
    return v;
}

#if PX_DEBUG
// "Undefined tag" in the system's own text, then the stop.
[[noreturn]] void UnknownTagStop()
{
    static const char kText[] = {char(0x96), char(0xA2), char(0x92), char(0xE8), char(0x8B),
                                 char(0x60), char(0x83), char(0x5E), char(0x83), char(0x4F), 0};
    PxPrint("%s", kText);
    PxPrint("Assertion failed.\n");
    // Raising in a loop keeps the function from returning when a debugger continues past the trap.
    for (;;) std::raise(SIGTRAP);
}
#endif

}  // namespace

PxBool AnalyzeDvTexIndexCommonBank(PxUint32 value, PxUint32* bank, PxUint32* surface)
{
    // Example: 0x00020005 is surface 0x20005 of the bank's own texture, while 0x01020005 is
    // surface 5 of common texture 2. In the second form bits 24-31 only mark the value and are
    // dropped. Either output pointer may be null.
    if (value < 0x1000000u) {
        if (bank) *bank = 0;
        if (surface) *surface = value & 0xFFFFFFu;
        return PX_FALSE;
    }
    if (bank) *bank = (value >> 16) & 0xFFu;
    if (surface) *surface = value & 0xFFFFu;
    return PX_TRUE;
}

void _dvTextureUnitRelease(DvTextureUnit* unit)
{
    if (unit && unit->_decReferenceCount() <= 0) delete unit;
}

// ---- [chunk walk] -------------------------------------------------------------

DvTexChunkWalk _dvTexFindSurfaceChunk(const void* image, PxUint32 size, PxUint32 offset, PxUint32* found,
                                      PxUint32* bytes)
{
    // Kept in 64 bits so that adding a large chunk length cannot wrap round and send the walk back
    // into the image.
    PxUint64 at = offset;
    while (image && at + 8 <= size) {
        const PxUint32 tag = U32(image, PxUint32(at));
        // The length is rounded down to a multiple of 4 and the 8-byte header added: a length of
        // 30 gives 28 + 8 = 36. A step is at least 8, so the walk advances even over a chunk of
        // length 0.
        const PxUint64 step = PxUint64(U32(image, PxUint32(at) + 4) & ~3u) + 8;
        // The extent is cut at the end of the image: with size 100, a chunk at 40 whose step is 80
        // yields 60 bytes.
        if (tag == Tag('D', 'S', 'C', 'K') || tag == Tag('P', 'V', 'R', 'T')) {
            *found = PxUint32(at);
            *bytes = PxUint32(step < size - at ? step : size - at);
            return DV_TEXWALK_FOUND;
        }
        if (tag != Tag('D', 'D', 'M', ' ') && tag != Tag('D', 'S', 'F', 'N') && tag != Tag('G', 'B', 'I', 'X') &&
            tag != Tag('P', 'V', 'M', 'H')) {
            *found = PxUint32(at);
            return DV_TEXWALK_UNKNOWN;
        }
        at += step;
    }
    return DV_TEXWALK_END;
}

// ---- [texture] ----------------------------------------------------------------

void DvTexture::Clear()
{
    SetTag(PX_TAG('D', 'T', 'E', 'X'));
    // These values must stand before a constructor can return early: it reports failure through
    // the error state, not an exception, so the destructor still runs on a half-built texture.
    _dv_num_surface = 0;
    _dv_tu = nullptr;
    _dv_texinfo = nullptr;
    _dv_textrans_ready = PX_FALSE;
}

// Expects count above 0, which the callers check. On failure both blocks are given back and the
// surface count stays 0, so the destructor has nothing to release.
PxBool DvTexture::Allocate(PxSint32 count)
{
    _dv_tu = static_cast<DvTextureUnit**>(PxHeapAlloc(sizeof(DvTextureUnit*) * size_t(count)));
    void* list = PxHeapAlloc(qnEstimateTexlistSize(count));
    if (!_dv_tu || !list) {
        if (list) PxHeapFree(list);
        if (_dv_tu) PxHeapFree(_dv_tu);
        _dv_tu = nullptr;
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_ALLOCATION);
        SetError();
        return PX_FALSE;
    }
    // The null entries let the destructor walk the whole table when construction stops partway;
    // the release helper ignores null.
    for (PxSint32 i = 0; i < count; ++i) _dv_tu[i] = nullptr;
    // The destructor frees the list through _dv_texinfo, so that pointer has to be the start of
    // this block.
    qnSetUpTexlist(&_dv_texinfo, count, list);
    _dv_num_surface = count;
    return PX_TRUE;
}

DvTexture::DvTexture(const void* image, PxUint32 size) : DvContainer(nullptr)
{
    Clear();
    if (CheckError()) return;
    _dvTextureCnkCore(image, size);
}

// Reads the first tag to learn how many surfaces to expect, then makes one unit for each. A
// failure partway sets the error and keeps the units already stored, which the destructor
// releases.
void DvTexture::_dvTextureCnkCore(const void* image, PxUint32 size)
{
    DvTextureSystem* sys = _dvTextureSystemGetCurrent();
    if (!sys) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXSYSTEM_MISSING);
        SetError();
        return;
    }
    // An image shorter than 4 bytes, or a null one, gets tag 0 and ends in the bad-format branch.
    const PxUint32 tag = image && size >= 4 ? U32(image, 0) : 0;
    PxSint32 count = 0;
    bool walk = true;
    if (tag == Tag('D', 'D', 'M', ' ') || tag == Tag('P', 'V', 'M', 'H')) {
        // The surface count is the 16-bit value at offset 10, so 12 bytes must be present.
        if (size < 12) {
            DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_BAD_FORMAT);
            SetError();
            return;
        }
        // An archive's count is unsigned; a set's is signed (a negative one holds nothing).
        count = tag == Tag('D', 'D', 'M', ' ') ? PxSint32(U16(image, 10)) : PxSint32(PxSint16(U16(image, 10)));
    } else if (tag == Tag('G', 'B', 'I', 'X')) {
        count = 1;
    } else if (tag == Tag('D', 'D', 'S', ' ') || tag == Tag('D', 'S', 'C', 'K') || tag == Tag('P', 'V', 'R', 'T')) {
        // Without a walk, the single unit receives the whole image from offset 0, header included.
        count = 1;
        walk = false;
    } else {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_BAD_FORMAT);
        SetError();
        return;
    }
    // An empty container counts as a note, not an error. The texture is then neither in error nor
    // ready, and _setup refuses it because the unit table is null.
    if (count <= 0) {
        DvNotify(DV_ERRORLEVEL_NOTE, DV_ERRNO_TEXTURE_NO_SURFACE);
        return;
    }
    if (!Allocate(count)) return;
    PxUint32 offset = 0;
    for (PxSint32 i = 0; i < count; ++i) {
        PxUint32 at = 0, bytes = size;
        if (walk) {
            const DvTexChunkWalk w = _dvTexFindSurfaceChunk(image, size, offset, &at, &bytes);
#if PX_DEBUG
            if (w == DV_TEXWALK_UNKNOWN) UnknownTagStop();
#endif
            if (w != DV_TEXWALK_FOUND) {
                // The image ends (or holds a chunk we do not know) before its count.
                DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_BAD_FORMAT);
                SetError();
                return;
            }
            // The next search starts just past this chunk. A chunk found at 16 with 48 bytes makes
            // the next walk start at 64.
            offset = at + bytes;
        }
        // Each unit is given the address of its own entry in the texture list, so the list must
        // not be moved or freed before the units are made.
        auto* unit = new (std::nothrow)
            DvTextureUnit(sys, static_cast<const PxUint8*>(image) + at, bytes, &_dv_texinfo->pTexInfoList[i]);
        if (!unit || unit->CheckError()) {
            delete unit;
            _dv_tu[i] = nullptr;
            DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXSURFACE_CREATE);
            SetError();
            return;
        }
        // This is the texture's own reference, which the destructor or ChangeTextureBySurface
        // gives back.
        unit->_incReferenceCount();
        _dv_tu[i] = unit;
    }
    // Reached only when every surface has its unit; the early returns above leave the texture not
    // ready.
    SetTTL(0);
    SetReady();
}

DvTexture::DvTexture(const PxChunk* cnk, DvTexture* pAll, DvTexture* const* pCommonArray, PxSint32 commonArrayNum)
    : DvContainer(nullptr)
{
    Clear();
    // One source of surfaces is enough: pAll may be null if common textures are given, and the
    // other way round. The error set here makes the next test return.
    if (!pAll && !pCommonArray) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_EMPTY);
        SetError();
    }
    if (CheckError()) return;
    if (!cnk || cnk->GetTag() != PX_TAG('D', 'T', 'T', 'B')) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_BAD_FORMAT);
        SetError();
        return;
    }
    // The values must lie in the chunk's data.
    const PxUint32 dataBytes = cnk->GetSize();
    const auto* data = reinterpret_cast<const PxUint8*>(cnk) + cnk->GetHeadSize();
    const PxUint32 count = dataBytes >= 4 ? U32(data, 0) : 0;
    // The data is a 32-bit count followed by that many 32-bit values. Dividing avoids overflow in
    // 4 * count: 20 data bytes allow (20 - 4) / 4 = 4 values, so a count of 5 is refused. The test
    // for under 4 bytes must precede the subtraction, which would wrap.
    if (cnk->GetHeadSize() < PX_CHUNK_HEADER_SIZE || dataBytes < 4 || count > (dataBytes - 4) / 4) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_INDEX);
        SetError();
        return;
    }
    if (count == 0) return;
    // With no common textures, a count above the number of surfaces in pAll leaves the texture
    // empty with a note only. pAll cannot be null here, as the first test requires one of the two
    // sources.
    if (!pCommonArray && PxSint32(count) > pAll->_dv_num_surface) {
        DvNotify(DV_ERRORLEVEL_NOTE, DV_ERRNO_TEXTURE_INDEX);
        return;
    }
    if (!Allocate(PxSint32(count))) return;
    for (PxUint32 i = 0; i < count; ++i) {
        PxUint32 bank = 0, surface = 0;
        const DvTexture* source = pAll;
        if (AnalyzeDvTexIndexCommonBank(U32(data, 4 + 4 * i), &bank, &surface)) {
            // A bank outside the array becomes a null source and is reported below, as is a plain
            // value when pAll is null.
            source = pCommonArray && PxSint32(bank) < commonArrayNum ? pCommonArray[bank] : nullptr;
        }
        if (!source) {
            DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_EMPTY);
            SetError();
            return;
        }
        if (PxSint32(surface) >= source->_dv_num_surface || !source->_dv_texinfo) {
            DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_INDEX);
            SetError();
            return;
        }
        // The info is copied while the unit is shared. The copy is a snapshot; _setup refreshes it
        // from the unit until the units are ready.
        _dv_texinfo->pTexInfoList[i] = source->_dv_texinfo->pTexInfoList[surface];
        DvTextureUnit* unit = source->_dv_tu[surface];
        if (!unit) {
            DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXUNIT_BAD_FORMAT);
            SetError();
            return;
        }
        unit->_incReferenceCount();
        _dv_tu[i] = unit;
    }
    SetTTL(0);
    SetReady();
}

DvTexture::DvTexture(const DvTextureSurface* const* surfaces, PxSint32 n) : DvContainer(nullptr)
{
    Clear();
    if (CheckError() || n <= 0 || !surfaces || !Allocate(n)) return;
    // The first pass only checks surfaces and copies infos, and goes on after a missing surface so
    // that each one is reported. References are taken in the second pass, so a failed texture
    // holds none.
    for (PxSint32 i = 0; i < n; ++i) {
        const DvTextureUnit* unit = surfaces[i] ? surfaces[i]->_getTextureUnit() : nullptr;
        if (!unit) {
            DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXSURFACE_EMPTY);
            SetError();
        } else if (unit->_getTexInfo()) {
            _dv_texinfo->pTexInfoList[i] = *unit->_getTexInfo();
        }
    }
    if (CheckError()) return;
    for (PxSint32 i = 0; i < n; ++i) {
        _dv_tu[i] = surfaces[i]->_getTextureUnit();
        _dv_tu[i]->_incReferenceCount();
    }
    SetTTL(0);
    SetReady();
}

DvTexture::~DvTexture()
{
    for (PxSint32 i = 0; _dv_tu && i < _dv_num_surface; ++i) _dvTextureUnitRelease(_dv_tu[i]);
    if (_dv_tu) PxHeapFree(_dv_tu);
    if (_dv_texinfo) PxHeapFree(_dv_texinfo);
    _dv_tu = nullptr;
    _dv_texinfo = nullptr;
    _dv_num_surface = 0;
}

DvTextureUnit* DvTexture::_getTextureUnit(PxSint32 n) const
{
    return _dv_tu && n >= 0 && n < _dv_num_surface ? _dv_tu[n] : nullptr;
}

QNS_TEXINFO* DvTexture::GetTextureInfo(PxSint32 n) const
{
    return _dv_texinfo && n >= 0 && n < _dv_num_surface ? &_dv_texinfo->pTexInfoList[n] : nullptr;
}

// Copies each ready unit's info into the list, then binds the list. Once all units have been ready
// in one pass the flag ends the copying. Until then the list is bound with whatever its other
// entries hold, and the result is still true.
PxBool DvTexture::_setup(PxBool)
{
    if (!_dv_tu) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_EMPTY);
        return PX_FALSE;
    }
    if (!_dv_textrans_ready) {
        bool all = true;
        for (PxSint32 i = 0; i < _dv_num_surface; ++i) {
            const DvTextureUnit* unit = _dv_tu[i];
            if (unit && unit->_isTextureTransReady()) {
                if (unit->_getTexInfo()) _dv_texinfo->pTexInfoList[i] = *unit->_getTexInfo();
            } else {
                // A null unit counts as not ready, so the copying is repeated on later calls.
                all = false;
            }
        }
        if (all) _dv_textrans_ready = PX_TRUE;
    }
    qnSetTextureList(_dv_texinfo);
    return PX_TRUE;
}

// Puts the surface's unit in slot n and shares it with the surface. A bad index returns false
// without touching the error state, but a surface without a unit puts the whole texture in error,
// though its slot is unchanged.
PxBool DvTexture::ChangeTextureBySurface(DvTextureSurface* surface, PxSint32 n)
{
    if (n < 0 || n >= _dv_num_surface || !_dv_tu) return PX_FALSE;
    DvTextureUnit* unit = surface ? surface->_getTextureUnit() : nullptr;
    if (!unit) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXSURFACE_EMPTY);
        SetError();
        return PX_FALSE;
    }
    if (unit == _dv_tu[n]) return PX_TRUE;
    unit->_incReferenceCount();
    _dvTextureUnitRelease(_dv_tu[n]);
    _dv_tu[n] = unit;
    if (unit->_getTexInfo()) _dv_texinfo->pTexInfoList[n] = *unit->_getTexInfo();
    // Makes the next _setup copy the infos again, since the new unit may not be ready yet.
    _dv_textrans_ready = PX_FALSE;
    return PX_TRUE;
}

PxBool DvTexture::SubTextureIsReady() const
{
    if (!_dv_texinfo) return PX_FALSE;
    for (PxSint32 i = 0; i < _dv_num_surface; ++i) {
        // Asks by the names in this texture's own list, which follow the units only as far as
        // _setup has copied them.
        if (!kp4TexIsReady(_dv_texinfo->pTexInfoList[i].TexName)) return PX_FALSE;
    }
    return PX_TRUE;
}

// ---- [surface] ----------------------------------------------------------------

DvTextureSurface::DvTextureSurface(const void* image, PxUint32 size) : DvContainer(nullptr), _dv_texunit(nullptr)
{
    SetTag(PX_TAG('D', 'T', 'S', 'F'));
    _dvqn_texinfo = {};
    if (CheckError()) return;
    DvTextureSystem* sys = _dvTextureSystemGetCurrent();
    if (!sys) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXSYSTEM_MISSING);
        SetError();
        return;
    }
    // The unit is given the address of the surface's own info, so the surface must stay where it
    // is while the unit uses it.
    auto* unit = new (std::nothrow) DvTextureUnit(sys, image, size, &_dvqn_texinfo.texinfo);
    if (!unit || unit->CheckError()) {
        delete unit;
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXSURFACE_CREATE);
        SetError();
        return;
    }
    unit->_incReferenceCount();
    _dv_texunit = unit;
    SetTTL(0);
    SetReady();
}

// Shares the texture's unit instead of making one, so the unit outlives the texture for as long as
// this surface holds its reference. The surface's own info stays zeroed; name and size are read
// through the unit.
DvTextureSurface::DvTextureSurface(const DvTexture* texture, PxSint32 n) : DvContainer(nullptr), _dv_texunit(nullptr)
{
    SetTag(PX_TAG('D', 'T', 'S', 'F'));
    _dvqn_texinfo = {};
    if (CheckError()) return;
    if (!texture || n < 0 || n >= texture->GetTextureSurfaceCount()) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_INDEX);
        SetError();
        return;
    }
    DvTextureUnit* unit = texture->_getTextureUnit(n);
    if (!unit) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_EMPTY);
        SetError();
        return;
    }
    unit->_incReferenceCount();
    _dv_texunit = unit;
    SetTTL(0);
    SetReady();
}

DvTextureSurface::DvTextureSurface(PxUint32 width, PxUint32 height, PxUint32 format, const void* data,
                                   PxUint32 dataSize)
    : DvContainer(nullptr), _dv_texunit(nullptr)
{
    SetTag(PX_TAG('D', 'T', 'S', 'F'));
    _dvqn_texinfo = {};
    if (CheckError()) return;
    DvTextureSystem* sys = _dvTextureSystemGetCurrent();
    if (!sys) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXSYSTEM_MISSING);
        SetError();
        return;
    }
    auto* unit = new (std::nothrow)
        DvTextureUnit(sys, &_dvqn_texinfo.texinfo, width, height, format, data, dataSize);
    if (!unit || unit->CheckError()) {
        delete unit;
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXSURFACE_CREATE);
        SetError();
        return;
    }
    unit->_incReferenceCount();
    _dv_texunit = unit;
    // Only this constructor fills the one-entry list, so GetNnsTexlist gives an empty list for
    // surfaces made the other ways. The list points into this same object, so a byte copy would
    // still refer to the original.
    _dvqn_texinfo.texlist.nTex = 1;
    _dvqn_texinfo.texlist.pTexInfoList = &_dvqn_texinfo.texinfo;
    SetTTL(0);
    SetReady();
}

DvTextureSurface::~DvTextureSurface()
{
    _dvTextureUnitRelease(_dv_texunit);
    _dv_texunit = nullptr;
}

PxBool DvTextureSurface::_setup(PxBool transfer)
{
    if (!_dv_texunit) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXSURFACE_EMPTY);
        return PX_FALSE;
    }
    return _dv_texunit->_setup(transfer);
}

PxUint32 DvTextureSurface::_getTexName() const
{
    // Gives 0 when there is no unit or the unit has no info, so callers need no test of their own
    // before asking.
    const QNS_TEXINFO* info = _dv_texunit ? _dv_texunit->_getTexInfo() : nullptr;
    return info ? info->TexName : 0;
}

PxBool DvTextureSurface::SubTextureIsReady() const { return _dv_texunit ? _dv_texunit->SubTextureIsReady() : PX_FALSE; }
PxUint32 DvTextureSurface::GetWidth() const { return _dv_texunit ? _dv_texunit->_getWidth() : 0; }
PxUint32 DvTextureSurface::GetHeight() const { return _dv_texunit ? _dv_texunit->_getHeight() : 0; }

// Works on the unit itself, so textures and surfaces sharing it are affected too. Without a unit
// it returns false and reports nothing.
PxBool DvTextureSurface::Reload(const void* image, PxUint32 size)
{
    return _dv_texunit ? _dv_texunit->_reload(&_dvqn_texinfo.texinfo, image, size) : PX_FALSE;
}
