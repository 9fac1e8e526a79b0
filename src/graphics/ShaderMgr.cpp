// The game's shader manager.
// Sections: [tables and module state] [standard shader] [initial build]
//           [file programs] [primitive shaders] [debug]
#include "ShaderMgr.h"
#include "DataMgrHooks.h"
#include "DebugMenuFacade.h"
#include "DvDPrint.h"
#include "DvQnObjectSwitch.h"
#include "DvQnShader.h"
#include "GL/qnGL.h"
#include "PxError.h"
#include "PxFile.h"
#include "PxHeap.h"
#include "QmkShaderSetting.h"
#include "Resolution.h"
#include "Shader/qnShader.h"
#include "SysMain.h"
#include "ZtPrint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// ---- [tables and module state] ----------------------------------------------------
namespace {
// One parallel light with 0 to 3 point lights, each without and with 0x20000000.
const PxUint64 fnviewDefaultDrawObjShaderFlagTbl[] = {
    0x10000, 0x50000, 0x90000, 0xD0000, 0x20010000, 0x20050000, 0x20090000, 0x200D0000, 0xFFFFFFFFFFFFFFFFull,
};
// GetDrawObjShaderFlagTbl returns entry 0 whatever id it is given, so a table added here is not
// reached through it until it uses its argument.
const PxUint64* const ShaderFlagTblList[] = {fnviewDefaultDrawObjShaderFlagTbl};

const QNS_SHADER_NAME initialShaderListTable[] = {{0x036DB6D800000000ull, 0}};
constexpr PxSint32 initialShaderListNum = PxSint32(std::size(initialShaderListTable));

struct InitialShaderBuildWork {
    PxSint32 count;        // names of the initial list registered so far
    PxSint32 numPerFrame;  // names registered per step
    PxBool   drawBlink;
};
// One name per step and none counted yet; InitialShaderBuild puts the same values back.
InitialShaderBuildWork _initialShaderBuildWork = {0, 1, 0};

DvPrimitiveShader PrimitiveShaders[kPrimitiveShaderNum];

// Until servers are registered, ServerLetter answers "SHD+" and ServerDirectory an empty string,
// whatever the id.
ShaderMgrFileServers s_servers = {nullptr, nullptr};

constexpr int kSourceServer = 1;     // "SHD+"
constexpr int kCompiledServer = 3;   // "CPS+"
constexpr size_t kNameBuf = 4096;

const char* ServerLetter(int id) { return s_servers.letter ? s_servers.letter(id) : "SHD+"; }
const char* ServerDirectory(int id) { return s_servers.directory ? s_servers.directory(id) : ""; }

// The whole file on the shader server behind extra (may be null); false when
// it cannot be read.
bool ReadShaderFile(const char* name, const char* extra, std::string* out)
{
    // The whole file in one heap read (whole sectors on the middleware's
    // drives), of which the file's own bytes are taken.
    PxFile file(ServerLetter(kSourceServer), name);
    // The first check catches a failed open and the last a failed read. On failure out keeps its
    // old contents.
    if (file.CheckError() || !file.ReadHeapSynch(nullptr, 0, 0) || file.CheckError()) return false;
    const PxUint32 size = file.GetSizeByte();
    const auto* bytes = static_cast<const char*>(file.GetBuffer());
    // A size without a buffer counts as a failure, but an empty file succeeds and yields just the
    // extra text.
    if (size && !bytes) return false;
    // The extra text goes in front so that its #define lines are in force for the whole source.
    out->assign(extra ? extra : "");
    out->append(bytes ? bytes : "", size);
    return true;
}
}  // namespace

// The position in this table is the shader id that GetPrimitiveShader takes, so reordering rows
// changes what callers get. The two counts at the end of a row must match the names listed,
// because the build looks up just that many: the second ripple row has 3 integer-side names and 5
// floats. Rows that share a file name but differ in MODE become separate programs.
const FILTER_SHADER_DEF PrimitiveShaderBuildNameTbl[kPrimitiveShaderNum] = {
    {"ripple", "#define MODE (0x00)\n", "Pic0", {"Pic1"},
     {"HeightRate", "ReduceRate", "NormalClamp", "CoordOffsetH", "CoordOffsetV"}, 1, 5},
    {"ripple", "#define MODE (0x01)\n", "Pic0", {"Pic1", "Pic2", "Pic3"},
     {"HeightRate", "ReduceRate", "NormalClamp", "CoordOffsetH", "CoordOffsetV"}, 3, 5},
    {"ripple", "#define MODE (0x02)\n", "Pic0", {},
     {"HeightRate", "ReduceRate", "NormalClamp", "CoordOffsetH", "CoordOffsetV"}, 0, 5},
    {"YUVCompose", "", "YTexture", {"CrTexture", "CbTexture"}, {"Rate"}, 2, 1},
    {"velocityblur", "#define MODE (0x00)\n", "Base", {"VelocityMap", "Num"}, {"Width", "Height"}, 2, 2},
    {"tfsoftparticle", "", "Base", {"DepthMap"}, {}, 1, 0},
    {"tfzocc", "", "ColorMap", {"DepthMap"}, {}, 1, 0},
};

