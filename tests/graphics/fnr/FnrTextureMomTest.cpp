// The texture copy (810004) and texture swap (810003) modules through a
// trunk: the copy element joining the sort order every frame with the leaf's
// matrix and sort group, its depth and draw class by timing, the projection
// of a leaf to the screen, and no copy without a buffer; the swap attaching a
// copy of the leaf's list with one entry from the buffer, leaving the leaf's
// list alone, waiting for a late buffer and restoring the leaf's resource at
// the window's end. The GL copy itself: tests/graphics/fnr_gl.
#include "fnr/FnrTextureCopyMom.h"
#include "fnr/FnrTextureSwapMom.h"
#include "GameMomFixture.h"
#include "Math/qnMath.h"
#include "QmkDataTransfer.h"
#include "QmkSortManager.h"

#include <algorithm>
#include <cstring>

using namespace fnktest;
using namespace fnrtest;

namespace {

// Keeps what is attached to it and forgets it.
class CopySortRecorder : public QmkSpangleSortManager {
public:
    explicit CopySortRecorder(QmSint32 n) : QmkSpangleSortManager(n) {}
    QmUint32 AttachSpangle(QmkSpangleBase* s) override
    {
        last = s;
        ++count;
        return 1;
    }
    QmkSpangleBase* last = nullptr;
    int             count = 0;
};

// A renderable at a known depth in a known sort group.
class DepthSpangle : public QmkSpangleBase {
public:
    QmUint32  AttachResource(QmkEssenceBase*) override { return 1; }
    QmFloat32 GetZDistanceToCamera(QmkCamera*) override { return 10.0f; }
};

// A texture resource ("FTEX") of three GL names 11, 12, 13, made without GL.
class ListTexture : public QmkEssenceTextureBase {
public:
    ~ListTexture() override { m_pTexList = nullptr; }
    QmUint32 GetMatchingId() override { return QMK_TAG('F', 'T', 'E', 'X'); }
    QmUint32 AttachChunkData(QmChunk* chunk) override
    {
        if (!AllocList(3)) return 0;
        m_pTexList->nTex = 3;
        for (int i = 0; i < 3; ++i) m_pTexList->pTexInfoList[i].TexName = Uint32(11 + i);
        m_pTexSizeW[1] = 64;
        return QmkEssenceTextureBase::AttachChunkData(chunk);
    }
    static QmkEssenceBase* SetUp(QmChunk*) { return new ListTexture(); }
    static QmUint32 GetId() { return QMK_TAG('F', 'T', 'E', 'X'); }
};

constexpr QmSint32 kBuffer = 77;

class FnrTextureMomTest : public GameMomEngine {
protected:
    FnrTextureMomTest()
    {
        essences->AttachEssence(ListTexture::SetUp, ListTexture::GetId);
        buffer_.nTex = 1;
        buffer_.pTexInfoList = &bufferTex_;
        bufferTex_.TexName = 99;
        bufferTex_.GlobalIndex = 5;
    }
    ~FnrTextureMomTest() override { QmkBufferManagerDetach(kBuffer); }
    CopySortRecorder* UseRecordingSort()
    {
        EXPECT_EQ(QmkSetSpangleSortManagerMaker([](QmSint32 n) -> QmkSpangleSortManager* { return new CopySortRecorder(n); }),
                  1u);
        QmkEraseDefaultSpangleServer();
        delete spangles;
        spangles = new QmkSpangleServer(16);
        QmkEraseSpangleSortManagerMaker();
        spangles->AttachSpangle(ParamSpangle::SetUp, ParamSpangle::GetId<8>);
        QmkSetDefaultSpangleServer(spangles);
        return static_cast<CopySortRecorder*>(spangles->GetSortManager());
    }
    // A model leaf whose texture 0 is a three-entry list.
    void PlayTextured(const std::string& moms)
    {
        const fbda::Bytes pack = fbda::WritePack({{fbda::ResourceChunk("FTEX", fbda::Bytes(4)), -1, false}});
        Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=0\nres list=DTX index=0\nmomlist id=0\n" + moms, 1.0f,
             &pack);
    }
    void AttachBuffer() { QmkBufferManagerAttach(&buffer_, kBuffer, 1); }
    // Attachments of a swap copy, and of `r`, since the list was cleared.
    static long Swaps()
    {
        return std::count_if(Attached().begin(), Attached().end(),
                             [](QmkEssenceBase* r) { return dynamic_cast<QmkEssenceTextureSwap*>(r) != nullptr; });
    }
    static long Count(QmkEssenceBase* r) { return std::count(Attached().begin(), Attached().end(), r); }
    QNS_TEXLIST buffer_{};
    QNS_TEXINFO bufferTex_{};
};

}  // namespace

