// Writer of the standard shader's cache files: for a profile, the pair
// "qnstdshader_<name>.vert" / ".frag" (the name as 32 hexadecimal digits,
// most significant word first), each the profile's 3000-byte header of
// defines followed by the GLSL source. The render system builds a profile
// from them when both headers match the name, and from the source otherwise.
#pragma once
#include "Shader/qnShader.h"

#include <string>

// The file name of the vertex (or fragment) half, without a directory.
std::string qnShaderCacheFileName(const QNS_SHADER_NAME& name, bool fragment);
// Both halves of the profile into dir; false when a file cannot be written.
bool qnWriteShaderCache(const std::string& dir, const QNS_SHADER_PROFILE& profile, const std::string& vertex,
                        const std::string& fragment);
