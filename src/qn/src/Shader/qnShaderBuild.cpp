// Building the registered profiles into GLSL programs, entering programs
// built elsewhere, the sorted table of built programs and its search.
// Sections: [sources] [registration of programs] [build] [release]
#include "Shader/qnShader_local.h"
#include "GL/qnGL.h"
#include "System/qnSystemGL.h"

#include <cstdio>
#include <cstring>

namespace {
// Pointers into a single caller-supplied work buffer, not separate allocations. A null
// pVtxShaderHead marks the set as empty.
struct PresetShader {
    char* pVtxShaderHead = nullptr;
    char* pVtxShaderSource = nullptr;
    char* pFragShaderHead = nullptr;
    char* pFragShaderSource = nullptr;
};
// When set, its text is used by qnBuildShaderGL in place of the sources passed as arguments.
PresetShader g_PresetShader;

// What the last build left for the error getters: at most one failed GL object, plus pointers to
// the text that was compiled. The text belongs to the work buffer and must not be freed through
// these pointers.
struct ErrorReport {
    GLhandleARB vertex = 0, fragment = 0, program = 0;
    char* vertexText = nullptr;
    char* fragmentText = nullptr;
};
ErrorReport s_error;

// Header, source, NUL; twice.
PresetShader LayOut(char* work, const char* vert, Uint32 vsize, const char* frag, Uint32 fsize)
{
    // The header areas are only reserved here and get their text per profile during the build. GL
    // reads from a head pointer through to the NUL, so a header must fill its whole area without a
    // NUL, or the source after it would be cut off.
    PresetShader p;
    p.pVtxShaderHead = work;
    p.pVtxShaderSource = work + qnsShaderHeaderSize;
    std::memcpy(p.pVtxShaderSource, vert, vsize);
    p.pVtxShaderSource[vsize] = '\0';
    // The fragment half starts right after the vertex NUL. With a header size H and a vertex
    // source of 100 bytes, it begins at offset H + 101.
    p.pFragShaderHead = p.pVtxShaderSource + vsize + 1;
    p.pFragShaderSource = p.pFragShaderHead + qnsShaderHeaderSize;
    std::memcpy(p.pFragShaderSource, frag, fsize);
    p.pFragShaderSource[fsize] = '\0';
    return p;
}
}  // namespace

// ---- [sources] -------------------------------------------------------------------
Uint32 qnCalcBuildShaderWorkBufferSizeGL(Uint32 vtxshadersize, Uint32 fragshadersize)
{
    // Matches LayOut byte for byte: two headers, both sources and two terminators. Change the two
    // together.
    return vtxshadersize + fragshadersize + 2 * qnsShaderHeaderSize + 2;
}

void qnaSetShaderSource(char* pWorkbuffer, const char* pVert, const char* pFrag, Sint32 vsize, Sint32 fsize)
{
    // Copies the sources, so the caller's strings are free afterwards, but the work buffer must
    // live until qnaReleaseShaderSource or a replacement. Negative sizes count as empty.
    g_PresetShader = LayOut(pWorkbuffer, pVert, Uint32(vsize < 0 ? 0 : vsize), pFrag, Uint32(fsize < 0 ? 0 : fsize));
}

// Only forgets the pointers; the buffer still belongs to the caller.
void qnaReleaseShaderSource() { g_PresetShader = PresetShader{}; }
Sint32 qnaIsSetShaderSource() { return g_PresetShader.pVtxShaderHead ? 1 : 0; }

// These getters are meant to be read after a failed build and before the next one, which clears
// the report as it starts. After a successful build the handles are 0 and the texts null.
Uint32 qnGetErrorVertexShaderObjectGL() { return s_error.vertex; }
Uint32 qnGetErrorFragmentShaderObjectGL() { return s_error.fragment; }
Uint32 qnGetErrorShaderProgramObjectGL() { return s_error.program; }
char* qnGetErrorVertexShaderSourceGL() { return s_error.vertexText; }
char* qnGetErrorFragmentShaderSourceGL() { return s_error.fragmentText; }

// ---- [registration of programs] --------------------------------------------------
Sint32 qnCompareShaderManager(const void* elem1, const void* elem2)
{
    // Takes elements as void pointers in the manner of qsort; only the names decide the order.
    return qnCompareShaderName(&static_cast<const QNS_SHADER_MANAGER*>(elem1)->Name,
                               &static_cast<const QNS_SHADER_MANAGER*>(elem2)->Name);
}

