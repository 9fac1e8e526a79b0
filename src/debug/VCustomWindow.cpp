// Component windows and their components.
// Sections: [component] [buttons] [spin buttons] [window]
#include "VCustomWindow.h"

#include "DvDPrint.h"
#include "PxError.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

// ---- [component] -----------------------------------------------------------------

bool VWindowComponent::IsHit(int x, int y)
{
    // A component without a parent is never hit. The position and size count character cells, as
    // the width taken from the caption's length shows.
    return m_pParent && m_pParent->ButtonHitCheck(x, y, m_Position.x, m_Position.y, m_Position.width, m_Position.height);
}

// The copy is made before the old caption is freed, so text may point into the current caption.
// The width follows the length, and the area that takes clicks changes with it: "Button" is 6
// wide.
void VWindowComponent::ReplaceCaption(const char* text)
{
    const size_t n = std::strlen(text) + 1;
    char* s = new char[n];
    std::memcpy(s, text, n);
    delete[] m_pCaption;
    m_pCaption = s;
    m_Position.width = int(n - 1);
}

void VWindowComponent::SetCaption(const char* format, ...)
{
    char text[1024];
    va_list ap;
    va_start(ap, format);
    // Text beyond 1023 characters is cut. The first argument is a format, so foreign text has to
    // go through "%s".
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    ReplaceCaption(text);
}

// The two parameters are those given to SetEventParam, so a window can tell its components apart
// in OnEvent without comparing pointers.
void VWindowComponent::SendEvent()
{
    if (m_pParent) m_pParent->OnEvent(this, m_iParam1, m_iParam2, 0);
}

// ---- [buttons] -------------------------------------------------------------------

VWindowButton::VWindowButton(VCustomWindow* parent) : VWindowComponent(parent)
{
    SetCaption("Button");
    SetHeight(1);
}

// m_bChecked here means held down, not a stored value: the frame and the active colours show just
// while the button is pressed.
void VWindowButton::OnDraw(unsigned int, int, int)
{
    if (!m_bVisible || !m_pParent) return;
    if (m_bChecked) {
        DvDPrintSetColor(m_colActiveCaption);
        m_pParent->DrawButtonFrame(m_Position.x, m_Position.y, m_Position.width, m_Position.height, m_colActiveBtnFace);
    } else {
        DvDPrintSetColor(m_colCaption);
    }
    // Positions count cells of 8 units: x 3 is drawn at 24. The text comes after the frame so that
    // it lies on top.
    m_pParent->DrawStringCore(8 * m_Position.x, 8 * m_Position.y, GetCaption());
    // White again, so the colour does not carry over into later prints.
    DvDPrintSetColor(0xFFFFFFFF);
}

void VWindowButton::OnClick(VW_MOUSEBUTTON, int, int)
{
    // The press merely arms the button; the event is sent on release.
    if (Live()) m_bChecked = 1;
}

void VWindowButton::OnDrag(VW_MOUSEBUTTON, int x, int y)
{
    // Leaving the button disarms it and coming back arms it again, so a release outside sends
    // nothing.
    if (Live()) m_bChecked = IsHit(x, y) ? 1 : 0;
}

void VWindowButton::OnClickUp(VW_MOUSEBUTTON, int, int)
{
    if (!Live()) return;
    const bool send = m_bChecked != 0;
    // Cleared before the event goes out, because no member may be touched once the handler has
    // run.
    m_bChecked = 0;
    if (send) SendEvent();   // the handler may close the window: the last step
}

// A plain button has no value behind it, so giving it a target is a programming error and traps.
void VWindowButton::SetTarget(int*, int) { PX_TRAP(); }
void VWindowButton::SetTarget(float*) { PX_TRAP(); }
void VWindowButton::SetTarget(unsigned short*) { PX_TRAP(); }

