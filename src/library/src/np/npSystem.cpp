// The library's system with its contexts, the context's matrix slots, the
// texture records that stand for the owner's surfaces, and the small vector
// functions the other parts share.
// Sections: [system] [matrices] [textures] [vectors]
#include "npParticle.h"

#include "Math/qnMath.h"
#include "PxError.h"
#include "harw/DvQnTexture.h"

#include <GL/gl.h>
#include <cstdint>
#include <cstring>

// The system's reports carry the expression as the library writes it.
#if PX_DEBUG
#define NP_ASSERT(cond, text, file, line) \
    do { if (!(cond)) _pxErrorAssertStop(text, file, line); } while (0)
#else
#define NP_ASSERT(cond, text, file, line) ((void)0)
#endif

namespace {
// ---- module state: cleared by npExitSystem ----
npSYSTEM npINSTANCE = {};
}  // namespace

// ---- [system] --------------------------------------------------------------------
size_t npSystemBufferSize(npSIZE contexts) { return contexts * sizeof(npCONTEXT); }

npU32 npInitSystem(void*, const npSYSTEMDESC* desc, void* buf, unsigned len, npSYSTEM** out)
{
    if (npINSTANCE.m_pBuf) return NP_ERR_ALREADY;
    if (len < npSystemBufferSize(desc->MaxContext)) return NP_ERR_BUFFER;
    if (desc->MaxContext == 0) return NP_ERR_ALREADY;
    npINSTANCE.m_pBuf = static_cast<npCONTEXT*>(buf);
    npINSTANCE.m_nNum = desc->MaxContext;
    memset(buf, 0, npSystemBufferSize(desc->MaxContext));
    *out = &npINSTANCE;
    return NP_OK;
}

void npExitSystem(npSYSTEM*)
{
    npINSTANCE.m_pBuf = nullptr;
    npINSTANCE.m_nNum = 0;
}

npU32 npCreateContext(npSYSTEM* system, void*, npCONTEXT** out)
{
    if (!system || !system->m_pBuf || system->m_nNum == 0) return NP_ERR_EMPTY;
    *out = system->m_pBuf;
    return NP_OK;
}

void npReleaseContext(npCONTEXT* context)
{
    if (context) memset(context, 0, sizeof(*context));
}

// ---- [matrices] ----------------------------------------------------------------------
npU32 npSetTransformFMATRIX(npCONTEXT* context, unsigned slot, const float m[16])
{
    if (slot < NP_MATRIX_PALLET) memcpy(context->m_matPallet[slot].m, m, sizeof(float) * 16);
    return context->m_hResult != GL_NO_ERROR ? NP_ERR_GL : NP_OK;
}

npU32 npGetTransformFMATRIX(npCONTEXT* context, unsigned slot, float m[16])
{
    if (slot == NP_MATRIX_PROJECTION) {
        glMatrixMode(GL_PROJECTION);
        glGetFloatv(GL_PROJECTION_MATRIX, m);
        glMatrixMode(GL_MODELVIEW);
    } else if (slot < NP_MATRIX_PALLET) {
        memcpy(m, context->m_matPallet[slot].m, sizeof(float) * 16);
    }
    context->m_hResult = glGetError();
    return context->m_hResult != GL_NO_ERROR ? NP_ERR_GL : NP_OK;
}

// ---- [textures] -------------------------------------------------------------------------
npU32 npInitTextureLibrary(npCONTEXT* context, void* buf, unsigned len)
{
    if (context->m_pTextureHeap || context->m_pTextureList) return NP_ERR_ALREADY;
    const npU32 count = len / sizeof(npTEXTURE);
    if (!buf || count == 0) return NP_ERR_BUFFER;
    memset(buf, 0, size_t(count) * sizeof(npTEXTURE));
    auto* records = static_cast<npTEXTURE*>(buf);
    for (npU32 i = 0; i < count; ++i) records[i].m_pNext = i + 1 < count ? &records[i + 1] : nullptr;
    context->m_pTextureHeap = records;
    return NP_OK;
}

