// adtwrite: writes an action table from its text form (AdtWriter.h).
//   adtwrite SOURCE -o OUT.adt
#include "AdtWriter.h"
#include "TextWriterMain.h"

namespace {

constexpr const char kUsage[] =
    "usage: adtwrite SOURCE -o OUT.adt\n"
    "Writes an action table from its text form: 'action NAME MOTION LOOP', 'set',\n"
    "'effect FRAME LIFE BONE NAME', 'sound FRAME NAME' (see tools/adtwrite/AdtWriter.h).\n";

}  // namespace

int main(int argc, char** argv)
{
    return RunSourceWriter(argc, argv, "adtwrite", kUsage, [](const std::string& text, const std::string& out, std::string* error) {
        const AdtParseResult res = AdtParse(text);
        if (!res.ok) *error = res.error;
        return res.ok && WriteImageFile(out, AdtWriteTable(res.table), error);
    });
}
