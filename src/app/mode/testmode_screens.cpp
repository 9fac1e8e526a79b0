// Test-mode main menu, input test, output test and game assignments.
#include "JvsMgr.h"
#include "PxError.h"
#include "testmode_sheets.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

namespace {

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

// Five names for the values 0 to 4. The clamp in the sheetGameAssignments constructor and the % 5
// in stepDifficulty() must change with this list.
const char* const kDifficultyName[] = {"VERY EASY", "MEDIUM EASY", "NORMAL", "MEDIUM HARD", "VERY HARD"};
// Ordered from full volume to silent, so stepping makes the sound quieter and then wraps from OFF
// back to ON. It is tied to the same range of 0 to 4 as the difficulty names.
const char* const kAdvertiseSoundName[] = {"ON", "7/10", "5/10", "3/10", "OFF"};
// Upper limit for free continue lives, whatever room the life maximum leaves.
constexpr PxSint32 kContinueLifeMax = 4;

// The option of each of these rows is a screen number, the same set that testmodeNewScreen() turns
// into sheets.
const menuInitData kMainMenu[] = {
    {"", "INPUT TEST", -6, 0, true, actionSheetChange, TESTMODE_SCREEN_INPUT},
    {"", "OUTPUT TEST", -6, -1, true, actionSheetChange, TESTMODE_SCREEN_OUTPUT},
    {"", "GAME ASSIGNMENTS", -6, -1, true, actionSheetChange, TESTMODE_SCREEN_GAME},
    {"", "CONTROLLER ADJUSTMENT", -6, -1, true, actionSheetChange, TESTMODE_SCREEN_GUN},
    {"", "BOOKKEEPING", -6, -1, true, actionSheetChange, TESTMODE_SCREEN_BOOKKEEPING},
    {"", "BACKUP DATA CLEAR", -6, -1, true, actionSheetChange, TESTMODE_SCREEN_BACKUP_CLEAR},
    {"EX", "EXIT", -6, -1, true, actionSheetExit, 0},
};

// Rows with two placeholders take parameter 0 for player 1 and parameter 1 for player 2; SERVICE
// and TEST belong to the cabinet and take one. No row has an action, because the buttons
// themselves are under test here.
const menuInitData kInputTest[] = {
    {"", "                     PLAYER1    PLAYER2", -11, 0, false, nullptr, 0},
    {"ST", "START                 % 3s         % 3s   ", -11, -1, false, nullptr, 0},
    {"GT", "CONTROLLER TRIGGER    % 3s         % 3s   ", -11, -1, false, nullptr, 0},
    {"GB", "CONTROLLER BUTTON     % 3s         % 3s   ", -11, -1, false, nullptr, 0},
    {"GX", "CONTROLLER X          %02x          %02x   ", -11, -1, false, nullptr, 0},
    {"GY", "CONTROLLER Y          %02x          %02x   ", -11, -1, false, nullptr, 0},
    {"SI", "SCREEN IN             % 3s         % 3s   ", -11, -1, false, nullptr, 0},
    {"SV", "SERVICE                      % 3s        ", -11, -1, false, nullptr, 0},
    {"TE", "TEST                         % 3s        ", -11, -1, false, nullptr, 0},
};

// Declared ahead because the table below needs their addresses, while their bodies come after it.
void actionSetLamp(menu* row);
void actionSetMotor(menu* row);
void actionSetGunLamp(menu* row);
void actionSetLED(menu* row);

// For the output rows the option is the player index, 0 or 1, which OutputState() uses to find the
// state to toggle.
const menuInitData kOutputTest[] = {
    {"L1", "START1 LAMP                %s", -8, 0, true, actionSetLamp, 0},
    {"L2", "START2 LAMP                %s", -8, -1, true, actionSetLamp, 1},
    {"D1", "LEFT LAMP                  %s", -8, -1, true, actionSetLED, 0},
    {"D2", "RIGHT LAMP                 %s", -8, -1, true, actionSetLED, 1},
    {"M1", "CONTROLLER REACTION1       %s", -8, -1, true, actionSetMotor, 0},
    {"M2", "CONTROLLER REACTION2       %s", -8, -1, true, actionSetMotor, 1},
    {"G1", "CONTROLLER HOLDER1 LAMP    %s", -8, -1, true, actionSetGunLamp, 0},
    {"G2", "CONTROLLER HOLDER2 LAMP    %s", -8, -1, true, actionSetGunLamp, 1},
    {"EX", "EXIT                  ", -8, 10, true, actionSheetExit, 0},
};

sheetGameAssignments* GameSheet(menu* row) { return static_cast<sheetGameAssignments*>(row->getOwner()->getOwner()); }
void actionChangeDifficulty(menu* row) { GameSheet(row)->stepDifficulty(); }
void actionChangeInitialLife(menu* row) { GameSheet(row)->stepInitialLife(); }
void actionChangeMaxLife(menu* row) { GameSheet(row)->stepMaxLife(); }
void actionChangeContinueServiceLife(menu* row) { GameSheet(row)->stepContinueServiceLife(); }
void actionChangeAdvertiseSound(menu* row) { GameSheet(row)->stepAdvertiseSoundVolume(); }
void actionChangeRecaction(menu* row)
{
    // Both reaction rows have option 0, so the row's key tells the player: CR1 gives 0 and any
    // other key gives 1. Wrapping it in a string_view compares the characters rather than the
    // pointers.
    const char* key = row->getInitData()->name;
    GameSheet(row)->flipControlerReaction(std::string_view(key) == "CR1" ? 0 : 1);
}

const menuInitData kGameAssignments[] = {
    {"GD", "GAME DIFFICULTY            %s", -8, 0, true, actionChangeDifficulty, 0},
    {"  ", "LIFE SETTING                 ", -8, -1, false, nullptr, 0},
    {"I", " INITIAL LIFE              %d", -8, -1, true, actionChangeInitialLife, 0},
    {"M", " MAX LIFE                  %d", -8, -1, true, actionChangeMaxLife, 0},
    {"C", " FREE CONTINUE LIFE        %d", -8, -1, true, actionChangeContinueServiceLife, 0},
    {"AS", "ADVERTISE SOUND            %s", -8, -1, true, actionChangeAdvertiseSound, 0},
    {"CR1", "CONTROLLER REACTION1       %s", -8, -1, true, actionChangeRecaction, 0},
    {"CR2", "CONTROLLER REACTION2       %s", -8, -1, true, actionChangeRecaction, 0},
    {"EX", "EXIT                         ", -8, 10, true, actionSheetExit, 0},
};

// Returns a reference into the sheet, so the toggles below change the very state that update()
// sends out. The option is used as an index without a check and must stay 0 or 1.
sheetOutputTest::State& OutputState(menu* row)
{
    auto* s = static_cast<sheetOutputTest*>(row->getOwner()->getOwner());
    return s->state(row->getInitData()->option);
}
void actionSetLamp(menu* row) { OutputState(row).lamp = !OutputState(row).lamp; }
void actionSetMotor(menu* row) { OutputState(row).motor = !OutputState(row).motor; }
void actionSetGunLamp(menu* row) { OutputState(row).gun = !OutputState(row).gun; }
// Here led is just an on/off flag; the level sent to the hardware comes from the sheet's
// m_ledCount.
void actionSetLED(menu* row) { OutputState(row).led = OutputState(row).led ? 0 : 1; }

// SERVICE steps the cursor, TEST runs the cursor row's action.
void SelectAndRun(context* c)
{
    // Stepping comes before running, so when both buttons arrive together the action belongs to
    // the row the cursor has just reached.
    if (IsServiceButton(false)) c->stepActiveMenu();
    if (IsTestButton(false) && c->getActiveMenu()) c->getActiveMenu()->action();
}

}  // namespace

