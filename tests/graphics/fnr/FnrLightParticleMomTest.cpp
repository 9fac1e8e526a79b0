// Light-particle billboard (10155) through a trunk: the engine's entry
// billboard's particles with the slant of their word, queued as light
// particles; the words after the slant read one later; a slant of 0 draws
// what the engine module draws; short and bad blocks refused.
#include "fnr/FnrLightParticleMom.h"
#include "FnmTestSupport.h"
#include "QmkMath.h"

namespace {

class LightParticleTest : public fnmtest::Geometry {
protected:
    LightParticleTest()
    {
        // The module must be registered before Start, or the effect text could not create id
        // 10155.
        EXPECT_TRUE(moms->AttachMomentum(_fnmParticleBillboardPVN_TG::SetUp, _fnmParticleBillboardPVN_TG::GetId));
    }
    // Starts a one-leaf effect, runs its first frame and returns its module, or null if the start
    // failed. Callers that run more frames must count this one.
    template <class M> M* StartMom(int id, const std::string& fields)
    {
        if (!Start(fnmtest::OneLeaf("mom id=" + std::to_string(id) + " " + fields))) return nullptr;
        Frame();
        return Mom<M>();
    }
    const _qmkEntryPrimitive* Top()
    {
        QmkSpanglePrimitive* p = Prim();
        return p ? p->GetTopEntry() : nullptr;
    }
};

// Both numbers of each pair are equal, so a particle's size, speed and roll are known exactly. A
// life of 100 outlasts the few frames a test runs.
const char kParticles[] = "p.interval=1.0 p.life=100.0 p.width=2.0,2.0 p.height=3.0,3.0 p.surface=2 "
                          "p.velx=1.0,1.0 p.roll=10.0,10.0";

}  // namespace

TEST_F(LightParticleTest, EachParticleIsALightParticleWithItsSlant)
{
    auto* m = StartMom<_fnmParticleBillboardPVN_TG>(10155, std::string(kParticles) + " p.slant=90.0");
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->CheckError());
    EXPECT_EQ(m->GetTag(), QMK_TAG('M', 'P', 'B', 'N'));
    Frame();
    const _qmkEntryPrimitive* top = Top();
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->_Type, QMK_PRIM_ENTRY_LIGHTPARTICLE);
    const auto* e = static_cast<const _qmkPrimEntryLightParticle*>(top->_Data);
    // StartMom's frame and the one above make two frames, and at interval 1.0 that gives two
    // particles.
    ASSERT_EQ(e->_Point, 2u);
    // The queued entry points at the module's own array, not at a copy.
    EXPECT_EQ(e->_Primitive, m->GetLightEntries());
    EXPECT_EQ(m->GetEntries(), nullptr);
    for (QmUint32 i = 0; i < e->_Point; ++i) {
        EXPECT_EQ(e->_Primitive[i]._nSlant, 16384);
        EXPECT_EQ(e->_Primitive[i]._w, 2.0f);
        EXPECT_EQ(e->_Primitive[i]._h, 3.0f);
        EXPECT_EQ(e->_Primitive[i]._tex, 2);
        // Roll goes through the same degree factor as the slant: 10 x 182.04445 is about 1820.4,
        // stored as 1820.
        EXPECT_EQ(e->_Primitive[i]._rz, QmkF32S32(10.0f * 182.04445f));
    }
    EXPECT_TRUE(Prim()->CheckSpangleBaseFlag(QMK_SPANGLE_FLAG_WORLD_PRIMS));
}

TEST_F(LightParticleTest, DegreesTurnIntoAngleUnitsThroughTheFloatProduct)
{
    struct Row {
        float    degrees;
        QmAngle  units;
    };
    // A degree is 182.04445 units: 1 gives 182 and -45 gives -8192. A full turn stays 65536 and
    // does not wrap to 0, so the field needs more than 16 bits.
    for (const Row& r : {Row{90.0f, 16384}, Row{1.0f, 182}, Row{360.0f, 65536}, Row{-45.0f, -8192}, Row{0.0f, 0}}) {
        SCOPED_TRACE(r.degrees);
        auto* m = StartMom<_fnmParticleBillboardPVN_TG>(10155, std::string(kParticles) + " p.slant=" + fnktest::Fl(r.degrees));
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->GetLightEntries(), nullptr);
        EXPECT_EQ(m->GetLightEntries()[0]._nSlant, r.units);
    }
}

TEST_F(LightParticleTest, WithoutASlantItDrawsWhatTheEntryBillboardDraws)
{
    // The same block, the words after the slant one later: the same particles.
    const std::string fields = std::string(kParticles) + " p.vely=0.5,0.5 p.accz=-0.25,-0.25 p.offset=1.0,2.0,3.0 "
                                                         "p.colorkeys=[[10.0,1.0,0.5,0.25,1.0],[10.0,0.0,0.0,0.0,0.0]]";
    std::vector<_qmkPrimitiveParticle> engine;
    auto* pv = StartMom<_fnmParticleBillboardPV>(103, fields);
    ASSERT_NE(pv, nullptr);
    for (int f = 0; f < 4; ++f) Frame();
    // The engine's particles are copied out before the second effect starts, so the comparison
    // does not depend on the first module's array.
    engine.assign(pv->GetEntries(), pv->GetEntries() + pv->GetEntryNum());
    auto* pvn = StartMom<_fnmParticleBillboardPVN_TG>(10155, fields + " p.slant=0.0");
    ASSERT_NE(pvn, nullptr);
    // Four frames after StartMom's own, as for the engine module; with unequal frame counts the
    // numbers and positions would differ.
    for (int f = 0; f < 4; ++f) Frame();
    ASSERT_EQ(pvn->GetEntryNum(), QmSint32(engine.size()));
    // Without a minimum, two empty lists would pass the loop unchecked.
    ASSERT_GE(engine.size(), 4u);
    for (size_t i = 0; i < engine.size(); ++i) {
        SCOPED_TRACE(i);
        const _qmkPrimitiveLightParticle& l = pvn->GetLightEntries()[i];
        EXPECT_EQ(l._nSlant, 0);
        // Position depends on the velocity, acceleration and offset words, so reading any of them
        // one word off would show here; the colour keys show in _col.
        EXPECT_FLOAT_EQ(l._x, engine[i]._x);
        EXPECT_FLOAT_EQ(l._y, engine[i]._y);
        EXPECT_FLOAT_EQ(l._z, engine[i]._z);
        EXPECT_EQ(l._col, engine[i]._col);
        EXPECT_EQ(l._w, engine[i]._w);
        EXPECT_EQ(l._rz, engine[i]._rz);
    }
}

TEST_F(LightParticleTest, ShortAndBadBlocksAreRefused)
{
    // The engine billboard's 59 words are one short.
    std::string words;
    // Writes 59 zeros; the slant makes this module's block one word longer.
    for (int i = 0; i < 59; ++i) words += i ? ",0" : "0";
    auto* shortBlock = StartMom<_fnkMomBase>(10155, "params=" + words);
    ASSERT_NE(shortBlock, nullptr);
    EXPECT_TRUE(shortBlock->CheckError());
    // Each field is added to the otherwise good particle block, so it alone causes the refusal.
    for (const char* bad : {"p.pool=0", "p.texture=3", "p.colorkeys=[]"}) {
        SCOPED_TRACE(bad);
        auto* b = StartMom<_fnmParticleBillboardPVN_TG>(10155, std::string(kParticles) + " " + bad);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->CheckError());
        // A refused module must still queue nothing on a later frame.
        Frame();
        EXPECT_EQ(Top(), nullptr);
    }
}
