// The precompiled-shader loader of the release start-up.
#include "CompiledShaderLoader.h"
#include "DvQnShader.h"
#include "PxError.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns the file names in a directory into 128-bit shader names, queues them in the loader
// singleton, then registers one name with the GL shader layer and builds the pending shaders on
// each step. The scan has to come first: it empties the queue, zeroes the counts and raises
// m_pending. The steps drain the queue and lower m_pending with the last name, and that same step
// destroys the singleton.
constexpr char kBase[] = "qnstdshader_";
constexpr char kSuffix[] = ".vert";
constexpr size_t kBaseLength = sizeof kBase - 1, kDigits = 32;
// 12 characters of prefix, 32 digits and 5 of suffix give 49.
static_assert(kBaseLength + kDigits + sizeof kSuffix - 1 == COMPILED_SHADER_FILE_NAME_LENGTH);

bool Hex(const char* s, size_t n, PxUint64* out)
{
    PxUint64 v = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = s[i];
        PxUint32 d;
        if (c >= '0' && c <= '9') d = PxUint32(c - '0');
        else if (c >= 'a' && c <= 'f') d = PxUint32(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = PxUint32(c - 'A' + 10);
        else return false;
        // Each digit shifts the value up four bits, so "1f" gives 1, then 31. Sixteen digits fill
        // the 64 bits exactly; with more, the leading ones would be lost.
        v = v << 4 | d;
    }
    *out = v;
    return true;
}

// A failed precompiled build: the pending profiles from the GLSL source.
void BuildPending()
{
    if (DvQnBuildStandardShader() >= 0) return;
    PxErrorPrint("precompiled shader refused: built from the source");
    const PxBool precompiled = DvQnGetUsePreCompiledShader();
    // The switch is off for this one retry only. Restoring the saved value lets the names of later
    // steps be tried precompiled again.
    DvQnSetUsePreCompiledShader(0);
    DvQnBuildStandardShader();
    DvQnSetUsePreCompiledShader(precompiled);
}

}  // namespace

CompiledShaderLoader::~CompiledShaderLoader()
{
    m_registeredCount = 0;
    m_foundCount = 0;
    m_pending = false;
    m_shaderNames.clear();
}

bool CompiledShaderNameFromFileName(const char* file, QNS_SHADER_NAME* name)
{
    if (!file || std::strlen(file) != COMPILED_SHADER_FILE_NAME_LENGTH) return false;
    if (std::strncmp(file, kBase, kBaseLength) != 0 || std::strcmp(file + kBaseLength + kDigits, kSuffix) != 0)
        return false;
    PxUint64 a = 0, b = 0;
    if (!Hex(file + kBaseLength, 16, &a) || !Hex(file + kBaseLength + 16, 16, &b)) return false;
    // The second 16 digits become the first element, since the file name starts with the last
    // words.
    if (name) *name = {b, a};
    return true;
}

void CompiledShaderLoaderScan(const char* directory)
{
    CompiledShaderLoader* loader = _singleton<CompiledShaderLoader>::instance();
    loader->m_registeredCount = 0;
    loader->m_foundCount = 0;
    loader->m_pending = false;
    loader->m_shaderNames.clear();
    DIR* dir = directory ? opendir(directory) : nullptr;
    if (!dir) return;
    std::vector<std::string> files;
    while (const dirent* e = readdir(dir)) {
        if (CompiledShaderNameFromFileName(e->d_name, nullptr)) files.emplace_back(e->d_name);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
        QNS_SHADER_NAME n;
        CompiledShaderNameFromFileName(f.c_str(), &n);
        loader->m_shaderNames.push_back(n);
        ++loader->m_foundCount;
    }
    // Raised even when no file matched, so that the next step still runs one build.
    loader->m_pending = true;
}

PxSint32 CompiledShaderLoaderStep()
{
    if (!_singleton<CompiledShaderLoader>::exists()) return -1;
    CompiledShaderLoader* loader = _singleton<CompiledShaderLoader>::instance();
    if (loader->m_pending) {
        if (!loader->m_shaderNames.empty()) {
            qnRegistShaderNameGL(loader->m_shaderNames.front());
            loader->m_shaderNames.pop_front();
            ++loader->m_registeredCount;
        }
        BuildPending();
        if (loader->m_shaderNames.empty()) loader->m_pending = false;
    }
    if (!loader->m_pending) {
        _singleton<CompiledShaderLoader>::destroy();
        return -1;
    }
    // Names remain here, so m_foundCount is at least 1. With 4 found, the first step gives 51 + 12
    // = 63 and the third 51 + 37 = 88; the fourth returns -1 instead.
    return 51 + PxSint32(50u * loader->m_registeredCount / loader->m_foundCount);
}
