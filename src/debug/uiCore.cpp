// The widget toolkit's foundation: names, lists, polygons, the matrix, the
// bitmap font, the widget base and the manager's focus and dispatch.
// Sections: [names and lists] [geometry] [matrix] [font] [widget] [manager] [drawing]
#include "uiCore.h"
#include "PxGlyph5x7.h"

#include "uiMenu.h"

#include <GL/gl.h>
#include <cmath>
#include <cstring>
#include <new>

namespace {

char* CopyText(const char* text)
{
    // The count includes the terminating zero. text must not be null; a failed allocation returns
    // null.
    const size_t n = std::strlen(text) + 1;
    char* s = new (std::nothrow) char[n];
    if (s) std::memcpy(s, text, n);
    return s;
}

// Appends to a pointer array that grows by exactly one entry when full.
template <class T>
bool Append(T**& list, uiSint32& count, uiSint32& capacity, T* item)
{
    // The old list is released only after the copy succeeded, so a failure leaves list, count and
    // capacity untouched. An empty start, null list and capacity 0, takes the same path.
    if (count >= capacity) {
        T** grown = new (std::nothrow) T*[size_t(capacity) + 1];
        if (!grown) return false;
        for (uiSint32 i = 0; i < count; ++i) grown[i] = list[i];
        delete[] list;
        list = grown;
        ++capacity;
    }
    list[count++] = item;
    return true;
}

}  // namespace

// ---- [names and lists] -----------------------------------------------------------

uiCName::~uiCName() { delete[] m_string; }

uiCName* uiCName::create(const char* text)
{
    uiCName* name = new (std::nothrow) uiCName;
    if (!name) return nullptr;
    // A null text gives a name object without a string, while an empty text makes setString() fail
    // and the object is disposed of.
    if (text && name->setString(text) != 0) dispose(&name);
    return name;
}

uiError uiCName::setString(const char* text)
{
    if (!text || !*text) return 1;
    // The copy is made before the old string is freed, so a failure keeps the old name and text
    // may even point into it.
    char* s = CopyText(text);
    if (!s) return 1;
    delete[] m_string;
    m_string = s;
    return 0;
}

uiCNameArray::~uiCNameArray()
{
    for (uiSint32 i = 0; i < m_nbName; ++i) uiCName::dispose(&m_nameList[i]);
    delete[] m_nameList;
}

uiCNameArray* uiCNameArray::create() { return new (std::nothrow) uiCNameArray; }

uiError uiCNameArray::addName(uiCName* name)
{
    // The list is always exactly m_nbName long, so count serves as capacity and each added name
    // reallocates.
    uiSint32 capacity = m_nbName;
    return Append(m_nameList, m_nbName, capacity, name) ? 0 : 1;
}

uiError uiCNameArray::addString(const char* text)
{
    uiCName* name = uiCName::create(text);
    if (!name) return 1;
    // The array owns the name only once it has been added; until then it must be disposed of here.
    if (addName(name) != 0) {
        uiCName::dispose(&name);
        return 1;
    }
    return 0;
}

uiCObjectArray::~uiCObjectArray()
{
    // Only an array created with deletion enabled owns its objects. create() reduces the flag to 0
    // or 1, which this test relies on.
    if (m_deleteEnable == 1)
        for (uiSint32 i = 0; i < m_nbList; ++i) uiCObject::dispose(&m_list[i]);
    delete[] m_list;
}

uiCObjectArray* uiCObjectArray::create(uiUint32 deleteEnable)
{
    uiCObjectArray* a = new (std::nothrow) uiCObjectArray;
    if (a) a->m_deleteEnable = deleteEnable ? 1 : 0;
    return a;
}

uiError uiCObjectArray::add(uiCObject* obj) { return Append(m_list, m_nbList, m_maxList, obj) ? 0 : 1; }

void uiNotifyListeners(uiCObjectArray* listeners, uiCObject* sender)
{
    if (!listeners) return;
    // Listeners are called in the order they were added, and the count is read again each round,
    // so one added during an update is reached too.
    for (uiSint32 i = 0; i < listeners->getNb(); ++i)
        if (uiCObject* o = listeners->getObj(i)) o->update(sender);
}

