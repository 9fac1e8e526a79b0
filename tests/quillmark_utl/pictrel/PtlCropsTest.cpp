// Crop tables: loading and lookups that never fail.
#include "PtlTestSupport.h"

#include <cstring>

using namespace Pictrel;
using namespace PtlTest;

namespace {

// Builds small crop tables, writes them to bytes and loads them back, then checks what lookups by
// position and by id return, for absent entries too. The plain lookups go through LoadCrops, while
// the failure tests take the bytes from PtlwWriteCrops and alter them before LoadFromPointer.
// Those edits rely on a 16-byte header, with the type at offset 4 and the payload size at offset
// 12, and on the counts at the start of the payload. The lookup tests depend on Table giving two
// lists the same id and leaving one list without a name or crops.
PtlwCropTable Table()
{
    PtlwCropTable t;
    t.pictures.push_back({7, "title.tga", {{1, 0, 0, 0.5f, 0.5f}, {2, 0.5f, 0.5f, 1, 1}}});
    t.pictures.push_back({9, "", {}});
    t.pictures.push_back({7, "second.tga", {{1, 0.1f, 0.2f, 0.3f, 0.4f}}});
    return t;
}

void ExpectCrop(const TCROPDATA* c, float u1, float v1, float u2, float v2, const char* what)
{
    // On null, ASSERT_NE leaves only this helper, which keeps the reads below from following the
    // pointer. The calling test goes on.
    ASSERT_NE(c, nullptr) << what;
    EXPECT_FLOAT_EQ(c->u1, u1) << what;
    EXPECT_FLOAT_EQ(c->v1, v1) << what;
    EXPECT_FLOAT_EQ(c->u2, u2) << what;
    EXPECT_FLOAT_EQ(c->v2, v2) << what;
}

TEST(PtlCrops, LoadAndLookUp)
{
    auto crops = LoadCrops(Table());
    ASSERT_EQ(crops->GetCount(), 3);
    EXPECT_EQ(crops->GetTextureID(7), 0);   // the first of two lists with id 7
    // The result is a position in the table, not an id: id 9 belongs to the second list, hence 1.
    EXPECT_EQ(crops->GetTextureID(9), 1);
    EXPECT_EQ(crops->GetTextureID(8), -1);
    EXPECT_EQ(crops->GetCropListFromID(7), crops->GetCropList(0));
    EXPECT_EQ(crops->GetCropListFromID(8), nullptr);
    EXPECT_EQ(crops->GetCropList(3), nullptr);
    EXPECT_EQ(crops->GetCropList(-1), nullptr);

    const CCropList* title = crops->GetCropList(0);
    EXPECT_STREQ(title->GetTextureName(), "title.tga");
    EXPECT_EQ(title->GetPictureID(), 7);
    ASSERT_EQ(title->GetCount(), 2);
    EXPECT_EQ(title->GetCropInfo(1)->cropid, 2);
    ExpectCrop(title->GetCrop(1), 0.5f, 0.5f, 1, 1, "position 1");
    ExpectCrop(title->GetCropFromID(1), 0, 0, 0.5f, 0.5f, "id 1");
    // A missing id gives a crop of zeros that can be read without a null check, whereas
    // GetCropInfo below returns null past the end.
    ExpectCrop(title->GetCropFromID(3), 0, 0, 0, 0, "missing id");
    EXPECT_EQ(title->GetCropInfo(2), nullptr);

    const CCropList* empty = crops->GetCropList(1);   // no crops, empty name
    EXPECT_EQ(empty->GetTextureName(), nullptr);
    EXPECT_EQ(empty->GetCount(), 0);
    for (int i : {-1, 0, 1}) ExpectCrop(empty->GetCrop(i), 0, 0, 0, 0, "empty list");
    // Comparing addresses shows that the empty list hands out the shared s_DummyCrop itself.
    EXPECT_EQ(empty->GetCrop(0), &s_DummyCrop);
}

TEST(PtlCrops, NewListHasNoPicture)
{
    CCropList list;
    EXPECT_EQ(list.GetPictureID(), -1);
    EXPECT_EQ(list.GetTextureName(), nullptr);
    list.SetTextureName("a.tga");
    list.SetPictureID(4);
    EXPECT_STREQ(list.GetTextureName(), "a.tga");
    EXPECT_EQ(list.GetPictureID(), 4);
    CTexCrops table;
    EXPECT_EQ(table.GetTextureID(-1), -1);   // a table without lists has no picture -1 either
}

TEST(PtlCrops, WrongTypeAndTruncationsFail)
{
    auto bytes = PtlwWriteCrops(Table());
    CTexCrops crops;
    // Tries each payload length from 0 to one byte short of the whole.
    for (size_t n = 0; n < bytes.size() - 16; ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(16 + n));
        const int32_t size = int32_t(n);
        // The size field must follow the cut. Otherwise the header would promise more bytes than
        // are held, and the load could fail on that alone instead of while reading the lists.
        std::memcpy(cut.data() + 12, &size, 4);
        EXPECT_FALSE(crops.LoadFromPointer(cut.data(), cut.size())) << n << " payload bytes";
    }
    std::memcpy(bytes.data() + 4, "SCNE", 4);
    EXPECT_FALSE(crops.LoadFromPointer(bytes.data(), bytes.size()));
    // The cut loads above can leave lists behind, as the next test shows, so a count of 0 means
    // the refused load emptied the table.
    EXPECT_EQ(crops.GetCount(), 0);
}