void VWindowCheckButton::OnClick(VW_MOUSEBUTTON, int, int)
{
    if (!Live()) return;
    // The handler must leave this button alive, since the target is read right after it returns.
    SendEvent();   // the handler sees the old value
    // Any non-zero value turns to 0: a target of 5 goes to 0 and then to 1.
    if (m_pTarget) *m_pTarget = *m_pTarget == 0 ? 1 : 0;
}

// ---- [spin buttons] --------------------------------------------------------------

namespace {

// One step of a spin button's value; bounds of -1 mean none (16-bit: the
// sum wraps and both bounds always apply).
PxSint32 Step(PxSint32 v, PxSint32 scale, int dy, PxSint32 min, PxSint32 max, PxBool loop)
{
    // Worked out in 64 bits, then cut to the 32-bit range: 2147483647 plus 1 stays 2147483647
    // instead of overflowing.
    int64_t r = int64_t(v) + int64_t(scale) * dy;
    if (r < INT32_MIN) r = INT32_MIN;
    if (r > INT32_MAX) r = INT32_MAX;
    // A looping value lands on the opposite bound itself and the overshoot is dropped: with bounds
    // 0 and 10, 9 plus 5 gives 0, or 10 without looping. Looping needs both bounds, because an
    // unset one would be taken as the value -1.
    if (min != -1 && r < min) r = loop ? max : min;
    if (max != -1 && r > max) r = loop ? min : max;
    return PxSint32(r);
}

PxFloat32 Step(PxFloat32 v, PxFloat32 scale, int dy, PxFloat32 min, PxFloat32 max, PxBool loop)
{
    PxFloat32 r = v + scale * PxFloat32(dy);
    // The test for "no bound" is an exact comparison, so -1.0 cannot serve as a real limit.
    if (min != -1.0f && r < min) r = loop ? max : min;
    if (max != -1.0f && r > max) r = loop ? min : max;
    return r;
}

PxUint16 Step(PxUint16 v, PxUint16 scale, int dy, PxUint16 min, PxUint16 max, PxBool loop)
{
    // The unsigned sum wraps at 65536: 65535 plus 1 gives 0 before the bounds are applied.
    PxUint16 r = PxUint16(uint32_t(v) + uint32_t(scale) * uint32_t(dy));
    if (r < min) r = loop ? max : min;
    if (r > max) r = loop ? min : max;
    return r;
}

// What a new spin button starts with as both minimum and maximum, until SetMinMax is called.
template <class T>
constexpr T kNoBound = T(-1);
// As a 16-bit maximum this limits nothing, but as a minimum it would raise each value to 65535, so
// a 16-bit button needs a real minimum.
template <>
constexpr PxUint16 kNoBound<PxUint16> = 0xFFFF;

// Converts to the types a variable argument list carries: a float target needs a format such as
// %f, the two integer kinds one such as %d.
double Shown(PxFloat32 v) { return double(v); }
int Shown(PxSint32 v) { return v; }
int Shown(PxUint16 v) { return v; }

}  // namespace

template <class T>
VWindowSpinButton<T>::VWindowSpinButton(VCustomWindow* parent)
    : VWindowButton(parent), m_Min(kNoBound<T>), m_Max(kNoBound<T>), m_Scale(T(1))
{
    m_bAutoDown = 0;
    m_colCaption = 0xFFFFFFFF;
    m_colActiveCaption = 0xFFFFFF00;
    m_colActiveBtnFace = 0x80FFFF00;
    SetFormat("");
}

// Null counts as an empty format. The width set here is the format's own length and holds until
// OnIdle has put a value in: "%d" is 2 wide, the value 1234 makes it 4.
template <class T>
void VWindowSpinButton<T>::SetFormat(const char* format)
{
    const size_t n = std::strlen(format ? format : "") + 1;
    char* s = new char[n];
    std::memcpy(s, format ? format : "", n);
    delete[] m_pFormat;
    m_pFormat = s;
    m_Position.width = int(n - 1);
}

