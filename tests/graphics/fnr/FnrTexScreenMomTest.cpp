// Screen texture modules 2 (5021) and P (5022) through a trunk: the rectangle
// placed in screen percentages and sized in pixels, corners in percentages of
// the environment's screen or the display, and when the matrix is used.
#include "fnr/FnrTexScreenMom.h"
#include "FnmTestSupport.h"
#include "QmkEnv.h"
#include "Resolution.h"

#include <cstdio>

namespace {

// Plays one-leaf effects with the two screen modules and reads back the textured quad they leave
// in the leaf's primitive. The constructor adds both modules to the registry and takes the screen
// size; StartScreen starts an effect and runs its first frame, and Rect then fetches the vertices
// that the tests compare with W and H. Frame counts include the one StartScreen runs, so twelve
// more end past a key at frame 10. The vertices run top left, bottom left, top right, bottom
// right.
class TexScreen2Test : public fnmtest::Geometry {
protected:
    TexScreen2Test()
    {
        EXPECT_TRUE(moms->AttachMomentum(_fnmTexScreen_2::SetUp, _fnmTexScreen_2::GetId));
        EXPECT_TRUE(moms->AttachMomentum(_fnmTexScreenP::SetUp, _fnmTexScreenP::GetId));
        // The size is read once, so a test that changes the environment's screen size must refresh
        // W and H too.
        W = float(QmkEnvGet()->GetScreenSizeW()), H = float(QmkEnvGet()->GetScreenSizeH());
    }
    // Gives null when the effect does not start. A module that rejects its fields still comes
    // back, so callers look at CheckError as well.
    template <class M> M* StartScreen(int id, const std::string& fields)
    {
        if (!Start(fnmtest::OneLeaf("mom id=" + std::to_string(id) + " " + fields))) return nullptr;
        Frame();
        return Mom<M>();
    }
    // Null stands for no primitive, no entry or an entry of another type. The type is compared
    // first because the cast itself checks nothing.
    const _qmkPrimEntryTex2D* Rect()
    {
        QmkSpanglePrimitive* p = Prim();
        const _qmkEntryPrimitive* e = p ? p->GetTopEntry() : nullptr;
        return e && e->_Type == QMK_PRIM_ENTRY_TEX2D ? static_cast<const _qmkPrimEntryTex2D*>(e->_Data) : nullptr;
    }
    // Writes the same point as start and end key, with frames 0 and 0, so the corner stands still:
    // CornerP(2, 50, 0) starts p.corner2=[[50.0,0.0,50.0,0.0, and goes on in opaque white.
    static std::string CornerP(int i, float x, float y)
    {
        char buf[200];
        std::snprintf(buf, sizeof buf, " p.corner%d=[[%.1f,%.1f,%.1f,%.1f,0,0,255.0,255.0,255.0,255.0,255.0,255.0,255.0,255.0,0,0]]",
                      i, x, y, x, y);
        return buf;
    }
    float W = 0, H = 0;
};

}  // namespace

TEST_F(TexScreen2Test, RectangleAtTheRightEdgeReachesLeftFromTheScreenWidth)
{
    ASSERT_GT(W, 0.0f);
    // The twenty values are start x and y, width and height, the size's two percentages, end x and
    // y, the place's two frames, start and end colour as alpha, red, green, blue, and the colour's
    // two frames.
    auto* m = StartScreen<_fnmTexScreen_2>(
        5021, "p.rect=[[100.0,0.0,64,32,100.0,100.0,100.0,0.0,0,0,255.0,0.0,255.0,0.0,255.0,0.0,255.0,0.0,0,0]]");
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->CheckError());
    const _qmkPrimEntryTex2D* r = Rect();
    ASSERT_NE(r, nullptr);
    // x places the right edge and y the top edge: 100 percent is W, and the 64 pixels extend left
    // to W - 64.
    const float want[4][2] = {{W - 64, 0}, {W - 64, 32}, {W, 0}, {W, 32}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r->_Primitive[i].GetX(), want[i][0]) << i;
        EXPECT_EQ(r->_Primitive[i].GetY(), want[i][1]) << i;
    }
    EXPECT_EQ(r->_Primitive[0]._Col, 0x00FF00FFu);   // red 0, green 255, blue 0, alpha 255
}

TEST_F(TexScreen2Test, RectangleMovesBetweenItsKeysAndScalesItsSize)
{
    auto* m = StartScreen<_fnmTexScreen_2>(
        5021, "p.rect=[[0.0,0.0,100,40,50.0,50.0,50.0,50.0,0,10,255.0,255.0,255.0,255.0,255.0,255.0,255.0,255.0,0,0]]");
    ASSERT_NE(m, nullptr);
    for (int f = 0; f < 12; ++f) Frame();
    const _qmkPrimEntryTex2D* r = Rect();
    ASSERT_NE(r, nullptr);
    // The right edge is the anchor at 50 percent too, so the alignment does not shift with the
    // position.
    EXPECT_FLOAT_EQ(r->_Primitive[2].GetX(), W / 2);
    EXPECT_FLOAT_EQ(r->_Primitive[0].GetX(), W / 2 - 50);   // 100 pixels at 50 %
    EXPECT_FLOAT_EQ(r->_Primitive[3].GetY(), H / 2 + 20);
}

