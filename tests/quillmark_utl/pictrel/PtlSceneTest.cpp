// Scene blocks: what the loader keeps, and how it fails.
#include "PtlTestSupport.h"

#include <cstring>

using namespace Pictrel;
using namespace PtlTest;

namespace {

// Scene descriptions are turned into block bytes by the writer, read back by CScene and compared
// through the library's getters. This builder supplies the richest description: one family with
// casts and a face, one with a bare face, and two banks. The round-trip test checks its values one
// by one, while the failure tests reuse its bytes with the type tag changed or the tail cut off.
// Values checked in the tests are tied to the ones set here, so change both together. The last
// tests skip the bytes and work on a face and a cast list directly.
PtlwScene TwoFamilyScene()
{
    PtlwScene s;
    s.families.resize(2);
    PtlwCast c;
    c.castid = 4;
    c.trans[0] = 1.5f, c.trans[1] = -2.5f;
    c.scale[0] = 2, c.scale[1] = 3;
    c.rotate = 45;
    c.pivot[0] = 8, c.pivot[1] = 9;
    c.attr = 0x1D;
    c.user[0] = 11, c.user[1] = 12, c.user[2] = 13;
    c.matrixindex = 6;
    c.parent = 1, c.child = 2, c.next = 3, c.prev = 5;
    s.families[0].casts.push_back(c);
    // The same struct is pushed again, so the second cast differs from the first in castid and
    // matrixindex alone.
    c.castid = 7;
    c.matrixindex = 2;
    s.families[0].casts.push_back(c);

    PtlwFace f;
    f.casttype = PT_CAST_TEXT;
    f.active = false;
    f.size[0] = 64, f.size[1] = 32;
    f.texindex = 3, f.cropindex = 4;
    // Deliberately unlike attr, so a reader that takes the wrong word shows up in the attr check.
    f.attrUnused = 0x7777;
    f.matrixindex = 2;
    f.material = RGBA(1, 2, 3, 4);
    f.vertexcol[0] = RGBA(10, 20, 30, 40);
    f.vertexcol[3] = RGBA(50, 60, 70, 80);
    f.attr = 0xC02;
    f.text = "Stage 1";
    f.patterns = {{5, 6}, {7, 8}};
    s.families[0].faces.push_back(f);
    s.families[1].faces.push_back(PtlwFace{});

    PtlwBank b0;   // end frame stored as 0
    PtlwMotion m = Motion(4);
    // The arguments are frame, value, interpolation type and two hermite slopes. Type 3 reads back
    // as PT_COMP_HERMITE; 7 is there to show that the loader passes the number through.
    m.tracks[PT_TRACK_TRANS_X] = Keys({PtlwKeyF(0, 1.25f, 3, 0.5f, -0.5f), PtlwKeyF(10, 2.0f, 7)}, true);
    m.tracks[PT_TRACK_MATERIAL] = Keys({PtlwKeyC(2, 9, 8, 7, 6, 2)});
    // Frame and value are both negative, so a reader that dropped the sign of either would fail.
    m.tracks[PT_TRACK_USER2] = Keys({PtlwKeyI(-5, -123456, 1)});
    b0.motions.push_back(m);
    b0.motions.push_back(Motion(4));   // a second motion with the same id
    PtlwBank b1;
    b1.endFrame = 1;
    s.banks = {b0, b1};
    return s;
}

TEST(PtlScene, LoadKeepsEveryField)
{
    const auto bytes = PtlwWriteScene(TwoFamilyScene());
    CScene scene(bytes.data(), bytes.size());
    // This constructor returns no result, so the counts show whether the load worked. ASSERT
    // leaves the test here on a mismatch, before the pointers below are dereferenced.
    ASSERT_EQ(scene.GetFamilyCount(), 2);
    ASSERT_EQ(scene.GetAnimBankCount(), 2);

    const CCastList* casts = scene.GetFamily(0)->GetCastList();
    ASSERT_EQ(casts->GetCount(), 2);
    const TCASTDATA& c = casts->GetCast(0)->m_data;
    EXPECT_EQ(c.castid, 4);
    EXPECT_FLOAT_EQ(c.trans.x, 1.5f);
    EXPECT_FLOAT_EQ(c.trans.y, -2.5f);
    EXPECT_FLOAT_EQ(c.scale.x, 2);
    EXPECT_FLOAT_EQ(c.scale.y, 3);
    EXPECT_FLOAT_EQ(c.rotate, 45);
    EXPECT_FLOAT_EQ(c.pivot.x, 8);
    EXPECT_FLOAT_EQ(c.pivot.y, 9);
    EXPECT_EQ(c.attr, 0x1D);
    EXPECT_EQ(c.user[2], 13);
    EXPECT_EQ(c.matrixindex, 6);
    EXPECT_EQ(c.parent, 1);
    EXPECT_EQ(c.child, 2);
    EXPECT_EQ(c.next, 3);
    EXPECT_EQ(c.prev, 5);
    // With two casts, 2 is the first index past the end; both it and -1 must give null.
    EXPECT_EQ(casts->GetCast(2), nullptr);
    EXPECT_EQ(casts->GetCast(-1), nullptr);
    // The cast lookup compares castid, not matrixindex, and returns a list position: 7 is the
    // second cast's castid, hence 1. The next line asks for 6, which is the first cast's
    // matrixindex but no cast's castid, hence -1.
    EXPECT_EQ(casts->GetCastIDFromMatrixIndex(7), 1);
    EXPECT_EQ(casts->GetCastIDFromMatrixIndex(6), -1);

    const CFaceList* faces = scene.GetFamily(0)->GetFaceList();
    ASSERT_EQ(faces->GetCount(), 1);
    const CFace* face = faces->GetFace(0);
    const TFACEDATA& f = face->m_data;
    EXPECT_EQ(f.casttype, PT_CAST_TEXT);
    EXPECT_FALSE(f.active);
    EXPECT_EQ(f.size.x, 64);
    EXPECT_EQ(f.size.y, 32);
    EXPECT_EQ(f.texindex, 3);
    EXPECT_EQ(f.cropindex, 4);
    EXPECT_EQ(f.matrixindex, 2);
    EXPECT_EQ(f.material.color, RGBA(1, 2, 3, 4));
    EXPECT_EQ(f.vertexcol[0].r, 10);
    EXPECT_EQ(f.vertexcol[0].a, 40);
    // The builder sets corners 0 and 3 only, so corner 1 shows the writer's default, which reads
    // back with all bits set.
    EXPECT_EQ(f.vertexcol[1].color, 0xFFFFFFFFu);
    EXPECT_EQ(f.vertexcol[3].color, RGBA(50, 60, 70, 80));
    EXPECT_EQ(f.attr, 0xC02);   // the word at offset 46, never the one at 18
    // 0xC02 is 0x800 + 0x400 + 2: the blend type comes out as 2 and both flips as 1.
    EXPECT_EQ(GetAttrBlentType(f.attr), 2);
    EXPECT_EQ(GetAttrFlipH(f.attr), 1);
    EXPECT_EQ(GetAttrFlipV(f.attr), 1);
    EXPECT_STREQ(face->GetFontText(), "Stage 1");
    EXPECT_EQ(face->GetFontName(), nullptr);   // empty string: none
    ASSERT_EQ(face->m_pat.GetCount(), 2);
    EXPECT_EQ(face->m_pat.GetPattern(1)->texindex, 7);
    EXPECT_EQ(face->m_pat.GetPattern(1)->cropindex, 8);
    EXPECT_EQ(face->m_pat.GetPattern(2), nullptr);
    EXPECT_EQ(faces->GetFaceIDFromMatrixIndex(2), 0);
    EXPECT_EQ(faces->GetFaceIDFromMatrixIndex(0), -1);
    EXPECT_EQ(scene.GetFamily(1)->GetCastList()->GetCount(), 0);

    const CAnimBank* bank = scene.GetAnimBank(0);
    EXPECT_EQ(bank->GetEndFrame(), 300);   // stored 0
    // A stored 1 stays 1, so the replacement by 300 isn't applied to every short bank.
    EXPECT_EQ(scene.GetAnimBank(1)->GetEndFrame(), 1);
    ASSERT_EQ(bank->GetCount(), 2);
    EXPECT_EQ(bank->GetMotionFromID(4), bank->GetMotion(0));   // the first of the two
    EXPECT_EQ(bank->GetMotionFromID(5), nullptr);
    const CMotion* m = bank->GetMotion(0);
    ASSERT_EQ(m->m_trans_x.GetCount(), 2);
    EXPECT_TRUE(m->m_trans_x.IsLoop());
    const TKEYFRAMEF* k0 = m->m_trans_x.GetKeyFrame(0);
    EXPECT_FLOAT_EQ(k0->value, 1.25f);
    EXPECT_EQ(k0->info.comptype, PT_COMP_HERMITE);
    EXPECT_FLOAT_EQ(k0->info.hermite[0], 0.5f);
    EXPECT_FLOAT_EQ(k0->info.hermite[1], -0.5f);
    EXPECT_EQ(m->m_trans_x.GetKeyFrame(1)->info.comptype, 7);   // kept as stored
    EXPECT_EQ(m->m_trans_x.GetKeyFrame(1)->info.frame, 10);
    EXPECT_FALSE(m->m_material.IsLoop());
    EXPECT_EQ(m->m_material.GetKeyFrame(0)->value.color, RGBA(9, 8, 7, 6));
    EXPECT_EQ(m->m_material.GetKeyFrame(0)->info.comptype, PT_COMP_CONSTANT);
    EXPECT_EQ(m->m_user[2].GetKeyFrame(0)->value, -123456);
    EXPECT_EQ(m->m_user[2].GetKeyFrame(0)->info.frame, -5);
    EXPECT_EQ(m->m_trans_y.GetCount(), 0);
    EXPECT_EQ(m->m_trans_y.GetKeyFrame(0), nullptr);
}

// Each of the fifteen tracks holds one key at its own frame: the reader puts
// them in file order. Two faces share a matrix index and two casts an id:
// the lookups find the first.
TEST(PtlScene, TracksLoadInFileOrderAndLookupsFindTheFirst)
{
    PtlwScene s;
    s.families.resize(1);
    PtlwCast c;
    c.castid = 3;
    s.families[0].casts = {c, c};
    PtlwFace f;
    f.matrixindex = 9;
    s.families[0].faces = {f, f};
    PtlwMotion m = Motion(1);
    // Track t gets its key at frame 100 + t, so hide, which follows six other tracks, must show
    // 106. The values are written as integers even for the float tracks, which is why the checks
    // compare frames and not values.
    for (int t = 0; t < PT_TRACK_COUNT; ++t) m.tracks[t] = Keys({PtlwKeyI(100 + t, t)});
    PtlwBank b;
    b.motions.push_back(m);
    s.banks.push_back(b);
    const auto scene = LoadScene(s);
    const CMotion* motion = scene->GetAnimBank(0)->GetMotion(0);
    ASSERT_NE(motion, nullptr);
    // The array order must match the file order of the first five tracks, since the index is also
    // the expected frame offset.
    const CKeyFrameFloat* floats[] = {&motion->m_trans_x, &motion->m_trans_y, &motion->m_rotate, &motion->m_scale_x,
                                      &motion->m_scale_y};
    for (int t = 0; t < 5; ++t) EXPECT_EQ(floats[t]->GetKeyFrame(0)->info.frame, 100 + t) << "track " << t;
    EXPECT_EQ(motion->m_material.GetKeyFrame(0)->info.frame, 100 + PT_TRACK_MATERIAL);
    EXPECT_EQ(motion->m_hide.GetKeyFrame(0)->info.frame, 100 + PT_TRACK_HIDE);
    EXPECT_EQ(motion->m_pattern.GetKeyFrame(0)->info.frame, 100 + PT_TRACK_PATTERN);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(motion->m_vertex[i].GetKeyFrame(0)->info.frame, 100 + PT_TRACK_VERTEX0 + i) << "vertex " << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(motion->m_user[i].GetKeyFrame(0)->info.frame, 100 + PT_TRACK_USER0 + i) << "user " << i;
    EXPECT_EQ(scene->GetFamily(0)->GetFaceList()->GetFaceIDFromMatrixIndex(9), 0);
    EXPECT_EQ(scene->GetFamily(0)->GetCastList()->GetCastIDFromMatrixIndex(3), 0);
}

TEST(PtlScene, EmptySceneLoads)
{
    CScene scene;
    const auto bytes = PtlwWriteScene(PtlwScene{});
    EXPECT_TRUE(scene.LoadFromPointer(bytes.data(), bytes.size()));
    EXPECT_EQ(scene.GetFamilyCount(), 0);
    EXPECT_EQ(scene.GetAnimBank(0), nullptr);
    EXPECT_EQ(scene.GetFamily(0), nullptr);
}

TEST(PtlScene, OtherBlockTypeLoadsNothing)
{
    auto bytes = PtlwWriteScene(TwoFamilyScene());
    // Overwrites just the four-byte type tag at offset 4. Size and payload stay valid, so the tag
    // alone must cause the refusal.
    std::memcpy(bytes.data() + 4, "TEXC", 4);
    CScene scene;
    EXPECT_FALSE(scene.LoadFromPointer(bytes.data(), bytes.size()));
    EXPECT_EQ(scene.GetFamilyCount(), 0);
    EXPECT_EQ(scene.GetAnimBankCount(), 0);
}

// The header announcing exactly the bytes that are there, so the loader
// itself meets the end of the payload.
std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t payload)
{
    bytes.resize(16 + payload);
    const int32_t size = int32_t(payload);
    std::memcpy(bytes.data() + 12, &size, 4);
    return bytes;
}

