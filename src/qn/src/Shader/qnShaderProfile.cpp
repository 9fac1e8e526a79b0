// Shader profiles, their 128-bit names, the configuration and the registry.
// Sections: [name table] [profiles] [registry]
#include "Shader/qnShader_local.h"
#include "GL/qnGL.h"
#include "Light/qnLight.h"
#include "System/qnSystemGL.h"

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

// Turns a material, a vertex list and draw flags into a shader profile, packs that profile into a
// 128-bit name, and keeps a list of the distinct names in use. One bit table drives both packing
// and unpacking, so a name can be turned back into its profile at any time. The list lives in a
// buffer supplied by the caller, and its front part counts as already built while the tail waits
// to be built. qnConfigureShaderGL has to run before anything is registered, because it sets up
// the arrays and the default names.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "names compare as little-endian bytes");

// Can return to its caller, because the trap exists only in PX_DEBUG builds. Each caller therefore
// needs its own failure path after the call.
void qnShaderStop(const char* message)
{
    if (message) std::printf("%s", message);
    std::printf("Assertion failed.\n");
    // Flushed before the trap, since output still buffered would be lost if the signal ends the
    // process.
    std::fflush(stdout);
#if PX_DEBUG
    std::raise(SIGTRAP);
#endif
}

// ---- [name table] ----------------------------------------------------------------
#define QN_PF(field, min, bits) {offsetof(QNS_SHADER_PROFILE, field), min, bits}
// The order of entries fixes the bit layout, so moving or widening one changes the names of
// existing profiles. Each value is stored minus its minimum: TexCoord covers -3 to 4 in 3 bits,
// with -3 stored as 0 and 0 stored as 3. A value outside its range cannot be packed.
constexpr QNS_SHADER_PROFILE_TO_NAME_TABLE qnsShaderProfileToNameTable[qnsNumOfShaderProfileToNameTable] = {
    QN_PF(bLighting, 0, 1), QN_PF(bSpecular, 0, 1), QN_PF(bTwoSidedLighting, 0, 1),
    QN_PF(nFragParallelLight, 0, 2), QN_PF(nFragPointLight, 0, 2), QN_PF(NormalMapType, 0, 2),
    QN_PF(bBaseMap, 0, 1), QN_PF(nDecalMap, 0, 2), QN_PF(bSpecularMap, 0, 1), QN_PF(bShininessMap, 0, 1),
    QN_PF(bDualParaboloidMap, 0, 1), QN_PF(bEnvMaskMap, 0, 1), QN_PF(bModulateMap, 0, 1), QN_PF(bAddMap, 0, 1),
    QN_PF(bOpacityMap, 0, 1), QN_PF(bUser1Map, 0, 1), QN_PF(bUser2Map, 0, 1), QN_PF(bUser3Map, 0, 1),
    QN_PF(bUser4Map, 0, 1), QN_PF(bUser5Map, 0, 1), QN_PF(bUser6Map, 0, 1), QN_PF(bUser7Map, 0, 1),
    QN_PF(bUser8Map, 0, 1), QN_PF(nShadowMap, 0, 2), QN_PF(bUserSampler2D1, 0, 1), QN_PF(bUserSampler2D2, 0, 1),
    QN_PF(bUserSampler3D1, 0, 1), QN_PF(bUserSampler3D2, 0, 1), QN_PF(bUserSamplerCube1, 0, 1),
    QN_PF(bUserSamplerCube2, 0, 1), QN_PF(TexCoord[0], -3, 3), QN_PF(TexCoord[1], -3, 3),
    QN_PF(TexCoord[2], -3, 3), QN_PF(TexCoord[3], -3, 3), QN_PF(TexCoord[4], -3, 3), QN_PF(TexCoord[5], -3, 3),
    QN_PF(TexCoord[6], -3, 3), QN_PF(TexCoord[7], -3, 3), QN_PF(UserProfile, 0, 6),
    QN_PF(UserProfileDrawobj, 0, 8), QN_PF(nVertexMatrixIndex, 0, 3),
};
#undef QN_PF

