/*
 * Checks the bank tables and the name lookups built on them, first as plain data, then against
 * real bank files. The lookups read global maps that the init functions fill, so a test calls the
 * matching init before it looks a name up, and a test that installs its own small object lists
 * ends by putting the compiled-in ones back. Bad names are tested once per configuration: debug
 * builds stop on an assertion, release builds answer -1. The last test loads the sample banks
 * through a BankDrive and compares the loaded counts with the rows of the lists.
 */
#include "BankDrive.h"
#include "BankTable.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "DataMgrModels.h"
#include "DataMgrObject3D.h"
#include "DvSystemRunning.h"
#include "JobMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

TEST(BankTable, TypesAndNames)
{
    // One counter for each type from 0 to 4. The two fatal range checks come before the increment,
    // so a bad type ends the test instead of writing outside the array.
    int perType[5] = {};
    for (const DataBankType& row : DataBankTypeTable) {
        ASSERT_GE(row.bankType, 0);
        ASSERT_LE(row.bankType, 4);
        ++perType[row.bankType];
        EXPECT_EQ(row.bind, 1);
    }
    // The five counts add up to 148 rows (2 + 90 + 0 + 38 + 18), so adding, removing or retyping a
    // bank means changing them here.
    EXPECT_EQ(perType[0], 2);
    EXPECT_EQ(perType[1], 90);
    EXPECT_EQ(perType[2], 0);
    EXPECT_EQ(perType[3], 38);
    EXPECT_EQ(perType[4], 18);
    EXPECT_EQ(DataBankTypeTable[4].shaderFlagType, 0);
    EXPECT_EQ(DataBankTypeTable[5].shaderFlagType, 1);
    for (int bank : {42, 57, 97}) {
        EXPECT_EQ(std::strncmp(DataBankTypeTable[bank].string, "light_", 6), 0);
        EXPECT_EQ(DataBankTypeTable[bank].bankType, 1);
    }
    // This table is shifted by one against the bank numbers: entry 0 is a filler, so bank 147,
    // "stage01_gc", stands at index 148.
    EXPECT_STREQ(tbl_BankNo2BankName[0], "Dummy");
    EXPECT_STREQ(tbl_BankNo2BankName[148], "stage01_gc");
}

