// The debug menu's item kinds: measure, draw, select and the per-frame step.
// Sections: [toggles] [choices] [commands] [adjusters] [text]
#include "DebugMenuItems.h"
#include "DebugMenu_local.h"

#include "ZtPrint.h"
#include "io/Pad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace debugmenu;

namespace {

constexpr unsigned kWhite = 0xFFFFFFFF, kHighlight = 0xFF01FFFF, kTextCursor = 0xFFC0A0A0;
constexpr unsigned long long kPadX = 0x80, kPadY = 0x100, kPadZ = 0x200;

// Restores the print colour when the row is done.
struct PrintColorScope {
    // The colour is captured when the scope object is made, so it has to be declared before the
    // row's first ZtSetPrintColor. Every return path of the drawing method then puts the menu's
    // colour back.
    unsigned saved = ZtGetPrintColor();
    ~PrintColorScope() { ZtSetPrintColor(saved); }
};

struct Directions {
    PxBool up, left, down, right;
    PxBool any() const { return up || left || down || right; }
};
Directions HeldDirections()
{
    return {PadOn(DEBUGMENU_PAD_VUP) || KeyOn(DEBUGMENU_KEY_UP), PadOn(DEBUGMENU_PAD_VLEFT) || KeyOn(DEBUGMENU_KEY_LEFT),
            PadOn(DEBUGMENU_PAD_VDOWN) || KeyOn(DEBUGMENU_KEY_DOWN),
            PadOn(DEBUGMENU_PAD_VRIGHT) || KeyOn(DEBUGMENU_KEY_RIGHT)};
}
// The keyboard's map feeds the same key to the first pad one frame later: a
// press counts once, by whichever of the two sees it first.
PxBool NewlyPressed(unsigned long long padKey, unsigned code)
{
    // A key that was already down before this frame marks the pad's press as its echo. Key goes
    // down in frame 1: KeyPress is set and the pad is still off, so it counts. In frame 2 the pad
    // reports its press, but the key is on without being newly pressed, so it does not count
    // again. The second half of the test covers the opposite order.
    const PxBool keyHeldBefore = KeyOn(code) && !KeyPress(code);
    return (PadPress(padKey) && !keyHeldBefore) || (KeyPress(code) && !PadOn(padKey));
}
Directions PressedDirections()
{
    return {NewlyPressed(DEBUGMENU_PAD_VUP, DEBUGMENU_KEY_UP), NewlyPressed(DEBUGMENU_PAD_VLEFT, DEBUGMENU_KEY_LEFT),
            NewlyPressed(DEBUGMENU_PAD_VDOWN, DEBUGMENU_KEY_DOWN),
            NewlyPressed(DEBUGMENU_PAD_VRIGHT, DEBUGMENU_KEY_RIGHT)};
}

// Decide held, the wheel moved or the left button held: the item stays entered.
PxBool KeepsEntered() { return DecideHeld() || g_Mouse.GetPositionDZ() || g_Mouse.On(PX_MOUSE_BUTTON_LEFT); }

int NameWidth(const char* name) { return 8 * int(std::strlen(name)); }

}  // namespace

const char g_DebugMenuDefaultCharSet[97] =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\x7f";
// 96 characters, space to 0x7F in ASCII order, and the terminator. The string item steps through
// them by index, so their order is the order the user sees.
static_assert(sizeof g_DebugMenuDefaultCharSet == 97);

// ---- [toggles] --------------------------------------------------------------------

void DebugMenuToggle::itemsize(DebugMenuContext&, int* width, int* height)
{
    // The 32 pixels are the name's offset in itemdraw: three characters of check box at 8 each,
    // and a gap of 8.
    m_width = NameWidth(m_name) + 32;
    m_height = 16;
    *width = m_width;
    *height = m_height;
}