namespace {
constexpr size_t NameBits()
{
    size_t n = 0;
    for (const auto& e : qnsShaderProfileToNameTable) n += e.NumOfBit;
    return n;
}
// The entries now add up to 76 bits, more than a 64-bit integer holds, which is why packing works
// on a 128-bit one.
static_assert(NameBits() <= 128, "ShaderName Overflow");

// Reads the field by byte offset, so every field in the table must be as wide as Sint32. An
// unsigned field with its top bit set comes out negative and then fails the range check.
Sint32 FieldOf(const QNS_SHADER_PROFILE* p, const QNS_SHADER_PROFILE_TO_NAME_TABLE& e)
{
    Sint32 v;
    std::memcpy(&v, reinterpret_cast<const char*>(p) + e.MemberOffset, sizeof v);
    return v;
}

// Sums the widths of the entries before i. FirstBit(3) is 3, after three one-bit flags, and
// nShadowMap starts at bit 27.
constexpr unsigned FirstBit(size_t i)
{
    unsigned at = 0;
    for (size_t k = 0; k < i; ++k) at += unsigned(qnsShaderProfileToNameTable[k].NumOfBit);
    return at;
}

// One entry with its offset, range and position known to the compiler: the
// name is packed once per material change, so the table is unrolled.
template <size_t I>
bool PackOne(const QNS_SHADER_PROFILE* p, unsigned __int128& n)
{
    constexpr QNS_SHADER_PROFILE_TO_NAME_TABLE e = qnsShaderProfileToNameTable[I];
    // Widened to 64 bits so that subtracting the minimum cannot overflow.
    const Sint64 v = Sint64(FieldOf(p, e)) - e.Min;
    // TexCoord 5 becomes 5 + 3 = 8, which does not fit in 3 bits. Rejecting it keeps it from
    // spilling into the neighbouring field.
    if (v < 0 || v >= (Sint64(1) << e.NumOfBit)) return false;
    n |= static_cast<unsigned __int128>(Uint64(v)) << FirstBit(I);
    return true;
}

template <size_t... I>
bool PackAll(const QNS_SHADER_PROFILE* p, unsigned __int128& n, std::index_sequence<I...>)
{
    // The fold stops at the first field out of range and leaves n partly filled, so n is of use
    // only when the result is true.
    return (PackOne<I>(p, n) && ...);
}
}  // namespace

Sint32 qnCompareShaderName(const QNS_SHADER_NAME* a, const QNS_SHADER_NAME* b)
{
    return qnCompareNameBytes(*a, *b);
}

// Leaves *name untouched on failure, and prints nothing, so the caller decides how to report it.
bool qnPackShaderName(const QNS_SHADER_PROFILE* profile, QNS_SHADER_NAME* name)
{
    // Entry 0 in the lowest bits: the number that shifting in entries 40
    // down to 0 gives.
    unsigned __int128 n = 0;
    if (!PackAll(profile, n, std::make_index_sequence<qnsNumOfShaderProfileToNameTable>())) return false;
    *name = qnIntToName(n);
    return true;
}

// Failure is signalled by qnsInvalidShaderName and a printed message; callers that need a plain
// yes or no use qnPackShaderName.
QNS_SHADER_NAME qnGetShaderNameGL(const QNS_SHADER_PROFILE* profile)
{
    QNS_SHADER_NAME name;
    if (qnPackShaderName(profile, &name)) return name;
    std::printf("Error in Shader Profile.\n");
    return qnsInvalidShaderName;
}

