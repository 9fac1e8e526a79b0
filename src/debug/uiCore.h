// The widget toolkit's foundation: scalar and vector types, names and name
// lists, widget lists, 2D polygons and the point-in-polygon test, a 4x4
// matrix, the widget base uiCObject, the manager uiCManager (widget list,
// the one input focus, drawing order and input dispatch) and the bitmap
// font. Immediate-mode GL in window pixels, origin bottom-left, y up.
// Debug configuration only; game thread only.
#pragma once

#include <cstdint>

typedef int32_t  uiSint32;
typedef uint32_t uiUint32;
typedef uint32_t uiUint;
typedef float    uiFloat32;
typedef uint32_t uiBoolean;   // true is always stored as 1
typedef uint32_t uiError;     // 0 success, 1 failure

struct uiVector2i { uiSint32 x, y; };
struct uiVector2f { uiFloat32 x, y; };
struct uiVector3f { uiFloat32 x, y, z; };
typedef uiVector3f uiVector;
struct uiVector4f { uiFloat32 x, y, z, w; };
struct uiColor3f { uiFloat32 r, g, b; };
struct uiColor4f { uiFloat32 r, g, b, a; };

// aij is element 4*i + j: the memory order of a GL matrix, a30..a32 the translation.
struct uiMatrix {
    uiFloat32 a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23, a30, a31, a32, a33;
};
static_assert(sizeof(uiMatrix) == 16 * sizeof(uiFloat32));

// Mouse buttons and states, and the key codes the toolkit understands; any
// other key value is a character code.
constexpr uiSint32 UI_BUTTON_LEFT = 0, UI_BUTTON_MIDDLE = 1, UI_BUTTON_RIGHT = 2;
constexpr uiSint32 UI_STATE_UP = 0, UI_STATE_DOWN = 1;
constexpr uiUint32 UI_KEY_BACKSPACE = 8, UI_KEY_ENTER = 13, UI_KEY_DELETE = 127;
constexpr uiUint32 UI_KEY_LEFT = 0x1000, UI_KEY_UP = 0x1001, UI_KEY_RIGHT = 0x1002, UI_KEY_DOWN = 0x1003;

// getObjectType numbers.
enum {
    UI_TYPE_TEXT = 1,
    UI_TYPE_TEXTEDIT = 2,
    UI_TYPE_SLIDER = 3,
    UI_TYPE_SLIDEREDIT = 4,
    UI_TYPE_COLORSLIDER = 5,
    UI_TYPE_CHECKBUTTON = 6,
    UI_TYPE_BUTTON = 10,
    UI_TYPE_PULLDOWNMENU = 11,
    UI_TYPE_POPUPMENU = 12,
    UI_TYPE_PAGECONTROL = 13,
};

// Every class: create(...) makes and initialises one object or returns null
// with nothing left behind; dispose(&p) deletes *p and nulls it (null: nothing).
template <class T>
void uiDispose(T** p)
{
    if (p && *p) {
        delete *p;
        *p = nullptr;
    }
}

// ---- [names and lists] -----------------------------------------------------------

class uiCName {
public:
    uiCName() = default;
    virtual ~uiCName();
    uiCName(const uiCName&) = delete;
    uiCName& operator=(const uiCName&) = delete;

    static void dispose(uiCName** p) { uiDispose(p); }
    static uiCName* create(const char* text);   // null text: no text; "" fails
    uiError setString(const char* text);        // "" gives 1 and keeps the old text
    const char* getString() const { return m_string; }

    char* m_string = nullptr;
};

class uiCNameArray {
public:
    uiCNameArray() = default;
    virtual ~uiCNameArray();
    uiCNameArray(const uiCNameArray&) = delete;
    uiCNameArray& operator=(const uiCNameArray&) = delete;

    static uiCNameArray* create();
    static void dispose(uiCNameArray** p) { uiDispose(p); }
    uiError addName(uiCName* name);      // appends and owns it
    uiError addString(const char* text); // 1 when the name cannot be made
    uiSint32 getNbName() const { return m_nbName; }
    uiCName* getName(uiSint32 i) const { return i >= 0 && i < m_nbName ? m_nameList[i] : nullptr; }