void DebugMenuToggle::itemdraw(DebugMenuContext& ctx, int x, int y)
{
    m_xpos = x;
    m_ypos = y;
    ZtPrint(x + ctx.m_xpos, y + ctx.m_ypos + 8, "%s", isTrue() ? "[*]" : "[ ]");
    ZtPrint(x + ctx.m_xpos + 32, y + ctx.m_ypos + 8, "%s", m_name);
}

PxBool DebugMenuToggle::process(DebugMenuContext&)
{
    // Returning 0 at once means the row never stays entered, so holding decide does not flip the
    // variable again through this call.
    toggle();
    return 0;
}

// ---- [choices] --------------------------------------------------------------------

void DebugMenuSet::itemdraw(DebugMenuContext& ctx, int x, int y)
{
    PrintColorScope scope;
    if (isSameValue()) ZtSetPrintColor(kHighlight);
    DebugMenuItem::itemdraw(ctx, x, y);
}

PxBool DebugMenuSet::process(DebugMenuContext&)
{
    setValue();
    return 0;
}

// ---- [commands] -------------------------------------------------------------------

PxBool DebugMenuCommand::process(DebugMenuContext&)
{
    // The function may delete this very row. The context holds such deletions back until the input
    // step is over, so the object still exists when the call returns.
    if (m_pFunc) m_pFunc(m_pData);
    return 0;
}

PxBool DebugMenuCommand1Int::process(DebugMenuContext&)
{
    if (m_pFunc) m_pFunc(m_pData, m_value);
    return 0;
}

// ---- [adjusters] ------------------------------------------------------------------

int DebugMenuAdjust::valueWidth()
{
    // Width and drawing both format the text anew through valueText into the same size of buffer,
    // so the right-aligned position always matches what is printed.
    char text[128];
    valueText(text, sizeof text);
    return 8 * int(std::strlen(text));
}

void DebugMenuAdjust::valueDraw(int x, int y)
{
    char text[128];
    valueText(text, sizeof text);
    ZtPrint(x, y, "%s", text);
}

void DebugMenuAdjust::itemsize(DebugMenuContext&, int* width, int* height)
{
    m_width = NameWidth(m_name) + valueWidth() + 8;
    m_height = 16;
    *width = m_width;
    *height = m_height;
}

void DebugMenuAdjust::itemdraw(DebugMenuContext& ctx, int x, int y)
{
    PrintColorScope scope;
    DebugMenuItem::itemdraw(ctx, x, y);
    // The name keeps the colour the menu set; only the value is coloured by whether the row is
    // entered.
    ZtSetPrintColor(ctx.m_fSelected ? kHighlight : kWhite);
    // Right-aligned to the content width of the menu being drawn, which must therefore be set
    // before its rows are drawn. With a width of 200, a value of "12.5" is 32 wide and starts 168
    // right of the row.
    valueDraw(x + ctx.m_xpos + ctx.m_currentMenuWidth - valueWidth(), y + ctx.m_ypos + 8);
}

PxBool DebugMenuAdjust::select(DebugMenuContext&)
{
    // A timer of 0 makes the first frame with a held direction step at once, since process
    // decrements before it tests for a negative value.
    m_adjustTimer = 0;
    m_adjustSpeed = 10;
    m_adjustSpeedTimer = 3;
    m_fMouseCaptured = 1;
    return 1;
}