template <class T>
void VWindowSpinButton<T>::OnIdle()
{
    // Without a target the caption and width stay as they are.
    if (!m_pTarget || !m_pFormat) return;
    char text[1024];
    // The format holds one value of the target's kind, given by the window's author.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, m_pFormat, Shown(*m_pTarget));
#pragma GCC diagnostic pop
    // Done each time the window draws, so the text follows the target even when other code changes
    // it.
    ReplaceCaption(text);
}

template <class T>
void VWindowSpinButton<T>::OnClick(VW_MOUSEBUTTON, int, int y)
{
    if (!Live()) return;
    // Sent before the drag can alter the value. The handler must keep this button alive, as its
    // members are written next.
    SendEvent();
    // The height from which the first drag measures its distance.
    m_iClickY = y;
    m_bChecked = 1;
}

template <class T>
void VWindowSpinButton<T>::OnDrag(VW_MOUSEBUTTON, int, int y)
{
    if (!Live() || !m_pTarget || y == m_iClickY) return;
    *m_pTarget = Step(*m_pTarget, m_Scale, m_iClickY - y, m_Min, m_Max, m_bLoop);
    // Each drag counts from the last position; otherwise the same distance would be added again.
    // Upwards is positive: from 100 to 97 at scale 5 adds 15.
    m_iClickY = y;
}

// The template bodies stand in this file, so each value type has to be instantiated here. A new
// type also needs its own Step and Shown.
template class VWindowSpinButton<PxSint32>;
template class VWindowSpinButton<PxUint16>;
template class VWindowSpinButton<PxFloat32>;

// ---- [window] --------------------------------------------------------------------

void VCustomWindow::AddComponent(VWindowComponent* c)
{
    // The window takes ownership and DeleteAllComponents frees it. Components go to the end of the
    // list, so those added first are drawn first and are first to be tested for a click.
    if (!c) return;
    // The new component becomes the tail, so a link left over from elsewhere must not remain.
    c->SetNextComponent(nullptr);
    if (m_pComponentsEnd) {
        m_pComponentsEnd->SetNextComponent(c);
    } else {
        m_pComponents = c;
    }
    m_pComponentsEnd = c;
}

void VCustomWindow::DeleteAllComponents()
{
    for (VWindowComponent* c = m_pComponents; c;) {
        // Read before the delete, since the link lives inside the component.
        VWindowComponent* next = c->GetNextComponent();
        delete c;
        c = next;
    }
    // The pressed component is forgotten too, so a later drag or release does not reach freed
    // memory.
    m_pComponents = m_pComponentsEnd = m_pComponentsClicking = nullptr;
}

void VCustomWindow::Draw(unsigned int active)
{
    VWindow::Draw(active);
    // Before OnDraw, so that spin buttons are drawn with their current value and width.
    OnIdle();
    OnDraw(active);
}

void VCustomWindow::OnIdle()
{
    for (VWindowComponent* c = m_pComponents; c; c = c->GetNextComponent()) c->OnIdle();
}

void VCustomWindow::OnDraw(unsigned int active)
{
    for (VWindowComponent* c = m_pComponents; c; c = c->GetNextComponent()) c->OnDraw(active, m_x, m_y);
}

void VCustomWindow::OnClick(VW_MOUSEBUTTON button, int x, int y)
{
    for (VWindowComponent* c = m_pComponents; c; c = c->GetNextComponent()) {
        if (!c->IsHit(x, y)) continue;
        // Drags and the release go to this component from now on, wherever the pointer moves.
        m_pComponentsClicking = c;
        c->OnClick(button, x, y);
        OnComponentClick(c, button, x, y);
        // One click reaches one component: where two overlap, the one added first gets it.
        return;
    }
}

void VCustomWindow::OnClickUp(VW_MOUSEBUTTON button, int x, int y)
{
    VWindowComponent* c = m_pComponentsClicking;
    // A release whose press hit no component is ignored.
    if (!c) return;
    c->OnClickUp(button, x, y);
    OnComponentClickUp(c, button, x, y);
    m_pComponentsClicking = nullptr;
}