// The structure is copied, so the caller's may go away afterwards, but the functions it points to
// must stay callable. Null brings the fallbacks back.
void ShaderMgrSetFileServers(const ShaderMgrFileServers* servers)
{
    s_servers = servers ? *servers : ShaderMgrFileServers{nullptr, nullptr};
}

const PxUint64* GetDefaultDrawObjShaderFlagTbl() { return fnviewDefaultDrawObjShaderFlagTbl; }
const PxUint64* GetDrawObjShaderFlagTbl(PxSint32) { return ShaderFlagTblList[0]; }

void ShaderMgrRegistDataBankTables()
{
    // Starts from the hooks now in place, because the whole structure is written back below and a
    // blank one would drop the rest.
    DataMgrEngineHooks hooks = DataMgr_GetEngineHooks();
    hooks.GetDrawObjShaderFlagTbl = &GetDrawObjShaderFlagTbl;
    hooks.GetDefaultDrawObjShaderFlagTbl = &GetDefaultDrawObjShaderFlagTbl;
    hooks.SetShaderFlagTable = [](const PxUint64* table) { DvQnSetShaderFlagTable(table); };
    DataMgr_SetEngineHooks(&hooks);
}

// ---- [standard shader] ------------------------------------------------------------
void ShaderMgrMakeStandardConfig(QNS_SHADER_CONFIG* c)
{
    // The basic set-up has to come first, since the lines below override parts of it.
    qnSetUpShaderConfigBasicGL(c);
    c->bNormalizeVertexNormal = QNE_TRUE;
    c->bRescaleVertexNormal = QNE_FALSE;
    c->nMaxParallelLight = 2;
    c->nMaxPointLight = 3;
    c->nMaxSpotLight = 0;
    c->bLightAmbient = QNE_FALSE;
    c->PointLightDistAtten = QNE_ATTEN_CONSTANT;
    c->SpotLightDistAtten = QNE_ATTEN_CONSTANT;
    c->FogModel = QNE_FOG_LINEAR;
    c->bDistanceFog = QNE_FALSE;
    c->bFragmentFog = QNE_FALSE;
    c->nUserUniform = 23;
    c->bHalfFloat = QNE_TRUE;
    c->bNoScaleEnvelope = QNE_FALSE;
    c->bVertexSpecular = QNE_FALSE;
    c->bCalcBinormal = QNE_FALSE;
}

// Both files are read before either is handed on, so a failed read leaves the render system's
// source as it was. The caller gets no result; the failure shows in the log alone.
void QNLoadStandardShaderSource()
{
    std::string text[2];
    const char* const names[2] = {"qnstdshader.vert", "qnstdshader.frag"};
    for (int i = 0; i < 2; ++i) {
        if (!ReadShaderFile(names[i], nullptr, &text[i])) {
            PxErrorPrint("QNLoadStandardShaderSource: cannot read %s%s", ServerLetter(kSourceServer), names[i]);
            return;
        }
        PxErrorPrint("STDSHADER SIZE %d", int(text[i].size()));
    }
    DvQnLoadStandardShaderSource(text[0].data(), PxUint32(text[0].size()), text[1].data(),
                                 PxUint32(text[1].size()));
    DvQnSetQmkShaderSource();
}

void QNReleaseStandardShaderSource()
{
    // Released in the opposite order to loading.
    DvQnReleaseQmkShaderSource();
    DvQnReleaseStandardShaderSource();
}

