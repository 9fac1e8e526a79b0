// Data-tree parser: character classes, skipping, the tokenizer and the
// grammar of blocks, entries and property lists. The writer is in
// VlTdlParser_write.cpp.
// Sections: [messages] [characters] [tokens] [grammar]
#include "tdl/VlTdlParser.h"

#include <cstdarg>
#include "PxError.h"

// ---- [messages] ---------------------------------------------------------------
// The system's texts in Shift-JIS bytes.
namespace {

// 誤ったデータ'%s'が使用されました
constexpr char kMsgWrongData[] = "\x8C\xEB\x82\xC1\x82\xBD\x83" "f\x81[\x83^'%s'\x82\xAA\x8Eg\x97p\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// 不正な文字'%s'が含まれています。
constexpr char kMsgInvalidChar[] = "\x95s\x90\xB3\x82\xC8\x95\xB6\x8E\x9A'%s'\x82\xAA\x8A\xDC\x82\xDC\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B";
// '}'が終端していません
constexpr char kMsgBraceOpen[] = "'}'\x82\xAA\x8FI\x92[\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";
// '}'の数が多すぎます。
constexpr char kMsgBraceTooMany[] = "'}'\x82\xCC\x90\x94\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81" "B";
// ツリーの書式が不正です
constexpr char kMsgTreeFormat[] = "\x83" "c\x83\x8A\x81[\x82\xCC\x8F\x91\x8E\xAE\x82\xAA\x95s\x90\xB3\x82\xC5\x82\xB7";
// ツリーの解釈中に不正な文字'%s'がありました。
constexpr char kMsgTreeChar[] = "\x83" "c\x83\x8A\x81[\x82\xCC\x89\xF0\x8E\xDF\x92\x86\x82\xC9\x95s\x90\xB3\x82\xC8\x95\xB6\x8E\x9A'%s'\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81" "B";
// プロパティリストが多重定義されています。
constexpr char kMsgPropertyTwice[] = "\x83v\x83\x8D\x83p\x83" "e\x83" "B\x83\x8A\x83X\x83g\x82\xAA\x91\xBD\x8F" "d\x92\xE8\x8B`\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B";
// シンボルの書式が不正です。
constexpr char kMsgSymbolFormat[] = "\x83V\x83\x93\x83{\x83\x8B\x82\xCC\x8F\x91\x8E\xAE\x82\xAA\x95s\x90\xB3\x82\xC5\x82\xB7\x81" "B";
// シンボルの解釈中に不正な文字'%s'がありました。
constexpr char kMsgSymbolChar[] = "\x83V\x83\x93\x83{\x83\x8B\x82\xCC\x89\xF0\x8E\xDF\x92\x86\x82\xC9\x95s\x90\xB3\x82\xC8\x95\xB6\x8E\x9A'%s'\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81" "B";
// プロパティの書式が不正です。
constexpr char kMsgPropertyFormat[] = "\x83v\x83\x8D\x83p\x83" "e\x83" "B\x82\xCC\x8F\x91\x8E\xAE\x82\xAA\x95s\x90\xB3\x82\xC5\x82\xB7\x81" "B";
// プロパティの解釈中に不正な文字'%s'がありました。
constexpr char kMsgPropertyChar[] = "\x83v\x83\x8D\x83p\x83" "e\x83" "B\x82\xCC\x89\xF0\x8E\xDF\x92\x86\x82\xC9\x95s\x90\xB3\x82\xC8\x95\xB6\x8E\x9A'%s'\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81" "B";
// プロパティ'%s'が'='で結ばれていません。
constexpr char kMsgPropertyNoEqual[] = "\x83v\x83\x8D\x83p\x83" "e\x83" "B'%s'\x82\xAA'='\x82\xC5\x8C\x8B\x82\xCE\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "B";
// プロパティ'%s'のデータが不正です。
constexpr char kMsgPropertyData[] = "\x83v\x83\x8D\x83p\x83" "e\x83" "B'%s'\x82\xCC\x83" "f\x81[\x83^\x82\xAA\x95s\x90\xB3\x82\xC5\x82\xB7\x81" "B";
// ツリーの階層が深すぎます(%d段まで)。
constexpr char kMsgTooDeep[] = "\x83" "c\x83\x8A\x81[\x82\xCC\x8AK\x91w\x82\xAA\x90[\x82\xB7\x82\xAC\x82\xDC\x82\xB7(%d\x92i\x82\xDC\x82\xC5)\x81" "B";
// (%d行目):%s\n
constexpr char kMsgLine[] = "(%d\x8Ds\x96\xDA):%s\n";

}  // namespace

