// adtwrite: writes an action table from its text form (AdtWriter.h).
//   adtwrite SOURCE -o OUT.adt
#include "AdtWriter.h"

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
        fprintf(stderr, "usage: adtwrite SOURCE -o OUT.adt\n");
        return 2;
    }
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        fprintf(stderr, "adtwrite: cannot read %s\n", source);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const AdtParseResult res = AdtParse(text);
    if (!res.ok) {
        fprintf(stderr, "adtwrite: %s: %s\n", source, res.error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = AdtWriteTable(res.table);
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    o.close();
    if (!o) {
        fprintf(stderr, "adtwrite: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
