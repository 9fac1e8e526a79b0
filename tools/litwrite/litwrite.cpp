// litwrite: writes the play stage's lighting scenes.
//   litwrite DIR [OLVID]
// DIR/0_00.lit is the day scene at route frame 0, DIR/0_01.lit the dusk
// scene reached over 90 frames from route frame 240; OLVID defaults to 111.
#include "LitWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: litwrite DIR [OLVID]\n");
        return 2;
    }
    const int olv = argc == 3 ? std::atoi(argv[2]) : 111;
    const std::string dir = argv[1];
    for (const auto& [name, file] : {std::pair{"/0_00.lit", litwrite::DayScene(olv, 0, 0)},
                                      std::pair{"/0_01.lit", litwrite::DuskScene(olv, 240, 90)}}) {
        const std::vector<uint8_t> bytes = file.Bytes();
        FILE* f = std::fopen((dir + name).c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::fprintf(stderr, "litwrite: cannot write %s%s\n", dir.c_str(), name);
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
    }
    return 0;
}
