// Compiled-script writer and text assembler.
#include "BriAsm.h"

#include "BriCallFunc.h"
#include "BriInstruct.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// Turns assembly text into a script image in memory. BriAssemble takes the source line by line:
// Tokenize splits a line into words, labels are noted with the current instruction count, and the
// rest becomes one instruction in a BriImageBuilder. The builder keeps code and strings apart, so
// string offsets are final at once, while jumps to labels get parameter 0 and are patched after
// the last line. Build must follow that patching, since it copies the parameters into the bytes.
// The first error ends the run.
void PutU32(std::vector<PxUint8>& out, size_t at, PxUint32 v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = PxUint8(v >> (8 * i));
}

// Picks the sequence length from the lead byte and joins the low 6 bits of the bytes after it: E2
// 82 AC gives 0x20AC. The 0x3F mask also drops the sign bits that a signed char brings along.
std::u16string Utf8ToUtf16(const std::string& s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const PxUint8 c = PxUint8(s[i]);
        PxUint32 cp = c;
        size_t n = 1;
        if (c >= 0xF0 && i + 3 < s.size() + 0) { cp = ((c & 7u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu); n = 4; }
        else if (c >= 0xE0 && i + 2 < s.size()) { cp = ((c & 15u) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu); n = 3; }
        else if (c >= 0xC0 && i + 1 < s.size()) { cp = ((c & 31u) << 6) | (s[i + 1] & 0x3Fu); n = 2; }
        // Code points above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
        // gives D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
        i += n;
    }
    return out;
}

struct Line {
    int number;
    std::vector<std::string> words;   // a quoted string stays one word, quotes kept
};

bool Tokenize(const std::string& text, int number, Line* line, std::string* error)
{
    line->number = number;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == ';') break;
        // Commas count as spaces, and so does the '\r' that getline leaves of a CRLF ending.
        if (isspace(PxUint8(c)) || c == ',') { ++i; continue; }
        if (c == '"') {
            // Only the opening quote goes into the word. It tells push "7" from push 7, and the
            // push case strips it again.
            std::string word = "\"";
            ++i;
            while (i < text.size() && text[i] != '"') {
                // After a backslash, n and t become newline and tab and other characters stand for
                // themselves, so \" does not end the string.
                if (text[i] == '\\' && i + 1 < text.size()) {
                    const char e = text[++i];
                    word += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    word += text[i];
                }
                ++i;
            }
            if (i >= text.size()) { *error = "unterminated string"; return false; }
            ++i;
            line->words.push_back(word);
            continue;
        }
        size_t j = i;
        while (j < text.size() && !isspace(PxUint8(text[j])) && text[j] != ';' && text[j] != ',') ++j;
        line->words.push_back(text.substr(i, j - i));
        i = j;
    }
    return true;
}

// Base 0 reads 0x10 as 16 and 010 as 8. The range joins signed and unsigned 32 bits: -1 and
// 0xFFFFFFFF both pass, and the callers' casts give them the same bits. *out is set only on
// success.
bool ParseInt(const std::string& w, PxSint64* out)
{
    if (w.empty()) return false;
    char* end = nullptr;
    const long long v = strtoll(w.c_str(), &end, 0);
    if (*end != '\0') return false;
    if (v < INT32_MIN || v > PxSint64(UINT32_MAX)) return false;
    *out = v;
    return true;
}

bool LooksFloat(const std::string& w)
{
    // Hex goes first because e is a hex digit: 0x1e is the integer 30, not a float.
    if (w.rfind("0x", 0) == 0 || w.rfind("-0x", 0) == 0) return false;
    return w.find('.') != std::string::npos || w.find('e') != std::string::npos ||
           w.find("inf") != std::string::npos || w.find("nan") != std::string::npos;
}

int FindName(const char* const* table, PxUint32 count, const std::string& name)
{
    // Row 0 is skipped, so no name selects it; -1 means not found.
    for (PxUint32 i = 1; i < count; ++i) {
        if (name == table[i]) return int(i);
    }
    return -1;
}

int ScopeAttr(const std::string& w)
{
    if (w == "local") return BRI_ATTR_LOCAL;
    if (w == "object") return BRI_ATTR_OBJECT;
    if (w == "global") return BRI_ATTR_GLOBAL;
    return -1;
}

}  // namespace

