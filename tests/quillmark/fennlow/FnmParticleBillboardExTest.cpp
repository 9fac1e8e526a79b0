// The particle billboard module through a real leaf: emission, warm-up, the
// pool, limits, colour keys, texture cells, angles, the quads it queues, the
// end of its window and the data it refuses.
#include "FnmParticleBillboardEx.h"
#include "FnmTestSupport.h"
#include "QmkMath.h"

#include <cmath>
#include <set>

namespace {

using Billboard = _fnmParticleBillboardEx;

// The fixture turns a string of module fields into a running effect of one leaf with one module
// 101, and its tests read the module's counters, its used list or the quads it queued. Used-list
// order and quad order run in step, four vertices to a particle, and several tests rely on that
// pairing.
class BillboardTest : public fnmtest::Geometry {
protected:
    // One frame has already run when the pointer comes back, so a test's own frame count starts
    // one behind the module's: a loop of five Frame() calls makes six frames. The result is null
    // when the effect does not start or its first module is of another type. A module that refused
    // its data still comes back, with its error set.
    Billboard* Start101(const std::string& fields, const std::string& momExtra = "")
    {
        if (!Start(fnmtest::OneLeaf("mom id=101 " + momExtra + " " + fields))) return nullptr;
        Frame();
        return Mom<Billboard>();
    }
};

// Warm-up time over interval gives the rounds: 1.0 / 0.25 = 4. The total of 5 leaves a single
// emission for the first frame, although the interval is only 0.25. A life of 100 and 32 slots
// keep deaths and a full pool out of the count.
TEST_F(BillboardTest, TheFirstFrameEmitsAfterAWarmUpOfFourRounds)
{
    Billboard* b = Start101("p.interval=0.25 p.warmup=1.0 p.life=100 p.pool=32");
    ASSERT_NE(b, nullptr);
    ASSERT_FALSE(b->CheckError());
    EXPECT_EQ(b->GetTotalParticle(), 5) << "four warm-up rounds and the first frame's emission";
    EXPECT_EQ(b->GetUsedCount(), 5);
}

// The first emission takes two of the three slots, the second gets only the last one, and later
// ones get none. Particles that found no slot must not enter the total, and a full pool is no
// error.
TEST_F(BillboardTest, AFullPoolSkipsEmissionsSilentlyAndCountsOnlyWhatWasMade)
{
    Billboard* b = Start101("p.interval=1.0 p.peremit=2 p.life=100 p.pool=3");
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(b->CheckError());
    EXPECT_EQ(b->GetTotalParticle(), 3);
    EXPECT_EQ(b->GetUsedCount(), 3);
    ASSERT_NE(Queued(), nullptr);
    // Three particles of four vertices each make 12 points.
    EXPECT_EQ(Queued()->_Point, 12u);
    EXPECT_EQ(Queued()->_Corner, 4u);
}

// The count per emission is the largest 32-bit signed value, asked for in three warm-up rounds and
// again in each frame. The emission loop has to leave at the first failed allocation; running on
// to its count would take about two thousand million turns a round.
TEST_F(BillboardTest, AHugeEmissionCountStopsWhenThePoolIsSpent)
{
    Billboard* b = Start101("p.interval=1.0 p.peremit=2147483647 p.warmup=3.0 p.life=100 p.pool=3");
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(b->CheckError());
    EXPECT_EQ(b->GetTotalParticle(), 3);
}

// The rounds are the warm-up time over the interval, rounded up: 2.5 / 1.0 gives 3. Two bounds cut
// a huge time. A pool of 1 stops at 4096 rounds, while a pool of 16384 stops at 256, which is
// 4194304 slot visits. An interval of zero or below, or a time that is no number, gives no rounds.
TEST(FnmWarmUp, RoundsFollowTheWarmUpTimeWithinARoundAndAWorkBudget)
{
    struct Case { float warmUp, interval; QmSint32 pool; int rounds; } cases[] = {
        {1.0f, 0.25f, 32, 4},       {20.0f, 1.0f, 64, 20},       {2.5f, 1.0f, 8, 3},
        {1e9f, 1.0f, 1, 4096},      {1e9f, 1.0f, 16384, 256},    {0.0f, 1.0f, 8, 0},
        {5.0f, 0.0f, 8, 0},         {5.0f, -1.0f, 8, 0},         {NAN, 1.0f, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.warmUp << "/" << c.interval << " pool " << c.pool);
        EXPECT_EQ(FnmWarmUpRounds(c.warmUp, c.interval, c.pool), c.rounds);
    }
}

// With a limit of 10.5 the frames stop at 10, since the limit is cut to a whole number there. The
// warm-up compares the total with 10.5 itself, so at 10 particles it still makes the eleventh.
// Keep the two comparisons different, or the second case changes.
TEST_F(BillboardTest, ACountLimitTruncatesAtRunTimeAndComparesAsAFloatInTheWarmUp)
{
    struct Case { const char* fields; int total; } cases[] = {
        {"p.limitmode=1 p.limit=10.5", 10},
        {"p.limitmode=1 p.limit=10.5 p.warmup=20.0", 11},
        {"p.limitmode=2 p.limit=4.0", 3},  // the clock reaches 4 at the fourth frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        Billboard* b = Start101(std::string("p.interval=1.0 p.life=1000 p.pool=64 ") + c.fields);
        ASSERT_NE(b, nullptr);
        for (int i = 0; i < 30; ++i) Frame();
        EXPECT_EQ(b->GetTotalParticle(), c.total);
    }
}

// Over 21 frames with an emission in each, a pool of 4 can pass a total of 4 only if dead
// particles give their slots back. The used count stays within the pool throughout.
TEST_F(BillboardTest, ParticlesDieByTheirLifeAndTheirSlotsAreReused)
{
    Billboard* b = Start101("p.interval=1.0 p.life=3.0 p.pool=4");
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_GT(b->GetTotalParticle(), 4) << "slots came back";
    EXPECT_LE(b->GetUsedCount(), 4);
}

// A key is a time followed by red, green, blue and alpha, and the packed colour holds them in that
// order from the top byte down.
TEST_F(BillboardTest, TwoColourKeysFadeLinearlyThenHold)
{
    Billboard* b = Start101("p.colorkeys=[[0,1.0,0,0,1.0],[10.0,0,0,1.0,1.0]] p.life=100");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetFirstColor(), 0xFF0000FFu);
    EXPECT_EQ(b->_GetParticleColor(0.0f), 0xFF0000FFu);
    // Halfway between red and blue both channels are 0.5, and 0.5 x 255 = 127.5 is cut to 127,
    // which is 7F. Rounding to nearest would give 80 and fail here.
    EXPECT_EQ(b->_GetParticleColor(5.0f), 0x7F007FFFu);
    EXPECT_EQ(b->_GetParticleColor(10.0f), 0x0000FFFFu);
}

