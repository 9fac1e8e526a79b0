// The debug menu: one tree of menus and items, opened with SELECT, Escape or
// both mouse buttons, through which components expose their variables and
// commands (the flat interface of DebugMenuFacade.h). The frame runs
// DebugMenuProcess (input) and then DebugMenuDraw (boxes, cursor and text
// into render pass 35). Debug configuration only.
#pragma once
#include "DebugMenuFacade.h"
#include "PxTypes.h"

#include <cstddef>
#include <vector>

class DebugMenuContext;

// Input of the first player's pad the menu reads.
constexpr unsigned long long DEBUGMENU_PAD_DECIDE = 0x01000000ull;   // virtual key of A or C
constexpr unsigned long long DEBUGMENU_PAD_CANCEL = 0x02000000ull;   // virtual key of B
constexpr unsigned long long DEBUGMENU_PAD_VUP = 0x10000000ull;
constexpr unsigned long long DEBUGMENU_PAD_VDOWN = 0x20000000ull;
constexpr unsigned long long DEBUGMENU_PAD_VLEFT = 0x40000000ull;
constexpr unsigned long long DEBUGMENU_PAD_VRIGHT = 0x80000000ull;
// Keyboard codes.
constexpr unsigned DEBUGMENU_KEY_ESCAPE = 9, DEBUGMENU_KEY_RETURN = 36, DEBUGMENU_KEY_BACKSPACE = 22;
constexpr unsigned DEBUGMENU_KEY_UP = 98, DEBUGMENU_KEY_DOWN = 104, DEBUGMENU_KEY_LEFT = 100, DEBUGMENU_KEY_RIGHT = 102;

// ---- [items] -------------------------------------------------------------------
// Base of every item, sub-menus included. A path through an item that is not
// a menu ends there: the tree operations do nothing or answer null.
class DebugMenuItem {
public:
    explicit DebugMenuItem(const char* name);
    virtual ~DebugMenuItem();
    DebugMenuItem(const DebugMenuItem&) = delete;
    DebugMenuItem& operator=(const DebugMenuItem&) = delete;

    virtual void DeleteMenu(const char*) {}
    virtual void SetSelected(const char*) {}
    virtual void GetSelection(char*, unsigned, unsigned) {}
    virtual DebugMenuItem* FindMenuItem(const char*) { return nullptr; }
    virtual DebugMenu* FindAddMenu(const char*, unsigned) { return nullptr; }
    virtual DebugMenu* FindAddMenuTop(const char*, unsigned) { return nullptr; }
    virtual DebugMenu* FindAddMenuAfter(const char*, const char*, unsigned) { return nullptr; }
    virtual DebugMenu* FindAddMenuBefore(const char*, const char*, unsigned) { return nullptr; }
    virtual void draw(DebugMenuContext&, int, int) {}
    virtual void itemdraw(DebugMenuContext& ctx, int x, int y);   // the name at the row
    virtual void itemsize(DebugMenuContext& ctx, int* width, int* height);   // 8 a character x 16
    virtual PxBool process(DebugMenuContext& ctx) = 0;   // non-zero while the item stays entered
    virtual PxBool select(DebugMenuContext&) { return !m_for_closing; }   // non-zero: entered
    virtual void close() {}
    virtual PxBool isMenuGroup() { return 0; }

    const char* GetName() const { return m_name; }

    char*    m_name;               // owned copy
    PxSint32 m_xpos = 0, m_ypos = 0;     // last drawn, relative to the context origin
    PxSint32 m_width = 0, m_height = 0;  // last measured
    PxBool   m_for_closing = 0;    // deciding on it leaves its menu
};

typedef std::vector<DebugMenuItem*> DebugMenuItemList;

// A sub-menu; the root is one too. Owns its items.
class DebugMenu : public DebugMenuItem {
public:
    explicit DebugMenu(const char* name, PxUint32 color = 0);
    ~DebugMenu() override;   // items deleted last first

    void DeleteMenu(const char* path) override;
    void SetSelected(const char* path) override;
    void GetSelection(char* buf, unsigned maxsize, unsigned nowlength) override;
    DebugMenuItem* FindMenuItem(const char* path) override;
    DebugMenu* FindAddMenu(const char* path, unsigned color) override;
    DebugMenu* FindAddMenuTop(const char* path, unsigned color) override;
    DebugMenu* FindAddMenuAfter(const char* path, const char* after, unsigned color) override;
    DebugMenu* FindAddMenuBefore(const char* path, const char* before, unsigned color) override;
    void draw(DebugMenuContext& ctx, int x, int y) override;
    void itemdraw(DebugMenuContext& ctx, int x, int y) override;
    PxBool process(DebugMenuContext& ctx) override;
    void close() override;
    PxBool isMenuGroup() override { return 1; }

