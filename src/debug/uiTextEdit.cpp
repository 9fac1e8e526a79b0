// The edit field and the slider with edit field.
// Sections: [editing state] [edit field] [slider with edit field]
#include "uiTextEdit.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// Lets a user edit one line of text in a scratch copy, and couples such a field with a slider.
// Gaining focus copies the stored string into the single shared editing state. Keys and mouse work
// on that state until a commit passes the text through setValue, which clamps, formats and
// notifies. As the state is shared, one field's focusOut must run before the next field's focusIn,
// or the old field would commit the new one's text. Cursor and scroll limits depend on StrLen and
// DispStrLen, so text changes must refresh these before the cursor moves right.
uiTextEditState g_uiTextEditState;

// ---- [editing state] -------------------------------------------------------------

namespace {

uiTextEditState& S() { return g_uiTextEditState; }

// Wipes text, lengths, cursor, selection and button state together, so a caller that goes on
// editing must refill EditString and the lengths.
void InitEdit() { S() = uiTextEditState{}; }

// CursorPos may equal DispStrLen, which puts the cursor behind the last shown character: five
// shown characters give the positions 0 to 5.
void CursorLimit()
{
    if (S().CursorPos < 0) S().CursorPos = 0;
    if (S().CursorPos > S().DispStrLen) S().CursorPos = S().DispStrLen;
}

// Keeps the view filled. With 12 characters of which 5 are shown, ScrollPos stays within 0 to 7.
// Both lengths must be current, since the upper bound comes from them.
void ScrollLimit()
{
    if (S().ScrollPos < 0) {
        S().ScrollPos = 0;
    } else if (S().ScrollPos > S().StrLen - S().DispStrLen) {
        S().ScrollPos = S().StrLen - S().DispStrLen;
    }
}

// Steps the cursor back, or scrolls once it stands at the left edge. The result is false only at
// the very start of the text, which keeps Backspace from deleting there.
bool MoveLeft()
{
    if (S().CursorPos - 1 < 0) {
        const uiSint32 old = S().ScrollPos;
        --S().ScrollPos;
        ScrollLimit();
        // ScrollLimit undoes the decrement when the view was already at 0, so the comparison tells
        // a real scroll from a blocked one.
        return S().ScrollPos < old;
    }
    --S().CursorPos;
    return true;
}

void MoveRight()
{
    // At the right edge the view moves instead of the cursor, and ScrollLimit stops it at the end
    // of the text.
    if (S().CursorPos + 1 > S().DispStrLen) {
        ++S().ScrollPos;
        ScrollLimit();
    } else {
        ++S().CursorPos;
    }
}

// The absolute cursor, kept inside the text whatever the view did.
size_t CursorIndex()
{
    const uiSint32 i = S().ScrollPos + S().CursorPos;
    const size_t len = std::strlen(S().EditString);
    return i < 0 ? 0 : std::min(size_t(i), len);
}

void InsertChar(char c)
{
    const size_t len = std::strlen(S().EditString);
    // One more character plus the terminator must still fit, so a text of 255 characters is left
    // as it is.
    if (len + 1 >= size_t(UI_TEXTEDIT_MAX)) return;
    const size_t at = CursorIndex();
    // The count len - at + 1 takes the terminator along. Inserting at 1 in "abc" moves three
    // bytes: b, c and the terminator.
    std::memmove(S().EditString + at + 1, S().EditString + at, len - at + 1);
    S().EditString[at] = c;
}

void DeleteChar()
{
    const size_t len = std::strlen(S().EditString);
    const uiSint32 i = S().ScrollPos + S().CursorPos;
    // With the cursor behind the last character there is nothing under it to remove.
    if (len == 0 || i < 0 || size_t(i) >= len) return;
    std::memmove(S().EditString + i, S().EditString + i + 1, len - size_t(i));
}

// SelectPos is the fixed end set by the mouse press and the current cursor is the other end.
// Ordering the two lets a drag go either way: anchor 6 and cursor 2 select [2, 6). Equal ends mean
// no selection.
void SetSelection()
{
    const uiSint32 p = S().ScrollPos + S().CursorPos;
    if (p != S().SelectPos) {
        S().SelectPosL = std::min(p, S().SelectPos);
        S().SelectPosR = std::max(p, S().SelectPos);
        S().SelectEnable = 1;
    } else {
        S().SelectEnable = 0;
    }
}

// Cuts [SelectPosL, SelectPosR) out of the text and leaves the cursor where the cut was made. The
// lengths in the state are still the old ones on return, so the caller has to run
// updateStringLength.
void DeleteSelection()
{
    // An anchor at the left end means that the cursor stands at the right end, so it first walks
    // back over the selected characters.
    if (S().SelectPos == S().SelectPosL)
        for (uiSint32 i = S().SelectPosR - S().SelectPosL; i > 0; --i) MoveLeft();
    const size_t len = std::strlen(S().EditString);
    // Both ends are clamped to the real text length, so the memmove below cannot read or write
    // beyond the string.
    const size_t l = std::min(size_t(std::max(S().SelectPosL, 0)), len);
    const size_t r = std::min(size_t(std::max(S().SelectPosR, 0)), len);
    if (l < r) std::memmove(S().EditString + l, S().EditString + r, len - r + 1);
    if (S().ScrollPos > 0) {
        // Pull the view back so that it stays filled; the absolute cursor stays.
        const uiSint32 newLen = uiSint32(std::strlen(S().EditString));
        // k counts the characters left from ScrollPos on. Cutting the last 3 of 10 characters with
        // ScrollPos 5 and 5 shown gives k = 2 and f = 3; ScrollPos drops to 2 and CursorPos rises
        // from 2 to 5, still absolute position 7.
        const uiSint32 k = newLen - S().ScrollPos;
        uiSint32 f = 0;
        if (k < 0) {
            f = S().DispStrLen;
        } else if (k < S().DispStrLen) {
            f = S().DispStrLen - k;
        }
        if (f > 0) {
            if (S().ScrollPos > f) {
                S().ScrollPos -= f;
                S().CursorPos += f;
            } else {
                // With less than f to give back, the view returns to the start and the cursor
                // takes over the whole scroll distance.
                S().CursorPos += S().ScrollPos;
                S().ScrollPos = 0;
            }
        }
    }
}

// Filters single characters only, not their order: "1-2" can be typed into a number field, and
// atof in setValue then reads just the leading 1.
bool Accepted(uiSint32 type, uiUint32 key)
{
    // Tested before the narrowing to char, as a key code such as 304 could otherwise turn into 48,
    // the digit 0.
    if (key > 127) return false;
    const char c = char(key);
    const bool digit = c >= '0' && c <= '9';
    switch (type) {
    case UI_TEXTEDIT_STRING:
        return digit || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || std::strchr(".-_:/\\", c) != nullptr;
    case UI_TEXTEDIT_FLOAT: return digit || c == '.' || c == '-';
    case UI_TEXTEDIT_INT: return digit || c == '-';
    case UI_TEXTEDIT_UFLOAT: return digit || c == '.';
    case UI_TEXTEDIT_UINT: return digit;
    default: return false;
    }
}

void Grey(uiFloat32 g) { glColor3f(g, g, g); }

}  // namespace

