// Standard-shader manager: sources, profile registration and the two build
// paths (GLSL in process; ARB program files, made by the external compiler
// when there is one).
// Sections: [module state] [configuration] [sources] [registration]
//           [GLSL build] [precompiled build]
#include "DvQnShader.h"
#include "GL/qnGL.h"
#include "PxError.h"
#include "PxFile.h"
#include "PxHeap.h"
#include "QmkDataTransfer.h"
#include "QmkShaderSetting.h"
#include "ShaderCompiler.h"
#include "Shader/qnShader.h"
#include "System/qnSystemGL.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
constexpr size_t kNameSize = 260;              // 259 characters and the NUL
constexpr size_t kCommandSize = 4096;
constexpr size_t kMaxProgramFile = 16u << 20;  // an ARB program text is a few KiB
// A flag table ends at the first all-ones word, so a table without that word would be read past
// its end.
constexpr PxUint64 kDrawFlagEnd = ~0ull;
// The same bit as DV_DRAWFLAG_STDSHADER. Registration strips it for objects that are not skinned.
constexpr PxUint64 kDrawFlagVertexBlend = 1ull << 33;
constexpr Uint32 kObjectTypeSkinned = 0x10;
const char* const kQmkShaderDataName = "STD_SHADER_DATA_BUFF";

// ---- [module state] ---------------------------------------------------------------
struct BuildMode {
    // When set, registering an object only leaves its new profiles pending, and a later
    // DvQnExecBuild1Shader or DvQnPutMaterialBuildingShader builds them.
    PxBool bBuildShaderNotSynch = 0;
    PxBool bUsePreCompiledShader = 0;
    PxBool bBuildShaderCgc = 0;
};
// A source path is source/base plus suffix, by default "../shader/qnstdshader.vert", relative to
// the working directory. Compiled files put the shader name between base and suffix.
struct FileNames {
    char source[kNameSize] = "../shader";
    char compiled[kNameSize] = "../compiledshader";
    char base[kNameSize] = "qnstdshader";
    char vertexSuffix[kNameSize] = ".vert";
    char fragmentSuffix[kNameSize] = ".frag";
};
// Heap copies of both GLSL texts, each with a NUL that its size does not count, and a work buffer
// sized for the two. After a load either all three pointers are set or all are null.
struct Source {
    char*    vertex = nullptr;
    char*    fragment = nullptr;
    PxUint32 vertexSize = 0, fragmentSize = 0;
    char*    work = nullptr;
};

BuildMode          s_mode;
FileNames          s_names;
Source             s_source;
// The memory the library's shader registry lives in. It is owned here and must outlast the
// registry, so the library releases its shaders before this is freed.
void*              s_manageBuffer = nullptr;
// Borrowed, not copied: the caller's table must stay alive for as long as objects are registered.
const PxUint64*    s_flagTable = nullptr;
HarwStdShaderData* s_qmkData = nullptr;
char               s_compiler[kNameSize] = "cgc";

// Null keeps the name already in dst, so a caller can change some names and leave the others.
// Longer names are cut to 259 characters.
void CopyName(char* dst, const char* src)
{
    if (!src) return;
    std::snprintf(dst, kNameSize, "%s", src);
}

// A file name part that must stay inside its directory.
bool IsPlainName(const char* s, bool mayBeEmpty)
{
    if (!*s) return mayBeEmpty;
    // "a/b", ".." and "." are refused, while a name such as "a..b" passes because only the whole
    // string is compared with the dots.
    return !std::strchr(s, '/') && std::strcmp(s, "..") != 0 && std::strcmp(s, ".") != 0;
}
}  // namespace

// ---- [configuration] --------------------------------------------------------------
PxSint32 DvQnShaderConfigure(const QNS_SHADER_CONFIG* config, PxSint32 count)
{
    if (s_manageBuffer) {
        // The library lets go of its shaders while their registry memory still exists; freeing the
        // buffer first would leave it working on freed memory.
        qnReleaseShaderGL();
        PxHeapFree(s_manageBuffer);
        s_manageBuffer = nullptr;
    }
    s_manageBuffer = PxHeapAlloc(qnCalcShaderManageBufferSizeGL(count));
    if (s_manageBuffer) qnConfigureShaderGL(config, s_manageBuffer, count);
    return 0;
}