// ---- main menu ----

sheetAppTestMode::sheetAppTestMode()
{
    setContext(new context(this, kMainMenu, PxSint32(std::size(kMainMenu))));
    // EXIT is the starting row, so pressing TEST without moving the cursor leaves the test mode
    // menu.
    m_context->changeActiveMenu(m_context->findMenu("EX"));
}

void sheetAppTestMode::update()
{
    printScreen(0, -2, 2, "GAME TEST MODE");
    printScreen(0, 24, 2, "SELECT WITH SERVICE AND PRESS TEST");
    SelectAndRun(m_context);
}

// ---- input test ----

sheetInputTest::sheetInputTest() { setContext(new context(this, kInputTest, PxSint32(std::size(kInputTest)))); }

void sheetInputTest::update()
{
    // Pairs a row key with the function that reads that input. The three functions share one
    // signature, so a single loop can fill all the ON/OFF rows.
    struct PlayerRow {
        const char* key;
        bool (*query)(PxSint32, bool);
    };
    const PlayerRow rows[] = {{"ST", IsStartButton}, {"GT", IsGunTrigger}, {"GB", IsGunButton}};
    for (const PlayerRow& r : rows) {
        menu* row = m_context->findMenu(r.key);
        // The player index doubles as the parameter index, which matches the PLAYER1 and PLAYER2
        // columns. The menus pass false to the button functions, while this display passes true.
        for (PxSint32 p = 0; p < PLAYER_MAX; ++p) row->setParam(p, OnOff(r.query(p, true)));
    }
    for (PxSint32 p = 0; p < PLAYER_MAX; ++p) {
        PxSint32 x = 0, y = 0;
        GetGunCursor(p, &x, &y, nullptr);
        m_context->findMenu("GX")->setParam(p, intptr_t(x));
        m_context->findMenu("GY")->setParam(p, intptr_t(y));
        m_context->findMenu("SI")->setParam(p, IsGunInScreen(p) ? "IN" : "OUT");
    }
    // Both buttons are read once, so the rows and the exit test below agree within one update.
    const bool service = IsServiceButton(true), test = IsTestButton(true);
    m_context->findMenu("SV")->setParam(0, OnOff(service));
    m_context->findMenu("TE")->setParam(0, OnOff(test));
    printScreen(0, -2, 2, "INPUT TEST");
    printScreen(0, 24, 2, "PRESS TEST AND SERVICE TO EXIT");
    // Leaving takes both buttons at once, because each of them alone has to be testable without
    // closing the screen.
    if (service && test) close();
}

