// The gun-collision manager end to end, headless: a polygon-model wall and a
// character on generated node poses registered through the manager, the
// material attribute file written to a temporary folder, then shots along
// segments and rays and area attacks, frame by frame, read back from the hit
// states: damage per attacker, the node as the part, the material effects.
#include "CcdbWriter.h"
#include "CollisionMeshSupport.h"
#include "CollisionTestSupport.h"
#include "McdbWriter.h"
#include "PxCaptureOutput.h"
#include "collision/gun_collision.h"
#include "sound/SoundMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Copies the bytes into 32-bit words, so the image starts on a word boundary when its address is
// cast to a model. The extra word leaves room for a tail: 10 bytes take 3 words and 12 take 4,
// with the unused bytes zero. An empty string still gives one word.
std::vector<uint32_t> Words(const std::string& bytes)
{
    std::vector<uint32_t> w(bytes.size() / 4 + 1);
    std::memcpy(w.data(), bytes.data(), bytes.size());
    return w;
}

// Three quads in the plane z = 0, facing +z, x -30..-10, -10..10, 10..30,
// materials 0x1A, 0x2B and 0x3C (the last one not in the attribute file).
std::string Wall()
{
    McdbMesh m;
    const uint32_t mats[3] = {0x1A, 0x2B, 0x3C};
    for (int q = 0; q < 3; ++q) {
        // Quad q starts at -30, -10 or 10, so neighbours share an edge at x = -10 and at x = 10.
        const float x0 = -30.0f + 20.0f * float(q), x1 = x0 + 20.0f;
        // Index of the quad's first vertex: four vertices of three floats each go in per quad, so
        // b is 0, 4 and 8.
        const uint32_t b = uint32_t(m.xyz.size() / 3);
        m.xyz.insert(m.xyz.end(), {x0, -10, 0, x1, -10, 0, x1, 10, 0, x0, 10, 0});
        // Both triangles run counter-clockwise seen from +z, which gives the normal (0, 0, 1) the
        // tests expect. They share the diagonal from b to b + 2 and the quad's material.
        m.triangles.push_back({{b, b + 1, b + 2}, mats[q]});
        m.triangles.push_back({{b, b + 2, b + 3}, mats[q]});
    }
    return McdbWrite({m});
}

// A sphere record of radius r with no offset set here: its place comes from the pose of the node
// it names.
CcdbRecord Sphere(uint32_t node, float r)
{
    CcdbRecord rec;
    rec.shape = 0;
    rec.node = node;
    rec.length[0] = r;
    return rec;
}

// Body capsule on node 0 (x -3..3), head on node 1 (0, 10, 0), arm on node 2 (5, 5, 0).
std::string Soldier()
{
    CcdbRecord body;
    body.shape = 1;
    body.node = 0;
    body.length[0] = 1.0f;
    body.length[1] = 6.0f;
    return CcdbWrite({body, Sphere(1, 2.0f), Sphere(2, 1.5f)});
}

// Each section holds a parsing rule. 1A and 0x1a are the same code, of which the first section
// counts. The number 2B is read although a note follows it, while the text after eff= keeps its
// semicolon part. The steel section has no bm line, which must read as an empty mark, not as a
// missing material.
constexpr const char* kAttr =
    "; materials of the test wall\n"
    "[wood]\nmat=1A\nse=SND_HIT_ROCK\neff=spark_wood\nbm=hole_wood\n"
    "[wood again]\nmat=0x1a\nse=SND_HIT_METAL\neff=other\nbm=other\n"
    "[steel]\nmat=2B ; a note after the number\nse=SND_NO_SUCH_SOUND\neff=spark_steel ; kept\n";

