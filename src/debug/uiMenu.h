// The toolkit's menus: the pop-up menu uiCPopupMenu (opens with the focus,
// tracks the item under the pointer, closes with a choice), the pull-down
// menu uiCPulldownMenu (a button showing the chosen item over a pop-up), the
// page control uiCPageControl (shows one page of widgets, hides the others),
// and the application variants: a pop-up of on/off options and a pull-down
// of page names that owns a page control.
#pragma once
#include "uiWidgets.h"

class uiCNameArray;

class uiCPopupMenu : public uiCObject {
public:
    struct _item {
        char*     name;   // owned copy
        uiBoolean flag;   // a tick is shown when 1
    };

    ~uiCPopupMenu() override;
    static uiCPopupMenu* create(const char* name, uiSint32 n, const char** items);
    static uiCPopupMenu* create(const char* name, const uiCNameArray* items);
    uiSint32 getObjectType() const override { return UI_TYPE_POPUPMENU; }
    void callback() override;
    void draw() override;   // only while open
    void motion(uiSint32 x, uiSint32 y) override;
    void passiveMotion(uiSint32 x, uiSint32 y) override;
    void mouse(uiSint32 button, uiSint32 state, uiSint32 x, uiSint32 y) override;
    void focusIn() override;    // opens
    void focusOut() override;   // closes with the item under the pointer, -1 for none
    uiCObject* collision(uiVector2f& point) override;   // null while closed

    uiError addItem(const char* text);
    uiError deleteItem(uiSint32 i);
    void updateWidthAndHeight();
    void setItemFlag(uiSint32 i, uiBoolean flag);
    uiBoolean getItemFlag(uiSint32 i) const;
    const char* getItemName(uiSint32 i) const;
    void getItemName(uiSint32 i, char* out) const;
    uiSint32 getNbItem() const { return m_nbItem; }
    uiSint32 getSelectItemNumber() const { return m_selectItemNum; }
    uiSint32 getCursor() const { return m_cursor; }
    uiBoolean getDispEnable() const { return m_dispEnable; }
    uiSint32 getWidth() const { return m_width; }
    uiSint32 getHeight() const { return m_height; }
    void setPosition(uiSint32 x, uiSint32 y) { m_position = {x, y}; }
    void getPosition(uiSint32& x, uiSint32& y) const { x = m_position.x, y = m_position.y; }
    uiError addObject(uiCObject* listener) { return m_objectArray ? m_objectArray->add(listener) : 1; }

    uiSint32        m_MaxItem = 0, m_nbItem = 0;
    _item**         m_itemList = nullptr;
    uiSint32        m_selectItemNum = -1;
    uiSint32        m_cursor = -1;
    uiSint32        m_width = 0, m_height = 0;
    uiBoolean       m_dispEnable = 0;
    uiVector2i      m_position{0, 0};
    uiCPolygon2D    m_polygon;
    uiCFont         m_font;
    uiCObjectArray* m_objectArray = nullptr;

protected:
    static uiError init(uiCPopupMenu* menu, const char* name);
    void track(uiSint32 x, uiSint32 y);
};

// Its items are options: choosing one toggles its tick.
class cuiCAppPopupMenu : public uiCPopupMenu {
public:
    static cuiCAppPopupMenu* create(const char* name, uiSint32 n, const char** items);
    void callback() override;
};

class uiCPulldownMenu : public uiCButton {
public:
    ~uiCPulldownMenu() override;
    static uiCPulldownMenu* create(const char* name, uiSint32 n, const char** items);
    static uiCPulldownMenu* create(const char* name, const uiCNameArray* items);
    static uiError create(const char* name, uiCPulldownMenu* menu, uiSint32 n, const char** items);
    static uiError create(const char* name, uiCPulldownMenu* menu, const uiCNameArray* items);
    uiSint32 getObjectType() const override { return UI_TYPE_PULLDOWNMENU; }
    void draw() override;
    void update(uiCObject* sender) override;   // its pop-up closed
    void mouse(uiSint32 button, uiSint32 state, uiSint32 x, uiSint32 y) override;
    uiCObject* collision(uiVector2f& point) override;
    void getDispString(char* out) override;   // room left for the arrow

    void selectItemNumber(uiSint32 i);   // outside the items: nothing
    void selectPreviousItem();
    void selectNextItem();
    uiSint32 getNbItem() const { return m_popupMenu ? m_popupMenu->getNbItem() : 0; }
    uiSint32 getSelectItemNumber() const { return m_selectItemNum; }
    uiCPopupMenu* getPopupMenu() const { return m_popupMenu; }

    uiSint32      m_selectItemNum = 0;
    uiCPopupMenu* m_popupMenu = nullptr;
};

// One list a page; it refers to widgets, never owns them. Not drawn, no input.
class uiCPageControl : public uiCObject {
public:
    ~uiCPageControl() override;
    static uiCPageControl* create(const char* name);
    void setHideEnable(uiUint32 hide) override;   // the shown page's widgets too
    uiSint32 getObjectType() const override { return UI_TYPE_PAGECONTROL; }

    uiError addPage(uiSint32 n);
    uiError add(uiSint32 page, uiCObject* widget);   // hidden unless on the page shown
    void setPageHideEnable(uiSint32 page, uiUint32 hide);
    void setPageNumber(uiSint32 page);   // outside the pages: nothing
    uiSint32 getPageNumber() const { return m_pageNumber; }
    void setPosition(uiSint32 x, uiSint32 y) { m_position = {x, y}; }
    uiSint32 getNbPage() const { return m_nbPage; }
    uiSint32 getNb(uiSint32 page) const;

    uiSint32         m_pageNumber = 0;
    uiSint32         m_nbPage = 0;
    uiCObjectArray** m_pageList = nullptr;
    uiVector2i       m_position{0, 0};
};

// A pull-down of page names: choosing one shows that page.
class cuiCAppPulldownMenu : public uiCPulldownMenu {
public:
    ~cuiCAppPulldownMenu() override;
    static cuiCAppPulldownMenu* create(const char* name, const uiCNameArray* pages);
    void setHideEnable(uiUint32 hide) override;
    void callback() override;
    uiError pageAdd(uiSint32 page, uiCObject* widget);
    uiCPageControl* getPageControl() const { return m_pageCtrl; }

    uiCPageControl* m_pageCtrl = nullptr;
    uiSint32        m_selectItemOldNum = 0;
};