TEST_F(BillboardTest, ASingleColourKeyGivesAConstantColour)
{
    Billboard* b = Start101("p.colorkeys=[[0,0,1.0,0,0.5]]");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->_GetParticleColor(0.0f), b->_GetParticleColor(7.0f));
    EXPECT_EQ(b->_GetParticleColor(3.0f), 0x00FF007Fu);
}

TEST_F(BillboardTest, TheQuadsOfADrawTakeTheColoursTheirKeysGiveAtTheirTimes)
{
    // Particles of different ages over three keys: the draw looks the keys up
    // once for all of them, the module's own lookup here for each.
    for (const char* keys : {"[[0,1.0,0,0,1.0],[4.0,0,1.0,0,0.5],[6.0,0,0,1.0,1.0]]",
                             "[[0,0,0,1.0,1.0],[3.0,1.0,1.0,0,0.25]]"}) {
        SCOPED_TRACE(keys);
        Billboard* b = Start101(std::string("p.interval=1.0 p.life=100 p.pool=16 p.colorkeys=") + keys);
        ASSERT_NE(b, nullptr);
        // Twelve frames with the first one give particles of many ages, some between keys and some
        // past the last key at 6 or 3. The pool of 16 is not filled, so none is skipped.
        for (int i = 0; i < 11; ++i) Frame();
        ASSERT_FALSE(b->CheckError());
        const _qmkPrimEntryTex3D* q = Queued();
        ASSERT_NE(q, nullptr);
        const auto* v = static_cast<const _qmkPrimitivePolygon*>(q->_Primitive);
        std::set<QmColor> seen;
        QmUint32 n = 0;
        // The list and the vertices are walked together, and the bound on n keeps the reads inside
        // the queued entry. The particle's time must still be the one its quad was drawn with, so
        // no frame may run between the draw and this loop.
        for (const Billboard::_stParticle* p = b->GetUsedList(); p && n + 4 <= q->_Point; p = p->m_pNext, n += 4) {
            const QmColor want = b->_GetParticleColor(p->m_fFrame);
            for (QmUint32 k = 0; k < 4; ++k) EXPECT_EQ(v[n + k]._Col, want) << "particle at " << p->m_fFrame;
            seen.insert(want);
        }
        EXPECT_EQ(n, q->_Point);
        // Without this check the test could pass on particles that all share one colour, which
        // would say nothing about the lookup by time.
        EXPECT_GE(seen.size(), 3u) << "the particles stand at different points of the keys";
    }
}

