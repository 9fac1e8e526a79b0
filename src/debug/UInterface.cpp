// The immediate widget toolkit.
#include "UInterface.h"

#include "DvDPrint.h"
#include "DvPrimitive.h"
#include "Resolution.h"
#include "ZtPrint.h"
#include "io/Pad.h"

#include <algorithm>
#include <cmath>

namespace {
ZtPolygonVertex Vertex(float x, float y, float z, unsigned color)
{
    ZtPolygonVertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.col = color;
    return v;
}
// Takes ownership of cb and frees the callback held before. Null just clears the slot. Passing the
// pointer already held is not allowed, because it would be deleted and then stored again.
void Replace(callback*& held, callback* cb)
{
    delete held;
    held = cb;
}

// A position scaled from one extent to another, exactly for equal extents.
int Scale(int v, PxUint32 from, PxUint32 to)
{
    // A zero extent leaves the position as it is and so avoids a division by zero.
    if (from == 0 || from == to) return v;
    // Floor rather than a plain cast, so that positions left of or above the origin stay outside:
    // from 1280 to 640, 3 becomes 1 and -1 becomes -1, where truncation would give 0.
    return int(std::floor(double(v) * double(to) / double(from)));
}

struct Extents {
    PxUint32 dw = 0, dh = 0, sw = 0, sh = 0;
};
// Asked anew on each call, so a change of resolution needs no notice to the widgets.
Extents CurrentExtents()
{
    Extents e;
    GetResolution(&e.dw, &e.dh);
    GetSpriteResolution(&e.sw, &e.sh);
    return e;
}
}  // namespace

void UInterface::drawRoot(UInterface* root)
{
    if (!root) return;
    // The result is kept so that the pop below balances a push that took place.
    const PxBool pushed = DvDPrintPush();
    DvDPrintSetSize(8);
    int w = 0, h = 0;
    spaceSize(&w, &h);
    DvDPrintSetSpace(PxFloat32(w), PxFloat32(h));
    root->draw();
    if (pushed) DvDPrintPop();
}

void UInterface::spaceSize(int* w, int* h)
{
    const Extents e = CurrentExtents();
    *w = int(e.sw);
    *h = int(e.sh);
}
int UInterface::displayToSpaceX(int x) { const Extents e = CurrentExtents(); return Scale(x, e.dw, e.sw); }
int UInterface::displayToSpaceY(int y) { const Extents e = CurrentExtents(); return Scale(y, e.dh, e.sh); }

// ---- [widget] ---------------------------------------------------------------------

UInterface::~UInterface()
{
    // A child's destructor does not take it out of its parent's list, so a child must not be
    // deleted on its own while its parent lives.
    for (UInterface* child : m_children) delete child;
    delete m_cfOnClick;
    delete m_cfOnLeftDown;
    delete m_cfOnOver;
    delete m_cfOnDraw;
}

// The child must not already have a parent, or both would delete it. The order of adding is also
// the order of update and of drawing.
void UInterface::addChild(UInterface* child)
{
    if (!child) return;
    child->m_parent = this;
    m_children.push_back(child);
}

void UInterface::setOnClick(callback* cb) { Replace(m_cfOnClick, cb); }
void UInterface::setOnLeftDown(callback* cb) { Replace(m_cfOnLeftDown, cb); }
void UInterface::setOnOver(callback* cb) { Replace(m_cfOnOver, cb); }
void UInterface::setOnDraw(callback* cb) { Replace(m_cfOnDraw, cb); }

// After a reset the results run -1.0, -1.01, -1.02 and so on, so rectangles drawn later in the
// same tree get their own, lower depth.
float UInterface::getAndStepZ()
{
    const float z = sm_z;
    sm_z -= 0.01f;
    return z;
}

void UInterface::update()
{
    // Disabling stops the whole subtree, since children are reached from here. The positions also
    // stay as last worked out, and draw goes on using them.
    if (!m_enable) return;
    // The mouse where the widgets draw.
    const int mx = displayToSpaceX(g_Mouse.GetPositionX()), my = displayToSpaceY(g_Mouse.GetPositionY());
    // The parent has already worked out its own position when it calls this: a root at 100 with a
    // child at 20 puts the child at 120.
    m_sx = m_x + (m_parent ? m_parent->m_sx : 0);
    m_sy = m_y + (m_parent ? m_parent->m_sy : 0);
    m_mx = mx - m_sx;
    m_my = my - m_sy;
    // A child may replace this widget's children in its event: walk a copy.
    const std::vector<UInterface*> children = m_children;
    // Children go first and do not consume the event: a click on a child that lies inside this
    // rectangle also reaches this widget's callback. Children outside the rectangle still get
    // theirs, because the test comes later.
    for (UInterface* child : children) child->update();
    // The edges do not count: x 10 with width 100 is hit from 11 to 109.
    const bool inside = m_sx < mx && mx < m_sx + m_w && m_sy < my && my < m_sy + m_h;
    if (!inside) return;
    // One kind of event per frame at most. A press without a click callback still ends the chain
    // and does not fall through to the hover callback.
    if (g_Mouse.Press(PX_MOUSE_BUTTON_LEFT)) {
        if (m_cfOnClick) m_cfOnClick->invoke(this);
    } else if (g_Mouse.Repeat(PX_MOUSE_BUTTON_LEFT)) {
        if (m_cfOnLeftDown) m_cfOnLeftDown->invoke(this);
    } else if (m_cfOnOver) {
        m_cfOnOver->invoke(this);
    }
}