PxSint32 DvQnShaderRelease()
{
    qnReleaseShaderGL();
    qnClearShaderProfilesGL();
    if (s_manageBuffer) PxHeapFree(s_manageBuffer);
    s_manageBuffer = nullptr;
    // Nothing may read the registry once its buffer is gone.
    qngShaderManager = nullptr;
    qngShaderSearchTable = nullptr;
    qngShaderMaxNum = qngShaderCurrentNum = qngBuildShaderCurrentNum = 0;
    return 0;
}

PxBool DvQnSetShaderFlagTable(const PxUint64* table)
{
    // Null is refused and the table set before stays in force.
    if (!table) return PX_FALSE;
    s_flagTable = table;
    return PX_TRUE;
}
const PxUint64* DvQnGetShaderFlagTable() { return s_flagTable; }

PxBool DvQnSetBuildShaderSynchMode(PxBool notSynch)
{
    s_mode.bBuildShaderNotSynch = notSynch ? 1 : 0;
    // The setting is passed on as well, so the Qmk side and this manager follow the same mode.
    QmkSetBuildShaderSynchMode(notSynch ? 1 : 0);
    return PX_TRUE;
}
PxBool DvQnGetBuildShaderSynchMode() { return s_mode.bBuildShaderNotSynch; }
void   DvQnSetUsePreCompiledShader(PxBool flag) { s_mode.bUsePreCompiledShader = flag ? 1 : 0; }
PxBool DvQnGetUsePreCompiledShader() { return s_mode.bUsePreCompiledShader; }
void   DvQnSetBuildShaderCgc(PxBool flag) { s_mode.bBuildShaderCgc = flag ? 1 : 0; }
PxBool DvQnGetBuildShaderCgc() { return s_mode.bBuildShaderCgc; }

void DvQnSetCgcFileName(const char* sourceDir, const char* compiledDir, const char* baseName,
                        const char* vertexSuffix, const char* fragmentSuffix)
{
    CopyName(s_names.source, sourceDir);
    CopyName(s_names.compiled, compiledDir);
    CopyName(s_names.base, baseName);
    CopyName(s_names.vertexSuffix, vertexSuffix);
    CopyName(s_names.fragmentSuffix, fragmentSuffix);
}

void DvQnSetShaderNameAutoRegist(PxBool flag) { qnaSetShaderNameAutoRegist(flag ? QNE_TRUE : QNE_FALSE); }

void DvQnSetShaderCompiler(const char* name)
{
    // Unlike the file names, a null here empties the compiler name instead of keeping the old one.
    if (name) CopyName(s_compiler, name);
    else s_compiler[0] = '\0';
}
const char* DvQnGetShaderCompiler() { return s_compiler; }

// ---- [sources] --------------------------------------------------------------------
PxSint32 DvQnReleaseStandardShaderSource()
{
    // The library drops the preset source before the buffers it points to are freed.
    qnaReleaseShaderSource();
    if (s_source.vertex) PxHeapFree(s_source.vertex);
    if (s_source.fragment) PxHeapFree(s_source.fragment);
    if (s_source.work) PxHeapFree(s_source.work);
    s_source = Source{};
    return 0;
}