QNS_SHADER_MANAGER* qnSearchShaderManager(QNS_SHADER_NAME name)
{
    if (qngBuildShaderCurrentNum <= 0) return nullptr;
    // Binary search for the last entry not above the name. With five entries, mid is 2: if that
    // entry is greater, the search goes on in 0 to 1, otherwise in 2 to 4. The range never becomes
    // empty, so lo is a valid index at the end.
    Sint32 lo = 0, hi = qngBuildShaderCurrentNum;
    while (lo + 1 < hi) {
        const Sint32 mid = (lo + hi) / 2;
        if (qnCompareNameBytes(qngShaderSearchTable[mid], name) > 0) hi = mid;
        else lo = mid;
    }
    // The search table is a parallel copy of the names of the built entries. A mismatch means the
    // two arrays were not moved together, and the index could then lead to the wrong program.
    if (!qnNameEqual(qngShaderSearchTable[lo], qngShaderManager[lo].Name)) {
        qnShaderStop(nullptr);
        return nullptr;
    }
    // The search ends at a neighbor when the name is absent, so equality still has to be checked.
    return qnNameEqual(qngShaderSearchTable[lo], name) ? &qngShaderManager[lo] : nullptr;
}

namespace {
// A program borrowed by a fallback is shared by two entries: delete GL
// objects only when no other built entry still holds them.
bool SharedElsewhere(const QNS_SHADER_MANAGER* self, Uint32 QNS_SHADER_MANAGER::*field, Uint32 value)
{
    // Only built entries are scanned, as the pending ones have no GL objects yet. The member
    // pointer lets one loop serve all three handle fields.
    for (Sint32 i = 0; i < qngBuildShaderCurrentNum; ++i)
        if (&qngShaderManager[i] != self && qngShaderManager[i].*field == value) return true;
    return false;
}

void DeleteObjects(QNS_SHADER_MANAGER* m)
{
    // If two entries hold the same program, the first one released finds the other and just zeroes
    // its own handle. The second then finds no other holder and deletes the object.
    if (m->VertexProgram && !SharedElsewhere(m, &QNS_SHADER_MANAGER::VertexProgram, m->VertexProgram))
        glDeleteProgramsARB(1, &m->VertexProgram);
    if (m->FragmentProgram && !SharedElsewhere(m, &QNS_SHADER_MANAGER::FragmentProgram, m->FragmentProgram))
        glDeleteProgramsARB(1, &m->FragmentProgram);
    if (m->ProgramObject && !SharedElsewhere(m, &QNS_SHADER_MANAGER::ProgramObject, m->ProgramObject))
        glDeleteObjectARB(m->ProgramObject);
    // Clearing the handles is what lets a later SharedElsewhere call see that this entry has let
    // go.
    m->VertexProgram = m->FragmentProgram = m->ProgramObject = 0;
}

void LookUpUniforms(QNS_SHADER_MANAGER* m)
{
    // The program must be linked already. Names that are not active in it come back as -1, which
    // GL ignores in the uniform calls.
    const GLhandleARB p = m->ProgramObject;
// Expands to one lookup per entry of the uniform list, so a new uniform is added in that list and
// not here.
#define QN_SHADER_UNIFORM_LOOKUP(field, name) m->field = glGetUniformLocationARB(p, name);
    QN_SHADER_UNIFORM_LIST(QN_SHADER_UNIFORM_LOOKUP)
#undef QN_SHADER_UNIFORM_LOOKUP
}
}  // namespace

