// The colour editor and the HLS/HSV conversions.
#include "uiColorSlider.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <new>

// ---- [conversions] ---------------------------------------------------------------

namespace {
// The else-ifs are enough because max and min start equal to r: a g above max cannot also be below
// min, and the same holds for b afterwards.
void MaxMin(uiFloat32 r, uiFloat32 g, uiFloat32 b, uiFloat32& max, uiFloat32& min)
{
    max = min = r;
    if (g > max) {
        max = g;
    } else if (g < min) {
        min = g;
    }
    if (b > max) {
        max = b;
    } else if (b < min) {
        min = b;
    }
}

// The hue of a colour whose max and min differ.
uiFloat32 Hue(uiFloat32 r, uiFloat32 g, uiFloat32 b, uiFloat32 max, uiFloat32 min)
{
    // The caller must rule out max == min first, or d is 0. Both callers return early for greys.
    const uiFloat32 d = max - min;
    uiFloat32 h = 0;
    // The exact comparison works because max is a copy of one of the channels. Each branch gives
    // sixths of a turn from its own primary: red at 0, green at 2, blue at 4.
    if (r == max) {
        h = (g - b) / d;
    } else if (g == max) {
        h = 2 + (b - r) / d;
    } else if (b == max) {
        h = 4 + (r - g) / d;
    }
    h *= 60;
    // Only the red branch goes negative, when b exceeds g: (1, 0, 0.5) gives -0.5, so -30, which
    // becomes 330.
    if (h < 0) h += 360;
    return h;
}
}  // namespace

void RGB2HLS(uiFloat32 r, uiFloat32 g, uiFloat32 b, uiFloat32& h, uiFloat32& l, uiFloat32& s)
{
    uiFloat32 max, min;
    MaxMin(r, g, b, max, min);
    l = (max + min) / 2;
    // A grey has no hue, and both divisions below would be by max - min or by sums that reach 0
    // for black and white. Hue is set to 0 by convention here.
    if (max == min) {
        s = 0;
        h = 0;
        return;
    }
    // The divisor is the largest spread possible at this lightness, so s stays in 0..1. For (1,
    // 0.5, 0.5), l is 0.75 and s is 0.5 / (2 - 1.5) = 1.
    s = l <= 0.5f ? (max - min) / (max + min) : (max - min) / (2 - max - min);
    h = Hue(r, g, b, max, min);
}

void RGB2HSV(uiFloat32 r, uiFloat32 g, uiFloat32 b, uiFloat32& h, uiFloat32& s, uiFloat32& v)
{
    uiFloat32 max, min;
    MaxMin(r, g, b, max, min);
    v = max;
    // Black would divide by 0, so it takes s = 0. Greys get 0 from the division, and both leave
    // before Hue() needs a spread.
    s = max != 0 ? (max - min) / max : 0;
    if (s == 0) {
        h = 0;
        return;
    }
    h = Hue(r, g, b, max, min);
}

// One channel of HLS2RGB() as a function of hue: it climbs from n1 to n2 over 0..60, holds n2 to
// 180, falls back by 240 and rests at n1.
uiFloat32 HLS2RGBGetValue(uiFloat32 n1, uiFloat32 n2, uiFloat32 hue)
{
    // One turn of correction covers the caller's h + 120 and h - 120 for h in 0..360. Exactly 360
    // is not wrapped but ends at n1, the same value as hue 0.
    if (hue > 360) {
        hue -= 360;
    } else if (hue < 0) {
        hue += 360;
    }
    if (hue < 60) return n1 + (n2 - n1) * hue / 60;
    if (hue < 180) return n2;
    if (hue < 240) return n1 + (n2 - n1) * (240 - hue) / 60;
    return n1;
}

void HLS2RGB(uiFloat32 h, uiFloat32 l, uiFloat32 s, uiFloat32& r, uiFloat32& g, uiFloat32& b)
{
    // m2 is the highest channel and m1 the lowest, with l as their mean. Pure red, h 0, l 0.5, s
    // 1, gives m2 = 1 and m1 = 0; the three lookups at 120, 0 and 240 then return 1, 0, 0.
    const uiFloat32 m2 = l <= 0.5f ? l * (1 + s) : l + s - l * s;
    const uiFloat32 m1 = 2 * l - m2;
    if (s == 0) {
        r = g = b = l;
        return;
    }
    r = HLS2RGBGetValue(m1, m2, h + 120);
    g = HLS2RGBGetValue(m1, m2, h);
    b = HLS2RGBGetValue(m1, m2, h - 120);
}

