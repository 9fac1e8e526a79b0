// gamepaddef [OUTPUT]: writes the default pad assign file to OUTPUT, or to
// standard output without an argument.
#include <cstdio>
#include <string>
#include "GamepadDefWriter.h"

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: gamepaddef [OUTPUT]\n");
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
