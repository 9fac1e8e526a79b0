// The effect runtime's set-up and its render-buffer table: buffers made from
// the built-in text and from files, the size rules, and what is released.
#include "../../fuzz/FuzzExact.h"
#include "qnGLFixture.h"
#include "fnr/FnvMgr.h"
#include "DvSystemRunning.h"
#include "DvTexture.h"

#include "NotAFile.h"
#include "PxCaptureOutput.h"
#include "DvQnObjectSwitch.h"
#include "DvFennlow.h"
#include "FbdaSamples.h"
#include "FnkMomServer.h"
#include "FnmParamRegister.h"
#include "FnkPreBranch.h"
#include "FnkTrunk.h"
#include "FnmGeometry.h"
#include "QmkDataTransfer.h"
#include "QmkEnv.h"
#include "QmkEssence.h"
#include "QmkMath.h"
#include "QmkPictrel.h"
#include "QmkQNSpangleObject.h"
#include "QmkQnUtil.h"
#include "QmkTestChunk.h"
#include "qnBinFileWriter.h"
#include "qnSampleModels.h"
#include "QmkServer.h"
#include "QmkSystem.h"
#include "Resolution.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct TexSize {
    int w, h;
};

// Asks GL for the size of level 0 of the texture registered under id, so the tests see what was
// really made and not what was requested. An id with no buffer gives -1 for both sides.
TexSize SizeOf(PxSint32 id)
{
    const auto* list = static_cast<const QNS_TEXLIST*>(QmkBufferManagerGetData(id, nullptr));
    if (!list) return {-1, -1};
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, list->pTexInfoList[0].TexName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glBindTexture(GL_TEXTURE_2D, 0);
    return {w, h};
}

// Gives 0 for an id with no buffer, so 0 stands for an empty slot in the checks.
PxUint32 TypeOf(PxSint32 id)
{
    PxUint32 type = 0;
    return QmkBufferManagerGetData(id, &type) ? type : 0;
}

// The pre-branch callback is a plain function with no user pointer, so it can only report through
// a variable outside the test.
std::vector<QmUint32> s_branchesDrawn;
void CountBranch(QmUint32 branch) { s_branchesDrawn.push_back(branch); }

// One GL context serves the whole suite, and each test gets a freshly started runtime on its own
// work memory. Tests that need InitQuillmark or FnvMgrInit stop this runtime first and start it
// again at their end, so that TearDown finds one to stop.
class FnvBufferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_ctx = new QnGLContext; }
    static void TearDownTestSuite()
    {
        delete s_ctx;
        s_ctx = nullptr;
    }
    void SetUp() override
    {
        if (!s_ctx->Ok()) GTEST_SKIP() << "no X display with GLX";
        // 4 MiB, handed to the runtime by address: the vector must not be resized until the
        // runtime has been stopped.
        work_.resize(4 << 20);
        QmkInitQuillmarkSystem(work_.data(), PxUint32(work_.size()));
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when no runtime was started.
        if (!s_ctx->Ok()) return;
        // The buffers go while the runtime that holds them is still up.
        DeleteBufferResorce();
        QmkExitQuillmarkSystem();
        // Any GL error left behind by the test body or by the clean-up fails the test here.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    std::string WriteList(const std::string& text)
    {
        // Each call overwrites the same file, so a list has to be loaded before the next one is
        // written.
        const std::string path = ::testing::TempDir() + "fnvbuffers.txt";
        std::ofstream(path) << text;
        return path;
    }

    static inline QnGLContext* s_ctx = nullptr;
    std::vector<unsigned char> work_;
};

TEST_F(FnvBufferTest, BuiltInTextMakesTheDisplayAndGameBuffers)
{
    PxCaptureOutput out;
    // The message counted below is printed at the info level.
    PxErrorSetOutputLevel(PX_ERROR_LEVEL_INFO);
    // The first pair of sizes goes to buffer 0 and the second to buffer 1; buffer 2 stays empty.
    CreateBufferFromFile(1360, 768, 1024, 576);
    EXPECT_EQ(SizeOf(0).w, 1360);
    EXPECT_EQ(SizeOf(0).h, 768);
    EXPECT_EQ(SizeOf(1).w, 1024);
    EXPECT_EQ(SizeOf(1).h, 576);
    EXPECT_EQ(TypeOf(0), PxUint32(FNV_BUFFER_RENDER_TEXTURE));
    EXPECT_EQ(TypeOf(1), PxUint32(FNV_BUFFER_RENDER_TEXTURE));
    EXPECT_EQ(SizeOf(2).w, -1);
    size_t made = 0;
    // The step of one after each find moves past the match, or the same message would be found for
    // ever.
    for (size_t at = 0; (at = out.Text().find("Buffer::Create Texture", at)) != std::string::npos; ++at) ++made;
    EXPECT_EQ(made, 2u);
}