npU32 npCreateTextureFromRef(npCONTEXT* context, DvTextureSurface* surface, npTEXTURE** out)
{
    npTEXTURE* t = context->m_pTextureHeap;
    if (!t) return NP_ERR_EMPTY;
    context->m_pTextureHeap = t->m_pNext;
    t->Object.m_nType = 3;
    t->Object.m_nRefs = 0;
    t->m_pTexSurf = surface;
    for (npFLOAT& c : t->m_fClear) c = 0.0f;
    t->m_pNext = context->m_pTextureList;
    context->m_pTextureList = t;
    *out = t;
    return NP_OK;
}

void npTextureLevelClearCorners(npU32 width, npU32 height, bool (*zero)(const void*, npU32, npU32),
                                 const void* level, npFLOAT out[4])
{
    if (width == 0 || height == 0) {
        for (int k = 0; k < 4; ++k) out[k] = 0.0f;
        return;
    }
    // Linear filtering weighs texel i at x (x = u x width) while |x - (i + 0.5)|
    // < 1, a repeated image's texel i also at i - width and i + width: from the
    // corner (0, 0), texel i lies max(0, i - 0.5) / width away along u (the
    // last column, repeated, 0). A sixteenth of a texel is kept in hand for
    // the renderer's rounding of coordinates and weights.
    const npFLOAT margin = 0.0625f / npFLOAT(width > height ? width : height);
    auto along = [](npU32 i, npU32 n) {
        const npFLOAT a = i == n - 1 && n > 1 ? 0.0f : (npFLOAT(i) - 0.5f) / npFLOAT(n);
        return a > 0.0f ? a : 0.0f;
    };
    for (npU32 y = 0; y < height; ++y) {
        for (npU32 x = 0; x < width; ++x) {
            if (zero(level, x, y)) continue;
            // The texel seen from each corner: from (1, 0) its column counted from the right.
            const npU32 fx = width - 1 - x, fy = height - 1 - y;
            const npFLOAT d[4] = {along(x, width) + along(y, height), along(fx, width) + along(y, height),
                                  along(x, width) + along(fy, height), along(fx, width) + along(fy, height)};
            for (int k = 0; k < 4; ++k) {
                const npFLOAT c = d[k] - margin;
                if (c < out[k]) out[k] = c > 0.0f ? c : 0.0f;
            }
        }
    }
}

