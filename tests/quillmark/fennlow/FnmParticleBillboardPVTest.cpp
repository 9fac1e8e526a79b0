// The particle entry billboard: one particle entry a live particle, the
// emitter frame the particles live in, matrix scale, batch limits and the
// data it refuses.
#include "FnmParticleBillboardPV.h"
#include "FnmTestSupport.h"
#include "QmkMath.h"

namespace {

class EntryTest : public fnmtest::Geometry {
protected:
    _fnmParticleBillboardPV* Start103(const std::string& fields, const std::string& leaf = "")
    {
        if (!Start(fnmtest::OneLeaf("mom id=103 " + fields, leaf))) return nullptr;
        Place(0, 0, 1.0f);
        return Mom<_fnmParticleBillboardPV>();
    }
    // One frame with the effect at (x, y, 0), its x axis scaled by sx.
    void Place(float x, float y, float sx)
    {
        QmMatrix m;
        QmkMatrixUnit(&m);
        m.m[0] = sx, m.m[12] = x, m.m[13] = y;
        trunk->SetMasterMatrix(&m);
        Frame();
    }
    const _qmkPrimEntryParticle* Entry()
    {
        QmkSpanglePrimitive* p = Prim();
        const _qmkEntryPrimitive* e = p ? p->GetTopEntry() : nullptr;
        return e && e->_Type == QMK_PRIM_ENTRY_PARTICLE ? static_cast<const _qmkPrimEntryParticle*>(e->_Data) : nullptr;
    }
};

TEST_F(EntryTest, EachLiveParticleIsOneEntry)
{
    _fnmParticleBillboardPV* m = Start103("p.interval=1.0 p.life=100.0 p.width=2.0,2.0 p.height=3.0,3.0 p.surface=2");
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->CheckError());
    Place(0, 0, 1.0f);
    const _qmkPrimEntryParticle* e = Entry();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->_Point, 2u);
    EXPECT_EQ(e->_Primitive[0]._w, 2.0f);
    EXPECT_EQ(e->_Primitive[0]._h, 3.0f);
    EXPECT_EQ(e->_Primitive[0]._tex, 2);
    EXPECT_EQ(e->_Primitive[0]._u1, 1.0f);
    EXPECT_EQ(e->_Primitive[0]._col, 0xFFFFFFFFu);
    EXPECT_TRUE(Prim()->CheckSpangleBaseFlag(QMK_SPANGLE_FLAG_WORLD_PRIMS));
}

TEST_F(EntryTest, LocalParticlesMoveWithTheEmitterAndWorldOnesStay)
{
    for (int coord : {0, 1}) {
        SCOPED_TRACE(coord);
        _fnmParticleBillboardPV* m = Start103("p.interval=1000.0 p.life=100.0 p.coord=" + std::to_string(coord));
        ASSERT_NE(m, nullptr);
        Place(3, 1, 1.0f);
        Place(5, 2, 1.0f);
        const _qmkPrimitiveParticle& p = m->GetEntries()[0];
        EXPECT_FLOAT_EQ(p._x, coord == 0 ? 5.0f : 0.0f);
        EXPECT_FLOAT_EQ(p._y, coord == 0 ? 2.0f : 0.0f);
    }
}

// Turned a quarter about z and moved to (3, 1): a local particle born at the
// emitter's offset (2, 0, 0) turns with it to (3, 3); a world one stays at
// its birth place (2, 0).
TEST_F(EntryTest, LocalParticlesTurnWithTheEmitter)
{
    for (int coord : {0, 1}) {
        SCOPED_TRACE(coord);
        _fnmParticleBillboardPV* m =
            Start103("p.interval=1000.0 p.life=100.0 p.offset=2.0,0.0,0.0 p.coord=" + std::to_string(coord), "coordtype=1");
        ASSERT_NE(m, nullptr);
        QmMatrix t;
        QmkMatrixUnit(&t);
        t.m[0] = 0, t.m[1] = 1, t.m[4] = -1, t.m[5] = 0;
        t.m[12] = 3, t.m[13] = 1;
        trunk->SetMasterMatrix(&t);
        Frame();
        const _qmkPrimEntryParticle* e = Entry();
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->_Point, 1u);
        const _qmkPrimitiveParticle& p = e->_Primitive[0];
        EXPECT_NEAR(p._x, coord == 0 ? 3.0f : 2.0f, 1e-5f);
        EXPECT_NEAR(p._y, coord == 0 ? 3.0f : 0.0f, 1e-5f);
    }
}