// Draws at the position the last update stored, so update has to run first. An invisible widget
// hides its children too.
void UInterface::draw()
{
    if (!m_visible) return;
    // The root restarts the depths for its tree; otherwise they would sink further with each
    // frame.
    if (!m_parent) resetZ();
    const float z = getAndStepZ();
    const float x = float(m_sx), y = float(m_sy);
    const ZtPolygonVertex v[4] = {Vertex(x, y, z, m_color), Vertex(x + float(m_w), y, z, m_color),
                                  Vertex(x, y + float(m_h), z, m_color),
                                  Vertex(x + float(m_w), y + float(m_h), z, m_color)};
    DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, true);
    DvPrimitiveSetPolygonVertex(v, 4, 4, &PX_UNIT_MATRIX);
    DvDPrintSetColor(m_fontColor);
    // A text longer than its widget is cut at the widget's right edge, as a
    // clip would, instead of running over its neighbours.
    const int cell = ZtGetPrintWidth();
    // The text starts 4 units in: a width of 64 with cells of 8 leaves room for (64 - 4) / 8 = 7
    // characters. A width of 4 or less prints none.
    const int fit = cell > 0 && m_w > 4 ? (m_w - 4) / cell : 0;
    ZtPrint(m_sx + 4, m_sy + 4, "%.*s", std::min(fit, int(m_text.size())), m_text.c_str());
    // After this widget's text but before the children: a font colour set here shows in the next
    // frame, while changes to the children show at once.
    if (m_cfOnDraw) m_cfOnDraw->invoke(this);
    for (UInterface* child : m_children) child->draw();
}

// ---- [button] ---------------------------------------------------------------------

UIButton::UIButton()
{
    // These use the ordinary callback slots, so a caller who sets its own hover or draw callback
    // on a button replaces the highlight.
    setOnOver(new callback_to_method<UIButton>(this, &UIButton::onOver));
    setOnDraw(new callback_to_method<UIButton>(this, &UIButton::onDraw));
}

void UIButton::onDraw(UInterface*)
{
    setFontColor(m_over ? 0xFFFF0000 : 0xFFFFFFFF);
    // Cleared on each draw, so the next update has to find the mouse here again to keep the text
    // red.
    m_over = false;
}

// ---- [slider] ---------------------------------------------------------------------

UISlider::UISlider()
{
    setSize(0, 0, 128, 32);
    setOnDraw(new callback_to_method<UISlider>(this, &UISlider::onDraw));
    setOnLeftDown(new callback_to_method<UISlider>(this, &UISlider::onLeftDown));
}

UISlider::~UISlider() { delete m_cfOnChange; }

void UISlider::setOnChange(callback* cb) { Replace(m_cfOnChange, cb); }

void UISlider::onLeftDown(UInterface*)
{
    // The rail has a margin of 4 on each side. At width 128 the span is 120, and a cursor at 64
    // gives 60 / 120 = 0.5; the margins themselves clamp to 0 or 1.
    const int span = m_w - 8;
    const float v = span != 0 ? float(cursorX() - 4) / float(span) : 0.0f;
    m_value = std::clamp(v, 0.0f, 1.0f);
    if (m_cfOnChange) m_cfOnChange->invoke(this);
}

