// Fuzz entry for the standard shader's cache: the first 49 bytes are a file
// name (the loader's parser), the rest a cache pair split at its middle,
// checked against the header of the profile the name gives.
#include "CompiledShaderLoader.h"
#include "DvQnShader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x40000) return 0;
    const size_t nameBytes = size < COMPILED_SHADER_FILE_NAME_LENGTH ? size : COMPILED_SHADER_FILE_NAME_LENGTH;
    const std::string file(reinterpret_cast<const char*>(data), nameBytes);
    QNS_SHADER_NAME name{};
    if (!CompiledShaderNameFromFileName(file.c_str(), &name)) return 0;
    QNS_SHADER_PROFILE profile;
    qnGetShaderProfileGL(&profile, name);
    // Exact-size halves: reads past them are caught.
    const size_t rest = size - nameBytes, half = rest / 2;
    std::vector<char> vertex(data + nameBytes, data + nameBytes + half);
    std::vector<char> fragment(data + nameBytes + half, data + size);
    DvQnGlslCacheMatches(profile, vertex.data(), vertex.size(), fragment.data(), fragment.size());
    return 0;
}
