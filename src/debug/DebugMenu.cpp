// The debug menu's tree, its navigation and drawing, and the flat interface
// it registers.
// Sections: [input] [paths] [items] [tree] [navigation] [drawing] [context]
// [render env] [interface]
#include "DebugMenu.h"
#include "DebugMenuItems.h"
#include "DebugMenu_local.h"

#include "AppServices.h"
#include "CamMgr.h"
#include "DvCamera.h"
#include "DvDPrint.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvScreen.h"
#include "DvSystem.h"
#include "EnvMgr.h"
#include "PxError.h"
#include "PxString.h"
#include "Resolution.h"
#include "ZtPrint.h"
#include "io/Pad.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Builds a tree of menu items from "a|b|c" paths and lets pad, keyboard and mouse walk it.
// Registration calls reach the context through the function table that DebugMenuInit installs, so
// Init has to come first. In a frame, DebugMenuProcess passes control from the root down the
// entered items to the deepest one, and DebugMenuDraw follows the same chain to lay out and draw
// the open boxes. Drawing records the positions which the next process step uses for its mouse
// tests. Items deleted during a process step are destroyed only after it.
DebugMenuContext*    g_pDebugMenuContext = nullptr;
CDebugMenuRenderEnv* g_pDebugMenuRenderEnv = nullptr;
char                 menuitem[512];
PxSint32             debugMenuScreenWidth = 800, debugMenuScreenHeight = 600;

namespace {

constexpr int kMenuEnv = 35;   // camera, screen and render pass of the menu
// At a screen height of 600 the rows may take 600 - 80 = 520 pixels, which is 32 rows of 16.
constexpr int kBottomMargin = 80, kRightMargin = 40;
constexpr unsigned kBoxColor = 0x50010101, kCursorEntered = 0xFF804040, kCursor = 0xFFC08080;
constexpr unsigned kArrowBright = 0xFFFFFF01, kArrowDim = 0xFF808001;
constexpr PxPadKey kPadSelect = 0x2000;   // PX_PAD_SELECT

void (*s_manualCtrlSuspend)(PxBool) = nullptr;

}  // namespace

// ---- [input] ----------------------------------------------------------------------

namespace debugmenu {

// The pad and keyboard helpers read a missing device as nothing pressed, so the menu code can ask
// without testing for one.
PxBool PadPress(unsigned long long keys) { return g_pPads[0] && g_pPads[0]->Press(keys); }
PxBool PadOn(unsigned long long keys) { return g_pPads[0] && g_pPads[0]->On(keys); }
PxBool PadRepeat(unsigned long long keys) { return g_pPads[0] && g_pPads[0]->Repeat(keys); }
PxBool KeyPress(unsigned code) { return g_pKeyBoard && g_pKeyBoard->Press(code); }
PxBool KeyOn(unsigned code) { return g_pKeyBoard && g_pKeyBoard->On(code); }
PxBool DecideHeld() { return PadOn(DEBUGMENU_PAD_DECIDE) || KeyOn(DEBUGMENU_KEY_RETURN); }

// Movement or a held button counts as activity. While there is some, DebugMenu::process skips the
// pad's up and down, so a resting pointer does not fight the pad for the cursor.
PxBool PointerActivity()
{
    return g_Mouse.GetPositionDX() || g_Mouse.GetPositionDY() || g_Mouse.GetPositionDZ() ||
           g_Mouse.On(PX_MOUSE_BUTTON_LEFT) || g_Mouse.On(PX_MOUSE_BUTTON_RIGHT) ||
           g_Mouse.On(PX_MOUSE_BUTTON_CENTER);
}

// ---- [paths] ----------------------------------------------------------------------

Level SplitLevel(const char* path)
{
    Level level{};
    if (!path) return level;
    const size_t end = std::strcspn(path, "\\/|");
    // A name too long for the level's buffer is cut to fit, with room left for the closing zero.
    const size_t n = std::min<size_t>(end, sizeof level.name - 1);
    std::memcpy(level.name, path, n);
    level.name[n] = '\0';
    // "Debug|Pause" gives the name "Debug" and the rest "Pause"; "Debug" alone gives a null rest,
    // which callers take as the last level. The rest points into the caller's path, so it lives
    // only as long as that text.
    level.rest = path[end] ? path + end + 1 : nullptr;
    return level;
}

PxBool isName(const char* a, const char* b) { return PxStringICmp(a, b) == 0; }

}  // namespace debugmenu

using namespace debugmenu;

void DebugMenu_SetManualCtrlSuspend(void (*suspend)(PxBool on)) { s_manualCtrlSuspend = suspend; }
void DebugMenuManualCtrlSuspend(PxBool on)
{
    if (s_manualCtrlSuspend) s_manualCtrlSuspend(on);
}

// ---- [items] ----------------------------------------------------------------------

DebugMenuItem::DebugMenuItem(const char* name)
{
    // The item owns a copy of its name, and a null name becomes an empty string, so m_name can be
    // measured and compared without a null test.
    const size_t n = name ? std::strlen(name) : 0;
    m_name = new char[n + 1];
    if (n) std::memcpy(m_name, name, n);
    m_name[n] = '\0';
}

DebugMenuItem::~DebugMenuItem()
{
    // Inside a destructor the call cannot reach a derived class's close, so a class with more to
    // close does it in its own destructor, as DebugMenu does.
    close();
    delete[] m_name;
}

void DebugMenuItem::itemsize(DebugMenuContext&, int* width, int* height)
{
    // The layout counts 8 pixels a character, the size DebugMenuDraw sets for the print: a name of
    // 10 characters is 80 wide.
    m_width = 8 * PxSint32(std::strlen(m_name));
    m_height = 16;
    *width = m_width;
    *height = m_height;
}

