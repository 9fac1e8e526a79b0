// Cache files of the standard shader.
#include "qnShaderCache.h"

#include <cstdio>
#include <fstream>
#include <vector>

// Stores a standard-shader profile as two files, one for each shader half, named after the
// profile's 128-bit name. Each file is the fixed-size header of defines followed directly by the
// source text, so both halves share one name and one header.
std::string qnShaderCacheFileName(const QNS_SHADER_NAME& name, bool fragment)
{
    char text[64];
    std::snprintf(text, sizeof text, "qnstdshader_%08x%08x%08x%08x%s", unsigned(name.high >> 32), unsigned(name.high),
                  unsigned(name.low >> 32), unsigned(name.low), fragment ? ".frag" : ".vert");
    return text;
}

bool qnWriteShaderCache(const std::string& dir, const QNS_SHADER_PROFILE& profile, const std::string& vertex,
                        const std::string& fragment)
{
    // Zero-filled, so bytes the header call leaves untouched reach the file as zeros.
    std::vector<char> header(qnsShaderHeaderSize + 1, 0);
    qnMakeStdShaderHeaderGL(header.data(), &profile);
    const QNS_SHADER_NAME name = qnGetShaderNameGL(&profile);
    bool ok = true;
    for (int half = 0; half < 2; ++half) {
        std::ofstream out(dir + "/" + qnShaderCacheFileName(name, half == 1), std::ios::binary);
        out.write(header.data(), std::streamsize(qnsShaderHeaderSize));
        const std::string& body = half ? fragment : vertex;
        out.write(body.data(), std::streamsize(body.size()));
        // One failure makes the result false, but the other half is still attempted.
        ok = ok && bool(out);
    }
    return ok;
}
