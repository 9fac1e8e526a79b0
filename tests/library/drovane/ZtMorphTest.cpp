// Shape and morph handles: image checks, the records they keep, blend rates
// and the moves that are not provided.
#include "Node/qnBinChunk.h"
#include "Node/qnMotion.h"
#include "ZtMorph.h"
#include "ZtTestSupport.h"
#include "qnBinFileWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// An image copy at a 16-byte boundary plus shift bytes.
struct Image {
    Image(const std::vector<Uint8>& b, size_t shift) : size(Uint32(b.size()))
    {
        mem.reset(static_cast<Uint8*>(std::aligned_alloc(16, (b.size() + shift + 15) / 16 * 16)));
        data = mem.get() + shift;
        std::memcpy(data, b.data(), b.size());
    }
    ~Image() { qnBinReleaseImage(data); }
    struct Free {
        void operator()(Uint8* p) const { std::free(p); }
    };
    std::unique_ptr<Uint8, Free> mem;
    Uint8* data;
    Uint32 size;
};

std::vector<ZtErrno> s_reports;

class ZtMorphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZtInitNotify();
        _dvInitNotify();
        ZtSetErrorTrapLevel(ZT_ERRORLEVEL_MAX);
        DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
        s_reports.clear();
        ZtSetErrorCallback([](ZtErrorLevel, ZtErrno n) { s_reports.push_back(n); });
    }
    void TearDown() override
    {
        ZtInitNotify();
        _dvInitNotify();
    }
};

}  // namespace

TEST_F(ZtMorphTest, ShapeHandleTakesTheTargetListOfAGoodImage)
{
    Image good(qnMakeSampleBinFile({"QHMT"}), 0);
    ZtShapeHandle h{};
    ASSERT_EQ(ZtmCreateShapeHandle(&h, good.data, good.size), 1u);
    ASSERT_NE(h.shape, nullptr);
    EXPECT_GT(h.shape->nMorphTarget, 0);
    QNS_MORPHTARGETLIST* kept = h.shape;
    std::vector<Uint8> other = qnMakeSampleBinFile({"QHMT"});
    other[0] = 'X';
    Image bad(other, 0);
    EXPECT_EQ(ZtmCreateShapeHandle(&h, bad.data, bad.size), 0u);
    EXPECT_EQ(h.shape, kept);
#if PX_DEBUG
    Image shifted(qnMakeSampleBinFile({"QHMT"}), 8);
    EXPECT_EQ(ZtmCreateShapeHandle(&h, shifted.data, shifted.size), 0u);
    EXPECT_EQ(h.shape, kept);
    EXPECT_EQ(s_reports, (std::vector<ZtErrno>{ZT_ERRNO_BAD_SHAPE_DATA, ZT_ERRNO_BAD_DATA_ALIGN}));
#else
    EXPECT_EQ(s_reports, (std::vector<ZtErrno>{ZT_ERRNO_BAD_SHAPE_DATA}));
#endif
    ZtmDestroyShapeHandle(&h);
    EXPECT_EQ(h.shape, nullptr);
}

TEST_F(ZtMorphTest, MorphChunkHandleKeepsTheMotion)
{
    Image good(qnMakeSampleBinFile({"QHMM"}), 0);
    ZtMorphHandle h;
    ASSERT_EQ(ZtmCreateMorphHandle(&h), 1u);
    EXPECT_EQ(h.ratemax, 0);
    EXPECT_EQ(h.rate, nullptr);
    ASSERT_EQ(ZtmCreateMorphChunkHandle(&h, good.data, good.size), 1u);
    ASSERT_NE(h.motion, nullptr);
    EXPECT_EQ(ZtmGetMaxMorphMotionFrame(&h), 10.0f);
    std::vector<Uint8> other = qnMakeSampleBinFile({"QHMM"});
    std::memcpy(other.data(), "QHOB", 4);
    Image bad(other, 0);
    EXPECT_EQ(ZtmCreateMorphChunkHandle(&h, bad.data, bad.size), 0u);
    EXPECT_EQ(s_reports, (std::vector<ZtErrno>{ZT_ERRNO_BAD_MORPH_DATA}));
}