// The inverse of packing: takes fields from the low end in table order. It writes only the fields
// in the table and does not check that the name came from a valid profile.
void qnGetShaderProfileGL(QNS_SHADER_PROFILE* profile, QNS_SHADER_NAME Name)
{
    unsigned __int128 n = qnNameToInt(Name);
    for (const auto& e : qnsShaderProfileToNameTable) {
        // Undoes the bias: a raw 2 in a TexCoord field gives 2 - 3 = -1.
        const Sint32 v = Sint32(Uint32(n) & ((1u << e.NumOfBit) - 1)) + e.Min;
        std::memcpy(reinterpret_cast<char*>(profile) + e.MemberOffset, &v, sizeof v);
        n >>= e.NumOfBit;
    }
}

// ---- [profiles] ------------------------------------------------------------------
void qnInitShaderProfileGL(QNS_SHADER_PROFILE* profile) { *profile = QNS_SHADER_PROFILE{}; }

namespace {
// Fills TexCoord from the front in the order textures are accepted, leaving no gaps for textures
// that use no coordinates.
struct SlotWriter {
    QNS_SHADER_PROFILE* p;
    Sint32 used = 0;
    // Does no bounds check; the texture loops test used < 8 before each round.
    void Add(Sint32 texcoord) { p->TexCoord[used++] = texcoord; }
};

// The profile field a standard-shader kind bit turns on (not the normal or
// dual-paraboloid maps, which are handled apart).
bool SetKind(QNS_SHADER_PROFILE* p, Uint32 k)
{
    // k must match one kind exactly: zero or a combination of bits matches nothing and returns
    // false. The decal kinds assign a count instead of adding to it, so the last decal texture
    // decides the number.
    switch (k) {
    case 0x2: p->bBaseMap = QNE_TRUE; return true;
    case 0x4: p->nDecalMap = 1; return true;
    case 0x80: p->nDecalMap = 2; return true;
    case 0x100: p->nDecalMap = 3; return true;
    case 0x8: p->bSpecularMap = QNE_TRUE; return true;
    case 0x200: p->bShininessMap = QNE_TRUE; return true;
    case 0x800: p->bEnvMaskMap = QNE_TRUE; return true;
    case 0x10: p->bModulateMap = QNE_TRUE; return true;
    case 0x20: p->bAddMap = QNE_TRUE; return true;
    case 0x40: p->bOpacityMap = QNE_TRUE; return true;
    default: break;
    }
    for (int u = 0; u < 8; ++u) {
        // The user maps are eight consecutive bits from 0x1000 up, so 0x4000 selects index 2.
        if (k == (0x1000u << u)) {
            p->*qnsUserMapField[u] = QNE_TRUE;
            return true;
        }
    }
    return false;
}

void Lighting(QNS_SHADER_PROFILE* p, QNF_MATFLAG matflag, QNF_DRAWOBJ flag, bool specularFromColor)
{
    // An unlit draw keeps the initial values, so its per-fragment light counts stay zero even if
    // the flags ask for some.
    if ((matflag & 0x2) || (flag & QNF_DRAWOBJ_NO_LIGHTING)) return;
    p->bLighting = QNE_TRUE;
    // The draw flags override the material's colour, and NO_SPECULAR wins when both specular flags
    // are set.
    if (flag & QNF_DRAWOBJ_NO_SPECULAR) p->bSpecular = QNE_FALSE;
    else if (flag & QNF_DRAWOBJ_CTRL_SPECULAR) p->bSpecular = QNE_TRUE;
    else p->bSpecular = specularFromColor ? QNE_TRUE : QNE_FALSE;
    p->bTwoSidedLighting = (matflag & 0x8) ? QNE_TRUE : QNE_FALSE;
    // Per-fragment light counts are asked by the draw, not the material.
    p->nFragParallelLight = Sint32((flag & QNF_DRAWOBJ_FRAG_PARALLEL_MASK) >> 16);
    p->nFragPointLight = Sint32((flag & QNF_DRAWOBJ_FRAG_POINT_MASK) >> 18);
}
}  // namespace