// The order matters: build modes, file names, source, flag table and configuration are all in
// place before InitialShaderBuild asks for a build, which can only work with what was set by then.
void QNInitStandardShader()
{
    DvQnSetBuildShaderSynchMode(0);
    QmkSetBuildShaderSynchMode(1);
    DvQnSetUsePreCompiledShader(1);
    DvQnSetBuildShaderCgc(1);
    // The file names use the servers' directories, not the drive prefix that ReadShaderFile uses,
    // so both functions of the registered servers play a part in this set-up.
    DvQnSetCgcFileName(ServerDirectory(kSourceServer), ServerDirectory(kCompiledServer), "qnstdshader", ".vert",
                       ".frag");
    DvQnSetShaderNameAutoRegist(1);
    QNLoadStandardShaderSource();
    QNS_SHADER_CONFIG config;
    ShaderMgrMakeStandardConfig(&config);
    DvQnSetShaderFlagTable(fnviewDefaultDrawObjShaderFlagTbl);
    DvQnShaderConfigure(&config, 4096);
    InitialShaderBuild();
    // Three parallel and three point lights per fragment, for model draws and the scene runtime alike.
    DvQnSetShaderFragmentLightNum(3, 3);
    QmkFragLightSet(0xF0000);
    // This is the table DvQnSetShaderFlagTable received above, so both sides register profiles
    // from the same flag words.
    QmkSetShaderRegistDrawObj(ShaderFlagTblList[0]);
}

void QNFinishStandardShader()
{
    QNReleaseStandardShaderSource();
    DvQnShaderRelease();
    DvQnSetBuildShaderSynchMode(0);
}

void ShaderMgrSetDebugMenu()
{
#if PX_DEBUG
    DebugMenuAddCommand("Debug|ShaderTable", "Output QNStdShaderList", [](void*) { DebugMenu_OutPutShaderList(); },
                        nullptr);
#endif
}

void ShaderMgrInit()
{
    QNInitStandardShader();
    BuildAllPrimitiveShaders();
}

void ShaderMgrExec()
{
    // The test keeps a frame with nothing waiting down to a single query.
    if (qnGetUnbuildShaderProfileNumberGL() > 0) DvQnBuildStandardShader();
}

void ShaderMgrFinish()
{
    QNFinishStandardShader();
    ReleaseAllPrimitiveShaders();
#if PX_DEBUG
    DebugMenuDelete("Debug|ShaderTable", nullptr);
#endif
}

// ---- [initial build] --------------------------------------------------------------
void InitialShaderBuild()
{
    DvQnBuildStandardShader();
    // Clearing the count makes InitialShaderBuildExecServer go through its list again.
    _initialShaderBuildWork.count = 0;
    _initialShaderBuildWork.drawBlink = 0;
    _initialShaderBuildWork.numPerFrame = 1;
}

// Ready means that at least one name has been counted, which is the whole list while it has one
// entry.
PxBool IsInitialShaderBuildReady() { return _initialShaderBuildWork.count > 0; }

PxBool InitialShaderBuildExecServer()
{
    InitialShaderBuildWork& w = _initialShaderBuildWork;
    if (w.count <= 0) {
        // The minimum stops the loop at the end of the table. With count 0, one name per step and
        // a list of one, end is 1: entry 0 is registered and count becomes 1. The next call skips
        // this block and just returns ready.
        const PxSint32 end = std::min(w.count + w.numPerFrame, initialShaderListNum);
        for (PxSint32 i = w.count; i < end; ++i) {
            qnRegistShaderNameGL(initialShaderListTable[i]);
            ++w.count;
        }
        // Building right after registering gets the new name compiled in this same call, before
        // the log below lists the profiles.
        const PxSint32 r = DvQnBuildStandardShader();
        const QNS_SHADER_NAME* names = qnGetShaderNameListGL();
        PxLogPrint("Initial shader build: %d standard-shader profiles built (result %d)",
                   int(qngBuildShaderCurrentNum), int(r));
        for (PxSint32 i = 0; names && i < qngBuildShaderCurrentNum; ++i)
            PxLogPrint("  profile 0x%016llx%016llx", static_cast<unsigned long long>(names[i].high),
                       static_cast<unsigned long long>(names[i].low));
    }
    return IsInitialShaderBuildReady();
}

void InitialShaderBuildGetStatus(tagSHADER_INITIAL_BUILD_STATUS* status)
{
    if (!status) return;
    status->m_IsReady = IsInitialShaderBuildReady();
    status->m_Progress = PxFloat32(_initialShaderBuildWork.count);
}

