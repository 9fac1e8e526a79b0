// The players' debug sight on a real GL context (Xvfb with Mesa): the four
// triangles around the aim, white inside, the player's colour outside, drawn
// through the primitive batches into a 128 x 128 framebuffer, probed by
// pixel and written as a BMP beside the tests for a look.
#include "DvPrimitiveGLFixture.h"
#include "ScreenCapture.h"
#include "mode/CGunMgr.h"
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
        // The BMP takes three bytes a pixel.
        std::vector<PxUint8> pixels(size_t(kSize) * kSize * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        const std::vector<PxUint8> bmp = screenCaptureMakeBmp(pixels.data(), kSize, kSize);
        if (FILE* f = std::fopen((std::string("capture-") + name + ".bmp").c_str(), "wb")) {
            std::fwrite(bmp.data(), 1, bmp.size(), f);
            std::fclose(f);
        }
        size_t lit = 0;
        for (size_t i = 0; i < pixels.size(); i += 3) lit += pixels[i] || pixels[i + 1] || pixels[i + 2];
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

// The aim marks of the guns the mouse and the keys stand in for: player 1's
// crosshair (four arms with a gap, a dot on the aim), player 2's hollow
// square with a dot, each in its colour inside a dark rim.
TEST_F(PlayerSightGL, TheStandInGunsMarksLieOnTheirAim)
{
    if (IsSkipped()) GTEST_SKIP();
    const Rgba kOrange = {255, 150, 0, 255}, kBlueMark = {60, 140, 255, 255}, kRim = {0, 0, 0, 255};
    GunMgrDrawAimMark(32.5f, 32.5f, 0, 16.0f);
    GunMgrDrawAimMark(96.5f, 96.5f, 1, 16.0f);
    Render();
    const struct {
        int x, y;
        Rgba colour;
    } probes[] = {
        // Player 1: arms 3 pixels thick from 5 to 16 pixels out, a rim round them.
        {32, 32, kOrange}, {22, 32, kOrange}, {43, 32, kOrange}, {32, 22, kOrange}, {32, 43, kOrange},
        {22, 30, kRim}, {29, 32, kBlack} /* the gap */, {22, 22, kBlack} /* between the arms */,
        // Player 2: the square's sides 11 pixels out, 3 thick, empty inside.
        {96, 96, kBlueMark}, {96, 86, kBlueMark}, {86, 96, kBlueMark}, {106, 106, kBlueMark},
        {91, 96, kBlack}, {96, 85, kRim}, {64, 64, kBlack},
    };
    for (const auto& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    Capture("aim-marks");
}