    uiSint32  m_nbName = 0;
    uiCName** m_nameList = nullptr;
};

class uiCObject;

// A list of widgets; owning ones dispose their widgets with themselves.
class uiCObjectArray {
public:
    uiCObjectArray() = default;
    virtual ~uiCObjectArray();
    uiCObjectArray(const uiCObjectArray&) = delete;
    uiCObjectArray& operator=(const uiCObjectArray&) = delete;

    static uiCObjectArray* create(uiUint32 deleteEnable);
    static void dispose(uiCObjectArray** p) { uiDispose(p); }
    uiError add(uiCObject* obj);   // a full list grows by exactly one
    uiSint32 getNb() const { return m_nbList; }
    uiCObject* getObj(uiSint32 i) const { return i >= 0 && i < m_nbList ? m_list[i] : nullptr; }

    uiBoolean   m_deleteEnable = 0;
    uiSint32    m_maxList = 0;
    uiSint32    m_nbList = 0;
    uiCObject** m_list = nullptr;
};

// ---- [geometry] ------------------------------------------------------------------

class uiCPolyNode2D {
public:
    void setPosition(uiFloat32 x, uiFloat32 y) { m_position = {x, y}; }
    void getPosition(uiFloat32& x, uiFloat32& y) const { x = m_position.x, y = m_position.y; }

    uiVector2f m_position{0.0f, 0.0f};
};

class uiCPolygon2D {
public:
    uiCPolygon2D() = default;
    virtual ~uiCPolygon2D() { delete[] m_nodes; }
    uiCPolygon2D(const uiCPolygon2D&) = delete;
    uiCPolygon2D& operator=(const uiCPolygon2D&) = delete;

    void setPolyNodes(uiSint32 n, uiCPolyNode2D* nodes);   // owns nodes (new[])
    uiSint32 getNbPolyNodes() const { return m_nbNodes; }
    const uiCPolyNode2D* getPolyNodes() const { return m_nodes; }
    uiError setUnitSquare();   // (0,0) (1,0) (1,1) (0,1)

    uiSint32       m_nbNodes = 0;
    uiCPolyNode2D* m_nodes = nullptr;
};

class uiCMatrix {
public:
    uiCMatrix() { unitMatrix(); }

    void unitMatrix();
    void uintTranslate();
    void uintRotate();
    void translate(uiFloat32 x, uiFloat32 y, uiFloat32 z);
    void scale(uiFloat32 x, uiFloat32 y, uiFloat32 z);
    void rotateX(uiFloat32 t);
    void rotateY(uiFloat32 t);
    void rotateZ(uiFloat32 t);
    void multiMatrix(const uiMatrix* b);
    void calcPoint(uiFloat32 x, uiFloat32 y, uiFloat32 z, uiVector3f* v) const;
    void rotPoint(uiFloat32 x, uiFloat32 y, uiFloat32 z, uiVector3f* v) const;
    void normalizeRotVector();
    void transposeRotVector();
    void getRotation(uiVector3f* r);
    void getRotationD(uiVector3f* r);
    void getQuaternion(uiVector4f* q);
    void loadQuaternion(uiVector4f* q);
    void lookAt(const uiVector3f* cp, const uiVector3f* ip, uiFloat32 roll);
    void loadMatrix(uiMatrix* m) { mtx = *m; }

    uiMatrix mtx;
};

// 1 when p lies inside poly after its nodes are transformed by m (even-odd
// rule); for a unit square: left and bottom edges outside, right and top inside.
uiBoolean uiCollision(const uiCMatrix* m, const uiVector2f& p, const uiCPolygon2D* poly);

// ---- [font] ----------------------------------------------------------------------

// The 8x12 bitmap font of codes 32..126 in display lists; the pen advances
// 10 pixels a character. makeBitMapFont needs a GL context; every panel
// set-up calls it again (the lists of the earlier call are released).
class uiCFont {
public:
    static void makeBitMapFont();
    static void releaseBitMapFont();
    static uiSint32 getWidth() { return 8; }
    static uiSint32 getOffsetX() { return 10; }
    static uiSint32 getHeight() { return 12; }
    static void setPosition(uiSint32 x, uiSint32 y);
    static void setColor(const uiColor4f* c);
    static void setColor(uiFloat32 r, uiFloat32 g, uiFloat32 b, uiFloat32 a);
    static void setBgColor(const uiColor4f* c);
    static void setBgColor(uiFloat32 r, uiFloat32 g, uiFloat32 b, uiFloat32 a);
    static void drawString(const char* s);
    static void drawStringWithBack(const char* s, uiSint32 x, uiSint32 y);
    static const unsigned char* glyph(int code);   // 12 rows bottom up, or null outside 32..126

