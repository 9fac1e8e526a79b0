// The library's system with its contexts, the context's matrix slots, the
// texture records that stand for the owner's surfaces, and the small vector
// functions the other parts share.
// Sections: [system] [matrices] [textures] [vectors]
#include "npParticle.h"

#include "Math/qnMath.h"
#include "PxError.h"

#include <GL/gl.h>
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
    t->m_pNext = context->m_pTextureList;
    context->m_pTextureList = t;
    *out = t;
    return NP_OK;
}

static void UnlinkTexture(npCONTEXT* context, npTEXTURE* texture)
{
    npTEXTURE** link = &context->m_pTextureList;
    while (*link && *link != texture) link = &(*link)->m_pNext;
    if (!*link) return;   // not in use: nothing to do
    *link = texture->m_pNext;
    texture->Object.m_nType = 0;
    texture->m_pTexSurf = nullptr;
    texture->m_pNext = context->m_pTextureHeap;
    context->m_pTextureHeap = texture;
}

void npReleaseTexture(npCONTEXT* context, npTEXTURE* texture)
{
    if (!texture) return;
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
