// ptlwrite DESCRIPTION OUTPUT: writes the sprite block (a scene ".csa" or a
// crop table ".csc") that a text description gives (format in PtlText.h).
#include "PtlText.h"
#include "TextWriterMain.h"

int main(int argc, char** argv)
{
    return RunTextWriter(argc, argv, "ptlwrite", nullptr,
                         [](const std::string& text, std::string* image, std::string* error) {
                             std::vector<uint8_t> block;
                             if (!PtlwParseText(text, &block, error)) return false;
                             image->assign(block.begin(), block.end());
                             return true;
                         });
}