VlTdlErrorPrintFunc VlTdlParser::_errorfunc = nullptr;
// Holds the class bits of each byte value. The first parser constructed fills it; until then
// CharType gives 0 for every byte.
PxUint8 VlTdlParser::CHAR_TYPE_TABLE[256];
PxBool VlTdlParser::CHAR_TYPE_INITIALIZED = PX_FALSE;

// The message is formatted first and then wrapped with _line, so the number printed is the line
// that the reading position has reached at the time of the call. It only prints; the caller
// decides whether parsing stops.
void VlTdlParser::_error(const char* format, ...)
{
    VlString message;
    va_list args;
    va_start(args, format);
    message.FormatV(format, args);
    va_end(args);
    VlString line;
    line.Format(kMsgLine, _line, message.GetBuffer());
    // The finished line is passed as data behind "%s", because text quoted from the source may
    // hold a % that would otherwise be read as a format.
    if (_errorfunc) _errorfunc(line.GetBuffer());
    else PxErrorPrint("%s", line.GetBuffer());
}

// A grammar step that received a token it cannot use. An error token with no
// text (a string broken at once) gets the format message; every other token,
// the end of the text among them, is named in the character message.
void VlTdlParser::_errorToken(PxSint32 kind, const VlString& text, const char* emptyMessage,
                              const char* charMessage)
{
    // The end of the text also has an empty string, so kind 0 is tested apart and prints the
    // character message with nothing between its quotes.
    if (kind != 0 && text.GetLength() == 0) _error("%s", emptyMessage);
    else _error(charMessage, text.GetBuffer());
}

// ---- [characters] -------------------------------------------------------------

VlTdlParser::VlTdlParser() : _line(0)
{
    // The table is static and shared, so later parsers leave it as it is.
    if (CHAR_TYPE_INITIALIZED) return;
    for (int c = 0; c < 256; ++c) {
        PxUint8 bits = 0;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') bits |= CT_LETTER;
        if (c >= '0' && c <= '9') bits |= CT_DIGIT;
        if (c == '+' || c == '-' || c == '.') bits |= CT_SIGN;
        if (c == '"') bits |= CT_QUOTE;
        // Tab and line feed are in this class and in the control class below: between tokens they
        // are skipped, while inside a quoted string they break it.
        if (c == 9 || c == 10 || c == 12 || c == 13 || c == 32) bits |= CT_SPACE;
        if (c <= 31 || c == 127) bits |= CT_CONTROL;
        // Zero is punctuation so that _token returns it as kind 0, and also control so that an
        // unclosed string stops at the end of the text. Bytes from 0x80 up match no class at all:
        // they are accepted inside quotes and refused elsewhere.
        if (c == '{' || c == '}' || c == '(' || c == ')' || c == ',' || c == '=' || c == 0) bits |= CT_PUNCT;
        CHAR_TYPE_TABLE[c] = bits;
    }
    CHAR_TYPE_INITIALIZED = PX_TRUE;
}

// ---- [tokens] -----------------------------------------------------------------

void VlTdlParser::_skip()
{
    // Spaces and comments may alternate, so the loop runs until _pos rests on a byte that belongs
    // to neither. Each line feed passed must raise _line, or later messages would name the wrong
    // line.
    for (;;) {
        const PxUint8 c = PxUint8(*_pos);
        if (c != 0 && (CharType(c) & CT_SPACE)) {
            if (c == '\n') _line++;
            _pos++;
        } else if (c == '/' && _pos[1] == '/') {
            _pos += 2;
            while (*_pos && *_pos != '\n') _pos++;
            if (*_pos == '\n') {
                _line++;
                _pos++;
            }
        } else if (c == '/' && _pos[1] == '*') {
            _pos += 2;
            while (*_pos && !(_pos[0] == '*' && _pos[1] == '/')) {
                if (*_pos == '\n') _line++;
                _pos++;
            }
            // A block comment that is never closed stops on the zero byte. Stepping two bytes on
            // from there would leave the text, so the next token is simply the end.
            if (*_pos) _pos += 2;
        } else {
            return;
        }
    }
}

