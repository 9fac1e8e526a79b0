// Geometry modules drawn through the real graphics binding: small scenes in
// a 128-pixel framebuffer whose pixels show what each module built.
#include "../../../fuzz/FuzzExact.h"
#include "../../kernel/QmkRuntimeFixture.h"
#include "DdsWriter.h"
#include "FbdaWriter.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "FnmGeometry.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkMath.h"
#include "QmkRBLSystem.h"
#include "QmkServer.h"
#include "QmkSpangleBase.h"
#include "qnGLFixture.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// A white, opaque texture: what lands on the screen is the vertex colour.
fbda::Bytes WhiteTexture()
{
    dds::Layout layout;
    layout.format = dds::kARGB8888;
    layout.width = layout.height = 8;
    dds::Image image = dds::Write(layout);
    // Fills the pixels of the top level at the offset the writer reports, leaving the header
    // before them as written.
    std::memset(image.bytes.data() + image.levels[0].offset, 0xFF, image.levels[0].bytes);
    return image.bytes;
}

// Play runs an effect text for a number of frames and leaves the last picture in the framebuffer,
// and the tests then probe it with Lit, LitAt and Pixel. The view spans 8 units over 128 pixels,
// so one unit is 16 pixels and the origin sits at pixel (64, 64); the expected numbers in the
// tests follow from that.
class FnmGeometryGLTest : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        // A skipped test leaves the server pointers null, and TearDown repeats the check so that
        // it does not undo a setup that never took place.
        if (IsSkipped()) return;
        qnMakeOrthoMatrix(&proj_, -4, 4, -4, 4, 0.1f, 100.0f);
        qnSetProjection(&proj_, QNE_PROJECTION_TYPE_ORTHO);
        QmkEnv* env = QmkEnvGet();
        env->SetScreenSize(kSize, kSize);
        QmMatrix p;
        std::memcpy(p.m, proj_.m, sizeof p.m);
        env->SetProjectionMatrix(&p);
        // Gives the tests a default eye on the z axis. A test that needs another view replaces it
        // before calling Play.
        LookFrom(0, 0, 10);
        essences_ = new QmkEssenceServer();
        spangles_ = new QmkSpangleServer(0);
        QmkSetupQuillmarkRBLSystem(essences_, spangles_);
        moms_ = new FnkMomServer();
        ASSERT_TRUE(FnmAttachGeometryMomentum(moms_));
        FnkSetDefaultMomentumServer(moms_);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            // Reverses SetUp: the default server is withdrawn before it is deleted, and the RBL
            // system exits before the servers it was set up with go away.
            FnkEraseDefaultMomentumServer();
            delete moms_;
            QmkExitQuillmarkRBLSystem();
            delete spangles_;
            delete essences_;
        }
        QnGLTest::TearDown();
    }
    // The camera at (x, y, z) looking at the origin, y up, as the environment's view.
    void LookFrom(float x, float y, float z)
    {
        QmkCamera* cam = QmkEnvGet()->GetCamera();
        cam->SetPosition(x, y, z);
        cam->SetTarget(0, 0, 0);
        // With y as the up direction the eye must stay off the y axis, where the line of sight and
        // the up vector would be parallel and give no sideways direction.
        cam->SetUpVector(0, 1, 0);
        QmkEnvGet()->SetCurrentMatrix(cam->GetMatrix());
    }
    // Plays the effect for `frames` frames and leaves the last one in the framebuffer.
    void Play(const std::string& text, int frames, const std::function<void(int)>& each = {},
              QmkSpangleBase* coord = nullptr)
    {
        std::string error;
        const auto e = fbda::Parse(text, &error);
        // A failed ASSERT returns from Play alone. The calling test carries on and judges whatever
        // the framebuffer holds.
        ASSERT_TRUE(e) << error;
        // Counted before the images are built. The inner block ends the trunk and then the
        // instance before the second count, so anything the effect still holds shows up as a
        // difference.
        const QmSint32 heapBefore = QmkHeapGetAllocNumber();
        Store data(fbda::Write(*e)), pack(fbda::WritePack({{fbda::ResourceChunk("DDS ", WhiteTexture()), -1, false}}));
        {
            FnkDataInst inst(data.Chunk(), data.size, 0, 0);
            ASSERT_EQ(inst.AttachResource(pack.Chunk(), pack.size), 1u);
            FnkTrunk trunk(1.0f);
            ASSERT_TRUE(trunk.Start(&inst, 0, coord, nullptr, nullptr));
            // Points at a local trunk, so it is valid during the callbacks and is cleared before
            // the trunk goes out of scope.
            playing_ = &trunk;
            for (int f = 0; f < frames; ++f) {
                // The callback runs twice a frame and tells the calls apart by sign: frame 0
                // passes -1 before it and 0 after it, frame 5 passes -6 and 5. A callback gets the
                // frame back from a negative value as -1 - f.
                if (each) each(-1 - f);  // before the frame
                // Clearing before each frame keeps trails of earlier pictures out of the pixel
                // counts; what remains after the loop is the last frame alone.
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                trunk.ServerExec(1.0f);
                trunk.ServerDraw();
                trunk.ServerPostExec();
                if (each) each(f);
            }
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            playing_ = nullptr;
        }
        EXPECT_EQ(QmkHeapGetAllocNumber(), heapBefore) << "the effect gave back what it took";
    }
    // Pixels whose red, green or blue is lit.
    long Lit()
    {
        std::vector<uint8_t> px(size_t(4 * kSize * kSize));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        long n = 0;
        // Tests the colour bytes and ignores alpha, so a cleared background counts as unlit even
        // if its alpha is set.
        for (size_t i = 0; i < px.size(); i += 4) n += (px[i] | px[i + 1] | px[i + 2]) != 0;
        return n;
    }
    bool LitAt(int x, int y)  // y from the top
    {
        const auto p = Pixel(x, y);
        return (p[0] | p[1] | p[2]) != 0;
    }

    struct Store {
        // An aligned block of exactly the image's size.
        explicit Store(const fbda::Bytes& b) : words(b), size(QmUint32(b.size())) {}
        QmChunk* Chunk() { return words.As<QmChunk>(); }
        fuzzsupport::Exact words;
        QmUint32 size;
    };

    // Being a member, it is alive before SetUp creates the servers and until after TearDown has
    // deleted them.
    QmkRuntime runtime_{8u << 20};
    QNS_MATRIX44 proj_;
    QmkEssenceServer* essences_ = nullptr;
    QmkSpangleServer* spangles_ = nullptr;
    FnkMomServer* moms_ = nullptr;
    FnkTrunk* playing_ = nullptr;  // the trunk Play runs, for its callbacks
};

