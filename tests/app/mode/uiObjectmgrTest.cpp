// The heads-up display: its layout table and halves, the gauges' slides and
// marks, the invitation, continue and game-over displays, the result panels
// with their acceleration and the name entry with its ranking insertion, each
// driven frame by frame over the sample tree's layouts.
#include "BriCallFunc.h"
#include "BriVMTask.h"
#include "CamMgr.h"
#include "DvSystemRunning.h"
#include "AppModes.h"
#include "HudFixture.h"
#include "KalvretHud.h"
#include "mode/GameMgr.h"
#include "ModeCtrl.h"
#include "mode/zelmgr.h"
#include "PxError.h"
#include "zelMovieClip.h"
#include "zelRecordDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <unistd.h>

namespace {

constexpr float kWide = 1360, kHigh = 768;

TEST_F(HudTest, TheLibraryStandsAtItsTableAndNobodyInPlayGetsTheCentredInvitation)
{
    StartConfig();
    g_players.now = -1;
    MakeHud();
    struct Row {
        int id;
        float x, y, scale;
    } rows[] = {{0, 240, 662, 1}, {5, 1310, 536, 0.75f}, {11, 969, 18, 0.5f}, {18, 680, 688, 1}, {26, 1020, 20, 1}, {33, 0, 0, 1}};
    for (const Row& r : rows) {
        zel::Decoder* zel = g_uimgr->GetZel(r.id);
        ASSERT_NE(zel, nullptr) << r.id;
        EXPECT_FLOAT_EQ(zel->GetY(), r.y) << r.id;
        EXPECT_FLOAT_EQ(zel->GetSx(), r.scale) << r.id;
        EXPECT_FLOAT_EQ(zel->GetSy(), r.scale) << r.id;
    }
    EXPECT_FLOAT_EQ(g_uimgr->GetZel(33)->GetX(), 0);
    EXPECT_FLOAT_EQ(g_uimgr->GetZel(26)->GetX(), 1020);
    // Ids sharing a file have decoders of their own.
    EXPECT_NE(g_uimgr->GetZel(0), g_uimgr->GetZel(1));
    EXPECT_FLOAT_EQ(X(g_uimgr->GetCoinZel()), kWide / 2);
    EXPECT_FLOAT_EQ(g_uimgr->GetCoinZel()->GetY(), kHigh - 50);
    EXPECT_EQ(g_uimgr->GetHalf(0), g_uimgr->GetInvite());
    EXPECT_EQ(g_uimgr->GetHalf(1), nullptr);
    EXPECT_FLOAT_EQ(X(g_uimgr->GetInvite()->GetZelDecoder()), 680);
    // The attract loop's moves of the centred invitation.
    uiObjmgr_CenterUpInvite();
    EXPECT_FLOAT_EQ(g_uimgr->GetInvite()->GetZelDecoder()->GetY(), 688 - 80);
    uiObjmgr_WinkHideInvite();
    EXPECT_FLOAT_EQ(X(g_uimgr->GetInvite()->GetZelDecoder()), -680);
    uiObjmgr_WinkAppearInvite();
    EXPECT_FLOAT_EQ(X(g_uimgr->GetInvite()->GetZelDecoder()), kWide / 2);
    // Nobody plays: coins never bring the notice.
    new_CreditMgr(parent_, CREDIT_SOURCE_DEVELOPMENT);
    pCreditMgr->m_CoinCreditUpdateFlag = 1;
    Frame();
    EXPECT_FALSE(g_uimgr->IsCoinOn());
}

TEST_F(HudTest, TheFourByThreeClassTakesItsOwnTablesEverywhere)
{
    StartConfig(640, 480);
    ASSERT_EQ(ConfigMgr_GetScreenRatio(), 1);
    g_players.now = 0;
    MakeHud();
    EXPECT_FLOAT_EQ(g_uimgr->GetZel(20)->GetX(), -40);
    EXPECT_FLOAT_EQ(g_uimgr->GetZel(20)->GetY(), 70);
    EXPECT_FLOAT_EQ(g_uimgr->GetZel(4)->GetSx(), 0.375f);
    EXPECT_FLOAT_EQ(g_uimgr->GetZel(32)->GetY(), 63);
    EXPECT_FLOAT_EQ(g_uimgr->GetCoinZel()->GetSx(), 0.5f);
    // The invitation in player 2's half, raised by 78 when centred.
    EXPECT_FLOAT_EQ(g_uimgr->GetInvite()->GetZelDecoder()->GetY(), 430);
    g_uimgr->GetInvite()->Init_Center();
    g_uimgr->GetInvite()->CenterUp();
    EXPECT_FLOAT_EQ(g_uimgr->GetInvite()->GetZelDecoder()->GetX(), 320);
    EXPECT_FLOAT_EQ(g_uimgr->GetInvite()->GetZelDecoder()->GetY(), 430 - 78);
    uiObjmgr_GetItem(1, 2);
    zel::Decoder* item = g_uimgr->GetZel(31);
    (void)item;
    EXPECT_FLOAT_EQ(UI_Item_Pos[7].x, 368);
    EXPECT_FLOAT_EQ(UI_Item_Pos[7].sx, 0.5f);
}

namespace {

// What a recording renderer drew: texts and bitmaps with their places.
struct Drawn {
    std::string text;          // empty for a bitmap
    float x, y, sx;            // the matrix's translation (pixels) and x scale
};
std::vector<Drawn> DrawnOf(const std::vector<std::string>& calls)
{
    std::vector<Drawn> out;
    for (const std::string& call : calls) {
        const bool text = call.rfind("DrawText \"", 0) == 0;
        if (!text && call.rfind("DrawBitmap ", 0) != 0) continue;
        Drawn d;
        size_t at = call.find('[');
        if (text) {
            const size_t open = call.find('"'), close = call.find('"', open + 1);
            d.text = call.substr(open + 1, close - open - 1);
            if (d.text.empty()) continue;   // an empty line draws nothing
            at = call.find('[', close);
        }
        int m11, m12, m13, m21, m22, m23;
        if (at == std::string::npos ||
            std::sscanf(call.c_str() + at, "[%d %d %d | %d %d %d]", &m11, &m12, &m13, &m21, &m22, &m23) != 6)
            continue;
        d.x = float(m13) / 20.0f;
        d.y = float(m23) / 20.0f;
        d.sx = float(m11) / 65536.0f;
        out.push_back(d);
    }
    return out;
}

}  // namespace

// The full-screen layouts place their texts for the screen class: inside the
// sprite space (1360 x 768, or 640 x 480 in the 4:3 class), whole at the
// caption font's letter width, centred across it. Panels placed smaller
// (the result's, the tutorial's, the item's), whose texts keep their size,
// stay wide enough for their texts and on the screen.
TEST_F(HudTest, FullScreenTextsLieInsideEitherScreen)
{
    struct Screen {
        PxUint32 w, h;
        float letter, height;   // the caption font's advance and line
        float panelX, panelY, panelScale;   // the total result's placement (player 1)
    };
    const Screen screens[] = {{1360, 768, 16, 26, 360, 44, 1}, {640, 480, 11, 18, 165, 68, 0.45f}};
    struct Case {
        const char* file;
        const char* var;
        int value;
        const char* text;
    };
    const Case cases[] = {
        {"UI_gameover_L.zel", "cl", 0, "GAME OVER"},
        {"UI_gameover_L.zel", "cl", 1, "CONGRATULATIONS"},
        {"UI_result_bg.zel", "totalOn", 0, "RESULT"},
        {"UI_result_bg.zel", "totalOn", 1, "ALL STAGES CLEAR"},
    };
    zel::RecordingRenderer recorder;
    zel::system_SetRenderer(&recorder);
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.w);
        StartConfig(screen.w, screen.h);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            zel::Decoder* layout = zelApp_Load(c.file);
            ASSERT_NE(layout, nullptr);
            layout->SetVariable(c.var, zel::Variable(c.value));
            recorder.Take();
            for (int i = 0; i < 3; ++i) zelApp_Play(layout, 65505);
            const std::vector<Drawn> drawn = DrawnOf(recorder.Take());
            zelApp_Destroy(layout);
            const auto it = std::find_if(drawn.rbegin(), drawn.rend(), [&](const Drawn& d) { return d.text == c.text; });
            ASSERT_NE(it, drawn.rend());
            const float width = float(std::strlen(c.text)) * screen.letter;
            EXPECT_GE(it->x, 0.0f);
            EXPECT_LE(it->x + width, float(screen.w));
            EXPECT_GE(it->y, 0.0f);
            EXPECT_LE(it->y + screen.height, float(screen.h));
            EXPECT_NEAR(it->x + width / 2, float(screen.w) / 2, screen.letter);
        }
        // Panels placed as the display places them, their texts shown:
        // every text inside the one panel drawn, and on the screen.
        const bool vga = screen.w == 640;
        const uiZelPos* gauges = vga ? ZelPlayerGaugePos_VGA : ZelPlayerGaugePos_Wide;
        const uiZelPos* items = vga ? UI_Item_Pos_VGA : UI_Item_Pos_Wide;
        struct Panel {
            const char* file;
            uiZelPos at;
            const char* var;
            int value;
            size_t letters;   // the longest text the panel must hold
        };
        const Panel panels[] = {
            {"UI_total_result.zel", {screen.panelX, screen.panelY, screen.panelScale, screen.panelScale}, "PlayOn", 1, 15},
            {"UI_tutorial.zel", gauges[28], "", 0, 0},
            {"UI_tutorial.zel", gauges[29], "", 0, 0},
            {"UI_item_get.zel", items[0], "select", 4, 12},   // "SILVER MEDAL"
            {"UI_item_get.zel", items[5], "select", 4, 12},
        };
        for (const Panel& p : panels) {
            SCOPED_TRACE(p.file);
            SCOPED_TRACE(p.at.x);
            zel::Decoder* layout = zelApp_Load(p.file);
            ASSERT_NE(layout, nullptr);
            layout->SetX(p.at.x);
            layout->SetY(p.at.y);
            layout->SetSx(p.at.sx);
            layout->SetSy(p.at.sy);
            if (*p.var) layout->SetVariable(p.var, zel::Variable(p.value));
            layout->SetVariable("player", zel::Variable(0));
            recorder.Take();
            for (int i = 0; i < 3; ++i) zelApp_Play(layout, 65505);
            const std::vector<Drawn> drawn = DrawnOf(recorder.Take());
            zelApp_Destroy(layout);
            std::vector<Drawn> boxes, texts;
            for (const Drawn& d : drawn) (d.text.empty() ? boxes : texts).push_back(d);
            // Three plays: the panel each play, the texts shown from the first.
            ASSERT_EQ(boxes.size(), 3u);
            ASSERT_FALSE(texts.empty());
            const float left = boxes.back().x, right = left + 16 * boxes.back().sx;
            for (const Drawn& t : texts) {
                SCOPED_TRACE(t.text);
                const float width = float(std::max(p.letters, t.text.size())) * screen.letter;
                EXPECT_GE(t.x, left);
                EXPECT_LE(t.x + width, right);
                EXPECT_LE(right, float(screen.w));
                EXPECT_GE(left, 0.0f);
            }
        }
        ConfigMgr_Finish();
    }
    zel::system_SetRenderer(nullptr);
}

