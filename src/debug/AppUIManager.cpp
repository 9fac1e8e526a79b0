// The widget panel facade.
#include "AppUIManager.h"

#include <cstring>

// Builds one panel of widgets and passes drawing and input on to its widget manager. Init comes
// first: it makes the manager, an optional pop-up and an optional page menu, and until then the
// create functions return null and input is dropped. A create function checks the page, makes and
// places its widget, then hands it to Adopt, which registers it with the manager, the page and the
// list that FindItem searches. Callers give positions with y down from the top, and
// ConvertPosition turns them into y up from the bottom. Exit takes the panel apart.
AppUIManager g_AppUIManager;

void AppUIManager::Init(uiFloat32 width, uiFloat32 height, const char** popupNames, uiSint32 nbPopup,
                        const char** pageNames, uiSint32 nbPage)
{
    // Exit runs before anything is built, so a second Init starts from null menus and an empty
    // list. The size is stored next because ConvertPosition needs m_Height further down.
    Exit();
    m_Width = width;
    m_Height = height;
    uiCFont::makeBitMapFont();
    m_appManager = uiCManager::create(nullptr);
    // Without a manager Live() and PageOk() are false, so a failed Init leaves a panel that
    // ignores input and makes no widgets.
    if (!m_appManager) return;
    if (popupNames && nbPopup > 0) m_appPopupMenu = cuiCAppPopupMenu::create("AppPopupMenu", nbPopup, popupNames);
    if (pageNames && nbPage > 0) {
        uiCNameArray* names = uiCNameArray::create();
        bool ok = names != nullptr;
        // addString gives 0 on success. The loop stops at the first name that fails, and then no
        // page menu is made; the array is disposed of either way.
        for (uiSint32 i = 0; ok && i < nbPage; ++i) ok = names->addString(pageNames[i]) == 0;
        if (ok) m_appPulldownMenu = cuiCAppPulldownMenu::create("AppPulldownMenu", names);
        uiCNameArray::dispose(&names);
        if (m_appPulldownMenu) {
            uiSint32 x, y;
            // With a height of 480 this gives x = 100 and y = 430.
            ConvertPosition(100, 50, x, y);
            m_appPulldownMenu->setPosition(x, y);
            m_appPulldownMenu->setWidth(180);
            m_appPulldownMenu->setHeight(20);
        }
    }
    if (m_appPulldownMenu) {
        if (m_appManager->addObject(m_appPulldownMenu) != 0) {
            // The manager did not take the menu, so it is still owned here and has to be disposed
            // of by hand.
            uiDispose(&m_appPulldownMenu);
            return;
        }
        m_appPulldownMenu->selectItemNumber(0);
    }
}

void AppUIManager::Exit()
{
    // The focus goes first: an edit in progress commits, an open pop-up closes.
    uiCManager::setFocusObject(nullptr);
    // The page menu and the adopted widgets belong to the manager and go with it. The pop-up was
    // never added to it, so it needs a dispose of its own.
    uiCManager::dispose(&m_appManager);
    uiDispose(&m_appPopupMenu);
    // This pointer and the list refer to objects that went with the manager. Left in place, PageOk
    // and FindItem would read freed memory.
    m_appPulldownMenu = nullptr;
    m_pItem.clear();
}

void AppUIManager::ConvertPosition(uiSint32 sx, uiSint32 sy, uiSint32& dx, uiSint32& dy) const
{
    // Only y changes: it is measured from the opposite edge, so the same formula converts in both
    // directions. With a height of 480, 100 becomes 380 and 380 becomes 100.
    dx = sx;
    dy = uiSint32(m_Height) - sy;
}

void AppUIManager::Exec()
{
    if (m_HideEnable || !m_appManager) return;
    m_appManager->drawObject();
    // Drawn last so that the pop-up lies over the widgets, and drawn separately because the
    // manager does not hold it.
    if (m_appPopupMenu) m_appPopupMenu->draw();
}

void AppUIManager::Mouse(uiSint32 button, uiSint32 state, uiSint32 x, uiSint32 y)
{
    if (!Live()) return;
    uiSint32 dx, dy;
    ConvertPosition(x, y, dx, dy);
    // No member is used after this call: a button's function may run Exit from inside it, and the
    // manager is then gone.
    m_appManager->mouse(button, state, dx, dy);
}