void DebugMenuItem::itemdraw(DebugMenuContext& ctx, int x, int y)
{
    // The stored position leaves out the context's offset. Mouse tests and the placing of an
    // entered child's box read it later, so it has to be set at each draw.
    m_xpos = x;
    m_ypos = y;
    ZtPrint(x + ctx.m_xpos, y + ctx.m_ypos + 8, "%s", m_name);
}

// ---- [tree] -----------------------------------------------------------------------

DebugMenu::DebugMenu(const char* name, PxUint32 color) : DebugMenuItem(name), m_dispColor(color) {}

DebugMenu::~DebugMenu()
{
    // Closing comes first because it reaches the entered child through m_menuItems, which the loop
    // below empties. The menu owns its items and deletes them.
    close();
    while (!m_menuItems.empty()) {
        delete m_menuItems.back();
        m_menuItems.pop_back();
    }
}

DebugMenuItem* DebugMenu::FindLocalItem(const char* path, const char** rest)
{
    // Only this level is searched, and the first item of that name wins. The rest is handed out
    // even when no item matches.
    const Level level = SplitLevel(path);
    if (rest) *rest = level.rest;
    for (DebugMenuItem* item : m_menuItems) {
        if (isName(item->m_name, level.name)) return item;
    }
    return nullptr;
}

void DebugMenu::addItem(DebugMenuItem* item) { m_menuItems.push_back(item); }
void DebugMenu::addItemTop(DebugMenuItem* item) { m_menuItems.insert(m_menuItems.begin(), item); }

void DebugMenu::addItemAfter(DebugMenuItem* item, DebugMenuItem* after)
{
    auto it = std::find(m_menuItems.begin(), m_menuItems.end(), after);
    // When the anchor is null or not in this menu, the item goes to the end.
    m_menuItems.insert(it == m_menuItems.end() ? it : it + 1, item);
}

void DebugMenu::addItemBefore(DebugMenuItem* item, DebugMenuItem* before)
{
    auto it = std::find(m_menuItems.begin(), m_menuItems.end(), before);
    // Here a missing anchor puts the item at the front instead of the end.
    m_menuItems.insert(it == m_menuItems.end() ? m_menuItems.begin() : it, item);
}

DebugMenuItem* DebugMenu::FindMenuItem(const char* path)
{
    const char* rest = nullptr;
    DebugMenuItem* item = FindLocalItem(path, &rest);
    if (item && rest) return item->FindMenuItem(rest);
    return item;
}

namespace {
// The cast is valid only for menu groups; a plain item and null both give null, which Reported
// turns into a message.
DebugMenu* AsMenu(DebugMenuItem* item) { return item && item->isMenuGroup() ? static_cast<DebugMenu*>(item) : nullptr; }
}  // namespace

// Walks the path one level a call and creates the menus that are missing, so "A|B" on an empty
// tree makes A and then B inside it. The color goes only to menus created here; existing ones keep
// theirs. The result is null when the last level names an item that is not a menu.
DebugMenu* DebugMenu::FindAddMenu(const char* path, unsigned color)
{
    const Level level = SplitLevel(path);
    DebugMenuItem* item = FindLocalItem(path, nullptr);
    if (!item) {
        item = new DebugMenu(level.name, color);
        addItem(item);
    }
    if (level.rest) return item->FindAddMenu(level.rest, color);
    return AsMenu(item);
}

DebugMenu* DebugMenu::FindAddMenuTop(const char* path, unsigned color)
{
    const Level level = SplitLevel(path);
    DebugMenuItem* item = FindLocalItem(path, nullptr);
    // An existing menu stays where it is; only a new one is put at the top.
    if (!item) {
        item = new DebugMenu(level.name, color);
        addItemTop(item);
    }
    if (level.rest) return item->FindAddMenuTop(level.rest, color);
    return AsMenu(item);
}

DebugMenu* DebugMenu::FindAddMenuAfter(const char* path, const char* after, unsigned color)
{
    const Level level = SplitLevel(path);
    const Level other = SplitLevel(after);
    DebugMenuItem* item = FindLocalItem(path, nullptr);
    // While both paths name the same level, the search goes down in both; the first differing
    // level is where the order matters. For "Debug|B" after "Debug|A", "Debug" is shared, and in
    // the next call a new B is put behind A.
    if (PxStringCmp(level.name, other.name) != 0) {
        if (!item) {
            item = new DebugMenu(level.name, color);
            // An anchor that does not exist is found as null, and addItemAfter then appends. An
            // item that already exists is not moved.
            addItemAfter(item, FindLocalItem(other.name, nullptr));
        }
        if (level.rest) return item->FindAddMenu(level.rest, color);
    } else {
        if (!item) {
            item = new DebugMenu(level.name, color);
            addItem(item);
        }
        if (level.rest) {
            // If the anchor's path ends first, there is no sibling left to stand behind, and the
            // remaining levels are added in the plain way.
            return other.rest ? item->FindAddMenuAfter(level.rest, other.rest, color)
                              : item->FindAddMenu(level.rest, color);
        }
    }
    return AsMenu(item);
}

DebugMenu* DebugMenu::FindAddMenuBefore(const char* path, const char* before, unsigned color)
{
    const Level level = SplitLevel(path);
    const Level other = SplitLevel(before);
    DebugMenuItem* item = FindLocalItem(path, nullptr);
    // The same walk as in FindAddMenuAfter, but levels below the point where the paths differ go
    // to the top of their menus, and a missing anchor means the front.
    if (PxStringCmp(level.name, other.name) != 0) {
        if (!item) {
            item = new DebugMenu(level.name, color);
            addItemBefore(item, FindLocalItem(other.name, nullptr));
        }
        if (level.rest) return item->FindAddMenuTop(level.rest, color);
    } else {
        if (!item) {
            item = new DebugMenu(level.name, color);
            addItem(item);
        }
        if (level.rest) {
            return other.rest ? item->FindAddMenuBefore(level.rest, other.rest, color)
                              : item->FindAddMenuTop(level.rest, color);
        }
    }
    return AsMenu(item);
}