// ---- [edit field] ----------------------------------------------------------------

uiCTextEdit::~uiCTextEdit()
{
    // A field destroyed while being edited must not leave its text and cursor behind in the shared
    // state.
    if (m_editEnable) InitEdit();
    uiCObjectArray::dispose(&m_objectArray);
}

uiError uiCTextEdit::create(uiCTextEdit* e, const char* name, uiSint32 type, uiFloat32 min, uiFloat32 max)
{
    // The unsigned cast makes a negative type a huge number, so one comparison rejects both sides
    // of the range.
    if (!e || uiUint32(type) > 4) return 1;
    // Whole-number fields need whole bounds, because setValue clamps first and truncates
    // afterwards. A range of -1.5 to 2.7 becomes -1 to 2.
    if (type == UI_TEXTEDIT_INT || type == UI_TEXTEDIT_UINT) min = std::trunc(min), max = std::trunc(max);
    if (type == UI_TEXTEDIT_UINT || type == UI_TEXTEDIT_UFLOAT) {
        if (min < 0) min = 0;
        if (max < 0) max = 0;
    }
    // Checked after the bounds were adjusted; a UINT range of -5 to -1 has become 0 to 0 by now
    // and passes. Text fields ignore the range.
    if (type != UI_TEXTEDIT_STRING && min > max) return 1;
    if (e->createObjectName(name) != 0 || e->m_polygon.setUnitSquare() != 0) return 1;
    e->m_objectArray = uiCObjectArray::create(0);
    if (!e->m_objectArray) return 1;
    e->m_type = type;
    e->m_min = min;
    e->m_max = max;
    // setValue prints into m_string, and snprintf must not read from the buffer it writes, so the
    // default text is passed as a copy. It turns into "1" for an INT field from 0 to 10 and
    // "2.000000" for a FLOAT field from 2 to 5.
    char initial[UI_TEXTEDIT_MAX];
    std::memcpy(initial, e->m_string, sizeof initial);
    e->setValue(initial, 0);
    return 0;
}

