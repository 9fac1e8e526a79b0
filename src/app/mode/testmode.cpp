// Test-mode framework: rows, contexts, screens, the mode task, the text
// placement and the input queries.
// Sections: [assertions] [text and input] [rows] [contexts] [screens] [mode task]
#include "testmode.h"
#include "AppServices.h"
#include "DvPrimitiveEntry.h"
#include "FrameRateMgr.h"
#include "mode/GunAdjust.h"
#include "JvsMgr.h"
#include "ModeCtrl.h"
#include "PxArcade.h"
#include "PxError.h"
#include "Resolution.h"
#include "SysRenderPass.h"
#include "TextMgr.h"
#include "testmode_sheets.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// ---- [assertions] -------------------------------------------------------------------------
// A breach of the framework's rules stops the debug configuration with the
// system's report; the release configuration refuses the operation.
#if PX_DEBUG
#define TM_VERIFY(cond, text) ((cond) ? true : (_pxErrorAssertStop(text, "app/mode/testmode", __LINE__), false))
#else
// The condition is evaluated in both configurations and its result returned, because callers use
// it to leave the method. It must not be reduced to nothing in release.
#define TM_VERIFY(cond, text) ((cond) ? true : false)
#endif

// ---- [text and input] ---------------------------------------------------------------------

namespace {

// The crosses go where the test mode's text goes: the text manager's pass,
// as opaque 2D line lists at depth -1.
void DrawLinesInTextPass(const TestmodeLine* lines, PxSint32 count)
{
    if (count <= 0 || !SysRenderPass_SetEnv(TEXTMGR_RENDER_PASS)) return;
    constexpr PxSint32 kBatch = 8;
    ZtVectorQNGL points[2 * kBatch];
    // Two end points per line fill a fixed buffer of 16, so longer lists go out in batches: 10
    // lines are drawn as 8 and then 2.
    for (PxSint32 first = 0; first < count; first += kBatch) {
        const PxSint32 n = std::min(kBatch, count - first);
        for (PxSint32 i = 0; i < n; ++i) {
            const TestmodeLine& l = lines[first + i];
            points[2 * i] = ZtVectorQNGL(l.x0, l.y0, -1.0f);
            points[2 * i + 1] = ZtVectorQNGL(l.x1, l.y1, -1.0f);
        }
        DvLine2DDrawList(points, 2 * n, 2, false);
    }
}

// Never null, since testmodeSetLineSink puts the default back for a null argument. drawCross
// therefore calls it unchecked.
void (*s_lineSink)(const TestmodeLine*, PxSint32) = &DrawLinesInTextPass;

// The bits the pressed form of each player query saw at its previous call.
struct PressMemory {
    // Each query has its own array, so asking for the trigger does not use up a press of the start
    // button.
    PxUint8 start[PLAYER_MAX];
    PxUint8 trigger[PLAYER_MAX];
    PxUint8 button[PLAYER_MAX];
};
PressMemory s_press = {};

// The held form returns the current bit and leaves the memory alone. The pressed form compares
// with its own previous call, not with the previous frame, so a second call in the same frame
// returns false. A bad player number or a missing node counts as not pressed.
bool PlayerBit(PxSint32 player, PxSint32 byte, PxUint8 mask, bool hold, PxUint8* memory)
{
    if (player < 0 || player >= PLAYER_MAX) return false;
    const JVS_NODE* node = JvsMgr_GetNodeDataPtr(0);
    if (!node) return false;
    const PxUint8 bit = node->Digital[player][byte].Now & mask;
    if (hold) return bit != 0;
    // With mask 0x80, the readings 0, 0x80, 0x80, 0, 0x80 over five calls give false, true, false,
    // false, true. The release has to be stored too, or the next press would go unnoticed.
    const bool pressed = bit && bit != memory[player];
    if (bit != memory[player]) memory[player] = bit;
    return pressed;
}

}  // namespace

void testmodeScreenSize(PxSint32* w, PxSint32* h)
{
    PxUint32 sw = 0, sh = 0;
    GetSpriteResolution(&sw, &sh);
    *w = PxSint32(sw);
    *h = PxSint32(sh);
}