namespace {

// What a layout drew at a placement, as rectangles in sprite pixels: each
// bitmap (a 16-texel square scaled) and each text at the caption font's
// advance and line.
struct Rect {
    std::string what;
    float x0, y0, x1, y1;
};
bool Apart(const Rect& a, const Rect& b) { return a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0; }
std::vector<Rect> RectsOf(const std::vector<std::string>& calls, float letter, float line)
{
    std::vector<Rect> out;
    for (const std::string& call : calls) {
        const bool text = call.rfind("DrawText \"", 0) == 0;
        if (!text && call.rfind("DrawBitmap ", 0) != 0) continue;
        size_t at = call.find('[');
        std::string shown;
        if (text) {
            const size_t open = call.find('"'), close = call.find('"', open + 1);
            shown = call.substr(open + 1, close - open - 1);
            at = call.find('[', close);
        }
        int m11, m12, m13, m21, m22, m23;
        if (at == std::string::npos ||
            std::sscanf(call.c_str() + at, "[%d %d %d | %d %d %d]", &m11, &m12, &m13, &m21, &m22, &m23) != 6)
            continue;
        const float x = float(m13) / 20.0f, y = float(m23) / 20.0f;
        if (text) {
            if (shown.empty()) continue;
            out.push_back({shown, x, y, x + float(shown.size()) * letter, y + line});
        } else {
            out.push_back({"box", x, y, x + 16.0f * float(m11) / 65536.0f, y + 16.0f * float(m22) / 65536.0f});
        }
    }
    return out;
}

// A recording renderer installed for a test that makes the display: the
// display's layouts hold bitmaps of the recorder, so they go first, on a
// failed assertion too.
struct HudRecording {
    zel::RecordingRenderer recorder;
    HudRecording() { zel::system_SetRenderer(&recorder); }
    ~HudRecording()
    {
        uiObjmgr_Remove();
        zel::system_SetRenderer(nullptr);
    }
};

}  // namespace

// The heads-up display of a play with both players, as the display places
// it in either screen class: the gauges, the medals, the scores, both rage
// notices and the coin notice each clear of the others' boxes and texts; a
// full magazine of 30 rounds (the players' own, more than the 18 the host
// reports) keeps the rounds bar inside its frame.
TEST_F(HudTest, ThePartsOfAPlayStandApartInEitherScreen)
{
    struct Screen {
        PxUint32 w, h;
        float letter, line;
    };
    zel::RecordingRenderer recorder;
    zel::system_SetRenderer(&recorder);
    for (const Screen& screen : {Screen{1360, 768, 16, 26}, Screen{640, 480, 11, 18}}) {
        SCOPED_TRACE(screen.w);
        StartConfig(screen.w, screen.h);
        const bool vga = screen.w == 640;
        const uiZelPos* table = vga ? ZelPlayerGaugePos_VGA : ZelPlayerGaugePos_Wide;
        g_players.param[0][11] = g_players.param[1][11] = 30;   // rounds in the magazine
        g_players.param[0][1] = g_players.param[1][1] = 3;      // life
        struct Part {
            const char* file;
            uiZelPos at;
        };
        std::vector<Part> parts;
        for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 28, 29}) parts.push_back({ZelPlayerGauge_[id], table[id]});
        const float coinScale = vga ? 0.5f : 1.0f;
        parts.push_back({"UI_credit.zel", {float(screen.w / 2), float(screen.h) - 50, coinScale, coinScale}});
        std::vector<std::vector<Rect>> drawn;
        for (size_t k = 0; k < parts.size(); ++k) {
            zel::Decoder* layout = zelApp_Load(parts[k].file);
            ASSERT_NE(layout, nullptr) << parts[k].file;
            layout->SetX(parts[k].at.x);
            layout->SetY(parts[k].at.y);
            layout->SetSx(parts[k].at.sx);
            layout->SetSy(parts[k].at.sy);
            if (auto* input = dynamic_cast<WnZelInputDevice*>(zel::system_GetInputDevice()))
                input->SetDeviceActivity(int(k % 2));   // the gauges' player
            recorder.Take();
            for (int i = 0; i < 3; ++i) zelApp_Play(layout, 65505);
            std::vector<Rect> rects = RectsOf(recorder.Take(), screen.letter, screen.line);
            zelApp_Destroy(layout);
            // The last play's drawing alone.
            const size_t per = rects.size() / 3;
            drawn.push_back(std::vector<Rect>(rects.end() - PxSint32(per), rects.end()));
        }
        for (size_t a = 0; a < drawn.size(); ++a) {
            for (const Rect& r : drawn[a]) {
                EXPECT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= float(screen.w) && r.y1 <= float(screen.h))
                    << parts[a].file << " " << r.what << " at " << r.x0 << "," << r.y0;
            }
            for (size_t b = a + 1; b < drawn.size(); ++b)
                for (const Rect& ra : drawn[a])
                    for (const Rect& rb : drawn[b])
                        EXPECT_TRUE(Apart(ra, rb)) << parts[a].file << " " << ra.what << " (" << ra.x0 << "," << ra.y0
                                                   << ") over " << parts[b].file << " " << rb.what << " (" << rb.x0 << ","
                                                   << rb.y0 << ")";
        }
        // The rounds bar (the ammunition layout's second box) inside its frame.
        for (size_t k : {size_t(4), size_t(5)}) {
            ASSERT_GE(drawn[k].size(), 2u);
            const Rect& frame = drawn[k][0];
            const Rect& bar = drawn[k][1];
            EXPECT_GE(bar.y0, frame.y0);
            EXPECT_LE(bar.y1, frame.y1);
        }
        ConfigMgr_Finish();
    }
    zel::system_SetRenderer(nullptr);
}

