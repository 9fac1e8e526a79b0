// VlTdlParser: reads a zero-terminated text of the data-tree format into a
// VlTdlRoot, and writes a tree back as text. Syntax errors give the system's
// Shift-JIS messages, each prefixed with its line number.
#pragma once
#include "PxTypes.h"
#include "string/VlString.h"
#include "tdl/VlTdlTree.h"

// Token kinds: punctuation tokens are their own byte (0 is the end of text).
enum : PxSint32 {
    VL_TDL_TOKEN_ERROR  = -1,
    VL_TDL_TOKEN_SYMBOL = 1001,
    VL_TDL_TOKEN_S32    = 2000,
    VL_TDL_TOKEN_F32    = 2001,
    VL_TDL_TOKEN_STRING = 2002,
};

// Deepest block nesting the parser accepts; deeper text is refused with a
// message instead of recursing without bound.
constexpr int VL_TDL_PARSER_MAX_DEPTH = 200;

typedef void (*VlTdlErrorPrintFunc)(const char* text);

class VlTdlParser {
public:
    VlTdlParser();
    ~VlTdlParser() {}

    // A new root (caller owns it), or null after a syntax error.
    VlTdlRoot* CreateTreeFromText(const char* text);
    // Every child of tree, at depth 0; isRightComment puts property comments
    // to the right of their property instead of above it.
    VlString WriteTree(VlTdlTree* tree, PxUint32 isRightComment);

    // Messages go to func when set, else to PxErrorPrint. Null restores that.
    static void SetErrorPrintFunc(VlTdlErrorPrintFunc func) { _errorfunc = func; }

    PxSint32 GetLine() const { return _line; }

    // Character class bits of CHAR_TYPE_TABLE.
    enum : PxUint8 {
        CT_LETTER  = 0x80,
        CT_DIGIT   = 0x40,
        CT_SPACE   = 0x20,
        CT_CONTROL = 0x10,
        CT_SIGN    = 0x08,
        CT_QUOTE   = 0x04,
        CT_PUNCT   = 0x02,
    };
    static PxUint8 CharType(PxUint8 c) { return CHAR_TYPE_TABLE[c]; }

private:
    enum Step { STEP_FAIL, STEP_NEXT, STEP_END_BLOCK };

    void _skip();
    PxSint32 _token(VlString& text);
    Step _block(VlTdlTree* node, int depth);
    Step _entry(VlTdlTree* parent, const VlString& symbol, int depth);
    bool _propertyList(VlTdlTree* node);
    void _error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void _errorToken(PxSint32 kind, const VlString& text, const char* emptyMessage, const char* charMessage);

    void _writeNode(VlString& out, VlTdlTree* node, int depth, PxUint32 isRightComment);

    PxSint32    _line;
    const char* _pos = nullptr;   // reading position in the caller's text

    static VlTdlErrorPrintFunc _errorfunc;
    static PxUint8 CHAR_TYPE_TABLE[256];
    static PxBool CHAR_TYPE_INITIALIZED;
};
