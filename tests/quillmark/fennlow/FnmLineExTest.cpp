// The line module: emission, pre-roll, life, the ribbon strips it queues,
// colour over age and the data it refuses.
#include "FnmLineEx.h"
#include "FnmTestSupport.h"
#include "QmkMath.h"

#include <cmath>

namespace {

class LineTest : public fnmtest::Geometry {
protected:
    _fnmLineEx* Start102(const std::string& fields)
    {
        if (!Start(fnmtest::OneLeaf("mom id=102 " + fields))) return nullptr;
        Frame();
        return Mom<_fnmLineEx>();
    }
};

TEST_F(LineTest, TheFirstFrameEmitsAndAPreRollRunsWholeSteps)
{
    struct Case { const char* fields; int lines; } cases[] = {
        {"p.interval=1.0 p.peremit=2 p.life=100.0", 2},
        {"p.interval=1.0 p.preroll=3.5 p.life=100.0", 5},  // steps 0, 1, 2, 3, then the first frame
        {"p.interval=2.0 p.preroll=3.5 p.life=100.0", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        _fnmLineEx* m = Start102(c.fields);
        ASSERT_NE(m, nullptr);
        ASSERT_FALSE(m->CheckError());
        EXPECT_EQ(m->CountLines(), c.lines);
    }
}

TEST_F(LineTest, ALineIsDrawnInItsLastFrameAndGoneTheNext)
{
    _fnmLineEx* m = Start102("p.interval=100.0 p.life=3.0");
    ASSERT_NE(m, nullptr);
    Frame();
    Frame();  // age 3: life out, still written
    EXPECT_EQ(m->CountLines(), 1);
    ASSERT_NE(Queued(), nullptr);
    Frame();
    EXPECT_EQ(m->CountLines(), 0);
    EXPECT_EQ(Queued(), nullptr);
}

TEST_F(LineTest, EmissionStopsAfterItsEnd)
{
    _fnmLineEx* m = Start102("p.interval=1.0 p.life=100.0 p.emitend=3.0");
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(m->CountLines(), 4) << "module counter 0 .. 3";
}

TEST_F(LineTest, EachLineIsAStripAlongItsTrail)
{
    _fnmLineEx* m = Start102("p.interval=100.0 p.life=100.0 p.points=4 p.width=0.2 p.velx=0.5,0.5");
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 4; ++i) Frame();
    const _qmkPrimEntryTex3D* e = Queued();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->_Point, 8u);
    EXPECT_EQ(e->_Corner, 8u);
    const _qmkPrimitivePolygon* v = m->GetVertices();
    // Newest first along -x, 0.5 apart; the camera on +z puts the sides along y.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[2 * i]._Posx, 2.5f - 0.5f * float(i), 1e-4f) << i;
        EXPECT_NEAR(std::fabs(v[2 * i]._Posy - v[2 * i + 1]._Posy), 0.2f, 1e-4f) << i;
        EXPECT_FLOAT_EQ(v[2 * i]._Uv.v, float(i) / 3.0f);
    }
}

// Each frame the newest point moves by (velocity x (1 + resistance x age) +
// acceleration x age) x rate; the clamp keeps the factor from going below 0.
TEST_F(LineTest, TheNewestPointMovesByVelocityResistanceAndAcceleration)
{
    struct Case { const char* fields; float x; } cases[] = {
        {"p.velx=1.0,1.0", 3.0f},
        {"p.velx=1.0,1.0 p.resist=-0.5 p.resistclamp=1", 0.5f},   // factors 0.5, 0, 0
        {"p.velx=1.0,1.0 p.resist=-0.5", 0.0f},                   // factors 0.5, 0, -0.5
        {"p.accx=1.0,1.0", 6.0f},                                  // 1 + 2 + 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        _fnmLineEx* m = Start102(std::string("p.interval=100.0 p.life=100.0 p.points=3 ") + c.fields);
        ASSERT_NE(m, nullptr);
        Frame();
        Frame();
        ASSERT_EQ(m->CountLines(), 1);
        const _fnmLineEx::_line* l = m->GetLines();
        EXPECT_FLOAT_EQ(l->m_fFrame, 3.0f);
        EXPECT_NEAR(l->m_pCenterPos[0].x, c.x, 1e-5f);
        EXPECT_FLOAT_EQ(l->m_pCenterPos[0].y, 0.0f);
    }
}

