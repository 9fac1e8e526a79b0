// Component windows: a tool window assembled from components on the
// 8-pixel cell grid (push, check, toggle and spin buttons) that act on the
// game's variables through pointers and report to the window's OnEvent.
#pragma once
#include "VWindow.h"

// Lets a developer window be built from button components kept in a linked list. The mouse calls a
// window gets from its base are funnelled into OnClick, OnClickUp and OnDrag with a button code.
// Check and toggle buttons hold raw pointers to variables: OnIdle copies the variable's state into
// m_bChecked, and a toggle's click writes its value back after the event. Those variables are not
// owned, so they must stay valid for as long as a button points at them.
enum VW_MOUSEBUTTON { VBT_LEFT = 0, VBT_CENTER = 1, VBT_RIGHT = 2 };

struct VWND_COMPOPOSITION {
    PxSint32 x, y, width, height;   // cells; x, y from the window's corner
};

class VCustomWindow;

class VWindowComponent {
public:
    // Only stores the parent; the component joins no list until it is added to one.
    explicit VWindowComponent(VCustomWindow* parent) : m_pParent(parent) {}
    virtual ~VWindowComponent() { delete[] m_pCaption; }
    // The caption is an owned raw array, so a copied component would delete the same memory twice.
    VWindowComponent(const VWindowComponent&) = delete;
    VWindowComponent& operator=(const VWindowComponent&) = delete;

    virtual void OnIdle() {}
    virtual void OnDraw(unsigned int, int, int) {}
    virtual void OnClick(VW_MOUSEBUTTON, int, int) {}
    virtual void OnClickUp(VW_MOUSEBUTTON, int, int) {}
    virtual void OnDrag(VW_MOUSEBUTTON, int, int) {}
    virtual bool IsHit(int x, int y);   // the cell rectangle, visible or not

    void SetCaption(const char* format, ...) __attribute__((format(printf, 2, 3)));   // width = its length
    // Never returns null: a component without a caption gives an empty string, so callers can
    // print or measure it directly.
    const char* GetCaption() const { return m_pCaption ? m_pCaption : ""; }
    void SetPosition(int x, int y) { m_Position.x = x, m_Position.y = y; }
    void SetSize(int w, int h) { m_Position.width = w, m_Position.height = h; }
    void SetWidth(int w) { m_Position.width = w; }
    void SetHeight(int h) { m_Position.height = h; }
    int GetPositionX() const { return m_Position.x; }
    int GetPositionY() const { return m_Position.y; }
    int GetWidth() const { return m_Position.width; }
    int GetHeight() const { return m_Position.height; }
    void SetChecked(PxBool c) { m_bChecked = c; }
    PxBool GetChecked() const { return m_bChecked; }
    void SetVisible(PxBool v) { m_bVisible = v; }
    void SetEnabled(PxBool e) { m_bEnabled = e; }
    void SetEventParam(int p1, int p2) { m_iParam1 = p1, m_iParam2 = p2; }
    void SetNextComponent(VWindowComponent* next) { m_pNext = next; }
    VWindowComponent* GetNextComponent() const { return m_pNext; }

    VCustomWindow*     m_pParent;
    VCustomWindow*     m_pWnd = nullptr;
    VWindowComponent*  m_pNext = nullptr;
    // The default is a 4 by 4 cell square at cell 2, 2, which is 32 by 32 pixels starting 16
    // pixels in from the corner.
    VWND_COMPOPOSITION m_Position{2, 2, 4, 4};
    char*              m_pCaption = nullptr;
    // Check and toggle buttons overwrite this in OnIdle, so a value set through SetChecked does
    // not last on them.
    PxBool             m_bChecked = 0;
    PxBool             m_bVisible = 1, m_bEnabled = 1;
    PxSint32           m_iParam1 = -1, m_iParam2 = 0;

protected:
    // Both flags must be set. A component that is visible but disabled counts as not live, and so
    // does an enabled one that is hidden.
    bool Live() const { return m_bVisible && m_bEnabled; }
    void SendEvent();   // OnEvent(this, param1, param2, 0) on the parent
    void ReplaceCaption(const char* text);
};

// The push button, and the base of the other kinds.
class VWindowButton : public VWindowComponent {
public:
    explicit VWindowButton(VCustomWindow* parent);
    void OnDraw(unsigned int active, int x, int y) override;
    void OnClick(VW_MOUSEBUTTON button, int x, int y) override;
    void OnClickUp(VW_MOUSEBUTTON button, int x, int y) override;
    void OnDrag(VW_MOUSEBUTTON button, int x, int y) override;
    // Binding a target the kind does not take stops the program.
    virtual void SetTarget(int* target, int value);
    virtual void SetTarget(float* target);
    virtual void SetTarget(unsigned short* target);