uiCTextEdit* uiCTextEdit::create(const char* name, uiSint32 type, uiFloat32 min, uiFloat32 max)
{
    uiCTextEdit* e = new (std::nothrow) uiCTextEdit;
    if (e && create(e, name, type, min, max) != 0) uiDispose(&e);
    return e;
}

// All changes of the stored string pass through here. Number fields parse with atof, so null,
// empty or non-numeric text counts as 0 and is then clamped: with a range of 2 to 5 it becomes 2.
void uiCTextEdit::setValue(const char* v, uiUint32 notify)
{
    if (!v) v = "";
    if (m_type == UI_TEXTEDIT_STRING) {
        // Longer texts keep their first 255 characters.
        std::snprintf(m_string, sizeof m_string, "%s", v);
    } else {
        uiFloat32 x = uiFloat32(std::atof(v));
        if (x != x) x = m_min;   // no number to clamp
        if (m_min > x) {
            x = m_min;
        } else if (x > m_max) {
            x = m_max;
        }
        if (m_type == UI_TEXTEDIT_FLOAT || m_type == UI_TEXTEDIT_UFLOAT) {
            // A float above 2147483647 does not fit an int, and converting it would be undefined;
            // such values take the "%.0f" branch, where 3000000000 prints in full.
            std::snprintf(m_string, sizeof m_string, "%.6f", double(x));
        } else if (std::fabs(x) < 2147483647.0f) {
            std::snprintf(m_string, sizeof m_string, "%d", int(x));
        } else {
            std::snprintf(m_string, sizeof m_string, "%.0f", double(std::trunc(x)));
        }
    }
    if (notify == 1) callback();
    // Runs after the callback, so if a listener set another value, the editing copy picks up that
    // final string. The reset also puts the cursor back to the start and drops the selection.
    if (m_editEnable) {
        InitEdit();
        std::memcpy(S().EditString, m_string, sizeof m_string);
        updateStringLength(S().EditString);
    }
}

void uiCTextEdit::setValue(uiSint32 v)
{
    char s[32];
    std::snprintf(s, sizeof s, "%d", int(v));
    setValue(s);
}

void uiCTextEdit::setValue(uiFloat32 v)
{
    char s[64];
    std::snprintf(s, sizeof s, "%.6f", double(v));
    setValue(s);
}