PxSint32 DvQnLoadStandardShaderSource(const char* vertex, PxUint32 vertexSize, const char* fragment,
                                      PxUint32 fragmentSize)
{
    // The old source goes first, whatever the arguments are, so a call with a null text simply
    // unloads.
    DvQnReleaseStandardShaderSource();
    if (!vertex || !fragment) return 0;
    s_source.vertex = static_cast<char*>(PxHeapAlloc(vertexSize + 1));
    s_source.fragment = static_cast<char*>(PxHeapAlloc(fragmentSize + 1));
    s_source.work = static_cast<char*>(PxHeapAlloc(qnCalcBuildShaderWorkBufferSizeGL(vertexSize, fragmentSize)));
    // The three allocations are checked together; the release frees those that succeeded and skips
    // the null ones.
    if (!s_source.vertex || !s_source.fragment || !s_source.work) {
        PxErrorPrint("DvQnLoadStandardShaderSource: no memory for the shader source");
        DvQnReleaseStandardShaderSource();
        return 0;
    }
    std::memcpy(s_source.vertex, vertex, vertexSize);
    s_source.vertex[vertexSize] = '\0';
    std::memcpy(s_source.fragment, fragment, fragmentSize);
    s_source.fragment[fragmentSize] = '\0';
    s_source.vertexSize = vertexSize;
    s_source.fragmentSize = fragmentSize;
    // The library is given the copies, not the caller's texts, so the caller may free its own
    // buffers after this call. The copies must stay until qnaReleaseShaderSource.
    qnaSetShaderSource(s_source.work, s_source.vertex, s_source.fragment, Sint32(vertexSize), Sint32(fragmentSize));
    return 0;
}

PxBool DvQnSetQmkShaderSource()
{
    // Needs an earlier successful DvQnLoadStandardShaderSource; without one nothing is attached
    // and an existing attachment is left alone.
    if (!s_source.work || !s_source.vertex || !s_source.fragment) return PX_FALSE;
    DvQnReleaseQmkShaderSource();
    // The block holds the pointers of s_source, not copies of the texts, so it is valid only while
    // that source stays loaded.
    s_qmkData = new HarwStdShaderData{s_source.work, s_source.vertex, s_source.fragment, s_source.vertexSize,
                                      s_source.fragmentSize};
    QmkTransferAttachData(s_qmkData, kQmkShaderDataName, 0, 0);
    return PX_TRUE;
}

void DvQnReleaseQmkShaderSource()
{
    // Detached by name before the delete, so that the transfer side no longer holds the block when
    // it is freed. Deleting a null block does nothing.
    QmkTransferDetachData(kQmkShaderDataName);
    delete s_qmkData;
    s_qmkData = nullptr;
}

// ---- [registration] ---------------------------------------------------------------
PxBool DvQnRegistObjectShaderProfile(const QNS_OBJECT* object)
{
    // No object or no flag table counts as success with nothing registered.
    if (!object || !s_flagTable) return PX_TRUE;
    const Sint32 before = qnGetCurrentShaderProfileNumberGL();
    const bool skinned = (Uint32(object->fType) & kObjectTypeSkinned) != 0;
    for (const PxUint64* w = s_flagTable; *w != kDrawFlagEnd; ++w) {
        // Without skinning the vertex-blend bit makes no difference, so it is cleared: 0x2000F0000
        // becomes 0xF0000. Table entries that differ only in that bit then ask for the same
        // profile.
        const PxUint64 flag = skinned ? *w : (*w & ~kDrawFlagVertexBlend);
        qnRegistObjectShaderProfilesGL(object, QNF_DRAWOBJ(flag));
    }
    // The build runs only if the loop changed the number of profiles, so registering an object
    // whose profiles are all known costs no build.
    if (!s_mode.bBuildShaderNotSynch && qnGetCurrentShaderProfileNumberGL() != before) DvQnBuildStandardShader();
    return PX_TRUE;
}