// Returns 0 on success and -1 for a null material, an unknown material type or a texture without a
// coordinate type. On -1 the profile may be partly filled and should not be used. Material
// textures claim units first; shadow maps and user samplers share what remains.
Sint32 qnSetupShaderProfile(QNS_SHADER_PROFILE* p, const QNS_MATERIALPTR* pMat, const QNS_VTXLISTPTR* pVtxListPtr,
                            QNF_DRAWOBJ flag)
{
    // Needed first, because the code below mostly switches fields on and relies on the rest
    // holding their defaults.
    qnInitShaderProfileGL(p);
    const Sint32 maxUnits = qngGLExtensions.max_texture_units;
    // Counts the textures walked, including skipped ones, whereas slots.used counts only those
    // that brought coordinates. With three textures, one of them masked out, t ends at 3 and used
    // at 2.
    Sint32 t = 0;
    SlotWriter slots{p};
    if (!pMat || !pMat->pMaterial) return -1;
    if (pMat->fType & QNF_MATTYPE_STDSHADER) {
        const auto* m = static_cast<const QNS_MATERIAL_STDSHADER_DESC*>(pMat->pMaterial);
        const QNS_MATERIAL_STDSHADER_COLOR* c = m->pColor;
        // Needs both a nonzero intensity and a channel that is not black; without a colour block
        // specular is off.
        const bool specular = c && c->SpecularIntensity != 0.0f &&
                          (c->Specular.r != 0.0f || c->Specular.g != 0.0f || c->Specular.b != 0.0f);
        Lighting(p, m->fFlag, flag, specular);
        if (!(flag & QNF_DRAWOBJ_NO_TEXTURE)) {
            const Sint32 n = m->nTex < maxUnits ? m->nTex : maxUnits;
            const QNF_TEXTURETYPE mask = qnGetTextureMask(flag);
            for (; t < n && slots.used < 8 && m->pTexDesc; ++t) {
                const QNS_MATERIAL_STDSHADER_TEXMAP_DESC& d = m->pTexDesc[t];
                const Uint32 k = d.fType & mask;
                // In this branch k holds nothing but the normal bit, so the alternative-normal bit
                // has to be read from the unmasked fType.
                if (k == QNF_TEXTURETYPE_NORMAL) {
                    p->NormalMapType = (d.fType & QNF_TEXTURETYPE_ALT_NORMAL) ? 2 : 1;
                    slots.Add(d.TexCoord);
                } else if (k == QNF_TEXTURETYPE_DUALPARABOLOID) {
                    // Adds no coordinate slot, matching Units in the header writer, which gives
                    // this map a unit only.
                    p->bDualParaboloidMap = QNE_TRUE;
                } else if (SetKind(p, k)) {
                    // A kind that the mask cleared or SetKind does not know adds no slot, which
                    // keeps TexCoord aligned with the maps that were turned on.
                    slots.Add(d.TexCoord);
                }
            }
        }
        // Not range-checked here: the name has 6 bits for it, so a value above 63 makes packing
        // fail later.
        p->UserProfile = (pMat->fType & QNF_MATTYPE_USER_PROFILE) ? m->UserProfile : 0;
        if (qngUseKp4UserData) {
            // Depends on bLighting, so it must come after the call to Lighting above.
            if ((m->User & 0x200) && p->bLighting) p->UserProfile |= 4;
            if (m->User & 0x100) p->UserProfile |= 8;
        }
    } else if (pMat->fType & QNF_MATTYPE_MATERIAL) {
        const auto* m = static_cast<const QNS_MATERIAL_DESC*>(pMat->pMaterial);
        const QNS_MATERIAL_COLOR* c = m->pColor;
        const bool specular = c && (c->Specular.r != 0.0f || c->Specular.g != 0.0f || c->Specular.b != 0.0f);
        Lighting(p, m->fFlag, flag, specular);
        if (!(flag & QNF_DRAWOBJ_NO_TEXTURE)) {
            const Sint32 n = m->nTex < maxUnits ? m->nTex : maxUnits;
            const QNF_TEXTURETYPE mask = qnGetTextureMask(flag);
            for (; t < n && slots.used < 8 && m->pTexDesc; ++t) {
                const QNS_MATERIAL_TEXMAP_DESC& d = m->pTexDesc[t];
                Uint32 kind = 0;
                switch (d.EnvMode) {
                case GL_REPLACE: kind = 0x2; break;
                // The first texture has nothing beneath it to modulate and becomes the base map.
                // Two GL_MODULATE textures thus give one base and one modulate map.
                case GL_MODULATE: kind = t == 0 ? 0x2 : 0x10; break;
                case GL_BLEND: kind = 0x10; break;
                case GL_DECAL:
                case GL_COMBINE: kind = 0x4; break;
                case GL_ADD: kind = 0x20; break;
                default: break;   // no defined kind: skipped
                }
                kind &= mask;
                // Skipping comes before the coordinate test, so a masked-out texture without a
                // coordinate type does not fail the whole setup.
                if (!kind) continue;
                Sint32 tc;
                // The bits are tested in this order, so 0x100 wins if several are set. The -1 for
                // 0x1 is the value qnGetPrimitive3DShaderName uses for environment coordinates.
                if (d.fType & 0x100) tc = 0;
                else if (d.fType & 0x200) tc = 1;
                else if (d.fType & 0x400) tc = 2;
                else if (d.fType & 0x800) tc = 3;
                else if (d.fType & 0x1) tc = -1;
                else {
                    std::printf("TexCoord type error.\n");
                    return -1;
                }
                // The result can be ignored: the switch yields only single-bit kinds that SetKind
                // knows, and the mask either keeps or clears them.
                SetKind(p, kind);
                slots.Add(tc);
            }
        }
        p->UserProfile = 0;
    } else {
        return -1;
    }
    if (!(flag & QNF_DRAWOBJ_NO_TEXTURE)) {
        // Two bits of the flags hold the number of shadow maps; a value of 3 matches neither
        // branch and gives none.
        const Uint32 shadow = Uint32(flag >> 29) & 3;
        if (shadow == 1) {
            if (t < maxUnits) p->nShadowMap = 1, t += 1;
        } else if (shadow == 2) {
            // Two maps need two free units, otherwise one is tried. With 8 units and t at 7, 7 + 1
            // < 8 fails but 7 < 8 holds, so one shadow map is set.
            if (t + 1 < maxUnits) p->nShadowMap = 2, t += 2;
            else if (t < maxUnits) p->nShadowMap = 1, t += 1;
        }
        for (int i = 0; i < 6; ++i) {
            if (!((flag >> (QNF_DRAWOBJ_USERSAMPLER_SHIFT + i)) & 1)) continue;
            // When the units run out, the remaining requested samplers are dropped without an
            // error.
            if (t < maxUnits) p->*qnsUserSamplerField[i] = QNE_TRUE, t += 1;
        }
    }
    p->UserProfileDrawobj = Uint32(flag >> QNF_DRAWOBJ_USERPROFILE_SHIFT) & 0xFF;
    p->nVertexMatrixIndex = 0;
    if ((flag & QNF_DRAWOBJ_STDSHADER) && pVtxListPtr && (pVtxListPtr->fType & QNF_VTXTYPE_GL) &&
        pVtxListPtr->pVtxList) {
        const auto* v = static_cast<const QNS_VTXLIST_GL_DESC*>(pVtxListPtr->pVtxList);
        if (v->Type & 0x4) {
            for (Sint32 i = 0; i < v->nArray && v->pArray; ++i) {
                if (v->pArray[i].Type & 0x4) {
                    // Takes the size of the first array with this type bit. The name has 3 bits
                    // for it, so a size above 7 would fail to pack.
                    p->nVertexMatrixIndex = Uint32(v->pArray[i].Size);
                    break;
                }
            }
        }
    }
    return 0;
}