void AppUIManager::Motion(uiSint32 x, uiSint32 y)
{
    if (!Live()) return;
    uiSint32 dx, dy;
    ConvertPosition(x, y, dx, dy);
    m_appManager->motion(dx, dy);
}

void AppUIManager::PassiveMotion(uiSint32 x, uiSint32 y)
{
    if (!Live()) return;
    uiSint32 dx, dy;
    ConvertPosition(x, y, dx, dy);
    m_appManager->passiveMotion(dx, dy);
}

void AppUIManager::Keyboard(uiUint32 key)
{
    if (Live()) m_appManager->keyboard(key);
}

void AppUIManager::openAppPopupMenu(uiSint32 x, uiSint32 y)
{
    if (!Live() || !m_appPopupMenu) return;
    uiSint32 dx, dy;
    ConvertPosition(x, y, dx, dy);
    // Nothing happens when the pop-up already has the focus or when the manager reports an object
    // at that point.
    if (uiCManager::getFocusObject() == m_appPopupMenu || m_appManager->collisionObject(dx, dy)) return;
    uiCManager::setFocusObject(m_appPopupMenu);
    // With y up, subtracting the height places the menu below the pointer. For a panel height of
    // 480, a press at y = 100 and a menu 60 high, dy is 380 and the menu goes to 320.
    m_appPopupMenu->setPosition(dx, dy - m_appPopupMenu->getHeight());
}

void AppUIManager::selectNextMenu()
{
    if (m_appPulldownMenu) m_appPulldownMenu->selectNextItem();
}

void AppUIManager::selectPrevMenu()
{
    if (m_appPulldownMenu) m_appPulldownMenu->selectPreviousItem();
}

bool AppUIManager::PageOk(uiSint32 page) const
{
    // Without a page menu any page number passes; with three pages, 0 to 2 pass while -1 and 3 are
    // refused. Adopt uses m_appManager unchecked and relies on this test having run first.
    return m_appManager && (!m_appPulldownMenu || (page >= 0 && page < m_appPulldownMenu->getPageControl()->getNbPage()));
}

template <class W>
W* AppUIManager::Adopt(W* widget, uiSint32 page)
{
    if (!widget) return nullptr;
    // addObject gives 0 on success. The page and the list receive the widget only after that, so
    // neither is left with a pointer to one disposed of here.
    if (m_appManager->addObject(widget) != 0) {
        uiDispose(&widget);
        return nullptr;
    }
    if (m_appPulldownMenu) m_appPulldownMenu->pageAdd(page, widget);
    m_pItem.push_back(widget);
    return widget;
}

uiCText* AppUIManager::createUIText(uiSint32 page, const char* name, const char* text, uiSint32 x, uiSint32 y)
{
    if (!PageOk(page)) return nullptr;
    uiCText* w = uiCText::create(name);
    if (!w) return nullptr;
    w->setValue(text);
    uiSint32 dx, dy;
    ConvertPosition(x, y, dx, dy);
    w->setPosition(dx, dy);
    return Adopt(w, page);
}

uiCTextEdit* AppUIManager::createUITextEdit(uiSint32 page, const char* name, uiSint32 type, const char* value,
                                            uiSint32 x, uiSint32 y, uiSint32 width)
{
    if (!PageOk(page)) return nullptr;
    uiCTextEdit* w = uiCTextEdit::create(name, type, 0.0f, 0.0f);
    if (!w) return nullptr;
    w->setValue(value);
    w->setWidth(width);
    uiSint32 dx, dy;
    ConvertPosition(x, y, dx, dy);
    w->setPosition(dx, dy);
    return Adopt(w, page);
}

uiCTextEdit* AppUIManager::createUITextEdit(uiSint32 page, const char* name, uiSint32 value, uiSint32 min,
                                            uiSint32 max, uiSint32 x, uiSint32 y)
{
    if (!PageOk(page)) return nullptr;
    // The integer bounds travel as floats, which hold every whole number exactly up to 16777216.
    uiCTextEdit* w = uiCTextEdit::create(name, UI_TEXTEDIT_INT, uiFloat32(min), uiFloat32(max));
    if (!w) return nullptr;
    w->setValue(value);
    uiSint32 dx, dy;
    ConvertPosition(x, y, dx, dy);
    w->setPosition(dx, dy);
    return Adopt(w, page);
}

