// The sound test mode.
#include "DevSndTest.h"

#include "DvPrimitive.h"
#include "EnvMgr.h"
#include "ModeCtrl.h"
#include "sound/SoundTable.h"

#include <algorithm>

// The five rows share slot 2, so one stage pack is loaded at a time and choosing another replaces
// it.
const SoundBankRow g_bankTbl[5] = {
    {2, "Stage_1.cbc"}, {2, "Stage_2.cbc"}, {2, "Stage_3.cbc"}, {2, "Stage_4.cbc"}, {2, "Stage_5.cbc"},
};

namespace {
constexpr const char* kBankDrive = "se+";
constexpr int kTrackRows = 16, kListItems = 32, kVolumeSliderWidth = 160;
constexpr int kLeft = 20, kTop = 124, kMargin = 4;
constexpr int kItemHeight = 16, kRowHeight = 32, kListWidth = 200, kTrackX = 208;

// The layout in the overlay's space: the list's page and the track rows as
// many as fit above the bottom (at most 32 and 16), the volume sliders as
// wide as fit (at most 160).
struct Layout {
    int items, rows, slider;
};
// At 640 by 480 this gives (480 - 4 - 124 - 16) / 16 = 21 items, (480 - 4 - 124) / 32 = 11 rows
// and a slider 640 - 4 - 530 = 106 wide. The lower limits keep at least one item and one row on a
// tiny screen.
Layout LayoutFor(int w, int h)
{
    Layout l;
    l.items = std::clamp((h - kMargin - kTop - kItemHeight) / kItemHeight, 1, kListItems);
    l.rows = std::clamp((h - kMargin - kTop) / kRowHeight, 1, kTrackRows);
    l.slider = std::clamp(w - kMargin - (kLeft + kTrackX + 200 + 102), 16, kVolumeSliderWidth);
    return l;
}
}  // namespace

// ---- [tracks] ---------------------------------------------------------------------

UITrackList::UITrack::UITrack(int sliderWidth)
{
    // The size comes first because the children are placed from m_w and m_h. With 200 by 32 the
    // slider sits at x 302, y 3 and is 25 high, since the fractions are cut off.
    setSize(200, 32);
    m_volume = new UISlider;
    m_volume->setValue(1.0f);
    m_volume->setColor(0x40FFFFFF);
    m_volume->setSize(m_w + 102, int(float(m_h) * 0.1f), sliderWidth, int(float(m_h) * 0.8f));
    m_volume->setOnChange(new callback_to_method<UITrack>(this, &UITrack::onVolume));
    addChild(m_volume);
    m_play = new UIButton;
    m_play->setText("PLAY");
    m_play->setColor(0x80FFFFFF);
    m_play->setSize(m_w + 2, 0, 48, 24);
    m_play->setOnClick(new callback_to_method<UITrack>(this, &UITrack::onPlay));
    addChild(m_play);
    m_stop = new UIButton;
    m_stop->setText("STOP");
    m_stop->setColor(0x80FFFFFF);
    m_stop->setSize(m_w + 52, 0, 48, 24);
    m_stop->setOnClick(new callback_to_method<UITrack>(this, &UITrack::onStop));
    addChild(m_stop);
}

void UITrackList::UITrack::play()
{
    // Stopped before the name is looked up, so a row whose text gives no number falls silent, and
    // the old handle is not overwritten while its sound plays.
    stop();
    const PxSint32 number = SoundMgr_StringToID(getText().c_str());
    if (number < 0) return;
    m_handle = SoundMgr_Play(number, m_volume->getValue());
}

void UITrackList::UITrack::stop()
{
    if (!m_handle.is_valid()) return;
    SoundMgr_Stop(m_handle);
    // A cleared handle makes a second stop do nothing and keeps the slider from acting on a
    // stopped sound.
    m_handle.invalidate();
}

void UITrackList::UITrack::setVolume(float v)
{
    // With no sound started the value is not lost, because play reads the slider itself.
    if (m_handle.is_valid()) SoundMgr_SetVolume(m_handle, v);
}