std::string OneLeafEffect(const std::string& mom)
{
    // Resource index 0 of the leaf is the single white texture that Play packs, so the module's
    // own colour is what reaches the screen.
    return "trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=8 flags=2\nres list=DTX index=0\nmomlist id=0\n" + mom + "\n";
}

// One red 2 x 2 particle at the origin: 32 x 32 pixels when it faces the eye.
const char* kOneParticle = "mom id=101 p.width=2.0,2.0 p.height=2.0,2.0 p.interval=1000.0 p.life=1000.0 p.pool=1 "
                           "p.colorkeys=[[0.0,1.0,0.0,0.0,1.0]] ";

TEST_F(FnmGeometryGLTest, ABillboardFacesTheCameraFromWhereverItLooks)
{
    // The eyes stand 10 units from the origin in three directions. The projection is orthographic,
    // so a quad that faces the eye covers the same 1024 pixels from each of them.
    for (const auto& eye : {std::array<float, 3>{0, 0, 10}, std::array<float, 3>{10, 0, 0}, std::array<float, 3>{-6, 0, 8}}) {
        SCOPED_TRACE(eye[0]);
        LookFrom(eye[0], eye[1], eye[2]);
        Play(OneLeafEffect(std::string(kOneParticle) + "p.orient=0"), 3);
        EXPECT_NEAR(double(Lit()), 32.0 * 32.0, 32.0 * 4) << "a full square, seen face on";
        EXPECT_TRUE(LitAt(64, 64));
        // The square reaches 16 pixels from the centre, so a probe 20 pixels out is past its edge.
        EXPECT_FALSE(LitAt(64 + 20, 64));
        const auto c = Pixel(64, 64);
        EXPECT_GT(c[0], 200u);
        EXPECT_EQ(c[1], 0u);
    }
}

