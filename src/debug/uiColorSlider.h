// The colour editor uiCColorSlider: three or four labelled sliders with edit
// fields, a mode button cycling RGB, HLS and HSV, and colour swatches; and
// the colour-space conversions it uses (hue in degrees 0..360, the rest 0..1).
#pragma once
#include "uiTextEdit.h"

typedef uiColor4f uiColorRGBA;
struct uiColorHLS { uiFloat32 h, l, s; };
struct uiColorHSV { uiFloat32 h, s, v; };

void RGB2HLS(uiFloat32 r, uiFloat32 g, uiFloat32 b, uiFloat32& h, uiFloat32& l, uiFloat32& s);
void HLS2RGB(uiFloat32 h, uiFloat32 l, uiFloat32 s, uiFloat32& r, uiFloat32& g, uiFloat32& b);
uiFloat32 HLS2RGBGetValue(uiFloat32 n1, uiFloat32 n2, uiFloat32 hue);
void RGB2HSV(uiFloat32 r, uiFloat32 g, uiFloat32 b, uiFloat32& h, uiFloat32& s, uiFloat32& v);
// A hue outside 0..360 (after 360 is taken as 0) leaves r, g, b as they were.
void HSV2RGB(uiFloat32 h, uiFloat32 s, uiFloat32 v, uiFloat32& r, uiFloat32& g, uiFloat32& b);

enum { UI_COLOR_MODE_RGB = 0, UI_COLOR_MODE_HLS = 1, UI_COLOR_MODE_HSV = 2 };

class uiCColorSlider : public uiCObject {
public:
    ~uiCColorSlider() override;
    // type 0: four channels (with alpha); any other: three.
    static uiCColorSlider* create(const char* name, uiSint32 type, uiUint32 colorDisplay, uiFloat32 min, uiFloat32 max);
    void setActiveEnable(uiUint32 e) override;
    uiSint32 getObjectType() const override { return UI_TYPE_COLORSLIDER; }
    void callback() override;
    void draw() override;
    void update(uiCObject* sender) override;
    uiCObject* collision(uiVector2f& point) override;

    void setPosition(uiSint32 x, uiSint32 y);   // the bottom-left of the last row
    void setSliderWidth(uiSint32 w);
    uiSint32 getHeight() const;
    void setColor(uiFloat32 r, uiFloat32 g, uiFloat32 b, uiFloat32 a, uiUint32 notify);
    void setColor(uiFloat32 r, uiFloat32 g, uiFloat32 b, uiFloat32 a) { setColor(r, g, b, a, 1); }
    void getColor(uiFloat32& r, uiFloat32& g, uiFloat32& b, uiFloat32& a) const;
    uiSint32 getMode() const { return m_mode; }
    uiError addObject(uiCObject* listener) { return m_objectArray ? m_objectArray->add(listener) : 1; }

    uiSint32        m_type = 0;
    uiSint32        m_mode = UI_COLOR_MODE_RGB;
    uiColorRGBA     m_colorRGBA{0.5f, 0.5f, 0.5f, 1.0f};
    uiColorHLS      m_colorHLS{0.0f, 0.5f, 0.0f};
    uiColorHSV      m_colorHSV{0.0f, 0.0f, 0.5f};
    uiVector2i      m_position{0, 0};
    uiBoolean       m_colorDispEnable = 1;
    uiSint32        m_nbSliderEdit = 0;
    uiCSliderEdit** m_sliderEdit = nullptr;
    uiCText**       m_text = nullptr;
    uiCButton*      m_modeButton = nullptr;
    uiCObjectArray* m_objectArray = nullptr;

private:
    void sliderSetColor();
    uiCPolygon2D m_swatch;
};
