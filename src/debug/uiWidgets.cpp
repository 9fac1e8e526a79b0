// The toolkit's label, buttons, check box and slider.
#include "uiWidgets.h"

#include "uiTextEdit.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {
// Draws a label, buttons, a check box and a slider with OpenGL and turns mouse input into their
// values. The interactive ones share a pattern: create builds the object and its listener array,
// collision tests the box that draw paints, mouse updates the state, and callback tells the
// listeners. Create has to succeed before anything else is called, since it sets up the polygon
// and the array. Strings are owned copies allocated with new[], so they are released with
// delete[].
char* CopyText(const char* text)
{
    const size_t n = std::strlen(text) + 1;
    char* s = new (std::nothrow) char[n];
    if (s) std::memcpy(s, text, n);
    return s;
}

void Grey(uiFloat32 g) { glColor3f(g, g, g); }
}  // namespace

// Places the polygon with the same translation and scale as the draw methods, so the hit area
// follows the picture. For a unit square at (20, 10) sized 57 by 22 that is 20 to 77 across and 10
// to 32 up.
uiBoolean uiBoxCollision(const uiCPolygon2D& poly, uiVector2i pos, uiSint32 w, uiSint32 h, const uiVector2f& p)
{
    uiCMatrix m;
    m.translate(uiFloat32(pos.x), uiFloat32(pos.y), 0.0f);
    m.scale(uiFloat32(w), uiFloat32(h), 1.0f);
    return uiCollision(&m, p, &poly);
}

// ---- [label] ---------------------------------------------------------------------

uiCText::~uiCText() { delete[] m_string; }

uiCText* uiCText::create(const char* name)
{
    uiCText* t = new (std::nothrow) uiCText;
    if (!t) return nullptr;
    if (t->createObjectName(name) != 0) {
        uiDispose(&t);
        return nullptr;
    }
    t->setValue("text");
    return t;
}

// The old string is freed before the new one is copied, so text must not point into m_string.
// Null, empty text or a failed allocation leaves null, which draw skips and getWidth reports as 0.
void uiCText::setValue(const char* text)
{
    delete[] m_string;
    m_string = text && *text ? CopyText(text) : nullptr;
}

uiSint32 uiCText::getWidth() const { return m_string ? 10 * uiSint32(std::strlen(m_string)) : 0; }

void uiCText::draw()
{
    if (!m_string) return;
    if (m_activeEnable == 1) {
        uiCFont::setColor(m_color.r, m_color.g, m_color.b, 1.0f);
    } else {
        uiCFont::setColor(0.6f, 0.6f, 0.6f, 1.0f);
    }
    uiCFont::drawStringWithBack(m_string, m_position.x, m_position.y);
}

// ---- [button] --------------------------------------------------------------------

uiCButton::~uiCButton()
{
    delete[] m_string;
    uiCObjectArray::dispose(&m_objectArray);
}

// Fills an existing object, which lets uiCButtonCallback reuse it for its own type. On failure it
// frees nothing; the caller disposes of the half-built button.
uiError uiCButton::create(uiCButton* b, const char* name)
{
    if (!b || b->createObjectName(name) != 0) return 1;
    if (b->setString("Button") != 0 || b->m_polygon.setUnitSquare() != 0) return 1;
    b->m_objectArray = uiCObjectArray::create(0);
    return b->m_objectArray ? 0 : 1;
}

uiCButton* uiCButton::create(const char* name)
{
    uiCButton* b = new (std::nothrow) uiCButton;
    if (b && create(b, name) != 0) uiDispose(&b);
    return b;
}

uiError uiCButton::setString(const char* label)
{
    // Copying before the delete keeps the old label if memory runs out. Null becomes an empty
    // label, so success always leaves a valid string.
    char* s = CopyText(label ? label : "");
    if (!s) return 1;
    delete[] m_string;
    m_string = s;
    return 0;
}

// Cuts the label to what fits at 10 pixels a character with 8 kept as margin: a width of 100
// leaves room for 9. The limit of 255 leaves space for the terminator in the caller's buffer.
void uiCButton::getDispString(char* out)
{
    // out holds at least 256 characters.
    const uiSint32 n = std::max<uiSint32>(0, std::min<uiSint32>((m_width - 8) / 10, 255));
    const char* s = m_string ? m_string : "";
    size_t len = std::strlen(s);
    if (len > size_t(n)) len = size_t(n);
    if (len > 255) len = 255;
    std::memcpy(out, s, len);
    out[len] = '\0';
}

void uiCButton::printString()
{
    // Buttons lower than 20 pixels have no room for the text and stay blank.
    if (m_height - 8 < 12) return;
    char s[256];
    getDispString(s);
    const uiSint32 len = uiSint32(std::strlen(s));
    // Centres the text: "Button" on a button of 100 by 24 starts at x = 50 - 30 = 20 and y = 12 -
    // 6 = 6.
    uiSint32 y = m_height / 2 - 6, x = m_width / 2 - (10 * len) / 2;
    // While held down, the label turns dark and shifts by one pixel each way, so that the button
    // looks pressed.
    if (m_leftButton) {
        Grey(0.2f);
        x += 1, y -= 1;
    } else {
        Grey(m_activeEnable == 1 ? 0.8f : 0.6f);
    }
    uiCFont::setPosition(x, y);
    uiCFont::drawString(s);
}