// Goes through the whole level instead of stopping at the first match, so items sharing a name are
// deleted together, and a longer path is followed into each match.
void DebugMenu::DeleteMenu(const char* path)
{
    const Level level = SplitLevel(path);
    for (size_t i = 0; i < m_menuItems.size();) {
        DebugMenuItem* item = m_menuItems[i];
        if (!isName(item->m_name, level.name)) {
            ++i;
        } else if (level.rest) {
            item->DeleteMenu(level.rest);
            ++i;
        } else {
            // The item leaves the list before it is destroyed, so the tree holds no pointer to it.
            // The index stays, because the next item has moved into this place.
            m_menuItems.erase(m_menuItems.begin() + PxSint64(i));
            // The context may put the deletion off: the item can be the one whose process call led
            // here.
            if (g_pDebugMenuContext) {
                g_pDebugMenuContext->DeleteItem(item);
            } else {
                delete item;
            }
        }
    }
}

void DebugMenu::SetSelected(const char* path)
{
    const Level level = SplitLevel(path);
    for (size_t i = 0; i < m_menuItems.size(); ++i) {
        // The path test keeps a null path, whose level name is empty, from matching an item with
        // an empty name.
        if (path && isName(m_menuItems[i]->m_name, level.name)) {
            m_fItemSelected = 1;
            m_currentItemIndex = i;
        }
    }
    for (DebugMenuItem* item : m_menuItems) item->SetSelected(level.rest);
}

void DebugMenu::GetSelection(char* buf, unsigned maxsize, unsigned nowlength)
{
    // The text ends at the first menu without an entered item, so it shows how far the user has
    // gone down.
    if (!m_fItemSelected || m_menuItems.empty() || maxsize == 0) return;
    ClampIndices();
    DebugMenuItem* item = m_menuItems[m_currentItemIndex];
    // New text goes behind what the buffer already holds, so it must be zero-terminated on entry;
    // the context's GetSelection sees to that.
    size_t len = std::strlen(buf);
    auto append = [&](const char* text) {
        while (*text && len + 1 < maxsize) buf[len++] = *text++;
        buf[len] = '\0';
    };
    // The length is 0 at the root, so no separator leads the text. The levels build "Debug" and
    // then "Debug|Pause"; with a buffer of 8 this is cut to "Debug|P" and the closing zero.
    if (nowlength != 0 && nowlength < maxsize) append("|");
    append(item->m_name);
    item->GetSelection(buf, maxsize, unsigned(len));
}

// ---- [navigation] -----------------------------------------------------------------

void DebugMenu::ClampIndices()
{
    // Deleting items can leave the indexes beyond the end. They are pulled back to the last item,
    // or to 0 in an empty menu, where they still name no item.
    const size_t last = m_menuItems.empty() ? 0 : m_menuItems.size() - 1;
    m_currentItemIndex = std::min(m_currentItemIndex, last);
    m_topItemIndex = std::min(m_topItemIndex, last);
}

void DebugMenu::close()
{
    if (!m_fItemSelected) return;
    // The entered child closes before the flag is cleared, so a whole open chain closes from the
    // deepest level up. The range test covers items deleted since the cursor was set.
    if (m_currentItemIndex < m_menuItems.size()) m_menuItems[m_currentItemIndex]->close();
    m_fItemSelected = 0;
}

PxBool DebugMenu::getItemIndexMouseIsIn(DebugMenuContext& ctx, unsigned* index)
{
    const PxBool held = g_Mouse.On(PX_MOUSE_BUTTON_LEFT) || g_Mouse.On(PX_MOUSE_BUTTON_RIGHT) ||
                        g_Mouse.On(PX_MOUSE_BUTTON_CENTER);
    const PxBool pressed = g_Mouse.Press(PX_MOUSE_BUTTON_LEFT) || g_Mouse.Press(PX_MOUSE_BUTTON_RIGHT) ||
                           g_Mouse.Press(PX_MOUSE_BUTTON_CENTER);
    // A button kept down from an earlier frame gives no row. Only the frame of a press counts, or
    // a pointer with no button down, so dragging does not move the cursor.
    if (held && !pressed) return 0;
    if (m_menuItems.empty()) return 0;
    const int px = g_Mouse.GetPositionX() - ctx.m_xpos, py = g_Mouse.GetPositionY() - ctx.m_ypos;
    if (px < m_menuXPos || px >= m_menuXPos + m_menuWidth + 8) return 0;
    // Only the visible rows are tested, since rows scrolled out keep the position of an earlier
    // draw.
    const size_t last = std::min(m_lastItemIndex, m_menuItems.size() - 1);
    for (size_t i = m_topItemIndex; i <= last; ++i) {
        const DebugMenuItem* item = m_menuItems[i];
        // The lower edge is excluded, so neighbouring rows do not overlap: with rows at 4 and 20,
        // pixel 20 belongs to the second.
        if (py >= item->m_ypos && py < item->m_ypos + item->m_height) {
            *index = unsigned(i);
            return 1;
        }
    }
    return 0;
}

void DebugMenu::size(DebugMenuContext& ctx, int* w, int* h)
{
    int width = 0, height = 0;
    for (DebugMenuItem* item : m_menuItems) {
        int iw = 0, ih = 0;
        item->itemsize(ctx, &iw, &ih);
        width = std::max(width, iw);
        height += ih;
    }
    // 104 pixels are the 13 characters of "menu is empty", the text draw prints in that case.
    if (m_menuItems.empty()) width = 104, height = 16;
    *w = width;
    *h = height;
}

