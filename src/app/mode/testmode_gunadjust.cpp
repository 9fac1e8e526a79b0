// Test-mode gun calibration: each player aims at the crosses and pulls the
// trigger to store the raw reading of the top, left, centre, right or bottom.
#include "testmode_sheets.h"
#include "Resolution.h"

#include <iterator>

namespace {

// A row's owner is its context and the context's owner is the sheet, so two getOwner() calls reach
// the sheet. The cast is unchecked: rows using these actions must live in a context of a
// sheetGunAdjustment.
sheetGunAdjustment* GunSheet(menu* row) { return static_cast<sheetGunAdjustment*>(row->getOwner()->getOwner()); }
// The row's option is the point number that adjust() switches on, and the row's context tells
// which player is meant.
void actionAjust(menu* row) { GunSheet(row)->adjust(row->getOwner(), row->getInitData()->option); }
void actionAdjustDefualt(menu* row) { GunSheet(row)->defaultSetting(row->getOwner()); }
void actionAdjustCancel(menu* row) { GunSheet(row)->cancel(row->getOwner()); }

// One macro builds all four tables, so the players' columns differ in title and horizontal
// position alone. Each point row takes two hex parameters, old then new. CY carries false where
// the other point rows carry true, since the CX action already stores both centre values.
#define GUN_ADJUST_TABLE(title, col)                                                  \
    {                                                                                 \
        {"", title, col, 3, false, nullptr, 0},                                       \
        {"", "         OLD   NEW ", col, -1, false, nullptr, 0},                      \
        {"T", "TOP       %02x    %02x", col, -1, true, actionAjust, 0},               \
        {"L", "LEFT      %02x    %02x", col, -1, true, actionAjust, 1},               \
        {"CX", "CENTER X  %02x    %02x", col, -1, true, actionAjust, 2},              \
        {"CY", "       Y  %02x    %02x", col, -1, false, actionAjust, 3},             \
        {"R", "RIGHT     %02x    %02x", col, -1, true, actionAjust, 4},               \
        {"B", "BOTTOM    %02x    %02x", col, -1, true, actionAjust, 5},               \
        {"", "                  ", col, -1, false, nullptr, 0},                       \
        {"", "DEFAULT           ", col, -1, true, actionAdjustDefualt, 0},            \
        {"", "CANCEL            ", col, -1, true, actionAdjustCancel, 0},             \
        {"CH", "CHECK             ", col, -1, true, nullptr, 0},                      \
        {"OS", "%s                ", col, -1, false, nullptr, 0},                     \
    }

const menuInitData kGunAdjust1[] = GUN_ADJUST_TABLE("PLAYER1", -16);
const menuInitData kGunAdjust2[] = GUN_ADJUST_TABLE("PLAYER2", 5);
const menuInitData kGunAdjust1Vga[] = GUN_ADJUST_TABLE("PLAYER1", -9);
const menuInitData kGunAdjust2Vga[] = GUN_ADJUST_TABLE("PLAYER2", 3);
// The count is taken from one table and used for all four, which holds because the same macro
// expands into each.
constexpr PxSint32 kRows = PxSint32(std::size(kGunAdjust1));
static_assert(kRows == 13);

// The stored form is three x/y pairs: left and top, then the centre, then right and bottom.
// FromAdjust() must keep the same order, or a save would swap points.
void ToAdjust(const GunAdjustValueType& from, sheetGunAdjustment::ADJUST& to)
{
    to.left = from.pos[0][0];
    to.top = from.pos[0][1];
    to.cx = from.pos[1][0];
    to.cy = from.pos[1][1];
    to.right = from.pos[2][0];
    to.bottom = from.pos[2][1];
}

// The working fields are 32 bits wide and the stored ones 16, so the casts keep the low 16 bits;
// readings from 0 to 65535 pass unchanged.
void FromAdjust(const sheetGunAdjustment::ADJUST& from, GunAdjustValueType& to)
{
    to.pos[0][0] = PxUint16(from.left);
    to.pos[0][1] = PxUint16(from.top);
    to.pos[1][0] = PxUint16(from.cx);
    to.pos[1][1] = PxUint16(from.cy);
    to.pos[2][0] = PxUint16(from.right);
    to.pos[2][1] = PxUint16(from.bottom);
}

// One field of a player's points; a player outside the cabinet's is ignored.
void Store(sheetGunAdjustment::ADJUST* points, PxSint32 player, PxSint32 sheetGunAdjustment::ADJUST::*field, PxSint32 value)
{
    // The member pointer picks the field, so this one range check serves all six adjust_ methods.
    if (player >= 0 && player < PLAYER_MAX) points[player].*field = value;
}

}  // namespace

