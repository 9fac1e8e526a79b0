// The players' debug sight on a real GL context (Xvfb with Mesa): the four
// triangles around the aim, white inside, the player's colour outside, drawn
// through the primitive batches into a 128 x 128 framebuffer, probed by
// pixel and written as a BMP beside the tests for a look.
#include "DvPrimitiveGLFixture.h"
#include "ScreenCapture.h"
#include "mode/player.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class PlayerSightGL : public DvPrimitiveGL {
protected:
    void Capture(const char* name)
    {
        std::vector<PxUint8> pixels(size_t(kSize) * kSize * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const std::vector<PxUint8> bmp = screenCaptureMakeBmp(pixels.data(), kSize, kSize);
        if (FILE* f = std::fopen((std::string("capture-") + name + ".bmp").c_str(), "wb")) {
            std::fwrite(bmp.data(), 1, bmp.size(), f);
            std::fclose(f);
        }
        size_t lit = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] || pixels[i + 1] || pixels[i + 2];
        EXPECT_GT(lit, 100u) << name;
    }
};

}  // namespace

TEST_F(PlayerSightGL, FourTrianglesWhiteInsideAndThePlayersColourOutside)
{
    if (IsSkipped()) GTEST_SKIP();
    // Aimed at a pixel centre, so a pixel's offset from the aim is whole.
    PlayerDrawSight(64.5f, 64.5f, kSightPlayer1);
    Render();
    const Rgba kWhite = {255, 255, 255, 255};
    // Above the aim: the white triangle at 5..10 pixels, the red one at 6.5..13.
    EXPECT_EQ(Pixel(64, 58), kWhite);
    EXPECT_EQ(Pixel(64, 52), kRed);
    // Right, below and left alike; nothing at the aim point itself.
    EXPECT_EQ(Pixel(70, 64), kWhite);
    EXPECT_EQ(Pixel(64, 70), kWhite);
    EXPECT_EQ(Pixel(58, 64), kWhite);
    EXPECT_EQ(Pixel(76, 64), kRed);
    EXPECT_EQ(Pixel(64, 64), kBlack);
    EXPECT_EQ(Pixel(64, 40), kBlack);
    Capture("player-sight");
}

TEST_F(PlayerSightGL, PlayerTwoIsBlueAndAShotTurnsTheSightGreen)
{
    if (IsSkipped()) GTEST_SKIP();
    PlayerDrawSight(32, 32, kSightPlayer2);
    PlayerDrawSight(96, 96, kSightShot);
    Render();
    EXPECT_EQ(Pixel(32, 20), kBlue);
    EXPECT_EQ(Pixel(96, 84), kGreen);
    EXPECT_EQ(Pixel(64, 64), kBlack);
}