// ---- [geometry] ------------------------------------------------------------------

void uiCPolygon2D::setPolyNodes(uiSint32 n, uiCPolyNode2D* nodes)
{
    // The polygon takes ownership of nodes, which must come from new[]. Null empties it and forces
    // the count to 0.
    delete[] m_nodes;
    m_nodes = nodes;
    m_nbNodes = nodes ? n : 0;
}

uiError uiCPolygon2D::setUnitSquare()
{
    // Allocated before anything is replaced, so a failure keeps the former polygon. Users scale
    // this 1 by 1 square to the size they draw.
    uiCPolyNode2D* nodes = new (std::nothrow) uiCPolyNode2D[4];
    if (!nodes) return 1;
    nodes[0].setPosition(0, 0);
    nodes[1].setPosition(1, 0);
    nodes[2].setPosition(1, 1);
    nodes[3].setPosition(0, 1);
    setPolyNodes(4, nodes);
    return 0;
}

uiBoolean uiCollision(const uiCMatrix* m, const uiVector2f& p, const uiCPolygon2D* poly)
{
    // Casts a ray from p towards +x and counts the edges it crosses; an odd count means inside.
    // Fewer than three nodes enclose no area.
    if (!m || !poly || poly->getNbPolyNodes() < 3) return 0;
    const uiSint32 n = poly->getNbPolyNodes();
    const uiCPolyNode2D* nodes = poly->getPolyNodes();
    uiSint32 count = 0;
    for (uiSint32 i = 0; i < n; ++i) {
        uiFloat32 ax, ay, bx, by;
        nodes[i].getPosition(ax, ay);
        // The modulo joins the last node to the first and closes the outline.
        nodes[(i + 1) % n].getPosition(bx, by);
        uiVector3f a, b;
        m->calcPoint(ax, ay, 0.0f, &a);
        m->calcPoint(bx, by, 0.0f, &b);
        const uiFloat32 x0 = a.x - p.x, y0 = a.y - p.y, x1 = b.x - p.x, y1 = b.y - p.y;
        // An edge wholly to the left of p cannot meet the ray.
        if (x0 < 0 && x1 < 0) continue;
        // Counting 0 as above on both ends makes a vertex lying on the ray count once, and
        // excludes horizontal edges, so the division below never has y1 == y0.
        if ((y0 >= 0 && y1 < 0) || (y0 < 0 && y1 >= 0)) {
            // X is where the edge meets the ray, relative to p. For the unit square and p = (0.5,
            // 0.5), the right edge gives X = 0.5 and counts, the left edge was skipped, so the
            // total is 1: inside.
            const uiFloat32 X = x0 + (0 - y0) / (y1 - y0) * (x1 - x0);
            if (X >= 0) ++count;
        }
    }
    return (count & 1) ? 1 : 0;
}

// ---- [matrix] --------------------------------------------------------------------

namespace {
// Indexes the matrix as 16 consecutive floats, so the members of uiMatrix must stay in row order.
// Points are row vectors: rows 0..2 are the axes and row 3 is the translation.
inline uiFloat32& A(uiMatrix& m, int i, int j) { return (&m.a00)[4 * i + j]; }
inline uiFloat32 A(const uiMatrix& m, int i, int j) { return (&m.a00)[4 * i + j]; }
}  // namespace

void uiCMatrix::unitMatrix()
{
    mtx = uiMatrix{};
    mtx.a00 = mtx.a11 = mtx.a22 = mtx.a33 = 1.0f;
}

void uiCMatrix::uintTranslate() { mtx.a30 = mtx.a31 = mtx.a32 = 0.0f; }

void uiCMatrix::uintRotate()
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) A(mtx, i, j) = i == j ? 1.0f : 0.0f;
}

void uiCMatrix::translate(uiFloat32 x, uiFloat32 y, uiFloat32 z)
{
    // Moves along the matrix's own axes, so earlier scales and rotations apply: after scale(2, 2,
    // 2), translate(1, 0, 0) shifts by 2.
    for (int j = 0; j < 3; ++j) A(mtx, 3, j) += A(mtx, 0, j) * x + A(mtx, 1, j) * y + A(mtx, 2, j) * z;
}

