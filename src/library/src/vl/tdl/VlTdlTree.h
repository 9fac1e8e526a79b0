// Data-tree model: property records, nodes and the root. A node owns its
// children and its properties; deleting a node deletes its subtree. All text
// lives in VlString, so copies of a tree share their text blocks.
#pragma once
#include "PxTypes.h"
#include "string/VlString.h"
#include "tdl/VlTdlData.h"

enum VL_TDL_TREE_TYPE {
    VL_TDL_TREE_DATA       = 0,    // a value
    VL_TDL_TREE_SYMBOL     = 1,    // a named entry
    VL_TDL_TREE_ROOT       = 2,
    VL_TDL_TREE_INDEFINITE = -2,   // just created
    VL_TDL_TREE_ERROR      = -1,   // never assigned
};

class VlTdlProperty {
public:
    VlTdlProperty() : _next(nullptr) {}
    VlTdlProperty(const VlTdlProperty& other);   // link left null
    VlTdlProperty& operator=(const VlTdlProperty& other);

    const char* GetName() const { return _name.GetBuffer(); }
    const VlTdlData& GetData() const { return _data; }
    const char* GetComment() const { return _comment.GetBuffer(); }   // empty text when none
    VlTdlProperty* GetNextProperty() const { return _next; }
    void SetData(const char* name, const VlTdlData& data);
    void SetData(const VlString& name, const VlTdlData& data);
    void SetComment(const char* comment) { _comment.Assign(comment); }
    void SetComment(const VlString& comment) { _comment.Assign(comment); }

private:
    friend class VlTdlTree;
    VlString       _name;
    VlTdlData      _data;
    VlString       _comment;
    VlTdlProperty* _next;
};

class VlTdlRoot;

class VlTdlTree {
public:
    virtual ~VlTdlTree();

    // ---- node and value ----
    VL_TDL_TREE_TYPE GetType() const { return _type; }
    const char* GetSymbol() const { return _symbol.GetString(); }
    void SetSymbol(const char* symbol);
    void SetSymbol(const VlString& symbol);
    const VlTdlData& GetData() const { return _symbol; }
    void SetData(const VlTdlData& data);
    const char* GetComment() const { return _comment.GetBuffer(); }
    void SetComment(const char* comment) { _comment.Assign(comment); }
    void SetComment(const VlString& comment) { _comment.Assign(comment); }
    VlTdlTree* GetParentTree() const { return _parent; }

    // ---- children (positions from 0) ----
    int GetChildSize() const;
    int GetChildSize(const char* symbol) const;
    VlTdlTree* GetChildTree(int n) const;                       // null when out of range
    VlTdlTree* GetChildTree(const char* symbol, int n) const;   // match n among equal symbols
    VlTdlTree* GetNextTree() const { return _next; }
    VlTdlTree* GetNextTree(const char* symbol) const;
    VlTdlTree* AddChildTree();
    VlTdlTree* InsertChildTree(int n);
    VlTdlTree* AddChildData(const VlTdlData& data);
    void EraseChildTree(int n);
    void EraseChildTree(const char* symbol, int n);
    VlTdlRoot* DuplicateTree() const;   // caller owns the new root
    VlTdlRoot* CutTree();               // caller owns the new root
    void AppendTree(VlTdlRoot* root, int n);   // takes and deletes root
    void DestroyTree();                 // deletes this node

    // ---- properties (positions from 0) ----
    int GetPropertySize() const;
    VlTdlProperty* GetFirstProperty() const { return _property; }
    const VlTdlData& GetProperty(const char* name) const;
    const VlTdlData& GetProperty(const char* name, const VlTdlData& def) const;
    const VlTdlData& GetProperty(int n) const;
    const VlTdlData& GetProperty(int n, const VlTdlData& def) const;
    const char* GetPropertyName(int n) const;
    void SetProperty(const char* name, const VlTdlData& data);
    void SetProperty(const VlString& name, const VlTdlData& data);
    void EraseProperty(const char* name);
    PxBool CheckPropertyExist(const char* name) const;
    void SetPropertyComment(const char* name, const char* comment);
    void SetPropertyComment(const char* name, const VlString& comment);
    void SetPropertyComment(int n, const char* comment);
    void SetPropertyComment(int n, const VlString& comment);
    const char* GetPropertyComment(const char* name) const;
    const char* GetPropertyComment(int n) const;

    static const VlTdlData _def_result;   // what lookups that find nothing return

protected:
    VlTdlTree();
    VlTdlTree(const VlTdlTree&) = delete;
    VlTdlTree& operator=(const VlTdlTree&) = delete;

    void _copyFrom(const VlTdlTree& source);   // deep copy into a fresh node
    void _unlink();
    void _linkBefore(VlTdlTree* node, VlTdlTree* before);   // before null: at the end
    VlTdlProperty* _findProperty(const char* name) const;
    VlTdlProperty* _propertyAt(int n) const;   // n <= 0 gives the first

    VL_TDL_TREE_TYPE _type;
    VlTdlData        _symbol;
    VlString         _comment;
    VlTdlTree*       _next;
    VlTdlTree*       _prev;
    VlTdlTree*       _parent;
    VlTdlTree*       _child;
    VlTdlTree*       _child_btm;
    VlTdlProperty*   _property;
};

class VlTdlRoot : public VlTdlTree {
public:
    VlTdlRoot();
    VlTdlRoot* CreateClone() const;   // caller owns the copy
};