void uiCTextEdit::getValue(char* out) const { std::memcpy(out, m_string, sizeof m_string); }
// Reads the committed string, not the text being typed. atol stops at the decimal point, so
// "2.500000" gives 2.
void uiCTextEdit::getValue(uiSint32& v) const { v = uiSint32(std::atol(m_string)); }
void uiCTextEdit::getValue(uiFloat32& v) const { v = uiFloat32(std::atof(m_string)); }

void uiCTextEdit::setWidth(uiSint32 w)
{
    m_width = w < 10 ? 10 : w;
    if (m_editEnable) updateStringLength(S().EditString);
}

// A character takes 10 pixels and 7 are kept for the border, so the default width of 57 shows (57
// - 7) / 10 = 5 characters.
void uiCTextEdit::updateStringLength(const char* text)
{
    S().StrLen = uiSint32(std::strlen(text));
    S().DispStrLen = std::min(S().StrLen, (m_width - 7) / 10);
}

void uiCTextEdit::callback() { uiNotifyListeners(m_objectArray, this); }

void uiCTextEdit::update(uiCObject* sender)
{
    if (!sender) return;
    if (sender == this && m_editEnable) {
        char text[UI_TEXTEDIT_MAX];
        std::memcpy(text, S().EditString, sizeof text);
        // Notifies even if the text did not change, and the field stays in editing mode.
        setValue(text, 1);
    } else if (sender->getObjectType() == UI_TYPE_SLIDER) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6f", double(static_cast<uiCSlider*>(sender)->getValue()));
        // Passing 0 breaks the circle between a linked field and slider: each takes over the
        // other's value without announcing it again.
        setValue(text, 0);
    }
}

void uiCTextEdit::focusIn()
{
    InitEdit();
    std::memcpy(S().EditString, m_string, sizeof m_string);
    m_editEnable = 1;
    updateStringLength(S().EditString);
}

void uiCTextEdit::focusOut()
{
    // Must come before m_editEnable is cleared, because update commits only while the field is
    // being edited.
    update(this);
    m_editEnable = 0;
    InitEdit();
}

void uiCTextEdit::mouse(uiSint32 button, uiSint32 state, uiSint32 x, uiSint32)
{
    if (button != UI_BUTTON_LEFT || !m_editEnable) return;
    if (state == UI_STATE_DOWN) {
        // Turns pixels into a character cell, so a click 34 pixels from the left edge gives 3.
        // CursorLimit then handles clicks behind the text.
        S().CursorPos = (x - m_position.x) / 10;
        CursorLimit();
        // The anchor is an absolute index, so it stays on its character when a drag scrolls the
        // view.
        S().SelectPos = S().ScrollPos + S().CursorPos;
        S().SelectEnable = 0;
    } else {
        SetSelection();
    }
    S().LeftButton = state;
}

void uiCTextEdit::motion(uiSint32 x, uiSint32)
{
    if (!m_editEnable || S().LeftButton != 1) return;
    S().CursorPos = (x - m_position.x) / 10;
    // Uses the cursor before it is clamped, since the overshoot is the scroll distance. A drag 20
    // pixels left of the field gives -2 and moves ScrollPos from 4 to 2.
    if (S().CursorPos < 0) {
        S().ScrollPos += S().CursorPos;
    } else if (S().CursorPos > S().DispStrLen) {
        S().ScrollPos += S().CursorPos - S().DispStrLen;
    }
    CursorLimit();
    ScrollLimit();
    SetSelection();
}