TEST_F(EntryTest, AnEmitterScaledOnXWidensItsParticles)
{
    // A leaf that keeps its parent's rotation and scale.
    _fnmParticleBillboardPV* m = Start103("p.interval=1000.0 p.life=100.0 p.width=1.5,1.5", "coordtype=1");
    ASSERT_NE(m, nullptr);
    Place(0, 0, 2.0f);
    EXPECT_FLOAT_EQ(m->GetMatScale().x, 2.0f);
    EXPECT_FLOAT_EQ(m->GetEntries()[0]._w, 3.0f);
    EXPECT_FLOAT_EQ(m->GetEntries()[0]._h, 1.0f);
}

TEST_F(EntryTest, ABatchIsTestedOnceAgainstTheCountLimit)
{
    _fnmParticleBillboardPV* m = Start103("p.interval=1.0 p.peremit=4 p.limitmode=1 p.limit=10.0 p.life=100.0 p.pool=64");
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 10; ++i) Place(0, 0, 1.0f);
    EXPECT_EQ(m->GetTotalParticle(), 12);
}

TEST_F(EntryTest, WithoutAnEnvironmentTheParticlesStillSimulateAndQueue)
{
    _fnmParticleBillboardPV* m = Start103("p.interval=1.0 p.life=100.0");
    ASSERT_NE(m, nullptr);
    QmkEnv* env = QmkEnvGet();
    QmkEnvSet(nullptr);
    Place(0, 0, 1.0f);
    QmkEnvSet(env);
    EXPECT_EQ(m->GetEntryNum(), 2);
    EXPECT_NE(Entry(), nullptr);
}

TEST_F(EntryTest, BadBlocksAreRefused)
{
    for (const char* c : {"params=0,1", "p.pool=0", "p.colorkeys=[]", "p.scaleon=1 p.scalekeys=[[0.0,1.0,1.0]]",
                          "p.texture=3", "p.pattern=1 p.cols=2 p.cellstart=5"}) {
        SCOPED_TRACE(c);
        _fnmParticleBillboardPV* m = Start103(c);
        ASSERT_NE(m, nullptr);
        Place(0, 0, 1.0f);
        EXPECT_TRUE(m->CheckError());
        EXPECT_EQ(Entry(), nullptr);
    }
}

// The warm-up's scale rule of the billboard module (the same example): the
// length taken off once in the warm-up, a time past it reset to 0 in the frame.
TEST_F(EntryTest, TheWarmUpSubtractsTheCurveLengthOnceAndTheFrameResetsToZero)
{
    _fnmParticleBillboardPV* m = Start103(std::string(fnmtest::kWarmUpScaleFields) + " p.life=100.0 p.width=1.0,1.0");
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->CheckError());
    ASSERT_EQ(m->GetEntryNum(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(m->GetEntries()[i]._w, fnmtest::kWarmUpScaleWidths[i], 1e-4f) << i;
}

}  // namespace

TEST_F(EntryTest, AHugeBatchStopsWhenThePoolIsUsedUp)
{
    // Two thousand million a batch, in the warm-up and each frame: one pass
    // of the pool, not a loop over the count.
    _fnmParticleBillboardPV* m =
        Start103("p.interval=1.0 p.peremit=2000000000 p.warmup=3.0 p.life=100.0 p.pool=8");
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->CheckError());
    Place(0, 0, 1.0f);
    EXPECT_EQ(m->GetTotalParticle(), 8);
    EXPECT_EQ(m->GetEntryNum(), 8);
}

namespace {

// A long warm-up on looping colour keys far shorter than a frame: the start
// and the first frames return with every particle drawn.
TEST_F(EntryTest, ALongWarmUpOnTinyLoopingColourKeysReturns)
{
    _fnmParticleBillboardPV* m = Start103("p.interval=1.0 p.warmup=3000 p.life=5000 p.pool=4 p.colorloop=1 "
                                          "p.colorkeys=[[0.0,1.0,0.0,0.0,1.0],[0.00011,0.0,0.0,1.0,1.0]]");
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->CheckError());
    Place(0, 0, 1.0f);
    const _qmkPrimEntryParticle* e = Entry();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->_Point, 4u);
}

}  // namespace