void HSV2RGB(uiFloat32 h, uiFloat32 s, uiFloat32 v, uiFloat32& r, uiFloat32& g, uiFloat32& b)
{
    if (s == 0) {
        r = g = b = v;
        return;
    }
    // 360 is the same red as 0; unchanged, it would give hh = 6 and be refused by the range test
    // below.
    if (h == 360) h = 0;
    const uiFloat32 hh = h / 60;
    if (!(hh >= 0 && hh < 6)) return;   // no sector: the colour stays (also for NaN)
    // i is the sixth of the colour circle and f the position inside it. p is the lowest channel, q
    // falls and t rises across the sector. For h 90, s 1, v 1: hh = 1.5, i = 1, f = 0.5, q = 0.5,
    // so the colour is (0.5, 1, 0).
    const int i = int(std::floor(hh));
    const uiFloat32 f = hh - uiFloat32(i);
    const uiFloat32 p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: break;
    }
}

// ---- [colour slider] -------------------------------------------------------------

namespace {
// These letters go into the child object names and stay the same in every mode; the visible labels
// come from kLabels, indexed by mode and then row.
const char* const kLetter[4] = {"R", "G", "B", "A"};
const char* const kLabels[3][3] = {{"R", "G", "B"}, {"H", "L", "S"}, {"H", "S", "V"}};
const char* const kModeName[3] = {"RGB", "HLS", "HSV"};
}  // namespace

uiCColorSlider::~uiCColorSlider()
{
    // The count stays 0 until both arrays exist, so this also serves an object that create() gave
    // up on halfway.
    for (uiSint32 i = 0; i < m_nbSliderEdit; ++i) {
        if (m_sliderEdit) uiDispose(&m_sliderEdit[i]);
        if (m_text) uiDispose(&m_text[i]);
    }
    delete[] m_sliderEdit;
    delete[] m_text;
    uiDispose(&m_modeButton);
    uiCObjectArray::dispose(&m_objectArray);
}

uiCColorSlider* uiCColorSlider::create(const char* name, uiSint32 type, uiUint32 colorDisplay, uiFloat32 min, uiFloat32 max)
{
    uiCColorSlider* c = new (std::nothrow) uiCColorSlider;
    if (!c) return nullptr;
    const uiSint32 n = type == 0 ? 4 : 3;
    // Every step hangs on ok, so a failure skips the rest and reaches the single clean-up below.
    bool ok = name && c->createObjectName(name) == 0 && c->m_swatch.setUnitSquare() == 0;
    if (ok) {
        c->m_type = type;
        c->m_colorDispEnable = colorDisplay ? 1 : 0;
        // Created with 0, the list does not delete its listeners when it is destroyed.
        c->m_objectArray = uiCObjectArray::create(0);
        // The trailing () zeroes the pointers, so rows that are never created remain null for the
        // destructor.
        c->m_sliderEdit = new (std::nothrow) uiCSliderEdit*[size_t(n)]();
        c->m_text = new (std::nothrow) uiCText*[size_t(n)]();
        ok = c->m_objectArray && c->m_sliderEdit && c->m_text;
    }
    if (ok) c->m_nbSliderEdit = n;
    char child[512];
    for (uiSint32 i = 0; ok && i < n; ++i) {
        std::snprintf(child, sizeof child, "%s%sSliderEdit", name, kLetter[i]);
        c->m_sliderEdit[i] = uiCSliderEdit::create(child, min, max);
        // Registering c as listener is what brings slider changes to update().
        ok = c->m_sliderEdit[i] && c->m_sliderEdit[i]->addObject(c) == 0;
    }
    for (uiSint32 i = 0; ok && i < n; ++i) {
        std::snprintf(child, sizeof child, "%s%sText", name, kLetter[i]);
        c->m_text[i] = uiCText::create(child);
        ok = c->m_text[i] != nullptr;
        if (ok) c->m_text[i]->setValue(i < 3 ? kLabels[0][i] : "A");
    }
    if (ok) {
        std::snprintf(child, sizeof child, "%sModeButton", name);
        c->m_modeButton = uiCButton::create(child);
        ok = c->m_modeButton && c->m_modeButton->addObject(c) == 0 && c->m_modeButton->setString(kModeName[0]) == 0;
    }
    if (!ok) {
        uiDispose(&c);
        return nullptr;
    }
    c->m_modeButton->setWidth(40);
    c->m_modeButton->setHeight(20);
    // Layout reads the heights and widths of the children, so it has to wait until all of them
    // exist.
    c->setPosition(0, 0);
    const uiColorRGBA rgba = c->m_colorRGBA;
    // Derives the HLS and HSV values and fills the sliders from the default colour; notify 0 keeps
    // listeners out of it.
    c->setColor(rgba.r, rgba.g, rgba.b, rgba.a, 0);
    return c;
}