PxBool DebugMenuAdjust::process(DebugMenuContext&)
{
    // Leaving has to lift the suspension here, because process is not expected to run again once
    // it has returned 0.
    if (!KeepsEntered()) {
        DebugMenuManualCtrlSuspend(0);
        return 0;
    }
    DebugMenuManualCtrlSuspend(1);
    const Directions held = HeldDirections();
    if (held.any()) {
        // The delay between steps is m_adjustSpeed + 1 frames, and every fourth step shortens it
        // by one. Starting at speed 10, steps come 11 frames apart, then 10 after the fourth, and
        // so on. From speed 0 downward there is a step every frame.
        if (--m_adjustTimer < 0) {
            if (--m_adjustSpeedTimer < 0) {
                m_adjustSpeedTimer = 3;
                --m_adjustSpeed;
            }
            m_adjustTimer = m_adjustSpeed;
            // When several of these buttons are held the largest rate wins. Horizontal directions
            // also pass fast, which multiplies by 16 in the integer adjusters and by 10 in the
            // float and fixed ones.
            const int rate = PadOn(kPadZ) ? 1000 : PadOn(kPadY) ? 100 : PadOn(kPadX) ? 10 : 1;
            if (held.up) {
                valueAdjust(rate, 0);
            } else if (held.left) {
                valueAdjust(-rate, 1);
            } else if (held.down) {
                valueAdjust(-rate, 0);
            } else {
                valueAdjust(rate, 1);
            }
        }
    } else {
        // With no direction held, the next press again steps at once, but repeats start at 6, so 7
        // frames apart, instead of the 10 set by select.
        m_adjustTimer = 0;
        m_adjustSpeed = 6;
    }
    // Mouse input bypasses the repeat timer and may add to a direction step in the same frame.
    // Vertical movement counts by its distance, while the wheel gives one step a frame however far
    // it turned.
    if (const int dy = g_Mouse.GetPositionDY()) valueAdjust(-dy, 0);
    if (const int dz = g_Mouse.GetPositionDZ()) valueAdjust(dz < 0 ? -1 : 1, g_Mouse.On(PX_MOUSE_BUTTON_CENTER) ? 1u : 0u);
    return 1;
}

PxBool DebugMenuAdjustWithFunc::process(DebugMenuContext& ctx)
{
    const PxBool stay = DebugMenuAdjust::process(ctx);
    // Called every frame the row stays entered, whether or not the value changed, but not in the
    // frame that leaves it.
    if (stay && m_postExecFunc) m_postExecFunc(m_param);
    return stay;
}

void DebugMenuAdjustInt::valueAdjust(int multiplier, unsigned fast)
{
    // Multiplied as unsigned, because signed overflow would be undefined.
    const PxSint32 d = PxSint32(PxUint32(multiplier) * PxUint32(m_adjustAmount) * (fast ? 16u : 1u));
    const PxSint32 old = *m_pValue;
    // The sum wraps like the 32-bit addition it stands for; the comparison with
    // the old value catches the wrap.
    PxSint32 value = PxSint32(PxUint32(old) + PxUint32(d));
    // Only the limit in the direction of the step is tested, and a step of 0 counts as downward.
    // With limits 0 to 10, a value of 5 and a step of -16 give -11, stored as 0. A value wrapped
    // past the 32-bit minimum comes out above old and also ends at the lower limit.
    if (d <= 0 && (value < m_lowerLimit || value > old)) value = m_lowerLimit;
    if (d > 0 && (value > m_upperLimit || value < old)) value = m_upperLimit;
    *m_pValue = value;
}

void DebugMenuAdjustInt::valueText(char* buf, size_t size) { std::snprintf(buf, size, m_format, *m_pValue); }

void DebugMenuAdjustUShort::valueAdjust(int multiplier, unsigned fast)
{
    const PxUint16 d = PxUint16(PxUint32(multiplier) * PxUint32(PxSint32(m_adjustAmount)) * (fast ? 16u : 1u));
    const PxUint16 old = *m_pValue;
    const PxUint16 value = PxUint16(old + d);
    // The variable is unsigned, so the direction is read from the step's 16 bits taken as signed.
    // From 3, a step of -5 wraps to 65534, which is above old, and the lower limit is stored.
    if (PxSint16(d) <= 0) {
        *m_pValue = value >= m_lowerLimit && value <= old ? value : m_lowerLimit;
    } else {
        *m_pValue = value <= m_upperLimit && value >= old ? value : m_upperLimit;
    }
}