UITrackList::UITrackList(int rows, int sliderWidth)
{
    // At least one row is made, so front() below has an element and the active track is not null.
    rows = std::clamp(rows, 1, kTrackRows);
    setSize(200, 32 * rows);
    for (int i = 0; i < rows; ++i) {
        auto* row = new UITrack(sliderWidth);
        row->setSize(0, 32 * i, 200, 32);
        row->setOnClick(new callback_to_method<UITrackList>(this, &UITrackList::onClick));
        addChild(row);
        m_trackList.push_back(row);
    }
    m_activeTrack = m_trackList.front();
    setOnDraw(new callback_to_method<UITrackList>(this, &UITrackList::onDraw));
}

// The cast holds because this callback is set on UITrack rows only.
void UITrackList::onClick(UInterface* row) { m_activeTrack = static_cast<UITrack*>(row); }

void UITrackList::onDraw(UInterface*)
{
    for (size_t i = 0; i < m_trackList.size(); ++i) m_trackList[i]->setColor(i % 2 ? 0xFF404040 : 0xFF202020);
    // Painted after the stripes, so that the active row's colour replaces its grey one.
    m_activeTrack->setColor(0xFF800000);
}

// ---- [bank switch] ----------------------------------------------------------------

UISoundBank::UISoundBank()
{
    setOnClick(new callback_to_method<UISoundBank>(this, &UISoundBank::click));
    setBank();
}

UISoundBank::~UISoundBank() { delete m_onEvent; }

void UISoundBank::setBank()
{
    setText(g_bankTbl[m_index].file);
    // Freeing comes before the load, as the new file goes into the slot the old one occupied.
    // During construction m_onEvent is still null, so the first selection sends no notice.
    for (const SoundBankRow& row : g_bankTbl) SoundMgr_SeFreePack(row.slot);
    SoundMgr_SeEntryPack(kBankDrive, g_bankTbl[m_index].file, g_bankTbl[m_index].slot);
    if (m_onEvent) m_onEvent->invoke(this);
}

void UISoundBank::click(UInterface*)
{
    m_index = (m_index + 1) % 5;
    setBank();
}

// ---- [mode] -----------------------------------------------------------------------

CDevSndTest::CDevSndTest(VlTask* parent) : VlTask(parent) { Init(); }

CDevSndTest::~CDevSndTest()
{
    // Sounds are stopped before the packs they may be playing from are freed.
    SoundMgr_StopAll();
    FreeSoundPack();
    delete m_ui;
}

void CDevSndTest::FreeSoundPack()
{
    for (const SoundBankRow& row : g_bankTbl) SoundMgr_SeFreePack(row.slot);
}

void CDevSndTest::Init()
{
    SoundMgr_StopAll();
    // This must precede the creation of UISoundBank below, whose constructor loads the first pack
    // into slot 2. Freed later, that pack would be gone again.
    FreeSoundPack();
    int w = 0, h = 0;
    UInterface::spaceSize(&w, &h);
    const Layout layout = LayoutFor(w, h);
    m_ui = new UInterface;
    m_ui->setPos(kLeft, kTop);
    m_soundList = new UIList(kListWidth, kItemHeight, layout.items);
    // The names of the sound table, in its order; the row is the item's id.
    for (PxSint32 i = 0; i < SE_PROPERTY_TBL_NUM; ++i) m_soundList->addItem(i, SE_PROPERTY_TBL[i].name);
    m_soundList->setOnClick(new callback_to_method<CDevSndTest>(this, &CDevSndTest::onSoundListClick));
    m_trackList = new UITrackList(layout.rows, layout.slider);
    m_trackList->setPos(kTrackX, 0);
    m_bankSwitch = new UISoundBank;
    m_bankSwitch->setSize(0, -32, 200, 32);
    m_ui->addChild(m_soundList);
    m_ui->addChild(m_trackList);
    m_ui->addChild(m_bankSwitch);
}

// Only the name is stored. It is turned into a sound number when PLAY is pressed.
void CDevSndTest::onSoundListClick(UInterface* item) { m_trackList->getActiveTrack()->setText(item->getText()); }

void CDevSndTest::Main() { m_ui->update(); }

void CDevSndTest::Draw()
{
    EnvMgr_SetEnv(ENV_ID_OVERLAY);
    // A failed begin skips the end call as well, so the two stay paired.
    if (!DvPrimitiveBegin()) return;
    UInterface::drawRoot(m_ui);
    DvPrimitiveEnd();
}

VlTask* NewDEVSNDTEST()
{
    if (!ModeCtrl) return nullptr;
    return new CDevSndTest(static_cast<VlTask*>(ModeCtrl));
}
