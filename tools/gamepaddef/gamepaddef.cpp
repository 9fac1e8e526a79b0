// gamepaddef [OUTPUT]: writes the default pad assign file to OUTPUT, or to
// standard output without an argument.
#include <cstdio>
#include <cstring>
#include <string>
#include "GamepadDefWriter.h"

namespace {

constexpr const char kUsage[] =
    "usage: gamepaddef [OUTPUT]\n"
    "Writes the default pad assign file (gamepad.def) to OUTPUT, or to standard\n"
    "output without one.\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // An output whose name begins with '-' is given as ./-name.
    if (argc > 2 || (argc == 2 && (argv[1][0] == '-' || argv[1][0] == 0))) {
        if (argc == 2) std::fprintf(stderr, "gamepaddef: unknown option %s\n", argv[1]);
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string text = GamepadDefWrite(GamepadDefDefault());
    std::FILE* out = argc == 2 ? std::fopen(argv[1], "wb") : stdout;
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out != stdout && std::fclose(out) != 0) return 1;
    return ok ? 0 : 1;
}
