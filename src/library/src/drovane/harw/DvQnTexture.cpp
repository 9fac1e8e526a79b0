// DDS images on GL: header and size, level upload, texture surfaces, filter
// codes and the dummy texture.
// Sections: [state] [headers and sizes] [upload] [filters] [surface] [switches and dummy]
#include "harw/DvQnTexture.h"
#include "DvNotify.h"
#include "DvSystem.h"
#include "Draw/qnDdsFormat.h"
#include "GL/qnGL.h"
#include "System/qnSystemGL.h"
#include "ZtNotify.h"
#include "harw/DvSubTexServer.h"

#include <algorithm>
#include <cstring>

// ---- [state] ----------------------------------------------------------------
namespace {

// State shared by the whole file. SetupReq gives this name to surfaces waiting for their image,
// and Cleanup compares against it to leave the shared texture alone. It is 0 before
// DvQnGenerateDummyTexture and after DvQnReleaseDummyTexture.
PxUint32 s_dummyTexture = 0;
// Compared with the unpadded bytes of a level while an image is uploaded; changing it does not
// touch textures already loaded.
PxUint32 s_reduceThreshold = 0;
// Read when a filter code is adapted, so a surface's own code keeps the choice made at its last
// load, while a code passed per draw follows the switch at once.
PxBool   s_triLinear = PX_FALSE;
PxBool   s_volatileTexture = PX_FALSE;

constexpr PxUint32 kDdsHeaderSize = 128;
constexpr PxUint32 kMaxLevels = 32;   // a 32-bit size halves to 1 within this many
constexpr PxUint32 kMaxExtent = 0x10000;   // texels a side: far beyond any GL texture

// DDS header fields, offsets from the image start.
enum : PxUint32 {
    kOfsFlags = 8, kOfsHeight = 12, kOfsWidth = 16, kOfsDepth = 24, kOfsMipCount = 28,
    kOfsPfFlags = 80, kOfsFourCC = 84, kOfsBitCount = 88, kOfsRMask = 92, kOfsGMask = 96,
    kOfsBMask = 100, kOfsAMask = 104, kOfsCaps2 = 112,
};
// The last field read ends at byte 116, so the single size test against 128 in ReadHeader covers
// each U32 call on the header.
static_assert(kOfsCaps2 + 4 <= kDdsHeaderSize);

// Copies instead of casting because the image may start at an unaligned address. There is no range
// check: the caller must know that ofs + 4 bytes exist.
PxUint32 U32(const void* p, PxUint32 ofs)
{
    PxUint32 v;
    std::memcpy(&v, static_cast<const PxUint8*>(p) + ofs, 4);
    return v;
}

// The first character lands in the low byte, matching what U32 reads from a file on a
// little-endian machine: 'D','D','S',' ' gives 0x20534444. The step through PxUint8 keeps a
// negative char from filling the upper bits.
constexpr PxUint32 Tag(char a, char b, char c, char d)
{
    return PxUint32(PxUint8(a)) | PxUint32(PxUint8(b)) << 8 | PxUint32(PxUint8(c)) << 16 | PxUint32(PxUint8(d)) << 24;
}

// A format's texformat is its row in the mask table, or 12 plus its row in the compressed table.
// These two asserts tie the engine's numbers to both tables: a row added on one side alone stops
// the build instead of shifting formats.
static_assert(qnDDSMaskFormatNum == DV_DDS_FORMAT_MASK_NUM);
static_assert(DV_DDS_FORMAT_DXT1 + qnDDSCompressedFormatNum == DV_DDS_FORMAT_NONE);

PxBool IsCompressed(const DvDdsTexInfo& info) { return info.texformat >= DV_DDS_FORMAT_DXT1 && info.texformat < DV_DDS_FORMAT_NONE; }

// Reports the error and gives the false result in one step, so a rejecting function can return it
// directly.
PxBool BadFormat()
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_BAD_FORMAT);
    return PX_FALSE;
}

