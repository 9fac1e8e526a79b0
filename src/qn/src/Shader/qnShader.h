// The standard shader: profiles (feature sets derived from material, vertex
// list and draw flags), their lossless 128-bit names, the configuration, the
// registry of names in caller memory, the 3000-byte GLSL header of #defines
// that switches one source pair per profile, building and binding programs,
// and their uniforms.
// Sections: [profiles and names] [configuration and registry] [build]
//           [binding and uniforms]
#pragma once
#include "Draw/qnMaterial.h"

// ---- [profiles and names] --------------------------------------------------------
struct QNS_SHADER_PROFILE {
    QNE_BOOL bLighting, bSpecular, bTwoSidedLighting;
    Sint32   nFragParallelLight, nFragPointLight;  // 0..3
    Sint32   NormalMapType;                        // 0 none, 1 normal map, 2 alternative channel layout
    QNE_BOOL bBaseMap;
    Sint32   nDecalMap;                            // 0..3
    QNE_BOOL bSpecularMap, bShininessMap, bDualParaboloidMap, bEnvMaskMap, bModulateMap, bAddMap, bOpacityMap;
    QNE_BOOL bUser1Map, bUser2Map, bUser3Map, bUser4Map, bUser5Map, bUser6Map, bUser7Map, bUser8Map;
    Sint32   nShadowMap;                           // 0..2
    QNE_BOOL bUserSampler2D1, bUserSampler2D2, bUserSampler3D1, bUserSampler3D2, bUserSamplerCube1,
        bUserSamplerCube2;
    Sint32   TexCoord[8];                          // source of the n-th coordinate-taking map: set 0..3, -1, -2
    Uint32   UserProfile;                          // 0..63
    Uint32   UserProfileDrawobj;                   // 0..255
    Uint32   nVertexMatrixIndex;                   // 0..7
};
static_assert(sizeof(QNS_SHADER_PROFILE) == 41 * 4);

// One 128-bit number: low holds bits 0-63. Stored low first, each half
// little-endian; ordered by a 16-byte memory comparison.
struct QNS_SHADER_NAME {
    Uint64 low, high;
};
static_assert(sizeof(QNS_SHADER_NAME) == 16 && offsetof(QNS_SHADER_NAME, high) == 8);

struct QNS_SHADER_PROFILE_TO_NAME_TABLE {
    size_t MemberOffset;  // byte offset of the profile field
    Sint32 Min;           // smallest value the field may hold
    size_t NumOfBit;      // bits it takes in the name
};
constexpr Sint32 qnsNumOfShaderProfileToNameTable = 41;
extern const QNS_SHADER_PROFILE_TO_NAME_TABLE qnsShaderProfileToNameTable[qnsNumOfShaderProfileToNameTable];

enum QNE_PRIM_TEXCOORD : Sint32 {
    QNE_PRIM_TEXCOORD_UV = 0,
    QNE_PRIM_TEXCOORD_ENVIRONMENT = 1,
};

// All bits set: "no program bound", and what an unpackable profile yields.
constexpr QNS_SHADER_NAME qnsInvalidShaderName = {~0ull, ~0ull};

Sint32          qnCompareShaderName(const QNS_SHADER_NAME* a, const QNS_SHADER_NAME* b);  // memcmp order
// Packs a profile; a field outside its range prints "Error in Shader Profile."
// and gives qnsInvalidShaderName.
QNS_SHADER_NAME qnGetShaderNameGL(const QNS_SHADER_PROFILE* profile);
void            qnGetShaderProfileGL(QNS_SHADER_PROFILE* profile, QNS_SHADER_NAME Name);
void            qnInitShaderProfileGL(QNS_SHADER_PROFILE* profile);   // every field 0
// 0, or -1 for a material that is neither kind or a fixed-function texture
// without a coordinate source ("TexCoord type error.").
Sint32 qnSetupShaderProfile(QNS_SHADER_PROFILE* profile, const QNS_MATERIALPTR* pMat,
                            const QNS_VTXLISTPTR* pVtxListPtr, QNF_DRAWOBJ flag);
QNS_SHADER_NAME qnGetPrimitive2DShaderName(QNE_BOOL bTexture);
QNS_SHADER_NAME qnGetPrimitive3DShaderName(QNE_BOOL bLighting, QNE_BOOL bTexture, QNE_PRIM_TEXCOORD texcoord);

// ---- [configuration and registry] ------------------------------------------------
enum QNE_ATTEN_FUNC : Sint32 { QNE_ATTEN_CONSTANT = 0, QNE_ATTEN_INVLINEAR = 1, QNE_ATTEN_INVQUADRATIC = 2 };
enum QNE_FOG_MODEL : Sint32 { QNE_FOG_NONE = 0, QNE_FOG_LINEAR = 1, QNE_FOG_EXP = 2, QNE_FOG_EXP2 = 3 };

