// Sample effects: plain textured quads in the colours of their use, so the
// effect player has data to run; two of them moved and coloured by the
// parameter modules.
#include "FbdaSamples.h"

#include "DdsWriter.h"
#include "FbdaMoms.h"
#include "TpcSamples.h"
#include "qnBinFileWriter.h"
#include "qnSampleModels.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace fbda {

namespace {

// A white strip for ribbons and bolts: opaque along its middle, fading to its
// two edges across U (or, acrossV, across V), the same all along the other.
Bytes GlowStrip(uint32_t size, bool acrossV = false)
{
    dds::Layout layout;
    layout.format = dds::kARGB8888;
    layout.width = layout.height = size;
    dds::Image image = dds::Write(layout);
    uint8_t* px = image.bytes.data() + image.levels[0].offset;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = (float(acrossV ? y : x) + 0.5f) / float(size), a = 1.0f - std::fabs(2.0f * u - 1.0f);
            uint8_t* p = px + 4 * (y * size + x);  // B, G, R, A
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(a * a * 255.0f + 0.5f);
        }
    return image.bytes;
}

// A burst: three quads at once, each living 30 frames, repeated every 20
// frames for 60 frames.
constexpr const char* kBurst = R"(# a burst of quads
trunk id=0 end=120
notice time=60 p0=1 p1=0
branch id=0 flags=1
leaf id=0 life=30 interval=20 genlife=60 num=3 restype=8 blend=4 x1=2 y1=2
res list=DTX index=0
momlist id=0
)";

// A ring: one quad kept alive, and a second branch started by a chain when
// the first ends.
constexpr const char* kChain = R"(# a quad, then another by chain
trunk id=0 end=200
branch id=0 flags=1 end=60
chain flags=2 index=1
leaf id=0 restype=8 x1=4 y1=4
res list=DTX index=0
momlist id=0
branch id=1 flags=0 end=60
leaf id=0 restype=8 x1=1 y1=1
res list=DTX index=1
momlist id=0
)";

// Sparks: a camera-facing particle fountain from a small sphere, warmed up so
// the first frame is full, fading from yellow to red as they rise and fall.
constexpr const char* kBillboard = R"(# particle billboards (module 101)
trunk id=0 end=180
branch id=0 flags=1
leaf id=0 restype=8 flags=2 blend=4
res list=DTX index=0
momlist id=0
mom id=101 p.shape=0 p.radius=0.5 p.pool=96 p.interval=1.0 p.peremit=2 p.warmup=30.0 p.life=45.0 p.velmode=1 p.speed=0.04,0.09 p.accy=-0.002,-0.002 p.width=0.5,0.9 p.aspect=1 p.height=0.5 p.colorkeys=[[0.0,1.0,1.0,0.3,1.0],[45.0,1.0,0.2,0.0,0.6]] p.blend=4
)";

// A screen texture: a rectangle in pixels, its right edge sliding out and its
// texture scrolling, fading from white to blue.
constexpr const char* kTexScreen = R"(# screen texture (module 611)
trunk id=0 end=120
branch id=0 flags=1
leaf id=0 restype=8 flags=2
res list=DTX index=0
momlist id=0
mom id=611 p.mode=2 p.blend=3 p.uscroll=0.01 p.scrollstart=0 p.scrollend=-1 p.corner0=[[16.0,16.0,16.0,16.0,0,0,255.0,255.0,255.0,255.0,255.0,64.0,64.0,255.0,0,60]] p.corner1=[[16.0,90.0,16.0,90.0,0,0,255.0,255.0,255.0,255.0,255.0,64.0,64.0,255.0,0,60]] p.corner2=[[80.0,16.0,110.0,16.0,0,60,255.0,255.0,255.0,255.0,255.0,64.0,64.0,255.0,0,60]] p.corner3=[[80.0,90.0,110.0,90.0,0,60,255.0,255.0,255.0,255.0,255.0,64.0,64.0,255.0,0,60]]
)";

