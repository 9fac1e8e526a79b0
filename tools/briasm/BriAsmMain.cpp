// briasm: assembles a stage-script source into a compiled .bribin file.
//   briasm SOURCE -o OUTPUT
#include "BriAsm.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    const char* input = nullptr;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            output = argv[++i];
        } else if (!input) {
            input = argv[i];
        } else {
            input = nullptr;
            break;
        }
    }
    if (!input || !output) {
        fprintf(stderr, "usage: briasm SOURCE -o OUTPUT\n");
        return 2;
    }
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        fprintf(stderr, "briasm: cannot read %s\n", input);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    const BriAsmResult result = BriAssemble(text.str());
    if (!result.ok) {
        fprintf(stderr, "%s: %s\n", input, result.error.c_str());
        return 1;
    }
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(result.image.data()), std::streamsize(result.image.size()));
    if (!out) {
        fprintf(stderr, "briasm: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