uiCTextEdit* AppUIManager::createUITextEdit(uiSint32 page, const char* name, uiFloat32 value, uiFloat32 min,
                                            uiFloat32 max, uiSint32 x, uiSint32 y)
{
    if (!PageOk(page)) return nullptr;
    uiCTextEdit* w = uiCTextEdit::create(name, UI_TEXTEDIT_FLOAT, min, max);
    if (!w) return nullptr;
    w->setValue(value);
    uiSint32 dx, dy;
    ConvertPosition(x, y, dx, dy);
    w->setPosition(dx, dy);
    return Adopt(w, page);
}

uiCButtonCallback* AppUIManager::createUIButton(uiSint32 page, const char* name, const char* label,
                                                CButtonCallbackFunc func, void* data, uiSint32 x, uiSint32 y,
                                                uiSint32 width)
{
    if (!PageOk(page)) return nullptr;
    uiCButtonCallback* w = uiCButtonCallback::create(name);
    if (!w) return nullptr;
    w->SetCallbackFunc(func, data);
    // A button whose label cannot be set is disposed of before Adopt, so the manager never holds
    // it.
    if (w->setString(label) != 0) {
        uiDispose(&w);
        return nullptr;
    }
    w->setWidth(width);
    w->setHeight(20);
    uiSint32 dx, dy;
    ConvertPosition(x, y, dx, dy);
    w->setPosition(dx, dy);
    return Adopt(w, page);
}

uiCSliderEdit* AppUIManager::createUISliderEdit(uiSint32 page, const char* name, uiFloat32 value, uiFloat32 min,
                                                uiFloat32 max, uiSint32 x, uiSint32 y, uiSint32 textWidth,
                                                uiSint32 sliderWidth)
{
    if (!PageOk(page)) return nullptr;
    uiCSliderEdit* w = uiCSliderEdit::create(name, min, max);
    if (!w) return nullptr;
    uiSint32 dx, dy;
    ConvertPosition(x, y, dx, dy);
    w->setPosition(dx, dy);
    w->setTextWidth(textWidth);
    w->setSliderWidth(sliderWidth);
    w->setValue(value);
    return Adopt(w, page);
}

uiCCheckButton* AppUIManager::createUICheckButton(uiSint32 page, const char* name, const char* label,
                                                  uiBoolean value, uiSint32 x, uiSint32 y)
{
    if (!PageOk(page)) return nullptr;
    uiCCheckButton* w = uiCCheckButton::create(name);
    if (!w) return nullptr;
    w->setString(label);
    w->setValue(value);
    uiSint32 dx, dy;
    ConvertPosition(x, y, dx, dy);
    w->setPosition(dx, dy);
    return Adopt(w, page);
}

uiCPulldownMenu* AppUIManager::createUIPullDownMenu(uiSint32 page, const char* name, int selected, int nbItems,
                                                    const char** items, uiSint32 x, uiSint32 y)
{
    if (!PageOk(page)) return nullptr;
    uiCPulldownMenu* w = uiCPulldownMenu::create(name, nbItems, items);
    if (!w) return nullptr;
    w->setWidth(130);
    w->setHeight(20);
    w->selectItemNumber(selected);
    uiSint32 dx, dy;
    ConvertPosition(x, y, dx, dy);
    w->setPosition(dx, dy);
    return Adopt(w, page);
}

uiCColorSlider* AppUIManager::createUIColorSlider(uiSint32 page, const char* name, int, uiFloat32 min, uiFloat32 max,
                                                  uiSint32 x, uiSint32 y)
{
    if (!PageOk(page)) return nullptr;
    uiCColorSlider* w = uiCColorSlider::create(name, 1, 1, min, max);
    if (!w) return nullptr;
    w->setSliderWidth(200);
    uiSint32 dx, dy;
    ConvertPosition(x, y, dx, dy);
    w->setPosition(dx, dy);
    return Adopt(w, page);
}

uiCObject* AppUIManager::FindItem(const char* name) const
{
    if (!name) return nullptr;
    for (uiCObject* o : m_pItem) {
        // An object without a name or a string is passed over, because strcmp needs two valid
        // strings.
        const uiCName* n = o->getObjectName();
        if (n && n->getString() && std::strcmp(n->getString(), name) == 0) return o;
    }
    return nullptr;
}