void uiCMatrix::scale(uiFloat32 x, uiFloat32 y, uiFloat32 z)
{
    // Scales the axis rows and leaves the translation row alone, so the origin stays in place.
    for (int j = 0; j < 3; ++j) {
        A(mtx, 0, j) *= x;
        A(mtx, 1, j) *= y;
        A(mtx, 2, j) *= z;
    }
}

namespace {
// Rows r and q become c*r + s*q and -s*r + c*q.
void RotateRows(uiMatrix& m, int r, int q, uiFloat32 c, uiFloat32 s)
{
    for (int j = 0; j < 3; ++j) {
        // Both old values are needed for both results, so they are read before either is written.
        const uiFloat32 a = A(m, r, j), b = A(m, q, j);
        A(m, r, j) = c * a + s * b;
        A(m, q, j) = -s * a + c * b;
    }
}
}  // namespace

// Angles are in radians, and the turn affects points before the transform already held. A quarter
// turn by rotateZ() on a unit matrix takes (1, 0, 0) to (0, 1, 0).
void uiCMatrix::rotateX(uiFloat32 t) { RotateRows(mtx, 1, 2, std::cos(t), std::sin(t)); }
// The sine is negated because the rows are passed as 0, 2 rather than 2, 0; this keeps the turning
// sense in line with the other two axes.
void uiCMatrix::rotateY(uiFloat32 t) { RotateRows(mtx, 0, 2, std::cos(t), -std::sin(t)); }
void uiCMatrix::rotateZ(uiFloat32 t) { RotateRows(mtx, 0, 1, std::cos(t), std::sin(t)); }

void uiCMatrix::multiMatrix(const uiMatrix* b)
{
    // The result is *b times the old matrix, so points pass through *b first. The old values are
    // copied because mtx is overwritten column by column; b must therefore not point at mtx
    // itself. The fourth column is neither read nor written.
    const uiMatrix a = mtx;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i)
            A(mtx, i, j) = A(*b, i, 0) * A(a, 0, j) + A(*b, i, 1) * A(a, 1, j) + A(*b, i, 2) * A(a, 2, j);
        A(mtx, 3, j) = A(*b, 3, 0) * A(a, 0, j) + A(*b, 3, 1) * A(a, 1, j) + A(*b, 3, 2) * A(a, 2, j) + A(a, 3, j);
    }
}

void uiCMatrix::calcPoint(uiFloat32 x, uiFloat32 y, uiFloat32 z, uiVector3f* v) const
{
    // A position gets the translation on top of the 3x3 part; directions should use rotPoint()
    // alone.
    rotPoint(x, y, z, v);
    v->x += mtx.a30;
    v->y += mtx.a31;
    v->z += mtx.a32;
}

void uiCMatrix::rotPoint(uiFloat32 x, uiFloat32 y, uiFloat32 z, uiVector3f* v) const
{
    v->x = mtx.a00 * x + mtx.a10 * y + mtx.a20 * z;
    v->y = mtx.a01 * x + mtx.a11 * y + mtx.a21 * z;
    v->z = mtx.a02 * x + mtx.a12 * y + mtx.a22 * z;
}

void uiCMatrix::normalizeRotVector()
{
    for (int i = 0; i < 3; ++i) {
        // Dividing each axis by its length removes the scale but does not make skewed axes
        // perpendicular.
        const uiFloat32 l = std::sqrt(A(mtx, i, 0) * A(mtx, i, 0) + A(mtx, i, 1) * A(mtx, i, 1) + A(mtx, i, 2) * A(mtx, i, 2));
        if (l == 0.0f) continue;   // a zero row stays zero
        for (int j = 0; j < 3; ++j) A(mtx, i, j) /= l;
    }
}

void uiCMatrix::transposeRotVector()
{
    // Visits only the pairs above the diagonal; going over all of them would swap each pair back.
    // For a pure rotation the transpose is the inverse. The translation is not adjusted.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            const uiFloat32 t = A(mtx, i, j);
            A(mtx, i, j) = A(mtx, j, i);
            A(mtx, j, i) = t;
        }
}