TEST_F(FnvBufferTest, FileRulesScaleTruncateInheritAndSkipShaders)
{
    const std::string path = WriteList(
        "#render_texture = \"3\"\n"
        "size_w = \"%0.5\"\n"
        "size_h = \"&0.25\"\n"
        "#end\n"
        "#render_texture = \"4\"\n"          // inherits the width and height above
        "#end\n"
        "#shader = \"5\"\n"
        "vertex = \"a.vert\"\n"
        "#end\n"
        "#framebuffer = \"6\"\n"
        "size_w = \"64\"\n"
        "size_h = 32\n"                      // no quotes: an empty value reads as 0
        "#end\n");
    // The sign & scales by the first pair and % by the second: 1023 * 0.5 gives the width 511, and
    // 480 * 0.25 gives the height 120.
    CreateBufferFromFile(path.c_str(), 640, 480, 1023, 575);
    EXPECT_EQ(SizeOf(3).w, 511);   // 511.5 truncated
    EXPECT_EQ(SizeOf(3).h, 120);
    EXPECT_EQ(SizeOf(4).w, 511);
    EXPECT_EQ(SizeOf(4).h, 120);
    EXPECT_EQ(TypeOf(5), 0u);      // a shader block makes nothing
    EXPECT_EQ(TypeOf(6), PxUint32(FNV_BUFFER_FRAMEBUFFER));
    // The block's own quoted width replaces the 511 carried over from the blocks above.
    EXPECT_EQ(SizeOf(6).w, 64);
}

// Sizes that are no side of a render texture (below 1, past the driver's
// largest, or no number) are refused with a message: the size in force stays.
TEST_F(FnvBufferTest, SizesOutsideOneToTheLargestTextureAreRefusedAndSaid)
{
    // The limit depends on the driver, so the border cases are built from it at run time.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    // The first eight pairs hold two bad sizes each: negative, zero, not a number, infinite, too
    // large, or below 1 after scaling, as 640 * 0.001 = 0.64. The ninth is good and shows that the
    // reader still takes valid sizes afterwards.
    const struct {
        const char* w;
        const char* h;
        PxSint32 wantW, wantH;   // the sizes made; 256 is the size in force
    } cases[] = {
        {"&-1.0", "&nan", 256, 256}, {"&1e30", "%1e10", 256, 256}, {"-5", "0", 256, 256},
        {"&0.001", "%-0.0", 256, 256}, {"99999999999", "&inf", 256, 256}, {"&1e39", "%3e38", 256, 256},
        {"-2147483648", "2147483647", 256, 256}, {"%1e-45", "-0", 256, 256}, {"%0.5", "&0.25", 511, 120},
    };
    PxSint32 id = 10;
    std::string text;
    for (const auto& c : cases) {
        // Every block first sets 256 by 256 and then gives the tested pair. A refused size
        // therefore shows as 256 and not as something carried over from the block before.
        text += "#render_texture = \"" + std::to_string(id++) + "\"\nsize_w = \"256\"\nsize_h = \"256\"\n";
        text += std::string("size_w = \"") + c.w + "\"\nsize_h = \"" + c.h + "\"\n#end\n";
    }
    // One past the limit is refused for the width, while the limit itself is accepted for the
    // height.
    text += "#render_texture = \"20\"\nsize_w = \"256\"\nsize_w = \"" + std::to_string(largest + 1) + "\"\nsize_h = \"" +
            std::to_string(largest) + "\"\n#end\n";
    PxCaptureOutput out;
    PxErrorSetOutputLevel(PX_ERROR_LEVEL_INFO);
    CreateBufferFromFile(WriteList(text).c_str(), 640, 480, 1023, 575);
    // The blocks were numbered from 10 in the order of the cases, so the same count finds them
    // again.
    id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(SizeOf(id).w, c.wantW);
        EXPECT_EQ(SizeOf(id).h, c.wantH);
        ++id;
    }
    EXPECT_EQ(SizeOf(20).w, 256);
    EXPECT_EQ(SizeOf(20).h, largest);
    size_t refused = 0;
    for (size_t at = 0; (at = out.Text().find("Buffer::Size", at)) != std::string::npos; ++at) ++refused;
    // Two for each of the eight bad pairs, and one for the width past the limit in block 20.
    EXPECT_EQ(refused, 17u);
    EXPECT_NE(out.Text().find("Buffer::Size \"&nan\" is outside 1.."), std::string::npos) << out.Text();
}

