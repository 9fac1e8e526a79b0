// olvwrite: writes a stage file and its script-name list from a text
// description (format in OlvWriter.h).
//   olvwrite SOURCE -o OUT.olvbin      (also writes OUT.olvbri)
#include "OlvWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    const char* source = nullptr;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (!source && argv[i][0] != '-') {
            source = argv[i];
        } else {
            source = nullptr;
            break;
        }
    }
    if (!source || !out) {
        fprintf(stderr, "usage: olvwrite SOURCE -o OUT.olvbin\n");
        return 2;
    }
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        fprintf(stderr, "olvwrite: cannot read %s\n", source);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const OlvParseResult res = OlvParse(text);
    if (!res.ok) {
        fprintf(stderr, "olvwrite: %s: %s\n", source, res.error.c_str());
        return 1;
    }
    return OlvWriteFiles(res.stage, out) ? 0 : 1;
}
