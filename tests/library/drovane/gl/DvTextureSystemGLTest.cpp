// The texture system over a running render system: units made at once or
// through the background queue, render targets, textures from containers and
// index chunks, surfaces sharing units, and the sub-texture server.
#include "ChunkFileWriter.h"
#include "DdsWriter.h"
#include "DvNotify.h"
#include "DvRenderTarget.h"
#include "DvSystemRunning.h"
#include "DvTexture.h"
#include "DvTextureSystem.h"
#include "PxCaptureOutput.h"
#include "ZtNotify.h"
#include "harw/DvQnTexture.h"
#include "harw/DvSubTexServer.h"
#include "qnGLFixture.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Fixture that gives each test a running system of its own and checks, after the test, that no
// texture unit outlived its holders. A test hands its containers to Make and leaves their release
// to TearDown; one that it destroys by itself is made with plain new instead, so that Destroy is
// not called on it twice.
class DvTextureSystemGLTest : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        // The base set-up may have skipped the test. Returning here leaves system_ null, which
        // TearDown takes as the sign that there is nothing to release or count.
        if (IsSkipped()) return;
        system_ = std::make_unique<DvSystemRunning>();
        ASSERT_TRUE(system_->Ok());
        DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
        ZtSetErrorTrapLevel(ZT_ERRORLEVEL_MAX);
    }
    // The order matters. Destroy alone does not delete a container: the next frame does, and the
    // units go with it. The count is therefore read after NextFrame, while the texture system is
    // still up, and the system goes before the base fixture is torn down.
    void TearDown() override
    {
        if (system_) {
            for (DvContainer* c : made_) c->Destroy();
            system_->NextFrame();
            EXPECT_EQ(_dvTextureSystemGetTextureCount(), 0u) << "units outlived their holders";
            system_.reset();
        }
        QnGLTest::TearDown();
    }
    // Makes a container and records it for TearDown, which destroys it. The pointer stays valid to
    // the end of the test, and containers in error are recorded the same way, so the final count
    // also shows that a failed construction leaves no unit behind.
    template <class T, class... A>
    T* Make(A&&... args)
    {
        T* c = new T(std::forward<A>(args)...);
        made_.push_back(c);
        return c;
    }

    // Builds a complete DDS file in memory, header included, for a square image. Tests tell
    // surfaces apart by their size, and use the seed where images of one size and format must be
    // separate inputs.
    static dds::Bytes Image(uint32_t format, uint32_t size, uint32_t seed)
    {
        dds::Layout s;
        s.format = format;
        s.width = s.height = size;
        s.seed = seed;
        return dds::Write(s).bytes;
    }
    // Reads the width of level 0 from GL itself, so a test sees what was really uploaded and not
    // what a unit claims. A name without an image gives 0, and -1 is left if the query writes
    // nothing. A cube map would need its own target for the bind and one of its faces for the
    // query. The binding is left at 0.
    static GLint Width(PxUint32 name, GLenum target = GL_TEXTURE_2D, GLenum face = GL_TEXTURE_2D)
    {
        glBindTexture(target, name);
        GLint w = -1;
        glGetTexLevelParameteriv(face, 0, GL_TEXTURE_WIDTH, &w);
        glBindTexture(target, 0);
        return w;
    }

    // Null when the base fixture skipped the test.
    std::unique_ptr<DvSystemRunning> system_;
    std::vector<DvContainer*> made_;
};

PxUint32 DummyName() { return DvQnGetDummyTextureName(); }

}  // namespace

TEST_F(DvTextureSystemGLTest, AnArchiveMakesOneUnitPerSurfaceInFileOrder)
{
    dds::Bytes ddm = dds::Ddm({Image(dds::kARGB8888, 4, 1), Image(dds::kRGB565, 8, 2), Image(dds::kDXT1, 16, 3)});
    // Chunks the walk steps over may stand between the surfaces.
    const dds::Bytes dsfn = {'D', 'S', 'F', 'N', 4, 0, 0, 0, 'n', 'a', 'm', 'e'};
    // The first surface's chunk starts at offset 16, behind the archive's header. The 12 bytes put
    // before it are a tag, the little-endian length 4 and four bytes of data, so the walk has to
    // step over them by their length to reach the first surface.
    ddm.insert(ddm.begin() + 16, dsfn.begin(), dsfn.end());
    auto* tex = Make<DvTexture>(ddm.data(), PxUint32(ddm.size()));
    ASSERT_FALSE(tex->CheckError());
    ASSERT_TRUE(tex->CheckReady());
    ASSERT_EQ(tex->GetTextureSurfaceCount(), 3);
    const GLint widths[] = {4, 8, 16};
    for (PxSint32 i = 0; i < 3; ++i) {
        ASSERT_NE(tex->GetTextureUnit(i), nullptr);
        // The texture is the one holder of each unit at this point.
        EXPECT_EQ(tex->GetTextureUnit(i)->_getReferenceCount(), 1);
        EXPECT_EQ(Width(tex->GetTextureInfo(i)->TexName), widths[i]) << i;
    }
    EXPECT_EQ(_dvTextureSystemGetTextureCount(), 3u);
    // The system's list runs against file order: the third surface was made last and so stands at
    // index 0. Index 3 is one past the end of three units and gives null.
    EXPECT_EQ(_dvTextureSystemGetTextureUnit(0), tex->GetTextureUnit(2));   // newest first
    EXPECT_EQ(_dvTextureSystemGetTextureUnit(3), nullptr);
    // Setting the texture up must make its own list the current one in the GL layer, which is
    // checked by pointer and not by contents.
    EXPECT_TRUE(tex->_setup(PX_FALSE));
    const QNS_TEXLIST* current = nullptr;
    EXPECT_EQ(qnGetTextureList(&current), 1);
    EXPECT_EQ(current, tex->GetTextureList());
}

