// Needs an X display with GLX (Xvfb with Mesa): plays generated movies and
// reads the uploaded textures back against the frames the kit produced.
#include "VlSfdFixture.h"
#include "sofdec/VlSfdWork.h"

#include "KitFormats.h"

#include <GL/gl.h>
#include "GLXTestContext.h"

namespace {

struct TexSize {
    GLint w = 0, h = 0;
};

// Needs a current GL context and leaves the texture bound.
TexSize SizeOf(PxUint32 name)
{
    TexSize s;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &s.w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &s.h);
    return s;
}

std::vector<uint8_t> Read(PxUint32 name, GLenum format, int w, int h, int channels)
{
    std::vector<uint8_t> out(size_t(w) * h * channels);
    glBindTexture(GL_TEXTURE_2D, name);
    // With the default alignment of 4, GL would pad each row: a plane 50 samples wide would be
    // written with 52 bytes a row and run past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, out.data());
    return out;
}

class VlSfdUploadTest : public VlSfdFixture {
protected:
    void SetUp() override
    {
        // The skip leaves before the fixture is set up, but TearDown() runs all the same and so
        // has to ask for the context too.
        if (!gl_.Ok()) GTEST_SKIP() << "no X display with GLX";
        VlSfdFixture::SetUp();
        // The fixture has just installed its recorder; this must come after it and before a movie
        // makes its textures.
        VlSfdSetRender(nullptr);   // the library's own GL textures
    }
    void TearDown() override
    {
        if (gl_.Ok()) VlSfdFixture::TearDown();
    }
    VlSfdSimple* Play(const kitmedia::Movie& m, VlSfd_BufFmt fmt, PxBool planes)
    {
        // The fixture's directory is assigned to "mv+", so the player finds the file there by its
        // name.
        WriteMovie("m.sfd", m);
        auto* v = new VlSfdSimple("mv+", "m.sfd");
        std::vector<uint8_t>& b = Block();
        EXPECT_TRUE(v->RegistMemory(b.data(), PxUint32(b.size()), 0x1400000, 4096, 127));
        EXPECT_TRUE(v->AnalyzeDataStart());
        // At least one frame has to pass. 0 would mean the analysis never made the player busy,
        // and -1 that it was still busy after 400 frames.
        EXPECT_GE(FramesUntil([&] { return !v->CheckBusy(); }), 1);
        v->SetYCCPlaneShader(planes);
        VlSfdParam p{};
        p.bps = 0x1E00000;
        p.pool = 5;
        p.stm = 1;
        p.compo = VLSFD_COMPO_OPAQ;
        p.buffmt = fmt;
        EXPECT_TRUE(v->PlayStart(&p, PX_TRUE));
        v->SetPause(PX_TRUE);
        v->SetPause(PX_FALSE);
        EXPECT_GE(FramesUntil([&] { return v->CheckReady() != 0; }), 1);
        return v;
    }
    // The planes of the frame last uploaded against the kit's picture.
    void CheckPlanes(VlSfdSimple* v, const kitmedia::Movie& m)
    {
        // The smaller planes are read at half the size each way, so the movies checked here need
        // an even width and height.
        const int w = m.width, h = m.height;
        const TexSize ys = SizeOf(v->GetTexture()->GetTexName());
        const TexSize crs = SizeOf(v->GetCrTexture()->GetTexName());
        const TexSize cbs = SizeOf(v->GetCbTexture()->GetTexName());
        EXPECT_EQ(ys.w, w);
        EXPECT_EQ(ys.h, h);
        EXPECT_EQ(crs.w, w / 2);
        EXPECT_EQ(crs.h, h / 2);
        EXPECT_EQ(cbs.w, w / 2);
        EXPECT_EQ(cbs.h, h / 2);
        // The kit computes its picture from the frame number, so no Frame() may run between this
        // line and the reads below.
        const uint32_t fno = uint32_t(v->GetCurrentFrameNoPerFile());
        const std::vector<uint8_t> y = Read(v->GetTexture()->GetTexName(), GL_LUMINANCE, w, h, 1);
        const std::vector<uint8_t> cr = Read(v->GetCrTexture()->GetTexName(), GL_LUMINANCE, w / 2, h / 2, 1);
        const std::vector<uint8_t> cb = Read(v->GetCbTexture()->GetTexName(), GL_LUMINANCE, w / 2, h / 2, 1);
        // Wrong samples are counted and reported once; a shifted 720 x 416 picture could otherwise
        // print hundreds of thousands of failures.
        int bad = 0;
        for (int yy = 0; yy < h; ++yy) {
            for (int xx = 0; xx < w; ++xx) bad += y[size_t(yy) * w + xx] != KitMovieSampleY(xx, yy, fno, m.seed);
        }
        for (int yy = 0; yy < h / 2; ++yy) {
            for (int xx = 0; xx < w / 2; ++xx) {
                bad += cr[size_t(yy) * (w / 2) + xx] != KitMovieSampleCr(xx, yy, fno, m.seed);
                bad += cb[size_t(yy) * (w / 2) + xx] != KitMovieSampleCb(xx, yy, fno, m.seed);
            }
        }
        EXPECT_EQ(bad, 0) << "frame " << fno;
    }