// Lightning: a bolt across the view between two jittered keys, flickering
// every four frames, white through blue to violet, in three texture segments.
constexpr const char* kThunder = R"(# lightning (module 600)
trunk id=0 end=120
branch id=0 flags=1
leaf id=0 restype=8 flags=2 blend=4
res list=DTX index=0
momlist id=0
mom id=600 p.points=31 p.segments=3 p.tiling=2 p.blend=4 p.width=[0.12,0.05] p.refresh=[8.0,4.0] p.gradient=[8,12] p.start=[0.0,0.0,0.0,1.0,0.0,1.0,0.0,1.0,0.0,1.0,0.0] p.middle=[0.15,0.15,0.15,0.4,0.1,0.6,0.1,1.0,0.0,1.0,0.0] p.end=[0.0,0.0,0.0,0.7,0.0,0.2,0.0,1.0,0.0,1.0,0.0] p.keys=[[0.0,0,0,-4.0,0.0,2.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],[0.5,0,0,0.0,0.6,0.0,0.6,0.0,0.0,0.0,0.0,0.0,0.0,0.0],[1.0,0,0,4.0,0.0,-2.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]]
)";

// A lens flare: a light up and to the left of the view, its elements strung
// through the screen centre and beyond, the first drifting outwards, with a
// faint halation.
constexpr const char* kLensFlare = R"(# lens flare (module 613)
trunk id=0 end=120
branch id=0 flags=1
leaf id=0 restype=8 flags=2
res list=DTX index=0
momlist id=0
mom id=613 p.reach=3.0 p.strength=0.25 p.elements=[[0,0.0,0.0,-1.0,0.0,3.0,2.0,3.0,2.0,0.2,1.0,1.0,0.5,1.0,1.0,1.0,1.0,1.0,0.7,0.9],[0,0.5,0.002,10.0,0.0,1.0,2.0,0.5,2.0,0.3,1.0,0.8,0.5,1.0,0.3,0.6,0.8,1.0,0.3,0.5],[0,1.2,0.0,-1.0,0.0,1.5,2.0,1.0,3.0,0.3,1.0,0.8,0.5,1.0,0.2,0.4,1.0,1.0,0.2,0.4],[0,1.7,0.0,-1.0,0.0,2.5,2.0,1.5,3.0,0.3,1.0,0.8,0.5,1.0,0.6,0.8,0.2,0.4,1.0,1.0]]
)";

// A ribbon tail: a strip trailing the leaf's path for 20 keys, narrowing and
// fading towards its end, orange; run it moving (fnkplay --orbit).
constexpr const char* kTail = R"(# billboard tail (module 122)
trunk id=0 end=150
branch id=0 flags=1
leaf id=0 restype=8 flags=2 blend=4
res list=DTX index=0
momlist id=0
mom id=122 p.keys=20 p.segments=30 p.width=0.8 p.endwidth=0.05 p.alphastep=0.03 p.color=1.0,0.6,0.2 p.blend=4 p.repeat=2
)";

// Lines: streaks flung out of a small sphere and falling, cyan turning blue
// as they age.
constexpr const char* kLine = R"(# lines (module 102)
trunk id=0 end=150
branch id=0 flags=1
leaf id=0 restype=8 flags=2 blend=4
res list=DTX index=0
momlist id=0
mom id=102 p.points=10 p.spread=0 p.radius=0.4 p.width=0.12 p.blend=4 p.interval=2.0 p.life=30.0 p.peremit=3 p.preroll=20.0 p.velmode=1 p.speed=0.08,0.16 p.accy=-0.0004,-0.0004 p.colorkeys=[[0.0,0.6,1.0,1.0,1.0],[30.0,0.1,0.2,1.0,0.2]]
)";

