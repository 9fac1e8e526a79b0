// The standard shader's header of #defines (one per profile), in its GLSL
// form padded to 3000 bytes and in the external compiler's command-line form.
#include "Shader/qnShader_local.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
// Texture units and coordinate slots of a profile's maps (the one numbering
// shared with the material textures and the sampler uniforms).
struct MapUnits {
    // Each field holds the map's texture unit, or -1 when the profile lacks that map.
    Sint32 normal, base, decal[3], specular, shininess, dualParaboloid, envMask, modulate, add, opacity, user[8];
    // Shadow maps and user samplers take units but have no coordinate slot, so nothing below pairs
    // with them.
    Sint32 shadow[2], sampler[6];
    // Coordinate slot values, -1 unit maps get 0.
    Sint32 tcNormal, tcBase, tcDecal[3], tcSpecular, tcShininess, tcEnvMask, tcModulate, tcAdd, tcOpacity, tcUser[8];
};

// Walks the maps in one fixed order and hands out consecutive units to those present. With a
// normal map and one decal but no base map, normal gets 0, base -1 and decal[0] 1. Reordering the
// calls renumbers the units, and whatever binds textures must agree with them.
MapUnits Units(const QNS_SHADER_PROFILE& p)
{
    MapUnits u;
    // Two counters are needed because a map can use a unit without using a coordinate slot, so the
    // two drift apart.
    Sint32 unit = 0, slot = 0;
    auto take = [&](bool present, Sint32* un, Sint32* tc) {
        *un = present ? unit++ : -1;
        // TexCoord is read by position among the present maps, not by map kind, so a profile must
        // list its coordinates in the order of the calls below. Slots past the eighth read as 0
        // instead of running off the array.
        if (tc) *tc = present ? (slot < 8 ? p.TexCoord[slot] : 0) : 0;
        if (present && tc) ++slot;
    };
    take(p.NormalMapType != 0, &u.normal, &u.tcNormal);
    take(p.bBaseMap != 0, &u.base, &u.tcBase);
    // nDecalMap is a count: 2 makes decal[0] and decal[1] present and leaves decal[2] at -1.
    for (int i = 0; i < 3; ++i) take(p.nDecalMap > i, &u.decal[i], &u.tcDecal[i]);
    take(p.bSpecularMap != 0, &u.specular, &u.tcSpecular);
    take(p.bShininessMap != 0, &u.shininess, &u.tcShininess);
    // The null slot pointer means this map takes a unit but leaves the next TexCoord entry for the
    // map after it.
    take(p.bDualParaboloidMap != 0, &u.dualParaboloid, nullptr);
    take(p.bEnvMaskMap != 0, &u.envMask, &u.tcEnvMask);
    take(p.bModulateMap != 0, &u.modulate, &u.tcModulate);
    take(p.bAddMap != 0, &u.add, &u.tcAdd);
    take(p.bOpacityMap != 0, &u.opacity, &u.tcOpacity);
    for (int i = 0; i < 8; ++i) take(p.*qnsUserMapField[i] != 0, &u.user[i], &u.tcUser[i]);
    for (int i = 0; i < 2; ++i) take(p.nShadowMap > i, &u.shadow[i], nullptr);
    for (int i = 0; i < 6; ++i) take(p.*qnsUserSamplerField[i] != 0, &u.sampler[i], nullptr);
    return u;
}

// Appends to a bounded text; the length counts what would have been written.
struct Text {
    char* buf;
    // Size of buf in bytes, including the room for the terminating NUL.
    size_t cap;
    size_t len = 0;
    void Put(const char* fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list ap;
        va_start(ap, fmt);
        // Once the text has reached cap, vsnprintf gets a null pointer and size 0, so it only
        // measures. With cap 10, an 11-character text is cut to 9 plus NUL and len becomes 11;
        // later calls write nothing but still add to len.
        char* at = len < cap ? buf + len : nullptr;
        const int n = std::vsnprintf(at, at ? cap - len : 0, fmt, ap);
        va_end(ap);
        // A negative result is a formatting error and must not be added, since the cast to size_t
        // would turn it into a huge length.
        if (n > 0) len += size_t(n);
    }
};

// One define in either form: the header's "#define NAME (v)" lines or the
// command line's "-DNAME=v " options.
struct Writer {
    Text& t;
    bool cgc;
    void Def(const char* prefix, const char* name, Sint32 v, bool isInt)
    {
        // The trailing space separates this option from whatever is appended next. isInt has no
        // effect in this form.
        if (cgc) t.Put("%s%s%s=%d ", "-D", prefix, name, int(v));
        else if (isInt) t.Put("%s %s%s (% d)\n", "#define", prefix, name, int(v));
        else t.Put("%s %s%s (%d)\n", "#define", prefix, name, int(v));
    }
    void Prof(const char* n, Sint32 v, bool isInt = false) { Def("QNGLD_PROF_", n, v, isInt); }
    void Opt(const char* n, Sint32 v, bool isInt = false) { Def("QNGLD_OPT_", n, v, isInt); }
};
}  // namespace