PxUint32 BriImageBuilder::Emit(PxUint8 op, PxUint8 attr, PxSint32 param)
{
    InstructBin inst{};
    inst.Inst_ = op;
    inst.ParamAttr_ = attr;
    inst.Param_ = param;
    m_code.push_back(inst);
    // An index counts instructions, not bytes, as InstCount does, so label values and fixup
    // indices use one unit.
    return PxUint32(m_code.size() - 1);
}

PxUint32 BriImageBuilder::AddString(const std::u16string& text)
{
    std::vector<PxUint8> bytes;
    for (char16_t u : text) { bytes.push_back(PxUint8(u)); bytes.push_back(PxUint8(u >> 8)); }
    bytes.push_back(0);
    bytes.push_back(0);
    for (size_t at = 0; at + bytes.size() <= m_strings.size(); at += 2) {
        // The match includes the end mark and must begin a text: with "abc" stored, "bc" is found
        // at byte 2 but follows an 'a', so it is stored anew at byte 8.
        if (memcmp(&m_strings[at], bytes.data(), bytes.size()) == 0 && (at == 0 || (m_strings[at - 2] == 0 && m_strings[at - 1] == 0)))
            return PxUint32(at);
    }
    const PxUint32 at = PxUint32(m_strings.size());
    m_strings.insert(m_strings.end(), bytes.begin(), bytes.end());
    return at;
}

PxUint32 BriImageBuilder::AddStringUtf8(const std::string& text) { return AddString(Utf8ToUtf16(text)); }

std::vector<PxUint8> BriImageBuilder::Build() const
{
    const PxUint32 codeAddr = sizeof(BriFileHeader);
    const PxUint32 codeSize = PxUint32(m_code.size() * sizeof(InstructBin));
    // Three instructions and 10 string bytes put the strings at 36 + 24 = 60 and make a file of 70
    // bytes.
    const PxUint32 strAddr = codeAddr + codeSize;
    const PxUint32 total = strAddr + PxUint32(m_strings.size());
    std::vector<PxUint8> out(total, 0);
    memcpy(&out[0], BRINDOLE_MAGIC_BYTE, 4);
    PutU32(out, 4, CURRENT_BRINDOLE_VERSION);
    PutU32(out, 8, CURRENT_BRI_INST_DECL_VERSION);
    PutU32(out, 12, CURRENT_BRI_FUNC_DECL_VERSION);
    PutU32(out, 16, total);
    PutU32(out, 20, codeAddr);
    PutU32(out, 24, codeSize);
    PutU32(out, 28, strAddr);
    PutU32(out, 32, PxUint32(m_strings.size()));
    for (size_t i = 0; i < m_code.size(); ++i) {
        const InstructBin& inst = m_code[i];
        // Fields are written one by one, so the host's byte order does not matter; bytes 2 and 3
        // keep the zeros of the fill.
        const size_t at = codeAddr + i * 8;
        out[at] = inst.Inst_;
        out[at + 1] = inst.ParamAttr_;
        PutU32(out, at + 4, PxUint32(inst.Param_));
    }
    // Without strings strAddr equals the image size, and out[strAddr] would lie past the end.
    if (!m_strings.empty()) memcpy(&out[strAddr], m_strings.data(), m_strings.size());
    return out;
}

void BriPatchU32(std::vector<PxUint8>& image, size_t offset, PxUint32 value) { PutU32(image, offset, value); }

// Copies the bits without converting the value: 2.0f gives 0x40000000.
PxSint32 BriFloatBits(PxFloat32 f)
{
    PxSint32 bits;
    memcpy(&bits, &f, 4);
    return bits;
}