void VCustomWindow::OnDrag(VW_MOUSEBUTTON button, int x, int y)
{
    VWindowComponent* c = m_pComponentsClicking;
    if (!c) return;
    // No hit test here: a spin button is one row high, and its drag has to go on beyond it.
    c->OnDrag(button, x, y);
    OnComponentDrag(c, button, x, y);
}

namespace {
// The last step shared by the Add functions. The component belongs to the window afterwards; the
// returned pointer is for further settings.
template <class C>
C* Place(VCustomWindow* w, C* c, int x, int y, int param1, int param2)
{
    c->SetPosition(x, y);
    c->SetEventParam(param1, param2);
    w->AddComponent(c);
    return c;
}
}  // namespace

VWindowButton* VCustomWindow::AddEventButton(int x, int y, const char* caption, int param1, int param2)
{
    auto* b = new VWindowButton(this);
    // Passed through "%s" so that a percent sign in the caption is printed and not read as a
    // format.
    b->SetCaption("%s", caption);
    return Place(this, b, x, y, param1, param2);
}

VWindowButton* VCustomWindow::AddToggleButton(int x, int y, const char* caption, int* target, int value, int param1,
                                             int param2)
{
    auto* b = new VWindowToggleButtonInt(this);
    b->SetCaption("%s", caption);
    b->SetTarget(target, value);
    return Place(this, b, x, y, param1, param2);
}

VWindowButton* VCustomWindow::AddToggleButton(int x, int y, const char* caption, unsigned short* target,
                                             unsigned short value, int param1, int param2)
{
    auto* b = new VWindowToggleButton<PxUint16>(this);
    b->SetCaption("%s", caption);
    b->SetToggleTarget(target, value);
    return Place(this, b, x, y, param1, param2);
}

VWindowButton* VCustomWindow::AddToggleButton(int x, int y, const char* caption, float* target, float value,
                                             int param1, int param2)
{
    auto* b = new VWindowToggleButton<PxFloat32>(this);
    b->SetCaption("%s", caption);
    b->SetToggleTarget(target, value);
    return Place(this, b, x, y, param1, param2);
}

VWindowButton* VCustomWindow::AddCheckButton(int x, int y, const char* caption, unsigned int* target, int param1,
                                            int param2)
{
    auto* b = new VWindowCheckButton(this);
    b->SetCaption("%s", caption);
    // The button reads and writes the target as a PxBool, so that type must have the size of
    // unsigned int.
    b->SetCheckTarget(reinterpret_cast<PxBool*>(target));
    return Place(this, b, x, y, param1, param2);
}

VWindowButton* VCustomWindow::AddSpinButton(int x, int y, const char* format, int* target, int scale, int min,
                                           int max, int param1, int param2)
{
    auto* b = new VWindowSpinButton<PxSint32>(this);
    b->SetFormat(format);
    // The target is read at each draw, so it must live as long as the button.
    b->SetSpinTarget(target);
    b->SetScale(scale);
    // Here -1 means no bound on that side.
    b->SetMinMax(min, max);
    return Place(this, b, x, y, param1, param2);
}

VWindowButton* VCustomWindow::AddSpinButton(int x, int y, const char* format, unsigned short* target,
                                           unsigned short scale, unsigned short min, unsigned short max, int param1,
                                           int param2)
{
    auto* b = new VWindowSpinButtonU16(this);
    b->SetFormat(format);
    b->SetTarget(target);
    b->SetScale(scale);
    // For 16 bits both bounds always apply: 0 and 65535 give the full range.
    b->SetMinMax(min, max);
    return Place(this, b, x, y, param1, param2);
}

VWindowButton* VCustomWindow::AddSpinButton(int x, int y, const char* format, float* target, float scale, float min,
                                           float max, int param1, int param2)
{
    auto* b = new VWindowSpinButtonFloat(this);
    // The format must take a floating-point value, for example "%.2f".
    b->SetFormat(format);
    b->SetTarget(target);
    b->SetScale(scale);
    b->SetMinMax(min, max);
    return Place(this, b, x, y, param1, param2);
}