TEST(PtlScene, EveryTruncationFailsAndTheSceneStaysReloadable)
{
    const auto full = PtlwWriteScene(TwoFamilyScene());
    // One scene serves every cut, so whatever a failed load leaves behind must not disturb the
    // next load.
    CScene scene;
    // n stops one byte short of the whole payload. Since each cut must fail, the loader has to
    // need the payload right up to its last byte.
    for (size_t n = 0; n < full.size() - 16; ++n) {
        const auto cut = Truncated(full, n);
        EXPECT_FALSE(scene.LoadFromPointer(cut.data(), cut.size())) << n << " payload bytes";
    }
    EXPECT_TRUE(scene.LoadFromPointer(full.data(), full.size()));
    EXPECT_EQ(scene.GetFamily(0)->GetFaceList()->GetFace(0)->m_pat.GetCount(), 2);
}

TEST(PtlScene, CountsTheRestCannotHoldAreRefusedUnread)
{
    struct Case {
        const char*          name;
        std::vector<uint8_t> payload;
        // A plain function pointer is enough because the lambdas below capture nothing.
        PtInt (*kept)(const CScene&);   // the refused list's count afterwards
    };
    const std::vector<Case> cases = {
        // 65535 families, 4 bytes for them.
        {"families", {0xFF, 0xFF, 0, 0, 0, 0}, [](const CScene& s) { return s.GetFamilyCount(); }},
        // One family with 65535 casts and one cast record's bytes.
        {"casts", [] {
             std::vector<uint8_t> p = {1, 0, 0xFF, 0xFF};
             p.resize(p.size() + sizeof(PtDiskCast), 0);
             return p;
         }(),
         [](const CScene& s) { return s.GetFamily(0)->GetCastList()->GetCount(); }},
        // No families, one bank of 2 motions, 40 bytes where 98 are needed.
        {"motions", [] {
             // Little-endian fields: 0 families, 1 bank, 2 motions, then a four-byte end frame of
             // 0. A motion with empty tracks takes 4 bytes of id plus 15 tracks of 3 bytes, 49 in
             // all, so two need 98.
             std::vector<uint8_t> p = {0, 0, 1, 0, 2, 0, 0, 0, 0, 0};
             p.resize(p.size() + 40, 0);
             return p;
         }(),
         [](const CScene& s) { return s.GetAnimBank(0)->GetCount(); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = PtlwWriteScene(PtlwScene{});
        // Keeps the header of a valid empty scene and swaps in the case's payload; the size field
        // is then patched to match, so the header itself gives no reason to refuse.
        bytes.resize(16);
        bytes.insert(bytes.end(), c.payload.begin(), c.payload.end());
        const int32_t size = int32_t(c.payload.size());
        std::memcpy(bytes.data() + 12, &size, 4);
        CScene scene;
        EXPECT_FALSE(scene.LoadFromPointer(bytes.data(), bytes.size())) << c.name;
        // The casts and motions cases reach through GetFamily(0) and GetAnimBank(0), so the
        // enclosing element must still exist after the failed load, with its inner list empty.
        EXPECT_EQ(c.kept(scene), 0) << c.name;
    }
}

TEST(PtlScene, KeyCountBeyondThePayloadIsRefused)
{
    PtlwScene s;
    PtlwBank b;
    PtlwMotion m = Motion(0);
    m.tracks[PT_TRACK_HIDE] = Keys({PtlwKeyI(0, 1)});
    b.motions.push_back(m);
    s.banks.push_back(b);
    auto bytes = PtlwWriteScene(s);
    // Payload: u16 families, u16 banks, u16 motions, int end, int id, 6 empty
    // tracks of 3 bytes, then the hide track's loop byte and key count.
    const size_t countAt = 16 + 2 + 2 + 2 + 4 + 4 + 6 * 3 + 1;
    // Confirms that the computed offset, 49, really lands on the low byte of the key count, which
    // is 1 here, before it is overwritten to make 65535.
    ASSERT_EQ(bytes[countAt], 1);
    bytes[countAt] = 0xFF;
    bytes[countAt + 1] = 0xFF;
    CScene scene;
    EXPECT_FALSE(scene.LoadFromPointer(bytes.data(), bytes.size()));
    // The motion stays reachable after the failure; only the refused track must be empty.
    EXPECT_EQ(scene.GetAnimBank(0)->GetMotion(0)->m_hide.GetCount(), 0);
}

TEST(PtlScene, FaceTextSettersKeepTheirOwnCopy)
{
    CFace face;
    char text[] = "abc";
    face.SetFontText(text);
    // Changing the caller's buffer after the call would show through if the face had kept the
    // pointer.
    text[0] = 'x';
    EXPECT_STREQ(face.GetFontText(), "abc");
    face.SetFontName("font");
    // Passing null must drop the name set just before, not leave it in place.
    face.SetFontName(nullptr);
    EXPECT_EQ(face.GetFontName(), nullptr);
}

TEST(PtlScene, ListsForgetTheirCountWithTheirElements)
{
    CCastList casts;
    casts.Initialize(3);
    EXPECT_EQ(casts.GetCount(), 3);
    EXPECT_EQ(casts.GetCast(2)->m_data.castid, 0);
    casts.Free();
    EXPECT_EQ(casts.GetCount(), 0);
    // Index 0 was valid before Free, so the null here depends on the count being reset along with
    // the elements.
    EXPECT_EQ(casts.GetCast(0), nullptr);
}

}  // namespace
