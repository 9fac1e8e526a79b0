// mcdbwrite DESCRIPTION OUTPUT: writes the polygon collision model (an MCDB
// image) that a text description gives (format in McdbWriter.h).
#include "McdbWriter.h"
#include "TextWriterMain.h"

int main(int argc, char** argv)
{
    return RunTextWriter(argc, argv, "mcdbwrite",
                         "  DESCRIPTION: lines \"mesh [two-sided]\", \"v X Y Z\", \"f A B C [MATERIAL]\"\n",
                         [](const std::string& text, std::string* image, std::string* error) {
                             std::vector<McdbMesh> meshes;
                             if (!McdbParseText(text, &meshes, error)) return false;
                             *image = McdbWrite(meshes, error);
                             return !image->empty();
                         });
}