void DebugMenuAdjustUShort::valueText(char* buf, size_t size)
{
    std::snprintf(buf, size, m_format, unsigned(*m_pValue));
}

void DebugMenuAdjustUShortA::valueAdjust(int multiplier, unsigned fast)
{
    // No limits here: the sum wraps at 16 bits, so 65535 plus 1 becomes 0.
    const PxUint32 d = PxUint32(multiplier) * PxUint32(PxSint32(m_adjustAmount)) * (fast ? 16u : 1u);
    *m_pValue = PxUint16(*m_pValue + d);
}

void DebugMenuAdjustUChar::valueAdjust(int multiplier, unsigned fast)
{
    const PxUint8 d = PxUint8(PxUint32(multiplier) * PxUint32(PxSint32(m_adjustAmount)) * (fast ? 16u : 1u));
    const PxUint8 old = *m_pValue;
    PxUint8 value = PxUint8(old + d);
    // Same scheme in 8 bits: from 250, a step of 10 wraps to 4, which is below old, and becomes
    // the upper limit.
    if (PxSint8(d) <= 0) {
        if (value < m_lowerLimit || value > old) value = m_lowerLimit;
    } else {
        if (value > m_upperLimit || value < old) value = m_upperLimit;
    }
    *m_pValue = value;
}

void DebugMenuAdjustUChar::valueText(char* buf, size_t size) { std::snprintf(buf, size, m_format, unsigned(*m_pValue)); }

namespace {
template <class F>
F StepClamped(F old, F d, F lower, F upper)
{
    // A value already beyond the opposite limit is not pulled in at once. With limits 0 to 1,
    // stepping up from -5 by 0.5 gives -4.5, whereas stepping down from there jumps to 0.
    F value = old + d;
    if (d > F(0) && (value > upper || value < old)) value = upper;
    if (d <= F(0) && (value < lower || value > old)) value = lower;
    return value;
}
}  // namespace

void DebugMenuAdjustFloat::valueAdjust(float multiplier, unsigned fast)
{
    // A step size given by pointer takes precedence and is read at each step, so changing it takes
    // effect immediately.
    const PxFloat32 step = m_pAdjustAmount ? *m_pAdjustAmount : m_adjustAmount;
    const PxFloat32 d = multiplier * step * (fast ? 10.0f : 1.0f);
    *m_pValue = StepClamped(*m_pValue, d, m_lowerLimit, m_upperLimit);
}

void DebugMenuAdjustFloat::valueText(char* buf, size_t size) { std::snprintf(buf, size, m_format, double(*m_pValue)); }

template <class T>
PxFloat32 DebugMenuAdjustFix<T>::Unit() const
{
    // Two to the power of the scale, the scale taken modulo 32: 12 gives 4096.
    return std::ldexp(1.0f, int(PxUint32(m_scale) % 32u));
}

// The real value in double precision: a single float cannot hold every
// 32-bit fixed value, and a step would round away its low bits.
template <class T>
void DebugMenuAdjustFix<T>::valueAdjust(float multiplier, unsigned fast)
{
    const double unit = Unit();
    const double old = double(*m_pValue) / unit;
    const double d = double(multiplier) * double(m_adjustAmount) * (fast ? 10.0 : 1.0);
    // Limits and step are real values, not raw ones. At scale 12, a stored 4096 is 1.0; a step of
    // 0.1 gives 1.1, times 4096 is 4505.6, stored as 4505. The clamp below keeps the conversion to
    // 64 bits defined, but narrowing to T does not saturate, so the limits must fit T at this
    // scale.
    const double value = StepClamped(old, d, double(m_lowerLimit), double(m_upperLimit));
    // Truncated toward zero, then stored in the variable's width.
    const double stored = std::clamp(std::trunc(unit * value), -9.2e18, 9.2e18);
    *m_pValue = T(PxSint64(stored));
}

template <class T>
void DebugMenuAdjustFix<T>::valueText(char* buf, size_t size)
{
    std::snprintf(buf, size, m_format, double(*m_pValue) / double(Unit()));
}

