// The sample tree's attract layouts through the game's renderer: every text
// is queued in an opaque ink that stands out from its backdrop (a text that
// carries no colour of its own prints fully transparent).
#include "DvNotify.h"
#include "WnZelFixture.h"
#include "zelApp.h"

#include <fstream>
#include <iterator>
#include <ostream>

namespace {

struct SampleText {
    const char*     file;
    const char16_t* first;   // the layout's first text
    PxUint32        ink;     // the text manager's colour, each term * 255 / 256
};

constexpr PxUint32 kBlack = 0xFE000000u, kWhite = 0xFEFEFEFEu;
const SampleText kSamples[] = {
    {"Advertise_logo_volk.zel", u"A SHOOTER TEAM PRODUCTION", kBlack},   // white backdrop
    {"Advertise_logo_cri.zel", u"SOUND AND MOVIES BY THE MEDIA KIT", kWhite},
    {"Advertise_title.zel", u"SHOOTER", kWhite},
    {"Advertise_warning.zel", u"WARNING", kWhite},
    {"Advertise_rating.zel", u"RATED FOR TEEN PLAYERS AND UP", kWhite},
};

void PrintTo(const SampleText& s, std::ostream* os) { *os << s.file; }

class SampleLayoutTest : public WnZelTest, public ::testing::WithParamInterface<SampleText> {};

}  // namespace

TEST_P(SampleLayoutTest, TextsPrintInAnOpaqueInkThatStandsOutFromTheBackdrop)
{
    const SampleText& s = GetParam();
    std::ifstream in(std::string(SHOOTER_SAMPLE_FS) + "/zel/" + s.file, std::ios::binary);
    ASSERT_TRUE(in) << s.file;
    const std::vector<zel::u8> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // No render system here: the backdrop's texture is refused (no bitmap,
    // nothing drawn) instead of stopping the debug build; the texts remain.
    const DvErrorLevel trap = DvNotifyGetTrapLevel();
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    zel::Decoder d;
    const bool loaded = d.Load(bytes.data(), bytes.size(), s.file);
    DvNotifySetTrapLevel(trap);
    ASSERT_TRUE(loaded);
    zelApp_PlayEx(&d, false, ZELAPP_PRIORITY_NORMAL);
    const std::vector<textmgr::PRINT> prints = Prints();
    ASSERT_FALSE(prints.empty()) << s.file;
    EXPECT_EQ(prints[0].text, s.first);
    for (const textmgr::PRINT& p : prints) EXPECT_EQ(p.color, s.ink) << s.file;
}

INSTANTIATE_TEST_SUITE_P(AttractLayouts, SampleLayoutTest, ::testing::ValuesIn(kSamples), [](const auto& info) {
    const std::string file = info.param.file;
    return file.substr(0, file.find('.'));
});