// A "QHIF" image is taken only when its first record is of the handle's
// kind: any other record would be read as a target list or a motion.
TEST_F(ZtMorphTest, HandlesRefuseAnImageWhoseFirstRecordIsOfAnotherKind)
{
    struct Case {
        std::vector<const char*> tags;
        bool shape, motion;   // taken by the shape handle, by the morph handle
    } cases[] = {
        {{"QHMT"}, true, false},         {{"QHMM"}, false, true},  {{"QHMO"}, false, true},
        {{"QHOB", "QHMT"}, false, false}, {{"QHTL", "QHMM"}, false, false},
    };
    QNS_MORPHTARGETLIST kept{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tags[0]);
        Image image(qnMakeSampleBinFile(c.tags), 0);
        s_reports.clear();
        ZtShapeHandle shape{&kept};
        EXPECT_EQ(ZtmCreateShapeHandle(&shape, image.data, image.size), c.shape ? 1u : 0u);
        EXPECT_EQ(shape.shape == &kept, !c.shape);
        ZtMorphHandle morph{};
        EXPECT_EQ(ZtmCreateMorphChunkHandle(&morph, image.data, image.size), c.motion ? 1u : 0u);
        EXPECT_EQ(morph.motion != nullptr, c.motion);
        std::vector<ZtErrno> want;
        if (!c.shape) want.push_back(ZT_ERRNO_BAD_SHAPE_DATA);
        if (!c.motion) want.push_back(ZT_ERRNO_BAD_MORPH_DATA);
        EXPECT_EQ(s_reports, want);
    }
}

TEST_F(ZtMorphTest, BlendRatesReturnThePreviousRate)
{
    ZtFloat32 rates[3] = {0.1f, 0.2f, 0.3f};
    ZtMorphHandle h{};
    h.rate = rates;
    h.ratemax = 3;
    EXPECT_EQ(ZtmSetMorphBlendRate(&h, ZT_MORPH_POSITION, 2, 0.5f), 0.3f);
    EXPECT_EQ(rates[2], 0.5f);
    EXPECT_EQ(ZtmGetMorphBlendRate(&h, ZT_MORPH_UV3, 2), 0.5f);
    EXPECT_EQ(rates[1], 0.2f);
}

TEST_F(ZtMorphTest, MovesAreNotProvidedAndKeepTheHandle)
{
    QNS_MORPHTARGETLIST list{};
    ZtShapeHandle h{&list};
    EXPECT_EQ(ZtmMoveShapeChunk(&h, nullptr, nullptr), 1u);
    EXPECT_EQ(h.shape, &list);
    ZtMorphHandle m{};
    EXPECT_EQ(ZtmMoveMorphChunk(&m, nullptr, nullptr), 1u);
}

#if PX_DEBUG
TEST_F(ZtMorphTest, BadRateArgumentsStopTheDebugProgram)
{
    ZtFloat32 rates[9] = {};
    ZtMorphHandle h{};
    h.rate = rates;
    h.ratemax = 9;
    EXPECT_EXIT(ZtmSetMorphBlendRate(&h, ZT_MORPH_NORMAL, 9, 1.0f), testing::KilledBySignal(SIGTRAP), "");
    EXPECT_EXIT(ZtmGetMorphBlendRate(&h, ZtMorphType(7), 0), testing::KilledBySignal(SIGTRAP), "");
    EXPECT_EXIT(ZtmGetMaxMorphMotionFrame(&h), testing::KilledBySignal(SIGTRAP), "");
    // An index past the handle's own rates.
    h.ratemax = 3;
    EXPECT_EXIT(ZtmSetMorphBlendRate(&h, ZT_MORPH_POSITION, 3, 1.0f), testing::KilledBySignal(SIGTRAP), "");
    EXPECT_EXIT(ZtmGetMorphBlendRate(&h, ZT_MORPH_POSITION, 3), testing::KilledBySignal(SIGTRAP), "");
}
#else
TEST_F(ZtMorphTest, RateIndexPastTheHandlesRatesIsRefused)
{
    ZtFloat32 rates[4] = {0.1f, 0.2f, 0.3f, 0.4f};   // the last one is not the handle's
    ZtMorphHandle h{};
    h.rate = rates;
    h.ratemax = 3;
    EXPECT_EQ(ZtmSetMorphBlendRate(&h, ZT_MORPH_POSITION, 3, 0.5f), 0.0f);
    EXPECT_EQ(rates[3], 0.4f);
    EXPECT_EQ(ZtmGetMorphBlendRate(&h, ZT_MORPH_POSITION, 3), 0.0f);
    ZtMorphHandle empty{};
    EXPECT_EQ(ZtmSetMorphBlendRate(&empty, ZT_MORPH_POSITION, 0, 0.5f), 0.0f);
    EXPECT_EQ(s_reports, (std::vector<ZtErrno>(3, ZT_ERRNO_BAD_ARGUMENT)));
}
#endif
