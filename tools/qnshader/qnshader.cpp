// shooter_qnshader [--cache DIR SOURCEDIR] [FIELD=VALUE ...] | NAME: prints a
// standard-shader profile's 128-bit name (as the precompiled file names show
// it: four 32-bit words, most significant first) and its header of defines,
// under the basic shader configuration; with --cache it also writes the
// profile's cache files into DIR from qnstdshader.vert/.frag in SOURCEDIR. A
// 32-digit hexadecimal NAME is decoded into its profile instead. Fields are
// the profile's (TexCoord0 .. TexCoord7 for the coordinate sources).
#include "Shader/qnShader.h"
#include "qnShaderCache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Translates between shader profiles, their 128-bit names and their headers of defines. A lone
// argument of 32 hexadecimal digits is decoded and listed; otherwise the arguments set fields on
// an initialised profile, whose name and header are printed and, on request, stored as cache
// files. The field names here run parallel to the library's member table, so one index must mean
// the same member in both.
const char* const kFields[qnsNumOfShaderProfileToNameTable] = {
    "bLighting", "bSpecular", "bTwoSidedLighting", "nFragParallelLight", "nFragPointLight", "NormalMapType",
    "bBaseMap", "nDecalMap", "bSpecularMap", "bShininessMap", "bDualParaboloidMap", "bEnvMaskMap",
    "bModulateMap", "bAddMap", "bOpacityMap", "bUser1Map", "bUser2Map", "bUser3Map", "bUser4Map", "bUser5Map",
    "bUser6Map", "bUser7Map", "bUser8Map", "nShadowMap", "bUserSampler2D1", "bUserSampler2D2",
    "bUserSampler3D1", "bUserSampler3D2", "bUserSamplerCube1", "bUserSamplerCube2", "TexCoord0", "TexCoord1",
    "TexCoord2", "TexCoord3", "TexCoord4", "TexCoord5", "TexCoord6", "TexCoord7", "UserProfile",
    "UserProfileDrawobj", "nVertexMatrixIndex"};

// Finds the member through its byte offset in the library's table, so reading and setting fields
// needs no code for each one.
Sint32* Field(QNS_SHADER_PROFILE& p, int i)
{
    return reinterpret_cast<Sint32*>(reinterpret_cast<char*>(&p) + qnsShaderProfileToNameTable[i].MemberOffset);
}

bool ParseName(const char* s, QNS_SHADER_NAME* n)
{
    // Length and digits are checked first, so a refused string leaves the name untouched.
    if (std::strlen(s) != 32 || std::strspn(s, "0123456789abcdefABCDEF") != 32) return false;
    const std::string t = s;
    // The first 16 digits form the high half, the same order in which main prints a name.
    n->high = std::strtoull(t.substr(0, 16).c_str(), nullptr, 16);
    n->low = std::strtoull(t.substr(16).c_str(), nullptr, 16);
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    // Sized in 64-bit words, rounded up, which also aligns the buffer. It stays in scope for all
    // the library calls below.
    std::vector<Uint64> registry(qnCalcShaderManageBufferSizeGL(8) / 8 + 1);
    QNS_SHADER_CONFIG config;
    qnSetUpShaderConfigBasicGL(&config);
    qnConfigureShaderGL(&config, registry.data(), 8);

    QNS_SHADER_PROFILE p;
    qnInitShaderProfileGL(&p);
    QNS_SHADER_NAME name;
    if (argc == 2 && ParseName(argv[1], &name)) {
        qnGetShaderProfileGL(&p, name);
        // The lines have the FIELD=VALUE form that the argument loop accepts.
        for (int i = 0; i < qnsNumOfShaderProfileToNameTable; ++i) std::printf("%s=%d\n", kFields[i], *Field(p, i));
        return 0;
    }
    const char* cacheDir = nullptr;
    const char* sourceDir = nullptr;
    int first = 1;
    if (argc >= 4 && std::strcmp(argv[1], "--cache") == 0) {
        cacheDir = argv[2];
        sourceDir = argv[3];
        first = 4;
    }
    for (int a = first; a < argc; ++a) {
        const char* eq = std::strchr(argv[a], '=');
        int i = 0;
        // Lengths are compared as well as characters, so a mere prefix such as "nDecal" does not
        // match "nDecalMap".
        while (eq && i < qnsNumOfShaderProfileToNameTable &&
               (std::strlen(kFields[i]) != size_t(eq - argv[a]) ||
                std::strncmp(kFields[i], argv[a], size_t(eq - argv[a])) != 0))
            ++i;
        char* end = nullptr;
        const long v = eq ? std::strtol(eq + 1, &end, 10) : 0;
        // Refuses a missing '=', an unknown field, an empty value and trailing characters; "0x10"
        // fails because base 10 stops at the 'x'.
        if (!eq || i == qnsNumOfShaderProfileToNameTable || end == eq + 1 || *end) {
            std::fprintf(stderr, "usage: shooter_qnshader [--cache DIR SOURCEDIR] [FIELD=VALUE ...] | NAME (32 hex digits)\n"
                                 "shooter_qnshader: bad argument %s\n", argv[a]);
            return 2;
        }
        *Field(p, i) = Sint32(v);
    }
    name = qnGetShaderNameGL(&p);
    // All ones in both halves is how the library reports a profile it cannot name.
    if (name.low == ~0ull && name.high == ~0ull) return 1;   // the library said which field
    std::printf("%08x%08x%08x%08x\n", unsigned(name.high >> 32), unsigned(name.high), unsigned(name.low >> 32),
                unsigned(name.low));
    std::vector<char> header(qnsShaderHeaderSize);
    const char* end = qnMakeStdShaderHeaderGL(header.data(), &p);
    // Prints only up to the end the call returned, whereas the cache files hold the header at its
    // full fixed size.
    std::fwrite(header.data(), 1, size_t(end - header.data()), stdout);
    if (cacheDir) {
        std::string text[2];
        const char* names[2] = {"/qnstdshader.vert", "/qnstdshader.frag"};
        // Both sources are read before anything is written, so an unreadable one leaves the cache
        // directory unchanged.
        for (int i = 0; i < 2; ++i) {
            std::ifstream in(std::string(sourceDir) + names[i], std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "shooter_qnshader: cannot read %s%s\n", sourceDir, names[i]);
                return 1;
            }
            std::ostringstream s;
            s << in.rdbuf();
            text[i] = s.str();
        }
        if (!qnWriteShaderCache(cacheDir, p, text[0], text[1])) {
            std::fprintf(stderr, "shooter_qnshader: cannot write into %s\n", cacheDir);
            return 1;
        }
    }
    return 0;
}