// The invitation's texts centred over its underline and clear of it, in the
// font they are printed in (the caption font in a play, the title font in
// the attract loop, where nobody is in play), centred on the screen or in a
// player's half, the continue variant's longer text inside the half.
TEST_F(HudTest, TheInvitationsTextsStandCentredOverTheUnderlineInEitherFont)
{
    struct Screen {
        PxUint32 w, h;
        float caption, captionLine, title, titleLine;   // the fonts' advance and line
    };
    zel::RecordingRenderer recorder;
    zel::system_SetRenderer(&recorder);
    for (const Screen& screen : {Screen{1360, 768, 16, 26, 26, 34}, Screen{640, 480, 11, 18, 16, 22}}) {
        SCOPED_TRACE(screen.w);
        StartConfig(screen.w, screen.h);
        const uiZelPos& row = (screen.w == 640 ? ZelPlayerGaugePos_VGA : ZelPlayerGaugePos_Wide)[18];
        const float w = float(screen.w);
        struct Case {
            const char* what;
            PxSint32 inPlay;   // "c_currentplayer"
            float x, left, right;   // where it stands, the part of the screen it must keep to
            int contFlg;
        } cases[] = {
            {"attract, centred", -1, row.x, 0, w, -1},
            {"play, half 0", 1, w / 4, 0, w / 2, 0},
            {"play, half 1", 0, w / 4 * 3, w / 2, w, 0},
            {"continue, half 0", 1, w / 4, 0, w / 2, 1},
            {"continue, half 1", 0, w / 4 * 3, w / 2, w, 1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            g_players.nowWithContinue = c.inPlay;
            const bool title = c.inPlay < 0;
            zel::Decoder* layout = zelApp_Load("UI_invite_player.zel");
            ASSERT_NE(layout, nullptr);
            layout->SetX(c.x);
            layout->SetY(row.y);
            layout->SetSx(row.sx);
            layout->SetSy(row.sy);
            if (c.contFlg >= 0) layout->SetVariable("cont_flg", zel::Variable(c.contFlg));
            recorder.Take();
            for (int i = 0; i < 3; ++i) zelApp_Play(layout, 65525);
            const std::vector<Rect> all = RectsOf(recorder.Take(), title ? screen.title : screen.caption,
                                                  title ? screen.titleLine : screen.captionLine);
            zelApp_Destroy(layout);
            const std::vector<Rect> last(all.end() - PxSint32(all.size() / 3), all.end());
            ASSERT_EQ(last.size(), 3u);   // the underline, the message, the credits
            const Rect& line = last[0];
            const float middle = (line.x0 + line.x1) / 2;
            EXPECT_NEAR(middle, c.x, 1.0f);
            const float letter = title ? screen.title : screen.caption;
            for (size_t k = 1; k < last.size(); ++k) {
                const Rect& t = last[k];
                SCOPED_TRACE(t.what);
                EXPECT_NEAR((t.x0 + t.x1) / 2, middle, letter);
                EXPECT_TRUE(Apart(t, line));
                EXPECT_GE(t.x0, c.left);
                EXPECT_LE(t.x1, c.right);
            }
            // Without the credit manager the credits do not pay: "INSERT COIN".
            EXPECT_EQ(last[1].what, c.contFlg == 1 ? "CONTINUE? INSERT COIN" : "INSERT COIN");
            EXPECT_LE(last[1].y1, line.y0);   // the message above, the credits below
            EXPECT_GE(last[2].y0, line.y1);
        }
        ConfigMgr_Finish();
    }
    zel::system_SetRenderer(nullptr);
}

// The invitation and the coin notice read the credits from the cabinet:
// "INSERT COIN" with the credits and the cost while they do not pay for a
// start (2) or a continue (1), "PRESS START" with the credits once they do,
// "FREE PLAY" on free play.
TEST_F(HudTest, TheInvitationAndTheCoinNoticeSayWhatAStartOrAContinueCosts)
{
    StartCabinet();
    Settle();   // the restarted credit engine takes the coin counters as its reference
    new_CreditMgr(parent_, CREDIT_SOURCE_BOARD);
    pCreditMgr->Main();   // notices the board
    CreditMgr_ExecServer();
    zel::RecordingRenderer recorder;
    zel::system_SetRenderer(&recorder);
    struct Unset {
        ~Unset() { zel::system_SetRenderer(nullptr); }
    } unset;
    // The texts one layout draws on its third play.
    const auto texts = [&](const char* file, const char* var, int value) {
        zel::Decoder* layout = zelApp_Load(file);
        EXPECT_NE(layout, nullptr);
        if (!layout) return std::vector<std::string>{};
        layout->SetVariable(var, zel::Variable(value));
        for (int i = 0; i < 2; ++i) zelApp_Play(layout, 65505);
        recorder.Take();
        zelApp_Play(layout, 65505);
        zelApp_Destroy(layout);
        std::vector<std::string> out;
        for (const Drawn& d : DrawnOf(recorder.Take()))
            if (!d.text.empty()) out.push_back(d.text);
        return out;
    };
    struct Case {
        int credits;
        bool continuing;
        std::vector<std::string> invite, notice;
    };
    const Case cases[] = {
        {0, false, {"INSERT COIN", "CREDIT 0 OF 2"}, {"CREDIT 0 OF 2"}},
        {0, true, {"CONTINUE? INSERT COIN", "CREDIT 0 OF 1"}, {"CREDIT 0 OF 1"}},
        {1, false, {"INSERT COIN", "CREDIT 1 OF 2"}, {"CREDIT 1 OF 2"}},
        {1, true, {"CONTINUE? PRESS START", "CREDIT 1"}, {"CREDIT 1"}},
        {2, false, {"PRESS START", "CREDIT 2"}, {"CREDIT 2"}},
    };
    int inserted = 0;   // one coin a credit: the cases come in the order of their credits
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.credits) + (c.continuing ? " continuing" : ""));
        for (; inserted < c.credits; ++inserted) {
            Panel().InsertCoin(1);
            Settle();
        }
        CreditMgr_ExecServer();
        ASSERT_EQ(CreditMgr_GetCreditCount(0), c.credits);
        g_players.waitContinue[0] = c.continuing;
        EXPECT_EQ(texts("UI_invite_player.zel", "cont_flg", c.continuing ? 1 : 0), c.invite);
        EXPECT_EQ(texts("UI_credit.zel", "player", 0), c.notice);
    }
    ARCADE_CONTEXT& ctx = Ctx();
    ctx.m_Credit.m_Config.Operation = JX_CREDIT_OPERATION_FREEPLAY;
    jxCreditInit(&ctx.m_Credit.m_Config, &ctx.m_Backup.m_CreditData, &ctx.m_Backup.m_Bookkeeping);
    Settle();
    CreditMgr_ExecServer();
    EXPECT_EQ(texts("UI_invite_player.zel", "cont_flg", 0), (std::vector<std::string>{"PRESS START", "FREE PLAY"}));
}

TEST_F(HudTest, CreateFillsTheHalvesFromThePlayersInPlay)
{
    StartConfig();
    struct Case {
        PxSint32 now;
        bool gauge0, gauge1;   // else the invitation (or nothing in half 1 for nobody)
    } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
    for (const Case& c : cases) {
        g_players.now = c.now;
        MakeHud();
        EXPECT_EQ(g_uimgr->GetHalf(0), c.gauge0 ? static_cast<uiObjectChild*>(g_uimgr->GetuiPlayerGauge(0))
                                                : static_cast<uiObjectChild*>(g_uimgr->GetInvite()))
            << c.now;
        EXPECT_EQ(g_uimgr->GetHalf(1), c.gauge1 ? static_cast<uiObjectChild*>(g_uimgr->GetuiPlayerGauge(1))
                                                : static_cast<uiObjectChild*>(g_uimgr->GetInvite()))
            << c.now;
        uiObjmgr_Remove();
        EXPECT_EQ(g_uimgr, nullptr);
    }
}

TEST_F(HudTest, AnEnteredGaugeSlidesInAndAHiddenOneWaitsForTheNextAppear)
{
    StartConfig();
    g_players.now = 2;
    MakeHud();
    uiPlayerGauge* g0 = g_uimgr->GetuiPlayerGauge(0);
    uiPlayerGauge* g1 = g_uimgr->GetuiPlayerGauge(1);
    for (int w = 0; w < uiPlayerGauge::SLIDE_NUM; ++w) EXPECT_FLOAT_EQ(X(g0->SlideZel(w)), -680) << w;
    EXPECT_FLOAT_EQ(X(g1->SlideZel(uiPlayerGauge::SLIDE_LIFE)), 2040);
    // 68 a frame from the hidden x: the ammunition passes 50 (and 1310) on the 11th.
    Frames(10);
    EXPECT_TRUE(g0->IsAppearing());
    EXPECT_FLOAT_EQ(X(g0->SlideZel(uiPlayerGauge::SLIDE_LIFE)), -680 + 680);
    EXPECT_FLOAT_EQ(X(g0->SlideZel(uiPlayerGauge::SLIDE_MEDAL)), 0);   // stopped at its home
    Frame();
    EXPECT_FALSE(g0->IsAppearing());
    EXPECT_FALSE(g1->IsAppearing());
    for (int w = 0; w < uiPlayerGauge::SLIDE_NUM; ++w) {
        EXPECT_FLOAT_EQ(X(g0->SlideZel(w)), g0->HomeX(w)) << w;
        EXPECT_FLOAT_EQ(X(g1->SlideZel(w)), g1->HomeX(w)) << w;
    }
    // Sliding out takes 21 frames; an appear meanwhile does not bring it back.
    uiObjmgr_HideGauge();
    Frames(5);
    uiObjmgr_AppearGauge(true);
    EXPECT_FALSE(g0->IsAppearing());
    Frames(15);
    EXPECT_TRUE(g0->IsHiding());
    Frame();
    EXPECT_FALSE(g0->IsHiding());
    EXPECT_LT(X(g0->SlideZel(uiPlayerGauge::SLIDE_LIFE)), -680);
    EXPECT_GT(X(g1->SlideZel(uiPlayerGauge::SLIDE_LIFE)), 2040);
    // Hidden state: a gauge entered now stays hidden until the next appear.
    uiObjmgr_HideGauge();
    uiObjmgr_EntryPlayer(0);
    Frames(12);
    EXPECT_FLOAT_EQ(X(g0->SlideZel(uiPlayerGauge::SLIDE_LIFE)), -680);
    uiObjmgr_AppearGauge(false);
    Frames(11);
    EXPECT_FLOAT_EQ(X(g0->SlideZel(uiPlayerGauge::SLIDE_LIFE)), 240);
    // A forced appear wins over a slide-out.
    g0->HideGauge_ForceOn();
    g0->AppearGauge_ForceOn();
    EXPECT_TRUE(g0->IsAppearing());
    EXPECT_FALSE(g0->IsHiding());
}

TEST_F(HudTest, TheHalvesFollowTheSwitchingOperations)
{
    StartConfig();
    g_players.now = 2;
    MakeHud();
    uiObjmgr_SetSecretMode(1, PID_Both);
    uiObjmgr_Continue(1);
    EXPECT_EQ(g_uimgr->GetHalf(1), g_uimgr->GetContinue());
    EXPECT_EQ(g_uimgr->GetContinue()->GetState(), 0);
    EXPECT_FLOAT_EQ(X(g_uimgr->GetContinue()->GetZelDecoder(false)), kWide / 4 * 3);
    EXPECT_EQ(Var(g_uimgr->GetContinue()->GetZelDecoder(false), "player"), 1);
    uiObjmgr_GameOver(1);
    EXPECT_EQ(g_uimgr->GetHalf(1), g_uimgr->GetGameOver());
    EXPECT_EQ(g_uimgr->GetGameOver()->GetState(), 2);
    EXPECT_FALSE(uiObjmgr_GetSecretMode(1));
    EXPECT_TRUE(uiObjmgr_GetSecretMode(0));
    uiObjmgr_Continue(PID_Both);
    EXPECT_EQ(g_uimgr->GetHalf(0), g_uimgr->GetContinue());
    EXPECT_EQ(g_uimgr->GetHalf(1), g_uimgr->GetInvite());
    EXPECT_EQ(g_uimgr->GetContinue()->GetState(), 1);
    // The centring rewound the shared layout: its continue variable is gone.
    EXPECT_TRUE(g_uimgr->GetInvite()->GetZelDecoder()->GetVariable("cont_flg").IsUndefined());
    uiObjmgr_Result(0);
    EXPECT_EQ(g_uimgr->GetHalf(0), g_uimgr->GetResult(0));
    EXPECT_EQ(g_players.calls, std::vector<std::string>{"endContinue:1"});
    uiObjmgr_Result(3);   // nothing
    EXPECT_EQ(g_uimgr->GetHalf(0), g_uimgr->GetResult(0));
    uiObjmgr_TotalResult(1);
    EXPECT_EQ(g_uimgr->GetHalf(1), g_uimgr->GetResult(1));
    EXPECT_EQ(g_uimgr->GetHalf(0), nullptr);
    uiObjmgr_InvitePlayer(0);
    EXPECT_EQ(g_uimgr->GetHalf(0), g_uimgr->GetInvite());
    // The plain invitation at its quarter, shown at once, in its plain variant.
    EXPECT_FALSE(g_uimgr->GetInvite()->GetZelDecoder()->GetVariable("cont_flg").IsUndefined());
    EXPECT_EQ(Var(g_uimgr->GetInvite()->GetZelDecoder(), "cont_flg"), 0);
    Frame();
    EXPECT_FLOAT_EQ(X(g_uimgr->GetInvite()->GetZelDecoder()), kWide / 4);
    EXPECT_FALSE(g_uimgr->GetInvite()->IsAppearing());
    // The one-player continue shows the invitation layout in its continue variant.
    uiObjmgr_Continue(0);
    EXPECT_EQ(Var(g_uimgr->GetInvite()->GetZelDecoder(), "cont_flg"), 1);
    EXPECT_FLOAT_EQ(X(g_uimgr->GetInvite()->GetZelDecoder()), kWide / 4);
}