void uiCMatrix::getRotation(uiVector3f* r)
{
    // The square root is never negative, so y stays within a quarter turn either way. For a pure
    // rotation, rotateZ(z), rotateY(y), rotateX(x) on a unit matrix rebuild it.
    r->y = std::atan2(-mtx.a02, std::sqrt(mtx.a00 * mtx.a00 + mtx.a01 * mtx.a01));
    r->z = std::atan2(mtx.a01, mtx.a00);
    uiCMatrix m;
    // m undoes the z turn and then the y turn, so the third axis passed through it shows only the
    // x turn. The axis goes in negated, hence the -v.z below.
    m.rotateY(-r->y);
    m.rotateZ(-r->z);
    uiVector3f v;
    m.calcPoint(-mtx.a20, -mtx.a21, -mtx.a22, &v);
    r->x = std::atan2(v.y, -v.z);
}

void uiCMatrix::getRotationD(uiVector3f* r)
{
    getRotation(r);
    r->x = r->x * 180.0f / 3.1415927f;
    r->y = r->y * 180.0f / 3.1415927f;
    r->z = r->z * 180.0f / 3.1415927f;
}

void uiCMatrix::getQuaternion(uiVector4f* q)
{
    // With a positive trace, w is large enough to divide by. The unit matrix gives T = 3, S = 2,
    // so w = 1 and the rest 0.
    const uiFloat32 T = mtx.a00 + mtx.a11 + mtx.a22;
    if (T > 0) {
        const uiFloat32 S = std::sqrt(T + 1.0f), s = 0.5f / S;
        q->w = S / 2;
        // The signs match loadQuaternion(), so the two undo each other and must change together. A
        // small positive rotateX() comes out with a negative x here.
        q->x = (mtx.a21 - mtx.a12) * s;
        q->y = (mtx.a02 - mtx.a20) * s;
        q->z = (mtx.a10 - mtx.a01) * s;
        return;
    }
    // Otherwise start from the largest diagonal entry, which keeps S away from 0. A half turn
    // about x has the diagonal 1, -1, -1: i = 0, S = 2, so x = 1 and w = 0.
    int i = mtx.a11 > mtx.a00 ? 1 : 0;
    if (mtx.a22 > A(mtx, i, i)) i = 2;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    const uiFloat32 S = std::sqrt(A(mtx, i, i) - A(mtx, j, j) - A(mtx, k, k) + 1.0f), s = 0.5f / S;
    uiFloat32 v[3];
    v[i] = S / 2;
    q->w = (A(mtx, k, j) - A(mtx, j, k)) * s;
    v[j] = (A(mtx, j, i) + A(mtx, i, j)) * s;
    v[k] = (A(mtx, k, i) + A(mtx, i, k)) * s;
    q->x = v[0], q->y = v[1], q->z = v[2];
}

void uiCMatrix::loadQuaternion(uiVector4f* q)
{
    const uiFloat32 n = q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w;
    // Dividing by the squared length means q need not be normalised: (2, 0, 0, 0) gives the same
    // half turn as (1, 0, 0, 0).
    const uiFloat32 s = n > 0 ? 2.0f / n : 0.0f;   // a zero quaternion gives the identity
    const uiFloat32 xx = q->x * q->x * s, yy = q->y * q->y * s, zz = q->z * q->z * s;
    const uiFloat32 xy = q->x * q->y * s, xz = q->x * q->z * s, yz = q->y * q->z * s;
    const uiFloat32 wx = q->w * q->x * s, wy = q->w * q->y * s, wz = q->w * q->z * s;
    // The whole matrix is replaced, so an earlier translation is lost.
    mtx = uiMatrix{};
    mtx.a00 = 1 - (yy + zz), mtx.a10 = xy + wz, mtx.a20 = xz - wy;
    mtx.a01 = xy - wz, mtx.a11 = 1 - (zz + xx), mtx.a21 = yz + wx;
    mtx.a02 = xz + wy, mtx.a12 = yz - wx, mtx.a22 = 1 - (yy + xx);
    mtx.a33 = 1;
}