// Puts a wall at z = 0 and a character at z = 20 into one server through the manager. Shots come
// from z = 100 down the z axis, so the shape with the larger z is met first. A test that moves a
// mesh must call NextFrame before it shoots, as shapes take up their mesh's pose there.
class GunCollisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server_ = CollisionServer::create();
        mgr_ = GunCollisionManager::create();
        mgr_->init();
        // mkdtemp writes the folder's real name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/mcattrXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the manager reads it on the next line.
        std::ofstream(dir_ + "/mc_attr.cfg") << kAttr;
        mgr_->loadMeshCollisionAttr((dir_ + "/mc_attr.cfg").c_str());

        wallImage_ = Words(Wall());
        // The size given is the image's own byte count; the word vector is longer because of its
        // padding.
        wall_ = mgr_->add(CModelZTestCollision::create(reinterpret_cast<SAPCollisionModel*>(wallImage_.data()),
                                                       PxUint32(Wall().size())),
                          wallMesh_.AsMesh(), 1);
        const std::string soldier = Soldier();
        soldierData_ = Words(soldier);
        soldierMesh_.MoveTo(0, 0, 20);
        // Three poses, one for each node the soldier's records name. They are relative to the
        // mesh, so the head at (0, 10, 0) stands at (0, 10, 20) in the world.
        soldierMesh_.nodes.assign(3, PX_UNIT_MATRIX);
        PxMatrixSetTranslate(soldierMesh_.nodes[1], PxVector(0, 10, 0));
        PxMatrixSetTranslate(soldierMesh_.nodes[2], PxVector(5, 5, 0));
        soldier_ = mgr_->add(new CCharaCollision(soldierData_.data(), PxUint32(soldier.size())),
                             soldierMesh_.AsMesh(), "soldier", 0x10);
        // Places the new shapes at their meshes before the first shot.
        NextFrame();
    }
    void TearDown() override
    {
        // The manager lets go first because its release takes its entries out of the server, which
        // must still exist then.
        mgr_->release();
        GunCollisionManager::destroy();
        server_->Uninit();
        CollisionServer::destroy();
        std::remove((dir_ + "/mc_attr.cfg").c_str());
        // rmdir removes only an empty folder, hence the file goes first.
        rmdir(dir_.c_str());
    }

    // The game loop's order: states reset, hit flags cleared, shapes follow.
    void NextFrame()
    {
        // Clears the hit, part and effect fields of the enabled states but leaves the characters'
        // damage, which adds up over frames.
        mgr_->resetState();
        server_->ClearHitState();
        server_->Update();
    }
    // Fires one segment parallel to the z axis through (x, y) and returns the state it hit, or
    // null for none.
    HitState* Shoot(float x, float y, PxUint32 attacker, PxSint32 damage)
    {
        const SAPCollisionSegment seg{PxVector(x, y, 100), PxVector(x, y, -100)};
        // A non-null value that belongs to no hit state and is never dereferenced: on a miss the
        // check below holds only if attack itself wrote null.
        HitState* state = reinterpret_cast<HitState*>(this);
        const PxBool got = mgr_->attack(seg, attacker, damage, &state);
        EXPECT_EQ(got != 0, state != nullptr);
        return state;
    }

    // Declared first, so it is in place before the meshes below are constructed and is destroyed
    // after them.
    TestMeshReaderScope reader_;
    CollisionServer* server_ = nullptr;
    GunCollisionManager* mgr_ = nullptr;
    std::string dir_;
    // The shapes are built on pointers into these vectors, so the vectors are members that last
    // until after TearDown and must not be resized while the shapes are registered.
    std::vector<uint32_t> wallImage_, soldierData_;
    TestMesh wallMesh_, soldierMesh_;
    // Both states come from the manager's add; the tests compare against these pointers and do not
    // delete them.
    HitState* wall_ = nullptr;
    HitState* soldier_ = nullptr;
};