    // As a member it is built before SetUp() and outlives TearDown(), so the context is there
    // while the players release their textures.
    GLXTestContext gl_{64, 64};
};

TEST_F(VlSfdUploadTest, PlanesOfA720x416MovieFrameByFrame)
{
    kitmedia::Movie m;   // 720 × 416 at 30 frames a second
    VlSfdSimple* v = Play(m, VLSFD_BUFFMT_PLN_YCC420, PX_TRUE);
    CheckPlanes(v, m);
    const PxSint32 first = v->GetCurrentFrameNo();
    // Ten steps of 16666 µs are about 167 ms, or five movie frames at 30 a second.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_GT(v->GetCurrentFrameNo(), first);   // later frames reach the textures too
    CheckPlanes(v, m);
    // GL keeps an error until it is asked for, so this one call also covers the uploads and reads
    // before it.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    v->Destroy();
    Frame();
}

TEST_F(VlSfdUploadTest, RowLengthOfPaddedRows)
{
    kitmedia::Movie m;
    // If the upload took the rows as 100 samples long, each row would start 12 samples too early
    // and the picture would slant.
    m.width = 100;   // rows are padded to 112 samples in the kit's frame
    m.height = 60;
    VlSfdSimple* v = Play(m, VLSFD_BUFFMT_PLN_YCC420, PX_TRUE);
    CheckPlanes(v, m);
    // Starts at a value that fails the check, so a query that writes nothing cannot pass for 0.
    GLint row = -1;
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row);
    EXPECT_EQ(row, 0);   // put back after the uploads
    v->Destroy();
    Frame();
}

TEST_F(VlSfdUploadTest, RgbaPathUploadsTheConvertedFrame)
{
    kitmedia::Movie m;
    m.width = 128;
    m.height = 64;
    VlSfdSimple* v = Play(m, VLSFD_BUFFMT_ARGB8888, PX_FALSE);
    const TexSize s = SizeOf(v->GetTexture()->GetTexName());
    EXPECT_EQ(s.w, 128);
    EXPECT_EQ(s.h, 64);
    const std::vector<uint8_t> rgba = Read(v->GetTexture()->GetTexName(), GL_RGBA, 128, 64, 4);
    const PxUint8* buf = v->GetConvertBuffer();
    ASSERT_NE(buf, nullptr);
    // Compares all 128 * 64 * 4 = 32768 bytes. No Frame() has run since the upload, so the buffer
    // still holds the same picture.
    EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), buf));
    EXPECT_EQ(rgba[3], 255);   // opaque alpha
    v->Destroy();
    Frame();
}

}  // namespace