void uiCTextEdit::keyboard(uiUint32 key)
{
    if (!m_editEnable) return;
    switch (key) {
    case UI_KEY_DELETE:
    case UI_KEY_BACKSPACE:
        if (S().SelectEnable) {
            DeleteSelection();
            // Backspace is a step left followed by Delete. At the start of the text MoveLeft
            // returns false and nothing is removed.
            S().SelectEnable = 0;
        } else if (key == UI_KEY_DELETE || MoveLeft()) {
            DeleteChar();
        }
        updateStringLength(S().EditString);
        return;
    case UI_KEY_ENTER: update(this); return;
    case UI_KEY_LEFT:
        MoveLeft();
        S().SelectEnable = 0;
        return;
    case UI_KEY_RIGHT:
        MoveRight();
        S().SelectEnable = 0;
        return;
    default: break;
    }
    if (!Accepted(m_type, key) || std::strlen(S().EditString) > 254) return;
    if (S().SelectEnable) {
        DeleteSelection();
        // DeleteSelection leaves the old lengths behind, and the insertion should start from
        // current ones.
        updateStringLength(S().EditString);
    }
    InsertChar(char(key));
    // Has to precede MoveRight. In an empty field DispStrLen is 0, and without the refresh the
    // cursor would stay in front of the first character typed.
    updateStringLength(S().EditString);
    MoveRight();
    S().SelectEnable = 0;
}

// Expects draw to have moved the origin to the field's corner. While editing it shows the window
// that starts at ScrollPos, otherwise the beginning of the committed string.
void uiCTextEdit::printString()
{
    char shown[UI_TEXTEDIT_MAX];
    if (m_editEnable) {
        updateStringLength(S().EditString);
        const size_t from = std::min(size_t(std::max(S().ScrollPos, 0)), std::strlen(S().EditString));
        std::snprintf(shown, sizeof shown, "%.*s", int(std::max(S().DispStrLen, 0)), S().EditString + from);
    } else {
        std::snprintf(shown, sizeof shown, "%.*s", int(std::max((m_width - 7) / 10, 0)), m_string);
    }
    uiCFont::setPosition(4, 4);
    uiCFont::drawString(shown);
}

