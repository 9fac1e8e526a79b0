// awdwrite: writes the attack-wait table from its text form (AwdWriter.h).
//   awdwrite SOURCE -o OUT.awd
#include "AwdWriter.h"
#include "TextWriterMain.h"

namespace {

constexpr const char kUsage[] =
    "usage: awdwrite SOURCE -o OUT.awd\n"
    "Writes the enemy attack-wait table from its text form: 'levels D', then per class\n"
    "'class ADJ1 ADJ2', 'first W..', 'second W..' (see tools/awdwrite/AwdWriter.h).\n";

}  // namespace

int main(int argc, char** argv)
{
    return RunSourceWriter(argc, argv, "awdwrite", kUsage, [](const std::string& text, const std::string& out, std::string* error) {
        const AwdParseResult res = AwdParse(text);
        if (!res.ok) *error = res.error;
        return res.ok && WriteImageFile(out, AwdWriteTable(res.table), error);
    });
}