TEST_F(FnrTextureMomTest, TheCopyElementJoinsTheSortOrderEachFrameWithTheLeafsMatrixAndGroup)
{
    CopySortRecorder* sort = UseRecordingSort();
    QmkEnvGet()->SetScreenSize(320, 240);
    Play("mom id=0 params=1.0,2.0,3.0,0,0\nmom id=810004 params=77,0,0.0,5,0.0\n");
    Step();
    Step();
    auto* m = Mom<_fnmTextureCopy>(1);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->m_spangl_copy_tex, nullptr);
    ASSERT_NE(Spangle(), nullptr);
    QmkSpangleCopyTexture* e = m->m_spangl_copy_tex;
    EXPECT_EQ(m->GetTag(), QMK_TAG('T', 'R', 'S', 'R'));
    EXPECT_EQ(sort->count, 2);
    EXPECT_EQ(sort->last, e);
    EXPECT_EQ(e->m_pLeafSpangle, Spangle());
    EXPECT_EQ(std::memcmp(e->GetMatrixPtr(), Spangle()->GetMatrixPtr(), sizeof(QmMatrix)), 0);
    EXPECT_EQ(e->m_buffer_index, kBuffer);
    EXPECT_EQ(e->m_copy_timing, 5);
    EXPECT_EQ(e->m_frame_buffer_size_w, 320);
    EXPECT_EQ(e->m_frame_buffer_size_h, 240);
    // No buffer under the index: the draw copies nothing (and touches no GL).
    e->ServerDraw(0);
}

TEST_F(FnrTextureMomTest, TimingGivesTheDepthAndDrawClass)
{
    struct Row {
        int   timing;
        float depth;
        int   action;
        float alpha;
    };
    const Row rows[] = {{0, 10.01f, 8, 0.99f}, {1, 9.99f, 8, 0.99f}, {2, 9.99f, 4, 1.0f},     {3, 10.01f, 4, 1.0f},
                        {4, 0.01f, 8, 0.99f},  {5, 999999.0f, 4, 1.0f}, {6, 12.5f, 8, 0.99f}, {7, 12.5f, 4, 1.0f},
                        {9, 10.0f, 8, 0.5f}};
    QmkCamera* cam = QmkEnvGet()->GetCamera();
    DepthSpangle leaf;
    leaf.SetSortGroup(3);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.timing);
        QmkSpangleCopyTexture e;
        QmColorReal half;
        half.SetRGBA(1.0f, 1.0f, 1.0f, 0.5f);
        e.SetMaterialColor(half);
        e.SetCopyParam(0, 0, 0.0f, r.timing, 2.5f, 64, 64);
        e.SetLeafSpangle(&leaf);
        EXPECT_FLOAT_EQ(e.GetZDistanceToCamera(cam), r.depth);
        EXPECT_EQ(e.GetDrawActionType(), r.action);
        EXPECT_FLOAT_EQ(e.GetMaterialColor()->_a, r.alpha);
        EXPECT_EQ(e.GetSortGroup(), 3u);
        EXPECT_EQ(e.GetZDistanceToCamera(nullptr), 0.0f);
    }
}

TEST_F(FnrTextureMomTest, WithoutALeafTheDepthIsTheElementsOwnInFrontOfTheCamera)
{
    Camera(QmVector(0.0f, 0.0f, 10.0f), QmVector(0.0f, 0.0f, 0.0f));
    QmkSpangleCopyTexture e;
    e.SetCopyParam(0, 0, 0.0f, 8, 0.0f, 64, 64);
    QmMatrix at;
    QmkMatrixUnit(&at);
    at.m[14] = -4.0f;
    e.SetMatrix(&at);
    EXPECT_NEAR(e.GetZDistanceToCamera(QmkEnvGet()->GetCamera()), 14.0f, 1e-4f);
    EXPECT_NEAR(e.GetDistanceToCamera(QmkEnvGet()->GetCamera()), 14.0f, 1e-4f);
    at.m[14] = 20.0f;   // behind the camera
    e.SetMatrix(&at);
    EXPECT_EQ(e.GetZDistanceToCamera(QmkEnvGet()->GetCamera()), 0.0f);
}

TEST_F(FnrTextureMomTest, ALeafProjectsToTheScreenAndACubeAcrossTheCameraPlaneCoversIt)
{
    QmkEnv* env = QmkEnvGet();
    env->SetScreenSize(640, 480);
    QNS_MATRIX44 proj;
    qnMakePerspectiveMatrix(&proj, 0x2000, 640.0f / 480.0f, 1.0f, 1000.0f);
    env->SetProjectionMatrix(reinterpret_cast<const QmMatrix*>(&proj));
    Camera(QmVector(0.0f, 0.0f, 10.0f), QmVector(0.0f, 0.0f, 0.0f));
    env->GetCamera()->SetUpVector(0, 1, 0);
    QmMatrix m;
    QmkMatrixUnit(&m);
    float x = 0, y = 0, sx = 0, sy = 0;
    ASSERT_EQ(QmkSpangleCopyTexture::CalcProjection(&m, &x, &y, &sx, &sy), 1);
    EXPECT_NEAR(x, 320.0f, 1e-3f);
    EXPECT_NEAR(y, 240.0f, 1e-3f);
    EXPECT_GT(sx, 0.0f);
    EXPECT_LT(sx, 320.0f);
    m.m[12] = 1.0f;   // to the right
    ASSERT_EQ(QmkSpangleCopyTexture::CalcProjection(&m, &x, &y, nullptr, nullptr), 1);
    EXPECT_GT(x, 320.0f);
    m.m[12] = 0.0f;
    m.m[14] = 30.0f;   // behind
    EXPECT_EQ(QmkSpangleCopyTexture::CalcProjection(&m, &x, &y, nullptr, nullptr), 0);
    m.m[14] = 9.5f;    // the unit cube reaches behind the eye
    ASSERT_EQ(QmkSpangleCopyTexture::CalcProjection(&m, &x, &y, &sx, &sy), 1);
    EXPECT_EQ(sx, 1000000.0f);
    EXPECT_EQ(sy, 1000000.0f);
    m.m[14] = 10.0f;   // on the eye: projects nowhere
    EXPECT_EQ(QmkSpangleCopyTexture::CalcProjection(&m, &x, &y, &sx, &sy), 0);
}

