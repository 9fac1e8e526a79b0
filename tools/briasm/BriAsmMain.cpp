// briasm: assembles a stage-script source into a compiled .bribin file.
//   briasm SOURCE -o OUTPUT   (briasm --help shows the syntax)
#include "BriAsm.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Reads one source file whole, assembles it in memory and writes the image to the file named by
// -o. The output is opened only after assembly succeeds, so a source with errors leaves an earlier
// output as it was. The exit status is 0 for success or help, 1 when reading, assembling or
// writing fails, and 2 for a bad command line.
constexpr const char kUsage[] =
    "usage: briasm SOURCE -o OUTPUT\n"
    "Assembles a stage-script source into a compiled script (.bribin) for brirun\n"
    "and the game. One instruction a line; ';' starts a comment:\n"
    "  label:                      a jump target\n"
    "  push 7 | push -0x10         an integer\n"
    "  push 2.0 | push -1e3        a float (with '.', 'e', inf or nan)\n"
    "  push \"text\"                a text (its offset in the string section)\n"
    "  push local|object|global    pops an index, pushes that variable\n"
    "  mov local|object|global     pops a value and an index, stores\n"
    "  call Sleep | call 2         a native function by name or number\n"
    "  jmp label | jze label       jump; jump when the popped value is zero\n"
    "  pop add sub mul div mod or and equal not_equal less less_equal\n"
    "  greater greater_equal not   stack operations\n"
    "  .raw OPCODE ATTR PARAM      any instruction, unchecked\n";

// Returns the exit status so that main can return the call itself. A null problem prints the
// syntax alone.
int Usage(const char* problem, const char* arg)
{
    if (problem) fprintf(stderr, "briasm: %s%s\n", problem, arg ? arg : "");
    fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* input = nullptr;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(kUsage, stdout);
            return 0;
        }
        if (strcmp(argv[i], "-o") == 0) {
            if (i + 1 >= argc) return Usage("-o needs a file name", nullptr);
            // Taking the next argument here keeps it from the option test, so an output name may
            // begin with '-'; a later -o replaces an earlier one.
            output = argv[++i];
        } else if (argv[i][0] == '-' || argv[i][0] == 0) {
            return Usage("unknown option ", argv[i]);   // a name that begins with '-' is given as ./-name
        } else if (input) {
            return Usage("one source only, not also ", argv[i]);
        } else {
            input = argv[i];
        }
    }
    if (!input || !output) return Usage(nullptr, nullptr);
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        fprintf(stderr, "briasm: cannot read %s\n", input);
        return 1;
    }
    std::stringstream text;
    // An empty source inserts nothing and sets the fail bit of text, but str() still gives an
    // empty string, which assembles to a bare header.
    text << in.rdbuf();
    const BriAsmResult result = BriAssemble(text.str());
    if (!result.ok) {
        fprintf(stderr, "%s: %s\n", input, result.error.c_str());
        return 1;
    }
    // Binary mode matters: text mode on Windows would expand each byte 10 of the image to two
    // bytes.
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(result.image.data()), std::streamsize(result.image.size()));
    // A failed open also ends here, since it sets the fail bit and write then does nothing.
    if (!out) {
        fprintf(stderr, "briasm: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