// A load cut short in the last crop fails, and keeps the lists read before it.
TEST(PtlCrops, ACutLoadKeepsTheListsReadSoFar)
{
    auto bytes = PtlwWriteCrops(Table());
    bytes.resize(bytes.size() - 5);
    const int32_t size = int32_t(bytes.size() - 16);
    std::memcpy(bytes.data() + 12, &size, 4);
    CTexCrops crops;
    EXPECT_FALSE(crops.LoadFromPointer(bytes.data(), bytes.size()));
    ASSERT_EQ(crops.GetCount(), 3);
    EXPECT_STREQ(crops.GetCropList(0)->GetTextureName(), "title.tga");
    ASSERT_EQ(crops.GetCropList(0)->GetCount(), 2);
    ExpectCrop(crops.GetCropList(0)->GetCrop(1), 0.5f, 0.5f, 1, 1, "first list");
    EXPECT_EQ(crops.GetTextureID(9), 1);
    // Reloaded whole, the table is the file's again.
    const auto whole = PtlwWriteCrops(Table());
    ASSERT_TRUE(crops.LoadFromPointer(whole.data(), whole.size()));
    ExpectCrop(crops.GetCropList(2)->GetCrop(0), 0.1f, 0.2f, 0.3f, 0.4f, "reloaded");
}

TEST(PtlCrops, PictureCountBeyondThePayloadIsRefusedUnread)
{
    PtlwCropTable t;
    t.pictures.push_back({3, "x", {}});
    auto bytes = PtlwWriteCrops(t);
    bytes[16] = 0xFF;   // the picture count
    bytes[16 + 1] = 0xFF;
    CTexCrops crops;
    EXPECT_FALSE(crops.LoadFromPointer(bytes.data(), bytes.size()));
    // With the count raised to 0xFFFF, no list is created, not even for the one picture that is
    // really there.
    EXPECT_EQ(crops.GetCount(), 0);
}

TEST(PtlCrops, CropCountBeyondThePayloadIsRefused)
{
    PtlwCropTable t;
    t.pictures.push_back({3, "x", {{0, 1, 1, 1, 1}}});
    auto bytes = PtlwWriteCrops(t);
    bytes[16 + 2] = 0xFF;   // the picture's crop count
    bytes[16 + 3] = 0xFF;
    CTexCrops crops;
    EXPECT_FALSE(crops.LoadFromPointer(bytes.data(), bytes.size()));
    // The picture count is valid here, so the list exists by the time its crop count is refused.
    // It stays in the table with no crops.
    EXPECT_EQ(crops.GetCropList(0)->GetCount(), 0);
}

}  // namespace