// The header alone; the level data is not looked at.
PxBool ReadHeader(const void* dds, PxUint32 size, DvDdsTexInfo* info)
{
    // A missing magic is refused without a report, unlike the tests below, so callers may probe
    // data that is not DDS at all. The output is written at the very end; a rejected header leaves
    // it untouched.
    if (!dds || size < 3 || std::memcmp(dds, "DDS", 3) != 0) return PX_FALSE;
    if (size < kDdsHeaderSize) return BadFormat();
    DvDdsTexInfo i{};
    i.texdimension = DV_QN_SAMPLER_NONE;
    i.cubesurface = 1;
    i.depth = 1;
    i.texformat = DV_DDS_FORMAT_NONE;
    i.width = U32(dds, kOfsWidth);
    i.height = U32(dds, kOfsHeight);
    i.pixelTop = static_cast<const PxUint8*>(dds) + kDdsHeaderSize;
    const PxUint32 count = U32(dds, kOfsMipCount);
    // The count is used only when the header's flag marks it as valid, else the image has one
    // level. Capping before the signed cast matters: 0xFFFFFFFF would turn into -1 and slip past
    // the limit test below.
    i.mmcount = (U32(dds, kOfsFlags) & 0x20000) && count != 0 ? PxSint32(std::min(count, 0x7FFFFFFFu)) : 1;
    // Level numbers later serve as shift counts on 32-bit sizes. With at most 32 levels the
    // largest shift is 31; a shift by 32 would be undefined.
    if (i.mmcount > PxSint32(kMaxLevels)) return BadFormat();
    if (U32(dds, kOfsPfFlags) == 4) {
        const Sint32 k = qnFindDDSCompressedFormat(U32(dds, kOfsFourCC));
        if (k < 0) return BadFormat();
        i.texformat = DV_DDS_FORMAT_DXT1 + PxUint32(k);
        i.pixelbitsize = qnDDSCompressedFormats[k].bits;
        i.iformat = qnDDSCompressedFormats[k].iformat;
        i.eformat = GL_BGRA;
        i.etype = GL_UNSIGNED_INT_8_8_8_8_REV;
    } else {
        const PxUint32 bits = U32(dds, kOfsBitCount);
        // Whole bytes per texel are needed by the size arithmetic, and 24-bit images are refused
        // along with the odd counts.
        if (bits != 8 && bits != 16 && bits != 32) return BadFormat();
        const PxUint32 a = U32(dds, kOfsAMask), r = U32(dds, kOfsRMask), g = U32(dds, kOfsGMask),
                       b = U32(dds, kOfsBMask);
        const Sint32 k = qnFindDDSMaskFormat(a, r, g, b);
        if (k < 0) return BadFormat();
        // Levels step by the bit count, GL reads by the format: a count
        // short of the format's pixels would read past the image.
        if (qnDDSMaskFormats[k].bytes > bits / 8) return BadFormat();
        i.texformat = PxUint32(k);
        i.pixelbitsize = bits;
        i.iformat = qnDDSMaskFormats[k].iformat;
        i.eformat = qnDDSMaskFormats[k].eformat;
        i.etype = qnDDSMaskFormats[k].etype;
    }
    const PxUint32 caps2 = U32(dds, kOfsCaps2);
    // The extent limits keep the 64-bit size sums from overflowing: 65536 x 65536 x 65536 texels
    // of 4 bytes are 2^50 bytes, and the smaller levels and six faces add far too little to reach
    // 2^64.
    if (i.width > kMaxExtent || i.height > kMaxExtent) return BadFormat();
    // The volume bit is tested first and wins over the cube bit; with neither set the image is 2D.
    // A stated depth of 0 counts as 1.
    if (caps2 & 0x200000) {
        i.texdimension = DV_QN_SAMPLER_3D;
        i.depth = std::max(1u, U32(dds, kOfsDepth));
        if (i.depth > kMaxExtent) return BadFormat();
    } else if (!(caps2 & 0x200)) {
        i.texdimension = DV_QN_SAMPLER_2D;
    } else {
        // A cube map must carry all six faces, so cubesurface becomes 0x3F here; a partial set is
        // refused.
        if ((caps2 & 0xFC00) != 0xFC00) return BadFormat();
        i.texdimension = DV_QN_SAMPLER_CUBE;
        i.cubesurface = (caps2 & 0xFC00) >> 10;
    }
    *info = i;
    return PX_TRUE;
}

// One level of one face: its size in texels and its bytes as stored.
struct Level {
    PxUint32 w, h, d;
    PxUint64 bytes;    // the level's data (all d slices)
    PxUint64 padded;   // the step to the next level
};