void DebugMenu::FitOnScreen(DebugMenuContext& ctx)
{
    ClampIndices();
    // m_lastItemIndex is the last row that fits, itself included. It stays 0 if not even the top
    // row fits.
    m_lastItemIndex = 0;
    int width = 0, height = 0;
    bool full = false;
    for (size_t i = 0; i < m_menuItems.size(); ++i) {
        int iw = 0, ih = 0;
        m_menuItems[i]->itemsize(ctx, &iw, &ih);
        // The width covers hidden rows too, so the box keeps its width while the list scrolls.
        width = std::max(width, iw);
        // Once a row does not fit, the later ones are passed over even if they are lower, so the
        // visible rows form one unbroken run.
        if (i < m_topItemIndex || full) continue;
        // With 520 pixels and rows of 16 starting at item 0, 32 rows take 512 and the next would
        // need 528, so m_lastItemIndex becomes 31.
        if (height + ih <= debugMenuScreenHeight - kBottomMargin) {
            height += ih;
            m_lastItemIndex = i;
        } else {
            full = true;
        }
    }
    ctx.m_currentMenuWidth = width;
    ctx.m_currentMenuHeight = height;
}

namespace {
// The layout's screen: the display resolution shown now.
void RefreshScreenSize()
{
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    debugMenuScreenWidth = PxSint32(w);
    debugMenuScreenHeight = PxSint32(h);
}
}  // namespace

// Runs one step of this menu and returns 0 when it is to be left, which makes the parent clear its
// entered flag and close it. Either the entered child gets the input or this menu navigates; both
// happen only if the pointer has just moved to another row.
PxBool DebugMenu::process(DebugMenuContext& ctx)
{
    RefreshScreenSize();
    if (m_menuItems.empty()) return 0;
    m_currentItemIndex = std::min(m_currentItemIndex, m_menuItems.size() - 1);

    // Taken after the index was pulled into range, so the log reports moves of this step and not a
    // correction after a deletion.
    const size_t cursorBefore = m_currentItemIndex;
    PxBool result = 1;
    const PxBool activity = PointerActivity();
    unsigned over = 0;
    bool navigate = true;
    if (m_fItemSelected) {
        const int px = g_Mouse.GetPositionX() - ctx.m_xpos, py = g_Mouse.GetPositionY() - ctx.m_ypos;
        const bool inBox = px >= m_menuXPos && px < m_menuXPos + m_menuWidth && py >= m_menuYPos &&
                           py < m_menuYPos + m_menuHeight;
        // Pointing at another row of this box closes the open child and goes on to the navigation
        // below in the same frame.
        if (activity && inBox && getItemIndexMouseIsIn(ctx, &over) && over != m_currentItemIndex) {
            m_menuItems[m_currentItemIndex]->close();
            m_fItemSelected = 0;
        } else {
            DebugMenuItem* item = m_menuItems[m_currentItemIndex];
            // The child may delete its own item while it runs. The context keeps such an item
            // until the whole step is over, so the close on the next line still has an object to
            // work on.
            m_fItemSelected = item->process(ctx) ? 1 : 0;
            if (!m_fItemSelected) item->close();
            // A child that has just returned 0 has used up this frame's input; without this the
            // same cancel press would also close this menu.
            navigate = false;
        }
    }
    if (navigate) {
        // The visible range has to be up to date before the pointer is matched to a row.
        FitOnScreen(ctx);
        const size_t count = m_menuItems.size();
        const PxBool mouseOver = getItemIndexMouseIsIn(ctx, &over);
        if (activity) {
            if (mouseOver) m_currentItemIndex = over;
        } else if (PadRepeat(DEBUGMENU_PAD_VUP)) {
            // The cursor wraps at both ends: with 5 items, up from 0 goes to 4 and down from 4
            // goes to 0.
            m_currentItemIndex = m_currentItemIndex == 0 ? count - 1 : m_currentItemIndex - 1;
        } else if (PadRepeat(DEBUGMENU_PAD_VDOWN)) {
            m_currentItemIndex = m_currentItemIndex + 1 >= count ? 0 : m_currentItemIndex + 1;
        }
        const PxBool click = g_Mouse.Press(PX_MOUSE_BUTTON_LEFT) && mouseOver;
        auto enter = [&] {
            m_fItemSelected = 1;
            // The flag is already set while select runs. An item that returns 0 does not stay
            // entered, and it makes this menu return 0 as well, so the parent leaves it.
            if (!m_menuItems[m_currentItemIndex]->select(ctx)) {
                m_fItemSelected = 0;
                result = 0;
            }
        };
        if (PadPress(DEBUGMENU_PAD_DECIDE) || KeyPress(DEBUGMENU_KEY_RETURN) || click) {
            if (click) m_currentItemIndex = over;
            enter();
        } else if (PadPress(DEBUGMENU_PAD_CANCEL) || KeyPress(DEBUGMENU_KEY_BACKSPACE)) {
            // Cancel only reports the wish to leave; the flag that keeps this menu open belongs to
            // the parent.
            result = 0;
        } else if (g_Mouse.GetPositionDZ() && mouseOver) {
            // A change on the mouse's third axis over a row enters that row without a click.
            m_currentItemIndex = over;
            enter();
        }
    }
    // Keep three rows of margin inside the visible range while more rows exist.
    if (m_topItemIndex != 0 && m_currentItemIndex < m_topItemIndex + 3)
        m_topItemIndex = m_currentItemIndex >= 3 ? m_currentItemIndex - 3 : 0;
    // Scrolling down moves the top by what the margin lacks: with rows 0 to 31 shown and the
    // cursor on 29, 29 + 3 is one more than 31, so the top becomes 1. The next FitOnScreen works
    // out the new last row.
    const size_t last = m_menuItems.size() - 1;
    if (m_lastItemIndex != last && m_lastItemIndex != 0 && m_currentItemIndex + 3 > m_lastItemIndex)
        m_topItemIndex = std::min(m_topItemIndex + (m_currentItemIndex + 3 - m_lastItemIndex), last);
    // The whole-program tests follow the cursor by its item's name
    // (SHOOTER_MENU_LOG=1): the rows change with the tasks that add them.
    static const PxBool cursorLog = AppEnvSwitch(std::getenv("SHOOTER_MENU_LOG"));
    if (cursorLog && m_currentItemIndex != cursorBefore)
        PxLogPrint("debug menu cursor: %s", m_menuItems[m_currentItemIndex]->m_name);
    return result;
}