// ---- output test ----

sheetOutputTest::sheetOutputTest()
{
    setContext(new context(this, kOutputTest, PxSint32(std::size(kOutputTest))));
    m_context->changeActiveMenu(m_context->findMenu("EX"));
    // Read once on opening, so the set of visible rows stays fixed while the sheet is open. Hidden
    // rows remain in the context, and update() goes on setting their parameters.
    const bool vibrators = IsGunVibratorEnable();
    if (!vibrators) {
        m_context->findMenu("M1")->setVisible(false);
        m_context->findMenu("M2")->setVisible(false);
    }
    // The holder lamp rows need more than the reaction rows: vibrators must be enabled and the
    // region must not be 0.
    if (!vibrators || ConfigMgr_GetRegion() == 0) {
        m_context->findMenu("G1")->setVisible(false);
        m_context->findMenu("G2")->setVisible(false);
    }
}

// Outputs are driven from update(), which stops running once the sheet is gone. Writing 0 here
// keeps general outputs that were switched on in the test from staying on.
sheetOutputTest::~sheetOutputTest() { JvsMgr_SetGeneralOutput1(0); }

void sheetOutputTest::update()
{
    // Indexed by kind of output, then by player. The kinds run lamp, motor, gun lamp, LED, and the
    // index in each findMenu() call below depends on that order.
    const char* keys[4][2] = {{"L1", "L2"}, {"M1", "M2"}, {"G1", "G2"}, {"D1", "D2"}};
    // Static, so the pointers given to setParam() stay valid after this call returns. Twelve bytes
    // hold the longest 32-bit number, -2147483648, with its terminator.
    static char ledText[PLAYER_MAX][12];
    for (PxSint32 p = 0; p < PLAYER_MAX; ++p) {
        const State& s = m_state[p];
        m_context->findMenu(keys[0][p])->setParam(0, OnOff(s.lamp));
        m_context->findMenu(keys[1][p])->setParam(0, OnOff(s.motor));
        m_context->findMenu(keys[2][p])->setParam(0, OnOff(s.gun));
        std::snprintf(ledText[p], sizeof ledText[p], "%d", m_ledCount);
        m_context->findMenu(keys[3][p])->setParam(0, s.led ? ledText[p] : "OFF");
    }
    // True for 2 updates out of every 16: counts 0 and 1, then 16 and 17, and so on. A motor
    // switched ON therefore runs in short bursts instead of continuously.
    const bool pulse = (m_frameCount % 16) < 2;
    OutputPlStartLamp(m_state[0].lamp, m_state[1].lamp);
    OutputPlGunVibrator(m_state[0].motor && pulse, m_state[1].motor && pulse);
    OutputPlGunLamp(m_state[0].gun, m_state[1].gun);
    // Both LEDs share one level, so with both switched on they change together. A level of 0
    // occurs in the cycle too, and then an LED that is on gets the same output as one that is off.
    OutputPlLED(m_state[0].led ? m_ledCount : 0, m_state[1].led ? m_ledCount : 0);
    // The level rises once every 60 updates and the mask wraps it from 7 to 0. It is 0 for the
    // first update, 1 from the second, 7 after count 360 and 0 again after count 420.
    if (m_frameCount % 60 == 0) m_ledCount = (m_ledCount + 1) & 7;
    printScreen(0, -2, 2, "OUTPUT TEST");
    printScreen(0, 24, 2, "SELECT WITH SERVICE AND PRESS TEST");
    // Input comes after the outputs are sent, so a toggle made here takes effect on the next
    // update.
    SelectAndRun(m_context);
    ++m_frameCount;
}