// Halves the base size L times with a floor of 1, so a 5 x 5 image of 8-bit texels has levels of
// 25, 4 and 1 bytes, stored in steps of 28, 4 and 4. L must be below 32. A width or height of 0 is
// treated as 1.
Level LevelOf(const DvDdsTexInfo& info, PxSint32 L)
{
    Level l;
    l.w = std::max(1u, info.width >> L);
    l.h = std::max(1u, info.height >> L);
    // Every level keeps at least one slice: a level of no slices could never
    // complete the texture.
    l.d = info.texdimension == DV_QN_SAMPLER_3D ? std::max(1u, info.depth >> L) : 1;
    PxUint64 slice;
    // A block covers 16 texels, so bits per texel times 16 / 8 gives its bytes, hence the factor
    // 2: 4 bits make 8-byte blocks and 8 bits make 16-byte blocks.
    if (IsCompressed(info)) slice = PxUint64(qnDDSBlocks(l.w)) * qnDDSBlocks(l.h) * info.pixelbitsize * 2;
    else slice = PxUint64(l.w) * l.h * (info.pixelbitsize / 8);
    if (info.texdimension == DV_QN_SAMPLER_3D) {
        // Each slice is padded on its own, as the uploader steps them.
        l.bytes = slice * l.d;
        l.padded = ((slice + 3) & ~PxUint64(3)) * l.d;
    } else {
        l.bytes = slice;
        l.padded = (slice + 3) & ~PxUint64(3);
    }
    return l;
}

// Levels one face holds: compressed faces end at the first level under a block.
PxSint32 FaceLevels(const DvDdsTexInfo& info)
{
    PxSint32 n = 0;
    while (n < info.mmcount) {
        const Level l = LevelOf(info, n);
        if (IsCompressed(info) && (l.w < 4 || l.h < 4)) break;
        ++n;
    }
    return n;
}

// Counts the set face bits for a cube; 2D and volume images have one face whatever cubesurface
// holds.
PxUint32 FaceCount(const DvDdsTexInfo& info)
{
    PxUint32 n = 0;
    for (PxUint32 f = 0; f < 6; ++f) n += (info.cubesurface >> f) & 1;
    return info.texdimension == DV_QN_SAMPLER_CUBE ? n : 1;
}

// Sums the padded steps, not the bare level sizes, because that is how far the uploader moves. A 4
// x 4 image of 8-bit texels with 3 levels takes 16 + 4 + 4 = 24 bytes, and DvQnGetDDSSize then
// reports 152.
PxUint64 DataBytes(const DvDdsTexInfo& info)
{
    PxUint64 face = 0;
    for (PxSint32 L = 0, n = FaceLevels(info); L < n; ++L) face += LevelOf(info, L).padded;
    return face * FaceCount(info);
}

// Gives the target for binding and parameters. For a cube this is the cube map itself, while the
// upload addresses its six face targets separately.
PxUint32 TargetOf(DvQnTextureDimension dim)
{
    return dim == DV_QN_SAMPLER_3D ? GL_TEXTURE_3D : dim == DV_QN_SAMPLER_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

// Writes to whatever texture is bound to target, so the caller binds first. The anisotropy is
// clamped to the driver's maximum, and that maximum is itself raised to at least 1, the lowest
// value GL accepts.
void WriteFilters(PxUint32 target, PxUint16 minCode, PxUint16 magCode)
{
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(DvQnMinFilterGL(minCode)));
    if (qngGLCaps.EXT_texture_filter_anisotropic) {
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        std::min(DvQnMinFilterAnisotropy(minCode), std::max(1.0f, qngGLCaps.maxAnisotropy)));
    }
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(DvQnMagFilterGL(magCode)));
}

void WriteVolatile(PxUint32 target)
{
    if (qngGLCaps.texParam8DEC) glTexParameteri(target, 0x8DEC, s_volatileTexture ? 1 : 0);
}

}  // namespace

// ---- [headers and sizes] ------------------------------------------------------

const void* DvQnSkipTexSurfaceHeader(const void* image, PxUint32 size, PxUint32* ddsSize)
{
    // All bits set stands for an unknown tag, since 0 is a valid skip. A known tag with nothing
    // behind its wrapper is refused by the same test: a "DSCK" chunk of 16 bytes fails, one of 17
    // passes with 1 byte left. Whether those bytes really are a DDS image is left to ReadHeader.
    PxUint32 skip = ~0u;
    if (image && size >= 4) {
        const PxUint32 tag = U32(image, 0);
        if (tag == Tag('D', 'D', 'S', ' ')) skip = 0;
        else if (tag == Tag('D', 'S', 'C', 'K')) skip = 16;
        else if (tag == Tag('P', 'V', 'R', 'T')) skip = 8;
    }
    if (skip == ~0u || skip >= size) {
        ZtNotify(ZT_ERRORLEVEL_ERROR, ZT_ERRNO_BAD_TEXTURE_DATA);
        return nullptr;
    }
    if (ddsSize) *ddsSize = size - skip;
    return static_cast<const PxUint8*>(image) + skip;
}