TEST_F(HudTest, AOnePlayerGameOverEndsWithTheInvitationBackInItsHalf)
{
    StartConfig();
    g_players.now = 1;
    MakeHud();
    uiObjmgr_GameOver(0);
    EXPECT_FALSE(g_uimgr->GetGameOver()->IsEnded());
    EXPECT_FLOAT_EQ(X(g_uimgr->GetInvite()->GetZelDecoder()), -680);   // hidden at once
    const int plays = PlaysToEnd("UI_gameover_S.zel");
    Frames(plays - 1);
    EXPECT_FALSE(g_uimgr->GetGameOver()->IsEnded());
    Frame();
    EXPECT_TRUE(g_uimgr->GetGameOver()->IsEnded());
    EXPECT_EQ(g_uimgr->GetHalf(0), g_uimgr->GetInvite());
    EXPECT_TRUE(g_game.messages.empty());
    EXPECT_FALSE(uiObjmgr_GetGameOver());
}

TEST_F(HudTest, TheWholeGameOverTurnsCoinModeOnAndItsEndBooksTheGameEnd)
{
    StartConfig();
    g_players.now = -1;
    MakeHud();
    uiObjmgr_GameOver(PID_Both);
    EXPECT_TRUE(g_uimgr->IsNeedCoin());
    EXPECT_EQ(g_uimgr->GetHalf(1), g_uimgr->GetInvite());
    EXPECT_FLOAT_EQ(X(g_uimgr->GetInvite()->GetZelDecoder()), -680);
    // No total result in this game: the plain variant.
    EXPECT_TRUE(g_uimgr->GetGameOver()->GetZelDecoder(true)->GetVariable("cl").IsUndefined());
    Frames(PlaysToEnd("UI_gameover_L.zel"));
    EXPECT_TRUE(g_uimgr->GetGameOver()->IsEnded());
    EXPECT_TRUE(uiObjmgr_GetGameOver());
    EXPECT_FALSE(g_uimgr->IsNeedCoin());
    EXPECT_EQ(g_game.messages, std::vector<PxSint32>{9});
    Frame();   // repeated until the mode ends
    EXPECT_EQ(g_game.messages, (std::vector<PxSint32>{9, 9}));
}

// Frames until a panel sliding from `from` with speeds start, start+1, ...
// passes `home` (written out apart from the code).
int ArrivalFrames(float from, float home, float start)
{
    const float dir = home > from ? 1.0f : -1.0f;
    float x = from, speed = start;
    for (int n = 1;; ++n) {
        x += speed * dir;
        if ((x - home) * dir > 0) return n;
        speed += 1;
    }
}

TEST_F(HudTest, ResultPanelsAccelerateToTheirHomeAndTheTotalStartsTheNameEntry)
{
    StartConfig();
    g_players.now = 2;
    g_players.totalScore[0] = 1000;
    g_players.totalScore[1] = 2000;
    MakeHud();
    EXPECT_TRUE(uiObjmgr_ResultIsEnded());   // before any result
    uiObjmgr_Result(PID_Both);
    uiResult* r0 = g_uimgr->GetResult(0);
    uiResult* r1 = g_uimgr->GetResult(1);
    EXPECT_FLOAT_EQ(X(r0->GetZelDecoder()), -0.5f * kWide);
    EXPECT_FLOAT_EQ(X(r1->GetZelDecoder()), 1.5f * kWide);
    EXPECT_FALSE(uiObjmgr_ResultIsEnded());
    const int arrive0 = ArrivalFrames(-0.5f * kWide, 360, 2), arrive1 = ArrivalFrames(1.5f * kWide, 1000, 2);
    Frames(arrive0 - 1);
    EXPECT_GE(r0->GetMove(), 0);
    EXPECT_TRUE(r0->GetZelDecoder()->GetVariable("PlayOn").IsUndefined());
    Frame();
    EXPECT_LT(r0->GetMove(), 0);
    EXPECT_FLOAT_EQ(X(r0->GetZelDecoder()), 360);
    EXPECT_EQ(Var(r0->GetZelDecoder(), "PlayOn"), 1);
    Frames(arrive1 - arrive0);
    EXPECT_FLOAT_EQ(X(r1->GetZelDecoder()), 1000);
    Frames(PlaysToEnd("UI_result.zel"));
    EXPECT_TRUE(uiObjmgr_ResultIsEnded());
    EXPECT_EQ(g_uimgr->GetHalf(0), r0);   // the panels stay until the halves switch

    // The total result slides from speed 1 to the stage result's x, plays
    // the music once, and its end starts the name entry once.
    uiObjmgr_TotalResult(PID_Both);
    EXPECT_TRUE(r0->IsTotal());
    EXPECT_TRUE(g_uimgr->GetGameOver()->IsGameClear());
    Frames(ArrivalFrames(-0.5f * kWide, 360, 1));
    EXPECT_FLOAT_EQ(X(r0->GetZelDecoder()), 360);
    EXPECT_FLOAT_EQ(r0->GetZelDecoder()->GetY(), 20);   // its own row's y
    int frames = 0;
    while (g_uimgr->GetHalf(0) != g_uimgr->GetNameEntry() && frames < 1000) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(g_uimgr->GetHalf(0), g_uimgr->GetNameEntry());
    EXPECT_EQ(g_uimgr->GetHalf(1), g_uimgr->GetInvite());
    // The clear variant of the whole-game game over follows in this game.
    uiObjmgr_GameOver(PID_Both);
    EXPECT_EQ(Var(g_uimgr->GetGameOver()->GetZelDecoder(true), "cl"), 1);
}

