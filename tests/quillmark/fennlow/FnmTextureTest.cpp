// Texture modules through a trunk with textures of several surfaces in the
// leaf's list: set lists stepped in time, grid cells, the easy ranges, the
// fixed pick and its control callback, and lists that cannot be shown.
#include "FnmParamTestSupport.h"
#include "FnmTexture.h"
#include "QmkEssence.h"

using namespace fnktest;

namespace {

// A texture resource of n surfaces and no GL names ("FTEX", n in its first word).
class SurfaceTexture : public QmkEssenceTextureBase {
public:
    ~SurfaceTexture() override { m_pTexList = nullptr; }  // no GL textures to release
    QmUint32 GetMatchingId() override { return QMK_TAG('F', 'T', 'E', 'X'); }
    QmUint32 AttachChunkData(QmChunk* chunk) override
    {
        const QmUint32 n = chunk->GetHeadSize() + 4 <= chunk->GetSize() ? *static_cast<QmUint32*>(chunk->GetData()) : 1;
        return AllocList(QmSint32(n)) ? QmkEssenceTextureBase::AttachChunkData(chunk) : 0;
    }
    static QmkEssenceBase* SetUp(QmChunk*) { return new SurfaceTexture(); }
    static QmUint32 GetId() { return QMK_TAG('F', 'T', 'E', 'X'); }
};

class FnmTextureTest : public ParamEngine {
protected:
    FnmTextureTest() { essences->AttachEssence(SurfaceTexture::SetUp, SurfaceTexture::GetId); }
    // Textures of 2, 3 and 1 surfaces as the leaf's list 0, 1, 2.
    void PlayTextures(const std::string& mom)
    {
        std::vector<fbda::Resource> res;
        for (uint8_t n : {2, 3, 1}) res.push_back({fbda::ResourceChunk("FTEX", fbda::Bytes{n, 0, 0, 0}), -1, false});
        const fbda::Bytes pack = fbda::WritePack(res);
        Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=8\nres list=DTX index=0\nres list=DTX index=1\n"
             "res list=DTX index=2\nmomlist id=0\n" + mom, 1.0f, &pack);
    }
    // Texture number (in the leaf's list) and surface shown.
    std::pair<int, int> Shown()
    {
        auto* s = dynamic_cast<ParamSpangle*>(Leaf()->_getSpangle());
        int tex = -1;
        for (int i = 0; i < 3; ++i)
            if (!Attached().empty() && Attached().back() == data->GetResourcePtr(QmUint32(i))) tex = i;
        return {tex, s ? s->surface : -99};
    }
};

}  // namespace

TEST_F(FnmTextureTest, ListAnimationShowsEachSetForItsDurationAndFinishes)
{
    PlayTextures("mom id=255 params=[[2.0,0],[3.0,1]],0\n");
    const int expect[] = {0, 0, 1, 1, 1, 1, 1};
    for (int f = 0; f < 7; ++f) {
        Frame();
        EXPECT_EQ(Shown().first, expect[f]) << f;
    }
    EXPECT_TRUE(Mom<_fnmTextureListAnimation>()->CheckFinish());
}

TEST_F(FnmTextureTest, SurfaceAnimationLoopsAndRefusesASurfaceTheTextureLacks)
{
    PlayTextures("mom id=250 params=[[1.0,1,2],[1.0,0,1]],1,0\n");
    const std::pair<int, int> expect[] = {{1, 2}, {0, 1}, {1, 2}, {0, 1}};
    for (const auto& e : expect) {
        Frame();
        EXPECT_EQ(Shown(), e);
    }
    PlayTextures("mom id=250 params=[[1.0,2,1]],1,0\n");  // texture 2 has one surface
    Frame();
    EXPECT_TRUE(Mom<_fnkMomBase>()->CheckError());
}

TEST_F(FnmTextureTest, PatternAnimationShowsItsGridCell)
{
    PlayTextures("mom id=251 params=[[4.0,1,1,4,2,5]],0,0\n");
    Frame();
    const SpangleCall* uv = LastCall("setuv");
    ASSERT_NE(uv, nullptr);
    EXPECT_FLOAT_EQ(uv->v[0], 0.25f);
    EXPECT_FLOAT_EQ(uv->v[1], 0.5f);
    EXPECT_FLOAT_EQ(uv->v[2], 0.5f);
    EXPECT_FLOAT_EQ(uv->v[3], 1.0f);
    EXPECT_EQ(Shown(), std::make_pair(1, 1));
}

TEST_F(FnmTextureTest, ASetListOfZeroDurationsEndsInError)
{
    PlayTextures("mom id=255 params=[[0.0,0],[0.0,1]],1\n");
    Frame();
    EXPECT_TRUE(Mom<_fnkMomBase>()->CheckError());
    PlayTextures("mom id=255 params=[],1\n");
    Frame();
    EXPECT_TRUE(Mom<_fnkMomBase>()->CheckError());
}