PxBool DvQnGetDDSInfo(const void* dds, PxUint32 size, DvDdsTexInfo* info)
{
    DvDdsTexInfo i;
    if (!ReadHeader(dds, size, &i)) return PX_FALSE;
    // Added and compared in 64 bits, so a huge stated size cannot wrap around to a small one and
    // pass. Code that gets an accepted header from here may walk the levels without further range
    // tests.
    if (kDdsHeaderSize + DataBytes(i) > size) return BadFormat();
    *info = i;
    return PX_TRUE;
}

PxUint32 DvQnGetDDSSize(const void* dds, PxUint32 size)
{
    DvDdsTexInfo i;
    if (!ReadHeader(dds, size, &i)) return 0;
    // The sum can exceed 32 bits for a header with large extents; it is held at 0xFFFFFFFF instead
    // of wrapping.
    return PxUint32(std::min<PxUint64>(kDdsHeaderSize + DataBytes(i), 0xFFFFFFFFu));
}

// Walks faces and levels in the uploader's order and with its steps. Counting goes on past max, so
// a first call with a null out tells how many entries to provide.
PxSint32 DvQnGetDDSLevels(const void* dds, PxUint32 size, DvDdsLevel* out, PxSint32 max)
{
    DvDdsTexInfo info;
    if (!DvQnGetDDSInfo(dds, size, &info)) return -1;
    const PxSint32 levels = FaceLevels(info);
    PxUint64 at = kDdsHeaderSize;
    PxSint32 n = 0;
    for (PxUint32 face = 0; face < 6; ++face) {
        if (info.texdimension == DV_QN_SAMPLER_CUBE ? !((info.cubesurface >> face) & 1) : face > 0) continue;
        for (PxSint32 L = 0; L < levels; ++L, ++n) {
            const Level l = LevelOf(info, L);
            if (out && n < max) {
                // Narrowing the offset and the byte count loses nothing: DvQnGetDDSInfo has shown
                // that the whole image ends within a 32-bit size.
                out[n] = {info.texdimension == DV_QN_SAMPLER_CUBE ? face : 0, PxUint32(L), l.w, l.h, l.d,
                          PxUint32(at), PxUint32(l.bytes)};
            }
            at += l.padded;
        }
    }
    return n;
}

// ---- [upload] -----------------------------------------------------------------

void     DvQnSetTextureReduceThreshold(PxUint32 bytes) { s_reduceThreshold = bytes; }
PxUint32 DvQnGetTextureReduceThreshold() { return s_reduceThreshold; }