TEST(BankTable, NamesAndNumbersBothWays)
{
    initBankName2BankNo();
    initBankName2BankNo();  // a second call changes nothing
    EXPECT_EQ(getBankName2BankNo("stage01"), 109);
    EXPECT_EQ(getBankName2BankNo("AAA_COMMONTEX_0system"), 0);
    EXPECT_EQ(getBankName2BankNo("stage01_gc"), 147);
    EXPECT_STREQ(getBankNo2BankName(0), "AAA_COMMONTEX_0system");
    EXPECT_STREQ(getBankNo2BankName(109), "stage01");
    // The round trip also proves the names unique: if two banks shared a name, at least one of
    // them would come back with the other's number.
    for (int bank = 0; bank < DATA_BANK_NUM; ++bank) {
        EXPECT_EQ(getBankName2BankNo(getBankNo2BankName(bank)), bank);
        EXPECT_EQ(findBankName2BankNo(getBankNo2BankName(bank)), bank);
    }
    // A name a user types is looked up without a stop in every configuration.
    for (const char* name : {"Dummy", "player_bow", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(findBankName2BankNo(name), -1) << (name ? name : "null");
}

#if PX_DEBUG
// The assertions print on standard output.
TEST(BankTableDeathTest, UnknownBankOrObjectNamesStopTheDebugConfiguration)
{
    initBankName2BankNo();
    // EXPECT_DEATH matches its pattern against standard error only, so the child process first
    // points descriptor 1 at descriptor 2. The parent's output is not touched.
    for (const char* name : {"Dummy", "player_bow", static_cast<const char*>(nullptr)})
        EXPECT_DEATH((dup2(2, 1), getBankName2BankNo(name)), "ASSERT! \"it != g_BankName2BankNoMap.end\\(\\)\"");
    // One row serves as both lists, so "object_Tank" is a known bank in each and the later checks
    // get as far as the object lookup.
    const BankObjNameRow rows[] = {{"object_Tank", "gun_l"}};
    initBankName2BankObjGroupFrom(rows, 1, rows, 1);
    EXPECT_DEATH((dup2(2, 1), getBankObjName2BankObjNo("no_bank", "gun_l")),
                 "ASSERT! \"grpIte != g_BankName2BankObjGroupMap.end\\(\\)\"");
    EXPECT_DEATH((dup2(2, 1), getBankObjName2ModelBankObjNo("no_bank", "gun_l")),
                 "ASSERT! \"grpIte != g_BankName2ModelBankObjGroupMap.end\\(\\)\"");
    EXPECT_DEATH((dup2(2, 1), getBankObjName2BankObjNo("object_Tank", "nothing")),
                 "ASSERT! \"objIte != grpIte->second.end\\(\\)\"");
    EXPECT_DEATH((dup2(2, 1), getBankObjName2ModelBankObjNo("object_Tank", nullptr)),
                 "ASSERT! \"objIte != grpIte->second.end\\(\\)\"");
    initBankName2BankObjGroup();
}
#else
TEST(BankTable, OutOfRangeNumberHasNoName)
{
    EXPECT_EQ(getBankNo2BankName(-1), nullptr);
    // The first number past the end: valid banks run from 0 to 147.
    EXPECT_EQ(getBankNo2BankName(148), nullptr);
}

TEST(BankTable, UnknownBankOrObjectNamesAnswerMinusOneInRelease)
{
    initBankName2BankNo();
    EXPECT_EQ(getBankName2BankNo("Dummy"), -1);
    EXPECT_EQ(getBankName2BankNo("player_bow"), -1);
    EXPECT_EQ(getBankName2BankNo(nullptr), -1);
    const BankObjNameRow rows[] = {{"object_Tank", "gun_l"}};
    initBankName2BankObjGroupFrom(rows, 1, rows, 1);
    EXPECT_EQ(getBankObjName2BankObjNo("no_bank", "gun_l"), -1);
    EXPECT_EQ(getBankObjName2ModelBankObjNo("no_bank", "gun_l"), -1);
    EXPECT_EQ(getBankObjName2BankObjNo("object_Tank", "nothing"), -1);
    EXPECT_EQ(getBankObjName2ModelBankObjNo("object_Tank", nullptr), -1);
    EXPECT_EQ(getBankObjName2BankObjNo(nullptr, "gun_l"), -1);
    initBankName2BankObjGroup();
}
#endif

TEST(BankTable, ObjectNumbersArePositionsWithinTheBank)
{
    // Rows of the two banks are mixed on purpose, since a number counts only the rows of its own
    // bank. For "object_Handgun02" the Tank row is skipped, giving 0, 1, 2, 3 and then 4 for
    // "tex". The last row repeats an earlier name and must not replace its number 1.
    const BankObjNameRow chunks[] = {
        {"object_Handgun02", "arm_mg00a0_01"}, {"object_Tank", "gun_l"},
        {"object_Handgun02", "arm_hg00a0_02"}, {"object_Handgun02", "arm_hg00a0_02_a"},
        {"object_Handgun02", "arm_hg00a0_02_b"}, {"object_Handgun02", "tex"},
        {"object_Handgun02", "arm_hg00a0_02"},
    };
    const BankObjNameRow models[] = {{"object_Tank", "gun_l"}, {"object_Tank", "gun_r"}};
    initBankName2BankObjGroupFrom(chunks, 7, models, 2);
    EXPECT_EQ(getBankObjName2BankObjNo("object_Handgun02", "arm_hg00a0_02"), 1);  // its first row
    EXPECT_EQ(getBankObjName2BankObjNo("object_Handgun02", "tex"), 4);
    EXPECT_EQ(getBankObjName2BankObjNo("object_Tank", "gun_l"), 0);
    EXPECT_EQ(getBankObjName2ModelBankObjNo("object_Tank", "gun_r"), 1);
    initBankName2BankObjGroup();
    // Only the compiled-in lists know this name, so it shows that they are back.
    EXPECT_EQ(getBankObjName2ModelBankObjNo("stage04", "bg_blocks"), 1);
}

// The compiled-in lists against the banks of the sample tree: each bank they
// name is there, with a chunk for each of its rows in the chunk list and a 3-D
// object for each of its rows in the model list, so the names the stage
// scripts give find the data they mean.
TEST(BankTable, ListsHoldTheChunksAndObjectsOfTheSampleBanks)
{
    // Rows are counted per bank name, and those counts are the numbers expected from the loaded
    // banks.
    std::map<std::string, PxUint32> chunkRows, modelRows;
    for (PxSint32 i = 0; i < banknamelistNum; ++i) ++chunkRows[banknamelist[i].bank];
    for (PxSint32 i = 0; i < modelbanknamelistNum; ++i) ++modelRows[modelbanknamelist[i].bank];
    std::set<std::string> banks;
    for (const auto& [bank, rows] : chunkRows) banks.insert(bank);
    for (const auto& [bank, rows] : modelRows) banks.insert(bank);
    ASSERT_FALSE(banks.empty());

    // Declared before the render system, so it is destroyed after it, and the directory outlives
    // everything that is loaded from it.
    BankDrive drive("banktable");
    ASSERT_TRUE(drive.Ok());
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    DataMgr_RegistModelKinds();
    DataMgr_RegistObject3DHooks();
    JobMgr_Init();
    DataMgr_Init();
    for (const std::string& name : banks) {
        SCOPED_TRACE(name);
        const PxSint32 bank = findBankName2BankNo(name.c_str());
        // Must be fatal: WriteBank uses the number as an index into the type table, and -1 would
        // read before its start.
        ASSERT_GE(bank, 0);
        std::ifstream in(std::filesystem::path(SHOOTER_SAMPLE_FS) / "bank" / (name + ".bnk"), std::ios::binary);
        ASSERT_TRUE(in.good());
        drive.WriteBank(bank, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
        BankDrive::LoadBank(bank);
        ASSERT_TRUE(DataMgr_IsLoadDataBank(bank));
        // A bank named in only one of the lists gets an expected count of 0 for the other, because
        // operator[] adds the missing entry.
        EXPECT_EQ(DataMgr_GetDataNum(bank), chunkRows[name]);
        EXPECT_EQ(DataMgr_GetObject3DNum(bank), PxSint32(modelRows[name]));
    }
    JobMgr_ReqFreeAllDataBank();
    JobMgr_Finish();
    DataMgr_Finish();
    // The kind handlers and engine hooks are global and would otherwise stay registered for the
    // tests that follow.
    for (PxUint32 k = 1; k < DATA_KIND_NUM; ++k) DataMgr_RegistKindHandler(k, nullptr);
    DataMgr_SetEngineHooks(nullptr);
    for (int i = 0; i < 3; ++i) render.NextFrame();
}
