/*
 * Plays generated movies from memory through VlSfdSimple and checks what its display side asks of
 * the recording render system: the surfaces made, the quad drawn and the debug text. Playing()
 * brings a player to an accepted PlayStart(), the fixture's Frame() then moves the clock and the
 * servers on one step, and the tests read the lists in render_. Those lists and counters add up
 * within a test, so a later movie or case clears them first or counts on from the old total.
 */
#include "PxHeap.h"
#include "VlSfdFixture.h"
#include "sofdec/VlSfdWork.h"

namespace {

class VlSfdDisplayTest : public VlSfdFixture {
protected:
    // The order matters: the block is registered before the analysis starts, one Frame() lets the
    // servers work on it, and the plane switch is set before PlayStart(), which makes the surfaces
    // that depend on it. The caller must Destroy() the player.
    VlSfdSimple* Playing(VlSfd_BufFmt fmt, VlSfd_Compo compo, PxBool planes, const kitmedia::Movie& m = {})
    {
        data_ = kitmedia::BuildMovie(m);
        auto* v = new VlSfdSimple(data_.data(), PxUint32(data_.size()));
        std::vector<uint8_t>& b = Block();
        // The whole 20 MiB (0x1400000 bytes) may go out as one piece, requests below 4096 bytes
        // are not served from the block, and 127 is its priority, where lower numbers are tried
        // first.
        EXPECT_TRUE(v->RegistMemory(b.data(), PxUint32(b.size()), 0x1400000, 4096, 127));
        EXPECT_TRUE(v->AnalyzeDataStart());
        Frame();
        v->SetYCCPlaneShader(planes);
        VlSfdParam p{};
        p.pool = 2;
        p.compo = compo;
        p.buffmt = fmt;
        EXPECT_TRUE(v->PlayStart(&p, PX_FALSE));
        return v;
    }
    // The movie bytes the player points at. Playing() replaces them, so an earlier player must be
    // destroyed before the next call.
    std::vector<uint8_t> data_;
};

TEST_F(VlSfdDisplayTest, PlaneAndRgbaTexturesForA720x416Movie)
{
    VlSfdSimple* v = Playing(VLSFD_BUFFMT_PLN_YCC420, VLSFD_COMPO_OPAQ, PX_TRUE);
    EXPECT_EQ(v->GetTag(), PX_TAG('S', 'F', 'D', 'W'));
    // The surfaces exist as soon as PlayStart() returns: one of full size, then two of half the
    // width and height (720 / 2 = 360, 416 / 2 = 208).
    ASSERT_EQ(render_.made.size(), 3u);
    const VlSfdRecordingRender::Made want[] = {{720, 416, 0xF2000010u}, {360, 208, 0xF2000010u}, {360, 208, 0xF2000010u}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(render_.made[i].width, want[i].width) << i;
        EXPECT_EQ(render_.made[i].height, want[i].height) << i;
        EXPECT_EQ(render_.made[i].format, want[i].format) << i;
    }
    EXPECT_NE(v->GetCrTexture(), nullptr);
    EXPECT_NE(v->GetCbTexture(), nullptr);
    EXPECT_EQ(v->GetConvertBuffer(), nullptr);
    v->Destroy();
    // Destroy() gives the surfaces back at once, before the server's next turn.
    EXPECT_EQ(render_.destroyed, 3);

    // Only the list is cleared; the destroyed counter stays at 3 for the check further down.
    render_.made.clear();
    VlSfdSimple* rgba = Playing(VLSFD_BUFFMT_PLN_YCC420, VLSFD_COMPO_OPAQ, PX_FALSE);   // planes, switch off
    ASSERT_EQ(render_.made.size(), 1u);
    EXPECT_EQ(render_.made[0].width, 720u);
    EXPECT_EQ(render_.made[0].height, 416u);
    EXPECT_EQ(render_.made[0].format, 0xF2000004u);
    ASSERT_NE(rgba->GetConvertBuffer(), nullptr);
    // One RGBA frame takes 720 * 416 * 4 = 1198080 bytes. The heap is asked for the block's size,
    // which may be larger than the request.
    EXPECT_GE(PxHeapGetBlockSize(const_cast<PxUint8*>(rgba->GetConvertBuffer())), 1198080u);
    EXPECT_EQ(rgba->GetCrTexture(), nullptr);
    Frame();   // the first frame converted into the buffer
    ASSERT_TRUE(rgba->CheckReady());
    const PxUint8* px = rgba->GetConvertBuffer();
    EXPECT_EQ(px[3], 255);
    rgba->DestroyTexture();
    rgba->DestroyTexture();   // the second finds nothing
    // Three from the first player and one from this one.
    EXPECT_EQ(render_.destroyed, 4);
    EXPECT_EQ(rgba->GetTexture(), nullptr);
    rgba->Destroy();
    Frame();
}

// A texture the render system cannot make fails the play's start like a
// missing conversion buffer; the surfaces made before it are given back.
TEST_F(VlSfdDisplayTest, ATextureThatCannotBeMadeFailsThePlayStart)
{
    struct Case {
        VlSfd_BufFmt fmt;
        PxBool planes;
        // Index of the first surface refused, and so also the number made before the failure.
        int refuseFrom;
    };
    // The RGBA path needs a single surface, so it can fail only at 0; the plane path needs three
    // and is made to fail at each of them.
    const Case cases[] = {{VLSFD_BUFFMT_ARGB8888, PX_FALSE, 0},
                          {VLSFD_BUFFMT_PLN_YCC420, PX_TRUE, 0},
                          {VLSFD_BUFFMT_PLN_YCC420, PX_TRUE, 1},
                          {VLSFD_BUFFMT_PLN_YCC420, PX_TRUE, 2}};
    data_ = kitmedia::BuildMovie({});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "planes " << c.planes << ", refused from " << c.refuseFrom);
        // The refusal compares the length of this list with refuseFrom, so entries left from the
        // case before would move the point of failure.
        render_.made.clear();
        render_.destroyed = 0;
        render_.refuseFrom = c.refuseFrom;
        // The steps of Playing() are repeated here because that helper expects PlayStart() to
        // succeed.
        auto* v = new VlSfdSimple(data_.data(), PxUint32(data_.size()));
        std::vector<uint8_t>& b = Block();
        ASSERT_TRUE(v->RegistMemory(b.data(), PxUint32(b.size()), 0x1400000, 4096, 127));
        ASSERT_TRUE(v->AnalyzeDataStart());
        Frame();
        v->SetYCCPlaneShader(c.planes);
        VlSfdParam p{};
        p.pool = 2;
        p.compo = VLSFD_COMPO_OPAQ;
        p.buffmt = c.fmt;
        EXPECT_FALSE(v->PlayStart(&p, PX_FALSE));
        EXPECT_EQ(int(render_.made.size()), c.refuseFrom);
        Frame();
        v->Destroy();
        Frame();
        // Each surface made is given back exactly once: with refuseFrom 2, two are made and two
        // destroyed, and the Destroy() after the failed start adds none.
        EXPECT_EQ(render_.destroyed, c.refuseFrom);
    }
    render_.refuseFrom = -1;
}