TEST_F(GunCollisionTest, TwoPlayersHittingTheCharacterKeepTheirOwnDamageAndPart)
{
    ASSERT_EQ(Shoot(0, 10, 0, 10), soldier_);   // the head
    ASSERT_EQ(Shoot(5, 5, 1, 4), soldier_);     // the arm
    EXPECT_EQ(soldier_->getDamage(0), 10.0f);
    EXPECT_EQ(soldier_->getDamage(1), 4.0f);
    EXPECT_EQ(soldier_->getPartID(0), 1u);
    EXPECT_EQ(soldier_->getPartID(1), 2u);
    // One value for the whole state, not one per attacker: the last to hit is kept.
    EXPECT_EQ(soldier_->getAttacker(), 1);
    EXPECT_TRUE(soldier_->isHit());
    // The head's centre is at z = 20 and its radius is 2, so a shot coming down from z = 100
    // enters at z = 22.
    EXPECT_TRUE(Near(soldier_->getPosition(0), PxVector(0, 10, 22)));
    EXPECT_TRUE(Near(soldier_->getNormal(0), PxVector(0, 0, 1)));
    EXPECT_TRUE(Near(soldier_->getAttackOrigin(1), PxVector(5, 5, 100)));
    EXPECT_EQ(soldier_->getAttackType(0), GC_ATK_TYPE_GUN);
    // A character's hit carries no material effect: the name is null and the sound is -1.
    EXPECT_EQ(soldier_->getEffectName(0), nullptr);
    EXPECT_EQ(soldier_->getSEID(0), -1);
    EXPECT_FALSE(wall_->isHit());   // the character stood in front of it
    // The soldier was registered with 0x10, and the entry reads 0x11: the manager's own bit is
    // added to the caller's.
    EXPECT_EQ(soldier_->getCollisionEntry()->usage, 0x11u);

    // Damage adds up over frames until the owner consumes it.
    NextFrame();
    EXPECT_FALSE(soldier_->isHit());
    EXPECT_EQ(soldier_->getAttacker(), -1);
    // Part 0 is both the cleared value and the body's node, so only isHit tells a body hit from no
    // hit.
    EXPECT_EQ(soldier_->getPartID(0), 0u);
    EXPECT_EQ(soldier_->getDamage(0), 10.0f);
    ASSERT_EQ(Shoot(0, 0, 0, 3), soldier_);   // the body
    EXPECT_EQ(soldier_->getDamage(0), 13.0f);
    EXPECT_EQ(soldier_->getPartID(0), 0u);
    // Consuming writes one attacker's slot; the 4 points of attacker 1 stay.
    EXPECT_TRUE(mgr_->setDamage(soldier_, 0, 0.0f));
    EXPECT_EQ(soldier_->getDamage(0), 0.0f);
    EXPECT_EQ(soldier_->getDamage(1), 4.0f);
}

TEST_F(GunCollisionTest, TheCharacterFollowsItsMesh)
{
    soldierMesh_.MoveTo(0, 0, 40);
    // The head is now at (8, 10, 40) in the world and its front at z = 42. A shot at x = 8, y = 10
    // met no part of the character in the old pose, so the hit proves that both the mesh and the
    // node were followed.
    PxMatrixSetTranslate(soldierMesh_.nodes[1], PxVector(8, 10, 0));
    NextFrame();
    ASSERT_EQ(Shoot(8, 10, 0, 1), soldier_);
    EXPECT_TRUE(Near(soldier_->getPosition(0), PxVector(8, 10, 42)));
    EXPECT_EQ(soldier_->getPartID(0), 1u);
}

TEST_F(GunCollisionTest, ScenerySetsEffectsFromTheMaterialTableAndTakesNoDamage)
{
    // Damage put in by hand, to show that it does not survive a scenery hit: the loop expects 0,
    // not 3 or 3 + 9.
    wall_->setDamage(0, 3.0f);
    const PxSint32 rock = SoundMgr_StringToID("SND_HIT_ROCK");
    // Were the sound unknown, its id would be the same -1 that stands for none and the first case
    // would prove nothing.
    ASSERT_GE(rock, 0);
    const struct {
        float x;
        const char* effect;   // null: none
        const char* mark;
        PxSint32 se;
    } cases[] = {
        {-20, "spark_wood", "hole_wood", rock},     // the first section of 1A counts
        {-5, "spark_steel ; kept", "", -1},         // 2B: an unknown sound, no mark
        {20, nullptr, nullptr, -1},                 // 3C is not in the table
    };
    for (const auto& c : cases) {
        NextFrame();
        // At y = -5 the shot passes below the character's parts. The x values -20, -5 and 20 fall
        // into the first, second and third quad.
        ASSERT_EQ(Shoot(c.x, -5, 0, 9), wall_) << c.x;
        // A material in the table gives non-null names, with "" for a mark it does not set; a
        // material outside the table gives null for both.
        if (c.effect) {
            ASSERT_NE(wall_->getEffectName(0), nullptr);
            EXPECT_STREQ(wall_->getEffectName(0), c.effect);
            EXPECT_STREQ(wall_->getBulletMarkName(0), c.mark);
        } else {
            EXPECT_EQ(wall_->getEffectName(0), nullptr);
            EXPECT_EQ(wall_->getBulletMarkName(0), nullptr);
        }
        EXPECT_EQ(wall_->getSEID(0), c.se) << c.x;
        EXPECT_EQ(wall_->getDamage(0), 0.0f);
        EXPECT_EQ(wall_->getPartID(0), 0u);
        EXPECT_TRUE(Near(wall_->getPosition(0), PxVector(c.x, -5, 0)));
        EXPECT_TRUE(Near(wall_->getNormal(0), PxVector(0, 0, 1)));
        EXPECT_EQ(wall_->getEffectName(1), nullptr);   // the other attacker's record is untouched
    }
    EXPECT_EQ(mgr_->findMeshCollisionAttr(0x1A)->se_id, rock);
}

