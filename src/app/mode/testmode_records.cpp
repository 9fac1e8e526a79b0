// Test-mode bookkeeping pages, location test and the confirmation screens of
// the clearing operations (backup data, location-test counters, trigger duty).
#include "PowerOnTimer.h"
#include "jxBackup.h"
#include "jxSysData.h"
#include "testmode_sheets.h"

#include <cstring>
#include <iterator>

namespace {

// Row to context to sheet, as an unchecked cast; these three actions fit only rows of a
// sheetLocationTest.
void actionLTCountClear(menu* row) { static_cast<sheetLocationTest*>(row->getOwner()->getOwner())->clearCount(); }
void actionLTDutyRest(menu* row) { static_cast<sheetLocationTest*>(row->getOwner()->getOwner())->resetDuty(); }
void actionLTDutyCarry(menu* row) { static_cast<sheetLocationTest*>(row->getOwner()->getOwner())->carryDuty(); }

// The keyed count rows are filled by update() on each call; they have no action. The reset rows
// have no key because nothing looks them up.
const menuInitData kLocationTest[] = {
    {"1S", "1P START BUTTON COUNT         %d", -6, 0, false, nullptr, 0},
    {"1T", "1P TRIGGER COUNT              %d", -6, -1, false, nullptr, 0},
    {"1A", "1P ACTION BUTTON COUNT        %d", -6, -1, false, nullptr, 0},
    {"2S", "2P START BUTTON COUNT         %d", -6, -1, false, nullptr, 0},
    {"2T", "2P TRIGGER COUNT              %d", -6, -1, false, nullptr, 0},
    {"2A", "2P ACTION BUTTON COUNT        %d", -6, -1, false, nullptr, 0},
    {"", "ALL COUNT RESET", -6, -1, true, actionLTCountClear, 0},
    {"", "TRIGGER DUTY RESET", -6, -1, true, actionLTDutyRest, 0},
    {"", "COPY LOG TO USB STORAGE", -6, -1, true, actionLTDutyCarry, 0},
    {"EX", "EXIT", -6, 11, true, actionSheetExit, 0},
};

// Both labels are padded to twelve characters so that their brackets line up.
const menuInitData kConfirm[] = {
    {"Y", "YES (CLEAR) ", -4, 0, true, actionConfirmSuccess, 0},
    {"N", "NO  (CANCEL)", -4, 1, true, actionSheetExit, 0},
};

const menuInitData kCompleted[] = {
    {"", "COMPLETED ", -2, 10, false, nullptr, 0},
};

}  // namespace

// ---- bookkeeping ----

sheetBookkeeping::sheetBookkeeping()
{
    // The figures are read once, when the sheet opens, and all three pages get a pointer to this
    // one copy. They stay as they were at that moment while the pages are turned.
    ConfigMgr_GetBookkeepingData(&m_bkData);
    m_pages[0] = new contextBookkeeping1(this, &m_bkData);
    m_pages[1] = new contextBookkeeping2(this, &m_bkData);
    m_pages[2] = new contextBookkeeping3(this, &m_bkData);
    // The sheet keeps all three pages alive and deletes them itself, so each is marked before
    // setContext() is given one. A page destroyed on a switch would be deleted a second time in
    // the destructor.
    for (context* page : m_pages) page->noDestroyable();
    setContext(m_pages[0]);
}

sheetBookkeeping::~sheetBookkeeping()
{
    // The current context is one of the pages deleted below; clearing the pointer first leaves the
    // base class no deleted page to work on.
    m_context = nullptr;
    for (context* page : m_pages) delete page;
}

void sheetBookkeeping::setNextPage()
{
    // The index goes 0, 1, 2 and then 3, which means past the last page. Further calls raise it to
    // 4 and set it back to 3, so m_pages is not read outside its three entries.
    ++m_pageIndex;
    if (m_pageIndex == 1 || m_pageIndex == 2) setContext(m_pages[m_pageIndex]);
    else m_pageIndex = 3;
}

void sheetBookkeeping::update()
{
    printScreen(0, -2, 2, "BOOKKEEPING");
    // From column 6 on: centred there it would run into the title in the
    // wide class's letters.
    printScreen(6, -2, 0, "PAGE %d/%d", m_pageIndex + 1, 3);
    printScreen(0, 24, 2, m_pageIndex < 2 ? "PRESS TEST TO CONTINUE" : "PRESS TEST TO EXIT");
    if (IsTestButton(false)) {
        // On the last page the step takes the index from 2 to 3, and the same press closes the
        // sheet.
        setNextPage();
        if (m_pageIndex >= 3) close();
    }
}