    // The check and toggle constructors clear this, since those kinds take m_bChecked from their
    // target and not from the press.
    PxBool   m_bAutoDown = 1;
    PxUint32 m_colCaption = 0xFFFFFFFF, m_colActiveCaption = 0xFF00FFFF, m_colActiveBtnFace = 0xA00080FF;
};

// Mirrors a flag variable: the target decides the checked state, so a change made elsewhere in the
// program shows after the next OnIdle.
class VWindowCheckButton : public VWindowButton {
public:
    explicit VWindowCheckButton(VCustomWindow* parent) : VWindowButton(parent) { m_bAutoDown = 0; }
    // With no target the button reads as unchecked. The pointer is followed on each call, so
    // unbind it before the variable goes away.
    void OnIdle() override { m_bChecked = m_pTarget ? *m_pTarget : 0; }
    void OnClick(VW_MOUSEBUTTON button, int x, int y) override;   // the event, then the flag inverted
    // Release and drag are overridden with empty bodies so that the push button's own handling
    // does not run for this kind.
    void OnClickUp(VW_MOUSEBUTTON, int, int) override {}
    void OnDrag(VW_MOUSEBUTTON, int, int) override {}
    void SetCheckTarget(PxBool* target) { m_pTarget = target; }

    PxBool* m_pTarget = nullptr;
};

// Several toggles bound to one variable with different values act as a radio group. With values 0,
// 1 and 2, a click on the third writes 2, and at their next OnIdle the other two compare unequal
// and become unchecked.
template <class T>
class VWindowToggleButton : public VWindowButton {
public:
    explicit VWindowToggleButton(VCustomWindow* parent) : VWindowButton(parent) { m_bAutoDown = 0; }
    // The comparison is exact. For a floating-point T, a variable that reached nearly the same
    // value by arithmetic leaves the button unchecked.
    void OnIdle() override { m_bChecked = m_pTarget && *m_pTarget == m_Value; }
    void OnClick(VW_MOUSEBUTTON, int, int) override
    {
        // A hidden or disabled toggle neither reports an event nor writes its target.
        if (!Live()) return;
        SendEvent();   // the handler sees the old value
        // The target is tested only after the event, so a toggle without one still reports clicks.
        // Members are read here after the handler returns, so the handler must not delete this
        // button.
        if (m_pTarget) *m_pTarget = m_Value;
    }
    void OnClickUp(VW_MOUSEBUTTON, int, int) override {}
    void OnDrag(VW_MOUSEBUTTON, int, int) override {}
    void SetToggleTarget(T* target, T value) { m_pTarget = target, m_Value = value; }

    T* m_pTarget = nullptr;
    T  m_Value{};
};

// The integer toggle takes its target through the button's first SetTarget.
class VWindowToggleButtonInt : public VWindowToggleButton<PxSint32> {
public:
    using VWindowToggleButton<PxSint32>::VWindowToggleButton;
    using VWindowButton::SetTarget;
    // Overriding one SetTarget would hide the other two overloads; the using line above keeps them
    // callable, with the base behaviour.
    void SetTarget(int* target, int value) override { SetToggleTarget(target, value); }
};

// Edits a number through a pointer by clicking and dragging. The kinds below fix T and route the
// matching SetTarget overload to SetSpinTarget.
template <class T>
class VWindowSpinButton : public VWindowButton {
public:
    explicit VWindowSpinButton(VCustomWindow* parent);
    // The format is a second owned array beside the caption, because the caption is rebuilt from
    // the value. The base destructor then frees the caption.
    ~VWindowSpinButton() override { delete[] m_pFormat; }
    void OnIdle() override;   // the caption shows the value
    void OnClick(VW_MOUSEBUTTON button, int x, int y) override;
    // There is no Live test, so a button hidden or disabled while held down still loses its
    // pressed state.
    void OnClickUp(VW_MOUSEBUTTON, int, int) override { m_bChecked = 0; }   // always
    void OnDrag(VW_MOUSEBUTTON button, int x, int y) override;   // up raises by the scale a pixel
    void SetFormat(const char* format);   // width = its length
    void SetMinMax(T min, T max) { m_Min = min, m_Max = max; }
    void SetScale(T scale) { m_Scale = scale; }
    // Binding stores the pointer only; it does not bring the variable into the range from m_Min to
    // m_Max.
    void SetSpinTarget(T* target) { m_pTarget = target; }

    char*  m_pFormat = nullptr;
    PxSint32 m_iClickY = 0;
    PxBool m_bLoop = 0;
    T*     m_pTarget = nullptr;
    // These share the target's type, so in the 16-bit unsigned kind neither the minimum nor the
    // scale can be negative.
    T      m_Min, m_Max, m_Scale;
};

