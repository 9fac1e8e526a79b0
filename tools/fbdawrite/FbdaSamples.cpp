// Sample effects: plain textured quads in the colours of their use, so the
// effect player has data to run; two of them moved and coloured by the
// parameter modules.
#include "FbdaSamples.h"

#include "FbdaMoms.h"

#include "TpcSamples.h"

#include <filesystem>
#include <fstream>

namespace fbda {

namespace {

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

}  // namespace

std::vector<SampleEffect> SampleEffects()
{
    std::vector<SampleEffect> out;
    out.push_back({"burst", kBurst, {{ResourceChunk("DDS ", tpc::SampleTexture(32, 1)), -1, false}}});
    out.push_back({"chain",
                   kChain,
                   {{ResourceChunk("DDS ", tpc::SampleTexture(32, 2)), -1, false},
                    {ResourceChunk("DDS ", tpc::SampleTexture(16, 3)), -1, false}}});
    out.push_back({"ring", kRing, {{ResourceChunk("DDS ", tpc::SampleTexture(32, 4)), -1, false}}});
    out.push_back({"swing", kSwing, {{ResourceChunk("DDS ", tpc::SampleTexture(32, 5)), -1, false}}});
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
    for (const SampleEffect& s : SampleEffects()) {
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