TEST_F(FnmGeometryGLTest, AParticleEntryIsTurnedToTheCameraByTheRenderable)
{
    // The module is given no orientation here, yet the square must look the same from the front
    // and from the side.
    for (const auto& eye : {std::array<float, 3>{0, 0, 10}, std::array<float, 3>{10, 0, 0}}) {
        SCOPED_TRACE(eye[0]);
        LookFrom(eye[0], eye[1], eye[2]);
        Play(OneLeafEffect("mom id=103 p.width=2.0,2.0 p.height=2.0,2.0 p.interval=1000.0 p.life=1000.0 p.pool=1 "
                           "p.colorkeys=[[0.0,0.0,0.0,1.0,1.0]]"),
             3);
        EXPECT_NEAR(double(Lit()), 32.0 * 32.0, 32.0 * 4);
        const auto c = Pixel(64, 64);
        EXPECT_GT(c[2], 200u) << "blue";
        EXPECT_EQ(c[0], 0u);
    }
}

TEST_F(FnmGeometryGLTest, AFixedOrientationIsSeenEdgeOnFromTheSide)
{
    LookFrom(10, 0, 0);
    Play(OneLeafEffect(std::string(kOneParticle) + "p.orient=2 p.dirz=1.0,1.0"), 3);
    // Face on, the quad would cover about 1024 pixels; the limit leaves room for a thin line of
    // edge pixels.
    EXPECT_LT(Lit(), 100) << "the quad lies in the x-y plane and the eye is on the x axis";
}

TEST_F(FnmGeometryGLTest, ParticlesRiseWithTheirVelocity)
{
    // Stays -1 if column 64 has no lit pixel, which is far enough from the expected row 16 to fail
    // the check.
    int top = -1;
    Play(OneLeafEffect(std::string(kOneParticle) + "p.vely=0.1,0.1"), 20, [&](int f) {
        // Skips the calls before each frame, whose values are negative, and the frames before the
        // last. The rise of 2 units is 32 pixels, and half the particle's height adds 16.
        if (f != 19) return;
        for (int y = 0; y < kSize && top < 0; ++y)
            if (LitAt(64, y)) top = y;
    });
    // After 20 frames the centre is 2.0 (0.1 a frame) above the origin: the top edge at 64 - 48.
    EXPECT_NEAR(top, 64 - 48, 2);
}

TEST_F(FnmGeometryGLTest, AScreenTextureCoversItsRectangle)
{
    const char* corner = "0,0,255.0,0.0,255.0,0.0,255.0,0.0,255.0,0.0,0,0]]";
    auto track = [&](int i, int x, int y) {
        // Writes the corner's position twice into its one record, so both position pairs agree.
        return " p.corner" + std::to_string(i) + "=[[" + std::to_string(x) + ".0," + std::to_string(y) + ".0," +
               std::to_string(x) + ".0," + std::to_string(y) + ".0," + corner;
    };
    // The corners go top left, bottom left, top right, bottom right, in pixels with y counted
    // downwards. The rectangle from (20, 30) to (100, 90) covers 80 by 60, or 4800 pixels, and the
    // tolerance of 280 is one pixel along its outline.
    Play(OneLeafEffect("mom id=611 p.mode=2" + track(0, 20, 30) + track(1, 20, 90) + track(2, 100, 30) + track(3, 100, 90)), 2);
    EXPECT_NEAR(double(Lit()), 80.0 * 60.0, 80.0 * 2 + 60.0 * 2);
    EXPECT_TRUE(LitAt(21, 31));
    EXPECT_TRUE(LitAt(98, 88));
    EXPECT_FALSE(LitAt(18, 60));
    EXPECT_FALSE(LitAt(102, 60));
    EXPECT_FALSE(LitAt(60, 28));
    EXPECT_FALSE(LitAt(60, 92));
    const auto c = Pixel(60, 60);
    EXPECT_EQ(c[1], 255u) << "green, as its colour tracks say";
    EXPECT_EQ(c[0], 0u);
}