void uiCTextEdit::draw()
{
    const bool active = m_activeEnable == 1, editing = m_editEnable != 0;
    // Frame brightness: 0.4 when inactive, 1.0 while editing, 0.3 when idle.
    const uiFloat32 a = !active ? 0.4f : editing ? 1.0f : 0.3f;
    const uiFloat32 b = !active ? 0.6f : 0.8f;
    const uiFloat32 x = uiFloat32(m_position.x), y = uiFloat32(m_position.y);
    glLoadIdentity();
    glTranslatef(x, y, 0.0f);
    glScalef(uiFloat32(m_width), uiFloat32(m_height), 1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(1.0f);
    Grey(a);
    uiDrawPolygon(&m_polygon);
    if (editing && S().SelectEnable) {
        // Converts the selection from text to view cells and clips it. With ScrollPos 2 and 5
        // cells shown, [1, 5) becomes cells 0 to 3, a box 31 pixels wide.
        const uiSint32 l = std::max(S().SelectPosL - S().ScrollPos, 0);
        const uiSint32 r = std::min(S().SelectPosR - S().ScrollPos, S().DispStrLen);
        glLoadIdentity();
        glTranslatef(x + 2 + 10.0f * uiFloat32(l), y + 2, 0.0f);
        glScalef(10.0f * uiFloat32(r - l) + 1, uiFloat32(m_height - 4), 1.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        Grey(0.0f);
        uiDrawPolygon(&m_polygon);
        // Saves the transform of the selection box, which the inverting pass needs again after the
        // text was drawn with its own.
        glPushMatrix();
        Grey(b);
        glLoadIdentity();
        glTranslatef(x, y, 0.0f);
        printString();
        glPopMatrix();
        // White through one-minus-destination inverts what lies under the box.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
        Grey(1.0f);
        uiDrawPolygon(&m_polygon);
        glDisable(GL_BLEND);
    } else {
        glLoadIdentity();
        glTranslatef(x, y, 0.0f);
        Grey(b);
        printString();
    }
    if (active && editing) {
        // The offset of 4 matches the text start in printString, so the line falls between two
        // character cells.
        const uiFloat32 cx = 10.0f * uiFloat32(S().CursorPos) + 4;
        glLoadIdentity();
        glTranslatef(x, y, 0.0f);
        Grey(1.0f);
        glBegin(GL_LINES);
        glVertex2f(cx, 3), glVertex2f(cx, 17);
        glEnd();
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

uiCObject* uiCTextEdit::collision(uiVector2f& p)
{
    return uiBoxCollision(m_polygon, m_position, m_width, m_height, p) ? this : nullptr;
}

// ---- [slider with edit field] ----------------------------------------------------

uiCSliderEdit::~uiCSliderEdit()
{
    uiDispose(&m_textEdit);
    uiDispose(&m_slider);
    uiCObjectArray::dispose(&m_objectArray);
}

// On failure the parts made so far stay in se, and the caller disposes of it. The comparison also
// refuses NaN bounds, which min >= max would let through.
uiError uiCSliderEdit::create(uiCSliderEdit* se, const char* name, uiFloat32 min, uiFloat32 max)
{
    if (!se || !name || !(min < max) || se->createObjectName(name) != 0) return 1;
    se->m_objectArray = uiCObjectArray::create(0);
    se->m_textEdit = uiCTextEdit::create((std::string(name) + "TextEdit").c_str(), UI_TEXTEDIT_FLOAT, min, max);
    se->m_slider = uiCSlider::create((std::string(name) + "Slider").c_str(), min, max);
    if (!se->m_objectArray || !se->m_textEdit || !se->m_slider) return 1;
    se->m_slider->setHeight(se->m_textEdit->getHeight());
    // The partner is registered ahead of this object on both sides. If listeners are told in that
    // order, getValue, which reads the slider, is already up to date when this object passes the
    // news on.
    if (se->m_textEdit->addObject(se->m_slider) || se->m_textEdit->addObject(se) || se->m_slider->addObject(se->m_textEdit) ||
        se->m_slider->addObject(se))
        return 1;
    se->setPosition(0, 0);
    // The two parts start with different defaults; this brings both to 0, or to the nearest bound
    // if 0 lies outside the range.
    se->setValue(0.0f, 0);
    return 0;
}

uiCSliderEdit* uiCSliderEdit::create(const char* name, uiFloat32 min, uiFloat32 max)
{
    uiCSliderEdit* se = new (std::nothrow) uiCSliderEdit;
    if (se && create(se, name, min, max) != 0) uiDispose(&se);
    return se;
}

void uiCSliderEdit::setActiveEnable(uiUint32 e)
{
    m_textEdit->setActiveEnable(e);
    m_slider->setActiveEnable(e);
    uiCObject::setActiveEnable(e);
}

// The slider sits 4 pixels right of the edit field, so with the default width of 57 it starts at x
// + 61.
void uiCSliderEdit::setPosition(uiSint32 x, uiSint32 y)
{
    m_position = {x, y};
    m_textEdit->setPosition(x, y);
    m_slider->setPosition(x + m_textEdit->getWidth() + 4, y);
}

void uiCSliderEdit::setTextWidth(uiSint32 w)
{
    m_textEdit->setWidth(w);
    // Asks for the width again instead of using w, because setWidth raises small values to 10.
    m_slider->setPosition(m_position.x + m_textEdit->getWidth() + 4, m_position.y);
}

void uiCSliderEdit::setSliderWidth(uiSint32 w) { m_slider->setWidth(w); }

// Only the text field is set directly. Its notification makes the slider read the formatted,
// clamped text back, so both hold the same six-decimal value.
void uiCSliderEdit::setValue(uiFloat32 v, uiUint32 notify)
{
    m_textEdit->setValue(v);
    if (notify == 1) callback();
}

void uiCSliderEdit::callback() { uiNotifyListeners(m_objectArray, this); }
void uiCSliderEdit::update(uiCObject*) { callback(); }

void uiCSliderEdit::draw()
{
    m_textEdit->draw();
    m_slider->draw();
}

uiCObject* uiCSliderEdit::collision(uiVector2f& p)
{
    // The field is asked first and the slider only on a miss; null means that neither was hit.
    if (uiCObject* hit = m_textEdit->collision(p)) return hit;
    return m_slider->collision(p);
}