// The static buffers are shared by all calls, so this must not run on two threads at once. Text
// beyond 511 characters is cut.
PxUint32 printScreen(PxSint32 x, PxSint32 y, PxSint32 align, const char* format, ...)
{
    static char text[512];
    static PxWchar wide[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    size_t i = 0;
    // Stops one short of the end to leave room for the terminator. The cast through PxUint8 keeps
    // bytes above 0x7F from being sign-extended.
    for (; text[i] && i + 1 < std::size(wide); ++i) wide[i] = PxWchar(PxUint8(text[i]));
    wide[i] = 0;
    PxSint32 w = 0, h = 0;
    testmodeScreenSize(&w, &h);
    // Columns count from the centre, lines from the top. On a 1280 wide screen x = -10 lands at
    // 400; y = 5 lands at 140 when the ratio class is 1 and at 210 otherwise.
    const PxSint32 px = x * 24 + w / 2;
    const PxSint32 py = GetSpriteRatio() == 1 ? y * 16 + 60 : y * 26 + 80;
    return textmgr_Print(PxFloat32(px), PxFloat32(py), -1.0f, wide, align, 0);
}

bool IsTestButton(bool hold) { return ((hold ? GetSwSysOn() : GetSwSysPress()) & SWSYS_TEST) != 0; }
bool IsServiceButton(bool hold) { return ((hold ? GetSwSysOn() : GetSwSysPress()) & SWSYS_SERVICE) != 0; }
bool IsStartButton(PxSint32 player, bool hold) { return PlayerBit(player, 0, 0x80, hold, s_press.start); }
bool IsGunTrigger(PxSint32 player, bool hold) { return PlayerBit(player, 0, 0x02, hold, s_press.trigger); }
bool IsGunButton(PxSint32 player, bool hold) { return PlayerBit(player, 1, 0x80, hold, s_press.button); }

// With the memory at 0, a button still held down counts as pressed at the next query. The TEST and
// SERVICE queries do not use this memory.
void testmodeResetInput() { s_press = {}; }

bool GetGunCursor(PxSint32 player, PxSint32* x, PxSint32* y, const GunAdjustValueType* calibration)
{
    *x = 0;
    *y = 0;
    const JVS_NODE* node = JvsMgr_GetNodeDataPtr(0);
    // Without a node the gun counts as on the screen, at 0, 0. This is tested before the player
    // number.
    if (!node) return true;
    if (player < 0 || player >= PLAYER_MAX) return false;
    const PxUint16 rawX = node->Analog[2 * player].Now;
    const PxUint16 rawY = node->Analog[2 * player + 1].Now;
    if (!calibration) {
        *x = rawX;
        *y = rawY;
        // Off the screen means both raw axes are below 256; a single low axis, such as 100 and
        // 5000, is still on it. The raw position is handed out either way.
        return !(rawX < 256 && rawY < 256);
    }
    PxUint8 mx = 0, my = 0;
    // The mapped position is one byte per axis. Multiplying by 256 brings it to the 16-bit scale
    // of the raw values, so 128 becomes 32768. Off the screen x and y stay 0.
    if (!GetAdjstGunPos(&mx, &my, rawX, rawY, calibration, player)) return false;
    *x = PxSint32(mx) * 256;
    *y = PxSint32(my) * 256;
    return true;
}

bool IsGunInScreen(PxSint32 player)
{
    PxSint32 x, y;
    return GetGunCursor(player, &x, &y, nullptr);
}

void testmodeSetLineSink(void (*sink)(const TestmodeLine*, PxSint32))
{
    s_lineSink = sink ? sink : &DrawLinesInTextPass;
}

// The size is the full length of each arm pair: size 20 at 100, 50 draws from 90 to 110 across and
// from 40 to 60 down.
void drawCross(PxFloat32 x, PxFloat32 y, PxFloat32 size)
{
    // Two opaque 2D lines at depth -1.
    const TestmodeLine lines[2] = {
        {x - size / 2, y, x + size / 2, y},
        {x, y - size / 2, x, y + size / 2},
    };
    s_lineSink(lines, 2);
}

// ---- [rows] -------------------------------------------------------------------------------

PxSint32 menu::sm_preY = 0;

void menu::action()
{
    if (m_pInitData->action) m_pInitData->action(this);
}

void menu::draw(bool active)
{
    if (!m_visible) return;
    const PxSint32 line = m_pInitData->y < 0 ? sm_preY + 1 : m_pInitData->y;
    sm_preY = line;
    // The table's formats take up to four parameters, texts or integers.
    const char* f = m_pInitData->format;
    // Text slots hold only the pointer, so a text given to setParam must still exist when the row
    // is drawn. Slot 4 is not passed on.
    printScreen(m_pInitData->x, line, 0, f, m_params[0], m_params[1], m_params[2], m_params[3]);
    if (active) printScreen(m_pInitData->x - 2, line, 0, "->");
}

// ---- [contexts] ---------------------------------------------------------------------------

context::context(sheet* owner, const menuInitData* table, PxSint32 count) : m_owner(owner)
{
    for (PxSint32 i = 0; i < count; ++i) {
        // The row keeps a pointer into the table, so the table must outlive the context.
        menu* row = new menu(this, &table[i]);
        m_menuList.push_back(row);
        // The cursor starts on the first selectable row. A table without one leaves m_activeMenu
        // null.
        if (!m_activeMenu && table[i].select) m_activeMenu = row;
    }
}

context::~context()
{
    for (menu* row : m_menuList) delete row;
}

void context::main()
{
    // Rows are drawn before update(), so a cursor moved there shows at the next call.
    for (menu* row : m_menuList) row->draw(row == m_activeMenu);
    update();
}

menu* context::findMenu(const char* key) const
{
    for (menu* row : m_menuList) {
        const char* name = row->getInitData()->name;
        if (name && key && std::strcmp(name, key) == 0) return row;
    }
    return nullptr;
}

void context::changeActiveMenu(menu* row)
{
    // Only the ownership is checked. Unlike stepActiveMenu, this accepts a row that is hidden or
    // not selectable.
    if (!TM_VERIFY(row && row->getOwner() == this, "0")) return;
    m_activeMenu = row;
}

void context::stepActiveMenu()
{
    const size_t n = m_menuList.size();
    if (n == 0) return;
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        if (m_menuList[i] == m_activeMenu) {
            start = i + 1;
            break;
        }
    }
    // Starts after the active row and wraps round: with 4 rows and row 2 active the order is 3, 0,
    // 1, 2. The active row comes last, so it keeps the cursor if no other can take it. With no
    // active row the search starts at row 0.
    for (size_t k = 0; k < n; ++k) {
        menu* row = m_menuList[(start + k) % n];
        if (row->isSelectable()) {
            m_activeMenu = row;
            return;
        }
    }
}

