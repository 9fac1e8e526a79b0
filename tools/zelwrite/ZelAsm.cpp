// Action list assembler.
#include "ZelAsm.h"

#include "zelAction.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace zelw {

using zel::u8;

namespace {

// Translates action source text into binary records appended to the caller's vector.
// zelasm_Assemble feeds each line to Tokenize, splits the tokens into statements at semicolons and
// has Assembler::Line encode them one by one. Branch offsets and function body sizes are not known
// at that point, so their fields start as zero: the end statement patches a body size, and Finish,
// which must run last, patches the branches and adds the closing zero byte. The first error stops
// the work, and bytes appended before it stay in the vector.
struct Token {
    enum Kind { WORD, STRING, PUNCT } kind;
    std::string text;
};

// Commas separate like blanks, and a # outside quotes drops the rest of the line. Quoted text
// becomes a STRING token without its quotes, so later steps can tell it from a bare word.
bool Tokenize(const std::string& line, std::vector<Token>& out, std::string& error)
{
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (isspace(u8(c)) || c == ',') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string text;
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    const char e = line[++i];
                    // An escape other than n, r or t stands for the character itself, which is how
                    // a quote or backslash gets into a text.
                    text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
                } else {
                    text += line[i];
                }
                ++i;
            }
            if (i >= line.size()) {
                error = "unterminated text";
                return false;
            }
            ++i;
            out.push_back({Token::STRING, text});
        } else if (c == '(' || c == ')' || c == ':' || c == ';') {
            out.push_back({Token::PUNCT, std::string(1, c)});
            ++i;
        } else {
            const size_t start = i;
            // A colon normally ends a word, so loop: becomes a word and a colon, the form of a
            // label. Right after c or c16 it stays inside, which keeps a push operand such as c:5
            // in one token.
            while (i < line.size() && !isspace(u8(line[i])) && !strchr(",#\"();", line[i]) &&
                   !(line[i] == ':' && !(line.compare(start, i - start, "c") == 0 || line.compare(start, i - start, "c16") == 0)))
                ++i;
            out.push_back({Token::WORD, line.substr(start, i - start)});
        }
    }
    return true;
}

// Succeeds only if the whole text is a number. Base 0 accepts decimal, 0x for hexadecimal and a
// leading 0 for octal, so 010 is 8.
bool ParseInt(const std::string& s, long long& v)
{
    if (s.empty()) return false;
    char* end = nullptr;
    v = strtoll(s.c_str(), &end, 0);
    return *end == '\0';
}

// Accepts a single byte, 0 to 255, read as hexadecimal with or without 0x.
bool ParseHex(const std::string& s, long long& v)
{
    if (s.empty()) return false;
    char* end = nullptr;
    v = strtoll(s.c_str(), &end, 16);
    return *end == '\0' && v >= 0 && v <= 255;
}

// Encodes statements into a vector it does not own. Positions are counted from m_base, the
// vector's size at construction, so code can be appended behind existing bytes without disturbing
// labels or patches.
class Assembler {
public:
    explicit Assembler(std::vector<u8>& out) : m_out(out), m_base(out.size()) {}

    bool Line(const std::vector<Token>& t, std::string& error);
    bool Finish(std::string& error);

private:
    // Codes from 0x80 up carry a 16-bit length, low byte first, and then the data: code 0x99 with
    // two zero bytes becomes 99 02 00 00 00. Lower codes are one byte, and data passed with them
    // is not written.
    void Record(u8 code, const std::vector<u8>& data)
    {
        m_out.push_back(code);
        if (code >= 0x80) {
            m_out.push_back(u8(data.size()));
            m_out.push_back(u8(data.size() >> 8));
            m_out.insert(m_out.end(), data.begin(), data.end());
        }
    }
    size_t Pos() const { return m_out.size() - m_base; }
    bool   Push(const std::vector<Token>& t, size_t from, std::string& error);

