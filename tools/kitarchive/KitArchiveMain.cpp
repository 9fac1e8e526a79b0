// kitarchive OUT FILE...: packs the files into one archive partition; file
// ids follow the order of the arguments.
#include "KitArchiveWriter.h"

#include <cstdio>
#include <cstring>

namespace {

// Reads each input whole into memory and passes the list to kitarchive::Write. OUT is opened only
// after every input has been read, so an unreadable input leaves an existing OUT as it was. The
// exit status is 2 for a wrong command line and 1 for a failed read or write.
constexpr const char kUsage[] =
    "usage: kitarchive OUT FILE...\n"
    "Packs the files into the archive partition OUT; file ids follow the order\n"
    "of the arguments, from 0.\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(kUsage, stdout);
        return 0;
    }
    // Names that begin with '-' are given as ./-name.
    for (int i = 1; i < argc; ++i) {
        // This covers OUT as well as the inputs and also refuses empty names, before any file is
        // opened.
        if (argv[i][0] == '-' || argv[i][0] == 0) {
            fprintf(stderr, "kitarchive: unknown option %s\n", argv[i]);
            fputs(kUsage, stderr);
            return 2;
        }
    }
    // OUT and at least one input are required, so this tool makes no archive without files.
    if (argc < 3) {
        fputs(kUsage, stderr);
        return 2;
    }
    std::vector<std::vector<uint8_t>> files;
    for (int i = 2; i < argc; ++i) {
        FILE* f = fopen(argv[i], "rb");
        if (!f) {
            fprintf(stderr, "kitarchive: cannot read %s\n", argv[i]);
            return 1;
        }
        std::vector<uint8_t> bytes;
        uint8_t buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        // fread returns 0 both at the end of the file and on an error, and ferror tells the two
        // apart. It has to be asked before fclose, after which the stream may not be used.
        const bool bad = ferror(f) != 0;
        fclose(f);
        if (bad) {
            fprintf(stderr, "kitarchive: cannot read %s\n", argv[i]);
            return 1;
        }
        files.push_back(std::move(bytes));
    }
    if (!kitarchive::Write(argv[1], files)) {
        fprintf(stderr, "kitarchive: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
