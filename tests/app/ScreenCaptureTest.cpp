#include "ScreenCapture.h"
#include "Bmp24Header.h"
#include "DebugMenuFacade.h"
#if PX_DEBUG
#include "DebugMenu.h"
#endif

#include <gtest/gtest.h>

#include <cstring>

TEST(ScreenCapture, BmpHeaderAndPixels)
{
    // 2 × 2 pixels, bottom row first: red, green / blue, white.
    const PxUint8 rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const std::vector<PxUint8> bmp = screenCaptureMakeBmp(rgb, 2, 2);
    ASSERT_EQ(bmp.size(), 54u + 2 * 8);   // rows of 6 bytes padded to 8
    ExpectBmp24Header(bmp.data(), bmp.size(), 2, 2);
    const PxUint8 row0[8] = {0, 0, 255, 0, 255, 0, 0, 0};   // red, green as BGR, then padding
    EXPECT_EQ(std::memcmp(bmp.data() + 54, row0, 8), 0);
    const PxUint8 row1[6] = {255, 0, 0, 255, 255, 255};
    EXPECT_EQ(std::memcmp(bmp.data() + 62, row1, 6), 0);
}

TEST(ScreenCapture, SizeAndNameAtTheGameWidths)
{
    std::vector<PxUint8> rgb(640 * 480 * 3, 7);
    EXPECT_EQ(screenCaptureMakeBmp(rgb.data(), 640, 480).size(), 921654u);
    EXPECT_EQ(screenCaptureFileName(0), "capture/image000000.bmp");
    EXPECT_EQ(screenCaptureFileName(12), "capture/image000012.bmp");
}

#if PX_DEBUG
// The capture's menu comes with it and goes with it.
TEST(ScreenCapture, MenuLeavesWithTheCapture)
{
    DebugMenuInit();
    screenCaptureInit();
    EXPECT_NE(FindMenuItem("Debug|Capture", "OneShot"), nullptr);
    screenCaptureFinish();
    EXPECT_EQ(FindMenuItem("Debug|Capture", nullptr), nullptr);
    EXPECT_NE(FindMenuItem("Debug", nullptr), nullptr);
    DebugMenuDestroy();
}
#endif