TEST_F(GunCollisionTest, ARayShotHitsLikeASegmentWithTheRaysOrigin)
{
    const PxCollisionLine ray{PxVector(0, 10, 60), PxVector(0, 0, -1)};
    HitState* state = nullptr;
    ASSERT_TRUE(mgr_->attack(ray, 1, 6, &state));
    EXPECT_EQ(state, soldier_);
    EXPECT_EQ(soldier_->getDamage(1), 6.0f);
    EXPECT_TRUE(Near(soldier_->getAttackOrigin(1), PxVector(0, 10, 60)));
    // The same origin turned away from the character: a ray does not reach behind its start, and
    // the state left by the first shot must be overwritten with null.
    const PxCollisionLine away{PxVector(0, 10, 60), PxVector(0, 0, 1)};
    EXPECT_FALSE(mgr_->attack(away, 1, 6, &state));
    EXPECT_EQ(state, nullptr);
}

TEST_F(GunCollisionTest, AreaAttacksHitCharactersOnlyAndMarkTheirKind)
{
    // The blast centre is 5 from the head's centre, less than the radii 4 + 2. The arm's centre is
    // about 8.7 away, more than 4 + 1.5, so the head is the one part reached.
    const SAPCollisionSphere blast{4.0f, PxVector(0, 10, 25)};   // reaches the head
    HitState* state = nullptr;
    ASSERT_TRUE(mgr_->attack(blast, 1, 7, &state, PX_FALSE));
    EXPECT_EQ(state, soldier_);
    EXPECT_EQ(soldier_->getDamage(1), 7.0f);
    EXPECT_EQ(soldier_->getPartID(1), 1u);
    // The last argument, PX_FALSE, gives this kind.
    EXPECT_EQ(soldier_->getAttackType(1), GC_ATK_TYPE_BOW);
    EXPECT_TRUE(Near(soldier_->getAttackOrigin(1), PxVector(0, 10, 25)));
    // An area attack reports the touched sphere's centre, z = 20, where a shot reports the surface
    // at z = 22. The normal points from there towards the blast.
    EXPECT_TRUE(Near(soldier_->getPosition(1), PxVector(0, 10, 20)));
    EXPECT_TRUE(Near(soldier_->getNormal(1), PxVector(0, 0, 1)));
    EXPECT_FALSE(wall_->isHit());

    // This call names no attacker: the hit goes to slot 0 with its own kind, and slot 1 keeps its
    // record.
    EXPECT_TRUE(mgr_->pseudAttack(blast, 2));
    EXPECT_EQ(soldier_->getAttackType(0), GC_ATK_TYPE_SUICIDE);
    EXPECT_EQ(soldier_->getDamage(0), 2.0f);
    EXPECT_EQ(soldier_->getAttacker(), 0);

    // The sphere cuts the wall's plane, being 1 in front of it with radius 3, yet scenery is left
    // out of area attacks and the answer is a miss.
    const SAPCollisionSphere wallOnly{3.0f, PxVector(-20, 0, 1)};
    EXPECT_FALSE(mgr_->attack(wallOnly, 0, 1, &state, PX_FALSE));
    EXPECT_EQ(state, nullptr);
}

