// The start-up's pad assign file: a broken one is named in the data-tree
// parser's messages.
#include "AppMain.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "PxPadServer.h"
#include "harw/PxAdxSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Brings up the file, ADX and pad servers over a temporary directory, has the start-up read an
// unclosed assign file there, and searches the captured output for its path and line.
TEST(AppPadAssign, TheParsersMessagesNameTheFile)
{
    char tmpl[] = "/tmp/padassignXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::filesystem::path dir = tmpl;
    std::ofstream(dir / "gamepad.def") << "PAD {\n  ASSIGN_PORT_A {\n";
    PxFileServerInitLibrary();
    ASSERT_TRUE(PxFileServerInit());
    ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, dir.c_str(), PXFS_TYPE_ADX));
    PxAdxInitParameter param{};
    param.maxOpenFile = 19;
    ASSERT_TRUE(PxAdxSystemInit(&param, PX_TRUE));
    ASSERT_TRUE(PxPadServerInitLibrary());
    ASSERT_TRUE(PxPadServerInit());
    {
        PxCaptureOutput out;
        // The read still returns true for the broken file, so only the message shows the error.
        EXPECT_TRUE(AppReadPadAssignFile());
        // "<dir>/gamepad.def(3行目):" and the message, in the system's Shift-JIS.
        const std::string where = (dir / "gamepad.def").string() + "(3\x8Ds\x96\xDA):";
        EXPECT_NE(out.Text().find(where), std::string::npos) << out.Text();
    }
    // Shut down in the reverse order of the set-up.
    PxPadServerFinish();
    PxAdxSystemFinish();
    PxFileServerFinish();
    std::filesystem::remove_all(dir);
}