// Returns the kind and puts the token's characters in text, choosing the kind by the class of the
// first byte. Only data tokens also consume a following comma; symbols and punctuation leave it
// for the grammar, where a comma has a meaning of its own.
PxSint32 VlTdlParser::_token(VlString& text)
{
    _skip();
    const char* start = _pos;
    const PxUint8 c = PxUint8(*_pos);
    const PxUint8 type = CharType(c);

    if (type & CT_LETTER) {
        while (CharType(PxUint8(*_pos)) & (CT_LETTER | CT_DIGIT)) _pos++;
        text.Assign(start, _pos);
        return VL_TDL_TOKEN_SYMBOL;
    }
    if (type & CT_PUNCT) {
        // The zero byte gives an empty text and is not stepped over, so asking again at the end of
        // the text gives kind 0 again.
        text.Assign(start, c ? 1 : 0);
        if (c) _pos++;
        return c;
    }
    PxSint32 kind;
    if (type & CT_QUOTE) {
        // The quotes are not part of the text. There is no escape character, so a string cannot
        // contain a quote.
        const char* body = ++_pos;
        while (*_pos != '"') {
            // Ends the scan at a line feed, a tab or the terminating zero. The caller sees an
            // error token and adds its own message after this one.
            if (CharType(PxUint8(*_pos)) & CT_CONTROL) {
                text.Assign(body, _pos);
                _error(kMsgWrongData, text.GetBuffer());
                return VL_TDL_TOKEN_ERROR;
            }
            _pos++;
        }
        text.Assign(body, _pos);
        _pos++;
        kind = VL_TDL_TOKEN_STRING;
    } else if (type & (CT_DIGIT | CT_SIGN)) {
        // Letters are taken into the number too, so 0x1F is one S32 token and 1.5f is one F32
        // token. Only a dot makes the difference, and whether the characters form a proper number
        // is not checked here.
        bool dot = false;
        while (CharType(PxUint8(*_pos)) & (CT_LETTER | CT_DIGIT | CT_SIGN)) dot |= *_pos++ == '.';
        text.Assign(start, _pos);
        kind = dot ? VL_TDL_TOKEN_F32 : VL_TDL_TOKEN_S32;
    } else {
        text.Assign(start, 1);
        _error(kMsgInvalidChar, text.GetBuffer());
        return VL_TDL_TOKEN_ERROR;
    }
    // Commas between values are optional: one that follows is consumed.
    _skip();
    // At most one comma is taken. In "1,,2" the first belongs to the value 1, and the second comes
    // back as a token that _block turns into an empty value.
    if (*_pos == ',') _pos++;
    return kind;
}

// ---- [grammar] ----------------------------------------------------------------

namespace {

// Relies on the three data kinds being consecutive. For the same reason kind - VL_TDL_TOKEN_S32
// gives 0, 1 or 2 as the data type.
bool _isData(PxSint32 kind) { return kind >= VL_TDL_TOKEN_S32 && kind <= VL_TDL_TOKEN_STRING; }

}  // namespace

VlTdlRoot* VlTdlParser::CreateTreeFromText(const char* text)
{
    // Null is read as an empty text and gives a root without children, not a failure.
    _line = 1;
    _pos = text ? text : "";
    auto* root = new VlTdlRoot();
    // Nodes are attached to the tree as soon as they are made, so after a failure deleting the
    // root frees everything built so far.
    if (_block(root, 0) == STEP_FAIL) {
        delete root;
        root = nullptr;
    }
    // The parser keeps no pointer into the caller's text after the call. _line stays, so GetLine
    // still tells where reading ended.
    _pos = nullptr;
    return root;
}

