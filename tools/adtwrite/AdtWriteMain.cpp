// adtwrite: writes an action table from its text form (AdtWriter.h).
//   adtwrite SOURCE -o OUT.adt
#include "AdtWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr const char kUsage[] =
    "usage: adtwrite SOURCE -o OUT.adt\n"
    "Writes an action table from its text form: 'action NAME MOTION LOOP', 'set',\n"
    "'effect FRAME LIFE BONE NAME', 'sound FRAME NAME' (see tools/adtwrite/AdtWriter.h).\n";

}  // namespace

int main(int argc, char** argv)
{
    const char* source = nullptr;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(kUsage, stdout);
            return 0;
        }
        if (strcmp(argv[i], "-o") == 0) {
            if (i + 1 >= argc) {
                fprintf(stderr, "adtwrite: -o needs a file name\n%s", kUsage);
                return 2;
            }
            out = argv[++i];
        } else if (argv[i][0] == '-') {
            fprintf(stderr, "adtwrite: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        } else if (source) {
            fprintf(stderr, "adtwrite: one source only\n%s", kUsage);
            return 2;
        } else {
            source = argv[i];
        }
    }
    if (!source || !out) {
        fputs(kUsage, stderr);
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
