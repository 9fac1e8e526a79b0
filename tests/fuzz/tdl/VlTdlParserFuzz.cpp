// libFuzzer entry for the data-tree parser: any bytes are parsed; a text that
// parses must write out and read back to the same text, and the pad assign
// rows read from its tree must stay inside the ports, slots and axes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "tdl/VlTdlPadAssign.h"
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

        PxPadAssignTable table;
        VlTdlPadAssignFromTree(root, &table);
        const PxFloat32 axes[PX_JS_MAX_AXES] = {};
        for (const PxPadAssignRow& row : table.rows) {
            if (row.port >= PX_PAD_PORT_MAX || row.slot == 0 || row.slot >= PX_PAD_READ_SLOT_MAX) std::abort();
            if (row.kind != PX_PAD_ASSIGN_BUTTON && row.source >= PxUint32(PX_JS_MAX_AXES)) std::abort();
            const PxSint32 v = PxPadAssignEvaluate(row, 0xFFFFFFFFu, axes);
            if (v < -128 || v > 128) std::abort();
        }
        delete root;
    }
    VlTdlParser::SetErrorPrintFunc(nullptr);
    return 0;
}
