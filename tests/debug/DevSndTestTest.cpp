// The sound test mode over the real sound manager and the sample packs: the
// list holds the sound table's names, a click puts one on the active track,
// PLAY plays it ("[Play]" in sound.log), PLAY again restarts it, the bank
// button cycles the stage packs; and the toolkit's edges, pages and slider.
#include "DevSndTest.h"
#include "GamePadFixture.h"
#include "SoundRig.h"
#include "sound/SoundTable.h"
#include "ConfigMgr.h"
#include "Resolution.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct SoundTestMode : GamePadFixture {
    void SetUp() override
    {
        GamePadFixture::SetUp();
        rig_.Start();
        ASSERT_FALSE(HasFatalFailure());
    }
    void TearDown() override
    {
        mode_.reset();
        rig_.Stop();
        GamePadFixture::TearDown();
    }
    // The pointer at (x, y), then one frame; a click presses and releases.
    void MoveTo(int x, int y)
    {
        Mouse(Motion(x, y));
        Step();
    }
    void Click(int x, int y)
    {
        MoveTo(x, y);
        Mouse(ButtonEvent(ButtonPress, 1));
        Step();
        Mouse(ButtonEvent(ButtonRelease, 1));
        Step();
    }
    void Step()
    {
        Frame();
        if (mode_) {
            mode_->Main();
            // What the draw step sets: the list's page and the rows' colours.
            mode_->m_soundList->onDraw(nullptr);
            mode_->m_trackList->onDraw(nullptr);
        }
        rig_.Frame();
    }
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    SoundRig rig_;
    std::unique_ptr<VlTaskSystem> system_ = std::make_unique<VlTaskSystem>();
    std::unique_ptr<CDevSndTest> mode_;
};

}  // namespace

TEST_F(SoundTestMode, AClickedNamePlaysOnItsTrackAndTheBankButtonCyclesThePacks)
{
    mode_ = std::make_unique<CDevSndTest>(new VlTask(system_.get()));
    ASSERT_EQ(mode_->m_soundList->items().size(), size_t(SE_PROPERTY_TBL_NUM));
    EXPECT_EQ(mode_->m_soundList->items()[3]->getText(), SE_PROPERTY_TBL[3].name);
    EXPECT_EQ(mode_->m_bankSwitch->getText(), "Stage_1.cbc");
    EXPECT_TRUE(SoundMgr_SeIsEntryPack(2));
    MoveTo(0, 0);
    // 32 rows a page: "SND_SYS_START" on its page and row, below the list's top (20, 124).
    const int page = SND_SYS_START / 32, row = SND_SYS_START % 32;
    for (int i = 0; i < page; ++i) Click(20 + 150 + 10, 124 + 32 * 16 + 8);   // "NEXT" at x 104..168
    ASSERT_EQ(mode_->m_soundList->getPage(), page);
    Click(20 + 50, 124 + row * 16 + 8);
    EXPECT_EQ(mode_->m_trackList->getActiveTrack()->getText(), "SND_SYS_START");
    // The first track's PLAY at (20 + 208 + 202, 124) .. + 48 x 24.
    Click(20 + 208 + 210, 124 + 10);
    const sndHandle first = mode_->m_trackList->track(0)->m_handle;
    EXPECT_TRUE(first.is_valid());
    Click(20 + 208 + 210, 124 + 10);   // again: stopped and started anew
    std::string log = rig_.Log();
    EXPECT_EQ(Count(log, "[Play]\treqID=" + std::to_string(SND_SYS_START)), 2u) << log;
    char stopped[40];
    std::snprintf(stopped, sizeof stopped, "[Stop]\thandle=0x%08x", PxUint32(first.value));
    EXPECT_EQ(Count(log, stopped), 1u) << "the first sound is stopped before the second starts\n" << log;
    Click(20 + 208 + 260, 124 + 10);   // STOP
    EXPECT_FALSE(mode_->m_trackList->track(0)->m_handle.is_valid());
    // A track without a name plays nothing.
    Click(20 + 208 + 50, 124 + 32 + 16);   // the second row becomes active
    EXPECT_EQ(mode_->m_trackList->getActiveTrack(), mode_->m_trackList->track(1));
    Click(20 + 208 + 210, 124 + 32 + 10);
    EXPECT_FALSE(mode_->m_trackList->track(1)->m_handle.is_valid());
    // The bank button above the list: five clicks come back to the first pack.
    for (const char* file : {"Stage_2.cbc", "Stage_3.cbc", "Stage_4.cbc", "Stage_5.cbc", "Stage_1.cbc"}) {
        Click(20 + 50, 124 - 16);
        EXPECT_EQ(mode_->m_bankSwitch->getText(), file);
        EXPECT_TRUE(SoundMgr_SeIsEntryPack(2)) << file;
    }
    mode_.reset();
    EXPECT_FALSE(SoundMgr_SeIsEntryPack(2));   // leaving the mode frees the stage pack
}

