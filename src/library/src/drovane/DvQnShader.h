// The render system's standard-shader manager: the GLSL source pair, the
// profiles registered for each draw-flag word of a table, and building the
// pending ones from that source or from ARB program files named after each
// profile's 128-bit name. A missing file is made by the external compiler
// when one is configured and found (run as an argument vector, never through
// a shell); otherwise the profile is built from the GLSL source in process.
#pragma once
#include "PxTypes.h"
#include "Draw/qnMaterial.h"
#include "QmkShaderSetting.h"

struct QNS_OBJECT;
struct QNS_SHADER_CONFIG;
struct QNS_SHADER_NAME;
struct QNS_SHADER_PROFILE;

// HarwStdShaderData, handed to the scene runtime under "STD_SHADER_DATA_BUFF",
// is the scene runtime's record (QmkShaderSetting.h), which builds from it.

// Frees an earlier management buffer and configures the standard shader with
// a new one for count profiles; 0.
PxSint32 DvQnShaderConfigure(const QNS_SHADER_CONFIG* config, PxSint32 count);
PxSint32 DvQnShaderRelease();   // every profile and program released, buffer freed; 0

// Copies both texts (global heap) and presets them in a new work buffer; 0.
PxSint32 DvQnLoadStandardShaderSource(const char* vertex, PxUint32 vertexSize, const char* fragment,
                                      PxUint32 fragmentSize);
PxSint32 DvQnReleaseStandardShaderSource();   // 0
PxBool   DvQnSetQmkShaderSource();            // false unless work buffer and both texts are present
void     DvQnReleaseQmkShaderSource();

// The table is used in place, ended by an all-ones word; null is refused.
PxBool          DvQnSetShaderFlagTable(const PxUint64* table);
const PxUint64* DvQnGetShaderFlagTable();

PxBool DvQnSetBuildShaderSynchMode(PxBool notSynch);   // here and in the scene runtime; true
PxBool DvQnGetBuildShaderSynchMode();
void   DvQnSetUsePreCompiledShader(PxBool flag);
PxBool DvQnGetUsePreCompiledShader();
void   DvQnSetBuildShaderCgc(PxBool flag);
PxBool DvQnGetBuildShaderCgc();
// Each text cut at 259 characters; null leaves that one as it is.
void DvQnSetCgcFileName(const char* sourceDir, const char* compiledDir, const char* baseName,
                        const char* vertexSuffix, const char* fragmentSuffix);
void DvQnSetShaderNameAutoRegist(PxBool flag);

// The external compiler: an absolute path or a bare name searched on PATH
// ("cgc" by default); null: none. Checked when a build needs it.
void        DvQnSetShaderCompiler(const char* name);
const char* DvQnGetShaderCompiler();

// Registers the object's profiles under every word of the flag table (bit 33,
// vertex blending in the shader, only for a skinned object); builds at once
// unless deferred. True.
PxBool DvQnRegistObjectShaderProfile(const QNS_OBJECT* object);
PxSint32 DvQnBuildStandardShader();   // 0, or the negative build result
PxSint32 DvQnExecBuild1Shader();      // 0 when none is pending
// A material callback (DvEnv::SetMaterialCallBack): the library's material
// apply, and when its bind asked for a program that is not built, every
// pending program built at once (the GL enables and blending kept) and the
// material bound again, so that the draw runs the new program.
QNE_BOOL DvQnPutMaterialBuildingShader(QNS_DRAWCALLBACK_VAL* val);
// Precompiled build: every pending profile (all) or one. 0, or -1 after a
// failure the release configuration survives (the debug one stops).
PxSint32 DvQnBuildShaderCgc(PxBool recompile, PxBool all);
void     DvQnFetchShader(const struct QNS_SHADER_PROFILE* profile);   // an empty polygon

// "<compiled dir>/<base>_<w3><w2><w1><w0><suffix>" of a name's four 32-bit
// words, fourth first. False when it does not fit in size.
PxBool DvQnMakeCompiledShaderFileName(char* out, size_t size, const QNS_SHADER_NAME& name, PxBool fragment);
// Our own cache form of a precompiled pair: each file the profile's 3000-byte
// header, then a GLSL body. True when both files begin with that header.
PxBool DvQnGlslCacheMatches(const QNS_SHADER_PROFILE& profile, const char* vertex, size_t vertexSize,
                            const char* fragment, size_t fragmentSize);