// With both players only panel 0 plays the shared background (its title is
// written once a frame) and, for the total result, the music: once, stopped
// when the name entry starts.
TEST_F(HudTest, WithBothPlayersOnlyTheFirstPanelPlaysTheBackgroundAndTheMusic)
{
    HudRecording recording;
    StartConfig();
    g_players.now = 2;
    MakeHud();
    const auto count = [](const auto& lines, const std::string& what) {
        size_t n = 0;
        for (const std::string& line : lines) n += line.rfind(what, 0) == 0;
        return n;
    };
    uiObjmgr_Result(PID_Both);
    Frame();
    recording.recorder.Take();
    Frame();
    EXPECT_EQ(count(recording.recorder.Take(), "DrawText \"RESULT\""), 1u) << "the background of one panel";

    const PxSint32 music = SoundMgr_StringToID("SND_BGM_13_ADX");
    ASSERT_GE(music, 0);
    // The request log is the debug build's.
    const auto logged = [this](const std::string& what) {
        const std::string log = rig_.Log();
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    const std::string played = "[Play]\treqID=" + std::to_string(music) + "\t";
    const size_t plays = logged(played), stops = logged("[Stop]");
    uiObjmgr_TotalResult(PID_Both);
    Frame();
    if (PX_DEBUG) {
        EXPECT_EQ(logged(played), plays + 1) << rig_.Log();
    }
    recording.recorder.Take();
    Frame();
    EXPECT_EQ(count(recording.recorder.Take(), "DrawText \"ALL STAGES CLEAR\""), 1u);
    int frames = 0;
    while (g_uimgr->GetHalf(0) != g_uimgr->GetNameEntry() && frames < 1000) {
        Frame();
        ++frames;
    }
    ASSERT_EQ(g_uimgr->GetHalf(0), g_uimgr->GetNameEntry());
    if (PX_DEBUG) {
        EXPECT_EQ(logged("[Stop]"), stops + 1) << rig_.Log();
    }
}

// The sample result layouts show what the host functions give: a stage's
// score, hits, fine shots and medals with the medals their grades gave, the
// rank letter and the bonus life it earns (given once, however long the
// panel plays); after the last stage the game's figures, the rate's word and
// the place the score takes in the ranking, and no place where it takes none.
TEST_F(HudTest, TheResultPanelsShowGradesFineShotsMedalsAndAPlaceOnlyWhereThereIsOne)
{
    StartConfig();   // the ranking's default table: 210000 down to 75000
    g_players.now = 0;
    g_players.param[0][5] = 45600;   // the stage's score
    g_players.param[0][10] = 3;      // its fine shots of each kind
    g_players.shots[0] = 100;
    g_players.hits[0] = 78;
    g_players.stageGrade[0] = 1;     // one medal for each grade; rank A
    MakeHud();
    uiObjmgr_Result(0);
    zel::Decoder* panel = g_uimgr->GetResult(0)->GetZelDecoder();
    const auto text = [&panel](const char* var) { return panel->GetVariable(var).ToStringValue(); };
    Frames(ArrivalFrames(-0.5f * kWide, 360, 2) + 1);
    EXPECT_EQ(text("tt"), "STAGE 2 CLEAR");   // stage number 1
    EXPECT_EQ(text("sc"), "SCORE 45600 +1");
    EXPECT_EQ(text("ac"), "HIT 78% +1");
    EXPECT_EQ(text("fs"), "FINE 3-3-3 +1");
    EXPECT_EQ(text("md"), "MEDALS 0");
    EXPECT_EQ(text("rk"), "RANK A");
    EXPECT_EQ(text("ex"), "LIFE +1");
    Frames(PlaysToEnd("UI_result.zel"));
    EXPECT_TRUE(uiObjmgr_ResultIsEnded());
    EXPECT_EQ(std::count(g_players.calls.begin(), g_players.calls.end(), "bonus:0:1"), 1);

    struct Case {
        PxSint32 score, rate;
        const char *word, *place;
    } cases[] = {
        {200000, 80, "EXCELLENT", "RANK 2"},   // under 210000, over 195000
        {75000, 64, "FAIR", "RANK 10"},        // the last row's score is reached
        {74999, 49, "TRY AGAIN", ""},          // no place: no rank shown
    };
    for (const Case& c : cases) {
        g_players.totalScore[0] = c.score;
        g_players.torvo[0] = c.rate;
        uiObjmgr_TotalResult(0);
        panel = g_uimgr->GetResult(0)->GetZelDecoder();
        Frames(ArrivalFrames(-0.5f * kWide, 360, 1) + 1);
        EXPECT_EQ(text("tt"), "TOTAL RESULT") << c.score;
        EXPECT_EQ(text("sc"), "SCORE " + std::to_string(c.score));
        EXPECT_EQ(text("ac"), "HIT 78%");
        EXPECT_EQ(text("rk"), "RATE " + std::to_string(c.rate));
        EXPECT_EQ(text("ex"), c.word) << c.rate;
        EXPECT_EQ(text("pl"), c.place) << c.score;
    }
    // The total result gives no bonus life.
    EXPECT_EQ(std::count(g_players.calls.begin(), g_players.calls.end(), "bonus:0:1"), 1);
}

TEST_F(HudTest, AStageResultReinitialisesTheGaugeAtItsHome)
{
    StartConfig();
    g_players.now = 0;
    MakeHud();
    uiPlayerGauge* g0 = g_uimgr->GetuiPlayerGauge(0);
    uiObjmgr_Reload(0);
    uiObjmgr_DamageMark(0);
    EXPECT_TRUE(g0->IsReloadOn());
    uiObjmgr_Result(0);
    EXPECT_FALSE(g0->IsReloadOn());
    EXPECT_FALSE(g0->IsDamageOn());
    EXPECT_FALSE(g0->IsAppearing());
    EXPECT_FLOAT_EQ(X(g0->SlideZel(uiPlayerGauge::SLIDE_BULLETS)), 50);
    EXPECT_FLOAT_EQ(X(g_uimgr->GetInvite()->GetZelDecoder()), 1580);   // hidden in half 1
}

TEST_F(HudTest, MarksPlayToTheirEndAndTheDamageMarkSitsByThePlayers)
{
    StartConfig();
    g_players.now = 0;
    MakeHud();
    uiPlayerGauge* g0 = g_uimgr->GetuiPlayerGauge(0);
    uiObjmgr_DamageMark(0);
    EXPECT_FLOAT_EQ(X(g_uimgr->GetZel(14)), kWide / 2);   // one player: the centre
    const int damage = PlaysToEnd("UI_damage_mark.zel");
    Frames(damage - 1);
    EXPECT_TRUE(g0->IsDamageOn());
    Frame();
    EXPECT_FALSE(g0->IsDamageOn());
    // The guarded variant is the same layout with "noDamage" 1.
    uiObjmgr_NoDamageMark(0);
    EXPECT_TRUE(g0->IsDamageOn());
    g_players.now = 2;
    uiObjmgr_DamageMark(0);
    EXPECT_FLOAT_EQ(X(g_uimgr->GetZel(14)), 340);
    // The whole-game continue cancels it at once.
    g_players.gameContinue = true;
    Frame();
    EXPECT_FALSE(g0->IsDamageOn());
    g_players.gameContinue = false;
    // The reload mark repeats while the player keeps asking.
    uiObjmgr_Reload(0);
    Frames(PlaysToEnd("UI_reload_mark.zel"));
    EXPECT_FALSE(g0->IsReloadOn());
    // Item gets: placed by kind and player, ended by their layout.
    uiObjmgr_GetItem(0, 4);
    EXPECT_TRUE(g0->IsItemOn());
    Frames(PlaysToEnd("UI_item_get.zel"));
    EXPECT_FALSE(g0->IsItemOn());
}

TEST_F(HudTest, TheRageTutorialShowsOncePerPlayerAndHoldModeSkipsIt)
{
    StartConfig();
    g_players.now = 2;
    MakeHud();
    uiPlayerGauge* g0 = g_uimgr->GetuiPlayerGauge(0);
    uiPlayerGauge* g1 = g_uimgr->GetuiPlayerGauge(1);
    g_players.param[0][12] = 100;
    const int plays = PlaysToEnd("UI_tutorial.zel");
    Frames(plays - 1);
    EXPECT_FALSE(g0->IsTutorialDone());
    Frame();
    EXPECT_TRUE(g0->IsTutorialDone());
    // Re-entering or a stage result does not bring it back.
    uiObjmgr_EntryPlayer(0);
    uiObjmgr_Result(0);
    EXPECT_TRUE(g0->IsTutorialDone());
    g_players.hold = true;
    g_players.param[1][12] = 120;
    Frame();
    EXPECT_TRUE(g1->IsTutorialDone());
}

TEST_F(HudTest, AFineShotComboPlaysOutAndANewOneRestartsTheCounter)
{
    StartConfig();
    g_players.now = 0;
    MakeHud();
    uiPlayerGauge* g0 = g_uimgr->GetuiPlayerGauge(0);
    zel::Decoder* counter = g_uimgr->GetZel(8);
    g_players.combo[0] = 1;
    Frames(5);
    EXPECT_TRUE(g0->IsFineShotOn());
    g_players.combo[0] = 0;   // the combo breaks: it plays out
    Frames(5);
    EXPECT_TRUE(g0->IsFineShotOn());
    const PxSint32 frame = counter->GetRootClip()->GetFrame();
    EXPECT_GE(frame, 9);
    g_players.combo[0] = 1;   // a new combo before the end: from the first frame
    Frame();
    EXPECT_EQ(counter->GetRootClip()->GetFrame(), 0);
    g_players.combo[0] = 0;
    Frames(PlaysToEnd("UI_fineshot.zel"));
    EXPECT_FALSE(g0->IsFineShotOn());
}

TEST_F(HudTest, FineShotsCreateTheirEffectAndAreReadOnce)
{
    StartConfig();
    g_players.now = 2;
    MakeHud();
    g_players.aimX[1] = 0.25f;
    g_players.aimY[1] = 0.75f;
    uiObjmgr_FineShot(1, 2);
    ASSERT_EQ(g_effects.size(), 1u);
    EXPECT_EQ(g_effects[0].name, "EF_2D_DSP_HEROIC");
    EXPECT_FLOAT_EQ(g_effects[0].x, kWide * 0.25f - kWide / 2);
    EXPECT_FLOAT_EQ(g_effects[0].y, kHigh / 2 - kHigh * 0.75f);
    EXPECT_TRUE(uiobjemgr_isFineShot(1, 2));
    EXPECT_FALSE(uiobjemgr_isFineShot(1, 2));
    EXPECT_FALSE(uiobjemgr_isFineShot(0, 2));
}

// The armed enemies reach the notice through the level runtime's seam while
// the display exists.
TEST_F(HudTest, TheEnemiesFineShotSeamReachesTheDisplay)
{
    StartConfig();
    g_players.now = 2;
    KalvretFineShot(0, 1);
    EXPECT_TRUE(g_effects.empty()) << "no display yet";
    MakeHud();
    KalvretFineShot(0, 1);
    ASSERT_EQ(g_effects.size(), 1u);
    EXPECT_EQ(g_effects[0].name, "EF_2D_DSP_JUSTICE");
    EXPECT_TRUE(uiobjemgr_isFineShot(0, 1));
}

TEST_F(HudTest, MedalsGoOnlyToPlayersInPlayAndTheirAnimationEndsByTheLayout)
{
    StartConfig();
    g_players.now = 0;
    MakeHud();
    uiObjmgr_GetMedal(1, 3);   // not in play
    EXPECT_FALSE(g_uimgr->GetuiPlayerGauge(1)->GetMedalAnimState());
    EXPECT_FALSE(uiObjmgr_GetMedalAnimState(1));
    uiObjmgr_GetMedal(0, 3);
    EXPECT_TRUE(uiObjmgr_GetMedalAnimState(1));   // the argument is not used
    // The medal layout counts its award out and calls "endMedalAnim".
    int frames = 0;
    while (uiObjmgr_GetMedalAnimState(0) && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_FALSE(uiObjmgr_GetMedalAnimState(0));
    EXPECT_GT(frames, 60);
    g_players.now = -1;
    uiObjmgr_GetMedal(0, 1);
    EXPECT_FALSE(uiObjmgr_GetMedalAnimState(0));
}

TEST_F(HudTest, TheCoinNoticeFollowsCoinModeHoldAndBothPlayers)
{
    StartConfig();
    g_players.now = 0;
    g_players.nowWithContinue = 0;
    MakeHud();
    new_CreditMgr(parent_, CREDIT_SOURCE_DEVELOPMENT);
    const auto coin = [&] {
        pCreditMgr->m_CoinCreditUpdateFlag = 1;
        Frame();
        pCreditMgr->m_CoinCreditUpdateFlag = 0;
    };
    coin();   // one player, not held: nothing
    EXPECT_FALSE(g_uimgr->IsCoinOn());
    g_players.hold = true;
    coin();
    EXPECT_TRUE(g_uimgr->IsCoinOn());
    g_players.hold = false;
    Frames(PlaysToEnd("UI_credit.zel"));
    EXPECT_FALSE(g_uimgr->IsCoinOn());
    // Coin mode restarts it even during the whole-game continue.
    g_players.gameContinue = true;
    g_uimgr->NeedCoinModeOn();
    coin();
    EXPECT_TRUE(g_uimgr->IsCoinOn());
    g_uimgr->NeedCoinModeOff();
    g_players.gameContinue = false;
    g_players.nowWithContinue = 2;
    coin();
    EXPECT_TRUE(g_uimgr->IsCoinOn());
}

TEST_F(HudTest, PauseHoldsTheGaugesAndTheInvitationOnly)
{
    StartConfig();
    g_players.now = 0;
    MakeHud();
    uiObjmgr_SetPause();
    Frames(3);
    EXPECT_FLOAT_EQ(X(g_uimgr->GetuiPlayerGauge(0)->SlideZel(uiPlayerGauge::SLIDE_LIFE)), -680);
    uiObjmgr_ReleasePause();
    Frame();
    EXPECT_FLOAT_EQ(X(g_uimgr->GetuiPlayerGauge(0)->SlideZel(uiPlayerGauge::SLIDE_LIFE)), -680 + 68);
}

// The script's pause switch reads its argument's raw payload: a float counts
// by its bit pattern, so -0.0 pauses where 0.0 resumes.
TEST_F(HudTest, TheScriptPauseSwitchReadsTheRawPayload)
{
    StartConfig();
    g_players.now = 0;
    MakeHud();
    GameMgrRegisterNatives();
    const struct {
        BriVMStackValue flag;
        bool paused;
    } rows[] = {
        {BriVMStackValue(1), true}, {BriVMStackValue(0), false},       {BriVMStackValue(0.0f), false},
        {BriVMStackValue(-0.0f), true}, {BriVMStackValue(0.5f), true}, {BriVMStackValue(-7), true},
    };
    for (const auto& r : rows) {
        g_uimgr->SetPause(!r.paused);
        BriVMTask task;
        task.Stack_.Push(r.flag);
        GetBriCallFunc_FromBinHex(236)(task);
        if (task.Stack_.Size() == 1u) {
            EXPECT_EQ(task.Stack_.Pop().GetIntVal(), 0);
        } else {
            ADD_FAILURE() << "the switch leaves one value";
        }
        EXPECT_EQ(g_uimgr->GetuiPlayerGauge(0)->IsPause(), r.paused) << r.flag.GetVal();
        EXPECT_EQ(g_uimgr->GetuiPlayerGauge(1)->IsPause(), r.paused) << r.flag.GetVal();
        EXPECT_EQ(g_uimgr->GetInvite()->IsPause(), r.paused) << r.flag.GetVal();
    }
}

// The stage scripts' result and gauge natives over the display: each leaves
// one value and logs its text after the file and line, then the argument;
// "EntryPlayerGauge" 2 enters both gauges, "IsGettingMedals" answers 1
// while a medal animation runs, "ResultEnded" 0 while a panel plays.
TEST_F(HudTest, TheStageScriptsResultAndGaugeNativesLogAndReachTheDisplay)
{
    StartConfig();
    g_players.now = 0;
    MakeHud();
    GameMgrRegisterNatives();
    _pxErrorSystemInit();   // the framework's print on the standard error
    const auto call = [](int index, std::vector<BriVMStackValue> args) {
        BriVMTask task;
        for (const BriVMStackValue& v : args) task.Stack_.Push(v);
        GetBriCallFunc_FromBinHex(index)(task);
        if (task.Stack_.Size() != 1u) {
            ADD_FAILURE() << "native " << index << " leaves one value";
            return -999;
        }
        return PxSint32(task.Stack_.Pop().GetIntVal());
    };
    ASSERT_EQ(g_uimgr->GetHalf(1), g_uimgr->GetInvite());
    testing::internal::CaptureStderr();
    EXPECT_EQ(call(220, {BriVMStackValue(3)}), 0);   // StageStart, no game manager
    EXPECT_EQ(call(232, {BriVMStackValue(2)}), 0);
    EXPECT_EQ(g_uimgr->GetHalf(0), g_uimgr->GetuiPlayerGauge(0));
    EXPECT_EQ(g_uimgr->GetHalf(1), g_uimgr->GetuiPlayerGauge(1));
    EXPECT_EQ(call(234, {BriVMStackValue(0)}), 0);
    uiObjmgr_GetMedal(0, 3);
    EXPECT_EQ(call(234, {BriVMStackValue(1)}), 1);   // the argument is not used
    uiObjmgr_EndMedalAnim(0);
    EXPECT_EQ(call(234, {BriVMStackValue(0)}), 0);
    EXPECT_EQ(call(231, {}), 1);
    EXPECT_EQ(call(229, {BriVMStackValue(0)}), 0);
    EXPECT_EQ(g_uimgr->GetHalf(0), g_uimgr->GetResult(0));
    EXPECT_EQ(call(231, {}), 0);
    EXPECT_EQ(call(230, {BriVMStackValue(1)}), 0);
    EXPECT_EQ(g_uimgr->GetHalf(1), g_uimgr->GetResult(1));
    EXPECT_EQ(call(226, {BriVMStackValue(-1.5f)}), 0);   // EventEnd: the value as an integer
    const std::string out = testing::internal::GetCapturedStderr();
    for (const char* line : {"\\(Arg\\[0\\]\\) = 3", "Entry Player = 2", "ResultStart Player = 0",
                             "TotalResultStart Player = 1", "\\(Arg\\[0\\]\\) = -1"}) {
        const std::regex want(std::string("GameMgrFunc\\.cpp\\(\\d+\\)") + line + "\n");
        EXPECT_TRUE(std::regex_search(out, want)) << line << " in\n" << out;
    }
}

// ---- name entry ----

std::vector<PxSint32> Scores()
{
    std::vector<PxSint32> s;
    for (int i = 0; i < 10; ++i) s.push_back(ConfigMgr_GetRankDataPtr()[i].score);
    return s;
}

TEST_F(HudTest, TheNameEntryInsertsTheRowsThenWritesTheNamesThatOutliveARestart)
{
    StartCabinet();
    g_players.now = 0;
    MakeHud();
    const std::vector<PxSint32> before = Scores();
    // Between the third and fourth rows.
    const PxSint32 score = (before[2] + before[3]) / 2 + 1;
    ASSERT_GT(score, before[3]);
    g_players.totalScore[0] = score;
    g_players.torvo[0] = 77;
    uiObjmgr_TotalResult(0);
    g_uimgr->NameEntry();
    uiNameEntry* entry = g_uimgr->GetNameEntry();
#if PX_DEBUG
    // Its music (row 15 of the sound table) plays from the start; the request log is the debug build's.
    const std::string started = rig_.Log();
    const size_t play = started.rfind("[Play]\treqID=15\t");
    ASSERT_NE(play, std::string::npos);
    const std::string stop = "[Stop]\t" + started.substr(started.find("handle=", play), 17);
    EXPECT_EQ(started.find(stop, play), std::string::npos);
#endif
    EXPECT_EQ(entry->GetEntryNum(), 0);
    EXPECT_EQ(entry->GetRank(0).Rank_, 3);
    EXPECT_EQ(ConfigMgr_GetRankDataPtr()[3].score, score);
    EXPECT_EQ(ConfigMgr_GetRankDataPtr()[3].grade, 77);
    EXPECT_EQ(ConfigMgr_GetRankDataPtr()[4].score, before[3]);
    EXPECT_EQ(ConfigMgr_GetRankDataPtr()[3].name[0], -999);   // names come at the end
    EXPECT_TRUE(g_uimgr->IsNeedCoin());
    EXPECT_EQ(Var(entry->GetZelDecoder(), "player"), 0);
    EXPECT_TRUE(g_game.messages.empty());
    // The layout takes the letters from the aim and the trigger: C, A, T.
    const auto pick = [&](int letter) {
        g_players.aimX[0] = (letter + 0.5f) / 26.0f;
        g_guns.shotPress[0] = true;
        Frame();
        g_guns.shotPress[0] = false;
        Frame();
    };
    pick(2);
    pick(0);
    pick(19);
    Frames(3);
    EXPECT_EQ(g_game.messages.empty() ? 0 : g_game.messages.back(), 8);
    EXPECT_FALSE(g_uimgr->IsNeedCoin());
#if PX_DEBUG
    EXPECT_NE(rig_.Log().find(stop, play), std::string::npos) << "the music stops with the layout";
#endif
    EXPECT_EQ(uiObjmgr_GetPlayerRank(0), 3);
    EXPECT_EQ(uiObjmgr_GetPlayerRank(1), -1);
    const RANKDATA& row = ConfigMgr_GetRankDataPtr()[3];
    EXPECT_EQ((std::vector<PxSint32>{row.name[0], row.name[1], row.name[2], row.name[3]}),
              (std::vector<PxSint32>{2, 0, 19, -999}));
    // The whole-game game over requests the write; the cabinet keeps it.
    uiObjmgr_GameOver(PID_Both);
    Frames(PlaysToEnd("UI_gameover_L.zel"));
    EXPECT_TRUE(uiObjmgr_GetGameOver());
    uiObjmgr_Remove();
    RestartCabinet();
    EXPECT_EQ(ConfigMgr_GetRankDataPtr()[3].score, score);
    EXPECT_EQ(ConfigMgr_GetRankDataPtr()[3].name[0], 2);
    EXPECT_EQ(ConfigMgr_GetRankDataPtr()[3].name[2], 19);
}

TEST_F(HudTest, EqualScoresGivePlayerOneTheUpperRowAndTheNamesGoThere)
{
    StartConfig();
    g_players.now = 2;
    MakeHud();
    const PxSint32 top = ConfigMgr_GetRankDataPtr()[0].score + 1000;
    g_players.totalScore[0] = g_players.totalScore[1] = top;
    g_players.torvo[0] = 10;
    g_players.torvo[1] = 20;
    g_uimgr->NameEntry();
    uiNameEntry* entry = g_uimgr->GetNameEntry();
    EXPECT_EQ(entry->GetEntryNum(), 2);
    EXPECT_EQ(entry->GetRank(0).Rank_, 0);
    EXPECT_EQ(entry->GetRank(1).Rank_, 1);
    EXPECT_FALSE(uiObjmgr_SetEntryName(0, 0, 1, 2));
    EXPECT_FALSE(uiObjmgr_SetEntryName(1, 3, 4, 5));
    entry->SetRankingData();
    const RANKDATA* rows = ConfigMgr_GetRankDataPtr();
    EXPECT_EQ(rows[0].name[0], 0);
    EXPECT_EQ(rows[1].name[0], 3);
    // Player 2's row went in second, above player 1's: the upper row keeps its grade.
    EXPECT_EQ(rows[0].grade, 20);
    EXPECT_EQ(rows[1].grade, 10);
    // A lower score for player 1 gives it the lower row instead.
    uiObjmgr_Remove();
    ConfigMgr_Finish();
    StartConfig();
    MakeHud();
    g_players.totalScore[0] = top - 1;
    g_players.totalScore[1] = top;
    g_uimgr->NameEntry();
    EXPECT_EQ(g_uimgr->GetNameEntry()->GetRank(1).Rank_, 0);
    EXPECT_EQ(g_uimgr->GetNameEntry()->GetRank(0).Rank_, 1);
}

TEST_F(HudTest, NobodyRankingMovesTheGameOnAtOnce)
{
    StartConfig();
    g_players.now = 0;
    MakeHud();
    g_players.totalScore[0] = 0;
    g_uimgr->NameEntry();
    EXPECT_EQ(g_uimgr->GetNameEntry()->GetEntryNum(), -1);
    EXPECT_EQ(g_game.messages, std::vector<PxSint32>{8});
    EXPECT_EQ(Var(g_uimgr->GetNameEntry()->GetZelDecoder(), "player"), -1);
}

TEST_F(HudTest, RejectedInitialsBecomeTheReplacementAndOnlyWholeTriplesMatch)
{
    StartConfig();
    g_players.now = 0;
    MakeHud();
    struct Case {
        int a, b, c;
        bool rejected;
    } cases[] = {
        {-1, -1, -1, true},   // the empty name
        {5, 20, 2, true},     // a listed triple
        {1, 1, 1, false},     // not listed
        {0, 18, -1, true},    // a listed pair with its empty position
        {19, 17, 21, false},  // the replacement itself
        {0, 18, 18, true},
        {0, 18, 19, false},   // a listed pair with another third letter
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bool(uiObjmgr_SetEntryName(0, c.a, c.b, c.c)), c.rejected) << c.a << c.b << c.c;
        const PxSint32* name = g_uimgr->GetNameEntry()->GetRank(0).RankData_.name;
        if (c.rejected) {
            EXPECT_EQ((std::vector<PxSint32>{name[0], name[1], name[2]}), (std::vector<PxSint32>{19, 17, 21}));
        } else {
            EXPECT_EQ((std::vector<PxSint32>{name[0], name[1], name[2]}), (std::vector<PxSint32>{c.a, c.b, c.c}));
        }
    }
    // Positions outside the ranking are never written.
    uiObjmgr_SetPlayerRank(0, 12);
    EXPECT_EQ(uiObjmgr_GetPlayerRank(0), -1);
}

TEST_F(HudTest, WithoutTheDisplayTheFacadeAnswersNeutralAndTheRecordsStillWork)
{
    StartConfig();
    EXPECT_EQ(g_uimgr, nullptr);
    uiObjmgr_EntryPlayer(0);
    uiObjmgr_DamageMark(0);
    uiObjmgr_Result(2);
    EXPECT_TRUE(uiObjmgr_ResultIsEnded());
    EXPECT_EQ(uiObjmgr_GetZel(3), nullptr);
    EXPECT_FALSE(uiObjmgr_GetMedalAnimState(0));
    EXPECT_FALSE(uiobjemgr_isFineShot(0, 0));
    EXPECT_FALSE(uiObjmgr_SetEntryName(0, 1, 2, 3));
    uiObjmgr_SetSecretMode(1, PID_Both);
    EXPECT_TRUE(uiObjmgr_GetSecretMode(1));
    uiObjmgr_GameOverOn();
    EXPECT_TRUE(uiObjmgr_GetGameOver());
}

TEST_F(HudTest, TheSharedImagesLoadOnceAndGo)
{
    StartConfig();
    CreateZelTexture();
    ASSERT_NE(GetZelTexture(0), nullptr);
    ASSERT_NE(GetZelTexture(2), nullptr);
    EXPECT_NE(GetZelTexture(2)->GetSourceName().find("texture_jp"), std::string::npos);
    zel::Decoder* first = GetZelTexture(1);
    CreateZelTexture();
    EXPECT_EQ(GetZelTexture(1), first);
    RemoveZelTexture();
    EXPECT_EQ(GetZelTexture(0), nullptr);
}

// A layout missing from the tree: named once (a file of two ids too), its
// displays skipped; the debug configuration stops at the load.
TEST_F(HudTest, AMissingLayoutIsNamedOnceAndItsDisplaysAreSkipped)
{
    StartConfig();
    std::filesystem::remove(root_ / "fs" / "zel" / "UI_lifegage.zel");
    std::filesystem::remove(root_ / "fs" / "zel" / "UI_gameover_L.zel");
    g_players.now = 0;
#if PX_DEBUG
    EXPECT_DEATH(
        {
            _pxErrorSystemInit();
            dup2(2, 1);
            uiObjmgr_Setup(parent_);
        },
        "Coundn't load zel : ../fs/zel/UI_lifegage.zel");
#else
    _pxErrorSystemInit();   // the framework's messages on the standard outputs
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    MakeHud();
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    size_t count = 0;
    for (size_t at = out.find("UI_lifegage.zel"); at != std::string::npos; at = out.find("UI_lifegage.zel", at + 1)) ++count;
    EXPECT_EQ(count, 1u) << out;
    EXPECT_EQ(g_uimgr->GetZel(0), nullptr);
    EXPECT_EQ(g_uimgr->GetZel(1), nullptr);
    Frames(20);   // the gauge runs without its life layout
    uiObjmgr_GameOver(PID_Both);
    Frame();
    EXPECT_TRUE(g_uimgr->GetGameOver()->IsEnded());
    EXPECT_EQ(g_game.messages, std::vector<PxSint32>{9});
#endif
}

// The game mode's row makes the game manager, which makes the slot manager
// and the display at its first update; all go with the mode.
TEST_F(HudTest, TheGameModeMakesTheGameManager)
{
    StartConfig();
    const std::vector<INITFUNCTBL_TYPE> saved(MainModeInitFuncTbl, MainModeInitFuncTbl + MainModeTableRows + 1);
    AppRegisterModes();
    auto render = std::make_unique<DvSystemRunning>();
    CamMgrInit();
    CModeCtrl* ctrl = new CModeCtrl(tasks_.get(), MainModeInitFuncTbl, MAINMODE_GAME);
    ASSERT_NE(pGameMgr, nullptr);
    EXPECT_EQ(ctrl->pMode, pGameMgr);
    EXPECT_EQ(pGameMgr->GetGameMode(), GM_INIT);
    EXPECT_EQ(g_zelmgr, nullptr);   // made by the first update
    delete ctrl;
    EXPECT_EQ(pGameMgr, nullptr);
    EXPECT_EQ(GmMgr_GetGameDifficulty(), 8);   // the facade answers as without a game again
    CamMgrExit();
    render.reset();
    ModeCtrl = nullptr;
    std::copy(saved.begin(), saved.end(), MainModeInitFuncTbl);
}

TEST_F(HudTest, TheInvitationSlidesOutAndBackIntoItsHalf)
{
    StartConfig();
    g_players.now = 0;
    MakeHud();
    uiInvitePlayer* invite = g_uimgr->GetInvite();
    zel::Decoder* zel = invite->GetZelDecoder();
    Frame();
    EXPECT_FLOAT_EQ(X(zel), kWide / 4 * 3);
    // Out by 45.333332 a frame until past 1580: 13 frames from 1020.
    uiObjmgr_HideGauge();
    Frames(12);
    EXPECT_TRUE(invite->IsHiding());
    Frame();
    EXPECT_FALSE(invite->IsHiding());
    EXPECT_GT(X(zel), 1580);
    // Back in by 68 a frame, stopping at its place.
    uiObjmgr_AppearGauge(true);
    const float from = X(zel);
    int frames = 0;
    while (invite->IsAppearing() && frames < 50) {
        Frame();
        ++frames;
    }
    int expected = 1;
    for (float x = from - 68; x > kWide / 4 * 3; x -= 68) ++expected;
    EXPECT_EQ(frames, expected);
    EXPECT_FLOAT_EQ(X(zel), kWide / 4 * 3);
}

#if PX_DEBUG
// The display's own debug switches: a medal switch plays the gold-medal item
// on that player's gauge once; with the invitation switch off the invitation
// stands where it is until the switch is on again.
TEST_F(HudTest, TheDebugSwitchesPlayTheMedalItemOnceAndHoldTheInvitation)
{
    StartConfig();
    g_players.now = 0;
    MakeHud();
    g_uimgr->MedalOn_Pid2 = 1;
    Frame();
    EXPECT_FALSE(g_uimgr->MedalOn_Pid2);
    EXPECT_TRUE(g_uimgr->GetuiPlayerGauge(1)->IsItemOn());
    EXPECT_FALSE(g_uimgr->GetuiPlayerGauge(0)->IsItemOn());
    zel::Decoder* zel = g_uimgr->GetInvite()->GetZelDecoder();
    const float home = X(zel);
    g_uimgr->ShowInvite_ = 0;
    uiObjmgr_HideGauge();
    Frames(3);
    EXPECT_FLOAT_EQ(X(zel), home);
    g_uimgr->ShowInvite_ = 1;
    Frame();
    EXPECT_GT(X(zel), home);
}
#endif

TEST_F(HudTest, TheContinueCountdownShowsThePlayersTimerInCounts)
{
    StartConfig();
    g_players.now = 1;
    MakeHud();
    // The timers are hundredths of a 90-frame count, as the player and the
    // game manager give them.
    g_players.param[0][15] = 500;   // five counts of 90 frames left
    uiObjmgr_Continue(0);
    Frame();
    EXPECT_EQ(Var(g_uimgr->GetContinue()->GetZelDecoder(false), "t"), 5);
    g_players.param[0][15] = 2;   // the last frame still shows a count
    Frame();
    EXPECT_EQ(Var(g_uimgr->GetContinue()->GetZelDecoder(false), "t"), 1);
    // The whole game's countdown comes from the game manager: 900 frames.
    g_game.continueTimer = 1000;
    uiObjmgr_Continue(PID_Both);
    Frame();
    EXPECT_EQ(Var(g_uimgr->GetContinue()->GetZelDecoder(true), "t"), 10);
    Frames(300);   // it never ends by itself
    EXPECT_EQ(g_uimgr->GetHalf(0), g_uimgr->GetContinue());
}

// Every size of the switch bank: the letters A to Z stand in a row, each
// centred on the column of the aim that picks it (26 across the screen),
// inside the screen and clear of the other texts; the entering player's mark
// lies at the letter under his aim, clear of the letters; a shot there
// enters that letter, three a name. The screen's right edge picks Z.
TEST_F(HudTest, TheNameEntryShowsAndReachesEveryLetterAtEverySwitchBankSize)
{
    HudRecording recording;
    zel::RecordingRenderer& recorder = recording.recorder;
    for (PxUint8 bits = 0; bits < 8; ++bits) {
        SetResolutionType(ResolutionTypeFromSwitchBank(PxUint8(bits << 5)));
        PxUint32 w = 0, h = 0;
        GetAllWinResolution(&w, &h);
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        StartConfig(w, h);
        PxUint32 sw = 0, sh = 0;
        const bool vga = GetSpriteResolution(&sw, &sh) == 1;
        const float letter = vga ? 11 : 16, line = vga ? 18 : 26;
        const float column = float(sw) / 26;
        const auto columnOf = [&](const Rect& r) { return int((r.x0 + r.x1) / 2 / column); };
        g_players.now = 0;
        MakeHud();
        // One frame's drawing: the texts, and the boxes narrower than a column.
        std::vector<Rect> texts, marks;
        const auto drawnFrame = [&] {
            recorder.Take();
            Frame();
            texts.clear();
            marks.clear();
            for (const Rect& r : RectsOf(recorder.Take(), letter, line)) {
                if (r.what != "box") texts.push_back(r);
                else if (r.x1 - r.x0 < column) marks.push_back(r);
            }
        };
        for (int first = 0; first < 26; first += 3) {
            g_players.totalScore[0] = ConfigMgr_GetRankDataPtr()[0].score + 1;
            g_game.messages.clear();
            g_uimgr->NameEntry();
            ASSERT_EQ(g_uimgr->GetNameEntry()->GetEntryNum(), 0);
            std::vector<PxSint32> want;
            for (int k = first; k < first + 3; ++k) {
                const int pick = std::min(k, 25);
                want.push_back(pick);
                g_players.aimX[0] = k > 25 ? 1.0f : (float(pick) + 0.5f) / 26.0f;
                drawnFrame();
                std::vector<Rect> letters(26, Rect{"", 0, 0, 0, 0});
                for (const Rect& t : texts) {
                    if (t.what.size() == 1 && t.what[0] >= 'A' && t.what[0] <= 'Z') letters[size_t(t.what[0] - 'A')] = t;
                }
                for (int c = 0; c < 26; ++c) {
                    const Rect& r = letters[size_t(c)];
                    ASSERT_EQ(r.what, std::string(1, char('A' + c))) << "the letter drawn";
                    EXPECT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= float(sw) && r.y1 <= float(sh))
                        << r.what << " at " << r.x0 << "," << r.y0;
                    EXPECT_EQ(columnOf(r), c) << r.what << " centred at " << (r.x0 + r.x1) / 2;
                }
                for (size_t a = 0; a < texts.size(); ++a)
                    for (size_t b = a + 1; b < texts.size(); ++b)
                        EXPECT_TRUE(Apart(texts[a], texts[b])) << texts[a].what << " (" << texts[a].x0 << ","
                                                               << texts[a].y0 << ") over " << texts[b].what;
                ASSERT_EQ(marks.size(), 1u) << "one player's mark";
                EXPECT_EQ(columnOf(marks[0]), pick);
                EXPECT_LE(std::fabs(marks[0].y0 - letters[size_t(pick)].y1), line / 2) << "the mark beside its letter";
                for (const Rect& r : letters) EXPECT_TRUE(Apart(marks[0], r)) << "the mark over " << r.what;
                g_guns.shotPress[0] = true;
                Frame();
                g_guns.shotPress[0] = false;
            }
            Frames(3);
            ASSERT_EQ(g_game.messages.empty() ? 0 : g_game.messages.back(), 8);
            const RANKDATA& row = ConfigMgr_GetRankDataPtr()[0];
            EXPECT_EQ((std::vector<PxSint32>{row.name[0], row.name[1], row.name[2]}), want);
            // A name entered, the marks go.
            drawnFrame();
            EXPECT_TRUE(marks.empty());
        }
        uiObjmgr_Remove();
        ConfigMgr_Finish();
    }
}