// ---- [GLSL build] -----------------------------------------------------------------
namespace {
void PrintInfoLog(GLhandleARB obj)
{
    if (!obj) return;
    GLint len = 0;
    glGetObjectParameterivARB(obj, GL_OBJECT_INFO_LOG_LENGTH_ARB, &len);
    // One byte more than the reported length, so the buffer ends in a NUL even when the log is
    // empty and %s has something to print.
    std::vector<char> log(size_t(len > 0 ? len : 0) + 1, '\0');
    if (len > 0) glGetInfoLogARB(obj, len, nullptr, log.data());
    PxErrorPrint("%s", log.data());
}

// The failure report of a GLSL build: message, the failing object's log, and
// every pending profile dropped, so the next frame does not fail again.
PxSint32 GlslResult(PxSint32 r)
{
    // Only negative results are failures: -1 is the vertex shader, -2 the fragment shader, and the
    // other negative values are reported as a link error.
    if (r >= 0) return r;
    if (r == -1) {
        PxErrorPrint("Compile error in vertex shader.");
        PrintInfoLog(qnGetErrorVertexShaderObjectGL());
    } else if (r == -2) {
        PxErrorPrint("Compile error in fragment shader.");
        PrintInfoLog(qnGetErrorFragmentShaderObjectGL());
    } else {
        PxErrorPrint("Link error in shader program.");
        PrintInfoLog(qnGetErrorShaderProgramObjectGL());
    }
    qnClearShaderProfilesGL();
    return r;
}

PxSint32 BuildAllFromSource()
{
    return GlslResult(
        qnBuildShaderGL(s_source.work, s_source.vertex, s_source.vertexSize, s_source.fragment, s_source.fragmentSize));
}

PxSint32 BuildOneFromSource()
{
    return GlslResult(qnBuild1ShaderGL(s_source.work, s_source.vertex, s_source.vertexSize, s_source.fragment,
                                       s_source.fragmentSize));
}
}  // namespace

PxSint32 DvQnBuildStandardShader()
{
    // Both paths work through all pending profiles. The precompiled one is told not to recompile,
    // so program files already on disk are used as they are.
    if (s_mode.bUsePreCompiledShader) return DvQnBuildShaderCgc(PX_FALSE, PX_TRUE);
    return BuildAllFromSource();
}

PxSint32 DvQnExecBuild1Shader()
{
    // With nothing pending this returns before any GL call. Otherwise one profile is built per
    // call, which spreads the cost over several frames.
    if (qnGetUnbuildShaderProfileNumberGL() <= 0) return 0;
    if (s_mode.bUsePreCompiledShader) return DvQnBuildShaderCgc(PX_FALSE, PX_FALSE);
    return BuildOneFromSource();
}

QNE_BOOL DvQnPutMaterialBuildingShader(QNS_DRAWCALLBACK_VAL* val)
{
    // The material is put first, and its result is returned whether or not a build follows. The
    // work below runs only when profiles are still pending afterwards.
    const QNE_BOOL done = qnPutMaterialCore(val);
    if (qnGetUnbuildShaderProfileNumberGL() <= 0) return done;
    // The precompiled build switches blending on and sets the blend function; these two attribute
    // groups bring the caller's blend state back.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    DvQnBuildStandardShader();
    glPopAttrib();
    // The build may have changed the bound program, so the library's memory of the last shader is
    // dropped. Otherwise the bind below could take the shader for already bound and skip it.
    qnResetPreShaderNameGL();
    qnBindShaderGL(val);
    return done;
}

// ---- [precompiled build] ----------------------------------------------------------
PxBool DvQnMakeCompiledShaderFileName(char* out, size_t size, const QNS_SHADER_NAME& name, PxBool fragment)
{
    // The 128-bit name is split into four words and printed highest first. With the default names,
    // high 1 and low 2 give "../compiledshader/qnstdshader_00000000000000010000000000000002.vert".
    const Uint32 w0 = Uint32(name.low), w1 = Uint32(name.low >> 32);
    const Uint32 w2 = Uint32(name.high), w3 = Uint32(name.high >> 32);
    const int n = std::snprintf(out, size, "%s/%s_%08x%08x%08x%08x%s", s_names.compiled, s_names.base, w3, w2, w1,
                                w0, fragment ? s_names.fragmentSuffix : s_names.vertexSuffix);
    // snprintf returns the length it needed, so a value equal to size already means the last
    // character was lost to the NUL. A cut name could match another profile's file and is refused.
    return n >= 0 && size_t(n) < size;
}