// Particle entries: a slow green swirl of soft dots drifting up from a box,
// growing as they age, each handed to the renderable as one entry.
constexpr const char* kBillboardPV = R"(# particle entries (module 103)
trunk id=0 end=180
branch id=0 flags=1
leaf id=0 restype=8 flags=2 blend=4
res list=DTX index=0
momlist id=0
mom id=103 p.shape=2 p.box=4.0,0.5,2.0 p.pool=80 p.interval=1.0 p.peremit=2 p.warmup=30.0 p.life=40.0 p.vely=0.03,0.07 p.velx=-0.02,0.02 p.width=0.4,0.7 p.aspect=1 p.height=0.4 p.scaleon=1 p.scalekeys=[[0.0,0.5,0.5],[40.0,2.0,2.0]] p.colorkeys=[[0.0,0.3,1.0,0.4,1.0],[40.0,0.0,0.5,0.2,0.0]] p.blend=4
)";

// Node sparks: particles shed by three nodes of the branch's coordinate model,
// following their node for a few frames before they drift off and fade;
// play it with a model (fnkplay --nodes).
constexpr const char* kBillboardND = R"(# node-following particles (module 106)
trunk id=0 end=180
branch id=0 flags=1 coord=3
leaf id=0 restype=8 flags=2 blend=4
res list=DTX index=0
momlist id=0
mom id=106 p.pool=120 p.interval=1.0 p.decay=0.1,0.3 p.width=0.3,0.6 p.aspect=1 p.height=0.3 p.life=20.0,30.0 p.fade=10.0 p.accy=-0.001,-0.001 p.colorkeys=[[0.0,1.0,0.4,0.8,1.0],[30.0,0.4,0.2,1.0,1.0]] p.blend=4 p.nodes=[[0,0.3,0.0,0.0,0.0,0.0,2,0,0],[3,0.3,0.0,0.0,0.0,0.0,2,0,0],[6,0.3,0.0,0.0,0.0,0.0,2,0,0]]
)";

// A sparkling tail: gold sparks scattered along a spline through the
// emitter's last five positions, drifting down and fading; run it moving
// (fnkplay --orbit).
constexpr const char* kSparkle = R"(# sparkling tail (module 105)
trunk id=0 end=150
branch id=0 flags=1
leaf id=0 restype=8 flags=2 blend=4
res list=DTX index=0
momlist id=0
mom id=105 p.curve=2 p.count=3,5 p.pool=200 p.life=30.0 p.width=0.2,0.45 p.aspect=1 p.height=0.2 p.velmode=1 p.speed=0.005,0.02 p.accy=-0.0008,-0.0008 p.colorkeys=[[0.0,1.0,0.9,0.4,1.0],[30.0,1.0,0.4,0.1,0.0]] p.blend=4
)";

// A blur belt: the sweep between two nodes of the coordinate model, white at
// the inner edge and red at the outer, fading back along the swing; play it
// with a model (fnkplay --nodes).
constexpr const char* kBlurBelt = R"(# blur belt (module 120)
trunk id=0 end=150
branch id=0 flags=1 coord=3
leaf id=0 restype=8 flags=2 blend=4
res list=DTX index=0
momlist id=0
mom id=120 p.keys=10 p.segments=20 p.alphastep=0.045 p.blend=4 p.node1=0 p.node2=2 p.color1=1.0,1.0,1.0 p.color2=1.0,0.3,0.2 p.alpha1=0.9 p.alpha2=0.9
)";

// A ring: six quads on a circle about the view axis, each turning, pulsing in
// size and fading between two colours; the parameter modules named by the
// module table.
constexpr const char* kRing = R"(# six quads on a circle
trunk id=0 end=240
branch id=0 flags=1
leaf id=0 num=6 restype=8 blend=4 x0=-0.5 y0=-0.5 x1=0.5 y1=0.5
res list=DTX index=0
momlist id=0
mom name=PlaceFanShaped params=2,0,0,2.5,0
mom name=RotateAdd params=0.0,0.0,3.0,0
mom name=ScaleSin params=60.0,1.4,0.8,1.4,0.8,1.0,1.0,0.0,0
mom name=MaterialColorSin params=90.0,1.0,0.3,1.0,0.6,0.3,1.0,1.0,1.0,0.0,0,0,0
)";