void uiCMatrix::lookAt(const uiVector3f* cp, const uiVector3f* ip, uiFloat32 roll)
{
    const uiFloat32 dx = ip->x - cp->x, dy = ip->y - cp->y, dz = ip->z - cp->z;
    const uiFloat32 h = std::sqrt(dx * dx + dz * dz), L = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (L == 0.0f) return;   // the eye on the target: no direction to look in
    // pc and ps are the cosine and sine of the pitch, ca and sa those of the heading, all taken
    // from side ratios without calling trigonometric functions.
    const uiFloat32 pc = h / L, ps = dy / L;
    uiFloat32 ca = 1.0f, sa = 0.0f;
    // Looking straight up or down leaves no horizontal direction, so the default heading set above
    // is kept instead of dividing by almost 0.
    if (h >= 0.000001f) ca = -dz / h, sa = -dx / h;
    const uiFloat32 cr = std::cos(roll), sr = std::sin(roll);
    uiMatrix m{};
    m.a00 = ca * cr + ps * sa * sr, m.a10 = pc * sr, m.a20 = ca * ps * sr - sa * cr;
    m.a01 = cr * ps * sa - ca * sr, m.a11 = pc * cr, m.a21 = sa * sr + ca * cr * ps;
    m.a02 = pc * sa, m.a12 = -ps, m.a22 = pc * ca;
    // Chosen so that the eye lands on the origin. With the eye at (0, 0, 5), the target at the
    // origin and no roll, the axes are unit and row 3 is (0, 0, -5), which puts the target on the
    // negative z axis.
    for (int j = 0; j < 3; ++j) A(m, 3, j) = -(cp->x * A(m, 0, j) + cp->y * A(m, 1, j) + cp->z * A(m, 2, j));
    // The view acts on points before the transform already held. m's fourth column stays 0, which
    // does no harm because multiMatrix() ignores it.
    multiMatrix(&m);
}

// ---- [font] ----------------------------------------------------------------------

namespace {
const auto& kShapes = kPxGlyph5x7;

// The 12-row cells, rows bottom up, built once from the shapes: two rows of
// descent below the shape, one column left free.
struct FontCells {
    unsigned char rows[95][12];
    FontCells() : rows{}
    {
        // glBitmap() reads rows from the bottom, so shape row 0 goes to cell row 8 and row 6 to
        // cell row 2. The shift moves bits 0..4 to 2..6, leaving the leftmost pixel, bit 7, clear.
        for (int c = 0; c < 95; ++c)
            for (int g = 0; g < 7; ++g) rows[c][2 + (6 - g)] = static_cast<unsigned char>(kShapes[c][g] << 2);
    }
};
const FontCells& Cells()
{
    // Built on the first call; the pointers glyph() returns stay valid until the program ends.
    static const FontCells cells;
    return cells;
}
}  // namespace

const unsigned char* uiCFont::glyph(int code)
{
    return code >= 32 && code <= 126 ? Cells().rows[code - 32] : nullptr;
}

void uiCFont::makeBitMapFont()
{
    // Frees the lists of an earlier call first. A current GL context is required.
    releaseBitMapFont();
    // Each cell row is a single byte; with the default alignment of 4, GL would skip three bytes
    // after every row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // 127 lists let a character code be added to the base directly, leaving those below 32 unused.
    // A base of 0 means failure, and drawString() then draws nothing.
    _m_listBase = glGenLists(127);
    if (_m_listBase != 0) {
        for (int c = 32; c <= 126; ++c) {
            glNewList(_m_listBase + uiUint32(c), GL_COMPILE);
            // The raster position advances 10 pixels after each 8-pixel cell, the step that
            // drawStringWithBack() counts on.
            glBitmap(8, 12, 0.0f, 0.0f, 10.0f, 0.0f, glyph(c));
            glEndList();
        }
    }
    setColor(1.0f, 1.0f, 1.0f, 0.25f);
    setBgColor(0.5f, 0.5f, 0.5f, 0.25f);
}

void uiCFont::releaseBitMapFont()
{
    if (_m_listBase != 0) glDeleteLists(_m_listBase, 127);
    _m_listBase = 0;
}

