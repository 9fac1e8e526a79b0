// litwrite: writes the play stage's lighting scenes.
//   litwrite DIR [OLVID]
// DIR/0_00.lit is the day scene at route frame 0, DIR/0_01.lit the dusk
// scene reached over 90 frames from route frame 240; OLVID defaults to 111.
#include "LitWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Builds the day and dusk scenes for one area id and writes each to its own file in DIR. The
// arguments are checked before any file is opened, and Refuse prints the reason with the usage and
// gives exit status 2. A file error ends the run at once with 1, so a failure on the second file
// leaves the first in place.
constexpr const char kUsage[] = "usage: litwrite DIR [OLVID]\n"
                                "Writes the play stage's day (DIR/0_00.lit) and dusk (DIR/0_01.lit)\n"
                                "lighting scenes for stage area OLVID (111).\n";

int Refuse(const std::string& why)
{
    std::fprintf(stderr, "litwrite: %s\n%s", why.c_str(), kUsage);
    return 2;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The count is checked first, so argv[1] below is known to exist.
    if (argc < 2 || argc > 3) return Refuse("a directory, and at most an area id");
    if (argv[1][0] == '-') return Refuse(std::string("unknown option ") + argv[1]);
    int olv = 111;
    if (argc == 3) {
        char* end = nullptr;
        const long v = std::strtol(argv[2], &end, 10);
        // strtol leaves end at the first character it did not use, so "12x" is refused by *end. An
        // empty argument also has *end at NUL and needs its own test. A number too large for long
        // comes back as the type's limit and fails the range check.
        if (*argv[2] == '\0' || *end != '\0' || v < 0 || v > 99999) return Refuse("the area id must be 0..99999");
        olv = int(v);
    }
    const std::string dir = argv[1];
    // Both pairs deduce the same type, with the name as a const char*, so they form one list that
    // lives until the loop ends.
    for (const auto& [name, file] : {std::pair{"/0_00.lit", litwrite::DayScene(olv, 0, 0)},
                                      std::pair{"/0_01.lit", litwrite::DuskScene(olv, 240, 90)}}) {
        const std::vector<uint8_t> bytes = file.Bytes();
        FILE* f = std::fopen((dir + name).c_str(), "wb");
        // If the open fails, fwrite is not reached; the fclose in this branch serves the case of a
        // short write.
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::fprintf(stderr, "litwrite: cannot write %s%s\n", dir.c_str(), name);
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
    }
    return 0;
}