TEST_F(FnmGeometryGLTest, ALightningBoltJoinsItsEnds)
{
    // From (-3, 1) to (2, -1) in the leaf's frame, 0.4 wide, no jitter.
    Play(OneLeafEffect("mom id=600 p.points=24 p.width=[0.2,0.0] "
                       "p.keys=[[0.0,0,0,-3.0,0.0,1.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],"
                       "[1.0,0,0,2.0,0.0,-1.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]]"),
         2);
    // Turns view units into pixels: 16 a unit from the centre, with y flipped because rows count
    // from the top.
    auto px = [](float x, float y) { return std::pair<int, int>{int(64 + x * 16), int(64 - y * 16)}; };
    for (float t : {0.02f, 0.25f, 0.5f, 0.75f, 0.98f}) {
        const auto [x, y] = px(-3.0f + 5.0f * t, 1.0f - 2.0f * t);
        EXPECT_TRUE(LitAt(x, y)) << "along the bolt at " << t;
    }
    // Two probes lie on the bolt's line just past its ends, the other two to either side of its
    // middle.
    for (const auto& [x, y] : {px(-3.4f, 1.16f), px(2.4f, -1.16f), px(0.0f, 1.0f), px(0.0f, -1.0f)})
        EXPECT_FALSE(LitAt(x, y)) << x << "," << y;
    const double length = std::sqrt(25.0 + 4.0) * 16.0, width = 0.4 * 16.0;
    // The bolt is about 86 pixels long and 6.4 wide, so some 551 pixels are expected, give or take
    // a quarter for its slanted edges.
    EXPECT_NEAR(double(Lit()), length * width, length * width * 0.25);
}

TEST_F(FnmGeometryGLTest, LensFlareElementsLieOnTheLineThroughTheScreenCentre)
{
    QmMatrix view;
    QmkMatrixUnit(&view);
    view.m[12] = -2.0f, view.m[13] = 1.5f, view.m[14] = -10.0f;  // the light off the view axis
    QmkEnvGet()->SetCurrentMatrix(&view);
    // The light at (-2, 1.5) in the view, 16 pixels a unit from the centre.
    const float lx = 64 - 32, ly = 64 - 24;
    std::string elements;
    const float ts[] = {0.0f, 0.5f, 1.0f, 1.5f};
    for (float t : ts)
        elements += (elements.empty() ? "" : ",") + std::string("[0,") + std::to_string(t) +
                    ",0.0,-1.0,0.0,1.0,1.0,1.0,20.0,0.0,10.0,1.0,5.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0]";
    Play(OneLeafEffect("mom id=613 p.elements=[" + elements + "]"), 2);
    for (float t : ts) {
        // Blends from the light at t = 0 to the screen centre at t = 1 and carries on beyond it.
        // For t = 1.5, x is 96 - 16 = 80 and y is 96 - 20 = 76, on the far side of the centre.
        const int x = int(t * 64 + (1 - t) * lx), y = int(t * 64 + (1 - t) * ly);
        EXPECT_TRUE(LitAt(x, y)) << "element at " << t << ": " << x << "," << y;
    }
    EXPECT_FALSE(LitAt(int(lx), 64)) << "off the line";
    EXPECT_FALSE(LitAt(64, int(ly))) << "off the line";
    // Elements half a step of t apart are 16 pixels apart in x and 12 in y, so the 8-pixel squares
    // do not overlap and their areas add up.
    EXPECT_NEAR(double(Lit()), 4 * 64.0, 40.0) << "four 8-pixel squares";
}

// A model whose node 3 runs round a circle of radius 2.5, a step a frame.
class CircleNode : public QmkSpangleBase {
public:
    QmUint32 AttachResource(QmkEssenceBase*) override { return 1; }
    QmUint32 GetNodeConverted(QmMatrix* out, const QmMatrix* coordinate, QmSint32 node) override
    {
        // Returns 0 and leaves the output untouched for other nodes, so a module that asks for the
        // wrong node gets no path to follow.
        if (node != 3) return 0;
        *out = *coordinate;
        out->m[12] += 2.5f * std::cos(angle), out->m[13] += 2.5f * std::sin(angle);
        return 1;
    }
    float angle = 0.0f;
};