void UISlider::onDraw(UInterface*)
{
    // A depth of its own, one step below the rectangle that draw has just set.
    const float z = getAndStepZ();
    const int w = m_w - 8, left = m_sx + 4, top = m_sy, h = m_h, mid = top + h / 2;
    std::vector<ZtPolygonVertex> v;
    auto line = [&](float x0, float y0, float x1, float y1, unsigned c) {
        v.push_back(Vertex(x0, y0, z, c));
        v.push_back(Vertex(x1, y1, z, c));
    };
    for (int i = 0; i <= 10; ++i) {
        // Multiplying before dividing puts the last of the eleven ticks exactly at the rail's end.
        const float x = float(left + w * i / 10);
        line(x, float(mid + h / 4), x, float(mid - h / 4), 0xFFFFFFFF);
    }
    line(float(left), float(mid), float(left + w), float(mid), 0xFFFFFFFF);
    const float kx = float(left) + float(w) * m_value;
    line(kx, float(top + (h / 2) * 2), kx, float(top), 0xFFFF0000);
    DvPrimitiveSetType(ZT_PRIM_TYPE_LINE_2D, true);
    DvPrimitiveSetPolygonVertex(v.data(), PxSint32(v.size()), 2, &PX_UNIT_MATRIX);
}

// ---- [list] -----------------------------------------------------------------------

UIList::UIList(int itemWidth, int itemHeight, int itemNum)
    : m_itemWidth(itemWidth), m_itemHeight(itemHeight), m_itemNum(itemNum > 0 ? itemNum : 1)
{
    // The rectangle covers the rows alone; the two page buttons stand in the row below it.
    setSize(0, 0, itemWidth, m_itemNum * itemHeight);
    setOnDraw(new callback_to_method<UIList>(this, &UIList::onDraw));
    m_prior = new UIButton;
    m_prior->setText("PRIOR");
    m_prior->setSize(0, m_itemNum * itemHeight, 64, itemHeight);
    m_prior->setColor(0x80FFFFFF);
    m_prior->setOnClick(new callback_to_method<UIList>(this, &UIList::onPriorClick));
    addChild(m_prior);
    m_next = new UIButton;
    m_next->setText("NEXT");
    // Half the width, rounded up to a multiple of 8: 200 gives 104.
    m_next->setSize(((itemWidth / 2 + 7) / 8) * 8, m_itemNum * itemHeight, 64, itemHeight);
    m_next->setColor(0x80FFFFFF);
    m_next->setOnClick(new callback_to_method<UIList>(this, &UIList::onNextClick));
    addChild(m_next);
}

UIList::~UIList()
{
    // The items and page buttons are children, which the base destructor frees.
    delete m_pOnClick;
    delete m_pOnOver;
}

void UIList::addItem(int id, const std::string& text)
{
    auto* item = new UItem(id);
    item->setText(text);
    // The row repeats on each page: with 10 rows, item 13 stands in row 3, over item 3. onDraw
    // decides which of them shows.
    item->setSize(0, m_itemHeight * int(m_items.size() % size_t(m_itemNum)), m_itemWidth, m_itemHeight);
    item->setOnClick(new callback_to_method<UIList>(this, &UIList::onItemClick));
    item->setOnOver(new callback_to_method<UIList>(this, &UIList::onItemOver));
    addChild(item);
    m_items.push_back(item);
}

// Hides the base setter: this callback receives the clicked item, not the list.
void UIList::setOnClick(callback* cb) { Replace(m_pOnClick, cb); }
void UIList::setOnOver(callback* cb) { Replace(m_pOnOver, cb); }

int UIList::getNumPages() const
{
    // Rounds up: 21 items in pages of 10 make 3. An empty list still counts as one page, so page 0
    // exists.
    const unsigned pages = (unsigned(m_items.size()) + unsigned(m_itemNum) - 1) / unsigned(m_itemNum);
    return pages ? int(pages) : 1;
}

void UIList::onItemClick(UInterface* item)
{
    if (m_pOnClick) m_pOnClick->invoke(item);
}

void UIList::onItemOver(UInterface* item)
{
    // Kept until another item is hovered, so the highlight stays after the mouse leaves.
    m_overItem = item;
    if (m_pOnOver) m_pOnOver->invoke(item);
}

void UIList::onPriorClick(UInterface*) { m_pageNum = m_pageNum == 0 ? getNumPages() - 1 : m_pageNum - 1; }
void UIList::onNextClick(UInterface*) { m_pageNum = m_pageNum + 1 >= getNumPages() ? 0 : m_pageNum + 1; }

void UIList::onDraw(UInterface*)
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        const int n = int(i);
        const bool shown = m_pageNum * m_itemNum <= n && n < (m_pageNum + 1) * m_itemNum;
        m_items[i]->setVisible(shown);
        // Enable has to follow visible, because update does not look at visibility: items of other
        // pages would otherwise take clicks in the same rows.
        m_items[i]->setEnable(shown);
        // Rewritten each frame, which removes the old highlight and also overrides a colour set
        // from outside.
        m_items[i]->setColor(i % 2 ? 0xFF404040 : 0xFF202020);
    }
    if (m_overItem) m_overItem->setColor(0xFF800000);
}