// Checks the image, then walks the stored faces and levels once, with data moving by each level's
// padded step. It works on the texture bound to the header's target; texname matters only for
// queued levels. Refusals give -1, and an image without usable levels gives 0.
PxSint32 _dvQnTexLoadDDSTexImage(PxUint32 texname, const void* dds, PxUint32 size, PxBool subImage)
{
    DvDdsTexInfo info;
    if (!DvQnGetDDSInfo(dds, size, &info)) return -1;
    const PxBool compressed = IsCompressed(info);
    // GL takes block-compressed images on 2D targets only: a compressed
    // volume would leave a GL error and no texture.
    if (compressed && info.texdimension == DV_QN_SAMPLER_3D) {
        BadFormat();
        return -1;
    }
    const PxSint32 levels = FaceLevels(info);
    // A level past the ones GL numbers would leave a GL error: refused before anything is sent.
    if (!qnDDSLevelsFitGL(TargetOf(info.texdimension), levels)) {
        BadFormat();
        return -1;
    }
    const CSubTexServer* server = _kp4TexGetServer();
    // Sub-image updates and volumes go straight to GL even while the server is active; only full
    // 2D and cube uploads can be queued.
    const PxBool queue = !subImage && server && server->IsActive() && info.texdimension != DV_QN_SAMPLER_3D;
    const PxUint8* data = info.pixelTop;
    PxSint32 reached = 0, bias = 0;
    // DDS rows are packed: with GL's default of 4 a narrow level would be read
    // past its end.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (PxUint32 face = 0; face < 6; ++face) {
        if (info.texdimension == DV_QN_SAMPLER_CUBE ? !((info.cubesurface >> face) & 1) : face > 0) continue;
        const PxUint32 target = info.texdimension == DV_QN_SAMPLER_CUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face
                                : info.texdimension == DV_QN_SAMPLER_3D ? GL_TEXTURE_3D
                                                                        : GL_TEXTURE_2D;
        // Restarted for each face: cube faces have equal sizes, so each skips the same levels and
        // the GL level numbers agree across the cube.
        bias = 0;
        for (PxSint32 L = 0; L < levels; ++L) {
            const Level l = LevelOf(info, L);
            // A skipped level still moves data on, and later levels shift down by bias. For 32-bit
            // 256 x 256 with 9 levels and a threshold of 100000, the 262144-byte level is skipped,
            // the 65536-byte one becomes GL level 0, and the result is 8. The last level is sent
            // whatever its size, so the texture is not left empty.
            if (s_reduceThreshold && l.bytes > s_reduceThreshold && L < levels - 1) {
                ++bias;
                data += l.padded;
                continue;
            }
            const GLint gl = L - bias;
            // The first level sent is the largest: one GL cannot hold leaves
            // the image refused before anything is sent.
            if (gl == 0 && face == 0 && !subImage &&
                !qnDDSFitsGL(info.texdimension == DV_QN_SAMPLER_CUBE ? GL_TEXTURE_CUBE_MAP : target, l.w, l.h,
                             info.texdimension == DV_QN_SAMPLER_3D ? l.d : 1)) {
                // This exit lies inside the changed alignment, so the caller's value has to be put
                // back here as well as after the loop.
                glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
                BadFormat();
                return -1;
            }
            const GLsizei w = GLsizei(l.w), h = GLsizei(l.h), d = GLsizei(l.d);
            const GLsizei bytes = GLsizei(l.bytes);
            if (info.texdimension == DV_QN_SAMPLER_3D) {
                if (subImage) glTexSubImage3D(target, gl, 0, 0, 0, w, h, d, info.eformat, info.etype, data);
                else glTexImage3D(target, gl, GLint(info.iformat), w, h, d, 0, info.eformat, info.etype, data);
            } else if (subImage) {
                // GL wants the compressed format itself as the format of a compressed sub-image,
                // so iformat is passed here and not eformat.
                if (compressed) glCompressedTexSubImage2D(target, gl, 0, 0, w, h, info.iformat, bytes, data);
                else glTexSubImage2D(target, gl, 0, 0, w, h, info.eformat, info.etype, data);
            } else if (queue) {
                // The two queue calls take different units: bits per texel for compressed levels
                // (4 or 8), bytes per texel for the others.
                if (compressed) kp4TexCompressedTexImage2D(texname, target, gl, info.iformat, w, h, 0, PxSint32(info.pixelbitsize), data);
                else kp4TexTexImage2D(texname, target, gl, info.iformat, w, h, 0, info.eformat, info.etype,
                                      PxSint32(info.pixelbitsize / 8), data);
            } else {
                if (compressed) glCompressedTexImage2D(target, gl, info.iformat, w, h, 0, bytes, data);
                else glTexImage2D(target, gl, GLint(info.iformat), w, h, 0, info.eformat, info.etype, data);
            }
            data += l.padded;
        }
        reached = levels;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    const PxSint32 result = reached - bias;
    // A texture of no levels keeps its default: a maximum of -1 is refused by GL.
    if (!subImage && result > 0) glTexParameteri(TargetOf(info.texdimension), GL_TEXTURE_MAX_LEVEL, result - 1);
    return result;
}

// Without a texture name a queued level could not be assigned to its texture, so queueing is
// switched off and the levels go to the bound texture at once. The server's previous state is put
// back, whether it was on or off.
PxSint32 _dvQnTexLoadDDSTexImage(const void* dds, PxUint32 size, PxBool subImage)
{
    CSubTexServer* server = _kp4TexGetServer();
    const QNE_BOOL was = server ? server->IsActive() : QNE_FALSE;
    if (server) server->SetActive(QNE_FALSE);
    const PxSint32 n = _dvQnTexLoadDDSTexImage(0, dds, size, subImage);
    if (server) server->SetActive(was);
    return n;
}

// ---- [filters] ----------------------------------------------------------------

PxUint32  DvQnMinFilterGL(PxUint16 code) { return qnTexMinFilter(code).gl; }
PxFloat32 DvQnMinFilterAnisotropy(PxUint16 code) { return qnTexMinFilter(code).anisotropy; }
PxUint32  DvQnMagFilterGL(PxUint16 code) { return qnTexMagFilter(code); }

// With fewer than two levels a mipmap code falls back to the base of its group: 5 becomes 1, 11
// becomes 9. With more, a base code moves up to a mipmap code: 1 becomes 4, or 5 with the
// trilinear switch on, while 0 becomes 2 regardless of it. Codes that already fit, and unknown
// ones, pass through.
PxUint16 DvQnAdaptMinFilter(PxUint16 code, PxSint32 levels)
{
    if (levels < 2) {
        switch (code) {
        case 2: case 3: return 0;
        case 4: case 5: return 1;
        case 7: case 8: return 6;
        case 10: case 11: return 9;
        case 13: case 14: return 12;
        default: return code;
        }
    }
    switch (code) {
    case 0: return 2;
    case 1: return s_triLinear ? 5 : 4;
    case 6: return s_triLinear ? 8 : 7;
    case 9: return s_triLinear ? 11 : 10;
    case 12: return s_triLinear ? 14 : 13;
    default: return code;
    }
}