// ---- [drawing] --------------------------------------------------------------------

namespace {

// Every shape lies at the same depth, so the pass's sort alone would order
// them at random: each shape of a frame gets the next sort group, and draws
// over the ones before it (cursor bar over the box, arrows over the bar).
PxUint16 s_shapeOrder = 0;

// Runs one shape's drawing under its own sort group. The attributes are pushed around it so that
// the group does not stay set for later drawing; without an environment or a successful push the
// shape is drawn with no group of its own.
template <class Draw>
void OrderedBatch(Draw draw)
{
    DvEnv* env = DvEnvGet();
    const bool pushed = env && env->PushAttribute();
    if (pushed) env->SetSortGroup(s_shapeOrder++);
    if (DvPrimitiveBegin()) {
        draw();
        DvPrimitiveEnd();
    }
    // The pop depends on the push alone, so it also happens when the primitive could not begin.
    if (pushed) env->PopAttribute();
}

void PolygonBatch(const ZtPolygonVertex* v, int count)
{
    OrderedBatch([&] {
        DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, true);
        DvPrimitiveSetPolygonVertex(v, count, count, &PX_UNIT_MATRIX);
    });
}

ZtPolygonVertex Vertex(float x, float y, unsigned color)
{
    ZtPolygonVertex v{};
    v.x = x;
    v.y = y;
    v.z = -1.0f;
    v.col = color;
    return v;
}

void LineBatch(const ZtPolygonVertex* v, int count)
{
    OrderedBatch([&] {
        DvPrimitiveSetType(ZT_PRIM_TYPE_LINE_2D, true);
        DvPrimitiveSetPolygonVertex(v, count, 2, &PX_UNIT_MATRIX);
    });
}

}  // namespace

void DrawRect(int x, int y, int w, int h, unsigned color)
{
    // The corners run top left, top right, bottom left, bottom right: a zigzag, not a walk around
    // the edge. Keep this order when changing the shape.
    const ZtPolygonVertex v[4] = {Vertex(float(x), float(y), color), Vertex(float(x + w), float(y), color),
                                  Vertex(float(x), float(y + h), color), Vertex(float(x + w), float(y + h), color)};
    PolygonBatch(v, 4);
}

void DrawMenuArrows(int x, int y, unsigned up)
{
    // Screen y grows downwards, so -1 points up: at y 100 the tips lie at 90 and the bases at 98.
    const int d = up ? -1 : 1;
    // Five arrows of three lines, each with two ends, fill the 30 vertices exactly; another arrow
    // needs a larger array.
    ZtPolygonVertex v[5 * 6];
    int n = 0;
    for (int k = -2; k <= 2; ++k) {
        const float ax = float(x + 20 * k), ay = float(y + 10 * d);
        const float lx = float(x + 20 * k - 8), rx = float(x + 20 * k + 8), by = float(y + 2 * d);
        v[n++] = Vertex(ax, ay, kArrowBright);
        v[n++] = Vertex(lx, by, kArrowBright);
        v[n++] = Vertex(ax, ay, kArrowBright);
        v[n++] = Vertex(rx, by, kArrowBright);
        v[n++] = Vertex(lx, by, kArrowBright);
        v[n++] = Vertex(rx, by, kArrowBright);
    }
    LineBatch(v, n);
}

void DrawMenuArrowHoriz(int x, int y, unsigned right, unsigned bright)
{
    // With right set, x 100 gives a tip at 105 and a base at 98; otherwise the arrow is mirrored,
    // with its tip at 95 and its base at 102.
    const int d = right ? -1 : 1;
    const unsigned c = bright ? kArrowBright : kArrowDim;
    const float ax = float(x - 5 * d), ay = float(y), bx = float(x + 2 * d);
    const float top = float(y - 7), bottom = float(y + 7);
    const ZtPolygonVertex v[6] = {Vertex(ax, ay, c), Vertex(bx, top, c),    Vertex(ax, ay, c),
                                  Vertex(bx, bottom, c), Vertex(bx, top, c), Vertex(bx, bottom, c)};
    LineBatch(v, 6);
}

void DebugMenu::itemdraw(DebugMenuContext& ctx, int x, int y)
{
    // Color 0 means that the menu has none of its own and prints in the current one.
    if (!m_dispColor) {
        DebugMenuItem::itemdraw(ctx, x, y);
        return;
    }
    const unsigned saved = ZtGetPrintColor();
    ZtSetPrintColor(m_dispColor);
    DebugMenuItem::itemdraw(ctx, x, y);
    // Restoring the color keeps the rows drawn after this one from taking it over.
    ZtSetPrintColor(saved);
}