// Without a texture this equals qngFixedShaderName, and with one it equals qngPrintShaderName, so
// registering them again adds no entries.
QNS_SHADER_NAME qnGetPrimitive2DShaderName(QNE_BOOL bTexture)
{
    QNS_SHADER_PROFILE p{};
    if (bTexture) p.bBaseMap = QNE_TRUE, p.TexCoord[0] = 0;
    return qnGetShaderNameGL(&p);
}

QNS_SHADER_NAME qnGetPrimitive3DShaderName(QNE_BOOL bLighting, QNE_BOOL bTexture, QNE_PRIM_TEXCOORD texcoord)
{
    QNS_SHADER_PROFILE p{};
    p.bLighting = bLighting ? QNE_TRUE : QNE_FALSE;
    // texcoord matters only with a texture; an untextured primitive has the same name whatever is
    // passed.
    if (bTexture) p.bBaseMap = QNE_TRUE, p.TexCoord[0] = texcoord == QNE_PRIM_TEXCOORD_ENVIRONMENT ? -1 : 0;
    return qnGetShaderNameGL(&p);
}

// ---- [registry] ------------------------------------------------------------------
QNS_SHADER_CONFIG   qngShaderConfig;
// Capacity, number of registered entries, and number of entries at the front that count as built.
// Entries from the built count up to the registered count are the unbuilt ones.
Sint32              qngShaderMaxNum = 0, qngShaderCurrentNum = 0, qngBuildShaderCurrentNum = 0;
// This table and qngShaderManager point into the one buffer given to qnConfigureShaderGL, which
// must stay alive as long as the registry is used.
QNS_SHADER_NAME*    qngShaderSearchTable = nullptr;
QNS_SHADER_MANAGER* qngShaderManager = nullptr;
QNS_SHADER_NAME     qngFixedShaderName, qngPrintShaderName;
QNE_BOOL            qngShaderNameAutoRegist = QNE_FALSE;
QNE_BOOL            qngUseKp4UserData = QNE_TRUE;