// ---- [surface] ----------------------------------------------------------------

DvQnTextureSurface::DvQnTextureSurface()
    : m_pTexInfo(nullptr), m_iType(GL_TEXTURE_2D), m_iWidth(0), m_iHeight(0), m_iDepth(0), m_iMapNum(1),
      m_MagFilter(1), m_MinFilter(1), m_MagFilterLast(DV_QN_FILTER_DEFAULT), m_MinFilterLast(DV_QN_FILTER_DEFAULT)
{
}

DvQnTextureSurface::~DvQnTextureSurface() { Cleanup(); }

// The step shared by Setup, SetupExec and Reload: name, bind, upload, filters. A full load creates
// a texture and writes its name into info; sub-image mode leaves info's name as it is. The filter
// codes must be set beforehand, as they are adapted here to the level count.
PxSint32 DvQnTextureSurface::LoadOne(QNS_TEXINFO* info, const void* dds, PxUint32 size, PxBool subImage)
{
    if (!dds) {
        if (!subImage && info) info->GlobalIndex = info->Bank = info->Flag = 0;
        return 0;
    }
    if (!subImage) {
        GLuint name = 0;
        glGenTextures(1, &name);
        info->TexName = name;
    }
    DvDdsTexInfo header{};
    const PxBool known = DvQnGetDDSInfo(dds, size, &header);
    m_iType = known ? TargetOf(header.texdimension) : GL_TEXTURE_2D;
    // A reload writes into the texture named by the surface's own copy; the name in the caller's
    // record may be a different one.
    glBindTexture(m_iType, subImage && m_pTexInfo ? m_pTexInfo->TexName : info->TexName);
    PxSint32 levels = known ? _dvQnTexLoadDDSTexImage(info->TexName, dds, size, subImage) : -1;
    if (levels == 0) return 0;
    if (levels < 0) levels = 1;   // a refused image: an empty texture with the default filters
    m_iMapNum = levels;
    // The adapted code replaces the surface's own, so _setCurrentFilterMode can use it later
    // without adapting it again. Recording both codes as last written spares the first draw a
    // repeated write.
    m_MinFilter = DvQnAdaptMinFilter(m_MinFilter, levels);
    m_MinFilterLast = m_MinFilter;
    m_MagFilterLast = m_MagFilter;
    WriteFilters(m_iType, m_MinFilter, m_MagFilter);
    const CSubTexServer* server = _kp4TexGetServer();
    if (!(server && server->IsActive()) && !subImage) WriteVolatile(m_iType);
    // GL repeats along R by default, which would blend the first and last slices into each other
    // at the ends of the volume.
    if (m_iType == GL_TEXTURE_3D) glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    info->GlobalIndex = info->Bank = info->Flag = 0;
    glBegin(GL_POLYGON);
    glEnd();
    return levels;
}

// Needs only an acceptable header, so the size is recorded even when the level data was refused as
// too short. A rejected header leaves the earlier size in place.
void DvQnTextureSurface::RecordSize(const void* dds, PxUint32 size)
{
    DvDdsTexInfo header;
    if (!ReadHeader(dds, size, &header)) return;
    m_iWidth = header.width;
    m_iHeight = header.height;
    m_iDepth = header.texdimension == DV_QN_SAMPLER_3D ? header.depth : 1;
}

// The order matters: the filter codes come first because LoadOne adapts them, and the record is
// copied last because LoadOne fills in its texture name. The upload's result is not passed on; a
// refused image still gives 1, with an empty texture behind the name.
PxBool DvQnTextureSurface::Setup(const void* image, PxUint32 size, QNS_TEXINFO* info, PxUint16 minFilter,
                                 PxUint16 magFilter)
{
    _setDefaultFilterMode(minFilter, magFilter);
    PxUint32 ddsSize = 0;
    const void* dds = DvQnSkipTexSurfaceHeader(image, size, &ddsSize);
    if (!dds || !info) return PX_FALSE;
    LoadOne(info, dds, ddsSize, PX_FALSE);
    RecordSize(dds, ddsSize);
    SetTextureInfo(info);
    return PX_TRUE;
}