// The material's channels are about 0.5, 0.25, 0.125 and 0.5. Adding gives a red of 0.8 + 0.5 =
// 1.3, held to 1, and alpha is held to 1 likewise. Multiplying leaves the material's alpha,
// because the key's alpha is 1.
TEST_F(BillboardTest, MaterialColourModesAddMultiplyOrReplaceTheKeysAndClamp)
{
    QmColorReal m;
    m.SetColor(0x80402080u);
    // Expected colours go through the engine's own conversion, so they are cut to bytes by the
    // same rule as the colours under test.
    auto pack = [](float r, float g, float b, float a) {
        QmColorReal c;
        c.SetRGBA(r, g, b, a);
        return c.GetColor();
    };
    const struct { int mode; QmColor want; } cases[] = {
        {0, pack(0.8f, 0.4f, 0.2f, 1.0f)},   // the keys alone
        {1, m.GetColor()},                   // the material colour alone
        {2, pack(1.0f, 0.4f + m._g, 0.2f + m._b, 1.0f)},   // added, each channel held to 1
        {3, pack(0.8f * m._r, 0.4f * m._g, 0.2f * m._b, m._a)},   // multiplied
    };
    for (const auto& c : cases) {
        Billboard* b = Start101("p.colorkeys=[[0,0.8,0.4,0.2,1.0]] p.colormode=" + std::to_string(c.mode));
        ASSERT_NE(b, nullptr);
        // The material is set after the first frame has run, so the lookup has to read it at the
        // time of the call and not rely on a colour worked out at the start.
        Prim()->SetMaterialColor(m);
        EXPECT_EQ(b->_GetParticleColor(0.0f), c.want) << "mode " << c.mode;
    }
}

// Emission points, velocities and the leaf's translation, through a
// module matrix handed in as the leaf would.
TEST_F(BillboardTest, RadialVelocitiesPointFromTheEmitterAtTheDrawnSpeed)
{
    // The speed range 3.0 to 3.0 leaves one possible length, so only the direction varies. The
    // offset moves the emitter's centre to x = 10, which the loop takes off again. A particle that
    // has already moved along its velocity is still on the same ray from the centre, so its
    // position gives the expected direction.
    Billboard* b = Start101("p.shape=2 p.box=4.0,6.0,8.0 p.offset=10.0,0,0 p.velmode=1 p.speed=3.0,3.0 "
                            "p.life=100 p.pool=32 p.peremit=32 p.interval=100.0");
    ASSERT_NE(b, nullptr);
    int n = 0;
    for (const Billboard::_stParticle* p = b->GetUsedList(); p; p = p->m_pNext, ++n) {
        const float dx = p->m_vPos.x - 10.0f, dy = p->m_vPos.y, dz = p->m_vPos.z;
        const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
        EXPECT_NEAR(QmkVectorGetScalar(&p->m_vVel), 3.0f, 1e-4f) << "particle " << n;
        // Next to the centre the direction from position is badly defined, and at a distance of 0
        // the division below would fail.
        if (dist < 0.01f) continue;
        for (float k : {p->m_vVel.x / 3.0f - dx / dist, p->m_vVel.y / 3.0f - dy / dist, p->m_vVel.z / 3.0f - dz / dist})
            EXPECT_NEAR(k, 0.0f, 1e-4f) << "particle " << n;
    }
    EXPECT_EQ(n, 32);
}