struct QNS_SHADER_CONFIG {
    QNE_BOOL       bNormalizeVertexNormal, bRescaleVertexNormal;
    Sint32         nMaxParallelLight, nMaxPointLight, nMaxSpotLight;
    QNE_BOOL       bLightAmbient;
    QNE_ATTEN_FUNC PointLightDistAtten, SpotLightDistAtten;
    QNE_FOG_MODEL  FogModel;
    QNE_BOOL       bDistanceFog, bFragmentFog;
    Uint32         nUserUniform;  // at most 256
    QNE_BOOL       bHalfFloat, bNoScaleEnvelope, bVertexSpecular, bCalcBinormal;
};
static_assert(sizeof(QNS_SHADER_CONFIG) == 64);

enum QNE_SHADERTYPE : Sint32 { QNE_SHADERTYPE_NONE = 0, QNE_SHADERTYPE_GLSL = 1, QNE_SHADERTYPE_VP_FP = 2 };

// Uniform locations of a GLSL program: field name, uniform name. One list for
// the record, the look-up and the sends.
#define QN_SHADER_UNIFORM_LIST(X)                                                  \
    X(NumParallelLightLocation, "qngluNumParallelLight")                           \
    X(NumPointLightLocation, "qngluNumPointLight")                                 \
    X(NumSpotLightLocation, "qngluNumSpotLight")                                   \
    X(PointLightFallOffEndLocation, "qngluPointLightFallOffEnd")                   \
    X(PointLightFallOffScaleLocation, "qngluPointLightFallOffScale")               \
    X(SpotLightFallOffEndLocation, "qngluSpotLightFallOffEnd")                     \
    X(SpotLightFallOffScaleLocation, "qngluSpotLightFallOffScale")                 \
    X(SpotLightAngleScaleLocation, "qngluSpotLightAngleScale")                     \
    X(TexBaseAlphaLocation, "qngluTexBaseAlpha")                                   \
    X(TexDecalAlphaLocation, "qngluTexDecalAlpha")                                 \
    X(TexDecal2AlphaLocation, "qngluTexDecal2Alpha")                               \
    X(TexDecal3AlphaLocation, "qngluTexDecal3Alpha")                               \
    X(TexShininessLevelLocation, "qngluTexShininessLevel")                         \
    X(TexDualParaboloidLevelLocation, "qngluTexDualParaboloidLevel")               \
    X(TexAddLevelLocation, "qngluTexAddLevel")                                     \
    X(TexShadowColorLocation, "qngluTexShadowColor")                               \
    X(TexShadow2ColorLocation, "qngluTexShadow2Color")                             \
    X(TexUser1ParamLocation, "qngluTexUser1Param")                                 \
    X(TexUser2ParamLocation, "qngluTexUser2Param")                                 \
    X(TexUser3ParamLocation, "qngluTexUser3Param")                                 \
    X(TexUser4ParamLocation, "qngluTexUser4Param")                                 \
    X(TexUser5ParamLocation, "qngluTexUser5Param")                                 \
    X(TexUser6ParamLocation, "qngluTexUser6Param")                                 \
    X(TexUser7ParamLocation, "qngluTexUser7Param")                                 \
    X(TexUser8ParamLocation, "qngluTexUser8Param")                                 \
    X(TexNormalSamplerLocation, "qngltexNormal")                                   \
    X(TexBaseSamplerLocation, "qngltexBase")                                       \
    X(TexDecalSamplerLocation, "qngltexDecal")                                     \
    X(TexDecal2SamplerLocation, "qngltexDecal2")                                   \
    X(TexDecal3SamplerLocation, "qngltexDecal3")                                   \
    X(TexSpecularSamplerLocation, "qngltexSpecular")                               \
    X(TexShininessSamplerLocation, "qngltexShininess")                             \
    X(TexDualParaboloidSamplerLocation, "qngltexDualParaboloid")                   \
    X(TexEnvMaskSamplerLocation, "qngltexEnvMask")                                 \
    X(TexModulateSamplerLocation, "qngltexModulate")                               \
    X(TexAddSamplerLocation, "qngltexAdd")                                         \
    X(TexOpacitySamplerLocation, "qngltexOpacity")                                 \
    X(TexUser1SamplerLocation, "qngltexUser1")                                     \
    X(TexUser2SamplerLocation, "qngltexUser2")                                     \
    X(TexUser3SamplerLocation, "qngltexUser3")                                     \
    X(TexUser4SamplerLocation, "qngltexUser4")                                     \
    X(TexUser5SamplerLocation, "qngltexUser5")                                     \
    X(TexUser6SamplerLocation, "qngltexUser6")                                     \
    X(TexUser7SamplerLocation, "qngltexUser7")                                     \
    X(TexUser8SamplerLocation, "qngltexUser8")                                     \
    X(TexShadowSamplerLocation, "qngltexShadow")                                   \
    X(TexShadow2SamplerLocation, "qngltexShadow2")                                 \
    X(TexUserSampler2D1Location, "qngltexUserSampler2D1")                          \
    X(TexUserSampler2D2Location, "qngltexUserSampler2D2")                          \
    X(TexUserSampler3D1Location, "qngltexUserSampler3D1")                          \
    X(TexUserSampler3D2Location, "qngltexUserSampler3D2")                          \
    X(TexUserSamplerCube1Location, "qngltexUserSamplerCube1")                      \
    X(TexUserSamplerCube2Location, "qngltexUserSamplerCube2")                      \
    X(DualParaboloidMatrixLocation, "qngluDualParaboloidMatrix")                   \
    X(UserUniformLocation, "qngluUserUniform")                                     \
    X(PositionMatrixLocation, "qngluPositionMatrix")                               \
    X(NormalMatrixLocation, "qngluNormalMatrix")