// A swing: one quad travelling between three goals and back, its own clock
// slowed and sped by a sine sent to its time-rate module, its colour led
// through goal legs per channel.
constexpr const char* kSwing = R"(# one quad on goal legs
trunk id=0 end=300
branch id=0 flags=1
leaf id=0 restype=8 blend=3 x0=-1.0 y0=-1.0 x1=1.0 y1=1.0
res list=DTX index=0
momlist id=0
mom name=SendParamSin params=[[0]],120.0,0.5,1.5,0.0,1
mom name=TimeRate
mom name=TranslateGoal params=[[2.0,1.0,0.0,1,30.0,1.0,0,0,0,1,0],[-2.0,1.0,0.0,1,30.0,1.0,0,0,0,1,0],[0.0,-1.5,0.0,0,20.0,1.0,0,0,0,1,0]],0
mom name=MaterialColorGoal params=[[0.2,0,40.0,1.0,0,1,0],[1.0,0,40.0,1.0,0,1,0]],[[1.0,0,60.0,1.0,0,0,0]],[[0.4,0,30.0,1.0,0,1,0],[0.9,0,30.0,1.0,0,1,0]],[[1.0,0,0.0,1.0,0,0,0]],0,0,0
)";

// A grey pulse: a turning quad whose sine, sent to the post effect, fades
// the picture into monochrome and back.
constexpr const char* kGamePost = R"(# monochrome pulse (modules 5001, 703)
trunk id=0 end=240
branch id=0 flags=1
leaf id=0 restype=8 blend=3 x0=-1.0 y0=-1.0 x1=1.0 y1=1.0
res list=DTX index=0
momlist id=0
mom name=SendParamSin params=[[0]],120.0,0.0,1.0,0.0,1
mom name=PostEffect2 params=15
mom name=RotateAdd params=0.0,0.0,2.0,0
)";

// A lantern: a quad carrying a warm point light and a parallel light in the
// light manager's category of other lights, a dim ambient, and fog drawn in
// by senders.
constexpr const char* kGameLight = R"(# lantern with fog (modules 370, 371, 372, 400)
trunk id=0 end=240
branch id=0 flags=1
leaf id=0 restype=8 blend=4 x0=-0.5 y0=-0.5 x1=0.5 y1=0.5
res list=DTX index=0
momlist id=0
mom name=MaterialColorNormal params=1.0,0.7,0.3,1.0,0,0
mom name=TranslateNormal params=0.0,1.0,0.0,0,0
mom name=PointLightDirect params=0,1.0,2.0,30.0
mom name=ParallelLightDirect params=1,1.0
mom name=AmbientLightDirect params=0,0.15,0.15,0.2
mom name=SendParamNormal params=[[0]],10.0
mom name=SendParamNormal params=[[1]],120.0
mom name=SendParamNormal params=[[2]],1.0
mom name=FogSetR
)";

// Evening sky: a model leaf whose shadow map follows the effect, with its
// shadow switches, the sky scattering of a late afternoon in spring, and the
// ground profile of the scattering shader.
constexpr const char* kGameSky = R"(# shadow and sky (modules 5003, 5004, 10310, 10311)
trunk id=0 end=240
branch id=0 flags=1
leaf id=0 restype=0
momlist id=0
mom name=ShadowSet params=0,30.0,1.0,200.0,0,0,0,20.0,5.0,20.0,20.0,20.0,20.0
mom name=ShadowCtrl params=1,0,0
mom name=LightScattering params=1.0,1.0,1.0,0.8,2.0,1.0,1.0,4,20,17,30,35.0,139.0,135.0,0.65,0.57,0.475,1.0,1.0,1.0,0.0
mom name=LightScatteringAssist params=1,1
)";

