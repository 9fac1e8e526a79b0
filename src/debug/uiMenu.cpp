// The pop-up and pull-down menus and the page control.
// Sections: [pop-up menu] [pull-down menu] [page control] [application menus]
#include "uiMenu.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {
void Grey(uiFloat32 g) { glColor3f(g, g, g); }

// The pop-up's own bevel: always greys 0.2 and 0.8.
void DrawPopupLine(uiSint32 w, uiSint32 h, uiBoolean pressed) { uiDrawLine(w, h, pressed, 1); }
}  // namespace

// ---- [pop-up menu] ---------------------------------------------------------------

uiCPopupMenu::~uiCPopupMenu()
{
    // Each entry is two allocations made by addItem, so the name goes before the struct that
    // points to it.
    for (uiSint32 i = 0; i < m_nbItem; ++i) {
        delete[] m_itemList[i]->name;
        delete m_itemList[i];
    }
    delete[] m_itemList;
    // The list was made with create(0), so only the list goes; the listeners in it live on.
    uiCObjectArray::dispose(&m_objectArray);
}

// The steps common to the create functions. On failure it leaves the menu half built, and the
// caller disposes it.
uiError uiCPopupMenu::init(uiCPopupMenu* m, const char* name)
{
    if (!m || m->createObjectName(name) != 0 || m->m_polygon.setUnitSquare() != 0) return 1;
    m->m_objectArray = uiCObjectArray::create(0);
    return m->m_objectArray ? 0 : 1;
}

// The first refused item, such as a null or empty text, ends the loop and disposes the whole menu,
// so a caller gets either all items or null. Null items fail only when n is above 0.
uiCPopupMenu* uiCPopupMenu::create(const char* name, uiSint32 n, const char** items)
{
    uiCPopupMenu* m = new (std::nothrow) uiCPopupMenu;
    bool ok = m && init(m, name) == 0;
    for (uiSint32 i = 0; ok && i < n; ++i) ok = items && m->addItem(items[i]) == 0;
    if (!ok) uiDispose(&m);
    return m;
}

// A null list is no failure here: it gives an empty menu, which a pull-down then refuses in
// InitPulldown.
uiCPopupMenu* uiCPopupMenu::create(const char* name, const uiCNameArray* items)
{
    uiCPopupMenu* m = new (std::nothrow) uiCPopupMenu;
    bool ok = m && init(m, name) == 0;
    for (uiSint32 i = 0; ok && items && i < items->getNbName(); ++i) ok = m->addItem(items->getName(i)->getString()) == 0;
    if (!ok) uiDispose(&m);
    return m;
}

// Copies the text, so the caller keeps its own. On failure the new entry is freed and the menu
// stays as it was.
uiError uiCPopupMenu::addItem(const char* text)
{
    if (!text || !*text) return 1;
    _item* item = new (std::nothrow) _item{nullptr, 0};
    if (!item) return 1;
    const size_t len = std::strlen(text) + 1;
    item->name = new (std::nothrow) char[len];
    if (!item->name) {
        delete item;
        return 1;
    }
    std::memcpy(item->name, text, len);
    // Full: grow by one pointer. Only the pointers move, not the items, and the old array is freed
    // only once the new one is filled.
    if (m_nbItem >= m_MaxItem) {
        _item** grown = new (std::nothrow) _item*[size_t(m_MaxItem) + 1];
        if (!grown) {
            delete[] item->name;
            delete item;
            return 1;
        }
        for (uiSint32 i = 0; i < m_nbItem; ++i) grown[i] = m_itemList[i];
        delete[] m_itemList;
        m_itemList = grown;
        ++m_MaxItem;
    }
    m_itemList[m_nbItem++] = item;
    updateWidthAndHeight();
    return 0;
}

// Closes the gap by shifting the later items down; the capacity stays for the next addItem. The
// callback comes last, when count and size are right again, so a pull-down listening here can
// notice that its chosen item is gone.
uiError uiCPopupMenu::deleteItem(uiSint32 i)
{
    if (i < 0 || i >= m_nbItem) return 1;
    delete[] m_itemList[i]->name;
    delete m_itemList[i];
    for (uiSint32 k = i; k + 1 < m_nbItem; ++k) m_itemList[k] = m_itemList[k + 1];
    --m_nbItem;
    updateWidthAndHeight();
    callback();
    return 0;
}