sheetGunAdjustment::sheetGunAdjustment()
{
    // A sprite ratio of 1 selects the tables whose columns sit closer to the middle: -9 and 3
    // instead of -16 and 5.
    const bool vga = GetSpriteRatio() == 1;
    context* first = new context(this, vga ? kGunAdjust1Vga : kGunAdjust1, kRows);
    context* second = new context(this, vga ? kGunAdjust2Vga : kGunAdjust2, kRows);
    // The order matters: findIndex() and update() take context 0 as the first player's column and
    // context 1 as the second's.
    setContext(new multicontext(this, first, second));
    const USER_EEP_DATA* eep = ConfigMgr_GetUserEepData();
    // Without user settings the sheet starts from default set 0, so both columns still have values
    // to show.
    if (!eep) eep = ConfigMgr_DefaultEepData(0);
    for (PxSint32 p = 0; p < PLAYER_MAX; ++p) {
        ToAdjust(eep->p[p].GunAdjust, m_old[p]);
        // Old and new start equal, so a player who changes nothing gets the same points written
        // back.
        m_new[p] = m_old[p];
    }
}

sheetGunAdjustment::~sheetGunAdjustment()
{
    // Closing the sheet is what saves: the edited points go back into the user settings and an
    // update is requested. CANCEL therefore has to restore the new values before the sheet closes.
    // Without user settings the edits are dropped.
    USER_EEP_DATA* eep = ConfigMgr_GetUserEepData();
    if (!eep) return;
    for (PxSint32 p = 0; p < PLAYER_MAX; ++p) FromAdjust(m_new[p], eep->p[p].GunAdjust);
    ConfigMgr_ReqEepDataUpdate();
}

PxSint32 sheetGunAdjustment::findIndex(context* column) const
{
    // Anything other than the first column counts as player index 1, so the caller must pass one
    // of this sheet's two contexts.
    return static_cast<multicontext*>(m_context)->getContext(0) == column ? 0 : 1;
}

void sheetGunAdjustment::adjust(context* column, PxSint32 point)
{
    const PxSint32 p = findIndex(column);
    PxSint32 x = 0, y = 0;
    // The null calibration asks for the reading without the points being edited here; feeding
    // those back in would make each new shot depend on the previous ones.
    GetGunCursor(p, &x, &y, nullptr);
    switch (point) {
    case 0: adjust_top(p, y); break;
    case 1: adjust_left(p, x); break;
    case 2:   // one pull sets the whole centre
        adjust_cx(p, x);
        adjust_cy(p, y);
        break;
    case 3: adjust_cy(p, y); break;
    case 4: adjust_right(p, x); break;
    case 5: adjust_bottom(p, y); break;
    default: break;
    }
}

void sheetGunAdjustment::adjust_top(PxSint32 player, PxSint32 value) { Store(m_new, player, &ADJUST::top, value); }
void sheetGunAdjustment::adjust_left(PxSint32 player, PxSint32 value) { Store(m_new, player, &ADJUST::left, value); }
void sheetGunAdjustment::adjust_cx(PxSint32 player, PxSint32 value) { Store(m_new, player, &ADJUST::cx, value); }
void sheetGunAdjustment::adjust_cy(PxSint32 player, PxSint32 value) { Store(m_new, player, &ADJUST::cy, value); }
void sheetGunAdjustment::adjust_right(PxSint32 player, PxSint32 value) { Store(m_new, player, &ADJUST::right, value); }
void sheetGunAdjustment::adjust_bottom(PxSint32 player, PxSint32 value) { Store(m_new, player, &ADJUST::bottom, value); }