void uiCButton::draw()
{
    glLoadIdentity();
    glTranslatef(uiFloat32(m_position.x), uiFloat32(m_position.y), 0.0f);
    // Only the face needs the scale. Popping it keeps the translation, so the border and the label
    // are drawn in pixels from the button's corner.
    glPushMatrix();
    glScalef(uiFloat32(m_width), uiFloat32(m_height), 1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    Grey(0.5f);
    uiDrawPolygon(&m_polygon);
    glPopMatrix();
    uiDrawLine(m_width, m_height, m_leftButton, m_activeEnable);
    printString();
}

// m_leftButton is stored before callback runs, so whoever is told can tell a press from a release.
void uiCButton::mouse(uiSint32 button, uiSint32 state, uiSint32, uiSint32)
{
    if (button == UI_BUTTON_LEFT) m_leftButton = state ? 1 : 0;
    callback();
}

void uiCButton::callback() { uiNotifyListeners(m_objectArray, this); }

uiCObject* uiCButton::collision(uiVector2f& p)
{
    return uiBoxCollision(m_polygon, m_position, m_width, m_height, p) ? this : nullptr;
}

uiCButtonCallback* uiCButtonCallback::create(const char* name)
{
    uiCButtonCallback* b = new (std::nothrow) uiCButtonCallback;
    if (b && uiCButton::create(b, name) != 0) uiDispose(&b);
    return b;
}

// Fires once the left button is up, as mouse has cleared m_leftButton by then. It replaces the
// inherited version, so objects in m_objectArray are not notified.
void uiCButtonCallback::callback()
{
    // The function may dispose this button: nothing touches it afterwards.
    if (m_leftButton == 0 && m_pFunc) m_pFunc(m_pData);
}

// ---- [check box] -----------------------------------------------------------------

uiCCheckButton::~uiCCheckButton()
{
    uiDispose(&m_text);
    uiCObjectArray::dispose(&m_objectArray);
}

uiError uiCCheckButton::create(uiCCheckButton* c, const char* name)
{
    // The name is checked here because building a std::string from null is undefined. A box called
    // "Loop" gets a label object called "LoopText".
    if (!c || !name || c->createObjectName(name) != 0) return 1;
    const std::string label = std::string(name) + "Text";
    c->m_text = uiCText::create(label.c_str());
    if (!c->m_text || c->m_polygon.setUnitSquare() != 0) return 1;
    c->m_text->setValue("check button");
    c->m_objectArray = uiCObjectArray::create(0);
    if (!c->m_objectArray) return 1;
    // Comes after the label exists, since setPosition also places the label.
    c->setPosition(0, 0);
    return 0;
}

uiCCheckButton* uiCCheckButton::create(const char* name)
{
    uiCCheckButton* c = new (std::nothrow) uiCCheckButton;
    if (c && create(c, name) != 0) uiDispose(&c);
    return c;
}

void uiCCheckButton::setPosition(uiSint32 x, uiSint32 y)
{
    m_position = {x, y};
    // The box is 16 pixels wide, which leaves a gap of 6 before the label.
    if (m_text) m_text->setPosition(x + 22, y);
}

void uiCCheckButton::setColor(uiFloat32 r, uiFloat32 g, uiFloat32 b)
{
    if (m_text) m_text->setColor(r, g, b);
}

void uiCCheckButton::setString(const char* text)
{
    if (m_text) m_text->setValue(text);
}

void uiCCheckButton::setValue(uiUint32 v, uiUint32 notify)
{
    // Reduced to 0 or 1 because draw and mouse compare with 1; a value of 7 is stored as 1.
    m_value = v ? 1 : 0;
    if (notify == 1) callback();
}

void uiCCheckButton::callback() { uiNotifyListeners(m_objectArray, this); }

void uiCCheckButton::draw()
{
    if (m_text) m_text->draw();
    glLoadIdentity();
    glTranslatef(uiFloat32(m_position.x), uiFloat32(m_position.y), 0.0f);
    glScalef(16.0f, 16.0f, 1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(1.0f);
    Grey(0.8f);
    uiDrawPolygon(&m_polygon);
    if (m_value == 1) {
        // The cross runs from corner to corner in unit coordinates, and the scale of 16 set above
        // stretches it to the box.
        glBegin(GL_LINES);
        glVertex2f(0, 0), glVertex2f(1, 1);
        glVertex2f(1, 0), glVertex2f(0, 1);
        glEnd();
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void uiCCheckButton::mouse(uiSint32 button, uiSint32 state, uiSint32, uiSint32)
{
    // Toggles on the press only, so the release that follows does not switch the box back.
    if (button == UI_BUTTON_LEFT && state == UI_STATE_DOWN) setValue(m_value != 1 ? 1 : 0);
}

uiCObject* uiCCheckButton::collision(uiVector2f& p)
{
    // Covers the 16 by 16 box that draw paints; a click on the label does not count.
    return uiBoxCollision(m_polygon, m_position, 16, 16, p) ? this : nullptr;
}

// ---- [slider] --------------------------------------------------------------------

uiCSlider::~uiCSlider() { uiCObjectArray::dispose(&m_objectArray); }

uiCSlider* uiCSlider::create(const char* name, uiFloat32 min, uiFloat32 max)
{
    // Written as a negation so that NaN bounds fail as well as equal ones. A real range is needed
    // because draw divides by m_max - m_min.
    if (!(min < max)) return nullptr;
    uiCSlider* s = new (std::nothrow) uiCSlider;
    if (!s) return nullptr;
    s->m_objectArray = uiCObjectArray::create(0);
    if (!s->m_objectArray || s->createObjectName(name) != 0 || s->m_polygon.setUnitSquare() != 0) {
        uiDispose(&s);
        return nullptr;
    }
    s->m_min = min;
    s->m_max = max;
    // The bounds must be in place first, as setValue clamps to them: a range of 2 to 5 starts at
    // 2, not 0.5.
    s->setValue(0.5f, 0);
    return s;
}

uiFloat32 uiCSlider::limit(uiFloat32 v) const
{
    if (m_min > v) return m_min;
    if (v > m_max) return m_max;
    return v != v ? m_min : v;   // NaN, which no comparison catches, becomes the minimum
}

void uiCSlider::setValue(uiFloat32 v, uiUint32 notify)
{
    m_value = limit(v);
    if (notify == 1) callback();
}

// Text that is not a number reads as 0 and is then clamped like other values.
void uiCSlider::setValue(const char* text) { setValue(uiFloat32(std::atof(text ? text : ""))); }

void uiCSlider::callback() { uiNotifyListeners(m_objectArray, this); }

// Takes over the number of an edit field. The type test is what makes the cast valid, and the
// silent setValue keeps the two from notifying each other in a circle.
void uiCSlider::update(uiCObject* sender)
{
    if (!sender || sender->getObjectType() != UI_TYPE_TEXTEDIT) return;
    uiFloat32 v = 0;
    static_cast<uiCTextEdit*>(sender)->getValue(v);
    setValue(v, 0);
}

void uiCSlider::mouse(uiSint32 button, uiSint32 state, uiSint32 x, uiSint32 y)
{
    if (button != UI_BUTTON_LEFT) return;
    m_leftButton = state ? 1 : 0;
    // A press moves the value to the pointer at once. On release m_leftButton is already 0, so
    // motion returns and the value stays.
    motion(x, y);
}

void uiCSlider::motion(uiSint32 x, uiSint32)
{
    if (!m_leftButton) return;
    const uiSint32 W = m_width - 6;
    // The track is inset by 3 pixels on both sides. At position 20 and width 106, x = 48 gives (48
    // - 23) / 100 = 0.25, which is 2 in a range of 0 to 8. Without a track the value falls to the
    // minimum.
    uiFloat32 t = W > 0 ? uiFloat32(x - (m_position.x + 3)) / uiFloat32(W) : 0.0f;
    // Dragging beyond either end holds the value at that bound.
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    setValue(m_min + (m_max - m_min) * t);
}

void uiCSlider::draw()
{
    const uiFloat32 frame = m_activeEnable == 1 ? (m_focusEnable ? 1.0f : 0.3f) : 0.4f;
    const uiFloat32 bar = m_activeEnable == 1 ? 0.8f : 0.6f;
    glLoadIdentity();
    glTranslatef(uiFloat32(m_position.x), uiFloat32(m_position.y), 0.0f);
    glScalef(uiFloat32(m_width), uiFloat32(m_height), 1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(1.0f);
    Grey(frame);
    uiDrawPolygon(&m_polygon);
    const uiSint32 W = m_width - 6, H = m_height - 6;
    // At 6 pixels or less in either direction nothing is left inside the frame for the bar.
    if (W > 0 && H > 0) {
        glLoadIdentity();
        glTranslatef(uiFloat32(m_position.x + 3), uiFloat32(m_position.y + 3), 0.0f);
        // The inverse of the mapping in motion, so the bar ends under the pointer: value 2 in a
        // range of 0 to 8 fills 25 of 100 pixels.
        glScalef(uiFloat32(W) * (m_value - m_min) / (m_max - m_min), uiFloat32(H), 1.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        Grey(bar);
        uiDrawPolygon(&m_polygon);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

uiCObject* uiCSlider::collision(uiVector2f& p)
{
    return uiBoxCollision(m_polygon, m_position, m_width, m_height, p) ? this : nullptr;
}
