// The screen texture module: corner tracks, colours, scrolling and the
// rectangle it queues as a 2-D entry.
#include "FnmTexScreen.h"
#include "FnmTestSupport.h"

#include <cstdio>

namespace {

// Plays the screen texture module in a one-leaf effect and checks its four vertices and the 2-D
// entry its draw call queues. Corner writes one track as field text, the tests join four of these
// with other fields, and Start611 starts the effect and plays its first frame. Further frames
// advance the tracks and the scrolling. Frame drops the previous queue before it draws, so Rect
// describes the last frame alone. Starting again replaces the trunk, so a module pointer from an
// earlier start must not be used afterwards.
class TexScreenTest : public fnmtest::Geometry {
protected:
    // Corner i's track: from (x0, y0) to (x1, y1) over frames f0..f1, colour
    // (a, r, g, b) fixed.
    static std::string Corner(int i, float x0, float y0, float x1, float y1, int f0, int f1, const char* argb = "255.0,255.0,0.0,0.0")
    {
        char buf[256];
        // The leading space separates this field from the text it is appended to. The same colour
        // is written twice, as both ends of the track, which keeps it fixed.
        std::snprintf(buf, sizeof buf, " p.corner%d=[[%.1f,%.1f,%.1f,%.1f,%d,%d,%s,%s,0,0]]", i, x0, y0, x1, y1, f0, f1,
                      argb, argb);
        return buf;
    }
    _fnmTexScreen* Start611(const std::string& fields)
    {
        if (!Start(fnmtest::OneLeaf("mom id=611 " + fields))) return nullptr;
        // Tests read the error state and the queue straight after the start, so one frame has to
        // run here. The next frame a test plays is the one at counter 1.
        Frame();
        return Mom<_fnmTexScreen>();
    }
    const _qmkPrimEntryTex2D* Rect()
    {
        QmkSpanglePrimitive* p = Prim();
        const _qmkEntryPrimitive* e = p ? p->GetTopEntry() : nullptr;
        // The type is checked before the cast; an empty queue and an entry of another kind both
        // give null.
        return e && e->_Type == QMK_PRIM_ENTRY_TEX2D ? static_cast<const _qmkPrimEntryTex2D*>(e->_Data) : nullptr;
    }
};

TEST_F(TexScreenTest, ARectangleIsQueuedWithItsCornersUVsAndColours)
{
    _fnmTexScreen* m = Start611("p.uv=0.25,0.5,0.75,1.0" + Corner(0, 10, 20, 10, 20, 0, 0) + Corner(1, 10, 80, 10, 80, 0, 0) +
                                Corner(2, 90, 20, 90, 20, 0, 0) + Corner(3, 90, 80, 90, 80, 0, 0, "128.0,0.0,0.0,255.0"));
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->CheckError());
    const _qmkPrimEntryTex2D* r = Rect();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->_Point, 4u);
    EXPECT_EQ(r->_Surface, -1);
    EXPECT_EQ(r->_bUseMatrix, 0u) << "mode 2 draws as given";
    // Corners 0 and 1 share the smaller x and u, 2 and 3 the larger; within each pair the second
    // has the larger y and v.
    const float want[4][4] = {{10, 20, 0.25f, 0.5f}, {10, 80, 0.25f, 1.0f}, {90, 20, 0.75f, 0.5f}, {90, 80, 0.75f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r->_Primitive[i].GetX(), want[i][0]);
        EXPECT_EQ(r->_Primitive[i].GetY(), want[i][1]);
        EXPECT_EQ(r->_Primitive[i]._Uv.u, want[i][2]);
        EXPECT_EQ(r->_Primitive[i]._Uv.v, want[i][3]);
    }
    EXPECT_EQ(r->_Primitive[0]._Col, 0xFF0000FFu);
    // Tracks list a, r, g, b while the vertex packs r, g, b, a: 128, 0, 0, 255 becomes 0x0000FF80.
    EXPECT_EQ(r->_Primitive[3]._Col, 0x0000FF80u);
}

TEST_F(TexScreenTest, TheMaterialSwitchTakesTheGeneralColourAndModesZeroAndOneUseTheMatrix)
{
    const std::string corners = Corner(0, 0, 0, 0, 0, 0, 0) + Corner(1, 0, 9, 0, 9, 0, 0) + Corner(2, 9, 0, 9, 0, 0, 0) +
                                Corner(3, 9, 9, 9, 9, 0, 0);
    struct Case { const char* fields; QmColor colour; QmUint32 useMatrix; } cases[] = {
        {"p.mode=0 p.matcolor=1", 0x3366CC7Fu, 1},  // each channel x 255, truncated
        {"p.mode=1 p.matcolor=0", 0xFF0000FFu, 1},
        {"p.mode=-1 p.matcolor=0", 0xFF0000FFu, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        ASSERT_NE(Start611(std::string(c.fields) + corners), nullptr);
        // The leaf gives its renderable the trunk's colour every frame.
        trunk->_getStatus()->OffsetColor.SetRGBA(0.2f, 0.4f, 0.8f, 0.5f);
        // Start611's frame ran before the colour was set, so another is needed to bring it into
        // the vertices.
        Frame();
        const _qmkPrimEntryTex2D* r = Rect();
        ASSERT_NE(r, nullptr);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r->_Primitive[i]._Col, c.colour) << i;
        EXPECT_EQ(r->_bUseMatrix, c.useMatrix);
    }
}