// Reads items into node until the block ends. Depth 0 is the whole text and must end with the zero
// byte; any deeper block must end with '}'. The result is STEP_NEXT at the end of the text,
// STEP_END_BLOCK after a brace and STEP_FAIL once a message has been printed.
VlTdlParser::Step VlTdlParser::_block(VlTdlTree* node, int depth)
{
    VlString text;
    for (;;) {
        const PxSint32 kind = _token(text);
        if (kind == 0) {
            if (depth == 0) return STEP_NEXT;
            _error("%s", kMsgBraceOpen);
            return STEP_FAIL;
        }
        if (kind == '}') {
            if (depth > 0) return STEP_END_BLOCK;
            _error("%s", kMsgBraceTooMany);
            return STEP_FAIL;
        }
        if (kind == ',') {
            // A comma arrives here only when no value or entry before it has consumed it, so it
            // stands for an empty value.
            node->AddChildData(VlTdlData("", 0));
        } else if (_isData(kind)) {
            node->AddChildData(VlTdlData(text, kind - VL_TDL_TOKEN_S32));
        } else if (kind == VL_TDL_TOKEN_SYMBOL) {
            const Step step = _entry(node, text, depth);
            // STEP_END_BLOCK from an entry means that it has already read this block's '}', as in
            // "a { b }" where b has no comma. The block must then end too, without waiting for
            // another brace.
            if (step != STEP_NEXT) return step;
        } else {
            _errorToken(kind, text, kMsgTreeFormat, kMsgTreeChar);
            return STEP_FAIL;
        }
    }
}

// Reads what follows a symbol: at most one property list, then a comma, a child block or the '}'
// of the enclosing block. Anything else is an error, including the end of the text, so a last
// entry without a block needs its comma.
VlTdlParser::Step VlTdlParser::_entry(VlTdlTree* parent, const VlString& symbol, int depth)
{
    VlTdlTree* node = parent->AddChildTree();
    node->SetSymbol(symbol);
    bool hadProperties = false;
    VlString text;
    for (;;) {
        const PxSint32 kind = _token(text);
        if (kind == '(') {
            if (hadProperties) {
                _error("%s", kMsgPropertyTwice);
                return STEP_FAIL;
            }
            if (!_propertyList(node)) return STEP_FAIL;
            hadProperties = true;
        } else if (kind == ',') {
            return STEP_NEXT;
        } else if (kind == '{') {
            // _block and _entry call each other once per level, so this bound also limits the call
            // stack. A block at depth 200 is read and one at 201 is refused.
            if (depth + 1 > VL_TDL_PARSER_MAX_DEPTH) {
                _error(kMsgTooDeep, VL_TDL_PARSER_MAX_DEPTH);
                return STEP_FAIL;
            }
            if (_block(node, depth + 1) == STEP_FAIL) return STEP_FAIL;
            _skip();
            // The comma after a closing brace is optional. It has to be taken here, or the parent
            // block would read it as an empty value.
            if (*_pos == ',') _pos++;
            return STEP_NEXT;
        } else if (kind == '}') {
            // The brace closes the block that holds this entry, which _block learns from the
            // result. At depth 0 there is no such block.
            if (depth > 0) return STEP_END_BLOCK;
            _error("%s", kMsgBraceTooMany);
            return STEP_FAIL;
        } else {
            _errorToken(kind, text, kMsgSymbolFormat, kMsgSymbolChar);
            return STEP_FAIL;
        }
    }
}

// Reads name = value pairs up to ')', the '(' being already consumed. _token takes the comma after
// a value, so "(a=1 b=2)" and "(a=1, b=2,)" are both accepted, while a second comma in a row is
// refused as a name.
bool VlTdlParser::_propertyList(VlTdlTree* node)
{
    VlString name;
    VlString text;
    for (;;) {
        PxSint32 kind = _token(name);
        if (kind == ')') return true;
        if (kind != VL_TDL_TOKEN_SYMBOL) {
            _errorToken(kind, name, kMsgPropertyFormat, kMsgPropertyChar);
            return false;
        }
        if (_token(text) != '=') {
            _error(kMsgPropertyNoEqual, name.GetBuffer());
            return false;
        }
        kind = _token(text);
        if (!_isData(kind)) {
            _error(kMsgPropertyData, name.GetBuffer());
            return false;
        }
        // A name given twice keeps its first place in the list and takes the last value, because
        // SetProperty replaces the data of an existing property.
        node->SetProperty(name, VlTdlData(text, kind - VL_TDL_TOKEN_S32));
    }
}