// Pass settings: a quad held at the branch's height while it drifts, the game
// pass's user uniform 0 pulsed by a sine, a sharper texture bias, the
// dynamic environment map seen from above the quad, and a model leaf that
// takes the game picture as its user sampler 1 and a user uniform.
constexpr const char* kGamePass = R"(# render-pass and model parameters (modules 5080, 10100, 10151-10154)
trunk id=0 end=240
branch id=0 flags=1
leaf id=0 restype=8 blend=3 x0=-1.0 y0=-1.0 x1=1.0 y1=1.0
res list=DTX index=0
momlist id=0
mom name=TranslateNormal params=1.0,3.0,0.0,0,0
mom name=TranslateErase params=2,1
mom name=SendParamSin params=[[0]],60.0,0.0,1.0,0.0,1
mom name=EnvUserUniformSet params=0,0.0,0.5,0.5,1.0
mom name=EnvLodBiasSet params=-0.5
mom name=DEnvmapCtrl params=1,1,0.0,2.0,0.0
leaf id=1 restype=0
momlist id=0
mom name=TextureAdd params=1,1
mom name=UserUniformSet params=0,1.0,0.8,0.6,1.0
)";

// A striped sweep: the game's blur belt between two nodes of the coordinate
// model, its texture repeating every half unit of belt length; play it with
// a model (fnkplay --nodes).
constexpr const char* kGameBelt = R"(# blur belt 2 (module 5031)
trunk id=0 end=150
branch id=0 flags=1 coord=3
leaf id=0 restype=8 flags=2 blend=4
res list=DTX index=0
momlist id=0
mom id=5031 p.keys=10 p.segments=20 p.alphastep=0.045 p.blend=4 p.node1=0 p.node2=2 p.color1=1.0,1.0,1.0 p.color2=0.3,0.6,1.0 p.alpha1=0.9 p.alpha2=0.9 p.uvscale=0.5
)";

// A banner: a 256 by 64 pixel strip sliding in from the right edge to the
// middle of the screen and fading in, over a frame of four corners at 10 and
// 90 percent of the screen.
constexpr const char* kGameScreen = R"(# screen textures 2 and P (modules 5021, 5022)
trunk id=0 end=180
branch id=0 flags=1
leaf id=0 restype=8 flags=2
res list=DTX index=0
momlist id=0
mom id=5021 p.rect=[[125.0,40.0,256,64,100.0,100.0,62.5,40.0,0,40,0.0,255.0,220.0,120.0,255.0,255.0,220.0,120.0,0,30]]
leaf id=1 restype=8 flags=2
res list=DTX index=0
momlist id=0
mom id=5022 p.mode=2 p.corner0=[[10.0,10.0,10.0,10.0,0,0,96.0,40.0,80.0,200.0,96.0,40.0,80.0,200.0,0,0]] p.corner1=[[10.0,90.0,10.0,90.0,0,0,96.0,40.0,80.0,200.0,96.0,40.0,80.0,200.0,0,0]] p.corner2=[[90.0,10.0,90.0,10.0,0,0,96.0,40.0,80.0,200.0,96.0,40.0,80.0,200.0,0,0]] p.corner3=[[90.0,90.0,90.0,90.0,0,0,96.0,40.0,80.0,200.0,96.0,40.0,80.0,200.0,0,0]]
)";

// A slash: a 64-vertex ring of pairs left by two points on the coordinate
// model's node 0, spread and stretched a little at random; play it with a
// model (fnkplay --nodes).
constexpr const char* kGameScratch = R"(# scratch ribbon (module 5032)
trunk id=0 end=150
branch id=0 flags=1 coord=3
leaf id=0 restype=8 flags=2 blend=4
res list=DTX index=0
momlist id=0
mom name=MaterialColorNormal params=1.0,0.5,0.2,1.0,0,0
mom name=Scratch params=0,64,0.0,120.0,0,0.0,0.0,0.0,0,0.0,0.6,0.0,0.25,17,0.2,0.3
)";