    // A branch waiting for its label, which may be defined later in the source. The offset counts
    // from the end of the record, hence both positions are kept.
    struct Fixup {
        size_t      at;    // offset field
        size_t      end;   // end of the branching record
        std::string label;
    };
    std::vector<u8>&              m_out;
    size_t                        m_base;
    // One set for the whole source: labels inside and outside functions share it, so a name can be
    // defined only once.
    std::map<std::string, size_t> m_labels;
    std::vector<Fixup>            m_fixups;
    std::vector<size_t>           m_functions;   // body-size fields of open functions
};

void PutU16(std::vector<u8>& d, unsigned v)
{
    d.push_back(u8(v));
    d.push_back(u8(v >> 8));
}

void PutU32(std::vector<u8>& d, unsigned v)
{
    PutU16(d, v & 0xFFFF);
    PutU16(d, v >> 16);
}

void PutText(std::vector<u8>& d, const std::string& s)
{
    d.insert(d.end(), s.begin(), s.end());
    d.push_back(0);
}

// Packs all operands of the statement into a single record, each as a type byte followed by its
// value. The order of the tests picks the type, so moving one can change the bytes a source
// produces.
bool Assembler::Push(const std::vector<Token>& t, size_t from, std::string& error)
{
    std::vector<u8> d;
    for (size_t i = from; i < t.size(); ++i) {
        const Token& k = t[i];
        long long n;
        if (k.kind == Token::STRING) {
            d.push_back(0);
            PutText(d, k.text);
        } else if (k.text == "null") {
            d.push_back(2);
        } else if (k.text == "undefined") {
            d.push_back(3);
        } else if (k.text == "true" || k.text == "false") {
            d.push_back(5);
            d.push_back(k.text == "true");
        } else if (k.text.size() > 1 && k.text[0] == 'r' && ParseInt(k.text.substr(1), n)) {
            d.push_back(4);
            d.push_back(u8(n));
        } else if ((k.text.rfind("c:", 0) == 0 && ParseInt(k.text.substr(2), n)) ||
                   (k.text.rfind("c16:", 0) == 0 && ParseInt(k.text.substr(4), n))) {
            // The second character tells c16: from c:. The short form widens by itself when
            // needed: c:5 gives 08 05, c16:5 gives 09 05 00 and c:300 gives 09 2C 01.
            const bool wide = k.text[1] == '1' || n > 255;
            d.push_back(wide ? 9 : 8);
            if (wide) PutU16(d, unsigned(n));
            else d.push_back(u8(n));
        } else if (ParseInt(k.text, n)) {
            d.push_back(7);
            PutU32(d, unsigned(n));
        } else if (!k.text.empty() && (k.text.back() == 'f' || k.text.back() == 'F') && k.text.find_first_of("xX") == std::string::npos) {
            const float f = strtof(k.text.c_str(), nullptr);
            unsigned bits;
            memcpy(&bits, &f, 4);
            d.push_back(1);
            PutU32(d, bits);
        } else {
            char* end = nullptr;
            const double v = strtod(k.text.c_str(), &end);
            if (*end != '\0' || k.text.empty()) {
                error = "bad push value '" + k.text + "'";
                return false;
            }
            unsigned long long bits;
            memcpy(&bits, &v, 8);
            d.push_back(6);
            // Only the two halves are swapped; within each half the low byte still comes first.
            // The value 1.0 is written as 00 00 F0 3F 00 00 00 00.
            PutU32(d, unsigned(bits >> 32));   // high word first
            PutU32(d, unsigned(bits));
        }
    }
    Record(0x96, d);
    return true;
}