    static inline uiColor4f _m_fontColor{1.0f, 1.0f, 1.0f, 0.25f};
    static inline uiColor4f _m_fontBgColor{0.5f, 0.5f, 0.5f, 0.25f};
    static inline uiUint32  _m_listBase = 0;
};

// ---- [widget base] ---------------------------------------------------------------

class uiCObject {
public:
    uiCObject() = default;
    virtual ~uiCObject();
    uiCObject(const uiCObject&) = delete;
    uiCObject& operator=(const uiCObject&) = delete;

    virtual void setHideEnable(uiUint32 e) { m_hideEnable = e ? 1 : 0; }
    virtual void setActiveEnable(uiUint32 e) { m_activeEnable = e ? 1 : 0; }
    virtual uiSint32 getObjectType() const = 0;
    virtual void callback() {}
    virtual void draw() {}
    virtual void update(uiCObject* /*sender*/) {}
    virtual void motion(uiSint32 /*x*/, uiSint32 /*y*/) {}
    virtual void passiveMotion(uiSint32 /*x*/, uiSint32 /*y*/) {}
    virtual void keyboard(uiUint32 /*key*/) {}
    virtual void mouse(uiSint32 /*button*/, uiSint32 /*state*/, uiSint32 /*x*/, uiSint32 /*y*/) {}
    virtual void focusIn() {}
    virtual void focusOut() {}
    virtual uiCObject* collision(uiVector2f& /*point*/) { return nullptr; }

    static void dispose(uiCObject** p) { uiDispose(p); }
    uiError createObjectName(const char* name);   // 1 when the name cannot be made
    uiCName* getObjectName() const { return m_objectName; }
    uiBoolean getHideEnable() const { return m_hideEnable; }
    uiBoolean getActiveEnable() const { return m_activeEnable; }

    uiCName*  m_objectName = nullptr;
    uiBoolean m_hideEnable = 0;
    uiBoolean m_activeEnable = 1;
};

// Sends update(sender) to each listener of a list, in order of addition.
void uiNotifyListeners(uiCObjectArray* listeners, uiCObject* sender);

// ---- [manager] -------------------------------------------------------------------

class uiCManager {
public:
    uiCManager() = default;
    virtual ~uiCManager();   // disposes the list and every widget in it
    uiCManager(const uiCManager&) = delete;
    uiCManager& operator=(const uiCManager&) = delete;

    static uiCManager* create(uiCObject* popupMenu);   // also sets the class-wide pop-up
    static void dispose(uiCManager** p) { uiDispose(p); }
    uiError addObject(uiCObject* obj);   // the manager owns it from now on

    static void setFocusObject(uiCObject* obj);
    static uiCObject* getFocusObject() { return m_focusObject; }
    static uiCObject* getPopupMenuObject() { return m_popupMenuObject; }

    void drawObject();
    uiCObject* collisionObject(uiVector2f& point);
    uiCObject* collisionObject(uiSint32 x, uiSint32 y);
    void mouse(uiSint32 button, uiSint32 state, uiSint32 x, uiSint32 y);
    void motion(uiSint32 x, uiSint32 y);
    void passiveMotion(uiSint32 x, uiSint32 y);
    void keyboard(uiUint32 key);

    uiCObjectArray* m_objectArray = nullptr;
    static inline uiCObject* m_focusObject = nullptr;
    static inline uiCObject* m_popupMenuObject = nullptr;
};

// The shared drawing helpers: one GL_POLYGON through the nodes, and the
// bevel frame (raised unless pressed; greys 0.2/0.8 active, 0.4/0.6 not).
void uiDrawPolygon(const uiCPolygon2D* poly);
void uiDrawLine(uiSint32 w, uiSint32 h, uiBoolean pressed, uiBoolean active);