void DebugMenu::draw(DebugMenuContext& ctx, int x, int y)
{
    FitOnScreen(ctx);
    // The 16 extra pixels are a border of 8 on either side, which the rows skip below.
    int boxW = ctx.m_currentMenuWidth + 16, boxH = ctx.m_currentMenuHeight + 16;
    // A box too low is moved up until it ends at the margin: 200 high at y 400 on a 600 screen, it
    // would end at 600, so y becomes 320. It does not go above 0, and the next line does the same
    // for x.
    if (y + boxH > debugMenuScreenHeight - kBottomMargin) y = std::max(0, debugMenuScreenHeight - kBottomMargin - boxH);
    if (x + boxW > debugMenuScreenWidth - kRightMargin) x = std::max(0, debugMenuScreenWidth - kRightMargin - boxW);
    const bool empty = m_menuItems.empty();
    if (empty) boxW = 104, boxH = 16;
    // The final place is kept without the context's offset; process takes that offset off the
    // pointer position before comparing the two.
    m_menuXPos = x;
    m_menuYPos = y;
    m_menuWidth = boxW;
    m_menuHeight = boxH;
    DrawRect(x + ctx.m_xpos, y + ctx.m_ypos, boxW + 1, boxH, kBoxColor);
    x += 8;
    y += 8;
    if (empty) {
        ZtPrint(x + ctx.m_xpos, y + ctx.m_ypos + 8, "menu is empty");
        return;
    }
    // The arrows appear only while rows are hidden in that direction, here above the first visible
    // one.
    if (m_topItemIndex != 0) DrawMenuArrows(ctx.m_xpos + x + boxW / 2, y + ctx.m_ypos, 1);
    for (size_t i = m_topItemIndex; i <= m_lastItemIndex && i < m_menuItems.size(); ++i) {
        DebugMenuItem* item = m_menuItems[i];
        int iw = 0, ih = 0;
        item->itemsize(ctx, &iw, &ih);
        if (i == m_currentItemIndex) {
            // The bar comes before the row's own drawing, as later shapes lie over earlier ones.
            DrawRect(x + ctx.m_xpos - 4, y + ctx.m_ypos - 1, boxW - 8, ih + 3,
                     m_fItemSelected ? kCursorEntered : kCursor);
            // The flag is set only for the cursor's row and cleared after it, so that an item's
            // itemdraw can tell whether it is the entered one.
            ctx.m_fSelected = m_fItemSelected;
        }
        item->itemdraw(ctx, x, y);
        if (item->isMenuGroup() && !static_cast<DebugMenu*>(item)->m_menuItems.empty()) {
            // While one row is entered, the arrows of the other submenus are dimmed, which leaves
            // the open path bright.
            const bool otherEntered = m_fItemSelected && i != m_currentItemIndex;
            DrawMenuArrowHoriz(x - 8 + ctx.m_xpos + boxW, y + ctx.m_ypos + ih / 2, 1, !otherEntered);
        }
        ctx.m_fSelected = 0;
        y += ih;
    }
    if (m_lastItemIndex + 1 < m_menuItems.size()) DrawMenuArrows(ctx.m_xpos + x + boxW / 2, y + ctx.m_ypos, 0);
    if (m_fItemSelected) {
        DebugMenuItem* cursor = m_menuItems[m_currentItemIndex];
        // The child's box starts at this box's right edge: for a box at x 0 and 120 wide the row
        // stands at 8, and 8 + 120 - 8 = 120. Taking 8 off y cancels the child's border, so its
        // first row lines up with the cursor. Coming after the rows, it also lies over them.
        cursor->draw(ctx, cursor->m_xpos + boxW - 8, cursor->m_ypos - 8);
    }
}

// ---- [context] --------------------------------------------------------------------

DebugMenuContext::DebugMenuContext() : m_mainMenu("__mainmenu__", 0) {}

DebugMenuContext::~DebugMenuContext() { DeleteTaken(); }

void DebugMenuContext::DeleteItem(DebugMenuItem* item)
{
    // During a step the item's own code may still be running further up the call chain, so it is
    // only put aside here. The caller has already taken it out of the tree.
    if (m_fProcessing) {
        m_deleted.push_back(item);
    } else {
        delete item;
    }
}

void DebugMenuContext::DeleteTaken()
{
    while (!m_deleted.empty()) {
        DebugMenuItem* item = m_deleted.back();
        // The pointer leaves the list before the delete, so the list holds no destroyed item while
        // a destructor runs.
        m_deleted.pop_back();
        delete item;
    }
}

void DebugMenuContext::process()
{
    // Both buttons must be down and at least one newly pressed, so holding them toggles the menu
    // once and not in every frame.
    const PxBool mouseToggle = g_Mouse.On(PX_MOUSE_BUTTON_LEFT) && g_Mouse.On(PX_MOUSE_BUTTON_RIGHT) &&
                               (g_Mouse.Press(PX_MOUSE_BUTTON_LEFT) || g_Mouse.Press(PX_MOUSE_BUTTON_RIGHT));
    const PxBool toggle = PadPress(kPadSelect) || KeyPress(DEBUGMENU_KEY_ESCAPE) || mouseToggle;
    if (!m_fActive) {
        if (toggle) m_fActive = 1;
        // The press that opens the menu ends here, so the tree does not also take it as input.
        return;
    }
    if (toggle) {
        // Only the active flag changes: the cursor and the entered items stay, and the menu opens
        // again where it was left.
        m_fActive = 0;
        return;
    }
    m_fProcessing = 1;
    // The result is not used, so cancel at the root does not hide the menu; that takes the toggle
    // above.
    m_mainMenu.process(*this);
    m_fProcessing = 0;
    DeleteTaken();
}

void DebugMenuContext::draw()
{
    if (!m_fActive) return;
    // The frame that opens the menu has run no menu step yet.
    RefreshScreenSize();
    // With the border of 8, a start at -4 puts the first row at y 4.
    m_mainMenu.draw(*this, 0, -4);
}

namespace {
DebugMenu* Reported(DebugMenu* menu, const char* path)
{
    // The menu passes through unchanged, so callers still have to test for null after the message.
    if (!menu) PxPrint("adding menu: (%s) is not a menu\n", path ? path : "");
    return menu;
}
bool Empty(const char* text) { return !text || !*text; }
}  // namespace

DebugMenu* DebugMenuContext::FindAddMenu(const char* path, unsigned color)
{
    // An empty or null path stands for the root menu itself.
    return Reported(Empty(path) ? &m_mainMenu : m_mainMenu.FindAddMenu(path, color), path);
}