TEST_F(VlSfdDisplayTest, FullAlphaHalvesTheHeight)
{
    VlSfdSimple* v = Playing(VLSFD_BUFFMT_PLN_YCC420, VLSFD_COMPO_ALPHFULL, PX_TRUE);
    EXPECT_EQ(v->GetWidth(), 720u);
    // 416 / 2 = 208 for the picture, and the smaller planes halve that again to 104.
    EXPECT_EQ(v->GetHeight(), 208u);
    ASSERT_EQ(render_.made.size(), 3u);
    EXPECT_EQ(render_.made[0].height, 208u);
    EXPECT_EQ(render_.made[1].height, 104u);
    v->Destroy();
    Frame();
}

TEST_F(VlSfdDisplayTest, QuadOpacityAndCorners)
{
    VlSfdSimple* v = Playing(VLSFD_BUFFMT_ARGB8888, VLSFD_COMPO_OPAQ, PX_FALSE);
    EXPECT_EQ(v->GetDrawWidth(), 640.0f);   // the screen size
    EXPECT_EQ(v->GetDrawHeight(), 480.0f);
    EXPECT_EQ(v->GetPosition().z, -10.0f);
    v->Draw();   // no frame yet
    EXPECT_TRUE(render_.quads.empty());
    Frame();
    ASSERT_TRUE(v->CheckReady());
    ZtVectorQNGL at;
    at.x = 10.0f;
    at.y = 20.0f;
    at.z = -5.0f;
    at.w = 1.0f;
    v->SetPosition(at);
    v->SetDrawWidth(100.0f);
    v->SetDrawHeight(50.0f);
    v->Draw();
    ASSERT_EQ(render_.quads.size(), 1u);
    const VlSfdQuad& q = render_.quads[0];
    EXPECT_FALSE(q.translucent);
    EXPECT_EQ(q.surface, v->GetTexture());
    EXPECT_EQ(q.sortGroup, 127u);
    EXPECT_EQ(q.blendMode, 3u);
    EXPECT_EQ(q.filterMode, 1u);
    // The left edge comes first, then the right, each from y = 20 to y = 70. The position is the
    // corner with texture coordinates 0, 0; the far corner is 10 + 100 = 110 and 20 + 50 = 70.
    const float want[4][5] = {{10, 20, -5, 0, 0}, {10, 70, -5, 0, 1}, {110, 20, -5, 1, 0}, {110, 70, -5, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.vertex[i].x, want[i][0]) << i;
        EXPECT_EQ(q.vertex[i].y, want[i][1]) << i;
        EXPECT_EQ(q.vertex[i].z, want[i][2]) << i;
        EXPECT_EQ(q.vertex[i].u, want[i][3]) << i;
        EXPECT_EQ(q.vertex[i].v, want[i][4]) << i;
        EXPECT_EQ(q.vertex[i].color, 0xFFFFFFFFu);
    }
    // One corner with an alpha of 0xFE is enough to make the whole quad translucent.
    v->SetBaseColor(0xFEFFFFFFu, 2);
    v->Draw();
    EXPECT_TRUE(render_.quads.back().translucent);
    // There are four corners, 0 to 3; reading past them gives opaque white.
    EXPECT_EQ(v->GetBaseColor(4), 0xFFFFFFFFu);
    v->SetBaseColor(0x12345678u, 4);   // nothing
    for (PxUint32 i = 0; i < 4; ++i) EXPECT_NE(v->GetBaseColor(i), 0x12345678u);
    // Without an index the colour goes to all corners, which also replaces the 0xFE alpha of
    // corner 2, so the quad is opaque again.
    v->SetBaseColor(0xFF000000u);
    v->Draw();
    EXPECT_FALSE(render_.quads.back().translucent);
    v->Destroy();
    Frame();

    // Any composition but opaque is translucent.
    render_.quads.clear();
    VlSfdSimple* a = Playing(VLSFD_BUFFMT_ARGB8888, VLSFD_COMPO_AUTO, PX_FALSE);
    Frame();
    a->Draw();
    ASSERT_EQ(render_.quads.size(), 1u);
    EXPECT_TRUE(render_.quads[0].translucent);
    a->Destroy();
    Frame();
}

