// AppUIManager: the facade through which a tool builds and runs one panel of
// widgets: a manager, an application pop-up of options and a pull-down of
// pages; widgets created by name at screen positions (y down from the top)
// on a page, found again by name, drawn and fed input each frame by the
// panel glue (UiCtrl.h). One instance, g_AppUIManager.
#pragma once
#include "uiColorSlider.h"
#include "uiMenu.h"

#include <vector>

class AppUIManager {
public:
    AppUIManager() = default;
    ~AppUIManager() { Exit(); }
    AppUIManager(const AppUIManager&) = delete;
    AppUIManager& operator=(const AppUIManager&) = delete;

    // Needs a GL context (the font). An earlier panel is discarded; the hide flag stays.
    void Init(uiFloat32 width, uiFloat32 height, const char** popupNames, uiSint32 nbPopup, const char** pageNames,
              uiSint32 nbPage);
    void Exit();   // may run from a button's function during dispatch

    void Exec();   // draws; the caller set up the projection
    uiBoolean getHideEnable() const { return m_HideEnable; }
    void setHideEnable(uiBoolean flag) { m_HideEnable = flag ? 1 : 0; }
    void ConvertPosition(uiSint32 sx, uiSint32 sy, uiSint32& dx, uiSint32& dy) const;

    // Screen positions; nothing without a panel or while hidden.
    void Mouse(uiSint32 button, uiSint32 state, uiSint32 x, uiSint32 y);
    void Motion(uiSint32 x, uiSint32 y);
    void PassiveMotion(uiSint32 x, uiSint32 y);
    void Keyboard(uiUint32 key);
    void openAppPopupMenu(uiSint32 x, uiSint32 y);
    void selectNextMenu();   // also while hidden
    void selectPrevMenu();

    // Each returns the widget (owned by the panel) or null, adding nothing.
    // Without a panel they make nothing; a page outside the page menu's
    // pages is refused too.
    uiCText* createUIText(uiSint32 page, const char* name, const char* text, uiSint32 x, uiSint32 y);
    uiCTextEdit* createUITextEdit(uiSint32 page, const char* name, uiSint32 type, const char* value, uiSint32 x,
                                  uiSint32 y, uiSint32 width);
    uiCTextEdit* createUITextEdit(uiSint32 page, const char* name, uiSint32 value, uiSint32 min, uiSint32 max,
                                  uiSint32 x, uiSint32 y);
    uiCTextEdit* createUITextEdit(uiSint32 page, const char* name, uiFloat32 value, uiFloat32 min, uiFloat32 max,
                                  uiSint32 x, uiSint32 y);
    uiCButtonCallback* createUIButton(uiSint32 page, const char* name, const char* label, CButtonCallbackFunc func,
                                      void* data, uiSint32 x, uiSint32 y, uiSint32 width);
    uiCSliderEdit* createUISliderEdit(uiSint32 page, const char* name, uiFloat32 value, uiFloat32 min, uiFloat32 max,
                                      uiSint32 x, uiSint32 y, uiSint32 textWidth, uiSint32 sliderWidth);
    uiCCheckButton* createUICheckButton(uiSint32 page, const char* name, const char* label, uiBoolean value,
                                        uiSint32 x, uiSint32 y);
    uiCPulldownMenu* createUIPullDownMenu(uiSint32 page, const char* name, int selected, int nbItems,
                                          const char** items, uiSint32 x, uiSint32 y);
    uiCColorSlider* createUIColorSlider(uiSint32 page, const char* name, int unused, uiFloat32 min, uiFloat32 max,
                                        uiSint32 x, uiSint32 y);

    uiCObject* FindItem(const char* name) const;   // the first made with that exact name

    uiCManager*          getManager() const { return m_appManager; }
    cuiCAppPopupMenu*    getAppPopupMenu() const { return m_appPopupMenu; }
    cuiCAppPulldownMenu* getAppPulldownMenu() const { return m_appPulldownMenu; }

    uiCManager*             m_appManager = nullptr;
    cuiCAppPopupMenu*       m_appPopupMenu = nullptr;
    cuiCAppPulldownMenu*    m_appPulldownMenu = nullptr;   // owned through the manager
    uiFloat32               m_Width = 0, m_Height = 0;
    std::vector<uiCObject*> m_pItem;
    uiBoolean               m_HideEnable = 0;

private:
    bool Live() const { return m_appManager && !m_HideEnable; }
    bool PageOk(uiSint32 page) const;
    // Places, adds to the manager and the page and the list; disposes on failure.
    template <class W>
    W* Adopt(W* widget, uiSint32 page);
};

extern AppUIManager g_AppUIManager;
