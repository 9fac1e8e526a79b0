// The test mode's screens: main menu, input and output tests, game
// assignments, gun calibration, bookkeeping, location test and the
// confirmation screens of the clearing operations.
#pragma once
#include "ConfigMgr.h"
#include "jxCredit.h"
#include "testmode.h"

// Opens with the cursor on EXIT; its rows carry screen numbers, and its update() just draws the
// titles and handles the two buttons.
class sheetAppTestMode : public sheet {
public:
    sheetAppTestMode();
    void update() override;
};

// Holds no state of its own: every update reads the inputs afresh into the row parameters.
class sheetInputTest : public sheet {
public:
    sheetInputTest();
    void update() override;
};

class sheetOutputTest : public sheet {
public:
    // What one player's outputs should be. Row actions toggle it and update() sends it out.
    struct State {
        bool lamp, motor, gun;
        // 0 or 1 as a switch, not the brightness level.
        PxSint32 led;
    };
    sheetOutputTest();
    ~sheetOutputTest() override;
    void update() override;
    // The index is not checked; it must be below PLAYER_MAX.
    State& state(PxSint32 player) { return m_state[player]; }

private:
    State m_state[PLAYER_MAX] = {};
    // Counts updates and times both the motor bursts and the LED level.
    PxUint32 m_frameCount = 0;
    // Level shared by both LEDs, from 0 to 7.
    PxSint32 m_ledCount = 0;
};

// Edits its own copies of the settings and writes them back in the destructor, so a change reaches
// the user settings when the sheet is destroyed.
class sheetGameAssignments : public sheet {
public:
    sheetGameAssignments();
    ~sheetGameAssignments() override;
    void update() override;
    void stepDifficulty();
    void stepInitialLife();
    void stepMaxLife();
    void stepContinueServiceLife();
    void stepAdvertiseSoundVolume();
    void flipControlerReaction(PxSint32 i);

private:
    // Must follow every change to one of the three life values, since each limits the others.
    void applyLifeRule();

    // m_initLife and m_maxLife are one lower than the stored and displayed numbers. None of these
    // has an initializer; the constructor fills them all.
    PxSint32 m_difficulty, m_initLife, m_maxLife, m_continueLife, m_advSoundVolume;
    bool m_gunReaction[PLAYER_MAX];
};

class sheetGunAdjustment : public sheet {
public:
    // Working copy of one player's calibration with named fields, converted to and from the stored
    // x/y pairs.
    struct ADJUST {
        PxSint32 top, left, cx, cy, right, bottom;
    };
    sheetGunAdjustment();
    ~sheetGunAdjustment() override;
    void update() override;
    PxSint32 findIndex(context* column) const;
    // Point numbers are 0 top, 1 left, 2 the whole centre, 3 centre y, 4 right and 5 bottom;
    // others are ignored.
    void adjust(context* column, PxSint32 point);
    // Store one value in that field of the player's edited points.
    void adjust_top(PxSint32 player, PxSint32 value);
    void adjust_left(PxSint32 player, PxSint32 value);
    void adjust_cx(PxSint32 player, PxSint32 value);
    void adjust_cy(PxSint32 player, PxSint32 value);
    void adjust_right(PxSint32 player, PxSint32 value);
    void adjust_bottom(PxSint32 player, PxSint32 value);
    void defaultSetting(context* column);
    using sheet::cancel;
    // Declaring this overload would hide the base class's cancel() without arguments, which the
    // using line keeps visible.
    void cancel(context* column);
    const ADJUST& getNew(PxSint32 player) const { return m_new[player]; }

private:
    // The edited points, written to the user settings in the destructor.
    ADJUST m_new[PLAYER_MAX];
    // The points as they were on opening; they fill the OLD column and are what cancel() restores.
    ADJUST m_old[PLAYER_MAX];
};

class sheetBookkeeping : public sheet {
public:
    sheetBookkeeping();
    ~sheetBookkeeping() override;
    void update() override;
    void setNextPage();
    PxSint32 getPageIndex() const { return m_pageIndex; }

private:
    // Owned by the sheet and deleted in its destructor.
    context* m_pages[3];
    // 0 to 2 while a page is shown, 3 once the last one has been left.
    PxSint32 m_pageIndex = 0;
    // The pages point into this member, so it has to outlive them; the destructor body deletes
    // them before members are destroyed.
    BOOKKEEPING_DATA m_bkData;
};

// Passes no row table to the base class, because the derived pages print their lines directly in
// update().
class contextBookkeeping : public context {
public:
    contextBookkeeping(sheet* owner, const BOOKKEEPING_DATA* data) : context(owner, nullptr, 0), m_bookData(data) {}

protected:
    // Borrowed from the owning sheet, not deleted here.
    const BOOKKEEPING_DATA* m_bookData;
};

class contextBookkeeping1 : public contextBookkeeping {
public:
    contextBookkeeping1(sheet* owner, const BOOKKEEPING_DATA* data);
    void update() override;

private:
    JX_CREDIT_BOOKKEEPING m_creditData;
};

class contextBookkeeping2 : public contextBookkeeping {
public:
    using contextBookkeeping::contextBookkeeping;
    void update() override;
};

class contextBookkeeping3 : public contextBookkeeping {
public:
    using contextBookkeeping::contextBookkeeping;
    void update() override;
};

class sheetLocationTest : public sheet {
public:
    sheetLocationTest();
    void update() override;
    void clearCount();
    void resetDuty();
    void carryDuty();
};

// Asks YES or NO, then shows COMPLETED until TEST is pressed. A derived class does its clearing in
// success() and must end it with complete(), or the question stays on screen.
class sheetConfirm : public sheet {
public:
    explicit sheetConfirm(const char* title);
    void update() override;
    void success() override {}
    void cancel() override { close(); }
    void complete() override;
    bool isWaiting() const { return m_waiting; }

protected:
    // The pointer is kept, not the text, so the string must outlive the sheet; the derived classes
    // pass literals.
    const char* m_title;
    // False while the question is shown, true once complete() has run.
    bool m_waiting = false;
};

class sheetBackupDataClear : public sheetConfirm {
public:
    sheetBackupDataClear() : sheetConfirm("BACKUP DATA CLEAR") {}
    void success() override;
};

class sheetLTAllCountReset : public sheetConfirm {
public:
    sheetLTAllCountReset() : sheetConfirm("LOCATION TEST - ALL COUNT RESET") {}
    void success() override;
};

class sheetLTTriggerDutyReset : public sheetConfirm {
public:
    sheetLTTriggerDutyReset() : sheetConfirm("LOCATION TEST - TRIGGER DUTY RESET") {}
    void success() override;
};