// Two rows play the same sound; moving the second row's slider turns only
// the second sound down.
TEST_F(SoundTestMode, ARowsSliderSetsTheVolumeOfThatRowsSoundOnly)
{
    mode_ = std::make_unique<CDevSndTest>(new VlTask(system_.get()));
    MoveTo(0, 0);
    const int page = SND_SYS_START / 32, row = SND_SYS_START % 32;
    for (int i = 0; i < page; ++i) Click(20 + 150 + 10, 124 + 32 * 16 + 8);
    Click(20 + 50, 124 + row * 16 + 8);            // onto row 0
    Click(20 + 208 + 50, 124 + 32 + 16);            // row 1 becomes active
    Click(20 + 50, 124 + row * 16 + 8);            // onto row 1
    Click(20 + 208 + 210, 124 + 10);                // PLAY on row 0
    Click(20 + 208 + 210, 124 + 32 + 10);           // PLAY on row 1
    const sndHandle first = mode_->m_trackList->track(0)->m_handle, second = mode_->m_trackList->track(1)->m_handle;
    ASSERT_TRUE(first.is_valid());
    ASSERT_TRUE(second.is_valid());
    ASSERT_NE(first.value, second.value);
    auto volume = [](sndHandle h) { return pSoundMgr->GetCategoryPort(h.category, h.port)->volume; };
    EXPECT_FLOAT_EQ(volume(first), 1.0f);
    EXPECT_FLOAT_EQ(volume(second), 1.0f);
    // Row 1's slider starts 302 pixels into the row, 3 below its top: held at its left end.
    const UInterface* slider = mode_->m_trackList->track(1)->m_volume;
    MoveTo(slider->screenX() + 2, slider->screenY() + slider->getHeight() / 2);
    Mouse(ButtonEvent(ButtonPress, 1));
    for (int i = 0; i < 60; ++i) Step();
    Mouse(ButtonEvent(ButtonRelease, 1));
    Step();
    EXPECT_LT(mode_->m_trackList->track(1)->m_volume->getValue(), 0.1f);
    EXPECT_LT(volume(second), 0.1f);
    EXPECT_FLOAT_EQ(volume(first), 1.0f);
    EXPECT_FLOAT_EQ(mode_->m_trackList->track(0)->m_volume->getValue(), 1.0f);
}

namespace {
// Every shown widget's rectangle inside w x h, after an update placed them.
void ExpectInside(const UInterface* u, int w, int h, const std::string& where)
{
    if (!u->isVisible()) return;
    EXPECT_GE(u->screenX(), 0) << where << " " << u->getText();
    EXPECT_GE(u->screenY(), 0) << where << " " << u->getText();
    EXPECT_LE(u->screenX() + u->getWidth(), w) << where << " " << u->getText();
    EXPECT_LE(u->screenY() + u->getHeight(), h) << where << " " << u->getText();
    for (const UInterface* child : u->getChildren()) ExpectInside(child, w, h, where);
}
}  // namespace

TEST_F(SoundTestMode, EveryScreenOfTheSwitchBankHoldsTheWholePanel)
{
    for (PxUint8 bank = 0; bank < 8; ++bank) {
        const PxUint32 type = ResolutionTypeFromSwitchBank(PxUint8(bank << 5));
        SetResolutionType(type);
        PxUint32 dw = 0, dh = 0, sw = 0, sh = 0;
        GetResolution(&dw, &dh);
        ConfigMgr_Init(dw, dh);
        GetSpriteResolution(&sw, &sh);
        mode_ = std::make_unique<CDevSndTest>(new VlTask(system_.get()));
        MoveTo(0, 0);
        const std::string where = std::string(GetResolutionName(type)) + " in " + std::to_string(sw) + "x" + std::to_string(sh);
        // The list's PRIOR and NEXT among them: every sound stays reachable.
        ExpectInside(mode_->m_ui, int(sw), int(sh), where);
        mode_.reset();
        ConfigMgr_Finish();
    }
    ResolutionReset();
}