void qnRegistCompiledShaderProfileGL(const QNS_COMPILED_SHADER_PROFILE* cs, const QNS_SHADER_PROFILE* profile)
{
    QNS_SHADER_NAME name;
    if (!qngShaderManager || !qnPackShaderName(profile, &name)) return;
    // Pending entries are searched first, then the built ones, and only then is the name newly
    // registered. An existing name is thus reused rather than entered twice.
    Sint32 found = -1;
    for (Sint32 i = qngBuildShaderCurrentNum; i < qngShaderCurrentNum && found < 0; ++i)
        if (qnNameEqual(qngShaderManager[i].Name, name)) found = i;
    for (Sint32 i = 0; i < qngBuildShaderCurrentNum && found < 0; ++i)
        if (qnNameEqual(qngShaderManager[i].Name, name)) found = i;
    if (found < 0) found = qnRegistShaderNameGL(name);
    if (found < 0) return;   // full: the caller keeps its handles

    QNS_SHADER_MANAGER* entry;
    // The name is already built: its slot and sort position stay, and only the old GL objects are
    // replaced.
    if (found < qngBuildShaderCurrentNum) {
        entry = &qngShaderManager[found];
        DeleteObjects(entry);
    } else {
        // Into the sorted built part: the boundary entry takes the found slot,
        // then entries not below the new name move up one.
        const Sint32 b = qngBuildShaderCurrentNum;
        // Keeps the pending entry at the boundary from being overwritten as the built part grows
        // by one. With built A, C, F, pending X, D and D being entered, X moves to slot 4, F to
        // slot 3, and D lands in slot 2.
        qngShaderManager[found] = qngShaderManager[b];
        Sint32 i = b;
        // Manager array and search table must shift in step, since the search uses an index from
        // one to reach into the other.
        while (i > 0 && qnCompareNameBytes(qngShaderManager[i - 1].Name, name) >= 0) {
            qngShaderManager[i] = qngShaderManager[i - 1];
            qngShaderSearchTable[i] = qngShaderSearchTable[i - 1];
            --i;
        }
        qngShaderManager[i] = QNS_SHADER_MANAGER{};
        qngShaderManager[i].Name = name;
        qngShaderSearchTable[i] = name;
        ++qngBuildShaderCurrentNum;
        entry = &qngShaderManager[i];
        // Entries moved: the bound entry must be searched again.
        qngCurrentShaderManager = nullptr;
        qnResetPreShaderNameGL();
    }
    // Resets the whole entry so no handle or uniform location of an earlier program survives; the
    // name is kept because the sort order depends on it.
    const QNS_SHADER_NAME keep = entry->Name;
    *entry = QNS_SHADER_MANAGER{};
    entry->Name = keep;
    switch (cs->ShaderType) {
    case QNE_SHADERTYPE_VP_FP:
        entry->ShaderType = QNE_SHADERTYPE_VP_FP;
        entry->VertexProgram = cs->VertexProgram;
        entry->FragmentProgram = cs->FragmentProgram;
        break;
    case QNE_SHADERTYPE_GLSL:
        entry->ShaderType = QNE_SHADERTYPE_GLSL;
        // The entry takes over the handle, and DeleteObjects will later delete it unless another
        // built entry shares it.
        entry->ProgramObject = cs->ProgramObject;
        LookUpUniforms(entry);
        break;
    default: entry->ShaderType = QNE_SHADERTYPE_NONE; break;
    }
}