TEST_F(TexScreen2Test, TheColourMovesOverItsOwnFramesToItsEndKey)
{
    // Green to red over frames 0 to 10 while the place is fixed from frame 0.
    auto* m = StartScreen<_fnmTexScreen_2>(
        5021, "p.rect=[[10.0,10.0,64,32,100.0,100.0,10.0,10.0,0,0,255.0,0.0,255.0,0.0,255.0,255.0,0.0,0.0,0,10]]");
    ASSERT_NE(m, nullptr);
    // Fetches the quad anew at each call without testing for null, which is why the ASSERT below
    // stands before the first use.
    auto channel = [this](int shift) { return (Rect()->_Primitive[3]._Col >> shift) & 0xFFu; };
    for (int f = 0; f < 4; ++f) Frame();
    ASSERT_NE(Rect(), nullptr);
    // Five frames have run, about halfway to the key at 10, so both channels must lie between
    // their ends.
    EXPECT_GT(channel(24), 0u) << "red on its way";
    EXPECT_LT(channel(24), 255u);
    EXPECT_GT(channel(16), 0u) << "green on its way";
    for (int f = 0; f < 10; ++f) Frame();
    EXPECT_EQ(Rect()->_Primitive[3]._Col, 0xFF0000FFu);
}

TEST_F(TexScreen2Test, ModulePCornersMoveToTheirEndKeysInPercent)
{
    // Every corner from the screen's top left to its centre over frames 0 to 10.
    std::string corners;
    for (int i = 0; i < 4; ++i) {
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      " p.corner%d=[[0.0,0.0,50.0,50.0,0,10,255.0,255.0,255.0,255.0,255.0,255.0,255.0,255.0,0,0]]", i);
        corners += buf;
    }
    auto* m = StartScreen<_fnmTexScreenP>(5022, "p.mode=2" + corners);
    ASSERT_NE(m, nullptr);
    // Fifteen frames in all, beyond the end key at 10: the corners must rest on 50 percent and not
    // run past it.
    for (int f = 0; f < 14; ++f) Frame();
    const _qmkPrimEntryTex2D* q = Rect();
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q->_Primitive[i].GetX(), W / 2) << i;
        EXPECT_FLOAT_EQ(q->_Primitive[i].GetY(), H / 2) << i;
    }
}

TEST_F(TexScreen2Test, AShortRectangleSetIsRefused)
{
    auto* m = StartScreen<_fnmTexScreen_2>(5021, "p.rect=[[0.0,0.0,64,32]]");
    ASSERT_NE(m, nullptr);
    // Four values instead of twenty: the module exists but reports an error, and no quad is drawn.
    EXPECT_TRUE(m->CheckError());
    EXPECT_EQ(Rect(), nullptr);
}

TEST_F(TexScreen2Test, ModulePCornersInPercentOfTheScreenOrDisplayAndItsMatrixModes)
{
    PxUint32 dw = 0, dh = 0;
    GetResolution(&dw, &dh);
    ASSERT_TRUE(float(dw) != W || float(dh) != H) << "the display and the screen must differ to tell them apart";
    struct Row {
        int  mode;
        bool display, matrix;
    };
    // Modes 0 to 2 measure against the environment's screen, 3 to 5 against the display; the last
    // of each three, 2 and 5, leaves the matrix out.
    const Row rows[] = {{0, false, true}, {1, false, true}, {2, false, false}, {3, true, true}, {4, true, true}, {5, true, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        // Each row starts a new effect. Corner 2, at 50 percent across, tests the width and corner
        // 1, at 100 percent down, the height.
        auto* m = StartScreen<_fnmTexScreenP>(5022, "p.mode=" + std::to_string(r.mode) + CornerP(0, 0, 0) +
                                                         CornerP(1, 0, 100) + CornerP(2, 50, 0) + CornerP(3, 50, 100));
        ASSERT_NE(m, nullptr);
        ASSERT_FALSE(m->CheckError());
        const _qmkPrimEntryTex2D* q = Rect();
        ASSERT_NE(q, nullptr);
        const float w = r.display ? float(dw) : W, h = r.display ? float(dh) : H;
        EXPECT_FLOAT_EQ(q->_Primitive[2].GetX(), w / 2);
        EXPECT_FLOAT_EQ(q->_Primitive[1].GetY(), h);
        EXPECT_EQ(q->_bUseMatrix, r.matrix ? 1u : 0u);
    }
}