// Two players entering: each one's mark at the letter under his aim, player
// 1's below the row and player 2's above it, apart on one letter too; an aim
// off the screen shows none.
TEST_F(HudTest, TheNameEntryMarksTheLetterUnderEachPlayersAim)
{
    HudRecording recording;
    struct Screen {
        PxUint32 w, h;
        float letter, line;
    };
    for (const Screen& screen : {Screen{1360, 768, 16, 26}, Screen{640, 480, 11, 18}}) {
        SCOPED_TRACE(screen.w);
        StartConfig(screen.w, screen.h);
        const float column = float(screen.w) / 26;
        g_players.now = 2;
        g_players.totalScore[0] = g_players.totalScore[1] = ConfigMgr_GetRankDataPtr()[0].score + 1;
        MakeHud();
        g_uimgr->NameEntry();
        ASSERT_EQ(g_uimgr->GetNameEntry()->GetEntryNum(), 2);
        struct Case {
            int letter0, letter1;   // -1: aimed off the screen
        } cases[] = {{3, 20}, {7, 7}, {-1, 12}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.letter0) + " " + std::to_string(c.letter1));
            const int letters[2] = {c.letter0, c.letter1};
            for (int p = 0; p < 2; ++p) {
                g_players.inScreen[p] = letters[p] >= 0;
                g_players.aimX[p] = (float(letters[p]) + 0.5f) / 26.0f;
            }
            recording.recorder.Take();
            Frame();
            std::vector<Rect> row, marks;
            for (const Rect& r : RectsOf(recording.recorder.Take(), screen.letter, screen.line)) {
                if (r.what.size() == 1 && r.what[0] >= 'A' && r.what[0] <= 'Z') row.push_back(r);
                else if (r.what == "box" && r.x1 - r.x0 < column) marks.push_back(r);
            }
            ASSERT_EQ(row.size(), 26u);
            ASSERT_EQ(marks.size(), size_t((c.letter0 >= 0) + (c.letter1 >= 0)));
            for (const Rect& m : marks) {
                const bool below = m.y0 >= row[0].y1;
                EXPECT_TRUE(below || m.y1 <= row[0].y0) << "the mark beside the row";
                EXPECT_EQ(int((m.x0 + m.x1) / 2 / column), letters[below ? 0 : 1]) << (below ? "player 1" : "player 2");
            }
            if (marks.size() == 2) {
                EXPECT_TRUE(Apart(marks[0], marks[1]));
            }
        }
        uiObjmgr_Remove();
        ConfigMgr_Finish();
    }
}

TEST_F(HudTest, ANameEntryLeftAloneEndsAtItsTimeWithTheReplacementInitials)
{
    StartConfig();
    g_players.now = 1;
    MakeHud();
    g_players.totalScore[1] = ConfigMgr_GetRankDataPtr()[0].score + 1;
    g_uimgr->NameEntry();
    ASSERT_EQ(g_uimgr->GetNameEntry()->GetEntryNum(), 1);
    g_players.inScreen[1] = false;   // aimed off screen: no letter
    Frames(1190);
    EXPECT_TRUE(g_game.messages.empty());
    Frames(20);
    ASSERT_FALSE(g_game.messages.empty());
    EXPECT_EQ(g_game.messages.back(), 8);
    const RANKDATA& row = ConfigMgr_GetRankDataPtr()[0];
    EXPECT_EQ((std::vector<PxSint32>{row.name[0], row.name[1], row.name[2], row.name[3]}),
              (std::vector<PxSint32>{19, 17, 21, -999}));
    EXPECT_EQ(uiObjmgr_GetPlayerRank(1), 0);
    EXPECT_EQ(uiObjmgr_GetPlayerRank(0), -1);
}

}  // namespace
