// awdwrite: writes the attack-wait table from its text form (AwdWriter.h).
//   awdwrite SOURCE -o OUT.awd
#include "AwdWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr const char kUsage[] =
    "usage: awdwrite SOURCE -o OUT.awd\n"
    "Writes the enemy attack-wait table from its text form: 'levels D', then per class\n"
    "'class ADJ1 ADJ2', 'first W..', 'second W..' (see tools/awdwrite/AwdWriter.h).\n";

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
                fprintf(stderr, "awdwrite: -o needs a file name\n%s", kUsage);
                return 2;
            }
            out = argv[++i];
        } else if (argv[i][0] == '-') {
            fprintf(stderr, "awdwrite: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        } else if (source) {
            fprintf(stderr, "awdwrite: one source only\n%s", kUsage);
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
        fprintf(stderr, "awdwrite: cannot read %s\n", source);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const AwdParseResult res = AwdParse(text);
    if (!res.ok) {
        fprintf(stderr, "awdwrite: %s: %s\n", source, res.error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = AwdWriteTable(res.table);
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    o.close();
    if (!o) {
        fprintf(stderr, "awdwrite: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
