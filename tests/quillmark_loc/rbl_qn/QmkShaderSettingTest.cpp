// Model shader settings: the fragment-lighting word and the registration table.
#include "QmkShaderSetting.h"
#include "Node/qnObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The settings are global to the program, so the destructor puts the defaults back after each
// test. The first checks of both tests below rely on finding them.
class QmkShaderSettingTest : public testing::Test {
protected:
    ~QmkShaderSettingTest() override
    {
        QmkFragLightInit();
        QmkSetShaderRegistDrawObj(DefaultQmkShaderRegistDrawObjTbl);
        QmkSetBuildShaderSynchMode(0);
    }
};

}  // namespace

TEST_F(QmkShaderSettingTest, FragmentLightWordAndParallelLightCount)
{
    EXPECT_EQ(QmkFragLightGet(), 0x10000u);
    EXPECT_EQ(QmkFragParaLightGet(), 1);
    QmkFragParaLightSet(2);
    EXPECT_EQ(QmkFragParaLightGet(), 2);
    // The count is held to 0 to 3 and kept in bits 16 and 17: 7 becomes 3, or 0x30000. Below, -1
    // becomes 0 and clears just those two bits, turning 0xF0000 into 0xC0000.
    EXPECT_EQ(QmkFragParaLightSet(7), 0x30000u);
    QmkFragLightSet(0xF0000);
    EXPECT_EQ(QmkFragParaLightSet(-1), 0xC0000u);
    QmkFragLightSet(0xF0000);
    EXPECT_EQ(QmkFragLightSetSub(0x30000), 0xC0000u);
    EXPECT_EQ(QmkFragLightSetAdd(0x1), 0xC0001u);
    EXPECT_EQ(QmkFragParaLightInit(), 0x10000u);
}

TEST_F(QmkShaderSettingTest, RegistrationTableOfAtMost512Words)
{
    EXPECT_EQ(QmkGetShaderRegistDrawObj(), DefaultQmkShaderRegistDrawObjTbl);
    EXPECT_EQ(DefaultQmkShaderRegistDrawObjTbl[1], 0x200010000ull);
    // One vector serves both sides of the limit: from its start it has 513 words before the end
    // mark, and from the second word 512.
    std::vector<QmUint64> table(513, 0x10000);
    table.push_back(QMK_SHADER_REGIST_DRAWOBJ_END);
    EXPECT_EQ(QmkSetShaderRegistDrawObj(table.data()), 0u);  // 513 words
    EXPECT_EQ(QmkGetShaderRegistDrawObj(), DefaultQmkShaderRegistDrawObjTbl);
    EXPECT_EQ(QmkSetShaderRegistDrawObj(table.data() + 1), 1u);  // 512 words
    // The getter returns the caller's own pointer, so the table is not copied and must live as
    // long as it is in use.
    EXPECT_EQ(QmkGetShaderRegistDrawObj(), table.data() + 1);
    EXPECT_EQ(QmkSetShaderRegistDrawObj(nullptr), 0u);
    QmkSetBuildShaderSynchMode(1);
    EXPECT_EQ(QmkGetBuildShaderSynchMode(), 1u);
}

TEST_F(QmkShaderSettingTest, AnEmptyTableOrNoObjectRegistersNothing)
{
    const QmUint64 empty[] = {QMK_SHADER_REGIST_DRAWOBJ_END};
    // A table holding nothing but the end mark is accepted; it is the registration that then
    // answers -1.
    ASSERT_EQ(QmkSetShaderRegistDrawObj(empty), 1u);
    QNS_OBJECT obj = {};
    EXPECT_EQ(QmkRegistObjectShaderProfilesGL(&obj), -1);
    EXPECT_EQ(QmkRegistObjectShaderProfilesGL(nullptr), -1);
}