// The one writer of the define list for both forms.
static void qnMakeShaderHeader(Text& t, const QNS_SHADER_PROFILE* profile, bool cgcComandMode)
{
    // The PROF defines come from the global configuration and the OPT ones from the profile. The
    // same profile therefore gives a different header after the configuration changes.
    const QNS_SHADER_CONFIG& c = qngShaderConfig;
    const QNS_SHADER_PROFILE& p = *profile;
    const MapUnits u = Units(p);
    Writer w{t, cgcComandMode};
    w.Prof("NORMALIZE_VTX_NORMAL", c.bNormalizeVertexNormal);
    w.Prof("RESCALE_NORMAL", c.bRescaleVertexNormal);
    w.Prof("VTX_SPECULAR", c.bVertexSpecular);
    w.Prof("MAX_PARALLEL_LIGHT", c.nMaxParallelLight, true);
    w.Prof("MAX_POINT_LIGHT", c.nMaxPointLight, true);
    w.Prof("MAX_SPOT_LIGHT", c.nMaxSpotLight, true);
    w.Prof("LIGHT_AMBIENT", c.bLightAmbient);
    w.Prof("POINTLIGHT_DISTATTEN", c.PointLightDistAtten, true);
    w.Prof("SPOTLIGHT_DISTATTEN", c.SpotLightDistAtten, true);
    w.Prof("CALC_VTX_BINORMAL", c.bCalcBinormal);
    w.Prof("FOG_MODEL", c.FogModel, true);
    w.Prof("DISTANCE_FOG", c.bDistanceFog);
    w.Prof("FRAG_FOG", c.bFragmentFog);
    w.Prof("MAX_USER_UNIFORM", Sint32(c.nUserUniform));
    w.Prof("HALF_FLOAT", c.bHalfFloat);
    w.Prof("NO_SCALE_ENVELOPE", c.bNoScaleEnvelope);

    w.Opt("LIGHTING", p.bLighting);
    w.Opt("SPECULAR", p.bSpecular);
    w.Opt("TWOSIDED_LIGHTING", p.bTwoSidedLighting);
    // Any normal map type turns this on; NORMALMAP_AXLY below is 1 for type 2 alone.
    w.Opt("TANGENT_SPACE", p.NormalMapType != 0);
    // Derived from the two counts that follow, so it is 1 as soon as either of them is above zero.
    w.Opt("FRAG_LIGHTING", p.nFragParallelLight > 0 || p.nFragPointLight > 0);
    w.Opt("NUM_FRAG_PARALLEL_LIGHT", p.nFragParallelLight, true);
    w.Opt("NUM_FRAG_POINT_LIGHT", p.nFragPointLight, true);
    w.Opt("TEX_NORMAL", u.normal, true);
    w.Opt("NORMALMAP_AXLY", p.NormalMapType == 2, true);
    w.Opt("TEXCOORD_NORMAL", u.tcNormal, true);
    w.Opt("TEX_BASE", u.base, true);
    w.Opt("TEXCOORD_BASE", u.tcBase, true);
    static const char* const kDecal[3][2] = {{"TEX_DECAL", "TEXCOORD_DECAL"},
                                             {"TEX_DECAL2", "TEXCOORD_DECAL2"},
                                             {"TEX_DECAL3", "TEXCOORD_DECAL3"}};
    for (int i = 0; i < 3; ++i) {
        w.Opt(kDecal[i][0], u.decal[i], true);
        w.Opt(kDecal[i][1], u.tcDecal[i], true);
    }
    w.Opt("TEX_SPECULAR", u.specular, true);
    w.Opt("TEXCOORD_SPECULAR", u.tcSpecular, true);
    w.Opt("TEX_SHININESS", u.shininess, true);
    w.Opt("TEXCOORD_SHININESS", u.tcShininess, true);
    w.Opt("TEX_DUALPARABOLOID", u.dualParaboloid, true);
    struct Pair { const char* tex; const char* tc; Sint32 unit, slot; };
    const Pair pairs[] = {
        {"TEX_ENVMASK", "TEXCOORD_ENVMASK", u.envMask, u.tcEnvMask},
        {"TEX_MODULATE", "TEXCOORD_MODULATE", u.modulate, u.tcModulate},
        {"TEX_ADD", "TEXCOORD_ADD", u.add, u.tcAdd},
        {"TEX_OPACITY", "TEXCOORD_OPACITY", u.opacity, u.tcOpacity},
        {"TEX_USER1", "TEXCOORD_USER1", u.user[0], u.tcUser[0]},
        {"TEX_USER2", "TEXCOORD_USER2", u.user[1], u.tcUser[1]},
        {"TEX_USER3", "TEXCOORD_USER3", u.user[2], u.tcUser[2]},
        {"TEX_USER4", "TEXCOORD_USER4", u.user[3], u.tcUser[3]},
        {"TEX_USER5", "TEXCOORD_USER5", u.user[4], u.tcUser[4]},
        {"TEX_USER6", "TEXCOORD_USER6", u.user[5], u.tcUser[5]},
        {"TEX_USER7", "TEXCOORD_USER7", u.user[6], u.tcUser[6]},
        {"TEX_USER8", "TEXCOORD_USER8", u.user[7], u.tcUser[7]},
    };
    for (const Pair& pr : pairs) {
        w.Opt(pr.tex, pr.unit, true);
        w.Opt(pr.tc, pr.slot, true);
    }
    // A count of 0 still emits both defines, each as -1. A count outside 0 to 2 emits neither.
    if (p.nShadowMap >= 0 && p.nShadowMap <= 2) {
        w.Opt("TEX_SHADOW", u.shadow[0], true);
        w.Opt("TEX_SHADOW2", u.shadow[1], true);
    }
    static const char* const kSampler[6] = {"TEX_SAMPLER2D1", "TEX_SAMPLER2D2",   "TEX_SAMPLER3D1",
                                            "TEX_SAMPLER3D2", "TEX_SAMPLERCUBE1", "TEX_SAMPLERCUBE2"};
    for (int i = 0; i < 6; ++i) w.Opt(kSampler[i], u.sampler[i], true);
    // The prefix is empty because these names carry neither the PROF nor the OPT part.
    w.Def("", "QNGLD_USER_PROFILE", Sint32(p.UserProfile), true);
    w.Def("", "QNGLD_USER_PROFILE_DRAWOBJ", Sint32(p.UserProfileDrawobj), true);
    w.Opt("VERTEX_BLEND", Sint32(p.nVertexMatrixIndex), true);
}