TEST_F(FnmGeometryGLTest, ARibbonFollowsItsNodesPath)
{
    CircleNode node;
    const int frames = 24;
    const float step = 0.12f;
    Play("trunk id=0\nbranch id=0 flags=1 coord=1\nleaf id=0 restype=8 flags=2\nres list=DTX index=0\nmomlist id=0\n"
         "mom id=122 p.node=3 p.keys=12 p.segments=24 p.width=0.3 p.endwidth=0.3 p.color=1.0,1.0,0.0\n",
         frames, [&](int f) { if (f < 0) node.angle = float(-1 - f) * step; }, &node);
    // The points the node passed lately are on the ribbon, up to just behind its head
    // (the head itself is the strip's end edge).
    auto at = [](float a) { return std::pair<int, int>{int(64 + 16 * 2.5f * std::cos(a)), int(64 - 16 * 2.5f * std::sin(a))}; };
    // The node moves before each frame, so the last of the 24 frames has it at step 23. The probes
    // cover steps 12 to 22.5 in halves, which also tests the stretches between recorded positions.
    for (float f = float(frames - 12); f <= float(frames) - 1.3f; f += 0.5f) {
        const auto [x, y] = at(f * step);
        EXPECT_TRUE(LitAt(x, y)) << "frame " << f << " at " << x << "," << y;
    }
    // The node passed 0 and 0.6 at steps 0 and 5, too long ago for a trail of 12 keys. The last
    // two angles lie beyond 2.76, the furthest it got.
    for (float a : {0.0f, 0.6f, 3.14f + 1.5f, 4.5f}) {
        const auto [x, y] = at(a);
        EXPECT_FALSE(LitAt(x, y)) << "not travelled lately: " << a;
    }
    EXPECT_FALSE(LitAt(64, 64));
    const auto c = Pixel(at(float(frames - 4) * step).first, at(float(frames - 4) * step).second);
    EXPECT_GT(c[0], 200u);
    EXPECT_GT(c[1], 200u);
    EXPECT_EQ(c[2], 0u) << "yellow, as its colour says";
}

TEST_F(FnmGeometryGLTest, ALineIsAStripAlongItsTrail)
{
    // One line from the origin moving +x at 0.5 a frame, a trail of 5 points: after
    // 6 frames its points run from x = 3 back to x = 1.
    Play(OneLeafEffect("mom id=102 p.points=5 p.width=0.5 p.interval=1000.0 p.life=1000.0 p.velx=0.5,0.5 "
                       "p.colorkeys=[[0.0,1.0,0.0,1.0,1.0]]"),
         6);
    for (float x : {1.2f, 2.0f, 2.8f}) EXPECT_TRUE(LitAt(int(64 + 16 * x), 64)) << x;
    for (float x : {0.5f, 3.5f}) EXPECT_FALSE(LitAt(int(64 + 16 * x), 64)) << x;
    EXPECT_FALSE(LitAt(int(64 + 16 * 2.0f), 64 - 8)) << "half a width of 0.25 is 4 pixels";
    // Two units of length by half a unit of width make 32 by 8, or 256 pixels, with a quarter of
    // that as tolerance.
    EXPECT_NEAR(double(Lit()), 2.0 * 16 * 0.5 * 16, 2.0 * 16 * 0.5 * 16 * 0.25);
}

