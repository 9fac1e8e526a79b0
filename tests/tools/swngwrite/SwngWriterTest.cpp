// The swing data image writer: its text form gives the same bytes as the
// system's exporters for the same records, and the text form's refusals.
#include "SwngWriter.h"
#include "kine/qmk_kp4_joint_util.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A failed parse is reported here, yet the image is still returned and the caller's comparisons go
// on.
SwngImage Parse(const std::string& text)
{
    const SwngParseResult res = SwngParse(text);
    EXPECT_TRUE(res.ok) << res.error;
    return res.image;
}

}  // namespace

// The expected side fills the runtime's own parameter structures by hand and runs them through the
// exporter, so the text form's defaults are checked along with the values it spells out.
TEST(SwngWriter, AJointImageIsTheExportersImage)
{
    const SwngImage img = Parse(
        "kind joint   # a comment\n"
        "wind 0.5 0 -0.25 type 1\n"
        "blend 0.3\n"
        "chain 1 3 weight 2 wdiff 0.5 spring 0.1 air 0.2 gravity 0.8 radius 0.3 next circle 60\n"
        "chain 4 6 fixed 1.5 prev connect 0.4 square -10 20 -30 40 push 0\n"
        "collider cap-parent node 2 radius 0.5 sprate 0.25 refrate 0.5 offset 0 1 0 from 0 0 0 to 1 0 0\n"
        "collider flat-global from 0 -1 0 to 0 1 0\n");
    SglKp4SwingJoint::SglKp4SwingJointParam chains[2] = {};
    // This chain has neither fixed nor prev, so those flags are 0. Push and connect are left out
    // too and take 1 and 0.1, and circle 60 becomes limit type 0 with angle 60.
    chains[0] = {1, 3, 0, 1.0f, 2.0f, 0.5f, 0.1f, 0.2f, 0.8f, 0.3f, 1, 0, 1, 0.1f, 0, 60, 0, 0, 0, 0};
    // Fixed 1.5 sets both a flag and its value. The omitted weight, air, gravity and radius fall
    // back to 1, 0.1, 1 and 0.1. Square selects limit type 1 and fills the four bounds, while the
    // unused angle keeps its default of 45.
    chains[1] = {4, 6, 1, 1.5f, 1.0f, 0.0f, 0.0f, 0.1f, 1.0f, 0.1f, 0, 1, 0, 0.4f, 1, 45, -10, 20, -30, 40};
    SglJointCollision colliders[2] = {};
    colliders[0] = {SGLJOINT_CAP_PARENT, 0, 2, 0.5f, 0.25f, 0.5f, PxVector(0, 1, 0, 0), PxVector(0, 0, 0, 0),
                    PxVector(1, 0, 0, 0)};
    // A collider line without node gets -1, not 0; the radius and both rates default to 0.
    colliders[1] = {SGLJOINT_FLAT_GLOBAL, 0, -1, 0, 0, 0, PxVector(0, 0, 0, 0), PxVector(0, -1, 0, 0),
                    PxVector(0, 1, 0, 0)};
    // Zeroed first, so fields not assigned below have known values. It only points at the local
    // arrays, which have to stay alive until the exporter has run.
    SglKp4SwingJoint::_AppendUserParam h{};
    h.nParam = 2;
    h.pParamArray = chains;
    h.nCollision = 2;
    h.pCollisionArray = colliders;
    h.iWindType = 1;
    h.fBlendRate = 0.3f;
    h.vWindVec.Set(0.5f, 0.0f, -0.25f, 0.0f);
    const std::vector<uint8_t> bytes = SwngWrite(img);
    EXPECT_EQ(bytes, MakeSglSwingJointImage(&h));
    // The runtime's own check has to accept the image too, besides the bytes matching.
    EXPECT_EQ(SglSwingJointImageCheck(bytes.data(), bytes.size()), SGLSWING_IMAGE_OK);
}

TEST(SwngWriter, ObjectAndCollisionImagesAreTheExportersImages)
{
    const SwngImage obj = Parse(
        "kind object\nwind 1 2 3\npendulum 2.5 weight 3 spring 0.05 square -5 5 -10 10\n"
        "draw 0 -2 0 0 90 0 2 2 2\ncollider flat-own from 0 -1 0 to 0 1 0\n");
    SglJointCollision floor{SGLJOINT_FLAT_OWN, 0, -1, 0, 0, 0, PxVector(0, 0, 0, 0), PxVector(0, -1, 0, 0),
                            PxVector(0, 1, 0, 0)};
    SglKp4SwingObject::_AppendUserParam p{};
    p.nCollision = 1;
    p.pCollisionArray = &floor;
    p.fLength = 2.5f;
    p.fWaight = 3.0f;
    p.fSpring = 0.05f;
    // The pendulum line gives no air, gravity or radius, so the next three values are the
    // defaults, the same as a chain's.
    p.fAirRegist = 0.1f;
    p.fGravRate = 1.0f;
    p.fColRadius = 0.1f;
    p.iLimitType = 1;
    p.iLimit = 45;
    p.iMinX = -5;
    p.iMaxX = 5;
    p.iMinZ = -10;
    p.iMaxZ = 10;
    p.vWindVec.Set(1, 2, 3, 0);
    // The nine numbers of the draw line are split in order: 0 -2 0 moves, 0 90 0 rotates, 2 2 2
    // scales.
    p.vTransVec.Set(0, -2, 0, 0);
    p.vRotateVec.Set(0, 90, 0, 0);
    p.vScaleVec.Set(2, 2, 2, 0);
    EXPECT_EQ(SwngWrite(obj), MakeSglSwingObjectImage(&p));

    // A collider kind can be given by number: 3 has to match the named own-capsule type below.
    const SwngImage colli = Parse("kind collision\ncollider 3 node 4 radius 1\ncollider none\n");
    SglJointCollision two[2] = {};
    two[0].type = SGLJOINT_CAP_OWN;
    two[0].nodeno = 4;
    two[0].rad = 1;
    two[1].type = SGLJOINT_NONE;
    // Zeroed memory would give node 0, so the text form's default of -1 has to be set by hand.
    two[1].nodeno = -1;
    EXPECT_EQ(SwngWrite(colli), MakeSglJointCollisionImage(two, 2));
}

TEST(SwngWriter, TheTextFormRefusesWhatItCannotWrite)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "line 0: expected: kind joint|object|collision"},
        {"chain 1 2\n", "line 1: expected first: kind joint|object|collision"},
        {"kind joint\npendulum 2\n", "line 2: 'pendulum' is not an item of this kind"},
        {"kind object\nchain 1 2\n", "line 2: 'chain' is not an item of this kind"},
        {"kind joint\nchain 1\n", "line 2: expected: chain START END ..."},
        {"kind joint\nchain 1 2 bogus\n", "line 2: unknown chain option bogus"},
        {"kind joint\nchain 1 2 square 1 2 3\n", "line 2: a number must follow square"},
        {"kind collision\ncollider capsule\n", "line 2: unknown collider kind capsule"},
        {"kind collision\ncollider none from 1 2\n", "line 2: numbers must follow from"},
        {"kind joint\nwind 1 2 3 4\n", "line 2: expected: wind X Y Z [type N]"},
        {"kind joint\nblend 0.5 0.6\n", "line 2: unexpected '0.6'"},
        {"kind joint\nblend nan\n", "line 2: expected: blend R"},
    };
    for (const auto& [text, error] : cases) {
        const SwngParseResult res = SwngParse(text);
        EXPECT_FALSE(res.ok) << text;
        EXPECT_EQ(res.error, error) << text;
    }
}
