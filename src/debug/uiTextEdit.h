// The one-line edit field uiCTextEdit (free text or a number clamped to a
// range, edited while it has the focus, committed on Enter or focus loss)
// and uiCSliderEdit, an edit field and a slider that keep each other in step.
#pragma once
#include "uiWidgets.h"

// Content types of an edit field.
enum {
    UI_TEXTEDIT_STRING = 0,     // a-z A-Z 0-9 . - _ : / and the backslash
    UI_TEXTEDIT_FLOAT = 1,      // "%.6f"
    UI_TEXTEDIT_INT = 2,        // "%d"
    UI_TEXTEDIT_UFLOAT = 3,     // non-negative, "%.6f"
    UI_TEXTEDIT_UINT = 4,       // non-negative, "%d"
};

constexpr int UI_TEXTEDIT_MAX = 256;   // the text buffer, terminator included

// The editing state: one set for the whole toolkit, owned by the focused field.
struct uiTextEditState {
    char     EditString[UI_TEXTEDIT_MAX];
    uiSint32 StrLen, DispStrLen, ScrollPos, CursorPos;   // CursorPos counts from ScrollPos
    uiSint32 SelectPos, SelectPosL, SelectPosR;          // selected: [SelectPosL, SelectPosR)
    uiSint32 SelectEnable, LeftButton;
};
extern uiTextEditState g_uiTextEditState;

class uiCTextEdit : public uiCObject {
public:
    ~uiCTextEdit() override;
    static uiCTextEdit* create(const char* name, uiSint32 type, uiFloat32 min, uiFloat32 max);
    static uiError create(uiCTextEdit* edit, const char* name, uiSint32 type, uiFloat32 min, uiFloat32 max);
    uiSint32 getObjectType() const override { return UI_TYPE_TEXTEDIT; }
    void callback() override;
    void draw() override;
    void update(uiCObject* sender) override;   // itself: commit; a slider: its value, unnotified
    void motion(uiSint32 x, uiSint32 y) override;
    void keyboard(uiUint32 key) override;
    void mouse(uiSint32 button, uiSint32 state, uiSint32 x, uiSint32 y) override;
    void focusIn() override;
    void focusOut() override;   // commits
    uiCObject* collision(uiVector2f& point) override;

    void setValue(const char* v, uiUint32 notify);   // clamped and formatted for the type
    void setValue(const char* v) { setValue(v, 1); }
    void setValue(uiSint32 v);
    void setValue(uiFloat32 v);
    void getValue(char* out) const;   // out holds UI_TEXTEDIT_MAX characters
    void getValue(uiSint32& v) const;
    void getValue(uiFloat32& v) const;
    const char* getString() const { return m_string; }
    void setPosition(uiSint32 x, uiSint32 y) { m_position = {x, y}; }
    void getPosition(uiSint32& x, uiSint32& y) const { x = m_position.x, y = m_position.y; }
    void setWidth(uiSint32 w);   // at least 10
    uiSint32 getWidth() const { return m_width; }
    uiSint32 getHeight() const { return m_height; }
    uiSint32 getType() const { return m_type; }
    uiFloat32 getMin() const { return m_min; }
    uiFloat32 getMax() const { return m_max; }
    uiBoolean getEditEnable() const { return m_editEnable; }
    uiError addObject(uiCObject* listener) { return m_objectArray ? m_objectArray->add(listener) : 1; }
    void updateStringLength(const char* text);

    uiSint32        m_type = UI_TEXTEDIT_FLOAT;
    char            m_string[UI_TEXTEDIT_MAX] = "1.000000";
    uiFloat32       m_min = 0.0f, m_max = 1.0f;
    uiVector2i      m_position{0, 0};
    uiSint32        m_width = 57, m_height = 22;
    uiCPolygon2D    m_polygon;
    uiCFont         m_font;
    uiBoolean       m_editEnable = 0;
    uiCObjectArray* m_objectArray = nullptr;

private:
    void printString();
};

class uiCSliderEdit : public uiCObject {
public:
    ~uiCSliderEdit() override;
    static uiCSliderEdit* create(const char* name, uiFloat32 min, uiFloat32 max);   // min >= max fails
    static uiError create(uiCSliderEdit* se, const char* name, uiFloat32 min, uiFloat32 max);
    void setActiveEnable(uiUint32 e) override;
    uiSint32 getObjectType() const override { return UI_TYPE_SLIDEREDIT; }
    void callback() override;
    void draw() override;
    void update(uiCObject* sender) override;   // either part changed: tell the listeners
    uiCObject* collision(uiVector2f& point) override;   // the inner part under the point

    void setPosition(uiSint32 x, uiSint32 y);
    void setTextWidth(uiSint32 w);
    void setSliderWidth(uiSint32 w);
    void setValue(uiFloat32 v, uiUint32 notify);   // notifies through the text edit, then once more
    void setValue(uiFloat32 v) { setValue(v, 1); }
    uiFloat32 getValue() const { return m_slider->getValue(); }
    uiFloat32 getMin() const { return m_slider->getMin(); }
    uiFloat32 getMax() const { return m_slider->getMax(); }
    void getPosition(uiSint32& x, uiSint32& y) const { x = m_position.x, y = m_position.y; }
    uiSint32 getHeight() const { return m_textEdit->getHeight(); }
    uiError addObject(uiCObject* listener) { return m_objectArray ? m_objectArray->add(listener) : 1; }

    uiVector2i      m_position{0, 0};
    uiCTextEdit*    m_textEdit = nullptr;
    uiCSlider*      m_slider = nullptr;
    uiCObjectArray* m_objectArray = nullptr;
};
