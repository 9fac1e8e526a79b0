// zelwrite DESCRIPTION -o FILE.zel [--plain] [--seed N]
// Writes a .zel file from a text description (see ZelDesc.h). --plain leaves
// the body unscrambled (the form the fuzz target reads).
#include "ZelDesc.h"

#include "zelReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// The arguments are parsed, the description is read whole into memory and compiled into a ZelFile,
// and that is turned into one byte vector and written in a single call. The output is opened only
// after compilation succeeds, so a bad description leaves an existing output file untouched. The
// exit status is 2 for a command-line mistake and 1 for a failed open, compile or write.
int Usage()
{
    fprintf(stderr, "usage: zelwrite DESCRIPTION -o FILE.zel [--plain] [--seed N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* in = nullptr;
    const char* out = nullptr;
    bool plain = false;
    zel::u32 seed = zel::c_zelKeySeedDefault;
    // An -o or --seed with no value after it falls through to Usage, as does a second input name.
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-o") == 0 && i + 1 < argc) out = argv[++i];
        else if (strcmp(argv[i], "--plain") == 0) plain = true;
        else if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc) seed = zel::u32(strtoul(argv[++i], nullptr, 0));
        else if (!in && argv[i][0] != '-') in = argv[i];
        else return Usage();
    }
    if (!in || !out) return Usage();

    std::ifstream file(in, std::ios::binary);
    if (!file) {
        fprintf(stderr, "zelwrite: cannot open %s\n", in);
        return 1;
    }
    std::stringstream text;
    text << file.rdbuf();
    zelw::ZelFile zel;
    std::string error;
    if (!zelw::zeldesc_Compile(text.str(), zel, error)) {
        fprintf(stderr, "zelwrite: %s: %s\n", in, error.c_str());
        return 1;
    }
    // The seed has no effect with --plain.
    const std::vector<zel::u8> bytes = zel.Bytes(!plain, seed);
    FILE* f = fopen(out, "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        fprintf(stderr, "zelwrite: cannot write %s\n", out);
        if (f) fclose(f);
        return 1;
    }
    fclose(f);
    return 0;
}