struct QNS_SHADER_MANAGER {
    QNS_SHADER_NAME Name;
    QNE_SHADERTYPE  ShaderType;
    Uint32          ProgramObject;    // GLSL program object
    Uint32          VertexProgram;    // ARB programs
    Uint32          FragmentProgram;
#define QN_SHADER_UNIFORM_FIELD(field, name) Sint32 field;
    QN_SHADER_UNIFORM_LIST(QN_SHADER_UNIFORM_FIELD)
#undef QN_SHADER_UNIFORM_FIELD
};
constexpr Sint32 qnsNumOfShaderUniform = 57;

struct QNS_COMPILED_SHADER_PROFILE {
    QNE_SHADERTYPE ShaderType;
    Uint32         ProgramObject, VertexProgram, FragmentProgram;
};

extern QNS_SHADER_CONFIG  qngShaderConfig;
extern Sint32             qngShaderMaxNum, qngShaderCurrentNum, qngBuildShaderCurrentNum;
extern QNS_SHADER_NAME*   qngShaderSearchTable;   // in the manager buffer
extern QNS_SHADER_MANAGER* qngShaderManager;      // in the manager buffer
extern QNS_SHADER_NAME    qngFixedShaderName, qngPrintShaderName;
extern QNE_BOOL           qngShaderNameAutoRegist;  // initially 0
extern QNE_BOOL           qngUseKp4UserData;        // initially 1

void   qnSetUpShaderConfigBasicGL(QNS_SHADER_CONFIG* config);
// Bytes of a registry for num profiles (this build's record sizes).
Uint32 qnCalcShaderManageBufferSizeGL(Sint32 num);
// Lays the registry into managebuffer (8-byte aligned) and registers the
// default names; touches no GL. nUserUniform above 256 is refused with
// "nMaxUserUniform is too large." (QNE_FALSE, nothing changed).
QNE_BOOL qnConfigureShaderGL(const QNS_SHADER_CONFIG* config, void* managebuffer, Sint32 num);
Sint32 qnRegistShaderNameGL(QNS_SHADER_NAME Name);            // index, or -1 when full
Sint32 qnRegistShaderProfileGL(const QNS_SHADER_PROFILE* profile);
Sint32 qnRegistObjectShaderProfilesGL(const QNS_OBJECT* obj, QNF_DRAWOBJ flag);
Sint32 qnGetCurrentShaderProfileNumberGL();
Sint32 qnGetUnbuildShaderProfileNumberGL();
void   qnGetShaderProfileOneGL(QNS_SHADER_PROFILE* profile, Sint32 idx);
Sint32 qnGetUnbuildShaderProfileOneGL(QNS_SHADER_PROFILE* profile);
Sint32 qnaGetShaderBuildNum(Sint32* build, Sint32* all);
QNS_SHADER_NAME* qnGetShaderNameListGL();
void   qnClearShaderProfilesGL();
void   qnaSetShaderNameAutoRegist(QNE_BOOL sw);
QNE_BOOL qnaSetUseKp4UserData(QNE_BOOL sw);
Sint32 qnRegistPrimitive2DShaderGL(QNE_BOOL bTexture);
Sint32 qnRegistPrimitive3DShaderGL(QNE_BOOL bLighting, QNE_BOOL bTexture, QNE_PRIM_TEXCOORD texcoord);

