#include "BankTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(BankTable, TypesAndNames)
{
    int perType[5] = {};
    for (const DataBankType& row : DataBankTypeTable) {
        ASSERT_GE(row.bankType, 0);
        ASSERT_LE(row.bankType, 4);
        ++perType[row.bankType];
        EXPECT_EQ(row.bind, 1);
    }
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
    EXPECT_EQ(getBankName2BankNo("Dummy"), -1);
    EXPECT_EQ(getBankName2BankNo("player_bow"), -1);
    EXPECT_EQ(getBankName2BankNo(nullptr), -1);
    EXPECT_STREQ(getBankNo2BankName(0), "AAA_COMMONTEX_0system");
    EXPECT_STREQ(getBankNo2BankName(109), "stage01");
    for (int bank = 0; bank < DATA_BANK_NUM; ++bank) {
        EXPECT_EQ(getBankName2BankNo(getBankNo2BankName(bank)), bank);
    }
}

#if !PX_DEBUG
TEST(BankTable, OutOfRangeNumberHasNoName)
{
    EXPECT_EQ(getBankNo2BankName(-1), nullptr);
    EXPECT_EQ(getBankNo2BankName(148), nullptr);
}
#endif

TEST(BankTable, ObjectNumbersArePositionsWithinTheBank)
{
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
    EXPECT_EQ(getBankObjName2BankObjNo("object_Handgun02", "nothing"), -1);
    EXPECT_EQ(getBankObjName2BankObjNo("no_bank", "tex"), -1);
    EXPECT_EQ(getBankObjName2ModelBankObjNo("object_Handgun02", "tex"), -1);
    initBankName2BankObjGroup();
    EXPECT_EQ(getBankObjName2BankObjNo("object_Handgun02", "tex"), -1);
}