// A character takes 10 pixels, and 32 more leave 16 on either side of the text. A row takes 16,
// with 2 pixels below the rows and 2 above. Three items with a longest name of 5 characters give
// 82 by 52. Must run after each change of the items, since track and collision use these sizes.
void uiCPopupMenu::updateWidthAndHeight()
{
    size_t longest = 0;
    for (uiSint32 i = 0; i < m_nbItem; ++i) longest = std::max(longest, std::strlen(m_itemList[i]->name));
    m_width = 10 * uiSint32(longest) + 32;
    m_height = 16 * m_nbItem + 4;
}

// Stores exactly 0 or 1, because draw shows the tick only for a flag equal to 1.
void uiCPopupMenu::setItemFlag(uiSint32 i, uiBoolean flag)
{
    if (i >= 0 && i < m_nbItem) m_itemList[i]->flag = flag ? 1 : 0;
}

uiBoolean uiCPopupMenu::getItemFlag(uiSint32 i) const { return i >= 0 && i < m_nbItem ? m_itemList[i]->flag : 0; }

const char* uiCPopupMenu::getItemName(uiSint32 i) const { return i >= 0 && i < m_nbItem ? m_itemList[i]->name : nullptr; }

// An index outside the items writes an empty string; out must have room for the name and its
// terminator.
void uiCPopupMenu::getItemName(uiSint32 i, char* out) const
{
    const char* s = getItemName(i);
    std::strcpy(out, s ? s : "");
}

void uiCPopupMenu::callback() { uiNotifyListeners(m_objectArray, this); }

// Turns window pixels into an item number, -1 for none. Rows are counted from the bottom but item
// 0 is at the top, hence the reversal: with 3 items and ly = 40, 40 / 16 is row 2, and 3 - 1 - 2
// gives item 0. The test for ly >= 0 must come before the division, which rounds towards zero and
// would put -5 in the bottom row.
void uiCPopupMenu::track(uiSint32 x, uiSint32 y)
{
    const uiSint32 lx = x - m_position.x, ly = y - m_position.y - 2;
    m_cursor = lx >= 0 && lx < m_width && ly >= 0 && ly < 16 * m_nbItem ? m_nbItem - 1 - ly / 16 : -1;
}

void uiCPopupMenu::motion(uiSint32 x, uiSint32 y) { track(x, y); }
void uiCPopupMenu::passiveMotion(uiSint32 x, uiSint32 y) { track(x, y); }

// The choice is the item the last motion left in m_cursor, not one worked out from this call's
// coordinates. A release with no item under the pointer leaves the menu open.
void uiCPopupMenu::mouse(uiSint32 button, uiSint32 state, uiSint32, uiSint32)
{
    // Closing runs the listeners, which may tear the panel down: the last step.
    if (button == UI_BUTTON_LEFT && state == UI_STATE_UP && m_cursor >= 0) uiCManager::setFocusObject(nullptr);
}

void uiCPopupMenu::focusIn() { m_dispEnable = 1; }

// The order matters: the choice is taken from the cursor before that is cleared, and the menu is
// marked closed before the callback, so listeners see a closed menu with its final choice.
void uiCPopupMenu::focusOut()
{
    m_selectItemNum = m_cursor;
    m_cursor = -1;
    m_dispEnable = 0;
    callback();
}

uiCObject* uiCPopupMenu::collision(uiVector2f& p)
{
    // A closed menu keeps its position and size, so without this test it would still catch the
    // pointer.
    if (!m_dispEnable) return nullptr;
    return uiBoxCollision(m_polygon, m_position, m_width, m_height, p) ? this : nullptr;
}

void uiCPopupMenu::draw()
{
    if (!m_dispEnable) return;
    const uiFloat32 x = uiFloat32(m_position.x), y = uiFloat32(m_position.y);
    const uiSint32 n = m_nbItem;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLoadIdentity();
    glTranslatef(x, y, 1.0f);
    glScalef(uiFloat32(m_width), uiFloat32(m_height), 1.0f);
    Grey(0.5f);
    uiDrawPolygon(&m_polygon);
    if (m_cursor >= 0) {
        // Starts again from the identity, or the scale of the background would stretch the
        // highlight. The offset mirrors track: with 3 items and cursor 0 the bar starts 2 + 32
        // pixels above the menu's bottom edge.
        glLoadIdentity();
        glTranslatef(x, y + 2 + 16.0f * uiFloat32(n - m_cursor - 1), 1.0f);
        glScalef(uiFloat32(m_width), 16.0f, 1.0f);
        glLineWidth(1.0f);
        Grey(0.3f);
        uiDrawPolygon(&m_polygon);
    }
    glLoadIdentity();
    glTranslatef(x, y, 1.0f);
    DrawPopupLine(m_width, m_height, 0);
    glLoadIdentity();
    glTranslatef(x, y, 1.0f);
    for (uiSint32 i = 0; i < n; ++i) {
        // The row's bottom edge plus 2, which centres the 12 pixel font in the 16 pixel row.
        const uiSint32 row = 16 * (n - 1 - i) + 4;
        Grey(i == m_cursor ? 1.0f : 0.8f);
        uiCFont::setPosition(16, row);
        uiCFont::drawString(m_itemList[i]->name);
        if (m_itemList[i]->flag == 1) {
            Grey(1.0f);
            // The tick is the unit square turned by 45 degrees, a small diamond. The shifts by 0.5
            // make it turn about its centre instead of its corner, and the push and pop bring back
            // the menu's origin for the next item.
            glPushMatrix();
            glTranslatef(5.0f, uiFloat32(row + 3), 0.0f);
            glScalef(5.0f, 5.0f, 1.0f);
            glTranslatef(0.5f, 0.5f, 0.0f);
            glRotatef(45.0f, 0.0f, 0.0f, 1.0f);
            glTranslatef(-0.5f, -0.5f, 0.0f);
            uiDrawPolygon(&m_polygon);
            glPopMatrix();
        }
    }
}