void DvQnFetchShader(const QNS_SHADER_PROFILE*)
{
    // An empty begin/end pair sends no vertices, so nothing appears on screen. The programs must
    // be enabled before the call, because the pair runs under whatever state is current.
    glBegin(GL_POLYGON);
    glEnd();
}

namespace {
enum class Stage { Vertex, Fragment };

// A failure of the precompiled path: the debug configuration stops with the
// message; release goes on with -1.
PxSint32 Fail(const char* message)
{
#if PX_DEBUG
    PxErrorPrint("%s", message);
    PxErrorPrint("Assertion failed.");
    PX_TRAP();
#else
    (void)message;
#endif
    // Callers store this as their result and leave the build loop.
    return -1;
}

// A std::string keeps a NUL after its text: the driver may run strlen over a
// program text although it is handed the length. Only a regular file that
// reads to its end counts as there.
bool ReadWholeFile(const char* path, std::string* text)
{
    FILE* f = PxFileOpenRegular(path);
    if (!f) return false;
    text->clear();
    char chunk[32 * 1024];
    size_t got = 0;
    bool ok = true;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Checked before the append, so the text never grows beyond 16 MiB. On failure it may hold
        // the part read so far, so it is of use only when the function returns true.
        if (text->size() + got > kMaxProgramFile) {
            ok = false;
            break;
        }
        text->append(chunk, got);
    }
    // fread returns 0 both at the end of the file and on an error; only this check tells them
    // apart. An empty file reads successfully as an empty text.
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    return ok;
}

// The compiler's argument vector: the library writes the command line with
// markers for every name, the line is split at its spaces (the define list
// holds none inside a word), and the markers become whole arguments, so a
// name with spaces or shell characters stays one argument.
bool MakeCompilerArgs(Stage stage, const QNS_SHADER_PROFILE& profile, const char* compiler, const char* out,
                      const char* src, std::vector<std::string>* args)
{
    // The leading control byte keeps a marker from matching an ordinary option. The literals are
    // split because "\x01C" would be read as one hex escape that takes in the C.
    static const char kCompiler[] = "\x01" "C", kOut[] = "\x01" "O", kSrc[] = "\x01" "S", kInc[] = "\x01" "I";
    char line[kCommandSize];
    const Uint32 len = stage == Stage::Vertex
                           ? qnMakeCompileVertexShaderCommandForCgcWithPathGL(line, sizeof line, &profile, kOut, kSrc,
                                                                              kInc, kCompiler)
                           : qnMakeCompileFragmentShaderCommandForCgcWithPathGL(line, sizeof line, &profile, kOut,
                                                                                kSrc, kInc, kCompiler);
    // A length that reaches the buffer size means the command was cut, and running it could drop
    // defines or file names.
    if (len >= sizeof line) return false;
    args->clear();
    // The include marker arrives joined to its option as one word, so it is compared and replaced
    // together with the -I.
    const std::string incArg = std::string("-I") + kInc;
    for (const char* p = line; *p;) {
        while (*p == ' ') ++p;
        const char* e = p;
        while (*e && *e != ' ') ++e;
        // Reached with an empty word only when spaces end the line; without the break an empty
        // argument would be added.
        if (e == p) break;
        const std::string word(p, e);
        if (word == kCompiler) args->push_back(compiler);
        else if (word == kOut) args->push_back(out);
        else if (word == kSrc) args->push_back(src);
        else if (word == incArg) args->push_back(std::string("-I") + s_names.source);
        else args->push_back(word);
        p = e;
    }
    args->push_back("-nowarn=7506,7529");
#if PX_DEBUG
    if (stage == Stage::Vertex) {
        args->push_back("-po");
        args->push_back("MaxLocalParams=256");
    }
#endif
    return true;
}