void InitialShaderBuildDraw()
{
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    const PxSint32 cx = PxSint32(w / 2), cy = PxSint32(h / 2);
    const PxBool ready = IsInitialShaderBuildReady();
    DvDPrintSetWidth(8);
    DvDPrintSetHeight(8);
    DvDPrintSetColor(0xFFFFFFFFu);
    ZtPrint(cx - 104, cy, "Building Initial Shader");
    // Ten marks form the progress bar. With a count of 0 the test holds only for i = 0, giving one
    // "O" and nine dots; once ready, all ten are "O".
    for (PxSint32 i = 0; i < 10; ++i)
        ZtPrint(cx + 16 * i - 80, cy + 24, "%s", ready || _initialShaderBuildWork.count * 10 >= i ? "O" : ".");
    if (!ready) {
        // The mark changes with each draw, so its blinking speed follows the frame rate. It sits
        // 16 pixels left of the title.
        _initialShaderBuildWork.drawBlink = (_initialShaderBuildWork.drawBlink + 1) & 1;
        ZtPrint(cx - 120, cy, "%s", _initialShaderBuildWork.drawBlink ? "*" : ".");
    }
}

// ---- [file programs] --------------------------------------------------------------
namespace {
// Log of a shader or program object to standard error.
void WriteInfoLog(GLhandleARB obj, bool asPrint)
{
    GLint len = 0;
    glGetObjectParameterivARB(obj, GL_OBJECT_INFO_LOG_LENGTH_ARB, &len);
    // The length GL reports includes the closing zero, so a buffer of len bytes holds the complete
    // string and 0 means there is no log.
    if (len <= 0) return;
    char* log = static_cast<char*>(PxHeapAlloc(size_t(len)));
    if (!log) return;
    glGetInfoLogARB(obj, len, nullptr, log);
    // The log is passed as an argument and not as the format, because driver text may contain
    // percent signs.
    if (asPrint) PxErrorPrint("%s", log);
    else std::fputs(log, stderr);
    PxHeapFree(log);
}

// Returns whether the compile succeeded. On failure the message is printed first, so that the
// driver's log on standard error has a heading.
bool CompileOne(GLhandleARB sh, const char* text, const char* message)
{
    const GLint length = GLint(std::strlen(text));
    glShaderSourceARB(sh, 1, &text, &length);
    glCompileShaderARB(sh);
    GLint ok = 0;
    glGetObjectParameterivARB(sh, GL_OBJECT_COMPILE_STATUS_ARB, &ok);
    if (!ok) {
        PxErrorPrint("%s", message);
        WriteInfoLog(sh, false);
    }
    return ok != 0;
}
}  // namespace

PxBool handShadersToOpenGL(PxUint32 program, const char* vertex, const char* fragment)
{
    const GLhandleARB vs = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    const GLhandleARB fs = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
    const bool vok = CompileOne(vs, vertex, "--Error VERT COMPILE ---");
    // The fragment shader is compiled even when the vertex shader failed, so one run reports the
    // errors of both.
    const bool fok = CompileOne(fs, fragment, "--Error FRAG COMPILE ---");
    if (!vok || !fok) {
#if PX_DEBUG
        // The trap exists only in debug builds. Elsewhere the link is still tried, and the compile
        // failure reaches the caller through the return value.
        _pxErrorTrapStop("graphics/shadermgr", 606);
#endif
    }
    glAttachObjectARB(program, vs);
    glAttachObjectARB(program, fs);
    glLinkProgramARB(program);
    GLint linked = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    // GL keeps an error until it is read, so one raised before the link and not yet fetched is
    // reported here as well.
    if (const GLenum err = glGetError(); err != GL_NO_ERROR) PxErrorPrint("glLinkErr:%0x", unsigned(err));
    if (!linked) WriteInfoLog(program, true);
    // GL merely marks an attached shader for deletion, so both are detached first and the deletes
    // below free them. A linked program keeps its executable without them.
    glDetachObjectARB(program, vs);
    glDetachObjectARB(program, fs);
    glDeleteObjectARB(vs);
    glDeleteObjectARB(fs);
    return vok && fok && linked ? PX_TRUE : PX_FALSE;
}