TEST_F(BillboardTest, WorldParticlesKeepTheLeafsPlaceAtBirthOthersFollowIt)
{
    for (int world : {0, 1}) {
        Billboard* b = Start101("p.life=1000 p.pool=4 p.interval=100.0 p.width=2.0,2.0 p.height=2.0,2.0 p.world=" +
                                std::to_string(world));
        ASSERT_NE(b, nullptr);
        QmMatrix at;
        QmkMatrixUnit(&at);
        at.m[12] = 5.0f, at.m[13] = -2.0f;
        // The step of 100 reaches the interval of 100 and so makes the second particle, while the
        // life of 1000 keeps the first one alive through it.
        b->ExecCallingNow(&at, 100.0f);   // a new particle, born at the leaf's place
        at.m[12] = 9.0f, at.m[13] = 1.0f;   // the leaf moves on
        // The queue still holds the draw made by Start101; it has to be emptied so that Queued()
        // finds the entry of the call below.
        DrainQueue();
        b->DrawCallingNow(&at, 0.0f);
        const _qmkPrimEntryTex3D* e = Queued();
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->_Point, 8u);
        // Newest first: the particle born at (5, -2), then the first frame's at the origin.
        const float bornX[2] = {5.0f, 0.0f}, bornY[2] = {-2.0f, 0.0f};
        for (int k = 0; k < 2; ++k) {
            const float cx = world ? bornX[k] : 9.0f;
            const float cy = world ? bornY[k] : 1.0f;
            // Vertices 0 and 3 are opposite corners of a quad, so their midpoint is its centre
            // whatever the size. A particle that follows the leaf is centred on (9, 1), wherever
            // it was born.
            const float x = (e->_Primitive[4 * k].GetX() + e->_Primitive[4 * k + 3].GetX()) / 2;
            const float y = (e->_Primitive[4 * k].GetY() + e->_Primitive[4 * k + 3].GetY()) / 2;
            EXPECT_NEAR(x, cx, 1e-4f) << "world " << world << " particle " << k;
            EXPECT_NEAR(y, cy, 1e-4f) << "world " << world << " particle " << k;
        }
    }
}

// The offset counts along right, up and the camera's backward axis: 3 and 2 go straight to x and
// y, and z is 50 + 10 = 60. A positive third value therefore lies behind the camera, not in front
// of it.
TEST_F(BillboardTest, ACameraRelativeEmitterStandsOffTheCameraAlongItsAxes)
{
    // The camera at (0, 0, 50) looks down -z: its right is +x, forward -z.
    Billboard* b = Start101("p.camrel=1 p.offset=3.0,2.0,10.0 p.life=100 p.pool=4 p.interval=100.0");
    ASSERT_NE(b, nullptr);
    const Billboard::_stParticle* p = b->GetUsedList();
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->m_vPos.x, 3.0f, 1e-4f);
    EXPECT_NEAR(p->m_vPos.y, 2.0f, 1e-4f);
    EXPECT_NEAR(p->m_vPos.z, 60.0f, 1e-4f);
}

// The roll range 90 to 90 fixes the angle. The corner (-1, 2) of a 2 x 4 quad goes to (-2, -1).
// The turn is stored in the particle's own corners, so the draw does not have to apply it again.
TEST_F(BillboardTest, RotationModeOneBakesTheRollIntoTheCorners)
{
    // A quarter turn: (x, y) becomes (-y, x) with the 16-bit angle's sine and cosine.
    Billboard* b = Start101("p.rotmode=1 p.roll=90.0,90.0 p.width=2.0,2.0 p.height=4.0,4.0 p.life=100 p.pool=4 "
                            "p.interval=100.0");
    ASSERT_NE(b, nullptr);
    const Billboard::_stParticle* p = b->GetUsedList();
    ASSERT_NE(p, nullptr);
    const float plain[4][2] = {{-1, 2}, {-1, -2}, {1, 2}, {1, -2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p->m_vDef[i][0], -plain[i][1], 1e-3f) << i;
        EXPECT_NEAR(p->m_vDef[i][1], plain[i][0], 1e-3f) << i;
    }
}