// Fills exactly qnsShaderHeaderSize bytes of pHeaderBuffer and adds no NUL, so the caller must
// supply that much room and pass the length along. The result points at the first padding byte,
// just after the defines.
const char* qnMakeStdShaderHeaderGL(char* pHeaderBuffer, const QNS_SHADER_PROFILE* profile)
{
    char text[qnsShaderHeaderSize + 1];
    Text t{text, sizeof text};
    qnMakeShaderHeader(t, profile, false);
    // Leaves room for at least one padding space and the final newline. qnShaderStop can return,
    // so len is then reset and the header becomes blank rather than overrunning the copy below.
    if (t.len >= qnsShaderHeaderSize - 1) {
        // The text is bounded by the define list; this guards the library itself.
        qnShaderStop("Header size over.\n");
        t.len = 0;
    }
    std::memcpy(pHeaderBuffer, text, t.len);
    // A text of 2900 bytes gets 99 spaces, and the newline lands in byte 2999. The fixed size
    // holds whatever the defines' length.
    std::memset(pHeaderBuffer + t.len, ' ', qnsShaderHeaderSize - 1 - t.len);
    pHeaderBuffer[qnsShaderHeaderSize - 1] = '\n';
    return pHeaderBuffer + t.len;
}

namespace {
// Builds the whole command line and returns the length it needs, without the NUL. A result of size
// or more means the text in buf was cut short, so a call with size 0 can be used to measure.
Uint32 CgcCommand(char* buf, Uint32 size, const char* profileName, const QNS_SHADER_PROFILE* profile,
                  const char* outfname, const char* srcfname, const char* includePath, const char* cgcPath)
{
    Text t{buf, size};
    if (size > 0) buf[0] = '\0';
    t.Put("%s -oglsl -profile %s -o %s ", cgcPath, profileName, outfname ? outfname : "");
    t.Put("%s%s ", "-D", "QNGLD_PRECOMPILE_BY_CGC");
    // Each define ends in a space, so the include option or the source name can follow directly.
    qnMakeShaderHeader(t, profile, true);
    if (includePath && *includePath) t.Put("-I%s ", includePath);
    t.Put("%s", srcfname ? srcfname : "");
    return Uint32(t.len);
}
}  // namespace

Uint32 qnMakeCompileVertexShaderCommandForCgcWithPathGL(char* b, Uint32 n, const QNS_SHADER_PROFILE* p,
                                                        const char* o, const char* s, const char* i, const char* cgc)
{
    // A null path falls back to plain "cgc", which gives the same command as the variant without a
    // path.
    return CgcCommand(b, n, "vp40", p, o, s, i, cgc ? cgc : "cgc");
}
Uint32 qnMakeCompileFragmentShaderCommandForCgcWithPathGL(char* b, Uint32 n, const QNS_SHADER_PROFILE* p,
                                                          const char* o, const char* s, const char* i, const char* cgc)
{
    // Differs from the vertex command only in the target profile, fp40 instead of vp40; the define
    // list is identical.
    return CgcCommand(b, n, "fp40", p, o, s, i, cgc ? cgc : "cgc");
}
Uint32 qnMakeCompileVertexShaderCommandForCgcGL(char* b, Uint32 n, const QNS_SHADER_PROFILE* p, const char* o,
                                                const char* s, const char* i)
{
    return CgcCommand(b, n, "vp40", p, o, s, i, "cgc");
}
Uint32 qnMakeCompileFragmentShaderCommandForCgcGL(char* b, Uint32 n, const QNS_SHADER_PROFILE* p, const char* o,
                                                  const char* s, const char* i)
{
    return CgcCommand(b, n, "fp40", p, o, s, i, "cgc");
}