// ---- [build] ---------------------------------------------------------------------
namespace {
void PrintInfoLog(GLhandleARB obj)
{
    GLint len = 0;
    glGetObjectParameterivARB(obj, GL_OBJECT_INFO_LOG_LENGTH_ARB, &len);
    if (len > 0) {
        // Logs longer than the buffer are cut by GL. The returned length leaves out the NUL and is
        // what gets written.
        char log[4096];
        GLsizei got = 0;
        glGetInfoLogARB(obj, sizeof log, &got, log);
        std::fwrite(log, 1, size_t(got), stderr);
    }
    std::fputc('\n', stderr);
}

void PrintProfile(const QNS_SHADER_PROFILE& p)
{
    std::printf("--- shader profile ---\n");
    // Values are converted to int so that one format serves all field types.
    auto line = [](const char* name, Sint32 v) { std::printf("SHADER_PROFILE:%-18s : %d\n", name, int(v)); };
    line("bLighting", p.bLighting);
    line("bSpecular", p.bSpecular);
    line("bTwoSidedLighting", p.bTwoSidedLighting);
    line("nFragParallelLight", p.nFragParallelLight);
    line("nFragPointLight", p.nFragPointLight);
    line("NormalMapType", p.NormalMapType);
    line("bBaseMap", p.bBaseMap);
    line("nDecalMap", p.nDecalMap);
    line("bSpecularMap", p.bSpecularMap);
    line("bShininessMap", p.bShininessMap);
    line("bDualParaboloidMap", p.bDualParaboloidMap);
    line("bEnvMaskMap", p.bEnvMaskMap);
    line("bModulateMap", p.bModulateMap);
    line("bAddMap", p.bAddMap);
    line("bOpacityMap", p.bOpacityMap);
    line("nShadowMap", p.nShadowMap);
    static const char* const kUser[8] = {"bUser1Map", "bUser2Map", "bUser3Map", "bUser4Map",
                                         "bUser5Map", "bUser6Map", "bUser7Map", "bUser8Map"};
    for (int i = 0; i < 8; ++i) line(kUser[i], p.*qnsUserMapField[i]);
    char name[16];
    for (int i = 0; i < 8; ++i) {
        std::snprintf(name, sizeof name, "TexCoord[%d]", i);
        line(name, p.TexCoord[i]);
    }
    line("UserProfile", Sint32(p.UserProfile));
    line("UserProfileDrawobj", Sint32(p.UserProfileDrawobj));
    line("nVertexMatrixIndex", Sint32(p.nVertexMatrixIndex));
    // Flushes so the profile is visible even if the program ends soon after the failed build.
    std::fflush(stdout);
}

GLhandleARB Compile(GLenum type, const char* text, bool* ok)
{
    const GLhandleARB sh = glCreateShaderObjectARB(type);
    // A null length array tells GL to read up to the NUL, which takes in header and source as one
    // string.
    glShaderSourceARB(sh, 1, &text, nullptr);
    glCompileShaderARB(sh);
    GLint status = 0;
    glGetObjectParameterivARB(sh, GL_OBJECT_COMPILE_STATUS_ARB, &status);
    *ok = status != 0;
    // The object is returned even when compilation fails, because its info log is still needed;
    // the caller must delete or keep it.
    return sh;
}

void BindVertexAttributes(GLhandleARB program)
{
    // Attribute locations take effect at link time, so this has to run before glLinkProgramARB.
    glBindAttribLocationARB(program, 1, "qnglaWeight");
    glBindAttribLocationARB(program, 5, "qnglaMtxIdx");
    glBindAttribLocationARB(program, 6, "qnglaTangent");
    glBindAttribLocationARB(program, 7, "qnglaBinormal");
}

// A weaker profile's built program for a failed one: drop shadow maps one at
// a time, then the fragment lights. 0 when none is built.
GLhandleARB Fallback(const QNS_SHADER_PROFILE& failed)
{
    QNS_SHADER_PROFILE p = failed;
    while (p.nShadowMap > 0 || p.nFragParallelLight > 0 || p.nFragPointLight > 0) {
        // Every pass makes the profile weaker, so the loop ends. With two shadow maps and one
        // fragment light it tries one shadow map, then none, both with the light, and finally
        // neither.
        if (p.nShadowMap > 0) --p.nShadowMap;
        else p.nFragParallelLight = p.nFragPointLight = 0;
        QNS_SHADER_NAME n;
        if (!qnPackShaderName(&p, &n)) return 0;
        // Finds only programs that are already built, so whether a fallback exists depends on what
        // was built earlier.
        if (const QNS_SHADER_MANAGER* m = qnSearchShaderManager(n)) {
            if (m->ShaderType == QNE_SHADERTYPE_GLSL && m->ProgramObject) return m->ProgramObject;
        }
    }
    return 0;
}
}  // namespace