// Eight cells lie in four columns and two rows. Orders 0 and 1 count up and 2 and 3 count down; 1
// and 2 are those that pass between cell 7 and cell 0 on the way to the end. From 6 to 1 upwards
// the cells are 7, 0, 1, then 6 again with the loop or 1 held without it.
TEST_F(BillboardTest, CellsRunInTheOrderOfStartEndAndDirection)
{
    struct Case { const char* fields; int start, order; std::vector<int> cells; } cases[] = {
        {"p.cellstart=6 p.cellend=1 p.celldir=0 p.cellloop=1", 6, 1, {7, 0, 1, 6, 7}},
        {"p.cellstart=6 p.cellend=1 p.celldir=0 p.cellloop=0", 6, 1, {7, 0, 1, 1, 1}},
        {"p.cellstart=1 p.cellend=3 p.celldir=0 p.cellloop=1", 1, 0, {2, 3, 1, 2}},
        {"p.cellstart=1 p.cellend=6 p.celldir=1 p.cellloop=0", 1, 2, {0, 7, 6, 6}},
        {"p.cellstart=5 p.cellend=3 p.celldir=1 p.cellloop=1", 5, 3, {4, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        Billboard* b = Start101(std::string("p.pattern=1 p.cols=4 p.rows=2 p.life=100 ") + c.fields);
        ASSERT_NE(b, nullptr);
        ASSERT_FALSE(b->CheckError());
        EXPECT_EQ(b->GetOrder(), c.order);
        Billboard::_stParticle p{};
        p.m_nTexPattern = c.start;
        float u[4], v[4];
        for (int want : c.cells) {
            // The call steps the cell first and then writes its texture corners, so the start cell
            // itself is absent from the lists. Cell 7 is column 3, row 1: its left edge is 3 x
            // 0.25 = 0.75 and its lower edge 2 x 0.5 = 1.0.
            b->_SetPatternAnimation(&p, u, v);
            EXPECT_EQ(p.m_nTexPattern, want);
            EXPECT_FLOAT_EQ(u[0], float(want % 4) * 0.25f);
            EXPECT_FLOAT_EQ(v[1], float(want / 4 + 1) * 0.5f);
        }
    }
}

// The range from 6 to 1 runs over the last cell, so it holds 6, 7, 0 and 1. Taking the smaller
// bound first would give 1 to 6 and draw cells such as 3 that lie outside it.
TEST_F(BillboardTest, ARandomStartCellLiesBetweenStartAndEnd)
{
    Billboard* b = Start101("p.pattern=1 p.cols=4 p.rows=2 p.cellstart=6 p.cellend=1 p.cellrandom=1 p.life=100");
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 200; ++i) {
        const int c = b->_getRandomPattern();
        EXPECT_TRUE(c == 6 || c == 7 || c == 0 || c == 1) << c;
    }
}

// A zero vector has no direction and cannot be normalised, so both modes need a fixed answer:
// 16384 of the 65536 units in a full turn, or 90 degrees.
TEST_F(BillboardTest, AZeroVelocityRollsAQuarterTurnInBothVelocityModes)
{
    for (const char* mode : {"p.rotmode=2", "p.rotmode=3"}) {
        SCOPED_TRACE(mode);
        Billboard* b = Start101(mode);
        ASSERT_NE(b, nullptr);
        const QmVector zero{};
        EXPECT_EQ(b->_Vector2Angle(&zero), 16384);
    }
}

// The roll is the arc cosine of the velocity's share along the up axis. The length of 2 has to be
// divided out first: 2 / 2 = 1 gives an angle of 0, and -2 / 2 = -1 gives half a turn.
TEST_F(BillboardTest, AVelocityAlongTheCameraUpAxisRollsByItsArcCosine)
{
    Billboard* b = Start101("p.rotmode=2");
    ASSERT_NE(b, nullptr);
    QmVector x{}, y{}, v{};
    x.x = 1, y.y = 1, v.y = 2;
    b->SetCameraAxes(x, y);
    EXPECT_EQ(b->_Vector2Angle(&v), 0);
    v.y = -2;
    EXPECT_EQ(b->_Vector2Angle(&v), QmkArcCos(-1.0f));
}

TEST_F(BillboardTest, TheDirectionAlongZGivesTheIdentityOrientation)
{
    Billboard* b = Start101("p.orient=2");
    ASSERT_NE(b, nullptr);
    QmVector a{}, d{};
    a.z = 1, d.z = 1;
    QmQuaternion q;
    b->_createQuaternion(&q, &a, &d);
    EXPECT_FLOAT_EQ(q.w, 1.0f);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    // The direction is cleared before x is set; with z still at 1 it would point between the two
    // axes and give only an eighth of a turn.
    d = QmVector{};
    d.x = 1;
    b->_createQuaternion(&q, &a, &d);
    EXPECT_NEAR(q.y, std::sqrt(0.5f), 1e-3f) << "a quarter turn about y";
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-3f);
}

