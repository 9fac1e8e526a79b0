// The list box window.
#include "ListBox.h"

#include "PxError.h"
#include "io/MouseMgr.h"

#include <algorithm>
#include <cstring>
#include <new>

// Keeps rows of tagged text in a doubly linked list and draws them in a window where the mouse
// highlights, selects and pages. The list hangs from a root element that holds no row, so row 0 is
// the root's successor and inserting or unlinking at the front needs no special case. Rows are
// found by walking from the root, and their count is walked anew each time. Drawing starts at
// m_CursorTop, which ClickRight advances and ClickLeft resets. An element owns its text: the new
// copy is made before the old one is freed, so the text passed in may be the element's own, and
// null is stored as an empty string.
int ListElement::Set(PxSint32 type, const char* text)
{
    m_type = type;
    const size_t n = std::strlen(text ? text : "") + 1;
    char* s = new char[n];
    std::memcpy(s, text ? text : "", n);
    delete[] m_str;
    m_str = s;
    return 1;
}

int ListElement::GetNumChildren() const
{
    int n = 0;
    for (const ListElement* e = m_next; e; e = e->m_next) ++n;
    return n;
}

void ListElement::AddNext(ListElement* p)
{
    // Both of p's links are overwritten, so p must not be in a list already. The old successor is
    // relinked before m_next changes, while it can still be reached.
    p->m_prev = this;
    p->m_next = m_next;
    if (m_next) m_next->m_prev = p;
    m_next = p;
}

int ListElement::Del(ListElement* prev)
{
    if (prev) prev->m_next = m_next;
    if (m_next) m_next->m_prev = prev;
    m_prev = m_next = nullptr;
    return 1;
}

void ListElement::Print(VWindow* w, int x, int y) const
{
    if (w && m_str) w->DrawStringCore(x, y, m_str);   // plain text: percent signs stay
}

ListBoxWidget::ListBoxWidget(const WINDOWDEF& def) : VWindow(def), m_root(new ListElement) {}

ListBoxWidget::~ListBoxWidget()
{
    FreeRows();
    delete m_root;
}

ListElement* ListBoxWidget::Row(int n) const
{
    if (n < 0) return nullptr;
    ListElement* e = m_root->GetNext();
    for (; e && n > 0; --n) e = e->GetNext();
    return e;
}

void ListBoxWidget::FreeRows()
{
    ListElement* e = m_root->GetNext();
    while (e) {
        // The successor is read before the delete, since the link goes with the element.
        ListElement* next = e->GetNext();
        delete e;
        e = next;
    }
    m_root->m_next = nullptr;
}

int ListBoxWidget::Set(int n, const PxSint32* types, const char* const* texts)
{
    // The insertion point moves along with each new row, which keeps the given order: A and B set
    // over an existing X give A, B, X.
    ListElement* at = m_root;
    for (int i = 0; i < n; ++i) {
        auto* e = new ListElement;
        e->Set(types[i], texts[i]);
        at->AddNext(e);
        at = e;
    }
    return 1;
}

int ListBoxWidget::AddLast(PxSint32 type, const char* text)
{
    ListElement* at = m_root;
    while (at->GetNext()) at = at->GetNext();
    auto* e = new ListElement;
    e->Set(type, text);
    at->AddNext(e);
    return 1;
}

int ListBoxWidget::Add(int n, PxSint32 type, const char* text)
{
    // n equal to the count is allowed and appends. Row 0 goes in behind the root, which Row cannot
    // return.
    if (n < 0 || n > GetNumItems()) return 0;
    ListElement* before = n == 0 ? m_root : Row(n - 1);
    auto* e = new ListElement;
    e->Set(type, text);
    before->AddNext(e);
    return 1;
}

int ListBoxWidget::Change(int n, PxSint32 type, const char* text)
{
    ListElement* e = Row(n);
    return e ? e->Set(type, text) : 0;
}

int ListBoxWidget::Get(int n, PxSint32& type, char*& text) const
{
    const ListElement* e = Row(n);
    if (!e) return 0;
    e->Get(type, text);
    return 1;
}

int ListBoxWidget::Del(int n)
{
    ListElement* e = Row(n);
    if (!e) return 0;
    // The predecessor of the first row is the root, so there is always an element to relink.
    // Unlinking must come before the delete.
    e->Del(e->GetPrev());
    delete e;
    return 1;
}

void ListBoxWidget::DelAll()
{
    FreeAllItems();
    m_CursorTop = 0;
}

void ListBoxWidget::FreeAllItems()
{
    FreeRows();
    delete m_root;
    // The root is replaced as well, so a pointer to the old one must not be kept across this call.
    m_root = new ListElement;
    m_SelectNo = m_CursorNo = 0;
}

int ListBoxWidget::SetSelectNo(int n)
{
    if (n < 0 || n > GetNumItems() - 1) return 0;
    m_SelectNo = n;
    return 1;
}

void ListBoxWidget::Draw(unsigned int active)
{
    VWindow::Draw(active);
    ListElement* e = Row(m_CursorTop);
    for (int k = 0; e; e = e->GetNext(), ++k) e->Print(this, m_ListX, m_ListY + 16 * k);
    const int count = GetNumItems();
    PxVectorXYZ p{};
    g_Mouse.GetPosition(&p);
    PxUint32 cursorColor = 0xFF80A080;
    if (Inner(int(p.x), int(p.y))) {
        // Rows are 16 pixels high and centred on their text position, hence the 8. The pointer's y
        // still includes the window's m_y, which ClickLeft's y does not. With the pointer 40 below
        // the list origin, (40 + 8) / 16 gives row 3.
        int r = (int(p.y) - m_ListY - m_y + 8) / 16;
        r = std::max(r, 0);
        r = std::min(r, count - 1);
        m_CursorNo = r;
        cursorColor = 0xFF00FF00;
    }
    // The bars are placed from the list origin; the scroll offset is not applied.
    auto bar = [&](int r, PxUint32 color, bool filled) {
        // The bar's lower edge is cut at the window's bottom; a bar starting at or below that edge
        // is not drawn.
        const int top = m_y + m_ListY + 16 * r - 8, bottom = std::min(top + 16, m_y + m_hy);
        if (top >= m_y + m_hy) return;
        const int left = m_x + m_ListX - 8, width = m_wx - m_ListX;
        if (filled) {
            vwin::FillRect(left, top, width, bottom - top, color);
        } else {
            vwin::DrawRect(left, top, width, bottom - top, color);
        }
    };
    bar(m_CursorNo, cursorColor, true);
    bar(m_SelectNo, 0xFF80A080, false);
}

void ListBoxWidget::ClickLeft(int x, int y)
{
    // The scroll offset is added before it is reset: 40 pixels below the origin with the top at 20
    // selects 3 + 20 = 23.
    int r = (y - m_ListY + 8) / 16 + m_CursorTop;
    r = std::max(r, 0);
    r = std::min(r, GetNumItems() - 1);
    m_SelectNo = r;
    m_CursorTop = 0;
    PxErrorPrint("Sel = %d %d %d %d", x, y, (y - m_ListY) / 8, int(m_SelectNo));
}

void ListBoxWidget::ClickRight(int, int)
{
    const int count = GetNumItems();
    // Lists of up to 30 rows do not page. With 50 rows the top goes 0, 20, 40 and back to 0.
    if (count <= 30) return;
    m_CursorTop += 20;
    if (m_CursorTop >= count) m_CursorTop = 0;
}
