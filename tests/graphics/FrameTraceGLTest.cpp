// Frame pictures: the frames of the range written as 24-bit BMP files into
// the folder of the setting, bottom row first with rows padded to 4 bytes;
// a directory or a named pipe in a picture's place is refused at once and
// named, with nothing written into it.
#include "qnGLFixture.h"
#include "Bmp24Header.h"
#include "FrameTrace.h"
#include "NotAFile.h"
#include "PxCaptureOutput.h"
#include "PxError.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

class FrameCaptureGL : public QnGLTest {};

std::string FrameCaptureBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// The settings are read at the first capture of the program: this is the
// only test that captures.
TEST_F(FrameCaptureGL, TheRangeIsWrittenAsPicturesAndNoPipeOrDirectoryHoldsItUp)
{
    const InTemporaryFolder work;
    ASSERT_TRUE(work.Ok());
    const std::filesystem::path dir = work.Path() / "frames";
    std::filesystem::create_directory(dir);
    setenv("SHOOTER_FRAME_CAPTURE", "2-4", 1);
    setenv("SHOOTER_FRAME_CAPTURE_DIR", dir.c_str(), 1);
    // Red above a blue bottom row.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 5, 1);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const std::string pipe = (dir / "game000002.bmp").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "game000003.bmp");
    PxCaptureOutput out;
    PxErrorSetOutputLevel(PX_ERROR_LEVEL_ALL);
    for (PxUint64 frame : {2u, 3u}) {
        out.Clear();
        std::string written;
        EXPECT_FALSE(WriterWaitsOnPipe(pipe, [&] { FrameTrace_Capture(frame, 5, 3); }, &written)) << frame;
        EXPECT_TRUE(written.empty()) << frame;
        const std::string name = (dir / (frame == 2 ? "game000002.bmp" : "game000003.bmp")).string();
        EXPECT_NE(out.Text().find("frame capture: " + name + " cannot be written"), std::string::npos)
            << frame << ": " << out.Text();
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "game000003.bmp"));

    FrameTrace_Capture(1, 5, 3);   // before the range
    FrameTrace_Capture(4, 5, 3);
    FrameTrace_Capture(5, 5, 3);   // past it
    while (glGetError() != GL_NO_ERROR) {}   // the back buffer is no read buffer of a framebuffer object
    EXPECT_FALSE(std::filesystem::exists(dir / "game000001.bmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "game000005.bmp"));
    const std::string bmp = FrameCaptureBytes(dir / "game000004.bmp");
    ASSERT_EQ(bmp.size(), 54u + 3 * 16);   // rows of 15 bytes padded to 16
    ExpectBmp24Header(reinterpret_cast<const unsigned char*>(bmp.data()), bmp.size(), 5, 3);
    const std::string blue = std::string("\xff\x00\x00", 3), red = std::string("\x00\x00\xff", 3);
    for (int y = 0; y < 3; ++y) {
        const std::string row = bmp.substr(54 + size_t(y) * 16, 16);
        std::string want;
        for (int x = 0; x < 5; ++x) want += y == 0 ? blue : red;
        want += '\0';
        EXPECT_EQ(row, want) << "row " << y;
    }
    unsetenv("SHOOTER_FRAME_CAPTURE");
    unsetenv("SHOOTER_FRAME_CAPTURE_DIR");
}
