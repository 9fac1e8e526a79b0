// olvwrite: writes a stage file and its script-name list from a text
// description (format in OlvWriter.h).
//   olvwrite SOURCE -o OUT.olvbin      (also writes OUT.olvbri)
#include "OlvWriter.h"
#include "TextWriterMain.h"

namespace {

constexpr const char kUsage[] =
    "usage: olvwrite SOURCE -o OUT.olvbin\n"
    "Writes a stage file and, beside it, its script-name list (OUT.olvbri) from\n"
    "a text description (see tools/olvwrite/OlvWriter.h).\n";

}  // namespace

int main(int argc, char** argv)
{
    return RunSourceWriter(argc, argv, "olvwrite", kUsage, [](const std::string& text, const std::string& out, std::string* error) {
        const OlvParseResult res = OlvParse(text);
        if (!res.ok) *error = res.error;
        if (res.ok && !OlvWriteFiles(res.stage, out)) *error = "cannot write " + out;
        return error->empty();
    });
}