Sint32 qnBuildShaderGL(void* workbuffer, const char* vertexshader, Uint32 vtxshadersize, const char* fragmentshader,
                       Uint32 fragshadersize)
{
    // Without a manager array or GLSL support there is nothing to do, and this counts as success.
    if (!qngShaderManager || !qngGLCaps.ARB_shader_objects) return 0;
    // A preset from qnaSetShaderSource wins, and the source arguments are then ignored. Otherwise
    // all three pointers are required.
    PresetShader src = g_PresetShader;
    if (!src.pVtxShaderHead) {
        if (!workbuffer || !vertexshader || !fragmentshader) return -1;
        src = LayOut(static_cast<char*>(workbuffer), vertexshader, vtxshadersize, fragmentshader, fragshadersize);
    }
    s_error = ErrorReport{};
    s_error.vertexText = src.pVtxShaderHead;
    s_error.fragmentText = src.pFragShaderHead;

    // Always takes the first pending entry. Registering the result moves the boundary past it,
    // which is what advances the loop.
    while (qngShaderCurrentNum > qngBuildShaderCurrentNum) {
        QNS_SHADER_PROFILE profile;
        qnGetShaderProfileGL(&profile, qngShaderManager[qngBuildShaderCurrentNum].Name);
        qnMakeStdShaderHeaderGL(src.pVtxShaderHead, &profile);
        // Both stages get the same header, so they agree on the profile's settings.
        std::memcpy(src.pFragShaderHead, src.pVtxShaderHead, qnsShaderHeaderSize);

        const GLhandleARB program = glCreateProgramObjectARB();
        GLhandleARB failed = 0;
        Sint32 result = 0;
        bool ok = false;
        const GLhandleARB vs = Compile(GL_VERTEX_SHADER_ARB, src.pVtxShaderHead, &ok);
        if (!ok) {
            // The result tells the caller which step failed: -1 vertex compile, -2 fragment
            // compile, -3 link.
            failed = vs, result = -1;
        } else {
            glAttachObjectARB(program, vs);
            glDeleteObjectARB(vs);   // flagged; goes with the program
            const GLhandleARB fs = Compile(GL_FRAGMENT_SHADER_ARB, src.pFragShaderHead, &ok);
            if (!ok) {
                failed = fs, result = -2;
            } else {
                glAttachObjectARB(program, fs);
                glDeleteObjectARB(fs);
                BindVertexAttributes(program);
                glLinkProgramARB(program);
                GLint linked = 0;
                glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
                if (!linked) failed = program, result = -3;
            }
        }
        GLhandleARB use = program;
        if (result != 0) {
            PrintInfoLog(failed);
            PrintProfile(profile);
            // The failed profile borrows an existing program, which two entries then share;
            // SharedElsewhere keeps it from being deleted too early.
            use = Fallback(profile);
            if (!use) {
                // The failed object is deliberately not deleted, so the caller can inspect it
                // through the getters. The build stops here, with the entry still pending and the
                // text pointers still set.
                if (result == -1) s_error.vertex = failed;
                else if (result == -2) s_error.fragment = failed;
                else s_error.program = failed;
                // After a compile error the unfinished program is of no use, and a vertex shader
                // attached to it goes with it. After a link error the program is itself the
                // reported object and must stay.
                if (failed != program) glDeleteObjectARB(program);
                return result;
            }
            // With a fallback in use both failed pieces can go. For a link error they are the same
            // handle, which must be deleted only once.
            if (failed != program) glDeleteObjectARB(failed);
            glDeleteObjectARB(program);
        }
        const QNS_COMPILED_SHADER_PROFILE cs = {QNE_SHADERTYPE_GLSL, use, 0, 0};
        const Sint32 before = qngBuildShaderCurrentNum;
        qnRegistCompiledShaderProfileGL(&cs, &profile);
        if (qngBuildShaderCurrentNum == before) {
            // Not entered (cannot happen for a registered name): stop rather than loop.
            if (use == program) glDeleteObjectARB(program);
            return -3;
        }
    }
    // The work buffer may be released by its owner after a successful build, so no pointers into
    // it are kept.
    s_error.vertexText = s_error.fragmentText = nullptr;
    return 0;
}

Sint32 qnBuild1ShaderGL(void* workbuffer, const char* vertexshader, Uint32 vtxshadersize, const char* fragmentshader,
                        Uint32 fragshadersize)
{
    if (qngShaderCurrentNum <= qngBuildShaderCurrentNum) return 0;
    const Sint32 all = qngShaderCurrentNum;
    // Hides all but the first pending entry, so the loop in qnBuildShaderGL runs at most once.
    qngShaderCurrentNum = qngBuildShaderCurrentNum + 1;
    const Sint32 r = qnBuildShaderGL(workbuffer, vertexshader, vtxshadersize, fragmentshader, fragshadersize);
    // The built one moved into the sorted part; the hidden ones are untouched.
    qngShaderCurrentNum = all;
    // The count is restored before returning whatever the result, so a failed entry stays pending
    // along with the others.
    return r;
}

// ---- [release] -------------------------------------------------------------------
void qnReleaseShaderGL()
{
    // Deletes through DeleteObjects so that a program shared by a fallback is deleted once, by its
    // last holder.
    for (Sint32 i = 0; i < qngBuildShaderCurrentNum; ++i) DeleteObjects(&qngShaderManager[i]);
    // Entries whose GL objects went with a shared one are zeroed too.
    for (Sint32 i = 0; i < qngBuildShaderCurrentNum; ++i) qngShaderManager[i].ShaderType = QNE_SHADERTYPE_NONE;
    // Must come after the loops, because SharedElsewhere scans this many entries. Names and
    // qngShaderCurrentNum stay as they are, so the entries become pending again and the next build
    // can recreate them.
    qngBuildShaderCurrentNum = 0;
    // The entry it pointed to no longer has a program, and the remembered name must go with it so
    // that the next material bind searches afresh.
    qngCurrentShaderManager = nullptr;
    qnResetPreShaderNameGL();
}