bool RunCompiler(Stage stage, const QNS_SHADER_PROFILE& profile, const char* compiler, const char* out,
                 const char* src)
{
    std::vector<std::string> args;
    if (!MakeCompilerArgs(stage, profile, compiler, out, src, &args)) return false;
    // The pointers borrow from args, so they are taken only once that list is complete, as a
    // growing vector may move its strings. The final null ends the argument vector.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // Only exit status 0 counts as success. The output file is not checked here; the caller finds
    // out by reading it.
    return ShaderCompilerRun(compiler, argv.data()) == 0;
}

// Loads one ARB program text; 0 when GL rejects it (error string printed in
// the debug configuration).
GLuint LoadProgram(Stage stage, const std::string& text, bool* rejected)
{
    // The target has to match the stage, since the same value is used for binding and for loading
    // the text.
    const GLenum target = stage == Stage::Vertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
    GLuint prog = 0;
    glGenProgramsARB(1, &prog);
    glBindProgramARB(target, prog);
    glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.c_str());
    // GL reports -1 when the text was accepted and otherwise the offset of the error.
    GLint pos = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &pos);
    *rejected = pos != -1;
    if (*rejected) {
        const GLubyte* err = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
        // A rejected text leaves a GL error behind; the queue is emptied so that a later
        // glGetError elsewhere does not report it.
        while (glGetError() != GL_NO_ERROR) {}
#if PX_DEBUG
        PxErrorPrint("%s", err ? reinterpret_cast<const char*>(err) : "");
        PxErrorPrint("Assertion failed.");
        PX_TRAP();
#else
        (void)err;
#endif
    }
    // The program name is returned even when rejected is set, so the caller decides whether to
    // delete it or use it.
    return prog;
}

struct Paths {
    char vertexSource[kNameSize], fragmentSource[kNameSize];
    bool ok;
};

Paths SourcePaths()
{
    Paths p{};
    const int a = std::snprintf(p.vertexSource, kNameSize, "%s/%s%s", s_names.source, s_names.base,
                                s_names.vertexSuffix);
    const int b = std::snprintf(p.fragmentSource, kNameSize, "%s/%s%s", s_names.source, s_names.base,
                                s_names.fragmentSuffix);
    // Both paths must be complete. A cut path clears ok, which rules the external compiler out but
    // not the program files or the GLSL source.
    p.ok = a > 0 && size_t(a) < kNameSize && b > 0 && size_t(b) < kNameSize;
    return p;
}
}  // namespace

PxBool DvQnGlslCacheMatches(const QNS_SHADER_PROFILE& profile, const char* vertex, size_t vertexSize,
                            const char* fragment, size_t fragmentSize)
{
    // The sizes are checked first because the comparisons read a full header from each text.
    if (!vertex || !fragment || vertexSize < qnsShaderHeaderSize || fragmentSize < qnsShaderHeaderSize) return PX_FALSE;
    std::vector<char> header(qnsShaderHeaderSize + 1, 0);
    // The expected header is generated from the profile and compared byte for byte, so a file made
    // for another profile, or with a different header text, does not match.
    qnMakeStdShaderHeaderGL(header.data(), &profile);
    return std::memcmp(vertex, header.data(), qnsShaderHeaderSize) == 0 &&
           std::memcmp(fragment, header.data(), qnsShaderHeaderSize) == 0;
}