PxUint32 SetShadersFromFile(const char* name, const char* extrastrings)
{
    char vname[kNameBuf], fname[kNameBuf];
    std::snprintf(vname, sizeof vname, "%s.vert", name);
    std::snprintf(fname, sizeof fname, "%s.frag", name);
    PxErrorPrint("SHADER_PATH %s", ServerLetter(kSourceServer));
    std::string vtext, ftext;
    // An empty string counts as no extra text, as in the YUVCompose row of the primitive table.
    const char* extra = extrastrings && *extrastrings ? extrastrings : nullptr;
    if (!ReadShaderFile(vname, extra, &vtext) || !ReadShaderFile(fname, extra, &ftext)) {
        PxErrorPrint("SetShadersFromFile: cannot read %s%s or %s", ServerLetter(kSourceServer), vname, fname);
        return 0;
    }
    PxLogPrint("SHADER_SIZE %s:0x%x  %s:0x%x", vname, unsigned(vtext.size()), fname, unsigned(ftext.size()));
    // The program is created after both files have been read, so the early return above has no GL
    // object to release.
    GLhandleARB program = glCreateProgramObjectARB();
    if (!handShadersToOpenGL(PxUint32(program), vtext.c_str(), ftext.c_str())) {
        // A program that failed to compile or link is deleted here, leaving the caller with 0 and
        // nothing to clean up.
        glDeleteObjectARB(program);
        program = 0;
    }
    return PxUint32(program);
}

// ---- [primitive shaders] ----------------------------------------------------------
void BuildAllPrimitiveShaders()
{
    for (PxUint32 id = 0; id < kPrimitiveShaderNum; ++id) {
        const FILTER_SHADER_DEF& d = PrimitiveShaderBuildNameTbl[id];
        DvPrimitiveShader& s = PrimitiveShaders[id];
        const GLhandleARB p = SetShadersFromFile(d.filename, d.optionstr);
        s._shader_program_no = PxSint32(p);
        // When the program is 0 its locations become -1, which the GL uniform calls ignore
        // silently. A name the linker dropped as unused gives -1 too.
        s._uniform_location_texture = p ? glGetUniformLocationARB(p, d.texstr) : -1;
        s._num_argi = d.num_argi;
        s._num_argf = d.num_argf;
        // Slots beyond the counts are not written, so users must go by _num_argi and _num_argf.
        for (PxSint32 j = 0; j < d.num_argi; ++j)
            s._uniform_location_argi[j] = p ? glGetUniformLocationARB(p, d.iustr[j]) : -1;
        for (PxSint32 j = 0; j < d.num_argf; ++j)
            s._uniform_location_argf[j] = p ? glGetUniformLocationARB(p, d.fustr[j]) : -1;
    }
}

void ReleaseAllPrimitiveShaders()
{
    // GL puts off deleting a program that is in use, so it is unbound first. A current GL context
    // is needed here.
    glUseProgramObjectARB(0);
    for (DvPrimitiveShader& s : PrimitiveShaders) {
        if (s._shader_program_no > 0) glDeleteObjectARB(GLhandleARB(s._shader_program_no));
        // Zero marks the entry as released, so a second call does not delete the same program
        // again.
        s._shader_program_no = 0;
    }
}

DvPrimitiveShader* GetPrimitiveShader(PxUint32 shader_id)
{
    // The id is unsigned, so a negative value turns into a large one and gives null. A non-null
    // result does not mean the program was built: _shader_program_no is 0 after a failure.
    return shader_id < kPrimitiveShaderNum ? &PrimitiveShaders[shader_id] : nullptr;
}

// ---- [debug] ----------------------------------------------------------------------
PxSint32 DebugMenu_OutPutShaderList()
{
    const Sint32 n = qnGetCurrentShaderProfileNumberGL();
    const QNS_SHADER_NAME* names = qnGetShaderNameListGL();
    const std::string path = std::string(GetModuleDir()) + "shader/qnstdshaderlist128.i";
    FILE* f = PxFileCreateRegular(path.c_str());   // a pipe in its place would hold the game thread
    if (!f) return 0;
    std::fprintf(f, "QNA_SHADERNUM(%d)\n", int(n));
    // The low word is written first here, while the log in InitialShaderBuildExecServer prints the
    // high word first; swap the halves when comparing the two.
    for (Sint32 i = 0; names && i < n; ++i)
        std::fprintf(f, "QNA_SHADERNAME(0x%016llx,0x%016llx)\n", static_cast<unsigned long long>(names[i].low),
                     static_cast<unsigned long long>(names[i].high));
    std::fclose(f);
    return 1;
}