void qnSetUpShaderConfigBasicGL(QNS_SHADER_CONFIG* config)
{
    *config = QNS_SHADER_CONFIG{};
    config->bHalfFloat = QNE_TRUE;
}

// Room for num names followed by num manager entries. Pass the same num to qnConfigureShaderGL,
// which splits the buffer by it.
Uint32 qnCalcShaderManageBufferSizeGL(Sint32 num)
{
    if (num < 0) num = 0;
    return Uint32(size_t(num) * (sizeof(QNS_SHADER_NAME) + sizeof(QNS_SHADER_MANAGER)));
}

namespace {
// Ten calls leave six distinct entries in an empty registry, as the plain and the base-mapped
// primitives repeat the fixed and print names. The results are ignored, so with a smaller capacity
// the later defaults are simply absent.
void RegistDefaultShader()
{
    qnRegistShaderNameGL(qngFixedShaderName);
    qnRegistShaderNameGL(qngPrintShaderName);
    qnRegistPrimitive2DShaderGL(QNE_FALSE);
    qnRegistPrimitive2DShaderGL(QNE_TRUE);
    qnRegistPrimitive3DShaderGL(QNE_FALSE, QNE_FALSE, QNE_PRIM_TEXCOORD_UV);
    qnRegistPrimitive3DShaderGL(QNE_FALSE, QNE_TRUE, QNE_PRIM_TEXCOORD_UV);
    qnRegistPrimitive3DShaderGL(QNE_FALSE, QNE_TRUE, QNE_PRIM_TEXCOORD_ENVIRONMENT);
    qnRegistPrimitive3DShaderGL(QNE_TRUE, QNE_FALSE, QNE_PRIM_TEXCOORD_UV);
    qnRegistPrimitive3DShaderGL(QNE_TRUE, QNE_TRUE, QNE_PRIM_TEXCOORD_UV);
    qnRegistPrimitive3DShaderGL(QNE_TRUE, QNE_TRUE, QNE_PRIM_TEXCOORD_ENVIRONMENT);
}
}  // namespace

