// libFuzzer entry for the data-tree parser: any bytes are parsed; a text that
// parses must write out and read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "tdl/VlTdlParser.h"

namespace {

void Quiet(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back(0);
    VlTdlParser::SetErrorPrintFunc(&Quiet);
    VlTdlParser parser;
    VlTdlRoot* root = parser.CreateTreeFromText(text.data());
    if (root) {
        const VlString written = parser.WriteTree(root, 0);
        VlTdlRoot* again = parser.CreateTreeFromText(written.GetBuffer());
        if (!again) std::abort();
        const VlString rewritten = parser.WriteTree(again, 1);
        if (std::strcmp(written.GetBuffer(), rewritten.GetBuffer()) != 0) std::abort();
        delete again;
        delete root;
    }
    VlTdlParser::SetErrorPrintFunc(nullptr);
    return 0;
}