// Encodes one statement, chosen by its first token; an empty one is accepted and adds nothing. The
// number n is shared: Int and ParseHex leave their result there, so it is valid only right after
// one of them succeeded.
bool Assembler::Line(const std::vector<Token>& t, std::string& error)
{
    if (t.empty()) return true;
    const std::string& op = t[0].text;
    long long n = 0;
    auto Int = [&](size_t i) { return i < t.size() && ParseInt(t[i].text, n); };

    // Checked ahead of the action names, so a label may be called like an action. It writes no
    // bytes and marks where the next record will start.
    if (t.size() == 2 && t[1].text == ":" && t[0].kind == Token::WORD) {
        if (m_labels.count(op)) {
            error = "label '" + op + "' defined twice";
            return false;
        }
        m_labels[op] = Pos();
        return true;
    }
    if (op == "push") return Push(t, 1, error);
    if (op == "jump" || op == "if") {
        if (t.size() != 2) {
            error = op + " needs a label";
            return false;
        }
        Record(op == "jump" ? 0x99 : 0x9D, {0, 0});
        // The offset field is the last two bytes of the record just written, and Pos() is now the
        // record's end. Forward and backward branches both wait for Finish.
        m_fixups.push_back({m_out.size() - m_base - 2, Pos(), t[1].text});
        return true;
    }
    if (op == "constantpool" || op == "constants") {
        std::vector<u8> d;
        // The number of texts comes first, then each text with its closing zero: a and b give 02
        // 00 61 00 62 00.
        PutU16(d, unsigned(t.size() - 1));
        for (size_t i = 1; i < t.size(); ++i) PutText(d, t[i].text);
        Record(0x88, d);
        return true;
    }
    if (op == "gotoframe" || op == "storeregister") {
        if (!Int(1)) {
            error = op + " needs a number";
            return false;
        }
        std::vector<u8> d;
        if (op == "gotoframe") PutU16(d, unsigned(n));
        else d.push_back(u8(n));
        Record(op == "gotoframe" ? 0x81 : 0x87, d);
        return true;
    }
    if (op == "gotolabel") {
        if (t.size() != 2) {
            error = "gotolabel needs a label text";
            return false;
        }
        std::vector<u8> d;
        PutText(d, t[1].text);
        Record(0x8C, d);
        return true;
    }
    if (op == "gotoframe2") {
        // Bit 0 means play, bit 1 that a bias word follows the flags. With play and bias 10 the
        // record is 9F 03 00 03 0A 00; of several play and stop words the last one counts.
        u8 flags = 0;
        std::vector<u8> bias;
        for (size_t i = 1; i < t.size(); ++i) {
            if (t[i].text == "play") flags |= 1;
            else if (t[i].text == "stop") flags &= u8(~1);
            else if (t[i].text == "bias" && Int(i + 1)) {
                flags |= 2;
                PutU16(bias, unsigned(n));
                ++i;
            } else {
                error = "gotoframe2 takes play, stop and bias N";
                return false;
            }
        }
        std::vector<u8> d{flags};
        d.insert(d.end(), bias.begin(), bias.end());
        Record(0x9F, d);
        return true;
    }
    if (op == "function") {
        // function [name] ( [param, ...] )
        size_t i = 1;
        std::string name;
        // The name may be left out, in which case the record holds just its closing zero.
        if (i < t.size() && t[i].kind == Token::WORD && t[i].text != "(") name = t[i++].text;
        if (i >= t.size() || t[i].text != "(") {
            error = "function needs a parameter list";
            return false;
        }
        std::vector<std::string> params;
        // The tokenizer already dropped the commas, so each token up to the closing parenthesis is
        // a parameter.
        for (++i; i < t.size() && t[i].text != ")"; ++i) params.push_back(t[i].text);
        if (i >= t.size()) {
            error = "function parameter list is not closed";
            return false;
        }
        std::vector<u8> d;
        PutText(d, name);
        PutU16(d, unsigned(params.size()));
        for (const std::string& p : params) PutText(d, p);
        PutU16(d, 0);   // body size, filled at its end
        Record(0x9B, d);
        // The body-size field ends the header record, so it is found from the end of the output.
        // The stack lets functions nest, with each end closing the innermost open one. The
        // record's own length covers the header only; the body follows as ordinary records.
        m_functions.push_back(m_out.size() - m_base - 2);
        return true;
    }
    if (op == "end" && t.size() == 1) {
        if (m_functions.empty()) {
            error = "end without a function";
            return false;
        }
        const size_t at = m_functions.back();
        m_functions.pop_back();
        // Counts the bytes after the size field: with the field at 10 and the output now at 20,
        // the body is 8 bytes.
        const size_t size = Pos() - (at + 2);
        m_out[m_base + at] = u8(size);
        m_out[m_base + at + 1] = u8(size >> 8);
        return true;
    }
    // raw copies the bytes as they are, while record takes the first as the code and lets Record
    // add the length: record 99 00 00 gives 99 02 00 00 00.
    if (op == "raw" || op == "record") {
        std::vector<u8> d;
        for (size_t i = 1; i < t.size(); ++i) {
            if (t[i].kind != Token::WORD || !ParseHex(t[i].text, n)) {
                error = "bad byte '" + t[i].text + "'";
                return false;
            }
            d.push_back(u8(n));
        }
        if (op == "raw") {
            m_out.insert(m_out.end(), d.begin(), d.end());
        } else if (d.empty()) {
            error = "record needs a code";
            return false;
        } else {
            const u8 code = d[0];
            d.erase(d.begin());
            Record(code, d);
        }
        return true;
    }
    for (int i = 0; i < zel::c_actionNameCount; ++i) {
        // Only codes below 0x80 match here, since the others need data and must have a branch of
        // their own above.
        if (op == zel::c_actionNames[i].mnemonic && zel::c_actionNames[i].code < 0x80) {
            if (t.size() != 1) {
                error = op + " takes no operand";
                return false;
            }
            Record(zel::c_actionNames[i].code, {});
            return true;
        }
    }
    error = "unknown action '" + op + "'";
    return false;
}

