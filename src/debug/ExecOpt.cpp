// Execution options.
#include "ExecOpt.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Turns command-line arguments into bits of one word, s_options, which IsExecOpt then reads. A
// name's index here is its bit number, so the order must follow the ExecOpt enum; the assertion
// checks only the count.
constexpr const char* kOptionName[] = {
    "FNRVIEWER", "FNRCAPTURE", "CONFIG_INIT_FORCE", "MOVIEMAKE", "FRAG2", "REPLAY", "KEYLOG",
};
static_assert(std::size(kOptionName) == EXECOPT_NUM);

// ---- module state ----
PxUint32 s_options;

}  // namespace

void ExecOpt_Init(int argc, char** argv)
{
    // A second call starts afresh; the program's name is read like any argument.
    s_options = 0;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || arg[0] != '-') continue;
        for (int n = 0; n < EXECOPT_NUM; ++n) {
            // The whole name must match, case included. "-REPLAY" is entry 5 and sets bit 5, 0x20;
            // "-REPLAY2" sets nothing.
            if (std::strcmp(arg + 1, kOptionName[n]) == 0) {
                s_options |= 1u << n;
                break;
            }
        }
    }
    for (int n = 0; n < EXECOPT_NUM; ++n) {
        if (s_options & (1u << n)) fprintf(stderr, "ExecOpt:%s\n", kOptionName[n]);
    }
}

PxBool IsExecOpt(int option)
{
    if (option < 0 || option >= EXECOPT_NUM) return PX_FALSE;
    return (s_options >> option) & 1u;
}

void ExecOpt_Clear() { s_options = 0; }