void npTextureFindClearCorners(npTEXTURE* texture, const void* dds, npU32 size)
{
    if (!texture) return;
    npFLOAT clear[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (npFLOAT& c : texture->m_fClear) c = 0.0f;
    DvDdsTexInfo info;
    if (!dds || size < 128 || std::memcmp(dds, "DDS ", 4) != 0) return;
    const PxUint32 need = DvQnGetDDSSize(dds, size);   // a short image is refused quietly here
    if (need == 0 || need > size || !DvQnGetDDSInfo(dds, size, &info)) return;
    if (info.texdimension != DV_QN_SAMPLER_2D || info.texformat >= DV_DDS_FORMAT_MASK_NUM || info.pixelbitsize != 32)
        return;
    npU32 alphaMask = 0;
    std::memcpy(&alphaMask, static_cast<const std::uint8_t*>(dds) + 104, 4);   // the pixel format's alpha mask
    if (alphaMask == 0) return;   // opaque everywhere
    DvDdsLevel levels[16];
    const PxSint32 n = DvQnGetDDSLevels(dds, size, levels, 16);
    if (n <= 0 || n > 16) return;
    struct Level {
        const std::uint8_t* bytes;
        npU32       width, mask;
    };
    for (PxSint32 i = 0; i < n; ++i) {
        const DvDdsLevel& l = levels[i];
        if (l.offset > size || size - l.offset < uint64_t(l.width) * l.height * 4) return;
        const Level level = {static_cast<const std::uint8_t*>(dds) + l.offset, l.width, alphaMask};
        npTextureLevelClearCorners(l.width, l.height, [](const void* p, npU32 x, npU32 y) {
            const auto* lv = static_cast<const Level*>(p);
            npU32 texel = 0;
            std::memcpy(&texel, lv->bytes + (uint64_t(y) * lv->width + x) * 4, 4);
            return (texel & lv->mask) == 0;
        }, &level, clear);
    }
    for (int k = 0; k < 4; ++k) texture->m_fClear[k] = clear[k] < 0.5f ? clear[k] : 0.5f;
}

// The link that points at the record in the list in use; null when it is not there.
static npTEXTURE** FindInUse(npCONTEXT* context, const npTEXTURE* texture)
{
    npTEXTURE** link = &context->m_pTextureList;
    while (*link && *link != texture) link = &(*link)->m_pNext;
    return *link ? link : nullptr;
}

static void UnlinkTexture(npCONTEXT* context, npTEXTURE* texture)
{
    npTEXTURE** link = FindInUse(context, texture);
    if (!link) return;   // not in use: nothing to do
    *link = texture->m_pNext;
    texture->Object.m_nType = 0;
    texture->m_pTexSurf = nullptr;
    texture->m_pNext = context->m_pTextureHeap;
    context->m_pTextureHeap = texture;
}

void npReleaseTexture(npCONTEXT* context, npTEXTURE* texture)
{
    // A record that is not in use (already destroyed) keeps its count.
    if (!texture || !FindInUse(context, texture)) return;
    if (texture->Object.m_nRefs > 0) {
        --texture->Object.m_nRefs;
        return;
    }
    UnlinkTexture(context, texture);
}

void npDestroyTexture(npCONTEXT* context, npTEXTURE* texture)
{
    if (texture) UnlinkTexture(context, texture);
}

void npClearTextureLibrary(npCONTEXT* context)
{
    while (context->m_pTextureList) UnlinkTexture(context, context->m_pTextureList);
}

void npExitTextureLibrary(npCONTEXT* context) { npClearTextureLibrary(context); }

// ---- [vectors] ---------------------------------------------------------------------------
void npNormalizeFVEC2(npFVEC2* dst, const npFVEC2* v)
{
    NP_ASSERT(dst != nullptr, "dst != ( (0) ) && \"Argument's error.\"", "core/npVector", 63);
    const npFLOAT len = qnSqrt(v->x * v->x + v->y * v->y);
    NP_ASSERT(len != 0, "len != 0 && \"Usage error.\"", "core/npVector", 65);
    if (!dst || len == 0) return;
    dst->x = v->x / len;
    dst->y = v->y / len;
}

void npNormalizeFVEC3(npFVEC3* dst, const npFVEC3* v)
{
    QNS_VECTOR d, s = {v->x, v->y, v->z};
    if (s.x == 0 && s.y == 0 && s.z == 0) {
        *dst = {0, 0, 0};
        return;
    }
    qnNormalizeVector(&d, &s);
    *dst = {d.x, d.y, d.z};
}

void npNormalizeFVEC4(npFVEC4* dst, const npFVEC4* v)
{
    NP_ASSERT(dst != nullptr, "dst != ( (0) ) && \"Argument's error.\"", "core/npVector", 151);
    const npFLOAT len = qnSqrt(v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w);
    NP_ASSERT(len != 0, "len != 0 && \"Usage error.\"", "core/npVector", 153);
    if (!dst || len == 0) return;
    dst->x = v->x / len;
    dst->y = v->y / len;
    dst->z = v->z / len;
    dst->w = v->w / len;
}

void npCrossFVEC3(npFVEC3* dst, const npFVEC3* a, const npFVEC3* b)
{
    npFVEC3 l = *a, r;
    if (b) {
        r = *b;
    } else {
        l = *dst;
        r = *a;
    }
    *dst = {l.y * r.z - l.z * r.y, l.z * r.x - l.x * r.z, l.x * r.y - l.y * r.x};
}
