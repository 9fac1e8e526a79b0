// The math layer's set-up runs in the framework's system start of every
// application built on the render system.
#include "DrovaneApplication.h"
#include "PxSystem.h"
#include "ZtScalar.h"

#include <gtest/gtest.h>

namespace {

class WindowlessApp : public DrovaneApplication {
public:
    WindowlessApp() : DrovaneApplication(nullptr, 0, 0, 0, 0, 0, 0, nullptr) {}
    PxBool GenerateWindow(void*) override { return PX_TRUE; }
};

}  // namespace

TEST(ZtSystem, CreateOfTheApplicationSeedsTheGenerators)
{
    const ZtUint64 keepSeed = ZtRandomSeed(0), keepSeedI = ZtRandomSeedI(0);
    PxSystemSetMathLayer(nullptr);
    {
        WindowlessApp app;
        ZtRandomSeed(1234);
        ZtRandomSeedI(5678);
        ASSERT_TRUE(app.Create(nullptr));
        EXPECT_EQ(ZtRandomSeed(keepSeed), 0u);
        EXPECT_EQ(ZtRandomSeedI(keepSeedI), 0u);
        PxSystemFinish();
    }
    PxSystemSetMathLayer(nullptr);
}