void sheetGunAdjustment::defaultSetting(context* column)
{
    const PxSint32 p = findIndex(column);
    const USER_EEP_DATA* defaults = ConfigMgr_GetDefaultUserEepData();
    // This replaces all six of the player's new points and leaves the old ones alone, so CANCEL
    // can still undo it.
    ToAdjust((defaults ? defaults : ConfigMgr_DefaultEepData(0))->p[p].GunAdjust, m_new[p]);
}

void sheetGunAdjustment::cancel(context* column)
{
    const PxSint32 p = findIndex(column);
    // Old values are the ones read when the sheet opened, so this undoes every shot and DEFAULT
    // made by this player since then.
    m_new[p] = m_old[p];
}

void sheetGunAdjustment::update()
{
    printScreen(0, 0, 2, "CONTROLLER ADJUSTMENT");
    printScreen(0, 20, 2, "SELECT WITH START BUTTON");
    printScreen(0, 21, 2, "AND PULL TRIGGER");
    printScreen(0, 22, 2, "PRESS TEST TO EXIT");

    PxSint32 w = 0, h = 0;
    testmodeScreenSize(&w, &h);
    const PxFloat32 fw = PxFloat32(w), fh = PxFloat32(h);
    // The aiming crosses sit at the centre and 32 units in from each edge. On a screen 640 wide,
    // the left one is at x 32 and the right one at 608.
    drawCross(fw / 2, fh / 2, 32);
    drawCross(fw - 32, fh / 2, 32);
    drawCross(32, fh / 2, 32);
    drawCross(fw / 2, fh - 32, 32);
    drawCross(fw / 2, 32, 32);

    auto* columns = static_cast<multicontext*>(m_context);
    for (PxSint32 p = 0; p < PLAYER_MAX; ++p) {
        context* c = columns->getContext(p);
        // While a player's cursor is on CHECK, the gun position is worked out with the edited
        // points and drawn as a cross, so the new calibration can be tried before it is saved.
        if (c->getActiveMenu() == c->findMenu("CH")) {
            GunAdjustValueType calibration;
            FromAdjust(m_new[p], calibration);
            PxSint32 x = 0, y = 0;
            if (GetGunCursor(p, &x, &y, &calibration)) {
                // Calibrated positions run from 0 to 65535 over the whole screen. With a width of
                // 640, x = 32768 lands at about 320.
                drawCross(fw * PxFloat32(x) / 65535.0f, fh * PxFloat32(y) / 65535.0f, 32);
            }
        }
        const struct {
            const char* key;
            PxSint32 ADJUST::*field;
        } rows[] = {{"T", &ADJUST::top}, {"L", &ADJUST::left},   {"CX", &ADJUST::cx},
                    {"CY", &ADJUST::cy}, {"R", &ADJUST::right}, {"B", &ADJUST::bottom}};
        for (const auto& r : rows) {
            menu* row = c->findMenu(r.key);
            // Dividing by 256 leaves the high byte of a 16-bit reading, which fits the two hex
            // digits of the row: 32768 / 256 = 128, shown as 80.
            row->setParam(0, intptr_t(m_old[p].*r.field / 256));
            row->setParam(1, intptr_t(m_new[p].*r.field / 256));
        }
        c->findMenu("OS")->setParam(0, "");
        // The row parameters were set above, so a point stored by this trigger pull reaches them
        // on the next update. Each player's trigger and START work on that player's own column.
        if (IsGunTrigger(p, false) && c->getActiveMenu()) c->getActiveMenu()->action();
        if (IsStartButton(p, false)) c->stepActiveMenu();
    }
    if (IsTestButton(false)) close();
}
