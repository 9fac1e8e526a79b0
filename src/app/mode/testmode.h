// The operator test mode: a tree of text screens (sheets) of menu rows, drawn
// through the text manager and driven by the cabinet's TEST and SERVICE
// buttons and the players' guns. Only the deepest open screen runs and shows.
#pragma once
#include "ConfigMgr.h"
#include "PlayerMax.h"
#include "PxTypes.h"
#include "task/VlTask.h"

#include <cstdint>
#include <vector>

class menu;
class context;
class sheet;

struct menuInitData {
    const char* name;     // the row's key (first match wins)
    const char* format;   // printf format of the row
    PxSint32 x;           // column of 24 pixels from the screen's centre
    PxSint32 y;           // line; negative: the line after the row drawn before
    bool select;          // the cursor may stop here
    void (*action)(menu*);
    PxSint32 option;
};

class menu {
public:
    menu(context* owner, const menuInitData* init) : m_pInitData(init), m_owner(owner) {}

    // Parameter slot i (0..4): an integer or a text pointer.
    void setParam(PxSint32 i, intptr_t value) { m_params[i] = value; }
    void setParam(PxSint32 i, const char* text) { m_params[i] = reinterpret_cast<intptr_t>(text); }
    void setVisible(bool flag) { m_visible = flag; }
    bool isVisible() const { return m_visible; }
    bool isSelectable() const { return m_pInitData->select && m_visible; }
    void action();
    // Prints the row at its line; "->" two columns to the left under the cursor.
    void draw(bool active);
    const menuInitData* getInitData() const { return m_pInitData; }
    context* getOwner() const { return m_owner; }

    static PxSint32 sm_preY;   // the line of the row drawn last

private:
    const menuInitData* m_pInitData;
    intptr_t m_params[5] = {};
    bool m_visible = true;
    context* m_owner;
};

class context {
public:
    context(sheet* owner, const menuInitData* table, PxSint32 count);
    virtual ~context();
    virtual void update() {}
    virtual void main();

    menu* findMenu(const char* key) const;
    void changeActiveMenu(menu* row);
    void stepActiveMenu();
    menu* getActiveMenu() const { return m_activeMenu; }
    void noDestroyable() { m_noDestroy = true; }
    bool isNoDestroy() const { return m_noDestroy; }
    sheet* getOwner() const { return m_owner; }
    void setOwner(sheet* owner) { m_owner = owner; }
    const std::vector<menu*>& rows() const { return m_menuList; }

protected:
    std::vector<menu*> m_menuList;
    menu* m_activeMenu = nullptr;
    sheet* m_owner;
    bool m_noDestroy = false;
};

// Two side-by-side columns, one per player.
class multicontext : public context {
public:
    multicontext(sheet* owner, context* first, context* second);
    ~multicontext() override;
    void update() override;
    context* getContext(PxSint32 i) const { return m_context[i]; }

private:
    context* m_context[2];
};

class sheet {
public:
    sheet() = default;
    virtual ~sheet();
    virtual void update() {}
    virtual void success() {}
    virtual void cancel() {}
    virtual void complete() {}

    void main();
    void setContext(context* c);
    context* getContext() const { return m_context; }
    void setChild(sheet* child);
    sheet* getChild() const { return m_child; }
    sheet* getParent() const { return m_parent; }
    // Asks the parent to delete this screen; the top screen ends the program.
    void close();

protected:
    sheet* m_parent = nullptr;
    sheet* m_child = nullptr;
    context* m_context = nullptr;
    bool m_closeChild = false;
};

class TESTMODE : public VlTask {
public:
    explicit TESTMODE(VlTask* parent);
    ~TESTMODE() override;
    void Main() override;
    void Draw() override {}
    sheet* getRoot() const { return m_root; }

private:
    sheet* m_root;
};

// ---- text and input ----
// Queues formatted text at column x, line y for this frame.
PxUint32 printScreen(PxSint32 x, PxSint32 y, PxSint32 align, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
bool IsTestButton(bool hold);
bool IsServiceButton(bool hold);
bool IsStartButton(PxSint32 player, bool hold);
bool IsGunTrigger(PxSint32 player, bool hold);
bool IsGunButton(PxSint32 player, bool hold);
// The gun position: raw without calibration, else mapped through it and
// times 256; false when the gun points off the screen.
bool GetGunCursor(PxSint32 player, PxSint32* x, PxSint32* y, const GunAdjustValueType* calibration);
bool IsGunInScreen(PxSint32 player);
// Clears the stored bits of the pressed-form queries.
void testmodeResetInput();

// The screen size the test mode lays out on, and its screen-ratio class.
void testmodeScreenSize(PxSint32* w, PxSint32* h);

// Two-dimensional lines the screens draw (crosses), in sprite pixels. By
// default they are queued as 2D line primitives in the text manager's pass;
// a sink set here takes them instead (null: the default again).
struct TestmodeLine {
    PxFloat32 x0, y0, x1, y1;
};
void testmodeSetLineSink(void (*sink)(const TestmodeLine* lines, PxSint32 count));
void drawCross(PxFloat32 x, PxFloat32 y, PxFloat32 size);

// ---- row actions ----
void actionSheetExit(menu* row);
void actionSheetChange(menu* row);
void actionConfirmSuccess(menu* row);

// Screen numbers of actionSheetChange.
enum TestmodeScreen {
    TESTMODE_SCREEN_INPUT = 0,
    TESTMODE_SCREEN_OUTPUT = 1,
    TESTMODE_SCREEN_GAME = 2,
    TESTMODE_SCREEN_GUN = 3,
    TESTMODE_SCREEN_BOOKKEEPING = 4,
    TESTMODE_SCREEN_LOCATION = 5,
    TESTMODE_SCREEN_BACKUP_CLEAR = 6,
};
sheet* testmodeNewScreen(PxSint32 number);

VlTask* NewTESTMODE();