BriAsmResult BriAssemble(const std::string& source)
{
    BriAsmResult result;
    BriImageBuilder b;
    std::map<std::string, PxUint32> labels;
    std::vector<std::pair<PxUint32, Line>> fixups;   // jumps to labels, resolved at the end
    std::istringstream in(source);
    std::string text;
    int number = 0;
    auto fail = [&](int n, const std::string& msg) {
        result.error = "line " + std::to_string(n) + ": " + msg;
        return result;
    };
    while (std::getline(in, text)) {
        ++number;
        Line line;
        std::string err;
        if (!Tokenize(text, number, &line, &err)) return fail(number, err);
        std::vector<std::string>& w = line.words;
        // Several labels may share a line. Each takes the index of the next instruction, so one
        // after the last instruction equals the instruction count.
        while (!w.empty() && w[0].size() > 1 && w[0].back() == ':') {
            const std::string name = w[0].substr(0, w[0].size() - 1);
            if (!labels.insert({name, b.InstCount()}).second) return fail(number, "label defined twice: " + name);
            w.erase(w.begin());
        }
        if (w.empty()) continue;
        const std::string& op = w[0];
        if (op == ".raw") {
            PxSint64 o, a, p;
            if (w.size() != 4 || !ParseInt(w[1], &o) || !ParseInt(w[2], &a) || !ParseInt(w[3], &p))
                return fail(number, ".raw takes opcode, attribute and parameter");
            b.Emit(PxUint8(o), PxUint8(a), PxSint32(PxUint32(p)));
            continue;
        }
        const int code = FindName(InstStringTable, BRI_INST_MAX, op);
        if (code < 0) return fail(number, "unknown instruction: " + op);
        const bool takesOperand = code == BRI_OP_BRK_push || code == BRI_OP_BRK_mov || code == BRI_OP_BRK_call ||
                                  code == BRI_OP_BRK_jmp || code == BRI_OP_BRK_jze;
        if (!takesOperand) {
            if (w.size() != 1) return fail(number, op + " takes no operand");
            b.Emit(PxUint8(code));
            continue;
        }
        if (w.size() != 2) return fail(number, op + " takes one operand");
        const std::string& arg = w[1];
        PxSint64 value = 0;
        switch (code) {
        case BRI_OP_BRK_push:
            // The order of the tests matters: "object" contains an e, so scope names must be tried
            // before LooksFloat sees the word.
            if (arg[0] == '"') {
                b.Emit(BRI_OP_BRK_push, BRI_ATTR_INT, PxSint32(b.AddStringUtf8(arg.substr(1))));
            } else if (ScopeAttr(arg) >= 0) {
                b.Emit(BRI_OP_BRK_push, PxUint8(ScopeAttr(arg)), 0);
            } else if (LooksFloat(arg)) {
                char* end = nullptr;
                const float f = strtof(arg.c_str(), &end);
                // strtof must use up the word: 2.0f with its suffix stops at the f and is refused.
                if (*end != '\0') return fail(number, "bad float: " + arg);
                b.Emit(BRI_OP_BRK_push, BRI_ATTR_FLOAT, BriFloatBits(f));
            } else if (ParseInt(arg, &value)) {
                b.Emit(BRI_OP_BRK_push, BRI_ATTR_INT, PxSint32(PxUint32(value)));
            } else {
                return fail(number, "bad push operand: " + arg);
            }
            break;
        case BRI_OP_BRK_mov:
            if (ScopeAttr(arg) < 0) return fail(number, "mov takes local, object or global");
            b.Emit(BRI_OP_BRK_mov, PxUint8(ScopeAttr(arg)), 0);
            break;
        case BRI_OP_BRK_call: {
            const int row = FindName(FuncStringTable, BRI_FUNC_MAX, arg);
            if (row >= 0) {
                b.Emit(BRI_OP_BRK_call, 0, row);
            } else if (ParseInt(arg, &value)) {
                b.Emit(BRI_OP_BRK_call, 0, PxSint32(PxUint32(value)));
            } else {
                return fail(number, "unknown native: " + arg);
            }
            break;
        }
        default:   // jmp, jze
            // A number wins over a label: with a label named 12 defined, jmp 12 still goes to
            // instruction 12.
            if (ParseInt(arg, &value)) {
                b.Emit(PxUint8(code), 0, PxSint32(PxUint32(value)));
            } else {
                // Backward jumps wait here too, so a label may stand before or after its jump. The
                // copied line has lost its labels, which makes words[1] the target.
                fixups.push_back({b.Emit(PxUint8(code), 0, 0), line});
            }
            break;
        }
    }
    for (const auto& [index, line] : fixups) {
        const auto found = labels.find(line.words[1]);
        if (found == labels.end()) return fail(line.number, "unknown label: " + line.words[1]);
        b.SetParam(index, PxSint32(found->second));
    }
    result.ok = true;
    result.image = b.Build();
    return result;
}