// The image arguments are ignored. The filter codes are stored for SetupExec, which takes none of
// its own. Until then the surface draws with the shared texture, whose name is read at this
// moment.
PxBool DvQnTextureSurface::SetupReq(const void*, PxUint32, QNS_TEXINFO* info, PxUint16 minFilter, PxUint16 magFilter)
{
    _setDefaultFilterMode(minFilter, magFilter);
    if (!info) return PX_FALSE;
    info->TexName = s_dummyTexture;
    info->GlobalIndex = info->Bank = info->Flag = 0;
    SetTextureInfo(info);
    return PX_TRUE;
}

PxBool DvQnTextureSurface::SetupExec(const void* image, PxUint32 size)
{
    PxUint32 ddsSize = 0;
    const void* dds = DvQnSkipTexSurfaceHeader(image, size, &ddsSize);
    if (!dds || !m_pTexInfo) return PX_FALSE;
    // The surface's own record is handed in, so the new name replaces the placeholder's there,
    // while the record given to SetupReq still holds the old name.
    LoadOne(m_pTexInfo, dds, ddsSize, PX_FALSE);
    RecordSize(dds, ddsSize);
    return PX_TRUE;
}

PxBool DvQnTextureSurface::Reload(const void* image, PxUint32 size, QNS_TEXINFO* info, PxUint16 minFilter,
                                  PxUint16 magFilter)
{
    _setDefaultFilterMode(minFilter, magFilter);
    if (!m_pTexInfo || !info) return PX_FALSE;
    PxUint32 ddsSize = 0;
    const void* dds = DvQnSkipTexSurfaceHeader(image, size, &ddsSize);
    if (!dds) return PX_FALSE;
    // Sub-image calls write into the texture as it stands: an image of
    // another kind or size does not fit it.
    DvDdsTexInfo header{};
    if (!DvQnGetDDSInfo(dds, ddsSize, &header) || TargetOf(header.texdimension) != m_iType ||
        header.width != m_iWidth || header.height != m_iHeight ||
        (header.texdimension == DV_QN_SAMPLER_3D ? header.depth : 1u) != m_iDepth)
        return PX_FALSE;
    LoadOne(info, dds, ddsSize, PX_TRUE);
    return PX_TRUE;
}

// Creates a name and binds it, but width and height are only recorded: the caller has to give the
// texture its storage. The filter codes are written unadapted since there are no levels yet, and
// the depth is recorded as 1 for every dimension.
PxBool DvQnTextureSurface::SetupNullTexture(QNS_TEXINFO* info, PxUint32 width, PxUint32 height,
                                            DvQnTextureDimension dimension, PxUint16 minFilter, PxUint16 magFilter)
{
    _setDefaultFilterMode(minFilter, magFilter);
    if (!info) return PX_FALSE;
    m_iType = TargetOf(dimension);
    GLuint name = 0;
    glGenTextures(1, &name);
    info->TexName = name;
    glBindTexture(m_iType, name);
    // Program state is switched off and not restored, so a caller drawing with shaders has to set
    // its programs again afterwards.
    if (qngGLCaps.ARB_shader_objects) glUseProgramObjectARB(0);
    if (qngGLCaps.ARB_vertex_program) glDisable(GL_VERTEX_PROGRAM_ARB);
    if (qngGLCaps.ARB_fragment_program) glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_POLYGON);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    WriteFilters(m_iType, m_MinFilter, m_MagFilter);
    info->GlobalIndex = info->Bank = info->Flag = 0;
    m_iWidth = width;
    m_iHeight = height;
    m_iDepth = 1;
    SetTextureInfo(info);
    return PX_TRUE;
}

void DvQnTextureSurface::Cleanup()
{
    if (!m_pTexInfo) return;
    const GLuint name = m_pTexInfo->TexName;
    if (name != 0 && name != s_dummyTexture) {
        // Pending requests are dropped before the name is freed: GL may hand the same name out
        // again, and a late upload would then land in another texture.
        kp4TexDelete(name);
        glDeleteTextures(1, &name);
    }
    DvSystemHeapFree(m_pTexInfo);
    m_pTexInfo = nullptr;
}

// The copy is made before the old record is freed, so passing the surface's own record works. A
// null info gives a zeroed record; a failed allocation leaves the surface without one.
void DvQnTextureSurface::SetTextureInfo(const QNS_TEXINFO* info)
{
    auto* copy = static_cast<QNS_TEXINFO*>(DvSystemHeapAlloc(sizeof(QNS_TEXINFO)));
    if (copy && info) *copy = *info;
    else if (copy) *copy = QNS_TEXINFO{};
    DvSystemHeapFree(m_pTexInfo);
    m_pTexInfo = copy;
}