uiSint32 uiCColorSlider::getHeight() const
{
    // P is the row pitch, a slider plus a gap of 4. The mode button takes one more row, and the
    // last gap is dropped: a slider height of 20 with four rows gives 5 * 24 - 4 = 116.
    const uiSint32 P = m_sliderEdit[0]->getHeight() + 4;
    return (m_nbSliderEdit == 4 ? 5 : 4) * P - 4;
}

void uiCColorSlider::setPosition(uiSint32 x, uiSint32 y)
{
    m_position = {x, y};
    // Leaves room for the swatch column, which draw() makes 50 wide.
    if (m_colorDispEnable) x += 56;
    const uiSint32 n = m_nbSliderEdit, P = m_sliderEdit[0]->getHeight() + 4;
    const uiSint32 a = x + m_text[0]->getWidth() + 4;
    m_modeButton->setPosition(a, y + n * P);
    for (uiSint32 i = 0; i < n; ++i) {
        // y grows upwards, so row 0 sits highest, the last row at y itself and the button above
        // them all.
        const uiSint32 yi = y + (n - 1 - i) * P;
        m_text[i]->setPosition(x, yi + 4);
        m_sliderEdit[i]->setPosition(a, yi);
    }
}

void uiCColorSlider::setSliderWidth(uiSint32 w)
{
    for (uiSint32 i = 0; i < m_nbSliderEdit; ++i) m_sliderEdit[i]->setSliderWidth(w);
}

void uiCColorSlider::sliderSetColor()
{
    uiFloat32 v[3];
    switch (m_mode) {
    // Hue is stored in degrees but shown as 0..1; update() multiplies by 360 on the way back, so
    // the two must change together.
    case UI_COLOR_MODE_HLS: v[0] = m_colorHLS.h / 360, v[1] = m_colorHLS.l, v[2] = m_colorHLS.s; break;
    case UI_COLOR_MODE_HSV: v[0] = m_colorHSV.h / 360, v[1] = m_colorHSV.s, v[2] = m_colorHSV.v; break;
    default: v[0] = m_colorRGBA.r, v[1] = m_colorRGBA.g, v[2] = m_colorRGBA.b; break;
    }
    for (int i = 0; i < 3; ++i) m_sliderEdit[i]->setValue(v[i]);
}

void uiCColorSlider::setColor(uiFloat32 r, uiFloat32 g, uiFloat32 b, uiFloat32 a, uiUint32 notify)
{
    m_colorRGBA = {r, g, b, a};
    // Both other models are kept in step with RGB, so changing the mode only has to show stored
    // values. A grey resets the hue to 0 in both.
    RGB2HLS(r, g, b, m_colorHLS.h, m_colorHLS.l, m_colorHLS.s);
    RGB2HSV(r, g, b, m_colorHSV.h, m_colorHSV.s, m_colorHSV.v);
    sliderSetColor();
    if (m_nbSliderEdit == 4) m_sliderEdit[3]->setValue(a);
    if (notify == 1) callback();
}

void uiCColorSlider::getColor(uiFloat32& r, uiFloat32& g, uiFloat32& b, uiFloat32& a) const
{
    r = m_colorRGBA.r, g = m_colorRGBA.g, b = m_colorRGBA.b, a = m_colorRGBA.a;
}

void uiCColorSlider::setActiveEnable(uiUint32 e)
{
    for (uiSint32 i = 0; i < m_nbSliderEdit; ++i) {
        m_text[i]->setActiveEnable(e);
        m_sliderEdit[i]->setActiveEnable(e);
    }
    uiCObject::setActiveEnable(e);
}

void uiCColorSlider::callback() { uiNotifyListeners(m_objectArray, this); }

