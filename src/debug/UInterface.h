// A small mouse-driven widget toolkit for developer screens: rectangles with
// a text, a parent and children, four event callbacks, and a button, a
// horizontal slider and a paged list. No focus, no keyboard, no layout: each
// widget has a fixed rectangle relative to its parent. The owner calls the
// root's update once a frame and its draw inside an open primitive batch.
#pragma once
#include "PxTypes.h"

#include <string>
#include <vector>

class UInterface;

// An event receiver, called with the widget the event happened on.
class callback {
public:
    virtual ~callback() = default;
    virtual void invoke(UInterface* w) = 0;
};

template <class T>
class callback_to_method : public callback {
public:
    typedef void (T::*Method)(UInterface*);
    callback_to_method(T* object, Method method) : m_object(object), m_method(method) {}
    void invoke(UInterface* w) override { (m_object->*m_method)(w); }
    T*     m_object;
    Method m_method;
};

class UInterface {
public:
    UInterface() = default;
    virtual ~UInterface();   // the children and the callbacks go too
    UInterface(const UInterface&) = delete;
    UInterface& operator=(const UInterface&) = delete;

    virtual void update();   // positions, children, then this widget's events
    virtual void draw();     // rectangle, text, draw callback, children

    void setSize(int x, int y, int w, int h) { m_x = x, m_y = y, m_w = w, m_h = h; }
    void setSize(int w, int h) { m_w = w, m_h = h; }
    void setPos(int x, int y) { m_x = x, m_y = y; }
    void setText(const std::string& text) { m_text = text; }
    const std::string& getText() const { return m_text; }
    void setColor(unsigned c) { m_color = c; }
    void setFontColor(unsigned c) { m_fontColor = c; }
    unsigned getColor() const { return m_color; }
    unsigned getFontColor() const { return m_fontColor; }
    void setVisible(bool v) { m_visible = v; }
    void setEnable(bool e) { m_enable = e; }
    bool isVisible() const { return m_visible; }
    bool isEnable() const { return m_enable; }
    int getWidth() const { return m_w; }
    int getHeight() const { return m_h; }
    int screenX() const { return m_sx; }
    int screenY() const { return m_sy; }
    int cursorX() const { return m_mx; }
    int cursorY() const { return m_my; }
    UInterface* getParent() const { return m_parent; }

    void addChild(UInterface* child);   // now owned
    const std::vector<UInterface*>& getChildren() const { return m_children; }
    void setOnClick(callback* cb);      // each deletes the one held before
    void setOnLeftDown(callback* cb);
    void setOnOver(callback* cb);
    void setOnDraw(callback* cb);

    static float getAndStepZ();   // the depth of the next rectangle; then 0.01 lower
    static void resetZ() { sm_z = -1.0f; }

    // Widgets are laid out, drawn and hit-tested in the 2-D space of the
    // overlay pass they draw into (the sprite space, GetSpriteResolution);
    // the mouse counts display pixels. These convert a display position
    // into that space.
    static void spaceSize(int* w, int* h);
    // A root's draw with the print's cells at 8 units of that space, and
    // the print counting in it, so that the texts stand at their widgets'
    // places whatever cell size and space the game set.
    static void drawRoot(UInterface* root);
    static int displayToSpaceX(int x);
    static int displayToSpaceY(int y);

protected:
    int m_x = 0, m_y = 0;
    int m_w = 100, m_h = 100;
    int m_sx = 0, m_sy = 0;   // screen position, worked out by update
    int m_mx = 0, m_my = 0;   // the mouse relative to it
    std::string m_text;
    UInterface* m_parent = nullptr;
    std::vector<UInterface*> m_children;
    unsigned m_color = 0xFF000000, m_fontColor = 0xFFFFFFFF;
    bool m_visible = true, m_enable = true;
    callback* m_cfOnClick = nullptr;
    callback* m_cfOnLeftDown = nullptr;
    callback* m_cfOnOver = nullptr;
    callback* m_cfOnDraw = nullptr;
    static inline float sm_z = -1.0f;
};

class UIButton : public UInterface {
public:
    UIButton();
    void onOver(UInterface*) { m_over = true; }
    void onDraw(UInterface*);   // red text while the mouse was over it
    bool m_over = false;
};

class UISlider : public UInterface {
public:
    UISlider();
    ~UISlider() override;
    float getValue() const { return m_value; }
    void setValue(float v) { m_value = v; }   // as given: no clamp, no callback
    void setOnChange(callback* cb);
    void onLeftDown(UInterface*);   // follows the mouse while the left button repeats
    void onDraw(UInterface*);       // ticks, rail and knob

private:
    float m_value = 0.0f;
    callback* m_cfOnChange = nullptr;
};

class UIList : public UInterface {
public:
    class UItem : public UInterface {
    public:
        explicit UItem(int id) : m_id(id) {}
        int m_id;
    };

    UIList(int itemWidth, int itemHeight, int itemNum);
    ~UIList() override;
    void addItem(int id, const std::string& text);
    void setOnClick(callback* cb);
    void setOnOver(callback* cb);
    int getNumPages() const;
    int getPage() const { return m_pageNum; }
    const std::vector<UItem*>& items() const { return m_items; }
    UIButton* priorButton() const { return m_prior; }
    UIButton* nextButton() const { return m_next; }

    void onItemClick(UInterface* item);
    void onItemOver(UInterface* item);
    void onPriorClick(UInterface*);
    void onNextClick(UInterface*);
    void onDraw(UInterface*);

private:
    int m_itemWidth, m_itemHeight, m_itemNum;
    int m_pageNum = 0;
    UIButton* m_prior = nullptr;
    UIButton* m_next = nullptr;
    UInterface* m_overItem = nullptr;
    std::vector<UItem*> m_items;
    callback* m_pOnClick = nullptr;
    callback* m_pOnOver = nullptr;
};