// ---- game assignments ----

sheetGameAssignments::sheetGameAssignments()
{
    // Without the configuration manager the screen edits the region's defaults.
    const USER_EEP_DATA* eep = ConfigMgr_GetUserEepData();
    if (!eep) eep = ConfigMgr_DefaultEepData(0);
    m_difficulty = eep->m_Difficulty;
    // Initial and maximum life are held one lower than stored, which lets the step methods count
    // from 0. A stored 3 becomes 2 and is shown as 3 again; a stored 0 becomes -1 and is raised to
    // 0 below.
    m_initLife = PxSint32(eep->m_LifeInitial) - 1;
    m_maxLife = PxSint32(eep->m_LifeMax) - 1;
    m_continueLife = eep->m_ContinueServiceLife;
    m_advSoundVolume = eep->m_AdverSound;
    for (PxSint32 p = 0; p < PLAYER_MAX; ++p) m_gunReaction[p] = eep->p[p].GunReaction != 0;
    // Settings out of their ranges are pulled in, so every name index holds.
    m_difficulty = std::clamp(m_difficulty, 0, 4);
    m_advSoundVolume = std::clamp(m_advSoundVolume, 0, 4);
    // 0 to 8 here stands for 1 to 9 lives.
    m_maxLife = std::clamp(m_maxLife, 0, 8);
    // These two get just a lower bound here; their upper bounds depend on the maximum and are
    // applied by applyLifeRule() at the end of the constructor.
    m_initLife = std::max(m_initLife, 0);
    m_continueLife = std::max(m_continueLife, 0);

    setContext(new context(this, kGameAssignments, PxSint32(std::size(kGameAssignments))));
    m_context->changeActiveMenu(m_context->findMenu("EX"));
    if (!IsGunVibratorEnable()) {
        m_context->findMenu("CR1")->setVisible(false);
        m_context->findMenu("CR2")->setVisible(false);
    }
    // Runs after the clamps, because the rule relies on a valid maximum and on values that are not
    // negative.
    applyLifeRule();
}

sheetGameAssignments::~sheetGameAssignments()
{
    // Leaving the sheet is what saves, whether or not anything was changed. Without user settings
    // the edits are dropped.
    USER_EEP_DATA* eep = ConfigMgr_GetUserEepData();
    if (!eep) return;
    eep->m_Difficulty = PxUint8(m_difficulty);
    // Adds back the 1 taken off in the constructor. The ranges kept by the clamps and step methods
    // fit easily into 8 bits.
    eep->m_LifeInitial = PxUint8(m_initLife + 1);
    eep->m_LifeMax = PxUint8(m_maxLife + 1);
    eep->m_ContinueServiceLife = PxUint8(m_continueLife);
    eep->m_AdverSound = PxUint8(m_advSoundVolume);
    for (PxSint32 p = 0; p < PLAYER_MAX; ++p) eep->p[p].GunReaction = m_gunReaction[p] ? 1 : 0;
    ConfigMgr_ReqEepDataUpdate();
}