TEST_F(GunCollisionTest, AnExplosionMarksEveryTouchedShapeAndReturnsTheLast)
{
    const std::string soldier = Soldier();
    TestMesh second;
    // The heads are now at z = 20 and z = 24. A blast at z = 22 is 2 from each, well within 3 + 2.
    second.MoveTo(0, 0, 24);
    second.nodes = soldierMesh_.nodes;
    HitState* other = mgr_->add(new CCharaCollision(soldierData_.data(), PxUint32(soldier.size())), second.AsMesh(), 1);
    NextFrame();
    const SAPCollisionSphere blast{3.0f, PxVector(0, 10, 22)};
    HitState* state = nullptr;
    ASSERT_TRUE(mgr_->attack(blast, 0, 5, &state, PX_FALSE));
    // Both states take the full 5 points, but just one pointer can be returned: here that of the
    // character registered last.
    EXPECT_EQ(state, other);
    EXPECT_EQ(soldier_->getDamage(0), 5.0f);
    EXPECT_EQ(other->getDamage(0), 5.0f);
    // The mesh this entry follows is a local variable, so the entry is taken out before the mesh
    // goes.
    EXPECT_TRUE(mgr_->remove(other));
}

TEST_F(GunCollisionTest, AShapeWithoutAHitStateInFrontStopsTheShot)
{
    TestMesh shield;
    shield.MoveTo(0, 10, 50);
    // Added straight to the server, past the manager, so the entry has no hit state. Its front at
    // z = 53 lies on the line between the shooter and the head.
    const CollisionEntry* entry = server_->Add(CSphereCollision::create(3.0f), shield.AsMesh(), 1);
    server_->Update();
    HitState* state = nullptr;
    const SAPCollisionSegment seg{PxVector(0, 10, 100), PxVector(0, 10, -100)};
    EXPECT_FALSE(mgr_->attack(seg, 0, 10, &state));
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(soldier_->getDamage(0), 0.0f);
    EXPECT_TRUE(server_->Remove(entry));
    // An explosion touching only a character registered without a hit state
    // still answers 1, with no state.
    TestMesh stranger;
    // This head is at (0, 10, 60), 3 from the blast below, while the soldier's is 43 away and out
    // of reach.
    stranger.MoveTo(0, 0, 60);
    stranger.nodes = soldierMesh_.nodes;
    const CollisionEntry* bare = server_->Add(
        new CCharaCollision(soldierData_.data(), PxUint32(Soldier().size())), stranger.AsMesh(), 1);
    server_->Update();
    const SAPCollisionSphere blast{3.0f, PxVector(0, 10, 63)};
    // Preset to a real state, so the null expected below must have been written by the call.
    state = soldier_;
    EXPECT_TRUE(mgr_->attack(blast, 0, 10, &state, PX_FALSE));
    EXPECT_EQ(state, nullptr);
    EXPECT_FALSE(soldier_->isHit());
    EXPECT_TRUE(server_->Remove(bare));
    ASSERT_EQ(Shoot(0, 10, 0, 10), soldier_);
}

TEST_F(GunCollisionTest, ADisabledStateIsNeitherHitNorResetAndKeepsItsDamage)
{
    ASSERT_EQ(Shoot(0, 10, 0, 10), soldier_);
    EXPECT_TRUE(mgr_->invalidate(soldier_));
    // Switching to the state already in force answers 0, for invalidate here and for validate
    // below.
    EXPECT_FALSE(mgr_->invalidate(soldier_));
    EXPECT_FALSE(soldier_->isValid());
    NextFrame();
    EXPECT_TRUE(soldier_->isHit());   // not reset while disabled
    EXPECT_EQ(Shoot(0, 10, 0, 10), wall_);   // through the character's head
    // A disabled state refuses the write, which is why the 10 points are still there once it is
    // enabled again.
    EXPECT_FALSE(mgr_->setDamage(soldier_, 0, 0.0f));
    EXPECT_TRUE(mgr_->validate(soldier_));
    EXPECT_FALSE(mgr_->validate(soldier_));
    EXPECT_EQ(soldier_->getDamage(0), 10.0f);
    NextFrame();
    EXPECT_EQ(Shoot(0, 10, 0, 1), soldier_);
    // 10 from before the state was disabled and 1 from this shot.
    EXPECT_EQ(soldier_->getDamage(0), 11.0f);
}