contextBookkeeping1::contextBookkeeping1(sheet* owner, const BOOKKEEPING_DATA* data)
    : contextBookkeeping(owner, data), m_creditData{}
{
    // This page prints credit figures from its own copy, loaded once here, and not from the
    // bookkeeping data the other two pages use.
    jxCreditLoadBookkeeping(&m_creditData);
}

void contextBookkeeping1::update()
{
    printScreen(-6, 0, 0, "COIN 1               %d", m_creditData.CoinChute[0]);
    printScreen(-6, 1, 0, "COIN 2               %d", m_creditData.CoinChute[1]);
    printScreen(-6, 2, 0, "TOTAL COINS          %d", m_creditData.TotalCoin);
    printScreen(-6, 4, 0, "COIN CREDITS         %d", m_creditData.CoinCredit);
    printScreen(-6, 5, 0, "SERVICE CREDITS      %d", m_creditData.ServiceCredit);
    printScreen(-6, 6, 0, "TOTAL CREDITS        %d", m_creditData.TotalCredit);
}

void contextBookkeeping2::update()
{
    const BOOKKEEPING_DATA& b = *m_bookData;
    printScreen(-10, 0, 0, "NUMBER OF GAMES                       %d", b.m_NumOfGames);
    printScreen(-10, 1, 0, "  FIRST PLAY                          %d", b.m_NumOfFirsts);
    printScreen(-10, 2, 0, "  CONTINUE PLAY                       %d", b.m_NumOfConts);
    // The four variables are reused, so each conversion has to stand directly before the line that
    // prints it.
    PxUint32 d, h, m, s;
    ConvTime_dhms(&d, &h, &m, &s, b.m_PowerOnTimeNP);
    printScreen(-10, 3, 0, "TOTAL TIME            %04dD %02dH %02dM %02dS", d, h, m, s);
    ConvTime_dhms(&d, &h, &m, &s, b.m_PlayTime);
    printScreen(-10, 4, 0, "PLAY TIME             %04dD %02dH %02dM %02dS", d, h, m, s);
    ConvTime_ms(&m, &s, b.m_AveragePlayTime);
    printScreen(-10, 5, 0, "AVERAGE PLAY TIME               %02dM %02dS", m, s);
    ConvTime_ms(&m, &s, b.m_LongestPlayTime);
    printScreen(-10, 6, 0, "LONGEST PLAY TIME               %02dM %02dS", m, s);
    ConvTime_ms(&m, &s, b.m_ShortestPlayTime);
    printScreen(-10, 7, 0, "SHORTEST PLAY TIME              %02dM %02dS", m, s);
}

void contextBookkeeping3::update()
{
    printScreen(-4, 0, 0, "GAME HISTOGRAM");
    for (PxSint32 i = 0; i < 20; ++i) {
        // Each bin covers half a minute: an even index starts at 00 seconds and an odd one at 30.
        // Index 3 gives 1M 30S - 1M 59S, and index 19 gives 9M 30S - 9M 59S.
        const PxSint32 minutes = i / 2, from = (i & 1) ? 30 : 0, to = (i & 1) ? 59 : 29;
        printScreen(-6, i + 2, 0, "%01dM %02dS - %01dM %02dS         %d", minutes, from, minutes, to,
                    m_bookData->m_PlayTimeHistogram[i]);
    }
    // The entry after the twenty half-minute bins collects everything longer. It goes on row 22,
    // just below the last bin on row 21.
    printScreen(-6, 22, 0, "OVER    10M 00S         %d", m_bookData->m_PlayTimeHistogram[20]);
}

// ---- location test ----

sheetLocationTest::sheetLocationTest()
{
    setContext(new context(this, kLocationTest, PxSint32(std::size(kLocationTest))));
    // The cursor starts on EXIT, so a TEST press straight after opening leaves the page instead of
    // starting a reset.
    m_context->changeActiveMenu(m_context->findMenu("EX"));
}