void sheetGameAssignments::applyLifeRule()
{
    // The initial life is limited first because the next line subtracts it: initial plus free
    // continue lives may not exceed the maximum. With maximum 3, initial 5 and continue 2, the
    // initial becomes 3 and the continue value min(2, 4, 0) = 0. Done the other way round, the
    // difference would be negative.
    m_initLife = std::min(m_initLife, m_maxLife);
    m_continueLife = std::min({m_continueLife, kContinueLifeMax, m_maxLife - m_initLife});
}

void sheetGameAssignments::stepDifficulty() { m_difficulty = (m_difficulty + 1) % 5; }
void sheetGameAssignments::stepAdvertiseSoundVolume() { m_advSoundVolume = (m_advSoundVolume + 1) % 5; }

void sheetGameAssignments::stepMaxLife()
{
    // Wraps from 8 to 0, shown as 9 to 1. At the wrap the rule pulls the initial life down to 0
    // and the free continues to 0 as well, and raising the maximum again does not bring them back.
    m_maxLife = (m_maxLife + 1) % 9;
    applyLifeRule();
}

void sheetGameAssignments::stepInitialLife()
{
    // Wraps to 0 once the maximum is reached. Raising it can use up room for free continues: with
    // maximum 8 and continue 4, going from 4 to 5 cuts the continue value to 3.
    m_initLife = m_initLife + 1 > m_maxLife ? 0 : m_initLife + 1;
    applyLifeRule();
}

void sheetGameAssignments::stepContinueServiceLife()
{
    // The same limit as in applyLifeRule(), needed here so that the value wraps to 0 instead of
    // sticking at the top. With maximum 5 and initial 3 it runs 0, 1, 2, 0; with no room left it
    // stays 0.
    const PxSint32 limit = std::min(kContinueLifeMax, m_maxLife - m_initLife);
    m_continueLife = m_continueLife + 1 > limit ? 0 : m_continueLife + 1;
    applyLifeRule();
}

void sheetGameAssignments::flipControlerReaction(PxSint32 i)
{
#if PX_DEBUG
    if ((unsigned)i >= PLAYER_MAX) _pxErrorAssertStop("(unsigned)i < PLAYER_MAX", "app/mode/testmode", __LINE__);
#endif
    // The unsigned cast turns a negative index into a very large one, so a single comparison
    // covers both ends. Debug builds report a bad index first.
    if ((unsigned)i >= PLAYER_MAX) return;
    m_gunReaction[i] = !m_gunReaction[i];
}

void sheetGameAssignments::update()
{
    printScreen(0, -2, 2, "GAME ASSIGNMENTS");
    printScreen(0, 24, 2, "SELECT WITH SERVICE AND PRESS TEST");
    // The name tables are indexed without a check here; the constructor's clamps and the modulo in
    // the step methods keep the index between 0 and 4.
    m_context->findMenu("GD")->setParam(0, kDifficultyName[m_difficulty]);
    // The two life values get their 1 added back for display, while the free continue value is
    // stored and shown as it is.
    m_context->findMenu("I")->setParam(0, intptr_t(m_initLife + 1));
    m_context->findMenu("M")->setParam(0, intptr_t(m_maxLife + 1));
    m_context->findMenu("C")->setParam(0, intptr_t(m_continueLife));
    m_context->findMenu("AS")->setParam(0, kAdvertiseSoundName[m_advSoundVolume]);
    m_context->findMenu("CR1")->setParam(0, OnOff(m_gunReaction[0]));
    m_context->findMenu("CR2")->setParam(0, OnOff(m_gunReaction[1]));
    SelectAndRun(m_context);
}

// ---- screen numbers ----

sheet* testmodeNewScreen(PxSint32 number)
{
    // Each call creates a new sheet that the caller takes over. An unknown number gives a null
    // pointer, so the result needs checking.
    switch (number) {
    case TESTMODE_SCREEN_INPUT: return new sheetInputTest();
    case TESTMODE_SCREEN_OUTPUT: return new sheetOutputTest();
    case TESTMODE_SCREEN_GAME: return new sheetGameAssignments();
    case TESTMODE_SCREEN_GUN: return new sheetGunAdjustment();
    case TESTMODE_SCREEN_BOOKKEEPING: return new sheetBookkeeping();
    // The main menu table has no row with this number.
    case TESTMODE_SCREEN_LOCATION: return new sheetLocationTest();
    case TESTMODE_SCREEN_BACKUP_CLEAR: return new sheetBackupDataClear();
    default: return nullptr;
    }
}