void uiCColorSlider::update(uiCObject* sender)
{
    if (sender && sender == m_modeButton) {
        if (m_modeButton->getLeftButtonStatus() != 0) return;   // the press
        m_mode = (m_mode + 1) % 3;
        m_modeButton->setString(kModeName[m_mode]);
        // The alpha label is row 3 and keeps its text. The colour itself does not change here, so
        // the listeners are not called.
        for (int i = 0; i < 3; ++i) m_text[i]->setValue(kLabels[m_mode][i]);
        sliderSetColor();
        return;
    }
    for (uiSint32 i = 0; sender && i < m_nbSliderEdit; ++i) {
        if (sender != m_sliderEdit[i]) continue;
        const uiFloat32 v = m_sliderEdit[i]->getValue();
        uiColorRGBA& c = m_colorRGBA;
        // The alpha row leaves the channels alone but the colour is still
        // re-derived from the mode's own model, which keeps its hue.
        if (i == 3) {
            c.a = v;
        } else if (m_mode == UI_COLOR_MODE_HLS) {
            (i == 0 ? m_colorHLS.h : i == 1 ? m_colorHLS.l : m_colorHLS.s) = i == 0 ? 360 * v : v;
        } else if (m_mode == UI_COLOR_MODE_HSV) {
            (i == 0 ? m_colorHSV.h : i == 1 ? m_colorHSV.s : m_colorHSV.v) = i == 0 ? 360 * v : v;
        } else {
            (i == 0 ? c.r : i == 1 ? c.g : c.b) = v;
        }
        // The edited model is the master: RGB comes from it and the remaining model from RGB.
        // Deriving the edited one back would lose data: at hue 200 with s dragged to 0, RGB is
        // grey and the conversion would return hue 0.
        if (m_mode == UI_COLOR_MODE_HLS) {
            HLS2RGB(m_colorHLS.h, m_colorHLS.l, m_colorHLS.s, c.r, c.g, c.b);
            RGB2HSV(c.r, c.g, c.b, m_colorHSV.h, m_colorHSV.s, m_colorHSV.v);
        } else if (m_mode == UI_COLOR_MODE_HSV) {
            HSV2RGB(m_colorHSV.h, m_colorHSV.s, m_colorHSV.v, c.r, c.g, c.b);
            RGB2HLS(c.r, c.g, c.b, m_colorHLS.h, m_colorHLS.l, m_colorHLS.s);
        } else {
            RGB2HLS(c.r, c.g, c.b, m_colorHLS.h, m_colorHLS.l, m_colorHLS.s);
            RGB2HSV(c.r, c.g, c.b, m_colorHSV.h, m_colorHSV.s, m_colorHSV.v);
        }
        break;
    }
    // Reached for any sender except the mode button, whether or not a row matched.
    callback();
}

void uiCColorSlider::draw()
{
    m_modeButton->draw();
    for (uiSint32 i = 0; i < m_nbSliderEdit; ++i) {
        m_text[i]->draw();
        m_sliderEdit[i]->draw();
    }
    if (!m_colorDispEnable) return;
    const uiSint32 P = m_sliderEdit[0]->getHeight() + 4, h = 3 * P - 4;
    const uiFloat32 x = uiFloat32(m_position.x), y = uiFloat32(m_position.y);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLoadIdentity();
    // The colour swatch stands beside the three channel rows, so it moves up one pitch when an
    // alpha row lies beneath them.
    glTranslatef(x, m_nbSliderEdit == 4 ? y + uiFloat32(P) : y, 0.0f);
    // The scale applies to the unit square only; the frame drawn after the pop needs the
    // translation but unscaled sizes.
    glPushMatrix();
    glScalef(50.0f, uiFloat32(h), 1.0f);
    glColor3f(m_colorRGBA.r, m_colorRGBA.g, m_colorRGBA.b);
    uiDrawPolygon(&m_swatch);
    glPopMatrix();
    uiDrawLine(50, h, 1, m_activeEnable);
    if (m_nbSliderEdit == 4) {
        const uiSint32 ah = m_sliderEdit[3]->getHeight();
        glLoadIdentity();
        glTranslatef(x, y, 0.0f);
        glPushMatrix();
        glScalef(50.0f, uiFloat32(ah), 1.0f);
        // Alpha is shown as a grey level, black for 0 and white for 1.
        glColor3f(m_colorRGBA.a, m_colorRGBA.a, m_colorRGBA.a);
        uiDrawPolygon(&m_swatch);
        glPopMatrix();
        uiDrawLine(50, ah, 1, m_activeEnable);
    }
}

uiCObject* uiCColorSlider::collision(uiVector2f& p)
{
    // Returns the child that was hit, not this widget, so focus and mouse input go straight to the
    // button or slider. Labels and swatches do not react.
    if (uiCObject* hit = m_modeButton->collision(p)) return hit;
    for (uiSint32 i = 0; i < m_nbSliderEdit; ++i)
        if (uiCObject* hit = m_sliderEdit[i]->collision(p)) return hit;
    return nullptr;
}