// At xga the overlay's space is 640 x 480 while the mouse counts 1024 x 768
// display pixels: a click lands on the row drawn under it.
TEST_F(SoundTestMode, ClicksLandOnTheWidgetDrawnUnderThemWhenTheDisplayIsLarger)
{
    SetResolutionType(10);   // xga, 4:3
    ConfigMgr_Init(1024, 768);
    PxUint32 sw = 0, sh = 0;
    GetSpriteResolution(&sw, &sh);
    ASSERT_EQ(sw, 640u);
    mode_ = std::make_unique<CDevSndTest>(new VlTask(system_.get()));
    MoveTo(0, 0);
    auto display = [&](int x, int y) { return std::pair<int, int>{x * 1024 / 640, y * 768 / 480}; };
    // The fifth row of the list, drawn at (20, 124 + 4 x 16) in the overlay's space.
    auto [rx, ry] = display(20 + 50, 124 + 4 * 16 + 8);
    Click(rx, ry);
    EXPECT_EQ(mode_->m_trackList->getActiveTrack()->getText(), SE_PROPERTY_TBL[4].name);
    // The first track's PLAY button plays that sound.
    auto [px, py] = display(20 + 208 + 210, 124 + 10);
    Click(px, py);
    EXPECT_TRUE(mode_->m_trackList->track(0)->m_handle.is_valid());
    // Empty screen right of the panel plays nothing and changes nothing.
    mode_->m_trackList->track(0)->stop();
    auto [ex, ey] = display(630, 20);
    Click(ex, ey);
    EXPECT_FALSE(mode_->m_trackList->track(0)->m_handle.is_valid());
    EXPECT_EQ(mode_->m_trackList->getActiveTrack()->getText(), SE_PROPERTY_TBL[4].name);
    mode_.reset();
    ConfigMgr_Finish();
    ResolutionReset();
}

TEST_F(SoundTestMode, WidgetsTakeEventsStrictlyInsideAndTheListPagesWrap)
{
    UInterface root;
    root.setPos(10, 10);
    auto* list = new UIList(224, 16, 14);
    root.addChild(list);
    for (int i = 0; i < 20; ++i) list->addItem(i, "item" + std::to_string(i));
    EXPECT_EQ(list->getNumPages(), 2);
    EXPECT_EQ(list->nextButton()->getWidth(), 64);
    auto* slider = new UISlider;
    slider->setSize(300, 0, 224, 32);
    root.addChild(slider);
    int clicks = 0;
    struct Counter {
        int* n;
        void on(UInterface*) { ++*n; }
    } counter{&clicks};
    list->setOnClick(new callback_to_method<Counter>(&counter, &Counter::on));
    // The list shows and enables only its page's items when it is drawn.
    auto frame = [&](int x, int y, bool press) {
        list->onDraw(nullptr);
        Mouse(Motion(x, y));
        if (press) Mouse(ButtonEvent(ButtonPress, 1));
        Frame();
        root.update();
        if (press) {
            Mouse(ButtonEvent(ButtonRelease, 1));
            Frame();
            root.update();
        }
    };
    frame(10, 10, true);   // on the list's left and top edge: nothing
    EXPECT_EQ(clicks, 0);
    frame(11, 11, true);   // one pixel inside: the first item
    EXPECT_EQ(clicks, 1);
    frame(10 + 112 + 5, 10 + 14 * 16 + 5, true);   // "NEXT"
    EXPECT_EQ(list->getPage(), 1);
    frame(10 + 112 + 5, 10 + 14 * 16 + 5, true);   // back to page 0
    EXPECT_EQ(list->getPage(), 0);
    frame(10 + 5, 10 + 14 * 16 + 5, true);          // "PRIOR" from page 0: the last page
    EXPECT_EQ(list->getPage(), 1);
    // The slider follows the held button, clamped; the first press alone does not move it.
    Mouse(Motion(10 + 300 + 220, 20));
    Mouse(ButtonEvent(ButtonPress, 1));
    Frame();
    root.update();
    EXPECT_EQ(slider->getValue(), 0.0f);
    for (int i = 0; i < 40; ++i) {
        Frame();
        root.update();
    }
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    Mouse(Motion(10 + 300 + 4, 20));
    for (int i = 0; i < 40; ++i) {
        Frame();
        root.update();
    }
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    Mouse(ButtonEvent(ButtonRelease, 1));
    Frame();
}