class VWindowSpinButtonFloat : public VWindowSpinButton<PxFloat32> {
public:
    using VWindowSpinButton<PxFloat32>::VWindowSpinButton;
    using VWindowButton::SetTarget;
    void SetTarget(float* target) override { SetSpinTarget(target); }
};

class VWindowSpinButtonU16 : public VWindowSpinButton<PxUint16> {
public:
    using VWindowSpinButton<PxUint16>::VWindowSpinButton;
    using VWindowButton::SetTarget;
    void SetTarget(unsigned short* target) override { SetSpinTarget(target); }
};

// Owns its components and passes input on to them; a derived window reacts by overriding OnEvent
// or the OnComponent functions.
class VCustomWindow : public VWindow {
public:
    explicit VCustomWindow(const WINDOWDEF& def) : VWindow(def) {}
    // The components point back to this window, so they are deleted here, before its base part is
    // destroyed.
    ~VCustomWindow() override { DeleteAllComponents(); }

    void Draw(unsigned int active) override;   // frame, components' OnIdle, then OnDraw
    // VWindowMain::CtrlWindows passes x and y in pixels from the window's corner, while component
    // positions are in cells.
    void ClickLeft(int x, int y) override { OnClick(VBT_LEFT, x, y); }
    void ClickRight(int x, int y) override { OnClick(VBT_RIGHT, x, y); }
    void ClickCenter(int x, int y) override { OnClick(VBT_CENTER, x, y); }
    void ReleaseLeft(int x, int y) override { OnClickUp(VBT_LEFT, x, y); }
    void ReleaseRight(int x, int y) override { OnClickUp(VBT_RIGHT, x, y); }
    void ReleaseCenter(int x, int y) override { OnClickUp(VBT_CENTER, x, y); }
    void DragLeft(int x, int y) override { OnDrag(VBT_LEFT, x, y); }
    void DragRight(int x, int y) override { OnDrag(VBT_RIGHT, x, y); }
    void DragCenter(int x, int y) override { OnDrag(VBT_CENTER, x, y); }

    virtual void OnIdle();
    virtual void OnDraw(unsigned int active);
    virtual void OnClick(VW_MOUSEBUTTON button, int x, int y);
    virtual void OnClickUp(VW_MOUSEBUTTON button, int x, int y);
    virtual void OnDrag(VW_MOUSEBUTTON button, int x, int y);
    virtual void OnEvent(VWindowComponent*, int, int, int) {}
    virtual void OnComponentClick(VWindowComponent*, VW_MOUSEBUTTON, int, int) {}
    virtual void OnComponentClickUp(VWindowComponent*, VW_MOUSEBUTTON, int, int) {}
    virtual void OnComponentDrag(VWindowComponent*, VW_MOUSEBUTTON, int, int) {}

    // Pass an object made with new. The link to the next component lies in the component itself,
    // so it can be in only one window's list at a time.
    void AddComponent(VWindowComponent* c);   // owned, at the end
    void DeleteAllComponents();
    VWindowButton* AddEventButton(int x, int y, const char* caption, int param1, int param2);
    VWindowButton* AddToggleButton(int x, int y, const char* caption, int* target, int value, int param1, int param2);
    VWindowButton* AddToggleButton(int x, int y, const char* caption, unsigned short* target, unsigned short value,
                                   int param1, int param2);
    VWindowButton* AddToggleButton(int x, int y, const char* caption, float* target, float value, int param1,
                                   int param2);
    VWindowButton* AddCheckButton(int x, int y, const char* caption, unsigned int* target, int param1, int param2);
    VWindowButton* AddSpinButton(int x, int y, const char* format, int* target, int scale, int min, int max,
                                 int param1, int param2);
    VWindowButton* AddSpinButton(int x, int y, const char* format, unsigned short* target, unsigned short scale,
                                 unsigned short min, unsigned short max, int param1, int param2);
    VWindowButton* AddSpinButton(int x, int y, const char* format, float* target, float scale, float min, float max,
                                 int param1, int param2);
    VWindowComponent* GetComponents() const { return m_pComponents; }
    VWindowComponent* GetClickingComponent() const { return m_pComponentsClicking; }

    VWindowComponent* m_pComponents = nullptr;
    // The tail lets a component be appended without walking the list; head and tail have to change
    // together when the list is emptied.
    VWindowComponent* m_pComponentsEnd = nullptr;
    // Borrowed from the list, not owned, so it must not be used once that component has been
    // deleted.
    VWindowComponent* m_pComponentsClicking = nullptr;
};