// The single particle stands at the origin, so the corners are just half the size, 1 across and 2
// up. Their order is upper left, lower left, upper right, lower right, and the texture's v grows
// downwards. The long interval keeps the second frame from adding another quad.
TEST_F(BillboardTest, ACameraFacingQuadIsBuiltAroundTheParticleAndTheLeaf)
{
    Billboard* b = Start101("p.width=2.0,2.0 p.height=4.0,4.0 p.life=100 p.pool=4 p.interval=100.0");
    ASSERT_NE(b, nullptr);
    Frame();
    const _qmkPrimEntryTex3D* e = Queued();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->_Point, 4u);
    const float want[4][2] = {{-1, 2}, {-1, -2}, {1, 2}, {1, -2}};
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(e->_Primitive[i].GetX(), want[i][0], 1e-4f) << i;
        EXPECT_NEAR(e->_Primitive[i].GetY(), want[i][1], 1e-4f) << i;
        EXPECT_NEAR(e->_Primitive[i].GetZ(), 0.0f, 1e-4f) << i;
        EXPECT_EQ(e->_Primitive[i]._Uv.u, uv[i][0]);
        EXPECT_EQ(e->_Primitive[i]._Uv.v, uv[i][1]);
        EXPECT_EQ(e->_Primitive[i]._Col, 0xFFFFFFFFu);
    }
    EXPECT_TRUE(Prim()->CheckSpangleBaseFlag(QMK_SPANGLE_FLAG_WORLD_PRIMS));
}

// The corners of camera-facing particles that do not turn are written
// straight from the camera's rotation; they are those of the full product.
TEST_F(BillboardTest, AnUprightCameraFacingQuadHasTheCornersOfTheFullProduct)
{
    struct Case { float cx, cy, cz; const char* fields; };
    for (const Case& c : {Case{3, 4, 20, ""}, Case{-7, 2.5f, -11, "p.rotmode=1"}, Case{50, 0, 0, "p.rotmode=1"},
                          Case{0.3f, 9, 1.7f, ""}}) {
        QmkEnvGet()->GetCamera()->SetPosition(c.cx, c.cy, c.cz);
        Billboard* b = Start101(std::string("p.width=0.5,2.0 p.height=1.0,3.0 p.life=100 p.pool=8 p.peremit=8 "
                                            "p.interval=100.0 p.shape=2 p.box=4.0,4.0,4.0 p.velx=-0.5,0.5 ") + c.fields);
        ASSERT_NE(b, nullptr);
        Frame();
        const _qmkPrimEntryTex3D* e = Queued();
        ASSERT_NE(e, nullptr);
        // Only the camera's rotation may enter. With the translation cleared, the transpose is the
        // inverse, which turns the quad from the camera's axes into the world's.
        QmMatrix bill;
        QmkMatrixUnitTranslate(&bill, QmkEnvGet()->GetCamera()->GetMatrix());
        QmkMatrixTranspose(&bill, &bill);
        QmUint32 n = 0;
        for (const Billboard::_stParticle* p = b->GetUsedList(); p; p = p->m_pNext, n += 4) {
            ASSERT_LT(n, e->_Point);
            // The short way is for particles that do not turn, so an angle other than 0 would make
            // the comparison meaningless.
            ASSERT_EQ(p->m_nAngle, 0);
            QmMatrix t;
            QmkMatrixUnit(&t);
            QmkMatrixTranslate(&t, &p->m_vPos, &t);
            QmkMatrixMul(&t, &bill, nullptr);
            for (int i = 0; i < 4; ++i) {
                QmVector v{};
                v.x = p->m_vDef[i][0], v.y = p->m_vDef[i][1];
                Billboard::_MatrixCalcPoint(&v, &t, nullptr);
                // The comparison is exact on purpose: the short way has to give the very floats of
                // the full product, so a change in the order of its sums can fail here.
                EXPECT_EQ(e->_Primitive[n + i].GetX(), v.x) << c.cx << " particle " << n / 4 << " corner " << i;
                EXPECT_EQ(e->_Primitive[n + i].GetY(), v.y) << c.cx << " particle " << n / 4 << " corner " << i;
                EXPECT_EQ(e->_Primitive[n + i].GetZ(), v.z) << c.cx << " particle " << n / 4 << " corner " << i;
            }
        }
        EXPECT_EQ(n, 32u);
    }
}