TEST_F(DvTextureSystemGLTest, ContainerKindsAndTheirCounts)
{
    const dds::Bytes image = Image(dds::kARGB8888, 4, 9);
    struct Case {
        const char* what;
        dds::Bytes bytes;
        PxSint32 surfaces;
        bool error;
    };
    // The count is a 16-bit little-endian value at bytes 10 and 11 in both archive kinds. The same
    // FF FF is read as -1 here, giving no surfaces and no error, but as 65535 in the other archive
    // below.
    dds::Bytes pvmhNegative = dds::Pvmh({image});
    pvmhNegative[10] = 0xFF;
    pvmhNegative[11] = 0xFF;   // -1 as signed
    dds::Bytes ddmShort = dds::Ddm({image, image});
    ddmShort[10] = 3;          // a count beyond the chunks held
    dds::Bytes ddmWide = dds::Ddm({image, image});
    ddmWide[10] = 0xFF;
    ddmWide[11] = 0xFF;        // 65535 unsigned: a count, not an empty set
    dds::Bytes unknown = {'Z', 'Z', 'Z', 'Z', 0, 0, 0, 0};
    // Cut inside the second surface's chunk.
    dds::Bytes ddmCut = dds::Ddm({image, image});
    ddmCut.resize(ddmCut.size() - image.size() / 2);
    // The first surface's chunk says it runs far past the archive's end.
    dds::Bytes ddmHuge = dds::Ddm({image});
    // Looks for the surface chunk's tag and overwrites the four length bytes behind it, giving
    // 0xFFFFFFF0 in little-endian order. The bound of at + 8 keeps all eight bytes inside the
    // buffer. The image itself stays whole and no surface follows it, and the table expects this
    // archive to load.
    for (size_t at = 8; at + 8 <= ddmHuge.size(); ++at)
        if (std::memcmp(&ddmHuge[at], "DSCK", 4) == 0) {
            ddmHuge[at + 4] = 0xF0; ddmHuge[at + 5] = ddmHuge[at + 6] = ddmHuge[at + 7] = 0xFF;
            break;
        }
    dds::Bytes ddmHeader = dds::Ddm({image, image});
    // Twelve bytes just reach the end of the count at bytes 10 and 11, so the archive still
    // declares two surfaces but holds none.
    ddmHeader.resize(12);
    // The surfaces column is the count that the header declares, not how many could be loaded: an
    // archive of two images that claims three reports 3 together with an error.
    const Case kCases[] = {
        {"dds", image, 1, false},
        {"dsck", dds::Dsck(image), 1, false},
        {"gbix", dds::Gbix(image), 1, false},
        {"pvmh", dds::Pvmh({image, image}), 2, false},
        {"pvmh of a negative count", pvmhNegative, 0, false},
        {"ddm counting past its end", ddmShort, 3, true},
        {"ddm of a count with its high bit set", ddmWide, 65535, true},
        {"unknown tag", unknown, 0, true},
        {"ddm cut inside its second surface", ddmCut, 2, true},
        {"ddm whose surface runs past its end", ddmHuge, 1, false},
        {"ddm of its header alone", ddmHeader, 2, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        auto* tex = Make<DvTexture>(c.bytes.data(), PxUint32(c.bytes.size()));
        EXPECT_EQ(tex->CheckError() != 0, c.error);
        EXPECT_EQ(tex->GetTextureSurfaceCount(), c.surfaces);
        // Having no error is not enough to be ready. The archive of a negative count is free of
        // errors but has no surface, so it is not ready.
        EXPECT_EQ(tex->CheckReady() != 0, !c.error && c.surfaces > 0);
    }
}

#if PX_DEBUG
TEST_F(DvTextureSystemGLTest, UnknownChunkInAnArchiveStopsTheDebugProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");   // the GL driver runs threads
    dds::Bytes ddm = dds::Ddm({Image(dds::kARGB8888, 4, 1)});
    // Replaces the tag of the first chunk behind the 16-byte header with one the walk does not
    // know, in contrast to a chunk that it knows and steps over.
    std::memcpy(ddm.data() + 16, "XXXX", 4);
    // The texture is constructed in the death test's child process alone, so the parent has
    // nothing to release.
    EXPECT_EXIT(DvTexture(ddm.data(), PxUint32(ddm.size())), testing::KilledBySignal(SIGTRAP), "");
}
#endif

// The system's switches and heap: a setter answers what it set; blocks come
// from the texture heap, or from the framework's when the system has none.
TEST_F(DvTextureSystemGLTest, TheSwitchesAnswerWhatTheySetAndTheHeapFallsBackToTheFrameworks)
{
    EXPECT_FALSE(DvTextureSystemGetLoadBackGroundEnable()) << "off when made";
    EXPECT_TRUE(DvTextureSystemGetLoadBackGroundCopy()) << "on when made";
    // The answer is the new value, not the one replaced: the switch was off before this call, so
    // answering the old value would give false here.
    EXPECT_TRUE(DvTextureSystemSetLoadBackGroundEnable(PX_TRUE));
    EXPECT_TRUE(DvTextureSystemGetLoadBackGroundEnable());
    EXPECT_FALSE(DvTextureSystemGetServerBusy()) << "no unit waits";
    EXPECT_FALSE(DvTextureSystemSetLoadBackGroundEnable(PX_FALSE));
    EXPECT_FALSE(DvTextureSystemSetLoadBackGroundCopy(PX_FALSE));
    EXPECT_FALSE(DvTextureSystemGetLoadBackGroundCopy());
    EXPECT_TRUE(DvTextureSystemSetLoadBackGroundCopy(PX_TRUE));

    // The allocations below test the fallback just because this is null; with a texture heap they
    // would come from that heap instead.
    ASSERT_EQ(DvTextureSystemHeapGet(), nullptr) << "the game's configuration carves no texture heap";
    void* block = DvTextureSystemHeapAlloc(64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4, 0u);
    std::memset(block, 0xA5, 64);
    DvTextureSystemHeapFree(block);
    // Freeing null is accepted and does nothing that a caller has to guard against.
    DvTextureSystemHeapFree(nullptr);
    PxHeapStatus status{};
    {
        PxCaptureOutput out;
        EXPECT_FALSE(DvTextureSystemGetHeapStatus(&status));
#if PX_DEBUG
        EXPECT_EQ(out.Text(), "Drovane error : Texture system has no heap.\n");
#endif
    }
}

// Deleting the system while a unit lives: a warning, then the debug
// configuration stops; the release one deletes the system and goes on, and
// the unit, deleted later, no longer reaches it.
TEST_F(DvTextureSystemGLTest, DeletingTheSystemUnderALiveUnitWarns)
{
    DvTextureSystem* system = _dvTextureSystemGetCurrent();
    ASSERT_NE(system, nullptr);
#if PX_DEBUG
    // In this style the child process runs the test from its start, SetUp included. The unit is
    // made and the system finished in the child, so the parent's system stays up with no units for
    // TearDown.
    GTEST_FLAG_SET(death_test_style, "threadsafe");   // the GL driver runs threads
    // The reports go to standard error (the death test's process starts with no output).
    EXPECT_EXIT((_pxErrorSystemInit(), new DvTextureUnit(system, nullptr, 4, 4, 0xF5000000u, nullptr, 0),
                 _dvTextureSystemFinishQNGL()),
                testing::KilledBySignal(SIGTRAP),
                "Drovane warning : Texture system found some remaining texture-unit on memory.\n"
                "PxErrorTrap: Stop @ [^ ]*DvTextureSystem.cpp");
#else
    // Made with plain new and deleted by hand below, since it has to outlive the system that it
    // was made in.
    auto* unit = new DvTextureUnit(system, nullptr, 4, 4, 0xF5000000u, nullptr, 0);
    ASSERT_EQ(_dvTextureSystemGetTextureCount(), 1u);
    EXPECT_TRUE(_dvTextureSystemFinishQNGL());
    EXPECT_EQ(_dvTextureSystemGetCurrent(), nullptr);
    delete unit;
    // A system is put back before TearDown, which counts units and shuts the running system down.
    // The count of 0 shows that the new system does not take over anything from the old one.
    ASSERT_TRUE(_dvTextureSystemInitQNGL(nullptr, 4096));
    EXPECT_EQ(_dvTextureSystemGetTextureCount(), 0u);
#endif
}

TEST_F(DvTextureSystemGLTest, QueuedUnitsShowTheDummyUntilTheirServerStep)
{
    DvTextureSystemSetLoadBackGroundEnable(PX_TRUE);
    // Without copying, the units do not own their images, so the archive's bytes have to stay in
    // place until the last unit has loaded. Here they live to the end of the test.
    DvTextureSystemSetLoadBackGroundCopy(PX_FALSE);
    const dds::Bytes ddm = dds::Ddm({Image(dds::kARGB8888, 4, 1), Image(dds::kARGB8888, 8, 2), Image(dds::kL8, 16, 3)});
    auto* tex = Make<DvTexture>(ddm.data(), PxUint32(ddm.size()));
    ASSERT_EQ(tex->GetTextureSurfaceCount(), 3);
    EXPECT_TRUE(DvTextureSystemGetServerBusy());
    for (PxSint32 i = 0; i < 3; ++i) EXPECT_EQ(tex->GetTextureInfo(i)->TexName, DummyName());
    // Setting the texture up does not force a load: with no server step taken yet, the dummy name
    // stays.
    tex->_setup(PX_FALSE);
    EXPECT_EQ(tex->GetTextureInfo(0)->TexName, DummyName());

    // One step loads one unit, in the order of queuing. Two steps therefore make units 0 and 1
    // ready and leave unit 2 waiting.
    EXPECT_TRUE(DvTextureSystemServerExecute());
    EXPECT_TRUE(DvTextureSystemServerExecute());
    EXPECT_TRUE(tex->GetTextureUnit(0)->_isTextureTransReady());
    EXPECT_TRUE(tex->GetTextureUnit(1)->_isTextureTransReady());
    EXPECT_FALSE(tex->GetTextureUnit(2)->_isTextureTransReady());
    tex->_setup(PX_FALSE);
    EXPECT_EQ(Width(tex->GetTextureInfo(0)->TexName), 4);
    EXPECT_EQ(Width(tex->GetTextureInfo(1)->TexName), 8);
    EXPECT_EQ(tex->GetTextureInfo(2)->TexName, DummyName());
    // A texture is ready when all its units are, so one waiting unit holds back the whole.
    EXPECT_FALSE(tex->_isTextureTransReady());

    // Loads what is left in the queue in one call instead of a unit a step.
    EXPECT_TRUE(DvTextureSystemLoadBackGroundFlush());
    EXPECT_FALSE(DvTextureSystemGetServerBusy());
    tex->_setup(PX_FALSE);
    EXPECT_EQ(Width(tex->GetTextureInfo(2)->TexName), 16);
    EXPECT_TRUE(tex->_isTextureTransReady());
    DvTextureSystemSetLoadBackGroundEnable(PX_FALSE);
    DvTextureSystemSetLoadBackGroundCopy(PX_TRUE);
}

TEST_F(DvTextureSystemGLTest, AUnitDeletedWhileQueuedLeavesTheOthersInOrder)
{
    DvTextureSystemSetLoadBackGroundEnable(PX_TRUE);   // copy mode: each unit owns its image
    const dds::Bytes a = Image(dds::kARGB8888, 4, 1), b = Image(dds::kARGB8888, 8, 2), c = Image(dds::kARGB8888, 16, 3);
    auto* sa = Make<DvTextureSurface>(a.data(), PxUint32(a.size()));
    // Made with plain new because the test destroys it itself, from the middle of the queue.
    auto* sb = new DvTextureSurface(b.data(), PxUint32(b.size()));
    auto* sc = Make<DvTextureSurface>(c.data(), PxUint32(c.size()));
    DvTextureSystem* sys = _dvTextureSystemGetCurrent();
    // The head of the queue is the unit that has waited longest, the next one to be loaded.
    ASSERT_EQ(sys->_dv_unit_unload, sa->_getTextureUnit());
    sb->Destroy();
    system_->NextFrame();   // the object manager deletes it; its unit goes with it
    EXPECT_EQ(sys->_dv_unit_unload, sa->_getTextureUnit());
    // Loading the first unit must bring the third to the head. That holds only if the deleted unit
    // was unlinked and its neighbours joined; head and tail then meet in the one unit left.
    DvTextureSystemServerExecute();
    EXPECT_EQ(sys->_dv_unit_unload, sc->_getTextureUnit());
    EXPECT_EQ(sys->_dv_unit_unload_last, sc->_getTextureUnit());
    DvTextureSystemServerExecute();
    EXPECT_FALSE(DvTextureSystemGetServerBusy());
    EXPECT_EQ(Width(sc->_getTexName()), 16);
    DvTextureSystemSetLoadBackGroundEnable(PX_FALSE);
}

// One system at a time: a second set-up is refused and keeps the first; a
// reload of a queued unit completes its load first, then replaces its image.
TEST_F(DvTextureSystemGLTest, ASecondSystemIsRefusedAndAQueuedUnitLoadsBeforeItsReload)
{
    DvTextureSystem* first = _dvTextureSystemGetCurrent();
    {
        PxCaptureOutput out;
        EXPECT_FALSE(_dvTextureSystemInitQNGL(nullptr, 4096));
#if PX_DEBUG   // the release configuration prints no reports
        EXPECT_NE(out.Text().find("Texture system exists."), std::string::npos) << out.Text();
#endif
    }
    EXPECT_EQ(_dvTextureSystemGetCurrent(), first);
    // The refused set-up must not have released the dummy texture, which the first system still
    // uses.
    EXPECT_TRUE(glIsTexture(DummyName()));

    DvTextureSystemSetLoadBackGroundEnable(PX_TRUE);   // copy mode
    // The first two images agree in size and format, so the second fits into the texture made for
    // the first. The third is 16 wide and does not fit into a texture 4 wide.
    const dds::Bytes small = Image(dds::kARGB8888, 4, 1), other = Image(dds::kARGB8888, 4, 7),
                     large = Image(dds::kARGB8888, 16, 2);
    auto* s = Make<DvTextureSurface>(small.data(), PxUint32(small.size()));
    DvTextureUnit* unit = s->_getTextureUnit();
    ASSERT_TRUE(DvTextureSystemGetServerBusy());
    ASSERT_FALSE(unit->_isTextureTransReady());
    QNS_TEXINFO info{};
    // The unit has no texture of its own yet, as it is still queued. The reload first finishes
    // that load, which takes the unit out of the queue, and then puts the new image in. The info
    // passed in comes back with the unit's real name.
    EXPECT_TRUE(unit->_reload(&info, other.data(), PxUint32(other.size())));
    EXPECT_TRUE(unit->_isTextureTransReady());
    EXPECT_FALSE(DvTextureSystemGetServerBusy()) << "the unit left the queue";
    EXPECT_EQ(first->_dv_unit_unload, nullptr);
    EXPECT_NE(s->_getTexName(), DummyName());
    EXPECT_EQ(info.TexName, s->_getTexName());
    EXPECT_EQ(Width(s->_getTexName()), 4);
    // The image goes into the texture as it is: one of another size does not
    // fit, and the reload says so.
    {
        PxCaptureOutput out;
        EXPECT_FALSE(unit->_reload(&info, large.data(), PxUint32(large.size())));
#if PX_DEBUG
        EXPECT_NE(out.Text().find("Texture surface creation failed."), std::string::npos) << out.Text();
#endif
    }
    // The refused reload leaves no GL error behind for a later check to trip over, and the texture
    // keeps its old size.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(Width(s->_getTexName()), 4);
    DvTextureSystemSetLoadBackGroundEnable(PX_FALSE);
}

TEST_F(DvTextureSystemGLTest, AFramebufferDrawsIntoRenderTargetSurfaces)
{
    // The running texture system lends render targets its surfaces' GL names.
    auto* colour = Make<DvTextureSurface>(32u, 32u, 0xF5000000u, nullptr, 0u);
    // The null data and zero size make a surface without an image, meant to be drawn into. The
    // format code selects a depth texture here and a colour texture above.
    auto* depth = Make<DvTextureSurface>(32u, 32u, 0xF7000000u, nullptr, 0u);
    ASSERT_FALSE(colour->CheckError());
    ASSERT_FALSE(depth->CheckError());
    {
        DvFBOFrameBuffer fbo(colour, depth, nullptr);
        ASSERT_TRUE(fbo.BeginRenderFrame(DV_QN_CUBE_MAP_TARGET_NONE));
        // Completeness and attachments are asked for between begin and end, while the frame buffer
        // is the bound one.
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        GLint attached = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
        // The attachment is the surface's own texture, not a copy, which is why the clear can be
        // read back from the surface afterwards.
        EXPECT_EQ(GLuint(attached), colour->_getTexName());
        glViewport(0, 0, 32, 32);
        // An enabled scissor test would limit the clear to its rectangle and could leave the texel
        // read below untouched.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        fbo.EndRenderFrame();
    }
    // The clear is in the colour surface's texture.
    std::vector<PxUint8> texels(32 * 32 * 4);
    glBindTexture(GL_TEXTURE_2D, colour->_getTexName());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Row 16, column 16 is texel 16 * 32 + 16 = 528, so its red is byte 2112 and its green byte
    // 2113. Red 0 and green 255 match the clear colour.
    EXPECT_EQ(texels[(16 * 32 + 16) * 4 + 0], 0);
    EXPECT_EQ(texels[(16 * 32 + 16) * 4 + 1], 255);
}

TEST_F(DvTextureSystemGLTest, RenderTargetsOfEveryFormatCode)
{
    // The target is what the texture is bound to, and the face is what its levels are queried by.
    // They differ for a cube map, whose levels cannot be queried through the cube target itself.
    struct Case {
        PxUint32 format;
        GLenum target, face, internal;
    };
    const Case kCases[] = {
        {0xF5000000, GL_TEXTURE_2D, GL_TEXTURE_2D, GL_RGBA},
        {0xF5000014, GL_TEXTURE_2D, GL_TEXTURE_2D, GL_RGBA16F_ARB},
        {0xF6000000, GL_TEXTURE_2D, GL_TEXTURE_2D, GL_DEPTH_STENCIL},
        {0xF7000000, GL_TEXTURE_2D, GL_TEXTURE_2D, GL_DEPTH_COMPONENT},
        {0xF8000000, GL_TEXTURE_2D, GL_TEXTURE_2D, GL_DEPTH_COMPONENT},
        {0xF9000015, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, GL_RGBA32F_ARB},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.format);
        const PxUint32 h = c.target == GL_TEXTURE_CUBE_MAP ? 32u : 16u;   // cube faces are square
        auto* s = Make<DvTextureSurface>(32u, h, c.format, nullptr, 0u);
        ASSERT_FALSE(s->CheckError());
        EXPECT_EQ(s->GetNnsTexlist()->nTex, 1);
        EXPECT_TRUE(s->_getTextureUnit()->_isTextureTransReady());
        EXPECT_EQ(s->GetWidth(), 32u);
        glBindTexture(c.target, s->_getTexName());
        GLint w = 0, internal = 0;
        glGetTexLevelParameteriv(c.face, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(c.face, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
        glBindTexture(c.target, 0);
        EXPECT_EQ(w, 32);
        // Drivers may name an unsized internal format by the sized one they chose.
        if (c.internal != GL_RGBA && c.internal != GL_DEPTH_COMPONENT && c.internal != GL_DEPTH_STENCIL) {
            EXPECT_EQ(GLenum(internal), c.internal);
        }
    }
    auto* empty = Make<DvTextureSurface>(4u, 4u, 0xF2000004u, nullptr, 0u);
    // GL counts a generated name as a texture once it has been bound, so this shows more than that
    // a name was reserved.
    EXPECT_TRUE(glIsTexture(empty->_getTexName()));
    EXPECT_EQ(Width(empty->_getTexName()), 0);   // a name, no image
    // Taken after the surface above was made, so the difference below is due to the next surface
    // alone.
    const PxUint32 before = _dvTextureSystemGetTextureCount();
    auto* none = Make<DvTextureSurface>(4u, 4u, 0xF3000000u, nullptr, 0u);
    EXPECT_FALSE(none->CheckError());
    EXPECT_EQ(_dvTextureSystemGetTextureCount(), before + 1);   // counted, ready, no GL texture
    EXPECT_EQ(none->_getTexName(), 0u);
}

TEST_F(DvTextureSystemGLTest, IndexChunksPickSurfacesOfTheBankAndCommonTextures)
{
    const dds::Bytes own = dds::Ddm({Image(dds::kARGB8888, 4, 1), Image(dds::kARGB8888, 8, 2), Image(dds::kARGB8888, 16, 3)});
    const dds::Bytes common = dds::Ddm({Image(dds::kL8, 4, 4), Image(dds::kL8, 32, 5)});
    auto* all = Make<DvTexture>(own.data(), PxUint32(own.size()));
    auto* com = Make<DvTexture>(common.data(), PxUint32(common.size()));
    // The table of common textures is indexed by bank number. Slot 0 is empty, so the good chunk
    // refers to slot 1.
    DvTexture* commons[2] = {nullptr, com};
    // Builds an index chunk: the count first, then the values, each as four little-endian bytes.
    // The count is passed separately so that it can disagree with the number of values.
    auto dttb = [](std::vector<uint32_t> values, uint32_t count) {
        chunkfile::Bytes data;
        values.insert(values.begin(), count);
        for (uint32_t v : values) {
            for (int k = 0; k < 4; ++k) data.push_back(uint8_t(v >> (8 * k)));
        }
        return chunkfile::Chunk("DTTB", data);
    };
    // A plain value is a surface of the bank texture. With 01 in the top byte it is a common one:
    // the next byte picks the table's slot and the low part the surface. So 2 is the bank
    // texture's third surface, 0x01010001 is surface 1 of slot 1, and 0 is the bank texture's
    // first.
    const chunkfile::Bytes good = dttb({2, 0x01010001, 0}, 3);
    auto* idx = Make<DvTexture>(reinterpret_cast<const PxChunk*>(good.data()), all, commons, 2);
    ASSERT_FALSE(idx->CheckError());
    ASSERT_EQ(idx->GetTextureSurfaceCount(), 3);
    EXPECT_EQ(idx->GetTextureUnit(0), all->GetTextureUnit(2));
    EXPECT_EQ(idx->GetTextureUnit(1), com->GetTextureUnit(1));
    EXPECT_EQ(idx->GetTextureInfo(1)->TexName, com->GetTextureInfo(1)->TexName);
    // A picked unit is shared, not copied: one reference from the bank texture and one from the
    // index texture. Unit 1 was not picked and keeps its single reference.
    EXPECT_EQ(all->GetTextureUnit(0)->_getReferenceCount(), 2);
    EXPECT_EQ(all->GetTextureUnit(1)->_getReferenceCount(), 1);

    // The limits are tried just past their ends: surface 3 of three, surface 2 of two, slot 5 of a
    // table of two, and a count of 40 with two values behind it.
    const struct {
        const char* what;
        chunkfile::Bytes chunk;
    } kBad[] = {
        {"surface past the bank texture", dttb({3}, 1)},
        {"surface past the common texture", dttb({0x01010002}, 1)},
        {"common bank past the table", dttb({0x01050000}, 1)},
        {"count past the chunk", dttb({0, 1}, 40)},
        {"other tag", chunkfile::Chunk("DTTX", chunkfile::Bytes(8, 0))},
    };
    for (const auto& b : kBad) {
        SCOPED_TRACE(b.what);
        auto* t = Make<DvTexture>(reinterpret_cast<const PxChunk*>(b.chunk.data()), all, commons, 2);
        EXPECT_TRUE(t->CheckError());
        EXPECT_FALSE(t->CheckReady());
    }
}

TEST_F(DvTextureSystemGLTest, SurfacesShareUnitsThatOutliveTheirTexture)
{
    const dds::Bytes ddm = dds::Ddm({Image(dds::kARGB8888, 4, 1), Image(dds::kARGB8888, 8, 2)});
    // Made with plain new because it is destroyed during the test, before the surface that shares
    // its unit.
    auto* tex = new DvTexture(ddm.data(), PxUint32(ddm.size()));
    auto* surface = Make<DvTextureSurface>(static_cast<const DvTexture*>(tex), 1);
    ASSERT_FALSE(surface->CheckError());
    DvTextureUnit* unit = surface->_getTextureUnit();
    EXPECT_EQ(unit, tex->GetTextureUnit(1));
    EXPECT_EQ(unit->_getReferenceCount(), 2);
    EXPECT_TRUE(tex->ChangeTextureBySurface(surface, 1));   // the same unit: nothing changes
    EXPECT_EQ(unit->_getReferenceCount(), 2);
    // Slot 0 gives up its own unit and takes the surface's. That unit is now held by both slots of
    // the texture and by the surface, which makes three references.
    EXPECT_TRUE(tex->ChangeTextureBySurface(surface, 0));
    EXPECT_EQ(unit->_getReferenceCount(), 3);
    EXPECT_EQ(tex->GetTextureInfo(0)->TexName, surface->_getTexName());
    EXPECT_FALSE(tex->ChangeTextureBySurface(surface, 2));
    tex->Destroy();
    system_->NextFrame();
    // The texture gave back both of its references when it was deleted, and the surface's own
    // keeps the unit and its GL texture alive.
    EXPECT_EQ(unit->_getReferenceCount(), 1);
    EXPECT_EQ(Width(surface->_getTexName()), 8);
    // The cast gives the null pointer a type and so selects the constructor from a texture, as
    // there is also one that takes image data and a size.
    auto* past = Make<DvTextureSurface>(static_cast<const DvTexture*>(nullptr), 0);
    EXPECT_TRUE(past->CheckError());
}

TEST_F(DvTextureSystemGLTest, TheSubTextureServerFillsALevelARowAStep)
{
    CSubTexServer* server = _kp4TexGetServer();
    ASSERT_NE(server, nullptr);
    // A name that has no request waiting counts as ready.
    EXPECT_TRUE(kp4TexIsReady(12345));
    // From here on a surface's image is sent through the server's requests in steps, not at once
    // when the surface is made.
    kp4TexSetActive(QNE_TRUE);
    const dds::Bytes image = Image(dds::kARGB8888, 64, 7);
    auto* s = Make<DvTextureSurface>(image.data(), PxUint32(image.size()));
    const PxUint32 name = s->_getTexName();
    ASSERT_EQ(server->Requests().size(), 1u);
    EXPECT_FALSE(s->SubTextureIsReady());
    kp4TexExec();   // allocates the level
    EXPECT_EQ(server->Requests().front().line, 0);
    EXPECT_EQ(Width(name), 64);
    // After the allocation each step sends one row of this level. 63 steps leave row 63 as the
    // next, and the step after them sends it and removes the request.
    for (int i = 0; i < 63; ++i) kp4TexExec();
    ASSERT_EQ(server->Requests().size(), 1u);
    EXPECT_EQ(server->Requests().front().line, 63);
    kp4TexExec();
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_TRUE(s->SubTextureIsReady());
    glBindTexture(GL_TEXTURE_2D, name);
    std::vector<uint8_t> got(64 * 64 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // This format and type give the texels in the byte order of the file's pixels, so the two can
    // be compared directly. The file's first 128 bytes are the DDS magic and header and are left
    // out.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, got.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(got, std::vector<uint8_t>(image.begin() + 128, image.end()));

    // Deleting a name drops its requests and keeps the others' order.
    auto* a = Make<DvTextureSurface>(image.data(), PxUint32(image.size()));
    auto* b = Make<DvTextureSurface>(image.data(), PxUint32(image.size()));
    auto* c = Make<DvTextureSurface>(image.data(), PxUint32(image.size()));
    kp4TexDelete(b->_getTexName());
    ASSERT_EQ(server->Requests().size(), 2u);
    EXPECT_EQ(server->Requests().front().texname, a->_getTexName());
    EXPECT_EQ(server->Requests().back().texname, c->_getTexName());
    // A budget of 0 is raised to 1, so a step cannot be set to send nothing.
    kp4TexSetStep(0);
    EXPECT_EQ(server->GetStep(), 1);
    kp4TexFlush();
    EXPECT_TRUE(server->Requests().empty());
    kp4TexSetStep(32);
    kp4TexSetActive(QNE_FALSE);
}

// A level narrower than the budget takes budget / width + 1 rows a step, up
// to its last row; the largest budget sends a whole column at once.
TEST_F(DvTextureSystemGLTest, NarrowLevelsTakeSeveralRowsAStep)
{
    // The loop below expects a single request at a time and reads the front one, so none may be
    // left over from before.
    ASSERT_TRUE(_kp4TexGetServer()->Requests().empty());
    // With 8 wide and a budget of 32, a step takes 32 / 8 + 1 = 5 rows: the next row goes from 0
    // to 5, then stops at 8, not 10. With 3 wide and 7 it is 7 / 3 + 1 = 3 rows: 0, 3, then 5. In
    // the last case the + 1 would leave the signed 32-bit range, yet the step has to send the four
    // rows.
    const struct {
        const char*      name;
        PxSint32         width, height, step;
        std::vector<int> lines;   // the next row after each step from the allocation on
    } cases[] = {
        {"8 wide, budget 32", 8, 8, 32, {0, 5, 8}},
        {"3 wide, budget 7", 3, 5, 7, {0, 3, 5}},
        {"1 wide, the largest budget", 1, 4, 0x7FFFFFFF, {0, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PxUint8> texels(size_t(c.width * c.height * 4));
        // Steps of 7 repeat only after 256 bytes, and the largest level has 8 * 8 * 4 = 256, so no
        // two bytes of a level are equal and a misplaced row shows in the comparison.
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = PxUint8(i * 7 + 1);
        GLuint tex = 0;
        glGenTextures(1, &tex);
        kp4TexSetStep(c.step);
        kp4TexTexImage2D(tex, GL_TEXTURE_2D, 0, GL_RGBA8, c.width, c.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, 4,
                         texels.data());
        for (int line : c.lines) {
            kp4TexExec();
            // The last entry equals the height, which means that the request is finished and gone,
            // so there is no front request to read then.
            if (line < c.height) {
                ASSERT_EQ(_kp4TexGetServer()->Requests().size(), 1u);
                EXPECT_EQ(_kp4TexGetServer()->Requests().front().line, line);
            }
        }
        EXPECT_TRUE(_kp4TexGetServer()->Requests().empty());
        std::vector<PxUint8> got(texels.size());
        glBindTexture(GL_TEXTURE_2D, tex);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, got.data());
        // Puts GL's default pack alignment back for later reads.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(got, texels);
        // No surface owns this texture, so the test deletes it.
        glDeleteTextures(1, &tex);
    }
    kp4TexSetStep(32);
}