// The template's members are defined in this source file, so each width used elsewhere needs its
// instantiation here.
template class DebugMenuAdjustFix<PxSint32>;
template class DebugMenuAdjustFix<PxSint16>;
template class DebugMenuAdjustFix<PxSint8>;

// ---- [text] -----------------------------------------------------------------------

DebugMenuString::DebugMenuString(const char* name, char* buffer, PxSint32 size, const char* charSet)
    : DebugMenuItem(name), m_pString(buffer), m_pCharSet(charSet ? charSet : g_DebugMenuDefaultCharSet),
      m_charSetSize(PxSint32(std::strlen(charSet ? charSet : g_DebugMenuDefaultCharSet))), m_strLen(size),
      m_currentStrLen(buffer ? PxSint32(strnlen(buffer, size_t(std::max(size, 0)))) : 0)
{
}

// The buffer belongs to the caller and can change between frames, so length and cursor are derived
// again before use. An unterminated buffer of 8 counts as 7 characters, leaving room for the
// terminator; a null buffer counts as empty. The cursor may equal the length, which is the append
// position.
void DebugMenuString::SyncText()
{
    const PxSint32 last = std::max(m_strLen - 1, 0);   // the terminator's place
    m_currentStrLen = m_pString ? std::min(PxSint32(strnlen(m_pString, size_t(std::max(m_strLen, 0)))), last) : 0;
    m_cursorPos = std::clamp(m_cursorPos, 0, m_currentStrLen);
}

void DebugMenuString::itemsize(DebugMenuContext&, int* width, int* height)
{
    SyncText();
    m_width = NameWidth(m_name) + valueWidth() + 8;
    m_height = 16;
    *width = m_width;
    *height = m_height;
}

void DebugMenuString::itemdraw(DebugMenuContext& ctx, int x, int y)
{
    PrintColorScope scope;
    DebugMenuItem::itemdraw(ctx, x, y);
    const int vx = x + ctx.m_xpos + ctx.m_currentMenuWidth - valueWidth(), vy = y + ctx.m_ypos + 8;
    if (!ctx.m_fSelected) {
        ZtSetPrintColor(kWhite);
        ZtPrint(vx, vy, "%s", m_pString);
        return;
    }
    // Drawn before the letters so that they lie on top; it extends 2 pixels beyond the 8 x 16
    // character cell on each side.
    DrawRect(vx + 8 * m_cursorPos - 2, y + ctx.m_ypos - 2, 12, 20, kTextCursor);
    for (PxSint32 i = 0; i < m_currentStrLen; ++i) {
        ZtSetPrintColor(i == m_cursorPos ? kWhite : kHighlight);
        ZtPrint(vx + 8 * i, vy, "%c", m_pString[i]);
    }
}

PxBool DebugMenuString::select(DebugMenuContext&)
{
    if (m_for_closing) return 0;
    SyncText();
    m_repeatTimer = 10;
    m_fMouseCaptured = 1;
    return 1;
}

PxBool DebugMenuString::process(DebugMenuContext&)
{
    // Both edits return before the KeepsEntered test, so the row stays entered in that frame even
    // if decide is not held, and directions are not read.
    if (PadPress(kPadY)) {
        deleteLetter();
        return 1;
    }
    if (PadPress(kPadX)) {
        addLetter();
        return 1;
    }
    if (!KeepsEntered()) return 0;
    auto act = [this](const Directions& d) {
        if (d.up) {
            valueAdjust(1, 0);
        } else if (d.left) {
            valueAdjust(-1, 1);
        } else if (d.down) {
            valueAdjust(-1, 0);
        } else if (d.right) {
            valueAdjust(1, 1);
        }
    };
    // A new press acts at once. Holding it repeats on the 11th following frame and then every
    // third one; only a frame without any direction restores the long delay.
    const Directions pressed = PressedDirections(), held = HeldDirections();
    if (pressed.any()) {
        act(pressed);
    } else if (held.any()) {
        if (--m_repeatTimer < 0) {
            m_repeatTimer = 2;
            act(held);
        }
    } else {
        m_repeatTimer = 10;
    }
    if (const int dy = g_Mouse.GetPositionDY()) valueAdjust(-dy, 0);
    if (const int dz = g_Mouse.GetPositionDZ()) valueAdjust(dz, g_Mouse.On(PX_MOUSE_BUTTON_CENTER) ? 1u : 0u);
    return 1;
}