QNE_BOOL qnConfigureShaderGL(const QNS_SHADER_CONFIG* config, void* managebuffer, Sint32 num)
{
    // Checked before any global is touched, so a refused configuration leaves the previous one in
    // force.
    if (config->nUserUniform > 256) {
        qnShaderStop("nMaxUserUniform is too large.\n");
        return QNE_FALSE;
    }
    if (num < 0) num = 0;
    qngShaderConfig = *config;
    qngShaderSearchTable = static_cast<QNS_SHADER_NAME*>(managebuffer);
    // The manager array starts right after num names, so num must already be clamped: a negative
    // value would become a huge offset.
    qngShaderManager = reinterpret_cast<QNS_SHADER_MANAGER*>(static_cast<char*>(managebuffer) +
                                                            size_t(num) * sizeof(QNS_SHADER_NAME));
    qngShaderMaxNum = num;
    qngShaderCurrentNum = qngBuildShaderCurrentNum = 0;
    QNS_SHADER_PROFILE fixed{}, print{};
    print.bBaseMap = QNE_TRUE;
    // Both names must be computed before RegistDefaultShader, which registers them.
    qngFixedShaderName = qnGetShaderNameGL(&fixed);
    qngPrintShaderName = qnGetShaderNameGL(&print);
    qnResetPreShaderNameGL();
    // An old pointer could still refer to an entry of the previous buffer, so it is cleared along
    // with the registry.
    qngCurrentShaderManager = nullptr;
    RegistDefaultShader();
    return QNE_TRUE;
}

// Returns the index of the name, whether it was just added or already there, and -1 when the
// registry is not configured or is full. New entries go at the end, so they start out in the
// unbuilt part.
Sint32 qnRegistShaderNameGL(QNS_SHADER_NAME Name)
{
    if (!qngShaderManager) return -1;
    for (Sint32 i = 0; i < qngShaderCurrentNum; ++i)
        if (qnNameEqual(qngShaderManager[i].Name, Name)) return i;
    // Tested after the search, so a known name still resolves when the registry is full.
    if (qngShaderCurrentNum >= qngShaderMaxNum) return -1;
    QNS_SHADER_MANAGER& m = qngShaderManager[qngShaderCurrentNum];
    // The buffer comes from the caller with unknown contents, so the entry is reset before its
    // fields are set.
    m = QNS_SHADER_MANAGER{};
    m.Name = Name;
    m.ShaderType = QNE_SHADERTYPE_NONE;
    return qngShaderCurrentNum++;
}

Sint32 qnRegistShaderProfileGL(const QNS_SHADER_PROFILE* profile)
{
    QNS_SHADER_NAME name;
    if (!qnPackShaderName(profile, &name)) {
        std::printf("Error in Shader Profile.\n");
        return -1;
    }
    QNS_SHADER_PROFILE back;
    qnGetShaderProfileGL(&back, name);
    // Compares every byte of the struct, so each byte has to be covered by the name table. A field
    // added to the profile but not to the table can fail here instead of being silently lost from
    // the name.
    if (std::memcmp(&back, profile, sizeof back) != 0) {
        qnShaderStop(nullptr);
        return -1;
    }
    return qnRegistShaderNameGL(name);
}

// Returns the total number of registered shaders, not the number this object added. Stopping with
// -1 keeps what earlier mesh sets registered.
Sint32 qnRegistObjectShaderProfilesGL(const QNS_OBJECT* obj, QNF_DRAWOBJ flag)
{
    for (Sint32 s = 0; s < obj->nSubobj; ++s) {
        const QNS_SUBOBJ& so = obj->pSubobjList[s];
        for (Sint32 m = 0; m < so.nMeshset; ++m) {
            const QNS_MESHSET& ms = so.pMeshsetList[m];
            if (ms.iMaterial < 0 || ms.iMaterial >= obj->nMaterial) return -1;
            // A vertex list index out of range is tolerated and gives a null pointer, which leaves
            // nVertexMatrixIndex at 0; a bad material index is an error.
            const QNS_VTXLISTPTR* v =
                (ms.iVtxList >= 0 && ms.iVtxList < obj->nVtxList) ? &obj->pVtxListPtrList[ms.iVtxList] : nullptr;
            QNS_SHADER_PROFILE p;
            if (qnSetupShaderProfile(&p, &obj->pMatPtrList[ms.iMaterial], v, flag) < 0) return -1;
            if (qnRegistShaderProfileGL(&p) < 0) return -1;
        }
    }
    return qngShaderCurrentNum;
}

