// Data-tree nodes: sibling chains, child edits, deep copies and property lists.
// Sections: [properties] [node] [children] [copy and move] [root]
#include "tdl/VlTdlTree.h"

#include <cstring>

namespace {

// Compares bytes, so names and symbols are case-sensitive. Neither argument may be null; the
// lookups test their own argument first.
bool _same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

const VlTdlData VlTdlTree::_def_result("");

// ---- [properties] -----------------------------------------------------------

VlTdlProperty::VlTdlProperty(const VlTdlProperty& other)
    : _name(other._name), _data(other._data), _comment(other._comment), _next(nullptr)
{
}

VlTdlProperty& VlTdlProperty::operator=(const VlTdlProperty& other)
{
    _name = other._name;
    _data = other._data;
    _comment = other._comment;
    _next = nullptr;
    return *this;
}

// The comment and the link stay untouched, which lets SetProperty replace a value in place without
// moving the property or losing its comment.
void VlTdlProperty::SetData(const char* name, const VlTdlData& data)
{
    _name.Assign(name);
    _data = data;
}

void VlTdlProperty::SetData(const VlString& name, const VlTdlData& data)
{
    _name.Assign(name);
    _data = data;
}

int VlTdlTree::GetPropertySize() const
{
    int n = 0;
    for (VlTdlProperty* p = _property; p; p = p->_next) n++;
    return n;
}

VlTdlProperty* VlTdlTree::_findProperty(const char* name) const
{
    if (!name) return nullptr;
    for (VlTdlProperty* p = _property; p; p = p->_next) {
        if (_same(p->GetName(), name)) return p;
    }
    return nullptr;
}

// A count past the end runs off the list and gives null, while a negative one never enters the
// loop and gives the first property. Callers that must refuse negatives test for them beforehand.
VlTdlProperty* VlTdlTree::_propertyAt(int n) const
{
    VlTdlProperty* p = _property;
    for (int i = 0; p && i < n; ++i) p = p->_next;
    return p;
}

const VlTdlData& VlTdlTree::GetProperty(const char* name) const { return GetProperty(name, _def_result); }

// The result refers either to the property's own data or to def itself. It is valid only while
// that property stays in the tree, or while the caller's def lives.
const VlTdlData& VlTdlTree::GetProperty(const char* name, const VlTdlData& def) const
{
    const VlTdlProperty* p = _findProperty(name);
    return p ? p->_data : def;
}

const VlTdlData& VlTdlTree::GetProperty(int n) const { return GetProperty(n, _def_result); }

const VlTdlData& VlTdlTree::GetProperty(int n, const VlTdlData& def) const
{
    const VlTdlProperty* p = _propertyAt(n);
    return p ? p->_data : def;
}

const char* VlTdlTree::GetPropertyName(int n) const
{
    const VlTdlProperty* p = _propertyAt(n);
    return p ? p->GetName() : nullptr;
}

void VlTdlTree::SetProperty(const char* name, const VlTdlData& data) { SetProperty(VlString(name), data); }

// Names stay unique because an existing property is reused. A new one goes to the end, so
// positions follow the order of first setting.
void VlTdlTree::SetProperty(const VlString& name, const VlTdlData& data)
{
    if (VlTdlProperty* p = _findProperty(name.GetBuffer())) {
        p->SetData(name, data);
        return;
    }
    auto* added = new VlTdlProperty();
    added->SetData(name, data);
    VlTdlProperty** tail = &_property;
    while (*tail) tail = &(*tail)->_next;
    *tail = added;
}

void VlTdlTree::EraseProperty(const char* name)
{
    if (!name) return;
    // link points at the pointer that leads to the property, be it the head or the _next of the
    // one before, so removing the first needs no special case.
    for (VlTdlProperty** link = &_property; *link; link = &(*link)->_next) {
        if (_same((*link)->GetName(), name)) {
            VlTdlProperty* gone = *link;
            *link = gone->_next;
            delete gone;
            return;
        }
    }
}

PxBool VlTdlTree::CheckPropertyExist(const char* name) const { return _findProperty(name) ? 1 : 0; }

void VlTdlTree::SetPropertyComment(const char* name, const char* comment)
{
    if (VlTdlProperty* p = _findProperty(name)) p->SetComment(comment);
}

void VlTdlTree::SetPropertyComment(const char* name, const VlString& comment)
{
    if (VlTdlProperty* p = _findProperty(name)) p->SetComment(comment);
}

void VlTdlTree::SetPropertyComment(int n, const char* comment)
{
    // _propertyAt would take a negative position as the first property, so it is refused here.
    if (n < 0) return;
    if (VlTdlProperty* p = _propertyAt(n)) p->SetComment(comment);
}

void VlTdlTree::SetPropertyComment(int n, const VlString& comment)
{
    if (n < 0) return;
    if (VlTdlProperty* p = _propertyAt(n)) p->SetComment(comment);
}

const char* VlTdlTree::GetPropertyComment(const char* name) const
{
    const VlTdlProperty* p = _findProperty(name);
    return p ? p->GetComment() : nullptr;
}

const char* VlTdlTree::GetPropertyComment(int n) const
{
    // Unlike GetProperty and GetPropertyName, a negative position finds nothing here.
    if (n < 0) return nullptr;
    const VlTdlProperty* p = _propertyAt(n);
    return p ? p->GetComment() : nullptr;
}

// ---- [node] -------------------------------------------------------------------

VlTdlTree::VlTdlTree()
    : _type(VL_TDL_TREE_INDEFINITE), _symbol(), _comment(), _next(nullptr), _prev(nullptr),
      _parent(nullptr), _child(nullptr), _child_btm(nullptr), _property(nullptr)
{
}

VlTdlTree::~VlTdlTree()
{
    while (_child) delete _child;   // each child unlinks itself
    // Takes the node out of its parent's chain, so a subtree can be deleted directly. The loop
    // above depends on this too: each deleted child moves _child on to the next one until it is
    // null.
    _unlink();
    while (_property) {
        VlTdlProperty* gone = _property;
        _property = gone->_next;
        delete gone;
    }
}

// Joins the neighbours, moves the parent's first and last pointers where they named this node, and
// clears the node's own links. The subtree and properties stay with the node. Calling it on an
// unlinked node changes nothing.
void VlTdlTree::_unlink()
{
    if (_prev) _prev->_next = _next;
    if (_next) _next->_prev = _prev;
    if (_parent) {
        if (_parent->_child == this) _parent->_child = _next;
        if (_parent->_child_btm == this) _parent->_child_btm = _prev;
    }
    _next = nullptr;
    _prev = nullptr;
    _parent = nullptr;
}

// Node must be unlinked, because its old links are overwritten, and before must be null or a child
// of this node. With children A and B and before = B, node gets _prev A and _next B; with null it
// follows _child_btm and becomes the new last child.
void VlTdlTree::_linkBefore(VlTdlTree* node, VlTdlTree* before)
{
    node->_parent = this;
    node->_next = before;
    node->_prev = before ? before->_prev : _child_btm;
    if (node->_prev) node->_prev->_next = node;
    else _child = node;
    if (before) before->_prev = node;
    else _child_btm = node;
}

// Symbol and value share the _symbol field, and _type tells which one it holds. Setting one
// therefore replaces the other; children and properties are kept.
void VlTdlTree::SetSymbol(const char* symbol)
{
    _type = VL_TDL_TREE_SYMBOL;
    _symbol = VlTdlData(symbol ? symbol : "");
}

void VlTdlTree::SetSymbol(const VlString& symbol)
{
    _type = VL_TDL_TREE_SYMBOL;
    _symbol = VlTdlData();
    _symbol.SetString(symbol);
}

void VlTdlTree::SetData(const VlTdlData& data)
{
    _type = VL_TDL_TREE_DATA;
    _symbol = data;
}

void VlTdlTree::DestroyTree() { delete this; }

// ---- [children] ---------------------------------------------------------------

int VlTdlTree::GetChildSize() const
{
    int n = 0;
    for (VlTdlTree* c = _child; c; c = c->_next) n++;
    return n;
}

int VlTdlTree::GetChildSize(const char* symbol) const
{
    if (!symbol) return 0;
    int n = 0;
    // Compares the text of _symbol without looking at the node type, as the other lookups by
    // symbol do.
    for (VlTdlTree* c = _child; c; c = c->_next) n += _same(c->GetSymbol(), symbol);
    return n;
}

VlTdlTree* VlTdlTree::GetChildTree(int n) const
{
    if (n < 0) return nullptr;
    VlTdlTree* c = _child;
    for (int i = 0; c && i < n; ++i) c = c->_next;
    return c;
}

VlTdlTree* VlTdlTree::GetChildTree(const char* symbol, int n) const
{
    if (!symbol || n < 0) return nullptr;
    for (VlTdlTree* c = _child; c; c = c->_next) {
        // n falls only on a match, because the comparison comes first. For children a, b, a and
        // the symbol a, n = 1 gives the third child.
        if (_same(c->GetSymbol(), symbol) && n-- == 0) return c;
    }
    return nullptr;
}

VlTdlTree* VlTdlTree::GetNextTree(const char* symbol) const
{
    if (!symbol) return nullptr;
    // The search starts after this node, so calling it on each result in turn walks through the
    // siblings of one name.
    for (VlTdlTree* c = _next; c; c = c->_next) {
        if (_same(c->GetSymbol(), symbol)) return c;
    }
    return nullptr;
}

VlTdlTree* VlTdlTree::AddChildTree()
{
    auto* node = new VlTdlTree();
    _linkBefore(node, nullptr);
    return node;
}

VlTdlTree* VlTdlTree::InsertChildTree(int n)
{
    auto* node = new VlTdlTree();
    // A position of 0 or less puts the node first. One past the end finds no child, and the
    // resulting null appends it.
    _linkBefore(node, n <= 0 ? _child : GetChildTree(n));
    return node;
}

VlTdlTree* VlTdlTree::AddChildData(const VlTdlData& data)
{
    VlTdlTree* node = AddChildTree();
    node->SetData(data);
    return node;
}

// A negative position erases the first child. One out of range erases nothing, since deleting null
// has no effect.
void VlTdlTree::EraseChildTree(int n) { delete GetChildTree(n < 0 ? 0 : n); }

void VlTdlTree::EraseChildTree(const char* symbol, int n) { delete GetChildTree(symbol, n < 0 ? 0 : n); }

// ---- [copy and move] ------------------------------------------------------------

void VlTdlTree::_copyFrom(const VlTdlTree& source)
{
    _type = source._type;
    _symbol = source._symbol;
    // Copied properties are chained straight onto the tail without a search by name, as the source
    // names are already unique. The node must be fresh, because the first copy overwrites
    // _property.
    VlTdlProperty** tail = &_property;
    for (const VlTdlProperty* p = source._property; p; p = p->_next) {
        *tail = new VlTdlProperty(*p);
        tail = &(*tail)->_next;
    }
    for (const VlTdlTree* c = source._child; c; c = c->_next) AddChildTree()->_copyFrom(*c);
}

VlTdlRoot* VlTdlTree::DuplicateTree() const
{
    // The copy becomes the only child of a new root. Copying a whole document is the job of
    // CreateClone, which fills the root itself and adds no extra level.
    auto* root = new VlTdlRoot();
    root->AddChildTree()->_copyFrom(*this);
    return root;
}

VlTdlRoot* VlTdlTree::CutTree()
{
    // Removes the node from its old parent before linking it under the new root; _linkBefore would
    // otherwise leave the old chain pointing at it.
    _unlink();
    auto* root = new VlTdlRoot();
    root->_linkBefore(this, nullptr);
    return root;
}

void VlTdlTree::AppendTree(VlTdlRoot* root, int n)
{
    if (!root) return;
    // The place is looked up once, before anything moves. Each node then goes in front of the same
    // child, which keeps their order: children A, B with a root holding X, Y and n = 1 give A, X,
    // Y, B.
    VlTdlTree* before = n <= 0 ? _child : GetChildTree(n);
    while (VlTdlTree* moved = root->_child) {
        moved->_unlink();
        _linkBefore(moved, before);
    }
    // Its children have moved out by now, so only the root and its own properties are freed. The
    // caller must not use the root again.
    delete root;
}

// ---- [root] -----------------------------------------------------------------------

VlTdlRoot::VlTdlRoot()
{
    _type = VL_TDL_TREE_ROOT;
    _symbol = VlTdlData("ROOT");
}

VlTdlRoot* VlTdlRoot::CreateClone() const
{
    auto* clone = new VlTdlRoot();
    clone->_copyFrom(*this);
    return clone;
}