void sheetLocationTest::update()
{
    printScreen(0, -2, 2, "LOCATION TEST INFOMATION");
    printScreen(0, 24, 2, "SELECT WITH SERVICE AND PRESS TEST");
    BOOKKEEPING_DATA b;
    // The counters are read again on every update, so new presses and a finished reset show up
    // without rebuilding the rows.
    ConfigMgr_GetBookkeepingData(&b);
    const char* keys[PLAYER_MAX][3] = {{"1S", "1T", "1A"}, {"2S", "2T", "2A"}};
    for (PxSint32 p = 0; p < PLAYER_MAX; ++p) {
        m_context->findMenu(keys[p][0])->setParam(0, intptr_t(b.m_StartButtonCnt[p]));
        m_context->findMenu(keys[p][1])->setParam(0, intptr_t(b.m_GunTrigCnt[p]));
        m_context->findMenu(keys[p][2])->setParam(0, intptr_t(b.m_GunSubweaponBtnCnt[p]));
    }
    // SERVICE is handled first: if both buttons arrive in one update, the cursor moves and the
    // newly reached row runs.
    if (IsServiceButton(false)) m_context->stepActiveMenu();
    if (IsTestButton(false) && m_context->getActiveMenu()) m_context->getActiveMenu()->action();
}

// The two resets open a confirmation sheet as a child and change nothing themselves. Copying the
// log destroys no data, so carryDuty() runs at once.
void sheetLocationTest::clearCount() { setChild(new sheetLTAllCountReset()); }
void sheetLocationTest::resetDuty() { setChild(new sheetLTTriggerDutyReset()); }
void sheetLocationTest::carryDuty() { ConfigMgr_CarryTriggerDutyLog(); }

// ---- confirmation ----

sheetConfirm::sheetConfirm(const char* title) : m_title(title)
{
    setContext(new context(this, kConfirm, PxSint32(std::size(kConfirm))));
    // Starting on NO means clearing takes a deliberate SERVICE press before TEST.
    m_context->changeActiveMenu(m_context->findMenu("N"));
}

void sheetConfirm::complete()
{
    // The YES and NO rows are replaced by the single COMPLETED row, so the clearing cannot be
    // chosen twice. This can run from inside a row's action, so code after an action() call must
    // not reuse a context or row pointer taken before it.
    setContext(new context(this, kCompleted, PxSint32(std::size(kCompleted))));
    m_waiting = true;
}

void sheetConfirm::update()
{
    // The title goes through %s so that a percent sign in it would not be read as a format.
    printScreen(0, -2, 2, "%s", m_title);
    // The state is tested once per call. The TEST press that confirms therefore cannot also close
    // the sheet in the same update, and COMPLETED stays until another press.
    if (!m_waiting) {
        if (IsServiceButton(false)) m_context->stepActiveMenu();
        if (IsTestButton(false) && m_context->getActiveMenu()) m_context->getActiveMenu()->action();
        printScreen(0, 24, 2, "SELECT WITH SERVICE AND PRESS TEST");
    } else {
        if (IsTestButton(false)) close();
        printScreen(0, 24, 2, "PRESS TEST TO EXIT");
    }
}

void sheetBackupDataClear::success()
{
    // Clearing has to come before the loads below, because they copy the current credit state into
    // the record that is written.
    jxCreditClear();
    jxCreditIsModified(1);
    jxCreditIsModified(2);
    JX_SYSDATAwH_BACKUP image;
    // Zeroing the whole structure also covers padding and fields that the two loads do not fill,
    // so no leftover stack bytes reach the backup record.
    std::memset(&image, 0, sizeof image);
    jxCreditLoadData(&image.m_CreditData);
    jxCreditLoadBookkeeping(&image.m_Bookkeeping);
    jxBackupRecordWriteDup(&image, jxSysDataRecord_Backup);
    // The credit record and the user backup data are separate stores; both must be cleared before
    // the sheet reports completion.
    ConfigMgr_ClearUserBackupData();
    complete();
}

void sheetLTAllCountReset::success()
{
    if (USER_BACKUP_DATA* b = ConfigMgr_GetUserBackupData()) {
        // The press time is cleared along with the trigger count although the page shows just
        // counts; otherwise it would keep time from presses no longer counted. Other bookkeeping,
        // such as the number of games, is untouched.
        for (USER_BACKUP_PL_DATA& p : b->p) {
            p.m_GunTrigCnt = 0;
            p.m_GunTrigPressTime = 0;
            p.m_GunSubweaponBtnCnt = 0;
            p.m_StartButtonCnt = 0;
        }
    }
    ConfigMgr_ReqBackupDataUpdate();
    complete();
}

void sheetLTTriggerDutyReset::success()
{
    // The duty log is kept by the configuration manager, so the counters on the location test page
    // keep their values.
    ConfigMgr_ClearTriggerDutyLog();
    complete();
}