namespace {
bool IsGlslCache(const std::string& text)
{
    // ARB program texts start with "!!ARB", as in "!!ARBvp1.0". Other texts at least one header
    // long are taken as the GLSL cache form; shorter ones go on to the ARB loader.
    return text.size() >= qnsShaderHeaderSize && std::strncmp(text.data(), "!!ARB", 5) != 0;
}

// Both cache files must begin with the header of the profile they are named
// after; then the bodies build the profile, else the source does.
PxSint32 BuildFromGlslCache(const QNS_SHADER_PROFILE& profile, const std::string& vertex, const char* fpath)
{
    std::string fragment;
    // The order matters: the fragment file is read, then its form is checked, and only then are
    // both headers compared.
    const bool match = ReadWholeFile(fpath, &fragment) && IsGlslCache(fragment) &&
                       DvQnGlslCacheMatches(profile, vertex.data(), vertex.size(), fragment.data(), fragment.size());
    if (!match) return BuildOneFromSource();
    // The match guarantees at least a header's length in both texts, so these subtractions cannot
    // wrap; a file that is only a header gives a body of 0 bytes.
    const Uint32 vsize = Uint32(vertex.size() - qnsShaderHeaderSize);
    const Uint32 fsize = Uint32(fragment.size() - qnsShaderHeaderSize);
    std::vector<char> work(qnCalcBuildShaderWorkBufferSizeGL(vsize, fsize), 0);
    const Sint32 before = qnGetUnbuildShaderProfileNumberGL();
    // The preset standard source would take the place of the cache's texts.
    const bool preset = qnaIsSetShaderSource() != 0;
    if (preset) qnaReleaseShaderSource();
    const Sint32 r = qnBuild1ShaderGL(work.data(), vertex.data() + qnsShaderHeaderSize, vsize,
                                      fragment.data() + qnsShaderHeaderSize, fsize);
    // The standard source is put back whatever the result was, because the fallback below and
    // later builds rely on it.
    if (preset) {
        qnaSetShaderSource(s_source.work, s_source.vertex, s_source.fragment, Sint32(s_source.vertexSize),
                           Sint32(s_source.fragmentSize));
    }
    // Success needs both a non-negative result and a smaller pending count. A failed cache build
    // prints nothing itself; the source build that follows reports its own errors.
    if (r < 0 || qnGetUnbuildShaderProfileNumberGL() >= before) return BuildOneFromSource();
    return 0;
}
}  // namespace