TEST_F(FnrTextureMomTest, TheSwapAttachesACopyWithTheBuffersTextureAndLeavesTheLeafsListAlone)
{
    AttachBuffer();
    PlayTextured("mom id=810003 start=0.0 end=3.0 params=0,0,1,77\n");
    Attached().clear();
    Step();
    auto* m = Mom<_fnmTextureSwap>();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->m_set_texture_list, nullptr);
    QmkEssenceBase* own = data->GetResourcePtr(0);
    ASSERT_EQ(m->m_backup_texture_list, own);
    ASSERT_EQ(Swaps(), 1);
    EXPECT_EQ(Attached().back(), m->m_set_texture_list);
    const QNS_TEXLIST* copy = m->m_set_texture_list->m_pTexList;
    ASSERT_EQ(copy->nTex, 3);
    EXPECT_EQ(copy->pTexInfoList[0].TexName, 11u);
    EXPECT_EQ(copy->pTexInfoList[1].TexName, 99u);
    EXPECT_EQ(copy->pTexInfoList[1].GlobalIndex, 5u);
    EXPECT_EQ(copy->pTexInfoList[2].TexName, 13u);
    EXPECT_EQ(m->m_set_texture_list->GetTextureSizeW(1), 64u);
    EXPECT_EQ(m->m_set_texture_list->GetTag(), QMK_TAG('T', 'E', 'X', ' '));
    const QNS_TEXLIST* mine = static_cast<QmkEssenceTextureBase*>(own)->m_pTexList;
    EXPECT_EQ(mine->pTexInfoList[1].TexName, 12u);
    // Each frame of the window refreshes the entry and attaches again.
    bufferTex_.TexName = 98;
    Step();
    EXPECT_EQ(copy->pTexInfoList[1].TexName, 98u);
    EXPECT_EQ(Swaps(), 2);
    // The window ends: the leaf's own resource again, once.
    Attached().clear();
    for (int f = 0; f < 4; ++f) Step();
    EXPECT_EQ(Count(own), 1);
    EXPECT_EQ(Attached().back(), own);
    EXPECT_EQ(m->m_backup_texture_list, nullptr);
    EXPECT_EQ(mine->pTexInfoList[1].TexName, 12u);
}

TEST_F(FnrTextureMomTest, TheSwapWaitsForALateBufferAndALeafWithoutTheTextureDrawsUnchanged)
{
    PlayTextured("mom id=810003 params=0,0,2,77\n");
    Attached().clear();
    Step();
    Step();
    EXPECT_EQ(Swaps(), 0);
    AttachBuffer();
    Step();
    ASSERT_EQ(Swaps(), 1);
    EXPECT_EQ(Mom<_fnmTextureSwap>()->m_set_texture_list->m_pTexList->pTexInfoList[2].TexName, 99u);

    AttachBuffer();
    PlayTextured("mom id=810003 start=0.0 end=1.0 params=0,4,0,77\n");   // no texture 4
    Attached().clear();
    for (int f = 0; f < 4; ++f) Step();
    EXPECT_EQ(Swaps(), 0);
    EXPECT_EQ(Count(data->GetResourcePtr(0)), 1);   // the leaf's own start, nothing restored
    EXPECT_FALSE(Mom<_fnmTextureSwap>()->CheckError());
}

TEST_F(FnrTextureMomTest, BadNumbersAreRefused)
{
    AttachBuffer();
    for (const char* params : {"0,0,3,77", "0,0,-1,77", "0,-2,0,77", "0,0"}) {
        SCOPED_TRACE(params);
        PlayTextured(std::string("mom id=810003 params=") + params + "\n");
        Attached().clear();
        Step();
        Step();
        EXPECT_EQ(Swaps(), 0);
        EXPECT_TRUE(Mom<_fnkMomBase>()->CheckError());
    }
    Play("mom id=810004 params=77,0\n");
    Step();
    EXPECT_TRUE(Mom<_fnkMomBase>()->CheckError());
}