// Seen from the x axis, the quad's width lies along z, so the corners stand at z = 1 and -1 with x
// = 0. The sign of a given corner is left open by taking the absolute value.
TEST_F(BillboardTest, ACameraFacingQuadTurnsWithTheCamera)
{
    QmkEnvGet()->GetCamera()->SetPosition(50, 0, 0);
    Billboard* b = Start101("p.width=2.0,2.0 p.height=2.0,2.0 p.life=100 p.interval=100.0");
    ASSERT_NE(b, nullptr);
    Frame();
    const _qmkPrimEntryTex3D* e = Queued();
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(e->_Primitive[i].GetX(), 0.0f, 1e-4f) << "the quad lies in the y-z plane";
    EXPECT_NEAR(std::fabs(e->_Primitive[0].GetZ()), 1.0f, 1e-4f);
}

// The life of 100 is far from over after eight frames, so only the end of the window at 5 can have
// emptied the list. The count is checked before it as well, to show that there was something to
// remove.
TEST_F(BillboardTest, WhenTheWindowEndsEveryParticleVanishes)
{
    Billboard* b = Start101("p.interval=1.0 p.life=100", "end=5");
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_GT(b->GetUsedCount(), 0);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(b->GetUsedCount(), 0);
    EXPECT_EQ(Queued(), nullptr);
}

TEST_F(BillboardTest, BadBlocksPutTheModuleInError)
{
    const char* cases[] = {
        "params=0,1,2",                                   // record shorter than the block
        "p.scaleon=1 p.scalekeys=[[0,1.0,1.0,0,0,0,0,0]]", // a curve of one key
        "p.pool=0",
        "p.pool=-5",
        "p.colorkeys=[]",
        "p.colorkeys=[[-1.0,1.0,1.0,1.0,1.0]]",
        "p.colorkeys=[[0,1.0,1.0]]",                       // a key shorter than its values
        "p.texture=1",
        "p.pattern=1 p.cols=2 p.rows=2 p.cellend=4",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        // Refused data does not stop the effect from starting: the module exists and carries its
        // error. The further frame shows that it can still be run in that state and queues
        // nothing. In the last case a 2 x 2 sheet has cells 0 to 3, so an end cell of 4 is out of
        // range.
        Billboard* b = Start101(c);
        ASSERT_NE(b, nullptr);
        Frame();
        EXPECT_TRUE(b->CheckError());
        EXPECT_EQ(Queued(), nullptr);
    }
}

// A particle needs four vertices, so the pool is cut to a quarter of the vertex maximum instead of
// being refused.
TEST_F(BillboardTest, APoolBeyondTheVertexPoolDrawsWhatFitsAndSaysSoOnce)
{
    // The capture has to be in place before the effect starts, or a warning given during the start
    // would be missed.
    QmkStderr err;
    Billboard* b = Start101("p.pool=1000000 p.interval=1.0 p.life=100");
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(b->CheckError());
    EXPECT_EQ(b->GetPoolSize(), int(FNM_VERTEX_POOL_MAX / 4));
    const std::string text = err.Text();
    EXPECT_NE(text.find("[Fnk][Wrn] MPBE"), std::string::npos) << text;
    // The second search begins after the four letters of the first find, so a find here means that
    // the warning was repeated.
    EXPECT_EQ(text.find("MPBE", text.find("MPBE") + 4), std::string::npos) << "said once";
}