// Marking the last codes as 0xFFFF forces the next _setCurrentFilterMode to write, because the
// codes compared there have had that value replaced.
void DvQnTextureSurface::_setDefaultFilterMode(PxUint16 minFilter, PxUint16 magFilter)
{
    m_MinFilter = minFilter == DV_QN_FILTER_DEFAULT ? 1 : minFilter;
    m_MagFilter = magFilter == DV_QN_FILTER_DEFAULT ? 1 : magFilter;
    m_MinFilterLast = m_MagFilterLast = DV_QN_FILTER_DEFAULT;
    m_iMapNum = 1;
}

// Filters belong to the texture object, so comparing with the last codes of this surface is enough
// to skip repeated writes. That holds only while nothing else changes the filters of this texture.
// When a write is needed, the texture stays bound on the active unit.
void DvQnTextureSurface::_setCurrentFilterMode(PxUint16 minFilter, PxUint16 magFilter)
{
    if (!m_pTexInfo) return;
    const PxUint16 minCode = minFilter == DV_QN_FILTER_DEFAULT ? m_MinFilter : DvQnAdaptMinFilter(minFilter, m_iMapNum);
    const PxUint16 magCode = magFilter == DV_QN_FILTER_DEFAULT ? m_MagFilter : magFilter;
    if (minCode == m_MinFilterLast && magCode == m_MagFilterLast) return;
    m_MinFilterLast = minCode;
    m_MagFilterLast = magCode;
    // Bound to its own target: a cube or volume texture on the 2D target is a GL error.
    glBindTexture(m_iType, m_pTexInfo->TexName);
    WriteFilters(m_iType, minCode, magCode);
}

// ---- [switches and dummy] -----------------------------------------------------

void   DvQnSetTexMapDefaultTriLinear(PxBool on) { s_triLinear = on ? PX_TRUE : PX_FALSE; }
PxBool DvQnGetTexMapDefaultTriLinear() { return s_triLinear; }
void   DvQnSetTexMapDefaultVolatileTexture(PxBool on) { s_volatileTexture = on ? PX_TRUE : PX_FALSE; }
PxBool DvQnGetTexMapDefaultVolatileTexture() { return s_volatileTexture; }

// GL numbers the six face targets consecutively in the enum's order, so adding the face is enough:
// 3 gives the negative Y target. Values outside 0 to 5 give the 2D target.
PxUint32 DvQnGetCubeMapTargetGL(DvQnCubeMapTarget face)
{
    return face >= DV_QN_CUBE_MAP_TARGET_POSITIVE_X && face < DV_QN_CUBE_MAP_TARGET_NONE
               ? PxUint32(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face)
               : PxUint32(GL_TEXTURE_2D);
}

// Builds the texture, records its name, then binds it on each image unit, so a unit with nothing
// else bound samples black.
PxUint32 DvQnGenerateDummyTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (qngGLCaps.EXT_texture_filter_anisotropic) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    static const PxUint8 kBlack[16 * 16] = {};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8, 16, 16, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, kBlack);
    // With level 0 as the last one the texture is complete without smaller levels, whatever filter
    // is later written to it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    s_dummyTexture = name;
    // Without filled capabilities GL is asked for the unit count, and only unit 0 gets the
    // fixed-function enable.
    GLint units = qngGLCaps.filled ? qngGLCaps.textureImageUnits : 0;
    if (!units) glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    // Fixed-function enables exist only on the coordinate units.
    const GLint enableUnits = qngGLCaps.filled ? std::min(units, qngGLCaps.textureCoordUnits) : 1;
    glClientActiveTexture(GL_TEXTURE0);
    for (GLint u = 0; u < units; ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        if (u < enableUnits) glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, name);
    }
    glBegin(GL_TRIANGLE_STRIP);
    glEnd();
    for (GLint u = 0; u < enableUnits; ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        glDisable(GL_TEXTURE_2D);
    }
    // The last unit stays active on return, so later code has to select its own unit before
    // binding.
    if (units > 0) glActiveTexture(GL_TEXTURE0 + units - 1);
    return name;
}

PxUint32 DvQnGetDummyTextureName() { return s_dummyTexture; }

// Surfaces still holding the placeholder should be cleaned up first: once the stored name is 0,
// Cleanup no longer recognises it as shared and treats it as the surface's own. A second call
// deletes nothing.
PxBool DvQnReleaseDummyTexture()
{
    if (s_dummyTexture) {
        const GLuint name = s_dummyTexture;
        glDeleteTextures(1, &name);
    }
    s_dummyTexture = 0;
    return PX_TRUE;
}