// ---- [build] ---------------------------------------------------------------------
constexpr Uint32 qnsShaderHeaderSize = 3000;

Uint32 qnCalcBuildShaderWorkBufferSizeGL(Uint32 vtxshadersize, Uint32 fragshadersize);
void   qnaSetShaderSource(char* pWorkbuffer, const char* pVert, const char* pFrag, Sint32 vsize, Sint32 fsize);
void   qnaReleaseShaderSource();
Sint32 qnaIsSetShaderSource();
// Writes the 3000-byte header (defines, space fill, a newline last) and
// returns the end of its text.
const char* qnMakeStdShaderHeaderGL(char* pHeaderBuffer, const QNS_SHADER_PROFILE* profile);
// 0 when every unbuilt profile was built or fell back to a weaker built one;
// -1, -2, -3 for a vertex compile, fragment compile or link failure that found
// no fallback (the failed object is left to the caller through the error report).
Sint32 qnBuildShaderGL(void* workbuffer, const char* vertexshader, Uint32 vtxshadersize,
                       const char* fragmentshader, Uint32 fragshadersize);
Sint32 qnBuild1ShaderGL(void* workbuffer, const char* vertexshader, Uint32 vtxshadersize,
                        const char* fragmentshader, Uint32 fragshadersize);
Uint32 qnGetErrorVertexShaderObjectGL();
Uint32 qnGetErrorFragmentShaderObjectGL();
Uint32 qnGetErrorShaderProgramObjectGL();
char*  qnGetErrorVertexShaderSourceGL();
char*  qnGetErrorFragmentShaderSourceGL();
void   qnRegistCompiledShaderProfileGL(const QNS_COMPILED_SHADER_PROFILE* compiledShader,
                                       const QNS_SHADER_PROFILE* profile);
// Command lines for the external compiler, written into pCommandBuffer of
// bufferSize bytes (always NUL-ended when bufferSize > 0). Return the length
// of the whole line without its NUL: a result >= bufferSize means it was cut.
// Nothing here runs them.
Uint32 qnMakeCompileVertexShaderCommandForCgcWithPathGL(char* pCommandBuffer, Uint32 bufferSize,
                                                        const QNS_SHADER_PROFILE* profile, const char* outfname,
                                                        const char* srcfname, const char* includePath,
                                                        const char* cgcPath);
Uint32 qnMakeCompileFragmentShaderCommandForCgcWithPathGL(char* pCommandBuffer, Uint32 bufferSize,
                                                          const QNS_SHADER_PROFILE* profile, const char* outfname,
                                                          const char* srcfname, const char* includePath,
                                                          const char* cgcPath);
Uint32 qnMakeCompileVertexShaderCommandForCgcGL(char* pCommandBuffer, Uint32 bufferSize,
                                                const QNS_SHADER_PROFILE* profile, const char* outfname,
                                                const char* srcfname, const char* includePath);
Uint32 qnMakeCompileFragmentShaderCommandForCgcGL(char* pCommandBuffer, Uint32 bufferSize,
                                                  const QNS_SHADER_PROFILE* profile, const char* outfname,
                                                  const char* srcfname, const char* includePath);
QNS_SHADER_MANAGER* qnSearchShaderManager(QNS_SHADER_NAME name);
Sint32 qnCompareShaderManager(const void* elem1, const void* elem2);
// Deletes every built program (a program shared by two entries once) and
// sets the built count to 0; names stay registered.
void   qnReleaseShaderGL();

// ---- [binding and uniforms] ------------------------------------------------------
extern QNS_SHADER_NAME     qngPreShaderName;         // all ones: nothing bound
extern QNS_SHADER_MANAGER* qngCurrentShaderManager;  // null: none
extern QNS_VECTOR4D        qngUserUniform[256];

void qnResetPreShaderNameGL();
void qnBindShaderGL(const QNS_DRAWCALLBACK_VAL* val);
// At most 16 matrices; more is refused (nothing sent).
void qnPutShaderUniformMatrices(const QNS_MATRIX* pMtxPal, const Uint16* pMtxIdx, Sint32 nMtxIdx);
void qnBindFixedShaderGL();
void qnBindPrintShaderGL();
void qnBindPrimitive2DShaderGL(QNE_BOOL bTexture);
void qnBindPrimitive3DShaderGL(QNE_BOOL bLighting, QNE_BOOL bTexture, QNE_PRIM_TEXCOORD texcoord);
// idx 0..255; outside: "Assertion failed." and a stop in the debug build,
// refused in release.
void qnSetUserUniformGL(Sint32 idx, Float x, Float y, Float z, Float w);
void qnPutUserUniformGL(const QNS_DRAWCALLBACK_VAL* val);