// A window on the frame: a turning backdrop; the frame-buffer copy taken
// once every opaque renderable is drawn into render buffer 1 (the game
// picture); a translucent pane, tinted warm, that draws with that copy in
// place of its texture, so the backdrop shows again through it, shrunk and
// shifted; and the monochrome post effect at half strength.
constexpr const char* kGameCopy = R"(# frame-buffer copy, texture swap and a post effect (modules 810004, 810003, 5001)
trunk id=0 end=240
branch id=0 flags=1
leaf id=0 restype=8 blend=3 x0=-4.0 y0=-4.0 x1=4.0 y1=4.0
res list=DTX index=0
momlist id=0
mom name=RotateAdd params=0.0,0.0,1.5,0
leaf id=1 restype=8 flags=2
res list=DTX index=0
momlist id=0
mom name=TextureCopy params=1,0,0.0,5,0.0
leaf id=2 restype=8 blend=3 x0=-1.5 y0=-1.5 x1=1.5 y1=1.5
res list=DTX index=1
momlist id=0
mom name=TranslateNormal params=1.5,1.0,2.0,0,0
mom name=MaterialColorNormal params=1.0,0.8,0.5,0.95,0,0
mom name=TextureSwap params=0,0,0,1
leaf id=3 restype=8 flags=2
momlist id=0
mom name=SendParamNormal params=[[0]],0.5
mom name=PostEffect2 params=15
)";

// Motions: a model leaf plays its two motions in turn with motion type 1,
// each loop's end carried into the next (the model walks on); a second model
// leaf plays the first motion backward, and a light leaf runs the camera
// no-aspect motion set on its own clock.
constexpr const char* kGameMotion = R"(# motion type set and no-aspect motion set (modules 10103, 5000)
trunk id=0 end=240
branch id=0 flags=1
leaf id=0 restype=0
res list=DMO index=0
res list=DMO index=1
momlist id=0
mom name=ModelMotionTypeSet params=0,-1,0,1.0,1,4.0,-1.0,1,0,0,0,0,[[0,-1.0,2,1,0.0,0.0,0,0.0,0.0,0.0,0,0,0,0],[1,-1.0,1,1,0.0,0.0,0,0.0,0.0,0.0,0,0,0,0]]
leaf id=1 restype=0
res list=DMO index=0
momlist id=0
mom name=CameraNoAspectMotionSet params=0,-1,0,0,0.0,[[0,-1.0,-1.0,-1.0,2,0,0,0,0.0,0.0,0]],0,0,0
leaf id=2 restype=7
momlist id=0
mom name=CameraNoAspectMotionSet params=1,0,2,0,0.0,[[0,1.0,-1.0,-1.0,-1,0,0,0,0.0,0.0,0]],0,0,0
)";

// Embers: light particles rising from a box, each tilted 30 degrees so the
// scene's lights catch them from the side.
constexpr const char* kGameSparks = R"(# light-particle billboard (module 10155)
trunk id=0 end=180
branch id=0 flags=1
leaf id=0 restype=8 flags=2 blend=4
res list=DTX index=0
momlist id=0
mom id=10155 p.shape=2 p.box=4.0,0.5,2.0 p.pool=80 p.interval=1.0 p.peremit=2 p.warmup=30.0 p.life=40.0 p.vely=0.03,0.07 p.velx=-0.02,0.02 p.width=0.4,0.7 p.aspect=1 p.height=0.4 p.slant=30.0 p.colorkeys=[[0.0,1.0,0.6,0.2,1.0],[40.0,0.6,0.1,0.0,0.0]] p.blend=4
)";

}  // namespace