// Repeats the base version because that one makes a plain uiCPopupMenu, whose callback toggles
// nothing.
cuiCAppPopupMenu* cuiCAppPopupMenu::create(const char* name, uiSint32 n, const char** items)
{
    cuiCAppPopupMenu* m = new (std::nothrow) cuiCAppPopupMenu;
    bool ok = m && init(m, name) == 0;
    for (uiSint32 i = 0; ok && i < n; ++i) ok = items && m->addItem(items[i]) == 0;
    if (!ok) uiDispose(&m);
    return m;
}

// Listeners run before the toggle, so getItemFlag still gives them the old state. Closing without
// a choice leaves -1, which toggles nothing.
void cuiCAppPopupMenu::callback()
{
    uiCPopupMenu::callback();
    if (m_selectItemNum >= 0 && m_selectItemNum < m_nbItem)
        m_itemList[m_selectItemNum]->flag = m_itemList[m_selectItemNum]->flag ? 0 : 1;
}

// ---- [pull-down menu] ------------------------------------------------------------

uiCPulldownMenu::~uiCPulldownMenu() { uiDispose(&m_popupMenu); }

namespace {
// Shared by both kinds of item source; make builds the pop-up under the name it is given. A
// pull-down needs at least one item, since the first becomes its label and gets the tick.
// Registering as the pop-up's listener is what later brings the choice back through update. On
// failure the object is left for its owner to dispose.
template <class Items>
uiError InitPulldown(const char* name, uiCPulldownMenu* m, Items make)
{
    if (!m || !name || uiCButton::create(m, name) != 0) return 1;
    char popup[512];
    std::snprintf(popup, sizeof popup, "%sPopupMenu", name);
    m->m_popupMenu = make(popup);
    if (!m->m_popupMenu || m->m_popupMenu->getNbItem() <= 0) return 1;
    if (m->setString(m->m_popupMenu->getItemName(0)) != 0) return 1;
    m->m_popupMenu->setItemFlag(m->m_selectItemNum, 1);
    return m->m_popupMenu->addObject(m);
}
}  // namespace

uiError uiCPulldownMenu::create(const char* name, uiCPulldownMenu* m, uiSint32 n, const char** items)
{
    return InitPulldown(name, m, [&](const char* popup) { return uiCPopupMenu::create(popup, n, items); });
}

uiError uiCPulldownMenu::create(const char* name, uiCPulldownMenu* m, const uiCNameArray* items)
{
    return InitPulldown(name, m, [&](const char* popup) { return uiCPopupMenu::create(popup, items); });
}

uiCPulldownMenu* uiCPulldownMenu::create(const char* name, uiSint32 n, const char** items)
{
    uiCPulldownMenu* m = new (std::nothrow) uiCPulldownMenu;
    if (m && create(name, m, n, items) != 0) uiDispose(&m);
    return m;
}

uiCPulldownMenu* uiCPulldownMenu::create(const char* name, const uiCNameArray* items)
{
    uiCPulldownMenu* m = new (std::nothrow) uiCPulldownMenu;
    if (m && create(name, m, items) != 0) uiDispose(&m);
    return m;
}

// Moves the tick, the number and the label together, then reports. Choosing the current item again
// returns early and runs no callback.
void uiCPulldownMenu::selectItemNumber(uiSint32 i)
{
    if (i == m_selectItemNum || i < 0 || i >= getNbItem()) return;
    m_popupMenu->setItemFlag(m_selectItemNum, 0);
    m_selectItemNum = i;
    m_popupMenu->setItemFlag(i, 1);
    setString(m_popupMenu->getItemName(i));
    callback();
}