TEST_F(FnmGeometryGLTest, SparksLieAlongTheStretchTheEmitterCovered)
{
    // The emitter at (-2, 0), then at (2, 0): one spark, then four from the new position back.
    Play(OneLeafEffect("mom id=105 p.count=4,4 p.width=0.4,0.4 p.height=0.4,0.4 p.life=1000.0"), 2, [&](int f) {
        // Moves the emitter before a frame and ignores the calls after it. The value -1 is the
        // first frame, placed at x = -2; the second is placed at x = 2.
        if (f >= 0) return;
        QmMatrix at;
        QmkMatrixUnit(&at);
        at.m[12] = f == -1 ? -2.0f : 2.0f;
        playing_->SetMasterMatrix(&at);
    });
    // The four sparks of the second frame divide the 4 units covered into steps of 1 and land at
    // 2, 1, 0 and -1; the spark at -2 is from the first frame.
    for (float x : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f}) EXPECT_TRUE(LitAt(int(64 + 16 * x), 64)) << x;
    // A spark is 0.4 wide and reaches 0.2 to each side, so the midpoints between neighbours stay
    // dark.
    for (float x : {-1.5f, 0.5f, 2.6f}) EXPECT_FALSE(LitAt(int(64 + 16 * x), 64)) << x;
}

// A model whose node 0 stands at (1.5, 1.0) and node 1 at (1.5, -1.0) shifted by x.
class TwoNodes : public QmkSpangleBase {
public:
    QmUint32 AttachResource(QmkEssenceBase*) override { return 1; }
    QmUint32 GetNodeMatrix(QmMatrix* out, QmUint32 node) override
    {
        QmkMatrixUnit(out);
        // Node 0 gets the upper position and any other index the lower one, so the two nodes form
        // a vertical edge 2 units long that x moves sideways.
        out->m[12] = 1.5f + x, out->m[13] = node == 0 ? 1.0f : -1.0f;
        return 1;
    }
    float x = 0.0f;
};

TEST_F(FnmGeometryGLTest, NodeParticlesAreBornOnTheirNode)
{
    TwoNodes model;
    Play("trunk id=0\nbranch id=0 flags=1 coord=3\nleaf id=0 restype=8 flags=2\nres list=DTX index=0\nmomlist id=0\n"
         "mom id=106 p.interval=1000.0 p.life=1000.0,1000.0 p.width=1.0,1.0 p.height=1.0,1.0 "
         "p.nodes=[[0,0.0,0.0,0.0,0.0,0.0,1,0,0],[1,0.0,0.0,0.0,0.0,0.0,1,0,0]]\n",
         2, {}, &model);
    EXPECT_TRUE(LitAt(64 + 24, 64 - 16)) << "node 0";
    EXPECT_TRUE(LitAt(64 + 24, 64 + 16)) << "node 1";
    EXPECT_FALSE(LitAt(64, 64));
    // Two squares of 16 by 16 pixels are expected, each allowed a pixel along its four sides.
    EXPECT_NEAR(double(Lit()), 2 * 16.0 * 16.0, 2 * 16.0 * 4);
}

TEST_F(FnmGeometryGLTest, ABlurBeltFillsTheSweepBetweenItsNodes)
{
    // Declared before Play and changed by its callback. The thirteenth frame sets x to -0.25 * 12
    // = -3, which puts the nodes at 1.5 - 3 = -1.5.
    TwoNodes model;
    // The blade sweeps from x = 1.5 to x = -1.5 over 12 frames.
    Play("trunk id=0\nbranch id=0 flags=1 coord=3\nleaf id=0 restype=8 flags=2\nres list=DTX index=0\nmomlist id=0\n"
         "mom id=120 p.keys=12 p.segments=12 p.node1=0 p.node2=1 p.color1=0.0,1.0,1.0 p.color2=0.0,1.0,1.0\n",
         13, [&](int f) { if (f < 0) model.x = -0.25f * float(-1 - f); }, &model);
    // The sweep spans 1.5 to either side and 1 up and down; the probes keep inside that outline,
    // where an unfilled gap between keys would show.
    for (float x : {-1.2f, 0.0f, 1.2f})
        for (float y : {-0.8f, 0.0f, 0.8f}) EXPECT_TRUE(LitAt(int(64 + 16 * x), int(64 - 16 * y))) << x << "," << y;
    EXPECT_FALSE(LitAt(int(64 + 16 * 1.5f), int(64 - 16 * 1.5f))) << "beyond the blade";
    EXPECT_FALSE(LitAt(int(64 + 16 * 3.5f), 64)) << "where it never was";
}

}  // namespace