Sint32 qnGetCurrentShaderProfileNumberGL() { return qngShaderCurrentNum; }
Sint32 qnGetUnbuildShaderProfileNumberGL() { return qngShaderCurrentNum - qngBuildShaderCurrentNum; }

void qnGetShaderProfileOneGL(QNS_SHADER_PROFILE* profile, Sint32 idx)
{
    // Leaves *profile unwritten for a bad index, and the caller gets no other sign of it.
    if (idx < 0 || idx >= qngShaderCurrentNum) return;
    qnGetShaderProfileGL(profile, qngShaderManager[idx].Name);
}

Sint32 qnGetUnbuildShaderProfileOneGL(QNS_SHADER_PROFILE* profile)
{
    const Sint32 n = qnGetUnbuildShaderProfileNumberGL();
    // Does not advance the built count, so repeated calls give the same profile until that count
    // changes. The returned number includes this profile; at 0 nothing is written.
    if (n > 0) qnGetShaderProfileGL(profile, qngShaderManager[qngBuildShaderCurrentNum].Name);
    return n;
}

Sint32 qnaGetShaderBuildNum(Sint32* build, Sint32* all)
{
    if (build) *build = qngBuildShaderCurrentNum;
    if (all) *all = qngShaderCurrentNum;
    return qngShaderCurrentNum - qngBuildShaderCurrentNum;
}

QNS_SHADER_NAME* qnGetShaderNameListGL()
{
    // Refreshes only the unbuilt part, at the same indices as in the manager. With 4 built and 6
    // registered it copies entries 4 and 5, and the result still points at entry 0.
    for (Sint32 i = qngBuildShaderCurrentNum; i < qngShaderCurrentNum; ++i)
        qngShaderSearchTable[i] = qngShaderManager[i].Name;
    return qngShaderSearchTable;
}

void qnClearShaderProfilesGL()
{
    // Drops the unbuilt tail and keeps the built entries. The defaults are registered again
    // because some may have been in that tail; those already built are found and not duplicated.
    qngShaderCurrentNum = qngBuildShaderCurrentNum;
    RegistDefaultShader();
}

void qnaSetShaderNameAutoRegist(QNE_BOOL sw) { qngShaderNameAutoRegist = sw; }
QNE_BOOL qnaSetUseKp4UserData(QNE_BOOL sw) { return qngUseKp4UserData = sw; }

Sint32 qnRegistPrimitive2DShaderGL(QNE_BOOL bTexture) { return qnRegistShaderNameGL(qnGetPrimitive2DShaderName(bTexture)); }
Sint32 qnRegistPrimitive3DShaderGL(QNE_BOOL bLighting, QNE_BOOL bTexture, QNE_PRIM_TEXCOORD texcoord)
{
    return qnRegistShaderNameGL(qnGetPrimitive3DShaderName(bLighting, bTexture, texcoord));
}

void qnPresentLights(Sint32* nPar, Sint32* nPnt, Sint32* nSpot)
{
    // The limits are the same configuration values the header emits as the MAX_*_LIGHT defines, so
    // the counts do not exceed what the shader was told to expect.
    auto cap = [](Sint32 n, Sint32 max) { return n < max ? n : max; };
    *nPar = cap(qngNumParallelLight, qngShaderConfig.nMaxParallelLight);
    *nPnt = cap(qngNumPointLight, qngShaderConfig.nMaxPointLight);
    *nSpot = cap(qngNumSpotLight, qngShaderConfig.nMaxSpotLight);
}
