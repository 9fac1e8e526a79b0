// The toolkit's simple widgets: the label uiCText, the push button uiCButton
// and its function-calling variant uiCButtonCallback, the check box
// uiCCheckButton and the horizontal value slider uiCSlider.
#pragma once
#include "uiCore.h"

class uiCText : public uiCObject {
public:
    ~uiCText() override;
    static uiCText* create(const char* name);   // shows "text"
    uiSint32 getObjectType() const override { return UI_TYPE_TEXT; }
    void draw() override;

    void setValue(const char* text);   // "" leaves no text
    const char* getValue() const { return m_string; }
    void setPosition(uiSint32 x, uiSint32 y) { m_position = {x, y}; }
    void setColor(uiFloat32 r, uiFloat32 g, uiFloat32 b) { m_color = {r, g, b}; }
    uiSint32 getWidth() const;   // 10 a character
    uiSint32 getHeight() const { return 12; }

    char*      m_string = nullptr;
    uiColor3f  m_color{0.8f, 0.8f, 0.8f};
    uiVector2i m_position{0, 0};
    uiCFont    m_font;
};

class uiCButton : public uiCObject {
public:
    ~uiCButton() override;
    static uiCButton* create(const char* name);
    static uiError create(uiCButton* button, const char* name);
    uiSint32 getObjectType() const override { return UI_TYPE_BUTTON; }
    void callback() override;   // every listener gets update(this)
    void draw() override;
    void mouse(uiSint32 button, uiSint32 state, uiSint32 x, uiSint32 y) override;
    uiCObject* collision(uiVector2f& point) override;
    virtual void getDispString(char* out);   // the label cut to (width - 8) / 10 characters

    uiError setString(const char* label);
    const char* getString() const { return m_string; }
    void setWidth(uiSint32 w) { m_width = w; }
    void setHeight(uiSint32 h) { m_height = h; }
    void setPosition(uiSint32 x, uiSint32 y) { m_position = {x, y}; }
    uiSint32 getWidth() const { return m_width; }
    uiSint32 getHeight() const { return m_height; }
    void getPosition(uiSint32& x, uiSint32& y) const { x = m_position.x, y = m_position.y; }
    uiBoolean getLeftButtonStatus() const { return m_leftButton; }
    uiError addObject(uiCObject* listener) { return m_objectArray ? m_objectArray->add(listener) : 1; }

    char*           m_string = nullptr;
    uiSint32        m_width = 100, m_height = 30;
    uiVector2i      m_position{0, 0};
    uiCPolygon2D    m_polygon;
    uiCFont         m_font;
    uiBoolean       m_leftButton = 0;
    uiCObjectArray* m_objectArray = nullptr;

protected:
    void printString();   // the label, centred; none below 12 pixels of room
};

typedef void (*CButtonCallbackFunc)(void* data);

// Calls its function on the release, wherever the pointer is; listeners are
// not told. The function may tear the whole panel down.
class uiCButtonCallback : public uiCButton {
public:
    static uiCButtonCallback* create(const char* name);
    void callback() override;
    void SetCallbackFunc(CButtonCallbackFunc func, void* data) { m_pFunc = func, m_pData = data; }

    CButtonCallbackFunc m_pFunc = nullptr;
    void*               m_pData = nullptr;
};

class uiCCheckButton : public uiCObject {
public:
    ~uiCCheckButton() override;
    static uiCCheckButton* create(const char* name);
    static uiError create(uiCCheckButton* box, const char* name);
    uiSint32 getObjectType() const override { return UI_TYPE_CHECKBUTTON; }
    void callback() override;
    void draw() override;
    void mouse(uiSint32 button, uiSint32 state, uiSint32 x, uiSint32 y) override;   // a left press toggles
    uiCObject* collision(uiVector2f& point) override;   // the 16 x 16 box only

    void setPosition(uiSint32 x, uiSint32 y);   // the label 22 pixels right of the box
    void setColor(uiFloat32 r, uiFloat32 g, uiFloat32 b);
    void setString(const char* text);
    void setValue(uiUint32 v, uiUint32 notify);
    void setValue(uiUint32 v) { setValue(v, 1); }
    uiBoolean getValue() const { return m_value; }
    uiError addObject(uiCObject* listener) { return m_objectArray ? m_objectArray->add(listener) : 1; }

    uiBoolean       m_value = 0;
    uiVector2i      m_position{0, 0};
    uiCText*        m_text = nullptr;
    uiCPolygon2D    m_polygon;
    uiCObjectArray* m_objectArray = nullptr;
};

// Invariant: m_min < m_max and m_min <= m_value <= m_max.
class uiCSlider : public uiCObject {
public:
    ~uiCSlider() override;
    static uiCSlider* create(const char* name, uiFloat32 min, uiFloat32 max);   // min >= max fails
    uiSint32 getObjectType() const override { return UI_TYPE_SLIDER; }
    void callback() override;
    void draw() override;
    void update(uiCObject* sender) override;   // a text edit's value, unnotified
    void motion(uiSint32 x, uiSint32 y) override;
    void mouse(uiSint32 button, uiSint32 state, uiSint32 x, uiSint32 y) override;
    void focusIn() override { m_focusEnable = 1; }
    void focusOut() override { m_focusEnable = 0; }
    uiCObject* collision(uiVector2f& point) override;

    void setPosition(uiSint32 x, uiSint32 y) { m_position = {x, y}; }
    void setWidth(uiSint32 w) { m_width = w; }
    void setHeight(uiSint32 h) { m_height = h; }
    uiSint32 getWidth() const { return m_width; }
    uiSint32 getHeight() const { return m_height; }
    void getPosition(uiSint32& x, uiSint32& y) const { x = m_position.x, y = m_position.y; }
    uiFloat32 limit(uiFloat32 v) const;
    void setValue(uiFloat32 v, uiUint32 notify);
    void setValue(uiFloat32 v) { setValue(v, 1); }
    void setValue(const char* text);
    uiFloat32 getValue() const { return m_value; }
    uiFloat32 getMin() const { return m_min; }
    uiFloat32 getMax() const { return m_max; }
    uiError addObject(uiCObject* listener) { return m_objectArray ? m_objectArray->add(listener) : 1; }

    uiFloat32       m_value = 0.5f, m_min = 0.0f, m_max = 1.0f;
    uiVector2i      m_position{0, 0};
    uiSint32        m_width = 100, m_height = 22;
    uiCPolygon2D    m_polygon;
    uiBoolean       m_leftButton = 0;
    uiBoolean       m_focusEnable = 0;
    uiCObjectArray* m_objectArray = nullptr;
};

// The box of a unit-square widget: hit when p lies in it (left and bottom
// edges outside, right and top inside).
uiBoolean uiBoxCollision(const uiCPolygon2D& poly, uiVector2i pos, uiSint32 w, uiSint32 h, const uiVector2f& p);