TEST_F(VlSfdDisplayTest, DebugTextNeverShowsTheKey)
{
    VlSfdSimple* v = Playing(VLSFD_BUFFMT_PLN_YCC420, VLSFD_COMPO_OPAQ, PX_TRUE);
    const std::string key = "KEYVALUE-FROM-SETTINGS";
    v->SetCipherKeycode(key.c_str());
    Frame();
    out_.Clear();
    v->ShowInfo();
    EXPECT_NE(out_.Text().find("\tcipher keycode ... set\n"), std::string::npos);
    EXPECT_EQ(out_.Text().find(key), std::string::npos);
    EXPECT_NE(out_.Text().find("\t\tbuf format ... YCC 4:2:0 Plane\n"), std::string::npos);
    EXPECT_NE(out_.Text().find("\t\ttype      ... user free area\n"), std::string::npos);
    v->SetCipherKeycode(nullptr);
    out_.Clear();
    v->ShowControlInfo();
    EXPECT_NE(out_.Text().find("\tcipher keycode ... non\n"), std::string::npos);
    v->DrawControlInfo(0, 0, 16, 0xFFFFFFFFu);
    v->DrawFrameInfo(0, 0, 16, 0xFFFFFFFFu);
    v->DrawDisplayInfo(0, 0, 16, 0xFFFFFFFFu);
    EXPECT_EQ(render_.textBlocks, 3);
    // Stops the test before the first and last lines are read from a list that is too short. The
    // lines of the three calls stand in it in call order.
    ASSERT_GE(render_.lines.size(), 20u);
    EXPECT_EQ(render_.lines[0], "STAT      PLAYING");
    EXPECT_NE(std::find(render_.lines.begin(), render_.lines.end(), "FRM TYPE      PROGRESSIVE"), render_.lines.end());
    EXPECT_EQ(render_.lines.back(), "BLEND MODE 3");
    v->Destroy();
    Frame();
}

}  // namespace
