// rcfwrite: writes a floor collision file from its text form (RcfWriter.h).
//   rcfwrite SOURCE -o OUT.rcf
#include "RcfWriter.h"
#include "TextWriterMain.h"

namespace {

constexpr const char kUsage[] =
    "usage: rcfwrite SOURCE -o OUT.rcf\n"
    "Writes a floor collision file from its text form (see tools/rcfwrite/RcfWriter.h).\n";

}  // namespace

int main(int argc, char** argv)
{
    return RunSourceWriter(argc, argv, "rcfwrite", kUsage, [](const std::string& text, const std::string& out, std::string* error) {
        const RcfParseResult res = RcfParse(text);
        if (!res.ok) *error = res.error;
        return res.ok && WriteImageFile(out, RcfWriteFloor(res.floor), error);
    });
}