PxSint32 DebugMenuString::SetIndex(char c) const
{
    for (PxSint32 i = 0; i < m_charSetSize; ++i) {
        if (m_pCharSet[i] == c) return i;
    }
    // A character outside the set counts as the set's first one, so stepping it up by one gives
    // the second.
    return 0;
}

void DebugMenuString::valueAdjust(int m, unsigned move)
{
    // The buffer needs a place for the terminator, and an empty set would mean a division by zero
    // below.
    if (m_strLen < 1 || m_charSetSize < 1) return;
    SyncText();
    if (move) {
        m_cursorPos = std::clamp(m_cursorPos + m, 0, m_strLen - 1);
        // Moving past the end fills the gap with the set's first character. In a buffer of 8
        // holding "ab", moving from 2 to 5 writes places 2 to 4 and the terminator at 5.
        if (m_cursorPos > m_currentStrLen) {
            for (PxSint32 i = m_currentStrLen; i < m_cursorPos; ++i) m_pString[i] = m_pCharSet[0];
            m_pString[m_cursorPos] = '\0';
            m_currentStrLen = m_cursorPos;
        }
        return;
    }
    // At the append position a character is added first and then stepped: with the default set,
    // one step up after "ab" gives "ab!". A full buffer is left alone.
    if (m_cursorPos >= m_currentStrLen) {
        if (m == 0 || m_currentStrLen >= m_strLen - 1) return;
        m_pString[m_cursorPos] = m_pCharSet[0];
        m_currentStrLen = m_cursorPos + 1;
        m_pString[m_currentStrLen] = '\0';
    }
    const PxSint32 size = m_charSetSize;
    // The remainder can be negative, so the size is added and the remainder taken again: index 0
    // stepped by -1 in a set of 96 becomes 95.
    const PxSint32 index = ((SetIndex(m_pString[m_cursorPos]) + m) % size + size) % size;
    m_pString[m_cursorPos] = m_pCharSet[index];
}

void DebugMenuString::addLetter()
{
    SyncText();
    if (m_currentStrLen >= m_strLen - 1) return;
    if (m_cursorPos >= m_currentStrLen) {
        m_pString[m_currentStrLen] = m_pCharSet[0];
    } else {
        // Shifting leaves the letter under the cursor in place as well, so it is doubled: "abc"
        // with the cursor at 1 becomes "abbc". The cursor does not move.
        std::memmove(m_pString + m_cursorPos + 1, m_pString + m_cursorPos, size_t(m_currentStrLen - m_cursorPos));
    }
    ++m_currentStrLen;
    m_pString[m_currentStrLen] = '\0';
}

void DebugMenuString::deleteLetter()
{
    SyncText();
    if (m_currentStrLen <= 0) return;
    // With the cursor on a letter that letter goes: "abc" at 1 becomes "ac". At the append
    // position nothing is shifted, the last letter is cut off and the cursor follows the new end.
    if (m_cursorPos < m_currentStrLen) {
        std::memmove(m_pString + m_cursorPos, m_pString + m_cursorPos + 1, size_t(m_currentStrLen - m_cursorPos - 1));
    }
    --m_currentStrLen;
    m_pString[m_currentStrLen] = '\0';
    if (m_cursorPos > m_currentStrLen) m_cursorPos = m_currentStrLen;
}
