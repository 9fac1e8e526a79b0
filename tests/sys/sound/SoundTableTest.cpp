// The sound table against its layout: every row's category, bank and number,
// the names the game looks sounds up by, and the lookup itself.
#include "sound/SoundMgr.h"
#include "sound/SoundTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

struct Layout {
    PxSint32 first, last;   // rows, inclusive
    PxSint32 category, bank;
};

// The layout by rows; rows 316-317 and 371-372 (gun loops of the stage
// packs) and 6 and 8 (jingles) cut into the wider ranges.
const Layout kLayout[] = {
    {0, 5, 0, 0},     {6, 6, 2, 0},     {7, 7, 0, 0},     {8, 8, 2, 0},     {9, 29, 0, 0},
    {30, 33, 5, 1},   {34, 230, 4, 1},  {231, 315, 4, 2}, {316, 317, 5, 2}, {318, 370, 4, 2},
    {371, 372, 5, 2}, {373, 394, 4, 2}, {395, 398, 3, 0}, {399, 914, 1, 1},
};

// Archive files of the music rows 0-29.
const PxSint32 kMusicFile[30] = {2,  3,  4,  5,  6,  7,  8, 9,  10, 11, 12, 13, 14, 15, 16,
                                 17, 18, 19, 22, 0, 1, 28, 29, 20, 21, 23, 24, 25, 26, 27};

}  // namespace

TEST(SoundTable, EveryRowHasTheCategoryAndBankOfItsRange)
{
    PxSint32 covered = 0;
    for (const Layout& l : kLayout) {
        for (PxSint32 row = l.first; row <= l.last; ++row, ++covered) {
            EXPECT_EQ(SE_PROPERTY_TBL[row].category, l.category) << SE_PROPERTY_TBL[row].name;
            EXPECT_EQ(SE_PROPERTY_TBL[row].bank, l.bank) << SE_PROPERTY_TBL[row].name;
        }
    }
    EXPECT_EQ(covered, SE_PROPERTY_TBL_NUM);
}

TEST(SoundTable, StreamedRowsNameTheirArchiveFiles)
{
    std::set<PxSint32> musicFiles;
    for (PxSint32 row = 0; row < 30; ++row) {
        EXPECT_EQ(SE_PROPERTY_TBL[row].acxno, kMusicFile[row]) << row;
        musicFiles.insert(SE_PROPERTY_TBL[row].acxno);
    }
    EXPECT_EQ(musicFiles.size(), 30u);   // each of the music archive's 30 files once
    EXPECT_EQ(*musicFiles.rbegin(), 29);
    for (PxSint32 row = 399; row < SE_PROPERTY_TBL_NUM; ++row) EXPECT_EQ(SE_PROPERTY_TBL[row].acxno, row - 399);
    EXPECT_EQ(SE_PROPERTY_TBL[SE_PROPERTY_TBL_NUM - 1].acxno, 515);   // the voice archive's 516th file
}

TEST(SoundTable, EffectRowsNameTheirCues)
{
    const struct {
        PxSint32 row, cue;
    } fixed[] = {
        {30, 9000}, {33, 9003}, {34, 9004},   {228, 9198},  {229, 4063}, {230, 1053}, {316, 3000},
        {317, 3001}, {371, 4064}, {372, 4065}, {395, 0},    {398, 3},    {357, 4018}, {358, 4024},
    };
    for (const auto& f : fixed) EXPECT_EQ(SE_PROPERTY_TBL[f.row].acxno, f.cue) << SE_PROPERTY_TBL[f.row].name;
    for (PxSint32 row = 34; row <= 228; ++row) EXPECT_EQ(SE_PROPERTY_TBL[row].acxno, 9004 + row - 34);

    // A pack plays a cue by its number: no two rows of one pack (the stage
    // packs share slot 2, one thousand each) may share a number.
    std::map<std::pair<PxSint32, PxSint32>, std::string> seen;
    for (const SE_PROPERTY& r : SE_PROPERTY_TBL) {
        if (r.category < 3) continue;
        if (r.bank == 2) {
            EXPECT_GE(r.acxno, 1002) << r.name;
            EXPECT_LE(r.acxno, 5021) << r.name;
        }
        const auto [it, fresh] = seen.emplace(std::make_pair(r.bank, r.acxno), r.name);
        EXPECT_TRUE(fresh) << r.name << " shares cue " << r.acxno << " with " << it->second;
    }
}

TEST(SoundTable, NamesAreUniqueAndFoundByTheirText)
{
    const struct {
        PxSint32 row;
        const char* name;
    } known[] = {
        {0, "SND_BGM_03_ADX"},     {17, "SND_BGM_ADVERTISE_ADX"}, {30, "SND_P_SHOOT_LOOP"},
        {357, "SND_4018"},         {395, "SND_SYS_COIN_01"},      {396, "SND_SYS_COIN_02"},
        {397, "SND_SYS_START"},    {399, "SND_VOICE_ALERT_M_01"}, {914, "SND_VOICE_HOLLIN_13"},
        {394, "SND_IN_HELI_ST5_GUNIMPACT_ECHO"},
    };
    for (const auto& k : known) {
        EXPECT_STREQ(SE_PROPERTY_TBL[k.row].name, k.name);
        EXPECT_EQ(SoundMgr_StringToID(k.name), k.row);
    }
    EXPECT_EQ(SND_SYS_COIN_01, 395);
    EXPECT_EQ(SND_SYS_COIN_02, 396);
    for (PxSint32 row = 0; row < SE_PROPERTY_TBL_NUM; ++row) {
        ASSERT_EQ(SoundMgr_StringToID(SE_PROPERTY_TBL[row].name), row) << SE_PROPERTY_TBL[row].name;
    }
    for (const char* miss : {"", "SND_SYS_COIN", "SND_SYS_COIN_011", "snd_sys_coin_01", "ZZZ", "A"}) {
        EXPECT_EQ(SoundMgr_StringToID(miss), -1) << miss;
    }
    EXPECT_EQ(SoundMgr_StringToID(nullptr), -1);
}
