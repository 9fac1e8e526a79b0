// The parallel light module (371) through a trunk: the category-4 light from
// the module matrix below 98, and from 98 on the force-light element with
// its draw class, sort depth, the model handed to it and the sort manager it
// joins each frame, which reads the character lights when drawn.
#include "fnr/FnrParallelLightMom.h"
#include "GameMomFixture.h"
#include "LightMgr.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkSortManager.h"

#include <cmath>

using namespace fnrtest;

namespace {

// Counts what is attached to it and forgets it.
class CountingSort : public QmkSpangleSortManager {
public:
    explicit CountingSort(QmSint32 n) : QmkSpangleSortManager(n) {}
    QmUint32 AttachSpangle(QmkSpangleBase* s) override
    {
        last = s;
        ++count;
        return 1;
    }
    QmkSpangleBase* last = nullptr;
    int             count = 0;
};

class FnrParallelLightMomTest : public GameMomEngine {
protected:
    // A renderable server with a counting sort manager in place of the fixture's.
    CountingSort* UseCountingSort()
    {
        EXPECT_EQ(QmkSetSpangleSortManagerMaker([](QmSint32 n) -> QmkSpangleSortManager* { return new CountingSort(n); }), 1u);
        QmkEraseDefaultSpangleServer();
        delete spangles;
        spangles = new QmkSpangleServer(16);
        QmkEraseSpangleSortManagerMaker();
        spangles->AttachSpangle(fnktest::ParamSpangle::SetUp, fnktest::ParamSpangle::GetId<8>);
        QmkSetDefaultSpangleServer(spangles);
        return static_cast<CountingSort*>(spangles->GetSortManager());
    }
};

}  // namespace

TEST_F(FnrParallelLightMomTest, BelowNinetyEightALightOfCategoryFourEachFrame)
{
    Play("mom id=200 params=0.25,0.5,0.75,1.0,0,0\nmom id=0 params=0.0,-1.0,0.5,0,0\n"
         "mom id=700 params=[[0]],3.0\nmom id=371 params=5,2.0\n");
    for (int f = 0; f < 2; ++f) {
        Step();
        const auto c = Calls("Parallel");
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(c[0].v[0], float(LIGHT_SCENE_ETC));
        EXPECT_EQ(c[0].v[1], 5.0f);
        EXPECT_FLOAT_EQ(c[0].v[3], Spangle()->GetMaterialColorG());
        EXPECT_FLOAT_EQ(c[0].v[6], -1.0f);
        EXPECT_FLOAT_EQ(c[0].v[7], 0.5f);
        EXPECT_EQ(std::vector<float>(c[0].v.begin() + 8, c[0].v.end()), (std::vector<float>{0.0f, -1.0f, -1.0f}));
    }
}

TEST_F(FnrParallelLightMomTest, ForceLightModeNeverTouchesCategoryFourAndSortsFirstInItsClass)
{
    CountingSort* sort = UseCountingSort();
    ASSERT_NE(sort, nullptr);
    struct Row {
        int   mode;
        int   drawType;
        float depth;
    };
    for (const Row& r : {Row{98, 4, 0.0f}, Row{99, 8, 100000.0f}, Row{120, 4, 0.0f}}) {
        SCOPED_TRACE(r.mode);
        sort->count = 0;
        Play("mom id=371 params=" + std::to_string(r.mode) + ",1.0\n");
        Step();
        Step();
        EXPECT_TRUE(Calls("Parallel").empty());
        auto* m = Mom<_app_fnmParallelLightDirect>();
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->m_spangl, nullptr);
        EXPECT_EQ(m->m_spangl->m_srawtype, r.drawType);
        EXPECT_EQ(m->m_spangl->GetDrawActionType(), QmkDrawActionType(r.drawType));
        EXPECT_EQ(m->m_spangl->GetZDistanceToCamera(QmkEnvGet()->GetCamera()), r.depth);
        EXPECT_EQ(m->m_spangl->GetZDistanceToCamera(nullptr), 0.0f);
        EXPECT_EQ(sort->count, 2);   // attached again every frame
        EXPECT_EQ(sort->last, m->m_spangl);
        // It takes the leaf's place and sort group, and sorts just past or
        // before the leaf's own distance.
        Spangle()->SetSortGroup(7);
        Step();
        EXPECT_EQ(m->m_spangl->GetSortGroup(), 7u);
        QmkCamera* cam = QmkEnvGet()->GetCamera();
        QmVector eye, at;
        cam->GetPosition(&eye);
        QmkMatrixGetTranslate(&at, Spangle()->GetMatrixPtr());
        const float d = std::sqrt((at.x - eye.x) * (at.x - eye.x) + (at.y - eye.y) * (at.y - eye.y) +
                                  (at.z - eye.z) * (at.z - eye.z));
        ASSERT_GT(d, 1.0f);
        EXPECT_FLOAT_EQ(m->m_spangl->GetDistanceToCamera(cam), r.drawType == 8 ? d + 0.001f : d - 0.001f);
        EXPECT_EQ(m->m_spangl->GetDistanceToCamera(nullptr), 0.0f);
    }
}

TEST_F(FnrParallelLightMomTest, TheElementReadsTheCharacterLightsOnlyWhenTheAmbientComes)
{
    QmkSpangleForceLight element;
    Running()[FNR_MGR_LIGHT] = false;
    element.ServerDraw(0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"GetAmbient"}));
    EXPECT_EQ(Calls("GetAmbient")[0].v[0], float(LIGHT_SCENE_CHARA));
}