TEST_F(FnmTextureTest, EasyPatternStepsForwardPastTheLastCellAndRestarts)
{
    // 8 cells of a 4 x 2 grid, from 6 on to 1 (order 1), one frame a cell.
    for (int loop : {1, 0}) {
        PlayTextures("mom id=254 params=1.0,4,2,0,0,6,1," + std::to_string(loop) + ",0,0\n");
        std::vector<int> cells;
        for (int f = 0; f < 6; ++f) {
            Frame();
            cells.push_back(Mom<_fnmTexturePatternAnimationEasy>()->m_nPattern);
        }
        if (loop) {
            EXPECT_EQ(cells, (std::vector<int>{6, 7, 0, 1, 6, 7}));
        } else {
            EXPECT_EQ(cells, (std::vector<int>{6, 7, 0, 1, 1, 1}));
            EXPECT_TRUE(Mom<_fnkMomBase>()->CheckFinish());
        }
    }
    PlayTextures("mom id=254 params=1.0,4,2,0,0,3,3,1,0,1\n");  // one cell, random start
    for (int f = 0; f < 3; ++f) Frame();
    EXPECT_EQ(Mom<_fnmTexturePatternAnimationEasy>()->m_nPattern, 3);
    for (const char* bad : {"mom id=254 params=1.0,4,2,0,0,3,1,1,7,0\n", "mom id=254 params=1.0,4,2,0,0,3,9,1,0,0\n",
                            "mom id=254 params=0.0,4,2,0,0,3,1,1,0,0\n", "mom id=254 params=1.0,4,2,0,5,3,1,1,0,0\n"}) {
        PlayTextures(bad);
        Frame();
        EXPECT_TRUE(Mom<_fnkMomBase>()->CheckError()) << bad;
    }
}

TEST_F(FnmTextureTest, EasySurfacesWalkThroughTexturesAndTheirSurfaces)
{
    PlayTextures("mom id=253 params=1.0,0,1,1,1,1,0\n");
    const std::pair<int, int> expect[] = {{0, 1}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& e : expect) {
        Frame();
        EXPECT_EQ(Shown(), e);
    }
}

TEST_F(FnmTextureTest, TextureSetPicksOnceAndItsCallbackFallsBack)
{
    PlayTextures("mom id=256 switch=4 params=1,0,2,0\n");
    Frame();
    EXPECT_EQ(Shown(), std::make_pair(1, 2));
    trunk->SetMomentumControlId(0, 4, 9, 1);  // no texture 9: texture 0
    Frame();
    EXPECT_EQ(Shown(), std::make_pair(0, 1));
    trunk->SetMomentumControlId(0, 4, 2, 5);  // texture 2 has no surface 5
    Frame();
    EXPECT_EQ(Shown(), std::make_pair(2, -1));
    PlayTextures("mom id=256 params=1,0,3,0\n");  // texture 1 has no surface 3
    Frame();
    EXPECT_TRUE(Mom<_fnkMomBase>()->CheckError());
}

// Set lists whose durations are negative or far shorter than a frame: each
// frame returns, a cycle of no time is an error, and a cycle of tiny sets is
// wrapped to a point inside one of them.
TEST_F(FnmTextureTest, SetListsOfNoTimeOrTinyTimeReturnEveryFrame)
{
    struct Case {
        const char* mom;
        bool        error;
        float       dur[2];  // of sets 0 and 1 when they run
    } cases[] = {
        {"mom id=255 params=[[-1.0,0]],1\n", true, {}},
        {"mom id=250 params=[[-0.5,0,0],[-0.5,1,1]],1,0\n", true, {}},
        {"mom id=251 params=[[-1.0,0,0,2,2,1]],1,0\n", true, {}},
        {"mom id=255 params=[[1.0e-9,0],[1.0e-9,1]],1\n", false, {1.0e-9f, 1.0e-9f}},
        {"mom id=250 params=[[1.0e-7,0,1],[2.0e-7,1,2]],1,0\n", false, {1.0e-7f, 2.0e-7f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mom);
        PlayTextures(c.mom);
        for (int f = 0; f < 4; ++f) Frame();
        auto* m = Mom<_fnmTextureSurfaceAnimation>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->CheckError() != 0, c.error);
        EXPECT_FALSE(m->CheckFinish());
        if (!c.error) {
            // Inside the set now shown: some of it left, no more than all of it.
            ASSERT_LT(m->m_uSetNum, 2u);
            EXPECT_GT(m->m_fCount, 0.0f);
            EXPECT_LE(m->m_fCount, c.dur[m->m_uSetNum]);
        }
    }
}

