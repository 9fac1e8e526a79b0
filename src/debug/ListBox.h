// ListBoxWidget: a tool window showing a list of text rows, each with an
// integer tag; the row under the pointer is highlighted, a left click
// selects (and scrolls back to the top), a right click pages long lists.
#pragma once
#include "VWindow.h"

// One row: a doubly linked node owning a copy of its text.
class ListElement {
public:
    ListElement() = default;
    ~ListElement() { delete[] m_str; }
    ListElement(const ListElement&) = delete;
    ListElement& operator=(const ListElement&) = delete;

    int Set(PxSint32 type, const char* text);
    void Get(PxSint32& type, char*& text) const { type = m_type, text = m_str; }
    int GetNumChildren() const;   // the elements after this one
    void AddNext(ListElement* p);
    int Del(ListElement* prev);   // unlinks this element, whose predecessor is prev
    ListElement* GetNext() const { return m_next; }
    ListElement* GetPrev() const { return m_prev; }
    void Print(VWindow* w, int x, int y) const;

    PxSint32     m_type = 0;
    char*        m_str = nullptr;
    ListElement* m_prev = nullptr;
    ListElement* m_next = nullptr;
};

class ListBoxWidget : public VWindow {
public:
    explicit ListBoxWidget(const WINDOWDEF& def);
    ~ListBoxWidget() override;
    void Draw(unsigned int active) override;
    void ClickLeft(int x, int y) override;
    void ClickRight(int x, int y) override;

    void SetListDrawPosition(int x, int y) { m_ListX = x, m_ListY = y; }
    int Set(int n, const PxSint32* types, const char* const* texts);   // in front of the rows there
    int AddLast(PxSint32 type, const char* text);
    int Add(int n, PxSint32 type, const char* text);   // becomes row n; 0 when n > count
    int Change(int n, PxSint32 type, const char* text);
    int Get(int n, PxSint32& type, char*& text) const;
    int Del(int n);
    void DelAll();
    void FreeAllItems();   // as DelAll, keeping the top row
    int GetNumItems() const { return m_root ? m_root->GetNumChildren() : 0; }
    PxSint32 GetSelectNo() const { return m_SelectNo; }
    int SetSelectNo(int n);
    PxSint32 GetCursorTop() const { return m_CursorTop; }

    ListElement* m_root;
    PxSint32     m_ListX = 0, m_ListY = 0;
    PxSint32     m_SelectNo = 0;
    PxSint32     m_CursorNo = 0;
    PxSint32     m_CursorTop = 0;
    PxSint32     m_CurrentPathMode = 0;   // kept for the file browser built on it

private:
    ListElement* Row(int n) const;   // row n, or null
    void FreeRows();
};