PxSint32 DvQnBuildShaderCgc(PxBool recompile, PxBool all)
{
    // Without ARB programs in the driver every profile comes from the GLSL source.
    if (!qngGLCaps.ARB_vertex_program || !qngGLCaps.ARB_fragment_program) {
        if (all) return BuildAllFromSource();
        return BuildOneFromSource();
    }
    const Paths src = SourcePaths();
    // A compiler runs only over names that stay inside their directories.
    char compiler[kNameSize] = "";
    // The tests run left to right and stop at the first failure, so the compiler name is resolved
    // only after the source paths have passed.
    bool haveCompiler = s_mode.bBuildShaderCgc && src.ok && IsPlainName(s_names.base, false) &&
                        IsPlainName(s_names.vertexSuffix, true) && IsPlainName(s_names.fragmentSuffix, true) &&
                        ShaderCompilerCheckPathArg(src.vertexSource) &&
                        ShaderCompilerCheckPathArg(src.fragmentSource) &&
                        ShaderCompilerResolve(s_compiler, compiler, sizeof compiler);
    // An existing directory is fine. If it cannot be made there is nowhere to write the output, so
    // the compiler is given up while existing files and the GLSL source still serve.
    if (haveCompiler && mkdir(s_names.compiled, 0755) != 0 && errno != EEXIST) haveCompiler = false;

    // This state is not restored here; DvQnPutMaterialBuildingShader saves and restores it around
    // its build.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The library keeps no dummy texture, so no texture unit is bound while fetching.
    PxSint32 result = 0;
    std::string text;
    // Each pass has to lower the pending count or leave the loop. A failed source build also ends
    // it, since GlslResult drops the pending profiles.
    while (qnGetUnbuildShaderProfileNumberGL() > 0) {
        QNS_SHADER_PROFILE profile;
        // The profile is only looked at here and stays pending until it is built or registered
        // further down.
        qnGetUnbuildShaderProfileOneGL(&profile);
        QNS_SHADER_NAME name;
        name = qnGetShaderNameGL(&profile);
        char vpath[kNameSize], fpath[kNameSize];
        const bool named = DvQnMakeCompiledShaderFileName(vpath, sizeof vpath, name, PX_FALSE) &&
                           DvQnMakeCompiledShaderFileName(fpath, sizeof fpath, name, PX_TRUE);

        // Vertex program.
        const bool wantCompile = haveCompiler && named && ShaderCompilerCheckPathArg(vpath) &&
                                 ShaderCompilerCheckPathArg(fpath);
        // With recompile set, a file on disk is ignored: the compiler writes it anew or, when
        // there is none, the profile is built from the GLSL source.
        bool haveFile = named && !recompile && ReadWholeFile(vpath, &text);
        if (haveFile && IsGlslCache(text)) {
            // Our own cache form: the profile's header and GLSL body, built in
            // process; one that does not match its name falls back to the source.
            result = BuildFromGlslCache(profile, text, fpath);
            if (result < 0 || !all) break;
            continue;
        }
        // Neither a file nor a compiler for this profile, so the GLSL source builds it; a path
        // that did not fit its buffer ends up here too.
        if (!haveFile && !wantCompile) {
            result = BuildOneFromSource();
            if (result < 0 || !all) break;
            continue;
        }
        if (!haveFile) {
            if (!RunCompiler(Stage::Vertex, profile, compiler, vpath, src.vertexSource)) {
                result = Fail("Compile error : vertex shader");
                break;
            }
            // The compiler writes to the same path the cache is read from, so a new program is
            // loaded exactly as it will be from disk next time.
            if (!ReadWholeFile(vpath, &text)) {
                result = Fail("Open file error : vertex shader");
                break;
            }
        }
        bool rejected = false;
        const GLuint vp = LoadProgram(Stage::Vertex, text, &rejected);
        if (rejected) {
            // Nothing has been registered yet, so the program is deleted here. The profile stays
            // pending when the loop ends.
            glDeleteProgramsARB(1, &vp);
            result = -1;
            break;
        }

        // Fragment program.
        haveFile = !recompile && ReadWholeFile(fpath, &text);
        // The name needs no second test: getting this far took a vertex file or a usable compiler,
        // and both require complete paths.
        if (!haveFile && !wantCompile) {
            // The GLSL source builds both stages itself, so the vertex program already loaded is
            // no longer needed and would leak.
            glDeleteProgramsARB(1, &vp);
            result = BuildOneFromSource();
            if (result < 0 || !all) break;
            continue;
        }
        if (!haveFile) {
            if (!RunCompiler(Stage::Fragment, profile, compiler, fpath, src.fragmentSource)) {
                glDeleteProgramsARB(1, &vp);
                result = Fail("Compile error : fragment shader");
                break;
            }
            if (!ReadWholeFile(fpath, &text)) {
                glDeleteProgramsARB(1, &vp);
                result = Fail("Open file error : fragment shader");
                break;
            }
        }
        // A rejected fragment program is still registered (release).
        const GLuint fp = LoadProgram(Stage::Fragment, text, &rejected);

        const QNS_COMPILED_SHADER_PROFILE cs = {QNE_SHADERTYPE_VP_FP, 0, vp, fp};
        // Taken just before registering, so the check after the fetch compares this one step: from
        // 3 pending profiles, 2 must remain.
        const Sint32 before = qnGetUnbuildShaderProfileNumberGL();
        qnRegistCompiledShaderProfileGL(&cs, &profile);
        // A GLSL program object in use takes precedence over ARB programs, so it is unbound first;
        // otherwise the fetch would not run the new pair.
        glUseProgramObjectARB(0);
        glEnable(GL_VERTEX_PROGRAM_ARB);
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        DvQnFetchShader(&profile);
        // Both targets are switched off again so that later fixed-function or GLSL drawing does
        // not run under these programs.
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        if (qnGetUnbuildShaderProfileNumberGL() >= before) {
            // Not entered: stop rather than loop over the same profile.
            result = -1;
            break;
        }
        // In single mode one registered profile ends the call, and the rest stay pending for the
        // next one.
        if (!all) break;
    }
    // A negative result leaves the loop at once, so when all profiles were asked for, a
    // non-negative value means none are left pending.
    return result;
}