// A set of negative duration is passed as no time between timed ones, and a
// frame of many whole cycles lands where the remainder puts it.
TEST_F(FnmTextureTest, ANegativeSetIsPassedAndWholeCyclesComeOffAtOnce)
{
    PlayTextures("mom id=255 params=[[1.0,0],[-1.0,1],[2.0,2]],1\n");
    std::vector<int> shown;
    for (int f = 0; f < 7; ++f) {
        Frame();
        shown.push_back(Shown().first);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 2, 2, 0, 2, 2, 0}));
    // A frame of 3,000,001 (consumed in the frame after it): a million
    // cycles of 3 come off at once and the 1 left lands in set 2.
    Frame(3000001.0f);
    Frame();
    EXPECT_FALSE(Mom<_fnkMomBase>()->CheckError());
    EXPECT_EQ(Shown().first, 2);
}

// A looping easy pattern of cells far shorter than a frame, given a frame of
// thousands: whole runs come off at once and the frame returns inside the run.
TEST_F(FnmTextureTest, EasyPatternTakesWholeRunsOfTinyCellsAtOnce)
{
    PlayTextures("mom id=254 params=0.0001,4,2,0,0,6,1,1,0,0\n");   // cells 6, 7, 0, 1 of 0.0002 frames
    Frame();
    Frame(5000.0f);
    auto* m = Mom<_fnmTexturePatternAnimationEasy>();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->CheckError());
    EXPECT_FALSE(m->CheckFinish());
    EXPECT_TRUE(m->m_nPattern == 6 || m->m_nPattern == 7 || m->m_nPattern == 0 || m->m_nPattern == 1) << m->m_nPattern;
    EXPECT_GT(m->m_fCount, 0.0f);
    EXPECT_LE(m->m_fCount, 0.0002f);
}

// The easy forms need a step time of at least 0.0001 frames: a time that is
// no number (the words 0x7FC00000 and 0xFFC00000), or one too short, puts
// them in error before they set a surface.
TEST_F(FnmTextureTest, EasyFormsRefuseAStepTimeThatIsNoNumber)
{
    for (const char* bad : {"mom id=254 params=0x7FC00000,4,2,0,0,6,1,1,0,0\n",
                            "mom id=254 params=0xFFC00000,4,2,0,0,6,1,1,0,0\n",
                            "mom id=254 params=0.00005,4,2,0,0,6,1,1,0,0\n", "mom id=253 params=0x7FC00000,0,1,1,1,1,0\n",
                            "mom id=253 params=0xFFC00000,0,1,1,1,1,0\n", "mom id=253 params=0.00005,0,1,1,1,1,0\n"}) {
        SCOPED_TRACE(bad);
        PlayTextures(bad);
        Frame();
        ASSERT_NE(Mom<_fnkMomBase>(), nullptr);
        EXPECT_TRUE(Mom<_fnkMomBase>()->CheckError());
        EXPECT_EQ(Shown().second, -1) << "no surface set";
    }
    PlayTextures("mom id=253 params=0x7F800000,0,1,1,1,1,0\n");   // a step that never ends is a time
    Frame();
    EXPECT_FALSE(Mom<_fnkMomBase>()->CheckError());
    EXPECT_EQ(Shown(), std::make_pair(0, 1));
}

// A frame time that is no number would stay in the easy forms' count for
// good, and an endless one would walk a looping run for ever: both end in
// error, as for the set lists. A run that does not loop walks to its end.
TEST_F(FnmTextureTest, EasyFormsEndInErrorOnAFrameTimeThatIsNoNumberOrEndless)
{
    const struct {
        const char* mom;
        float       rate;
        bool        error, finish;
    } cases[] = {
        {"mom id=254 params=1.0,4,2,0,0,1,6,1,0,0\n", INFINITY, true, false},
        {"mom id=254 params=1.0,4,2,0,0,6,1,1,0,0\n", INFINITY, true, false},
        {"mom id=254 params=1.0,4,2,0,0,6,1,1,1,0\n", INFINITY, true, false},
        {"mom id=254 params=1.0,4,2,0,0,1,6,1,0,0\n", NAN, true, false},
        {"mom id=253 params=1.0,0,1,1,1,1,0\n", NAN, true, false},
        {"mom id=254 params=1.0,4,2,0,0,1,6,0,0,0\n", INFINITY, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mom) + " at " + std::to_string(c.rate));
        PlayTextures(c.mom);
        Frame();
        Frame(c.rate);
        Frame();
        Frame();
        auto* m = Mom<_fnkMomBase>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->CheckError() != 0, c.error);
        EXPECT_EQ(m->CheckFinish() != 0, c.finish);
    }
}