DebugMenu* DebugMenuContext::FindAddMenuTop(const char* path, unsigned color)
{
    return Reported(Empty(path) ? &m_mainMenu : m_mainMenu.FindAddMenuTop(path, color), path);
}

DebugMenu* DebugMenuContext::FindAddMenuAfter(const char* path, const char* after, unsigned color)
{
    // Without an anchor the menu is added at the end, while FindAddMenuBefore then falls back to
    // the top.
    if (Empty(after)) return FindAddMenu(path, color);
    return Reported(Empty(path) ? &m_mainMenu : m_mainMenu.FindAddMenuAfter(path, after, color), path);
}

DebugMenu* DebugMenuContext::FindAddMenuBefore(const char* path, const char* before, unsigned color)
{
    if (Empty(before)) return FindAddMenuTop(path, color);
    return Reported(Empty(path) ? &m_mainMenu : m_mainMenu.FindAddMenuBefore(path, before, color), path);
}

void DebugMenuContext::GetSelection(char* buf, unsigned maxsize)
{
    if (maxsize == 0) return;
    // The tree only appends, so the text has to start out empty; it also stays empty when no item
    // is entered.
    buf[0] = '\0';
    m_mainMenu.GetSelection(buf, maxsize, 0);
}

// ---- [render env] -----------------------------------------------------------------

CDebugMenuRenderEnv::CDebugMenuRenderEnv()
{
    DvCamera* camera = CamMgr_GetCameraPtr(kMenuEnv);
    DvScreen* screen = CamMgr_GetScreenPtr(kMenuEnv);
    // The rectangle is set once from the display size at this moment, while the layout asks for
    // the resolution anew at each step and draw.
    const PxFloat32 w = DvSystemGetDisplayWidth(), h = DvSystemGetDisplayHeight();
    if (screen) {
        screen->SetRect(0.0f, 0.0f, w, h);
        screen->SetCenter(w / 2.0f, h / 2.0f);
    }
    if (camera) {
        camera->SetQNFovy(0);
        camera->SetQNAspect(1.0f);
        // The shapes lie at depth -1.0: a near plane of exactly 1 loses them to
        // rounding on the software renderer; half of it keeps them inside.
        camera->SetQNZNear(0.5f);
        // With the near plane at 0.5 and the far one at 10, the shapes' distance of 1 lies between
        // them.
        camera->SetQNZFar(10.0f);
    }
    if (DvEnv* env = EnvMgr_GetEnvPtr(kMenuEnv)) CamMgr_SetCam(env, kMenuEnv);
}

void CDebugMenuRenderEnv::SetEnv()
{
    if (DvEnv* env = EnvMgr_SetEnv(kMenuEnv)) env->SetPrimitiveSize(1.0f);
}

// ---- [interface] ------------------------------------------------------------------

