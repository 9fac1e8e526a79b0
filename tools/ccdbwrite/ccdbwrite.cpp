// ccdbwrite DESCRIPTION OUTPUT: writes the character collision data (a CCDB
// chunk payload) that a text description gives (format in CcdbWriter.h).
#include "CcdbWriter.h"
#include "TextWriterMain.h"

int main(int argc, char** argv)
{
    return RunTextWriter(argc, argv, "ccdbwrite",
                         "  DESCRIPTION: lines \"SHAPE NODE L1 L2 L3 X Y Z [QX QY QZ QW]\",\n"
                         "  SHAPE sphere, capsule, cylinder, box, rectangle or a number\n",
                         [](const std::string& text, std::string* image, std::string* error) {
                             std::vector<CcdbRecord> records;
                             if (!CcdbParseText(text, &records, error)) return false;
                             *image = CcdbWrite(records, error);
                             return !image->empty();
                         });
}