// Has no rows of its own; the base gets an empty table. It takes over both columns and deletes
// them, and neither may be null, as update() calls them unchecked.
multicontext::multicontext(sheet* owner, context* first, context* second)
    : context(owner, nullptr, 0), m_context{first, second}
{
}

multicontext::~multicontext()
{
    delete m_context[0];
    delete m_context[1];
}

void multicontext::update()
{
    // The first column runs first, and sm_preY carries over: a second column that opens with a
    // negative y continues below the first.
    m_context[0]->main();
    m_context[1]->main();
}

// ---- [screens] ----------------------------------------------------------------------------

sheet::~sheet()
{
    // A context marked with noDestroyable() is left to whoever else holds it. Deleting the child
    // takes down the whole chain of screens below it.
    if (m_context && !m_context->isNoDestroy()) delete m_context;
    delete m_child;
}

void sheet::main()
{
    // close() is called from inside the child's own main(), so it only raises this flag in the
    // parent. The child is deleted after its main() has returned, when nothing on the call stack
    // uses it. This screen runs again from the next call.
    m_closeChild = false;
    if (m_child) {
        m_child->main();
        if (m_closeChild) {
            delete m_child;
            m_child = nullptr;
        }
        return;
    }
    update();
    if (m_context) m_context->main();
}

void sheet::setContext(context* c)
{
    // Setting the same context again must not delete it, hence the comparison.
    if (m_context && m_context != c && !m_context->isNoDestroy()) delete m_context;
    m_context = c;
}

void sheet::setChild(sheet* child)
{
    // A screen has one child at a time and deletes it, so a child that already has a parent is
    // refused; two owners would delete it twice.
    if (!TM_VERIFY(m_child == nullptr, "m_child == NULL")) return;
    if (!TM_VERIFY(child != nullptr, "child != NULL")) return;
    if (!TM_VERIFY(child->m_parent == nullptr, "child->m_parent == NULL")) return;
    m_child = child;
    child->m_parent = this;
}

void sheet::close()
{
    // The top screen is the one without a parent, and only it goes on to the exits below.
    if (m_parent) {
        m_parent->m_closeChild = true;
        return;
    }
#if PX_DEBUG
    // Entered from the menu of modes, the test mode goes back to that menu.
    if (!AppIsTestModeRun()) {
        ChangeMainModeSelect();
        return;
    }
#endif
    AppFinishApplication(0);
}

// The first getOwner() gives the row's context, the second the screen that context belongs to.
void actionSheetExit(menu* row) { row->getOwner()->getOwner()->close(); }

void actionSheetChange(menu* row)
{
    // The row's option holds a TestmodeScreen number. A null result opens nothing, and the current
    // screen stays.
    sheet* screen = testmodeNewScreen(row->getInitData()->option);
    if (screen) row->getOwner()->getOwner()->setChild(screen);
}

void actionConfirmSuccess(menu* row) { row->getOwner()->getOwner()->success(); }

// ---- [mode task] --------------------------------------------------------------------------

TESTMODE::TESTMODE(VlTask* parent) : VlTask(parent)
{
    textmgr_RegisterFont(GetSpriteRatio() == 1 ? "testmode_vga" : "testmode");
    testmodeResetInput();
    m_root = new sheetAppTestMode();
}

TESTMODE::~TESTMODE() { delete m_root; }

void TESTMODE::Main()
{
    // In a skipped frame the whole screen tree rests, input and text included. The player queries
    // then compare with the last frame that ran, so a button still held is not missed.
    if (FrameRateMgr_GetSkipFrames() != 0) return;
    m_root->main();
}

VlTask* NewTESTMODE()
{
    // The mode control task is the parent, so without it no test mode is created and the caller
    // gets null.
    if (!ModeCtrl) return nullptr;
    return new TESTMODE(ModeCtrl);
}
