// swngwrite: writes a swing data image from its text form (SwngWriter.h).
//   swngwrite SOURCE -o OUT.swng
#include "SwngWriter.h"
#include "TextWriterMain.h"

namespace {

constexpr const char kUsage[] =
    "usage: swngwrite SOURCE -o OUT.swng\n"
    "Writes a swing data image (joint, object or collision data) from its text form:\n"
    "'kind joint|object|collision', then 'wind', 'blend', 'chain', 'pendulum', 'draw' and\n"
    "'collider' lines (see tools/swngwrite/SwngWriter.h).\n";

}  // namespace

int main(int argc, char** argv)
{
    return RunSourceWriter(argc, argv, "swngwrite", kUsage, [](const std::string& text, const std::string& out, std::string* error) {
        const SwngParseResult res = SwngParse(text);
        if (!res.ok) *error = res.error;
        return res.ok && WriteImageFile(out, SwngWrite(res.image), error);
    });
}
