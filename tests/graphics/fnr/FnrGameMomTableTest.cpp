// The game's module table against the registries: every id once, none an
// engine module's, and every game module the start-up registers listed.
#include "FnkMomServer.h"
#include "FnmGeometry.h"
#include "FnmParamRegister.h"
#include "GameMomFixture.h"
#include "fnr/FnrGameMom.h"

#include "../../quillmark/kernel/QmkRuntimeFixture.h"

#include <gtest/gtest.h>

#include <set>

TEST(FnrGameMomTable, EachGameIdIsHeldOnceBesideTheEngineModules)
{
    QmkRuntime runtime{4u << 20};
    std::set<QmUint32> ids;
    for (const FnrGameMomRow& row : kFnrGameMomTable) {
        EXPECT_TRUE(ids.insert(row.id).second) << row.id;
        EXPECT_EQ(std::string(row.tag).size(), 4u) << row.id;
    }
    EXPECT_EQ(ids.size(), 27u);
    EXPECT_EQ(ids.count(10101), 0u);
    EXPECT_EQ(ids.count(10156), 0u);

    FnkMomServer engine;
    ASSERT_TRUE(FnmRegisterParamMomentums(&engine));
    ASSERT_TRUE(FnmAttachGeometryMomentum(&engine));
    for (QmUint32 id : ids) EXPECT_EQ(engine._GetMomentumSetup(id), nullptr) << id << " is an engine module's";
    // The game's modules go in beside them, each accepted.
    EXPECT_TRUE(FnrAttachGameMomentums(&engine));

    // Whatever the game registers is in the table.
    FnkMomServer game;
    ASSERT_TRUE(FnrAttachGameMomentums(&game));
    int registered = 0;
    for (QmUint32 id = 0; id < 820000; ++id) {
        if (!game._GetMomentumSetup(id)) continue;
        ++registered;
        EXPECT_EQ(ids.count(id), 1u) << id;
    }
    EXPECT_EQ(registered, 27);
}

// Each module made by the registry carries its row's tag and draw mark. The
// module waits for a start time far off, so no slot of it runs.
class FnrGameMomInstanceTest : public fnrtest::GameMomEngine {};

TEST_F(FnrGameMomInstanceTest, EachModuleCarriesItsRowsTagAndDrawMark)
{
    for (const FnrGameMomRow& row : kFnrGameMomTable) {
        Play("mom id=" + std::to_string(row.id) + " start=1000.0 end=1001.0\n");
        Frame();
        _fnkMomBase* mom = Mom<_fnkMomBase>();
        ASSERT_NE(mom, nullptr) << row.id;
        const QmUint32 tag = QMK_TAG(row.tag[0], row.tag[1], row.tag[2], row.tag[3]);
        EXPECT_EQ(mom->GetTag(), tag) << row.id << " " << row.name;
        EXPECT_EQ(mom->CheckIsDraw(), row.draws) << row.id << " " << row.name;
    }
}