TEST_F(FnvBufferTest, MissingFileMakesNothingAndSaysSo)
{
    PxCaptureOutput out;
    PxErrorSetOutputLevel(PX_ERROR_LEVEL_INFO);
    CreateBufferFromFile("/nonexistent/buffers.txt", 640, 480);
    EXPECT_NE(out.Text().find("Buffer::Not Find Buffer Initialize file."), std::string::npos);
    // The whole table is looked at: the built-in text is not used in place of the missing file.
    for (PxSint32 id = 0; id < FNV_BUFFER_ID_MAX; ++id) EXPECT_EQ(TypeOf(id), 0u) << id;
}

// A directory or a named pipe in place of the list is no list: refused at
// once, as a missing one.
TEST_F(FnvBufferTest, ADirectoryOrAPipeInPlaceOfTheListMakesNothingWithoutWaiting)
{
    const NotAFile notAFile("buffers.txt");
    ASSERT_TRUE(notAFile.Ok());
    for (const std::string& path : notAFile.Paths()) {
        PxCaptureOutput out;
        PxErrorSetOutputLevel(PX_ERROR_LEVEL_INFO);
        // The call runs inside Waits, so a pipe with no writer shows up as a failed check.
        EXPECT_FALSE(notAFile.Waits([&] { CreateBufferFromFile(path.c_str(), 640, 480); })) << path;
        EXPECT_NE(out.Text().find("Buffer::Not Find Buffer Initialize file."), std::string::npos) << path;
        for (PxSint32 id = 0; id < FNV_BUFFER_ID_MAX; ++id) EXPECT_EQ(TypeOf(id), 0u) << path << " " << id;
    }
}