std::vector<SampleEffect> SampleEffects()
{
    std::vector<SampleEffect> out;
    out.push_back({"burst", kBurst, {{ResourceChunk("DDS ", tpc::SampleTexture(32, 1)), -1, false}}});
    out.push_back({"chain",
                   kChain,
                   {{ResourceChunk("DDS ", tpc::SampleTexture(32, 2)), -1, false},
                    {ResourceChunk("DDS ", tpc::SampleTexture(16, 3)), -1, false}}});
    out.push_back({"billboard", kBillboard, {{ResourceChunk("DDS ", tpc::SampleTexture(32, 4)), -1, false}}});
    out.push_back({"texscreen", kTexScreen, {{ResourceChunk("DDS ", tpc::SampleTexture(32, 5)), -1, false}}});
    out.push_back({"thunder", kThunder, {{ResourceChunk("DDS ", GlowStrip(16)), -1, false}}});
    out.push_back({"lensflare", kLensFlare, {{ResourceChunk("DDS ", tpc::SampleTexture(32, 7)), -1, false}}});
    out.push_back({"tail", kTail, {{ResourceChunk("DDS ", GlowStrip(16, true)), -1, false}}});
    out.push_back({"line", kLine, {{ResourceChunk("DDS ", GlowStrip(16)), -1, false}}});
    out.push_back({"billboardpv", kBillboardPV, {{ResourceChunk("DDS ", tpc::SampleTexture(32, 8)), -1, false}}});
    out.push_back({"billboardnd", kBillboardND, {{ResourceChunk("DDS ", tpc::SampleTexture(32, 9)), -1, false}}});
    out.push_back({"sparkle", kSparkle, {{ResourceChunk("DDS ", tpc::SampleTexture(32, 10)), -1, false}}});
    out.push_back({"blurbelt", kBlurBelt, {{ResourceChunk("DDS ", GlowStrip(16, true)), -1, false}}});
    out.push_back({"ring", kRing, {{ResourceChunk("DDS ", tpc::SampleTexture(32, 4)), -1, false}}});
    out.push_back({"swing", kSwing, {{ResourceChunk("DDS ", tpc::SampleTexture(32, 5)), -1, false}}});
    return out;
}

std::vector<SampleEffect> GameSampleEffects()
{
    std::vector<SampleEffect> out;
    out.push_back({"game_post", kGamePost, {{ResourceChunk("DDS ", tpc::SampleTexture(32, 6)), -1, false}}});
    out.push_back({"game_light", kGameLight, {{ResourceChunk("DDS ", GlowStrip(16)), -1, false}}});
    out.push_back({"game_sky", kGameSky, {}});
    out.push_back({"game_belt", kGameBelt, {{ResourceChunk("DDS ", GlowStrip(16, true)), -1, false}}});
    out.push_back({"game_screen", kGameScreen, {{ResourceChunk("DDS ", tpc::SampleTexture(32, 7)), -1, false}}});
    out.push_back({"game_scratch", kGameScratch, {{ResourceChunk("DDS ", GlowStrip(16, true)), -1, false}}});
    out.push_back({"game_pass", kGamePass, {{ResourceChunk("DDS ", tpc::SampleTexture(32, 3)), -1, false}}});
    out.push_back({"game_copy",
                   kGameCopy,
                   {{ResourceChunk("DDS ", tpc::SampleTexture(32, 4)), -1, false},
                    {ResourceChunk("DDS ", tpc::SampleTexture(32, 5)), -1, false}}});
    out.push_back({"game_motion",
                   kGameMotion,
                   {{ResourceChunk("QHIF", qnMakeMotionBinFile(qnMakeSampleFigureBend()->mot)), -1, false},
                    {ResourceChunk("QHIF", qnMakeMotionBinFile(qnMakeSampleFigureSway()->mot)), -1, false}}});
    out.push_back({"game_sparks", kGameSparks, {{ResourceChunk("DDS ", tpc::SampleTexture(32, 8)), -1, false}}});
    return out;
}

bool WriteSampleEffects(const std::string& root)
{
    const std::filesystem::path dir = std::filesystem::path(root) / "effect" / "fnk";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    auto put = [&](const std::filesystem::path& p, const void* data, size_t n) {
        std::ofstream out(p, std::ios::binary);
        out.write(static_cast<const char*>(data), std::streamsize(n));
        ok = ok && bool(out);
    };
    std::vector<SampleEffect> all = SampleEffects();
    for (SampleEffect& s : GameSampleEffects()) all.push_back(std::move(s));
    for (const SampleEffect& s : all) {
        const auto effect = Parse(s.text, nullptr);
        if (!effect || !CheckMomLayouts(*effect, nullptr)) return false;
        const Bytes data = Write(*effect);
        const Bytes pack = WritePack(s.pack);
        put(dir / (s.name + ".fbda"), data.data(), data.size());
        put(dir / (s.name + ".fbrs"), pack.data(), pack.size());
        put(dir / (s.name + ".txt"), s.text.data(), s.text.size());
    }
    return ok;
}

}  // namespace fbda