namespace {

// The item goes to the end of its menu; a path that names no menu adds nothing.
template <class Item, class... Args>
void Add(const char* menu, const char* name, Args... args)
{
    if (!g_pDebugMenuContext) return;
    // The item is created only once its menu is known, and that menu then owns it. Names are not
    // checked: adding the same name twice gives two rows, of which a search finds the first.
    if (DebugMenu* m = g_pDebugMenuContext->FindAddMenu(menu, 0)) m->addItem(new Item(name, args...));
}

// menu, then "|" and the item when there is one; false when it does not fit.
bool JoinPath(const char* menu, const char* name)
{
    // The result goes into the shared menuitem buffer, so it holds only until the next join and
    // has to be used at once. "Debug" and "Pause" give "Debug|Pause".
    const int n = name ? std::snprintf(menuitem, sizeof menuitem, "%s|%s", menu ? menu : "", name)
                       : std::snprintf(menuitem, sizeof menuitem, "%s", menu ? menu : "");
    // snprintf returns the length the full text needs: 511 characters fit in the 512 bytes with
    // the closing zero, 512 do not.
    return n >= 0 && size_t(n) < sizeof menuitem;
}

// The entries are matched by position to the fields of DebugMenuFacadeFuncs. Several neighbours
// have the same signature, such as the last-level and top variants of adding a menu, so swapping
// two of them still compiles and calls the wrong one.
const DebugMenuFacadeFuncs kFacade = {
    [](const char* m, const char* n, PxUint32* v) { Add<DebugMenuToggleBool>(m, n, v); },
    [](const char* m, const char* n, int* v) { Add<DebugMenuToggleInt>(m, n, v); },
    [](const char* m, const char* n, short* v) { Add<DebugMenuToggleShort>(m, n, v); },
    [](const char* m, const char* n, PxUint32* v, int bit) { Add<DebugMenuToggleBit>(m, n, v, bit); },
    [](const char* m, const char* n, DebugMenuFunc f, void* d) { Add<DebugMenuCommand>(m, n, f, d); },
    [](const char* m, const char* n, DebugMenuFunc1Int f, void* d, int v) { Add<DebugMenuCommand1Int>(m, n, f, d, v); },
    [](const char* m, const char* n, int* v, int lo, int hi, const char* fmt, DebugMenuFunc f, void* d) {
        Add<DebugMenuAdjustInt>(m, n, v, lo, hi, fmt, f, d);
    },
    [](const char* m, const char* n, unsigned short* v, unsigned short lo, unsigned short hi, const char* fmt,
       DebugMenuFunc f, void* d) { Add<DebugMenuAdjustUShort>(m, n, v, lo, hi, fmt, f, d, PxSint16(1)); },
    [](const char* m, const char* n, unsigned char* v, unsigned char lo, unsigned char hi, const char* fmt,
       DebugMenuFunc f, void* d) { Add<DebugMenuAdjustUChar>(m, n, v, lo, hi, fmt, f, d); },
    [](const char* m, const char* n, unsigned short* v, unsigned short step, unsigned short lo, unsigned short hi,
       const char* fmt, DebugMenuFunc f, void* d) {
        // A step of 0 would leave the value unchanged at every press, so it is replaced by 1.
        Add<DebugMenuAdjustUShortA>(m, n, v, lo, hi, fmt, f, d, PxSint16(step ? step : 1));
    },
    [](const char* m, const char* n, float* v, float step, float* stepPtr, float lo, float hi, const char* fmt,
       DebugMenuFunc f, void* d) { Add<DebugMenuAdjustFloat>(m, n, v, step, stepPtr, lo, hi, fmt, f, d); },
    [](const char* m, const char* n, int* v, int bits, float step, float lo, float hi, const char* fmt,
       DebugMenuFunc f, void* d) { Add<DebugMenuAdjustFixS32>(m, n, v, bits, step, lo, hi, fmt, f, d); },
    [](const char* m, const char* n, short* v, int bits, float step, float lo, float hi, const char* fmt,
       DebugMenuFunc f, void* d) { Add<DebugMenuAdjustFixS16>(m, n, v, bits, step, lo, hi, fmt, f, d); },
    [](const char* m, const char* n, signed char* v, int bits, float step, float lo, float hi, const char* fmt,
       DebugMenuFunc f, void* d) { Add<DebugMenuAdjustFixS8>(m, n, v, bits, step, lo, hi, fmt, f, d); },
    [](const char* m, const char* n, int* t, int v) { Add<DebugMenuSetInt>(m, n, t, v); },
    [](const char* m, const char* n, float* t, float v) { Add<DebugMenuSetFloat>(m, n, t, v); },
    [](const char* m, const char* n, short* t, short v) { Add<DebugMenuSetShort>(m, n, t, v); },
    [](const char* m, const char* n, unsigned short* t, unsigned short v) { Add<DebugMenuSetUShort>(m, n, t, v); },
    [](const char* m, const char* n, char* t, char v) { Add<DebugMenuSetChar>(m, n, t, v); },
    [](const char* m, const char* n, unsigned char* t, unsigned char v) { Add<DebugMenuSetUChar>(m, n, t, v); },
    [](const char* m, const char* n, void** t, void* v) { Add<DebugMenuSetPointer>(m, n, t, v); },
    [](const char* m, const char* n) { Add<DebugMenuCancel>(m, n); },
    [](const char* m, const char* n, char* buffer, unsigned size, const char* set) {
        Add<DebugMenuString>(m, n, buffer, PxSint32(size), set);
    },
    [](const char* m, const char* n) -> DebugMenuItem* {
        if (!g_pDebugMenuContext || !JoinPath(m, n)) return nullptr;
        return g_pDebugMenuContext->FindMenuItem(menuitem);
    },
    [](const char* m, const char* n) {
        if (g_pDebugMenuContext && JoinPath(m, n)) g_pDebugMenuContext->DeleteMenu(menuitem);
    },
    [](const char* m, const char* n) {
        if (g_pDebugMenuContext && JoinPath(m, n)) g_pDebugMenuContext->SetSelected(menuitem);
    },
    [](const char* p, unsigned c) { return g_pDebugMenuContext ? g_pDebugMenuContext->FindAddMenu(p, c) : nullptr; },
    [](const char* p, unsigned c) { return g_pDebugMenuContext ? g_pDebugMenuContext->FindAddMenuTop(p, c) : nullptr; },
    [](const char* p, const char* a, unsigned c) {
        return g_pDebugMenuContext ? g_pDebugMenuContext->FindAddMenuAfter(p, a, c) : nullptr;
    },
    [](const char* p, const char* b, unsigned c) {
        return g_pDebugMenuContext ? g_pDebugMenuContext->FindAddMenuBefore(p, b, c) : nullptr;
    },
    [] { return g_pDebugMenuContext ? g_pDebugMenuContext->GetMenuStatus() : PxBool(0); },
    [](char* buf, unsigned maxsize) {
        if (g_pDebugMenuContext) {
            g_pDebugMenuContext->GetSelection(buf, maxsize);
        } else if (buf && maxsize) {
            // Without a context the caller still gets a valid, empty string.
            buf[0] = '\0';
        }
    },
};

}  // namespace

void DebugMenuInit()
{
    // A second call throws away the whole tree with its entries, so they must be registered again
    // afterwards.
    delete g_pDebugMenuContext;
    delete g_pDebugMenuRenderEnv;
    g_pDebugMenuContext = new DebugMenuContext;
    g_pDebugMenuRenderEnv = new CDebugMenuRenderEnv;
    // The table is installed last, when the context its functions work on exists.
    DebugMenuFacade_Set(&kFacade);
}

void DebugMenuDestroy()
{
    // The table is withdrawn first, so no registration can come in through it while the tree is
    // being destroyed.
    DebugMenuFacade_Set(nullptr);
    delete g_pDebugMenuContext;
    delete g_pDebugMenuRenderEnv;
    g_pDebugMenuContext = nullptr;
    g_pDebugMenuRenderEnv = nullptr;
}

void DebugMenuProcess()
{
    if (g_pDebugMenuContext) g_pDebugMenuContext->process();
}

void DebugMenuDraw()
{
    if (!g_pDebugMenuContext) return;
    // The environment is set before the test for an open menu, so this happens in frames with a
    // closed menu too; the print state and the shapes are touched only when it is open.
    if (g_pDebugMenuRenderEnv) g_pDebugMenuRenderEnv->SetEnv();
    if (!g_pDebugMenuContext->m_fActive) return;
    // The layout counts 8 pixels a character: the print's cells follow it
    // while the menu prints, whatever the game set.
    const PxBool pushed = DvDPrintPush();
    DvDPrintSetSize(8);
    // The order matters only within a frame, so counting starts again at 0 and the 16-bit counter
    // does not grow from frame to frame.
    s_shapeOrder = 0;
    g_pDebugMenuContext->draw();
    if (pushed) DvDPrintPop();
}