// Wraps from the first item to the last; a selection of -1 also goes to the last.
void uiCPulldownMenu::selectPreviousItem()
{
    const uiSint32 n = getNbItem();
    if (n > 0) selectItemNumber(m_selectItemNum <= 0 ? n - 1 : m_selectItemNum - 1);
}

// Wraps from the last item to the first: with 3 items, (2 + 1) % 3 is 0. A selection of -1 also
// gives 0.
void uiCPulldownMenu::selectNextItem()
{
    const uiSint32 n = getNbItem();
    if (n > 0) selectItemNumber((m_selectItemNum + 1) % n);
}

// Keeps 24 pixels free and counts 10 a character: a width of 120 shows 9. The lower bound covers
// buttons narrower than that, the upper one leaves room for the terminator in out, which must hold
// 256 bytes.
void uiCPulldownMenu::getDispString(char* out)
{
    const uiSint32 n = std::max<uiSint32>(0, std::min<uiSint32>((m_width - 24) / 10, 255));
    std::snprintf(out, 256, "%.*s", int(n), m_string ? m_string : "");
}

void uiCPulldownMenu::draw()
{
    uiCButton::draw();
    const uiSint32 s = 8;   // the font height 12 / 1.5
    // The arrow needs 4 pixels free above and below, so buttons lower than 16 pixels go without.
    if (s <= m_height - 8) {
        uiSint32 ax = m_position.x + m_width - 10, ay = m_position.y + m_height / 2;
        // Moves right and down by a pixel while the menu is open, as y points up.
        if (m_leftButton) ax += 1, ay -= 1;
        glLoadIdentity();
        glTranslatef(uiFloat32(ax), uiFloat32(ay), 0.0f);
        glScalef(uiFloat32(s), uiFloat32(s), 1.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        Grey(m_activeEnable == 1 ? 0.3f : 0.4f);
        glBegin(GL_TRIANGLES);
        glVertex2f(0.0f, -0.5f), glVertex2f(0.5f, 0.5f), glVertex2f(-0.5f, 0.5f);
        glEnd();
    }
    // Placed anew at each draw, so the open pop-up follows the button, its top edge on the
    // button's bottom edge.
    if (m_popupMenu && m_popupMenu->getDispEnable()) {
        m_popupMenu->setPosition(m_position.x, m_position.y - m_popupMenu->getHeight());
        m_popupMenu->draw();
    }
}

void uiCPulldownMenu::mouse(uiSint32 button, uiSint32 state, uiSint32 x, uiSint32 y)
{
    if (m_leftButton) return;   // open: the release belongs to the pop-up
    uiCButton::mouse(button, state, x, y);
    if (m_leftButton == 1 && m_popupMenu) {
        // Placed before it opens, so the first motion already finds its items.
        m_popupMenu->setPosition(m_position.x, m_position.y - m_popupMenu->getHeight());
        uiCManager::setFocusObject(m_popupMenu);
    }
}

// Runs whenever the pop-up reports, after closing or after deleteItem. Clearing m_leftButton comes
// first and does not depend on a choice, because mouse ignores all input until then.
void uiCPulldownMenu::update(uiCObject* sender)
{
    if (!sender || sender != m_popupMenu) return;
    m_leftButton = 0;
    const uiSint32 n = getNbItem(), s = m_popupMenu->getSelectItemNumber();
    // Items were deleted from under the selection: number 2 with only 2 items left falls back to
    // item 0. With no items left it stays -1.
    if (m_selectItemNum >= n) {
        m_selectItemNum = -1;   // no longer an item: choose the first again
        selectItemNumber(0);
    } else if (s >= 0 && s < n) {
        selectItemNumber(s);
    }
}

// The open pop-up is asked first, as its items take precedence over the button; while closed it
// answers null.
uiCObject* uiCPulldownMenu::collision(uiVector2f& p)
{
    if (m_popupMenu)
        if (uiCObject* hit = m_popupMenu->collision(p)) return hit;
    return uiCButton::collision(p);
}

// ---- [page control] --------------------------------------------------------------

uiCPageControl::~uiCPageControl()
{
    // The page lists do not own their widgets, so these survive the control.
    for (uiSint32 i = 0; i < m_nbPage; ++i) uiCObjectArray::dispose(&m_pageList[i]);
    delete[] m_pageList;
}

uiCPageControl* uiCPageControl::create(const char* name)
{
    uiCPageControl* p = new (std::nothrow) uiCPageControl;
    if (p && p->createObjectName(name) != 0) uiDispose(&p);
    return p;
}

// Builds the longer array completely before touching the old one, so a failure disposes just the
// new lists and keeps the present pages. Adding 3 pages to 2 fills slots 2 to 4 first, then copies
// 0 and 1. Zero pages succeed, a negative number fails.
uiError uiCPageControl::addPage(uiSint32 n)
{
    if (n <= 0) return n == 0 ? 0 : 1;
    uiCObjectArray** list = new (std::nothrow) uiCObjectArray*[size_t(m_nbPage) + size_t(n)]();
    if (!list) return 1;
    for (uiSint32 i = 0; i < n; ++i) {
        list[m_nbPage + i] = uiCObjectArray::create(0);
        if (!list[m_nbPage + i]) {
            for (uiSint32 k = 0; k < i; ++k) uiCObjectArray::dispose(&list[m_nbPage + k]);
            delete[] list;
            return 1;
        }
    }
    for (uiSint32 i = 0; i < m_nbPage; ++i) list[i] = m_pageList[i];
    delete[] m_pageList;
    m_pageList = list;
    m_nbPage += n;
    return 0;
}

uiError uiCPageControl::add(uiSint32 page, uiCObject* widget)
{
    if (!widget || page < 0 || page >= m_nbPage) return 1;
    widget->setHideEnable(page == m_pageNumber ? 0 : 1);
    return m_pageList[page]->add(widget);
}

uiSint32 uiCPageControl::getNb(uiSint32 page) const { return page >= 0 && page < m_nbPage ? m_pageList[page]->getNb() : 0; }

// Goes through each widget's virtual setHideEnable, so a widget with parts of its own can pass it
// on.
void uiCPageControl::setPageHideEnable(uiSint32 page, uiUint32 hide)
{
    if (page < 0 || page >= m_nbPage) return;
    for (uiSint32 i = 0; i < m_pageList[page]->getNb(); ++i) m_pageList[page]->getObj(i)->setHideEnable(hide);
}

// While the control itself is hidden only the number changes, and the page appears when
// setHideEnable(0) comes. Hiding before showing matters when page is already the current one: it
// ends up shown.
void uiCPageControl::setPageNumber(uiSint32 page)
{
    if (page < 0 || page >= m_nbPage) return;
    if (m_hideEnable == 0) {
        setPageHideEnable(m_pageNumber, 1);
        setPageHideEnable(page, 0);
    }
    m_pageNumber = page;
}

// Touches the shown page alone, as the others are to stay hidden either way. The base call stores
// the flag that setPageNumber tests.
void uiCPageControl::setHideEnable(uiUint32 hide)
{
    setPageHideEnable(m_pageNumber, hide);
    uiCObject::setHideEnable(hide);
}

// ---- [application menus] ---------------------------------------------------------

cuiCAppPulldownMenu::~cuiCAppPulldownMenu() { uiDispose(&m_pageCtrl); }

// Makes one page for each name, so an item number is also its page number.
cuiCAppPulldownMenu* cuiCAppPulldownMenu::create(const char* name, const uiCNameArray* pages)
{
    cuiCAppPulldownMenu* m = new (std::nothrow) cuiCAppPulldownMenu;
    if (!m) return nullptr;
    bool ok = pages && uiCPulldownMenu::create(name, m, pages) == 0;
    if (ok) {
        char ctrl[512];
        std::snprintf(ctrl, sizeof ctrl, "%sPageControl", name);
        m->m_pageCtrl = uiCPageControl::create(ctrl);
        ok = m->m_pageCtrl && m->m_pageCtrl->addPage(pages->getNbName()) == 0;
    }
    if (!ok) uiDispose(&m);
    return m;
}

// Passes the change to the page control first, so the widgets of the chosen page vanish and return
// with the menu.
void cuiCAppPulldownMenu::setHideEnable(uiUint32 hide)
{
    if (m_pageCtrl) m_pageCtrl->setHideEnable(hide);
    uiCObject::setHideEnable(hide);
}

void cuiCAppPulldownMenu::callback()
{
    uiCButton::callback();
    // Switches pages only when the selection has really changed. Both numbers start at 0, the page
    // a new control shows.
    if (m_pageCtrl && m_selectItemNum != m_selectItemOldNum) {
        m_pageCtrl->setPageNumber(m_selectItemNum);
        m_selectItemOldNum = m_selectItemNum;
    }
}

uiError cuiCAppPulldownMenu::pageAdd(uiSint32 page, uiCObject* widget) { return m_pageCtrl ? m_pageCtrl->add(page, widget) : 1; }