void uiCFont::setPosition(uiSint32 x, uiSint32 y) { glRasterPos2i(x, y); }
void uiCFont::setColor(const uiColor4f* c)
{
    if (c) _m_fontColor = *c;
}
void uiCFont::setColor(uiFloat32 r, uiFloat32 g, uiFloat32 b, uiFloat32 a) { _m_fontColor = {r, g, b, a}; }
void uiCFont::setBgColor(const uiColor4f* c)
{
    if (c) _m_fontBgColor = *c;
}
void uiCFont::setBgColor(uiFloat32 r, uiFloat32 g, uiFloat32 b, uiFloat32 a) { _m_fontBgColor = {r, g, b, a}; }

void uiCFont::drawString(const char* s)
{
    if (!s || _m_listBase == 0) return;
    for (; *s; ++s) {
        // The cast keeps codes above 127 from turning negative. Characters without a glyph are
        // skipped and take up no space.
        const int c = static_cast<unsigned char>(*s);
        if (c >= 32 && c <= 126) glCallList(_m_listBase + uiUint32(c));
    }
}

void uiCFont::drawStringWithBack(const char* s, uiSint32 x, uiSint32 y)
{
    if (!s) return;
    const uiSint32 len = uiSint32(std::strlen(s));
    glLoadIdentity();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4f(_m_fontBgColor.r, _m_fontBgColor.g, _m_fontBgColor.b, _m_fontBgColor.a);
    glBegin(GL_POLYGON);
    glVertex2i(x - 2, y - 2);
    // The background reaches 2 pixels beyond the 12-pixel cells on every side. Three characters at
    // x = 100 span 98 to 132.
    glVertex2i(x - 2, y + 14);
    glVertex2i(x + 10 * len + 2, y + 14);
    glVertex2i(x + 10 * len + 2, y - 2);
    glEnd();
    glLoadIdentity();
    // The colour has to be set before setPosition(), because glRasterPos captures the current
    // colour for the bitmaps that follow.
    glColor4f(_m_fontColor.r, _m_fontColor.g, _m_fontColor.b, _m_fontColor.a);
    setPosition(x, y);
    drawString(s);
}

// ---- [widget] --------------------------------------------------------------------

uiCObject::~uiCObject()
{
    // A widget going away never stays reachable through the class-wide pointers.
    if (uiCManager::m_focusObject == this) uiCManager::m_focusObject = nullptr;
    if (uiCManager::m_popupMenuObject == this) uiCManager::m_popupMenuObject = nullptr;
    uiCName::dispose(&m_objectName);
}

uiError uiCObject::createObjectName(const char* name)
{
    // The new name is made first, so a failure leaves the old one in place.
    uiCName* n = uiCName::create(name);
    if (!n) return 1;
    uiCName::dispose(&m_objectName);
    m_objectName = n;
    return 0;
}

// ---- [manager] -------------------------------------------------------------------

uiCManager::~uiCManager() { uiCObjectArray::dispose(&m_objectArray); }

uiCManager* uiCManager::create(uiCObject* popupMenu)
{
    uiCManager* m = new (std::nothrow) uiCManager;
    if (!m) return nullptr;
    // Created with 1, the array owns the widgets added to the manager and deletes them with it.
    m->m_objectArray = uiCObjectArray::create(1);
    if (!m->m_objectArray) {
        dispose(&m);
        return nullptr;
    }
    // This pointer is shared by the whole class, so creating another manager replaces the popup
    // menu for both.
    m_popupMenuObject = popupMenu;
    return m;
}

uiError uiCManager::addObject(uiCObject* obj) { return obj && m_objectArray ? m_objectArray->add(obj) : 1; }

void uiCManager::setFocusObject(uiCObject* obj)
{
    if (obj && obj == m_focusObject) return;
    uiCObject* old = m_focusObject;
    // focusOut() runs while m_focusObject still names the old widget, and focusIn() after it names
    // the new one.
    if (old) old->focusOut();
    m_focusObject = obj;
    if (obj) obj->focusIn();
}

void uiCManager::drawObject()
{
    for (uiSint32 i = 0; m_objectArray && i < m_objectArray->getNb(); ++i) {
        uiCObject* o = m_objectArray->getObj(i);
        if (o && o->getHideEnable() == 0) o->draw();
    }
    // Drawn last so that the popup lies over the other widgets.
    if (m_popupMenuObject) m_popupMenuObject->draw();
}

