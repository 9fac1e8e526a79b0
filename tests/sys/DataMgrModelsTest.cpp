// The engine kinds that the model stack registers with the data-bank
// manager: camera ("DCAM") and light ("DLIT") chunks become their motions.
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "DataMgrModels.h"
#include "DvCamera.h"
#include "DvLight.h"
#include "DvModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A chunk of the given tag holding image, 8-byte aligned.
struct ChunkBuffer {
    // 64-bit words give the chunk its 8-byte alignment, which a byte vector would not promise.
    std::vector<PxUint64> words;
    // Two words hold the header and the image is rounded up to whole words: 13 bytes need (13 + 7)
    // / 8 = 2 more.
    ChunkBuffer(PxUint32 tag, const std::vector<Uint8>& image) : words(2 + (image.size() + 7) / 8)
    {
        PxChunk* c = chunk();
        c->SetTag(tag);
        c->SetSize(PxUint32(image.size()));
        c->SetHeadSize(PX_CHUNK_HEADER_SIZE);
        c->SetSystemFlag(0);
        c->SetUserFlag(0);
        std::memcpy(c->GetData(), image.data(), image.size());
    }
    // Points into the vector, so the chunk is valid only while this buffer lives.
    PxChunk* chunk() { return reinterpret_cast<PxChunk*>(words.data()); }
};

class DataMgrModelsTest : public ::testing::Test {
protected:
    // The handler table is process-wide, so TearDown clears kinds 1 to 26 again to keep these
    // makers out of later tests.
    void SetUp() override { DataMgr_RegistModelKinds(); }
    void TearDown() override
    {
        for (PxUint32 kind = 1; kind <= 26; ++kind) DataMgr_RegistKindHandler(kind, nullptr);
    }
    // Built before SetUp and destroyed after TearDown, so it spans the whole test.
    DvModelManagerScope scope_;
};

}  // namespace

TEST_F(DataMgrModelsTest, CameraAndLightChunksBecomeTheirMotions)
{
    const DataKindCreateInfo info = {0, 0, PX_FALSE};
    const DataKindHandler* cam = DataMgr_GetKindHandler(DATA_KIND_DCAM);
    const DataKindHandler* lit = DataMgr_GetKindHandler(DATA_KIND_DLIT);
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(lit, nullptr);

    ChunkBuffer camChunk(PX_TAG('D', 'C', 'A', 'M'), qnMakeSampleCameraMotionFile());
    void* made = cam->Create(camChunk.chunk(), &info);
    // A dynamic_cast cannot start from void*, so the pointer goes through DvContainer first; that
    // relies on Create returning a DvContainer address.
    auto* motion = dynamic_cast<DvCameraMotion*>(static_cast<DvContainer*>(made));
    ASSERT_NE(motion, nullptr);
    EXPECT_TRUE(motion->CheckReady());
    EXPECT_EQ(motion->GetMaxMotionFrame(), 10.0f);
    EXPECT_EQ(cam->IsError(made), PX_FALSE);
    // The object keeps its own copy: the chunk may go.
    std::memset(camChunk.chunk()->GetData(), 0, camChunk.chunk()->GetSize());
    DvCamera camera;
    // Frame 10 is the last one of the motion. Its position is read after the chunk was wiped, so x
    // = 10 can come only from the object's own data.
    motion->SetFrame(10);
    camera.ExecMotion(motion, false);
    EXPECT_FLOAT_EQ(camera.GetPosition()->x, 10.0f);
    cam->Destroy(made);

    ChunkBuffer litChunk(PX_TAG('D', 'L', 'I', 'T'), qnMakeSampleLightMotionFile());
    made = lit->Create(litChunk.chunk(), &info);
    auto* light = dynamic_cast<DvLightMotion*>(static_cast<DvContainer*>(made));
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->CheckReady());
    EXPECT_EQ(light->GetMaxMotionFrame(), 10.0f);
    EXPECT_EQ(lit->IsError(made), PX_FALSE);
    lit->Destroy(made);
    // Gives the object manager some rounds after both Destroy calls, before the scope ends.
    for (int i = 0; i < 3; ++i) _dvObjectManagerServer();
}
