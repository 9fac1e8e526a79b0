// The library's platform utilities: shader build from files, memory, timer.
#include "QmkQnUtil.h"
#include "GL/qnGL.h"
#include "Shader/qnShader.h"
#include "PxFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Prefix put before both shader source names. Only qnuCustomShaderSetFilePath writes it, and the
// text with its terminator fits. While empty, the bare names are opened.
char s_shaderPath[QNU_SHADER_PATH_SIZE] = "";

// The whole file, or null (buffer from qnuMemAlloc; *size its bytes).
char* ReadWhole(std::FILE* fp, Uint32* size)
{
    // Sizing by seeking needs a seekable file, and the position must go back to the start before
    // the read.
    if (std::fseek(fp, 0, SEEK_END) != 0) return nullptr;
    const long n = std::ftell(fp);
    std::fseek(fp, 0, SEEK_SET);
    // The upper limit also keeps n + 1 within Uint32.
    if (n < 0 || n >= 0x40000000) return nullptr;
    // One byte more than the file, so an empty file still asks for a non-zero allocation. That
    // byte is not set: readers must go by *size, not by a terminator.
    char* buf = static_cast<char*>(qnuMemAlloc(Uint32(n) + 1));
    if (!buf) return nullptr;
    if (std::fread(buf, 1, size_t(n), fp) != size_t(n)) {
        qnuMemFree(buf);
        return nullptr;
    }
    *size = Uint32(n);
    return buf;
}

std::FILE* OpenSource(const char* name)
{
    // The longest prefix has 259 characters and "qnstdshader.vert" 16, so 275 plus the terminator
    // fit in the 292 bytes.
    char path[QNU_SHADER_PATH_SIZE + 32];
    std::snprintf(path, sizeof path, "%s%s", s_shaderPath, name);
    std::FILE* fp = PxFileOpenRegular(path);
    if (!fp) std::printf("File open error : %s\n", name);
    return fp;
}

}  // namespace

Sint32 qnuCustomShaderSetFilePath(const char* path)
{
    // Null counts as an empty text and clears the prefix.
    const size_t n = path ? std::strlen(path) : 0;
    if (n >= QNU_SHADER_PATH_SIZE) return 0;
    std::memcpy(s_shaderPath, path ? path : "", n + 1);
    return 1;
}

// Hands out the live buffer, so a later successful set changes the text behind a pointer kept from
// here.
const char* qnuCustomShaderGetFilePath() { return s_shaderPath; }

Sint32 qnuBuildShader()
{
    std::FILE* vf = OpenSource("qnstdshader.vert");
    if (!vf) return -1;
    std::FILE* ff = OpenSource("qnstdshader.frag");
    if (!ff) {
        std::fclose(vf);
        return -1;
    }
    Uint32 vsize = 0, fsize = 0;
    // Both reads run before the files are closed. If either fails, work stays null, the build is
    // skipped and -1 is returned.
    char* vsrc = ReadWhole(vf, &vsize);
    char* fsrc = ReadWhole(ff, &fsize);
    std::fclose(vf);
    std::fclose(ff);
    void* work = vsrc && fsrc ? qnuMemAlloc(qnCalcBuildShaderWorkBufferSizeGL(vsize, fsize)) : nullptr;
    Sint32 result = -1;
    if (work) {
        const Sint32 status = qnBuildShaderGL(work, vsrc, vsize, fsrc, fsize);
        if (status >= 0) {
            result = 1;
        } else {
            // Status -1 and -2 name the failing stage. The same choice below fetches the matching
            // object, so message and log belong together.
            const char* message = status == -1   ? "Compile error in vertex shader.\n"
                                  : status == -2 ? "Compile error in fragment shader.\n"
                                                 : "Link error in shader program.\n";
            const GLhandleARB object = status == -1   ? qnGetErrorVertexShaderObjectGL()
                                       : status == -2 ? qnGetErrorFragmentShaderObjectGL()
                                                      : qnGetErrorShaderProgramObjectGL();
            std::printf("%s", message);
            // Starts at 0 so that a query that writes nothing means no log is printed.
            GLint length = 0;
            glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
            char* log = length > 0 ? static_cast<char*>(qnuMemAlloc(Uint32(length) + 1)) : nullptr;
            if (log) {
                glGetInfoLogARB(object, length, nullptr, log);
                log[length] = 0;
                std::printf("%s\n", log);
                qnuMemFree(log);
            }
            if (object) glDeleteObjectARB(object);
        }
    }
    // Reached by success and failure alike. Pointers that were never filled are null, which free
    // accepts.
    qnuMemFree(work);
    qnuMemFree(vsrc);
    qnuMemFree(fsrc);
    return result;
}

void* qnuMemAlloc(Uint32 size) { return std::malloc(size); }
void  qnuMemFree(void* p) { std::free(p); }
void  qnuMemSet(void* dst, Uint8 value, Uint32 size) { std::memset(dst, value, size); }
void  qnuTmrInit() {}

Uint32 qnuTmrGet()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Runs from 0 to 999999 and starts again with each new second.
    return Uint32(ts.tv_nsec / 1000);
}

Uint32 qnuTmrDiff(Uint32 time1, Uint32 time0) { return time1 - time0; }