// Start points by spread around the base (1, 2, 3): on a sphere of the
// radius (1), inside the box (2), on the box's surface (3), inside the
// sphere (others); speed kind 1 sends each line away from the base within
// the speed range. After the first frame the second trail point is the start.
TEST_F(LineTest, StartPointsFollowTheSpreadAndSpeedsPointAwayFromTheBase)
{
    for (int spread : {0, 1, 2, 3}) {
        SCOPED_TRACE(spread);
        _fnmLineEx* m = Start102("p.interval=100.0 p.peremit=16 p.life=100.0 p.points=2 p.base=1.0,2.0,3.0 "
                                 "p.radius=2.0 p.box=2.0,4.0,6.0 p.velmode=1 p.speed=0.5,1.0 p.spread=" +
                                 std::to_string(spread));
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->CountLines(), 16);
        for (const _fnmLineEx::_line* l = m->GetLines(); l; l = l->m_pNext) {
            const QmVector& p = l->m_pCenterPos[1];
            const float dx = p.x - 1.0f, dy = p.y - 2.0f, dz = p.z - 3.0f;
            const float r = std::sqrt(dx * dx + dy * dy + dz * dz);
            const bool inBox = std::fabs(dx) <= 1.0001f && std::fabs(dy) <= 2.0001f && std::fabs(dz) <= 3.0001f;
            switch (spread) {
            case 1: EXPECT_NEAR(r, 2.0f, 1e-4f); break;
            case 2: EXPECT_TRUE(inBox) << dx << " " << dy << " " << dz; break;
            case 3:
                EXPECT_TRUE(inBox) << dx << " " << dy << " " << dz;
                EXPECT_TRUE(std::fabs(std::fabs(dx) - 1.0f) < 1e-4f || std::fabs(std::fabs(dy) - 2.0f) < 1e-4f ||
                            std::fabs(std::fabs(dz) - 3.0f) < 1e-4f)
                    << dx << " " << dy << " " << dz;
                break;
            default: EXPECT_LE(r, 2.0001f); break;
            }
            const QmVector& q = l->m_pCenterPos[0];
            const float vx = q.x - p.x, vy = q.y - p.y, vz = q.z - p.z;
            const float speed = std::sqrt(vx * vx + vy * vy + vz * vz);
            EXPECT_GE(speed, 0.5f - 1e-4f);
            EXPECT_LE(speed, 1.0f + 1e-4f);
            if (r > 1e-3f) {
                EXPECT_NEAR((vx * dx + vy * dy + vz * dz) / (speed * r), 1.0f, 1e-3f) << "away from the base";
            }
        }
    }
}

TEST_F(LineTest, ColourFollowsTheKeysOverAgeAndHoldsTheLast)
{
    _fnmLineEx* m = Start102("p.colorkeys=[[0.0,1.0,0.0,0.0,1.0],[10.0,0.0,0.0,1.0,1.0]]");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->_getLineColor(0.0f), 0xFF0000FFu);
    EXPECT_EQ(m->_getLineColor(5.0f), 0x7F007FFFu);
    EXPECT_EQ(m->_getLineColor(25.0f), 0x0000FFFFu);
    m = Start102("p.colorkeys=[[0.0,1.0,0.0,0.0,1.0],[10.0,0.0,0.0,1.0,1.0]] p.colorloop=1");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->_getLineColor(15.0f), 0x7F007FFFu);
    EXPECT_EQ(m->_getLineColor(1.0e6f + 5.0f), 0x7F007FFFu) << "a hundred thousand loops at once";
}

// Looping keys far shorter than a frame: each frame returns, however old the
// lines grow, and a colour inside the keys is drawn.
TEST_F(LineTest, LoopingColourKeysOfTinyLengthReturnEveryFrame)
{
    for (const char* keys : {"[[0.0,1.0,0.0,0.0,1.0],[0.0000001,0.0,0.0,1.0,1.0]]",
                             "[[0.0,1.0,0.0,0.0,1.0],[0.0001,0.0,0.0,1.0,1.0]]"}) {
        SCOPED_TRACE(keys);
        _fnmLineEx* m = Start102(std::string("p.interval=1.0 p.life=3500.0 p.preroll=3000.0 p.colorloop=1 p.colorkeys=") + keys);
        ASSERT_NE(m, nullptr);
        for (int f = 0; f < 3; ++f) Frame();
        ASSERT_FALSE(m->CheckError());
        const QmColor c = m->_getLineColor(2.0f);
        EXPECT_EQ(c & 0x00FF00FFu, 0x000000FFu) << std::hex << c << ": green 0, alpha 255";
        EXPECT_GE(((c >> 24) & 0xFFu) + ((c >> 8) & 0xFFu), 254u) << std::hex << c << ": red and blue share the key";
    }
}

// Only ribbons are drawn: point trails and forms the module does not know
// (whose buffer holds nothing but UVs) queue nothing.
TEST_F(LineTest, OnlyRibbonsQueueVertices)
{
    struct Case { const char* form; bool queued; } cases[] = {
        {"p.form=0", false}, {"p.form=1", true}, {"p.form=2", false}, {"p.form=-1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        _fnmLineEx* m = Start102(c.form);
        ASSERT_NE(m, nullptr);
        Frame();
        EXPECT_FALSE(m->CheckError());
        EXPECT_EQ(m->CountLines(), 2);
        EXPECT_EQ(Queued() != nullptr, c.queued);
    }
}

TEST_F(LineTest, BadBlocksAreRefused)
{
    for (const char* c : {"p.points=1", "p.interval=0.0", "p.colorkeys=[]", "p.colorkeys=[[-1.0,1.0,1.0,1.0,1.0]]",
                          "p.colorkeys=[[0.0,1.0]]", "params=1,8", "p.life=nan", "p.life=inf"}) {
        SCOPED_TRACE(c);
        _fnmLineEx* m = Start102(c);
        ASSERT_NE(m, nullptr);
        Frame();
        EXPECT_TRUE(m->CheckError());
        EXPECT_EQ(m->CountLines(), 0);
        EXPECT_EQ(Queued(), nullptr);
    }
}

TEST_F(LineTest, MoreLinesThanTheVertexPoolHoldsAreCutAndSaidOnce)
{
    QmkStderr err;
    _fnmLineEx* m = Start102("p.points=64 p.peremit=2000 p.interval=1.0 p.life=100.0");
    ASSERT_NE(m, nullptr);
    Frame();
    EXPECT_FALSE(m->CheckError());
    EXPECT_EQ(m->GetSlots(), int(FNM_VERTEX_POOL_MAX / 128));
    EXPECT_EQ(m->GetWritten(), m->GetSlots());
    EXPECT_GT(m->CountLines(), m->GetSlots());
    EXPECT_NE(err.Text().find("[Fnk][Wrn] MLIN"), std::string::npos);
}

}  // namespace
