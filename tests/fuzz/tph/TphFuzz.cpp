// Fuzz entry for the particle descriptor reader: the input is the file, read
// from a file of this process. The record must hold terminated names inside
// its tables whatever the text.
#include "npParticle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/np_tph_fuzz_" + std::to_string(getpid()) + ".tph";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    auto contents = std::make_unique<TPH_CONTENTS>();
    memset(contents.get(), 0x5A, sizeof(*contents));
    contents->asTpcName[0] = '\0';
    const int saved = dup(1);   // the reader prints on standard output
    FILE* null = fopen("/dev/null", "w");
    if (null) dup2(fileno(null), 1);
    const unsigned ok = npUtilParticleLoadTph(path.c_str(), contents.get());
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    if (null) fclose(null);
    if (contents->texCount < 0 || contents->texCount > 64) abort();
    for (int i = 0; i < contents->texCount; ++i)
        if (!memchr(contents->asTexName[i], 0, sizeof(contents->asTexName[i]))) abort();
    if (ok && !memchr(contents->asTpcName, 0, sizeof(contents->asTpcName))) abort();
    if (contents->fps != 100 && contents->fps != 120 && contents->fps != 200 && contents->fps != 240) abort();
    return 0;
}