uiCObject* uiCManager::collisionObject(uiVector2f& point)
{
    // The focused widget is asked first and wins where widgets overlap. After it, the earliest
    // added widget that reports a hit is taken; hidden or inactive ones are passed over.
    if (m_focusObject && m_focusObject->getHideEnable() == 0 && m_focusObject->getActiveEnable() == 1)
        if (uiCObject* hit = m_focusObject->collision(point)) return hit;
    for (uiSint32 i = 0; m_objectArray && i < m_objectArray->getNb(); ++i) {
        uiCObject* o = m_objectArray->getObj(i);
        if (!o || o->getHideEnable() != 0 || o->getActiveEnable() != 1) continue;
        if (uiCObject* hit = o->collision(point)) return hit;
    }
    return nullptr;
}

uiCObject* uiCManager::collisionObject(uiSint32 x, uiSint32 y)
{
    uiVector2f p{uiFloat32(x), uiFloat32(y)};
    return collisionObject(p);
}

void uiCManager::mouse(uiSint32 button, uiSint32 state, uiSint32 x, uiSint32 y)
{
    if (button == UI_BUTTON_LEFT && state == UI_STATE_DOWN) {
        uiCObject* obj = collisionObject(x, y);
        // A press on empty space passes null and so takes the focus away from the old widget.
        setFocusObject(obj);
        if (obj) obj->mouse(button, state, x, y);
    } else if (button == UI_BUTTON_LEFT && state == UI_STATE_UP) {
        // The release goes to the widget that took the press, wherever the pointer is now, so a
        // drag that ends outside it is still finished.
        if (m_focusObject) m_focusObject->mouse(button, state, x, y);
    } else if (button == UI_BUTTON_RIGHT && state == UI_STATE_UP) {
        uiCObject* popup = m_popupMenuObject;
        // The popup opens only over empty space and not when it already has the focus.
        if (!popup || popup == m_focusObject || collisionObject(x, y)) return;
        setFocusObject(popup);
        // The menu is placed its own height below the pointer: at y 300 with a height of 80 it
        // gets 220. Other popup types gain the focus but are not moved.
        if (auto* menu = dynamic_cast<uiCPopupMenu*>(popup)) menu->setPosition(x, y - menu->getHeight());
    }
}

void uiCManager::motion(uiSint32 x, uiSint32 y)
{
    if (m_focusObject) m_focusObject->motion(x, y);
}

void uiCManager::passiveMotion(uiSint32 x, uiSint32 y)
{
    if (m_focusObject) m_focusObject->passiveMotion(x, y);
}

void uiCManager::keyboard(uiUint32 key)
{
    if (m_focusObject) m_focusObject->keyboard(key);
}

// ---- [drawing] -------------------------------------------------------------------

void uiDrawPolygon(const uiCPolygon2D* poly)
{
    if (!poly) return;
    // GL_POLYGON expects a convex outline. Colour, fill mode and transform are whatever the caller
    // has set.
    glBegin(GL_POLYGON);
    for (uiSint32 i = 0; i < poly->getNbPolyNodes(); ++i) {
        uiFloat32 x, y;
        poly->getPolyNodes()[i].getPosition(x, y);
        glVertex2f(x, y);
    }
    glEnd();
}

void uiDrawLine(uiSint32 w, uiSint32 h, uiBoolean pressed, uiBoolean active)
{
    // An inactive widget gets greys closer together, which makes its frame look faint.
    const uiFloat32 dark = active == 1 ? 0.2f : 0.4f, light = active == 1 ? 0.8f : 0.6f;
    // The first shade colours the bottom and right edges, the second the top and left. Swapping
    // them turns a raised frame into a sunken one.
    const uiFloat32 first = pressed ? light : dark, second = pressed ? dark : light;
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    glColor3f(first, first, first);
    glVertex2i(0, 0), glVertex2i(w, 0);
    glVertex2i(w, 0), glVertex2i(w, h);
    glColor3f(second, second, second);
    glVertex2i(w, h), glVertex2i(0, h);
    // Stops at 1 so as not to run over the bottom edge, which has the other shade.
    glVertex2i(0, h), glVertex2i(0, 1);
    glEnd();
}