// A scale key is a time with an x and a y factor. The interval of 100 leaves a single particle, so
// the first quad is the one that has aged through all the draws.
TEST_F(BillboardTest, TwoScaleKeysScaleLinearly)
{
    Billboard* b = Start101("p.scaleon=1 p.scalekeys=[[0,1.0,1.0],[10.0,3.0,5.0]] p.interval=100.0 p.life=100");
    ASSERT_NE(b, nullptr);
    ASSERT_FALSE(b->CheckError());
    for (int i = 0; i < 5; ++i) Frame();
    const _qmkPrimEntryTex3D* e = Queued();
    ASSERT_NE(e, nullptr);
    // Scale time 6 after six draws: x 1 + 6 x 0.2, y 1 + 6 x 0.4 on a 1 x 1 quad.
    EXPECT_NEAR(e->_Primitive[2].GetX() - e->_Primitive[0].GetX(), 2.2f, 1e-4f);
    EXPECT_NEAR(e->_Primitive[0].GetY() - e->_Primitive[1].GetY(), 3.4f, 1e-4f);
}

// The warm-up takes the scale curve's length off once; the draw resets.
TEST_F(BillboardTest, TheWarmUpSubtractsTheCurveLengthOnceAndTheDrawResetsToZero)
{
    Billboard* b = Start101(std::string(fnmtest::kWarmUpScaleFields) + " p.life=100");
    ASSERT_NE(b, nullptr);
    ASSERT_FALSE(b->CheckError());
    // No further Frame() may come first: the widths belong to the draw made inside Start101, and
    // another draw would move the scale times on.
    const _qmkPrimEntryTex3D* e = Queued();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->_Point, 12u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(e->_Primitive[4 * i + 2].GetX() - e->_Primitive[4 * i].GetX(), fnmtest::kWarmUpScaleWidths[i], 1e-4f)
            << i;
}

// A long warm-up on a looping scale curve far shorter than a step: each step
// takes the length off once, no loop, and the first draw brings every scale
// time back inside the curve.
TEST_F(BillboardTest, ALongWarmUpOnATinyLoopingScaleCurveReturns)
{
    // One step of 1.0 is about 9000 curve lengths. Near a time of 3000, neighbouring floats lie
    // about 0.00024 apart, so taking off 0.00011 rounds back to the same value, and a loop that
    // subtracts until the time fits would never end.
    Billboard* b = Start101("p.scaleon=1 p.scaleloop=1 p.scalekeys=[[0,1.0,1.0],[0.00011,2.0,2.0]] p.interval=1.0 "
                            "p.warmup=3000 p.life=5000 p.pool=4");
    ASSERT_NE(b, nullptr);
    ASSERT_FALSE(b->CheckError());
    EXPECT_EQ(b->GetUsedCount(), 4);
    for (const Billboard::_stParticle* p = b->GetUsedList(); p; p = p->m_pNext) {
        EXPECT_GE(p->m_fCounter, 0.0f);
        EXPECT_LE(p->m_fCounter, 0.00011f);
    }
}

}  // namespace

namespace {

// A long warm-up on looping colour keys far shorter than a frame: the start
// and the first draw return, and every colour time lies inside the keys.
TEST_F(BillboardTest, ALongWarmUpOnTinyLoopingColourKeysKeepsEveryColourTimeInside)
{
    // This must equal the time of the last key in the string below, as the loop compares the
    // colour times with it.
    const float len = 0.00011f;
    Billboard* b = Start101("p.interval=1.0 p.warmup=3000 p.life=5000 p.pool=4 p.colorloop=1 "
                            "p.colorkeys=[[0.0,1.0,0.0,0.0,1.0],[0.00011,0.0,0.0,1.0,1.0]]");
    ASSERT_NE(b, nullptr);
    ASSERT_FALSE(b->CheckError());
    Frame();
    EXPECT_EQ(b->GetUsedCount(), 4);
    // Four living particles give 4 x 4 = 16 vertices, so none is left out of the draw because of
    // its colour time.
    EXPECT_EQ(b->GetEntryVertex(), 16);
    for (const Billboard::_stParticle* p = b->GetUsedList(); p; p = p->m_pNext) {
        EXPECT_GE(p->m_fFrame, 0.0f);
        // The bound is strict, unlike that of the scale time: a looping colour time must not stand
        // on the last key itself.
        EXPECT_LT(p->m_fFrame, len);
    }
}

}  // namespace