    // The first item whose name matches the path's first level; rest gets
    // what follows the first separator (null when there is none).
    DebugMenuItem* FindLocalItem(const char* path, const char** rest);
    void addItem(DebugMenuItem* item);
    void addItemTop(DebugMenuItem* item);
    void addItemAfter(DebugMenuItem* item, DebugMenuItem* after);     // appended when after is absent
    void addItemBefore(DebugMenuItem* item, DebugMenuItem* before);   // first when before is absent

    void FitOnScreen(DebugMenuContext& ctx);
    PxBool getItemIndexMouseIsIn(DebugMenuContext& ctx, unsigned* index);
    void size(DebugMenuContext& ctx, int* w, int* h);

    DebugMenuItemList m_menuItems;
    size_t   m_currentItemIndex = 0;
    size_t   m_topItemIndex = 0, m_lastItemIndex = 0;
    PxBool   m_fItemSelected = 0;
    PxSint32 m_menuXPos = 0, m_menuYPos = 0, m_menuWidth = 0, m_menuHeight = 0;
    PxUint32 m_dispColor;   // 0xAARRGGBB of the name in the parent; 0: the print colour

private:
    void ClampIndices();
};

// ---- [context] -----------------------------------------------------------------
class DebugMenuContext {
public:
    DebugMenuContext();

    void process();
    void draw();
    DebugMenu* FindAddMenu(const char* path, unsigned color);
    DebugMenu* FindAddMenuTop(const char* path, unsigned color);
    DebugMenu* FindAddMenuAfter(const char* path, const char* after, unsigned color);
    DebugMenu* FindAddMenuBefore(const char* path, const char* before, unsigned color);
    DebugMenuItem* FindMenuItem(const char* path) { return m_mainMenu.FindMenuItem(path); }
    void DeleteMenu(const char* path) { m_mainMenu.DeleteMenu(path); }
    void SetSelected(const char* path) { m_mainMenu.SetSelected(path); }
    void GetSelection(char* buf, unsigned maxsize);
    PxBool GetMenuStatus() const { return m_fActive; }

    PxSint32  m_xpos = 16, m_ypos = 16;   // screen origin of the whole menu
    DebugMenu m_mainMenu;                 // "__mainmenu__"
    PxBool    m_fActive = 0;              // open: shown and taking input
    PxBool    m_fSelected = 0;            // while drawing the entered row of a menu
    PxSint32  m_currentMenuWidth = 0, m_currentMenuHeight = 0;   // content of the menu being drawn

    ~DebugMenuContext();
    // Deletes the item, or, during the input step, once the step is done: a
    // command or a post function that deletes its own row or menu returns
    // into the menus that called it.
    void DeleteItem(DebugMenuItem* item);

private:
    PxBool m_fProcessing = 0;
    DebugMenuItemList m_deleted;   // taken out of the tree during this step
    void DeleteTaken();
};

// The menu's render pass: camera and screen 35 bound to environment 35.
class CDebugMenuRenderEnv {
public:
    CDebugMenuRenderEnv();
    void SetEnv();
};

extern DebugMenuContext*    g_pDebugMenuContext;
extern CDebugMenuRenderEnv* g_pDebugMenuRenderEnv;
extern char                 menuitem[512];
extern PxSint32             debugMenuScreenWidth, debugMenuScreenHeight;

void DebugMenuInit();      // a new, empty tree; registers the flat interface
void DebugMenuDestroy();   // the tree goes; the flat interface answers neutral again
void DebugMenuProcess();
void DebugMenuDraw();

// The camera controller's manual control is suspended while an adjuster is
// held. The controller registers its switch at start-up; until then nothing
// is suspended.
void DebugMenu_SetManualCtrlSuspend(void (*suspend)(PxBool on));
void DebugMenuManualCtrlSuspend(PxBool on);

// Shapes into the current render environment, each its own primitive batch.
void DrawRect(int x, int y, int w, int h, unsigned color);   // filled
void DrawMenuArrows(int x, int y, unsigned up);
void DrawMenuArrowHoriz(int x, int y, unsigned right, unsigned bright);
