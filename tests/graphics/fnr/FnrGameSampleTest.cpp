// The sample tree's effects that use the game's modules, played through a
// trunk against the recording managers: each passes the layout check and
// reaches the managers its modules drive.
#include "FbdaMoms.h"
#include "FbdaSamples.h"
#include "GameMomFixture.h"

#include <algorithm>

using namespace fnrtest;

namespace {

class FnrGameSampleTest : public GameMomEngine {};

}  // namespace

TEST_F(FnrGameSampleTest, EachGameSampleReachesTheManagersItsModulesDrive)
{
    struct Row {
        std::string name;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"game_post", {"PEffectOn", "PEffectOnEach", "Mono"}},
        {"game_light", {"PointLight", "Parallel", "Ambient", "FogEnable", "FogSet"}},
        {"game_sky", {"ShadowParam", "ShadowEnable", "LSSolar", "LSMonthDay", "LSNorth"}},
        {"game_belt", {}},     // drawn only over a coordinate model; its own test has one
        {"game_screen", {}},   // queues screen rectangles only; its own test reads them
        {"game_scratch", {}},  // drawn only over a coordinate model; its own test has one
        {"game_pass", {"EnvUniform", "EnvLodBias", "DEnvmapSet"}},
        {"game_copy", {"PEffectOn", "PEffectOnEach", "Mono"}},
        {"game_motion", {}},   // plays motions on its renderables; its modules' own tests read them
        {"game_sparks", {}},   // queues light particles only; its own test reads them
    };
    const auto samples = fbda::GameSampleEffects();
    ASSERT_EQ(samples.size(), std::size(rows));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto it = std::find_if(samples.begin(), samples.end(), [&](const auto& s) { return s.name == r.name; });
        ASSERT_NE(it, samples.end());
        std::string error;
        const auto effect = fbda::Parse(it->text, &error);
        ASSERT_TRUE(effect) << error;
        EXPECT_TRUE(fbda::CheckMomLayouts(*effect, &error)) << error;
        const fbda::Bytes pack = fbda::WritePack(it->pack);
        Load(it->text, 1.0f, it->pack.empty() ? nullptr : &pack);
        std::vector<float> mono;
        std::vector<std::string> seen;
        for (int f = 0; f < 120; ++f) {
            Step();
            if (f == 0 && r.name == "game_motion") {
                // Every level's motion module finds its motions in its leaf's lists.
                _fnkBranch* b = trunk->_getBranch(0);
                ASSERT_NE(b, nullptr);
                for (QmUint32 level = 0; level < 3; ++level) {
                    _fnkLeaf* l = b->_getLeafList(level);
                    ASSERT_NE(l, nullptr) << level;
                    ASSERT_NE(l->_getMomList(), nullptr) << level;
                    EXPECT_FALSE(l->_getMomList()->CheckError()) << level;
                }
            }
            for (const MgrCall& c : MgrCalls()) seen.push_back(c.what);
            for (const MgrCall& c : Calls("Mono")) mono.push_back(c.v[0]);
        }
        for (const std::string& c : r.calls) EXPECT_NE(std::find(seen.begin(), seen.end(), c), seen.end()) << c;
        if (r.name == "game_post") {
            // The sine sweeps the monochrome rate through 0..1 in its cycle.
            ASSERT_FALSE(mono.empty());
            EXPECT_LT(*std::min_element(mono.begin(), mono.end()), 0.2f);
            EXPECT_GT(*std::max_element(mono.begin(), mono.end()), 0.8f);
        }
    }
}