TEST_F(FnvBufferTest, SurfaceDetachKeepsRenderTexturesAndDetachReleasesThem)
{
    CreateBufferFromFile(320, 240, 320, 240);
    // Detaching a surface applies only to a slot that holds one; on a render texture it answers
    // false and changes nothing.
    EXPECT_FALSE(DetachFnvBufferTextureSurface(1));
    EXPECT_EQ(TypeOf(1), PxUint32(FNV_BUFFER_RENDER_TEXTURE));
    const auto* list = static_cast<const QNS_TEXLIST*>(QmkBufferManagerGetData(1, nullptr));
    ASSERT_NE(list, nullptr);
    // The name is taken before the detach, since the list may not be read once its buffer is gone.
    const GLuint name = list->pTexInfoList[0].TexName;
    EXPECT_TRUE(glIsTexture(name));
    DetachTextureBuffer(1);
    EXPECT_EQ(TypeOf(1), 0u);
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(FnvBufferTest, AnAttachedSurfaceTakesThePlaceOfTheDisplayBuffer)
{
    DvSystemRunning render;   // the texture system makes the surface
    ASSERT_TRUE(render.Ok());
    auto* surface = new DvTextureSurface(32u, 32u, 0xF5000000u, nullptr, 0u);
    ASSERT_FALSE(surface->CheckError());
    CreateBufferFromFile(320, 240, 320, 240);
    const auto* display = static_cast<const QNS_TEXLIST*>(QmkBufferManagerGetData(0, nullptr));
    ASSERT_NE(display, nullptr);
    const GLuint displayName = display->pTexInfoList[0].TexName;

    // A null surface is refused before anything is released, so the display texture is still
    // there.
    EXPECT_FALSE(AttachFnvBufferTextureSurface(0, nullptr));
    EXPECT_TRUE(glIsTexture(displayName));
    EXPECT_TRUE(AttachFnvBufferTextureSurface(0, surface));
    EXPECT_FALSE(glIsTexture(displayName));   // the render texture it replaced is gone
    EXPECT_EQ(TypeOf(0), PxUint32(FNV_BUFFER_SURFACE));
    // The slot points at the surface's own texture list, not at a copy, so the surface has to
    // outlive its stay in the table.
    EXPECT_EQ(QmkBufferManagerGetData(0, nullptr), surface->GetNnsTexlist());
    EXPECT_EQ(SizeOf(0).w, 32);

    EXPECT_TRUE(DetachFnvBufferTextureSurface(0));
    // The slot is left empty: the render texture that the surface replaced does not come back.
    EXPECT_EQ(QmkBufferManagerGetData(0, nullptr), nullptr);
    EXPECT_TRUE(glIsTexture(surface->_getTexName()));   // the surface is the caller's
    surface->Destroy();
    render.NextFrame();
}

TEST_F(FnvBufferTest, InitQuillmarkStartsTheRuntimeWithItsRegistriesAndExitStopsIt)
{
    QmkExitQuillmarkSystem();   // the runtime InitQuillmark starts is its own
    PxCaptureOutput out;
    PxErrorSetOutputLevel(PX_ERROR_LEVEL_INFO);
    EXPECT_EQ(InitQuillmark(), 1);
    EXPECT_NE(gpQuillmarkBuff, nullptr);
    EXPECT_NE(gpEssenceServer, nullptr);
    ASSERT_NE(GetQmkSpangleServer(), nullptr);
    PxUint32 dw = 0, dh = 0, rw = 0, rh = 0;
    // The sizes are read back from the resolution module, so the expected message and buffers
    // follow whatever resolution is in force.
    GetSpriteResolution(&dw, &dh);
    GetRenderResolution(&rw, &rh);
    char want[96];
    std::snprintf(want, sizeof want, "bufferini %u, %u : %u, %u ", dw, dh, rw, rh);
    EXPECT_NE(out.Text().find(want), std::string::npos) << out.Text();
    EXPECT_EQ(SizeOf(0).w, int(dw));
    EXPECT_EQ(SizeOf(1).w, int(rw));
    EXPECT_EQ(ExitQuillmark(), 1);
    // Exit clears the global pointers too, so code can tell from null that the runtime is down.
    EXPECT_EQ(gpQuillmarkBuff, nullptr);
    EXPECT_EQ(gpSpangleServer, nullptr);
    EXPECT_EQ(gpEssenceServer, nullptr);
    QmkInitQuillmarkSystem(work_.data(), PxUint32(work_.size()));   // for TearDown
}

TEST_F(FnvBufferTest, InitQuillmarkSetsTheGraphicsBindingUpAndModelsCountWhatTheyDraw)
{
    QmkExitQuillmarkSystem();
    PxCaptureOutput out;
    ASSERT_EQ(InitQuillmark(), 1);
    EXPECT_STREQ(qnuCustomShaderGetFilePath(), "../fs/shader/");
    EXPECT_EQ(_qmkGetDefaultEssenceServer(), gpEssenceServer);
    EXPECT_EQ(_qmkGetDefaultSpangleServer(), gpSpangleServer);
    EXPECT_EQ(FnkGetPreBranchCallbackCount(), 1);
    // The registries hand out set-up functions by chunk tag for resources and by number for
    // renderables; these two lines check one of each.
    EXPECT_EQ(gpEssenceServer->_GetEssenceSetup(QMK_TAG('D', 'B', 'L', 'K')), &SetUpQNPictrelInstance);
    EXPECT_EQ(gpSpangleServer->_GetSpangleSetup(4), &SpanglePictrel::SetUp);

    // A model file through the registered factories, drawn by the model renderable.
    auto cube = qnMakeSampleCube();
    QmkTestChunk file("QHIF", qnMakeModelBinFile(cube->obj));
    // The tag is the one the file chunk was made with, as it would be when a resource is loaded.
    QmkEssenceSetup makeEssence = gpEssenceServer->_GetEssenceSetup(QMK_TAG('Q', 'H', 'I', 'F'));
    QmkSpangleSetup makeSpangle = gpSpangleServer->_GetSpangleSetup(QmkQNSpangleObject::GetId());
    ASSERT_NE(makeEssence, nullptr);
    ASSERT_NE(makeSpangle, nullptr);
    QmkEssenceBase* model = makeEssence(file.Chunk());
    ASSERT_NE(model, nullptr);
    // The order matters: the resource takes in its chunk, then the renderable takes the resource,
    // and only then can it draw.
    ASSERT_EQ(model->AttachChunkData(file.Chunk()), 1u);
    QmkSpangleBase* obj = makeSpangle();
    ASSERT_EQ(obj->AttachResource(model), 1u);
    QmMatrix view;
    QmkMatrixUnit(&view);
    // Element 14 is the z translation, so the cube is moved ten units away from the viewpoint.
    view.m[14] = -10.0f;
    QmkEnvGet()->SetCurrentMatrix(&view);
    // Sets the counters to zero, so that the numbers below belong to this one draw.
    DvQnResetObjectMeasureParam();
    obj->ServerDraw(0);
    QNS_OBJECT_MEASURE m{};
    DvQnGetObjectMeasureParam(&m);
    EXPECT_EQ(m.nObj, 1);
    EXPECT_EQ(m.nVtx, 36);   // twelve triangles
    // The renderable goes first because the resource is attached to it.
    delete obj;
    delete model;
    qnSetTextureList(nullptr);

    EXPECT_EQ(ExitQuillmark(), 1);
    EXPECT_EQ(FnkGetPreBranchCallbackCount(), 0);
    EXPECT_EQ(_qmkGetDefaultEssenceServer(), nullptr);
    QmkInitQuillmarkSystem(work_.data(), PxUint32(work_.size()));   // for TearDown
}

TEST_F(FnvBufferTest, TheManagerMakesTheDefaultModuleRegistryAndDrawsTrunksForTheRenderSystem)
{
    QmkExitQuillmarkSystem();
    PxCaptureOutput out;
    ASSERT_NE(FnvMgrInit(), nullptr);
    FnkMomServer* registry = GetFnkMomServer();
    ASSERT_NE(registry, nullptr);
    // The default registry is the manager's own object, not a second one.
    EXPECT_EQ(_fnkGetDefaultMomentumServer(), registry);
    EXPECT_EQ(registry->GetTag(), QMK_TAG('F', 'K', 'M', 'S'));
    // The parameter modules are registered: each id has its factory, and a
    // second registration is refused whole.
    for (QmUint32 id : {0u, 11u, 20u, 31u, 40u, 50u, 60u, 150u, 200u, 230u, 256u, 303u, 401u, 452u, 501u, 650u, 712u, 810001u})
        EXPECT_NE(registry->_GetMomentumSetup(id), nullptr) << id;
    // The ids are already taken, so the call answers false.
    EXPECT_FALSE(FnmRegisterParamMomentums(registry));
    const DvFennlowDrawer* drawer = DvFennlowGetDrawer();
    ASSERT_NE(drawer, nullptr);

    // A trunk handed to the drawer is sort-managed, and drawing it runs each
    // live branch (seen by a pre-branch callback) through the trunk's draw.
    FnkTrunk idle(1.0f);
    // The second argument switches the flag on with 1 and off with 0; the trunk's status shows the
    // result at once.
    drawer->SetSortManagement(&idle, 1);
    EXPECT_TRUE(idle._getStatus()->IsSortManage);
    drawer->SetSortManagement(&idle, 0);
    EXPECT_FALSE(idle._getStatus()->IsSortManage);
    drawer->ServerDraw(&idle);   // not started: nothing, and no fault

    const fbda::SampleEffect chain = fbda::SampleEffects()[1];
    const fbda::Bytes bytes = fbda::Write(*fbda::Parse(chain.text, nullptr));
    // The data object is given a pointer into this image, so the image is declared outside the
    // block and outlives both the data and the trunk.
    const fuzzsupport::Exact image(bytes);
    {
        FnkDataInst data(image.As<QmChunk>(), PxUint32(bytes.size()), 0, 0);
        FnkTrunk trunk(1.0f);
        ASSERT_TRUE(trunk.Start(&data, 0, nullptr, nullptr, nullptr));
        // The trunk is advanced one step before it is drawn, as in a frame: run, draw, then the
        // work after the draw.
        trunk.ServerExec(1.0f);
        // The list is static and outlives a test, so it is emptied just before the draw being
        // counted.
        s_branchesDrawn.clear();
        FnkSetPreBranchDrawCallback(CountBranch);
        drawer->ServerDraw(&trunk);
        // Taken out again at once, so that later draws do not add to the list.
        FnkReleasePreBranchDrawCallback(CountBranch);
        EXPECT_EQ(s_branchesDrawn, std::vector<QmUint32>{0});   // branch 1 waits for its chain
        trunk.ServerPostExec();
    }

    FnvMgrExit();
    // Leaving must undo all three links: the manager's registry, the default registry and the
    // drawer. The trunk and its data are already destroyed at this point, as their block has
    // ended.
    EXPECT_EQ(GetFnkMomServer(), nullptr);
    EXPECT_EQ(_fnkGetDefaultMomentumServer(), nullptr);
    EXPECT_EQ(DvFennlowGetDrawer(), nullptr);
    QmkInitQuillmarkSystem(work_.data(), PxUint32(work_.size()));   // for TearDown
}

TEST_F(FnvBufferTest, TheManagersRegistryHoldsEveryGeometryModule)
{
    QmkExitQuillmarkSystem();
    PxCaptureOutput out;
    ASSERT_NE(FnvMgrInit(), nullptr);
    FnkMomServer* registry = GetFnkMomServer();
    ASSERT_NE(registry, nullptr);
    for (QmUint32 id : {101u, 102u, 103u, 105u, 106u, 120u, 122u, 600u, 611u, 613u})
        EXPECT_NE(registry->_GetMomentumSetup(id), nullptr) << id;
    // Attaching the same modules again is refused, which shows that the manager has already done
    // it.
    EXPECT_FALSE(FnmAttachGeometryMomentum(registry)) << "each id is held once";
    FnvMgrExit();
    QmkInitQuillmarkSystem(work_.data(), PxUint32(work_.size()));   // for TearDown
}

// A text without "~" ends at its end: the reader gives its lines, then none.
TEST(FnvBufferText, ATextWithoutItsEndMarkEndsAtItsEnd)
{
    // A last line with or without a line break gives the same two lines, and an empty text gives
    // none.
    for (const char* text : {"abc\nd", "abc\nd\n", ""}) {
        SCOPED_TRACE(text);
        const char* p = text;
        char line[16];
        // The loop that fills this stops at ten lines, so a reader that never reports the end
        // fails the comparison and does not hang.
        std::vector<std::string> lines;
        while (lines.size() < 10 && buffer_gets(line, sizeof line, &p)) lines.push_back(line);
        EXPECT_EQ(lines, *text ? (std::vector<std::string>{"abc", "d"}) : std::vector<std::string>{});
        // The read position rests on the terminating zero and not behind it.
        EXPECT_EQ(*p, '\0');
    }
}

TEST(FnvBufferText, LinesAndQuotedValues)
{
    const char* text = "abc\nd\"e\"f\n~rest";
    const char* p = text;
    // Room for three characters and the terminator: abc just fits, while the second line has to be
    // cut.
    char line[4];
    ASSERT_NE(buffer_gets(line, sizeof line, &p), nullptr);
    EXPECT_STREQ(line, "abc");
    ASSERT_NE(buffer_gets(line, sizeof line, &p), nullptr);
    EXPECT_STREQ(line, "d\"e");   // cut to the buffer, the rest of the line consumed
    EXPECT_EQ(buffer_gets(line, sizeof line, &p), nullptr);
    EXPECT_EQ(*p, '~');           // not consumed

    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"size_w = \"&1.0\"", "&1.0"}, {"name = \"\"", ""}, {"x = \"a\" \"b\"", "a"},
                 {"x = \"open", ""}, {"no quotes", ""}};
    for (const auto& c : cases) {
        // GetEffectiveStr2 changes the string in place, so each case is copied from its literal
        // into a writable buffer.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        // Leaves the text between the first two quotes. With one quote or none there is no such
        // text, and the result is empty.
        GetEffectiveStr2(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
    // First character most significant: the form the resource server compares chunk tags in.
    EXPECT_EQ(essenceCS_GetMatchingID(), QMK_TAG('D', 'B', 'L', 'K'));
}

}  // namespace
