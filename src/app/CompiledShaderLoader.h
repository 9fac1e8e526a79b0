// The release start-up's precompiled-shader loader: the names of the standard
// shaders found in the compiled-shader directory, registered and built one a
// frame by the power-on phases (5 scans, 6 registers). A file counts when its
// name is "qnstdshader_" + 32 hexadecimal digits + ".vert" (49 characters)
// (the file's content is checked against its name when it is built); an empty
// or missing directory is the normal case and only builds what is pending.
#pragma once
#include "PxTypes.h"
#include "Shader/qnShader.h"
#include "singleton.h"

#include <deque>

class CompiledShaderLoader : public _singleton<CompiledShaderLoader> {
public:
    ~CompiledShaderLoader() override;  // counts 0, not pending, queue released

    std::deque<QNS_SHADER_NAME> m_shaderNames;  // found and not yet registered, in the order found
    PxUint32 m_registeredCount = 0;
    PxUint32 m_foundCount = 0;
    bool     m_pending = false;  // scanned, and names remain to be registered
};

constexpr size_t COMPILED_SHADER_FILE_NAME_LENGTH = 49;

// The name a file name stands for: the digits give the words from the last to
// the first, 8 digits each. False for any other file name.
bool CompiledShaderNameFromFileName(const char* file, QNS_SHADER_NAME* name);

// End of power-on phase 5: the loader's names from the directory (sorted by
// file name, so every run registers in the same order); pending afterwards
// unless the directory cannot be opened.
void CompiledShaderLoaderScan(const char* directory);

// Power-on phase 6, once a frame: registers the next name and builds the
// pending standard shaders (a failed precompiled build falls back to the
// in-process build). The progress 51..100 while names remain; -1 once none
// is pending, with the loader deleted.
PxSint32 CompiledShaderLoaderStep();