TEST_F(TexScreenTest, ATrackMovesLinearlyAfterItsStartFrameAndHoldsItsEnd)
{
    _fnmTexScreen* m = Start611(Corner(0, 0, 0, 100, 50, 2, 12) + Corner(1, 0, 0, 0, 0, 5, 5) + Corner(2, 0, 0, 0, 0, 0, 0) +
                                Corner(3, 0, 0, 0, 0, 0, 0));
    ASSERT_NE(m, nullptr);
    std::vector<float> xs;
    for (int f = 1; f < 16; ++f) {
        Frame();
        xs.push_back(m->GetVertices()[0].GetX());
        EXPECT_EQ(m->GetVertices()[1].GetX(), 0.0f) << "end <= start never moves";
    }
    // Frames 1..15: the counter runs 1, 2, ...; moving from frame 3, one frame behind.
    EXPECT_EQ(xs[0], 0.0f);
    EXPECT_EQ(xs[1], 0.0f);
    // For frames 2 to 12, x is 100 * (counter - 3) / 10: xs[3] is counter 4 and gives 10, xs[6] is
    // counter 7 and gives 40.
    EXPECT_FLOAT_EQ(xs[3], 10.0f);
    EXPECT_FLOAT_EQ(xs[6], 40.0f);
    EXPECT_FLOAT_EQ(xs.back(), 100.0f);
    EXPECT_FLOAT_EQ(m->GetVertices()[0].GetY(), 50.0f);
}

TEST_F(TexScreenTest, ScrollingShiftsAllCornersTogetherInsideItsWindow)
{
    const std::string still = Corner(0, 0, 0, 0, 0, 0, 0) + Corner(1, 0, 0, 0, 0, 0, 0) + Corner(2, 0, 0, 0, 0, 0, 0) +
                              Corner(3, 0, 0, 0, 0, 0, 0);
    // The scroll value is subtracted, so -0.25 raises u: corner 2 goes from 1 to 1.25, wraps to
    // 0.25, then reaches 0.5 and 0.75. The end of -1 leaves the window open.
    _fnmTexScreen* m = Start611("p.uscroll=-0.25 p.scrollstart=2 p.scrollend=-1" + still);
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 4; ++i) Frame();  // counter 1..4: frames 2, 3, 4 scroll
    const _qmkPrimitivePolygon* v = m->GetVertices();
    // Three steps of 0.25: corner 2 passed 1 at the first and every corner moved back by 1.
    EXPECT_FLOAT_EQ(v[0]._Uv.u, -0.25f);
    EXPECT_FLOAT_EQ(v[2]._Uv.u, 0.75f);
    EXPECT_FLOAT_EQ(v[2]._Uv.u - v[0]._Uv.u, 1.0f) << "the texture keeps its layout";

    m = Start611("p.uscroll=-0.25 p.scrollstart=3 p.scrollend=3" + still);
    ASSERT_NE(m, nullptr);
    // Six frames take the counter past 3, so a step at that frame would show.
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_FLOAT_EQ(m->GetVertices()[0]._Uv.u, 0.0f) << "equal first and last frames: no scrolling";
}

TEST_F(TexScreenTest, ARateOfZeroFreezesTheTracksButStillQueues)
{
    _fnmTexScreen* m = Start611(Corner(0, 0, 0, 100, 0, 0, 10) + Corner(1, 0, 0, 0, 0, 0, 0) + Corner(2, 0, 0, 0, 0, 0, 0) +
                                Corner(3, 0, 0, 0, 0, 0, 0));
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 3; ++i) Frame();
    const float x = m->GetVertices()[0].GetX();
    for (int i = 0; i < 3; ++i) Frame(0.0f);
    EXPECT_EQ(m->GetVertices()[0].GetX(), x);
    // Frame emptied the queue first, so this entry was queued at rate zero.
    EXPECT_NE(Rect(), nullptr);
}

TEST_F(TexScreenTest, AShortRecordOrCornerTrackIsRefused)
{
    for (const std::string& fields : {std::string("params=2,0,3"), std::string("p.corner2=[[1.0,2.0]]")}) {
        SCOPED_TRACE(fields);
        _fnmTexScreen* m = Start611(fields);
        ASSERT_NE(m, nullptr);
        // A refusal shows as a module in error with nothing queued; the effect itself still
        // starts.
        EXPECT_TRUE(m->CheckError());
        EXPECT_EQ(Rect(), nullptr);
    }
}

}  // namespace