bool Assembler::Finish(std::string& error)
{
    if (!m_functions.empty()) {
        error = "function without end";
        return false;
    }
    for (const Fixup& f : m_fixups) {
        const auto it = m_labels.find(f.label);
        if (it == m_labels.end()) {
            error = "no label '" + f.label + "'";
            return false;
        }
        // Relative to the end of the branch, negative when going back: a branch ending at 5 with
        // its label at 0 stores -5 as FB FF.
        const long long offset = (long long)it->second - (long long)f.end;
        m_out[m_base + f.at] = u8(offset);
        m_out[m_base + f.at + 1] = u8(offset >> 8);
    }
    // Added after all labels are placed, so a label at the very end of the source points at this
    // byte.
    m_out.push_back(0);
    return true;
}

}  // namespace

bool zelasm_Assemble(const std::string& source, std::vector<u8>& out, std::string& error)
{
    Assembler a(out);
    size_t start = 0;
    int lineNo = 0;
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) end = source.size();
        ++lineNo;
        std::vector<Token> tokens;
        std::string why;
        if (!Tokenize(source.substr(start, end - start), tokens, why)) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        }
        std::vector<Token> statement;
        // Runs one step past the last token so that a statement without a closing semicolon is
        // encoded too. A semicolon in quotes is a STRING token and does not split.
        for (size_t i = 0; i <= tokens.size(); ++i) {
            if (i == tokens.size() || (tokens[i].kind == Token::PUNCT && tokens[i].text == ";")) {
                if (!a.Line(statement, why)) {
                    error = "line " + std::to_string(lineNo) + ": " + why;
                    return false;
                }
                statement.clear();
            } else {
                statement.push_back(tokens[i]);
            }
        }
        start = end + 1;
    }
    std::string why;
    // Open functions and unknown labels show up only once the whole source is read, so these
    // errors carry no line number.
    if (!a.Finish(why)) {
        error = why;
        return false;
    }
    return true;
}

// Prints the error and ends the process on bad source; callers that must survive one need
// zelasm_Assemble.
std::vector<u8> zelasm(const std::string& source)
{
    std::vector<u8> out;
    std::string error;
    if (!zelasm_Assemble(source, out, error)) {
        fprintf(stderr, "zelasm: %s\n", error.c_str());
        abort();
    }
    return out;
}

}  // namespace zelw