TEST_F(GunCollisionTest, RemoveAndReleaseTakeTheEntriesOutOfTheServer)
{
    EXPECT_EQ(server_->GetCount(), 2);
    EXPECT_TRUE(mgr_->remove(wall_));
    EXPECT_FALSE(mgr_->remove(wall_));
    EXPECT_EQ(server_->GetCount(), 1);
    // The server keeps disabled entries in a list of their own, so release has to clear that one
    // as well as the active one.
    mgr_->invalidate(soldier_);
    mgr_->release();
    EXPECT_EQ(server_->GetCount(), 0);
    EXPECT_TRUE(server_->GetInvalidEntries().empty());
    // Release empties the material table too. TearDown then calls release a second time, on a
    // manager that holds nothing.
    EXPECT_EQ(mgr_->findMeshCollisionAttr(0x1A), nullptr);
}

// Codes are 32 bits: one written past them is the largest code, never the
// material of its low bits, which a later section gives.
TEST(GunCollisionAttr, ACodePastThirtyTwoBitsTakesNoOtherMaterialsPlace)
{
    char tmpl[] = "/tmp/mcattrXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string file = std::string(tmpl) + "/mc_attr.cfg";
    // 10000001A is 0x1A plus 2 to the 32nd. Cut to its low bits it would be 1A and, coming first,
    // would hide the wood section; held at the limit it is 0xFFFFFFFF. The minus sign wraps: -1A
    // becomes 0xFFFFFFE6.
    std::ofstream(file) << "[far]\nmat=10000001A\neff=far\n[wood]\nmat=1A\neff=wood\n[minus]\nmat=-1A\neff=minus\n";
    GunCollisionManager mgr;
    mgr.loadMeshCollisionAttr(file.c_str());
    // The file goes before the lookups, so the table cannot depend on it after the load.
    std::remove(file.c_str());
    rmdir(tmpl);
    ASSERT_NE(mgr.findMeshCollisionAttr(0x1A), nullptr);
    EXPECT_EQ(mgr.findMeshCollisionAttr(0x1A)->eff_name, "wood");
    ASSERT_NE(mgr.findMeshCollisionAttr(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(mgr.findMeshCollisionAttr(0xFFFFFFFFu)->eff_name, "far");
    ASSERT_NE(mgr.findMeshCollisionAttr(0xFFFFFFE6u), nullptr);
    EXPECT_EQ(mgr.findMeshCollisionAttr(0xFFFFFFE6u)->eff_name, "minus");
}

// The sample tree's materials name effects its effect table has: a scenery
// hit makes the material's effect and bullet mark by name, and an unknown
// name stops the debug program.
TEST(GunCollisionAttr, TheSampleTreesMaterialsNameEffectsOfItsTable)
{
    std::ifstream table(SHOOTER_SAMPLE_FS "/effect/property.tbl");
    ASSERT_TRUE(table) << "the sample tree's effect table";
    std::vector<std::string> effects;
    for (std::string line; std::getline(table, line);) {
        // Takes the name out of a line that is exactly [name]. Empty brackets, and lines with
        // anything after the closing bracket, are passed over.
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') effects.push_back(line.substr(1, line.size() - 2));
    }
    const auto known = [&](const std::string& name) {
        return std::find(effects.begin(), effects.end(), name) != effects.end();
    };
    GunCollisionManager mgr;
    mgr.loadMeshCollisionAttr(SHOOTER_SAMPLE_FS "/collision/mc_attr.cfg");
    int materials = 0;
    // Looks at the codes 0 to 0xFF; a material with a larger code would not be checked here.
    for (PxUint32 code = 0; code < 0x100; ++code) {
        const MeshCollisionAttr* attr = mgr.findMeshCollisionAttr(code);
        if (!attr) continue;
        ++materials;
        EXPECT_TRUE(!attr->eff_name.empty() && known(attr->eff_name)) << "material " << code << ": " << attr->eff_name;
        // A material may go without a bullet mark, but the line above lets none go without an
        // effect.
        EXPECT_TRUE(attr->bm_name.empty() || known(attr->bm_name)) << "material " << code << ": " << attr->bm_name;
    }
    // Without this an empty table would pass, since the loop would have checked nothing.
    EXPECT_GE(materials, 2);
}

TEST(GunCollisionAttr, AFileThatCannotBeReadLeavesTheTable)
{
#if PX_DEBUG
    // The death test matches what the child writes to stderr, so dup2 first sends the child's
    // stdout there. The comma keeps both calls in one expression.
    EXPECT_DEATH((dup2(2, 1), GunCollisionManager().loadMeshCollisionAttr("/nonexistent/mc_attr.cfg")),
                 "ASSERT! \"hr\" on file .*gun_collision.cpp");
#else
    GunCollisionManager mgr;
    PxCaptureOutput out;
    mgr.loadMeshCollisionAttr("/nonexistent/mc_attr.cfg");
    EXPECT_EQ(mgr.findMeshCollisionAttr(0), nullptr);
    EXPECT_NE(out.Text().find("cannot read /nonexistent/mc_attr.cfg"), std::string::npos);
#endif
}

#if PX_DEBUG
TEST(HitStateDeathTest, AnAttackerOutsideZeroToOneStops)
{
    EXPECT_DEATH((dup2(2, 1), HitState(nullptr).setDamage(2, 1.0f)),
                 "ASSERT! \"attacker < MAX_ATTACKER_NUM\" on file .*gun_collision.cpp");
    // As an unsigned number -1 is 4294967295, so the single upper bound also stops negative
    // indexes.
    EXPECT_DEATH((dup2(2, 1), HitState(nullptr).getDamage(PxUint32(-1))),
                 "ASSERT! \"attacker < MAX_ATTACKER_NUM\" on file .*gun_collision.cpp");
    // The damage slots work without a collision entry, but isValid has to ask the entry.
    EXPECT_DEATH((dup2(2, 1), HitState(nullptr).isValid()), "ASSERT! \"entry_\" on file .*gun_collision.cpp");
    // -1 is what getAttacker gives for nobody, yet it cannot be set by hand: only a reset brings
    // it back.
    for (const PxSint32 attacker : {2, -1, -2}) {
        EXPECT_DEATH((dup2(2, 1), HitState(nullptr).setAttacker(attacker)),
                     "ASSERT! \"attacker < MAX_ATTACKER_NUM\" on file .*gun_collision.cpp")
            << attacker;
    }
}
#else
TEST(HitState, AnAttackerOutsideZeroToOneIsIgnored)
{
    // In this build a bad index changes nothing when written, and reads as the empty value: 0 for
    // damage, -1 for a sound.
    HitState s(nullptr);
    s.setDamage(2, 5.0f);
    s.addDamage(PxUint32(-1), 5.0f);
    EXPECT_EQ(s.getDamage(0), 0.0f);
    EXPECT_EQ(s.getDamage(1), 0.0f);
    EXPECT_EQ(s.getDamage(2), 0.0f);
    EXPECT_EQ(s.getSEID(7), -1);
    // A real attacker is set first, to show that the refused values leave it alone.
    s.setAttacker(1);
    for (const PxSint32 attacker : {2, -2, -1}) {
        s.setAttacker(attacker);
        EXPECT_EQ(s.getAttacker(), 1) << attacker;
    }
}
#endif

TEST(HitState, ResetClearsThePerFrameFieldsAndForceClearsDamage)
{
    HitState s(nullptr);
    EXPECT_EQ(s.getAttacker(), -1);
    EXPECT_EQ(s.getSEID(0), -1);
    s.setDamage(1, 4.0f);
    s.setPartID(1, 9);
    s.setSEID(1, 3);
    s.setEffectName(1, "x");
    s.setPosition(1, PxVector(1, 2, 3));
    s.setAttackType(1, GC_ATK_TYPE_BOW);
    s.setAttacker(1);
    s.setHit(PX_TRUE);
    // Clears part, sound, effect name, attacker and hit flag. Position and attack type keep their
    // old values, so they mean something only while the state is hit.
    s.reset(PX_FALSE);
    EXPECT_EQ(s.getDamage(1), 4.0f);
    EXPECT_EQ(s.getPartID(1), 0u);
    EXPECT_EQ(s.getSEID(1), -1);
    EXPECT_EQ(s.getEffectName(1), nullptr);
    EXPECT_EQ(s.getAttacker(), -1);
    EXPECT_FALSE(s.isHit());
    EXPECT_TRUE(Near(s.getPosition(1), PxVector(1, 2, 3)));
    EXPECT_EQ(s.getAttackType(1), GC_ATK_TYPE_BOW);
    // The forced reset also drops the damage that the plain one carries over to the next frame.
    s.reset(PX_TRUE);
    EXPECT_EQ(s.getDamage(1), 0.0f);
}

}  // namespace
