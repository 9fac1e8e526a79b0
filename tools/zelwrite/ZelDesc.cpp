// The description compiler of zelwrite.
#include "ZelDesc.h"

#include "ZelAsm.h"
#include "zelAction.h"
#include "zelDefinedText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace zelw {

namespace {

// The quoted flag lets callers tell the text "on" from the bare word on: Peek and the optional
// second scale factor in Place accept bare words only.
struct Token {
    bool        quoted;
    std::string text;
};

// Cuts one line into bare words and quoted texts, appended to out, so the caller clears out first.
// Nothing has to stand between a word and a text: a"b" gives two tokens. An empty "" still gives a
// token, with empty text. It fails only when a quote is left open at the end of the line.
bool Split(const std::string& line, std::vector<Token>& out, std::string& error)
{
    size_t i = 0;
    while (i < line.size()) {
        if (isspace(u8(line[i]))) {
            ++i;
        } else if (line[i] == '#') {
            break;
        } else if (line[i] == '"') {
            std::string text;
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    const char e = line[++i];
                    text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
                } else {
                    text += line[i];
                }
            }
            if (i >= line.size()) {
                error = "unterminated text";
                return false;
            }
            ++i;
            out.push_back({true, text});
        } else {
            // The character at start is no space, quote or '#', so the scan below takes at least
            // one character and the outer loop moves forward.
            const size_t start = i;
            while (i < line.size() && !isspace(u8(line[i])) && line[i] != '"' && line[i] != '#') ++i;
            out.push_back({false, line.substr(start, i - start)});
        }
    }
    return true;
}

// Thrown on a description error; caught at the top of the compiler only.
struct Fail {
    std::string why;
};

// The whole word must be hex digits, with or without 0x, so "FF8000" gives 0xFF8000 and "12G"
// fails. The result is cut to 32 bits.
u32 ParseHexWord(const std::string& s)
{
    char* end = nullptr;
    const unsigned long v = strtoul(s.c_str(), &end, 16);
    // An empty text needs its own test: strtoul then stops at the terminator at once, which would
    // look like a complete parse giving 0. The two parsers below need it for the same reason.
    if (s.empty() || *end) throw Fail{"bad hex '" + s + "'"};
    return u32(v);
}

double ParseNumber(const std::string& s)
{
    char* end = nullptr;
    const double v = strtod(s.c_str(), &end);
    if (s.empty() || *end) throw Fail{"bad number '" + s + "'"};
    return v;
}

// Base 0 lets the prefix choose the radix: 16 and 0x10 both give sixteen, while a leading zero
// means octal, so 010 is eight.
long ParseInteger(const std::string& s)
{
    char* end = nullptr;
    const long v = strtol(s.c_str(), &end, 0);
    if (s.empty() || *end) throw Fail{"bad integer '" + s + "'"};
    return v;
}

// Pixels to twentieths of a pixel, rounded to the nearest: 1.5 gives 30. A negative value travels
// as its 32-bit pattern, so callers cast back to s32: -2 pixels comes back as -40.
u32 Twips(double px) { return u32(s32(std::lround(px * 20))); }

// Pairs an event name, as written on an "on" line, with its bit in the clip event mask. Place
// compares names exactly, case included.
struct EventName {
    const char* name;
    u32         bit;
};
const EventName c_events[] = {
    {"keyUp", zel::clipEventKeyUp},           {"keyDown", zel::clipEventKeyDown},
    {"mouseUp", zel::clipEventMouseUp},       {"mouseDown", zel::clipEventMouseDown},
    {"mouseMove", zel::clipEventMouseMove},   {"unload", zel::clipEventUnload},
    {"enterFrame", zel::clipEventEnterFrame}, {"load", zel::clipEventLoad},
    {"dragOver", zel::clipEventDragOver},     {"rollOut", zel::clipEventRollOut},
    {"rollOver", zel::clipEventRollOver},     {"releaseOutside", zel::clipEventReleaseOutside},
    {"release", zel::clipEventRelease},       {"press", zel::clipEventPress},
    {"initialize", zel::clipEventInitialize}, {"data", zel::clipEventData},
    {"construct", zel::clipEventConstruct},   {"keyPress", zel::clipEventKeyPress},
    {"dragOut", zel::clipEventDragOut},
};

// Compiles in one pass over the lines. m_at is the cursor shared by all methods: Next and
// ActionBlock move it, Peek does not. Timeline fetches a line and hands its tokens to Statement,
// which appends tags; statements that own following lines (actions, sprite, place, button) read
// those themselves before they return, so the cursor stands behind their blocks. Errors leave any
// depth as a thrown Fail.
class Compiler {
public:
    // Splits at line feeds. The <= makes empty text, or text that ends in a line feed, yield a
    // last empty line, which Next skips.
    explicit Compiler(const std::string& text)
    {
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            m_lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }

    // The header is filled in after the timeline has been read, because size, rate and frames may
    // stand anywhere in the text. With the default size the movie rectangle is 12800 by 9600
    // twips.
    void Run(ZelFile& file)
    {
        int frames = 0;
        Timeline(file.tags, "", frames);
        file.movie = {0, 0, s32(Twips(m_width)), s32(Twips(m_height))};
        file.frameRate = u16(m_rate);
        // A declared count wins over the number of frame statements met, so a movie can state a
        // count that differs from its tags.
        file.frameCount = u16(m_frames >= 0 ? m_frames : frames);
        file.tags.push_back({0, {}, false});
    }

    // m_at already points past the line last read, so as a zero-based index it equals that line's
    // number counted from 1. For an action block that does not assemble this is the line of its
    // closing end.
    int LineNo() const { return int(m_at); }

private:
    // Fetches the tokens of the next line that has any and skips blank and comment lines. After
    // true, t[0] exists, which Timeline and Statement rely on.
    bool Next(std::vector<Token>& t)
    {
        while (m_at < m_lines.size()) {
            t.clear();
            std::string why;
            if (!Split(m_lines[m_at++], t, why)) throw Fail{why};
            if (!t.empty()) return true;
        }
        return false;
    }

    // Tells whether the next line with tokens starts with this bare word, without consuming
    // anything. Place and Button use it to collect the lines that belong to them.
    bool Peek(const char* word)
    {
        for (size_t i = m_at; i < m_lines.size(); ++i) {
            std::vector<Token> t;
            std::string why;
            // A malformed line is no match here. It stays unread, so the next call of Next throws
            // the error with the right line number.
            if (!Split(m_lines[i], t, why)) return false;
            if (t.empty()) continue;
            return !t[0].quoted && t[0].text == word;
        }
        return false;
    }

    // The statements of a line, split at ';' outside texts.
    static std::vector<std::string> Statements(const std::string& line)
    {
        // Quotes and escapes are copied unchanged, since the assembler parses the statements
        // again. The line  push "a;b"; add2 # sum  gives the statement  push "a;b"  and the
        // statement  add2. A blank line gives one empty statement.
        std::vector<std::string> out(1);
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '#' && !quoted) break;
            // An escape is copied as a pair, so that \" inside a text does not end the quoted
            // state and expose a later ';' or '#'.
            if (c == '\\' && quoted && i + 1 < line.size()) {
                out.back() += c;
                out.back() += line[++i];
                continue;
            }
            if (c == '"') quoted = !quoted;
            if (c == ';' && !quoted) out.emplace_back();
            else out.back() += c;
        }
        return out;
    }

    // The word ends at a '(' too, so "function(a)" is still recognised as a function and counted
    // by ActionBlock. A blank statement gives an empty word.
    static std::string FirstWord(const std::string& statement)
    {
        const size_t start = statement.find_first_not_of(" \t");
        if (start == std::string::npos) return std::string();
        const size_t end = statement.find_first_of(" \t(", start);
        return statement.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

    // Statements up to the matching end (function blocks nest), assembled.
    std::vector<u8> ActionBlock()
    {
        // The block is gathered as source text first and assembled in one call when its own end is
        // found, so the assembler sees the whole list at once.
        std::string source;
        int depth = 0;
        while (m_at < m_lines.size()) {
            for (const std::string& statement : Statements(m_lines[m_at++])) {
                const std::string word = FirstWord(statement);
                // An end closes something only when it stands alone in its statement; with
                // anything after it, it goes to the assembler like other source.
                if (word == "end" && statement.find_first_not_of(" \t", statement.find("end") + 3) == std::string::npos) {
                    if (depth == 0) {
                        std::vector<u8> out;
                        std::string error;
                        if (!zelasm_Assemble(source, out, error)) throw Fail{"actions: " + error};
                        return out;
                    }
                    // This end belongs to a function inside the block, so it is also passed on to
                    // the assembler, which needs it.
                    --depth;
                } else if (word == "function") {
                    ++depth;
                }
                // Each statement gets a line of its own, so the line named in an assembler message
                // counts statements within the block, not lines of the description.
                source += statement + "\n";
            }
        }
        throw Fail{"actions without end"};
    }

    // Reads statements into tags until endWord, or to the end of the text when endWord is empty,
    // as for the movie itself. Running out of lines before a required endWord is an error. The
    // frames count belongs to this timeline alone; a sprite brings its own counter.
    void Timeline(std::vector<ZelTag>& tags, const char* endWord, int& frames)
    {
        // The tokens are local to each call. The sprite statement still reads its own operands
        // after a nested Timeline has run, which a shared vector would have overwritten.
        std::vector<Token> t;
        while (Next(t)) {
            const std::string& op = t[0].text;
            if (*endWord && op == endWord) return;
            Statement(tags, t, frames);
        }
        if (*endWord) throw Fail{std::string("missing ") + endWord};
    }

    // Bounds-checked access to an operand, with the statement's keyword in the error. The
    // reference points into t and lasts only until t changes.
    const std::string& Arg(const std::vector<Token>& t, size_t i)
    {
        if (i >= t.size()) throw Fail{t[0].text + ": missing operand"};
        return t[i].text;
    }

    // Writes the tokens from index from up to, but not including, to as bytes. A token may hold
    // several bytes: "8A0102" equals "8A 01 02". Each token needs an even number of digits, so a
    // byte cannot be split across two tokens.
    void Hex(BitWriter& w, const std::vector<Token>& t, size_t from, size_t to)
    {
        for (size_t i = from; i < to && i < t.size(); ++i) {
            const std::string& s = t[i].text;
            for (size_t k = 0; k + 1 < s.size() + 1; k += 2) {
                if (k + 2 > s.size()) throw Fail{"odd hex '" + s + "'"};
                w.U8(ParseHexWord(s.substr(k, 2)));
            }
        }
    }

    void Statement(std::vector<ZelTag>& tags, const std::vector<Token>& t, int& frames);
    void Place(std::vector<ZelTag>& tags, const std::vector<Token>& t);
    void Shape(std::vector<ZelTag>& tags, const std::vector<Token>& t);
    void Font(std::vector<ZelTag>& tags, const std::vector<Token>& t);
    void EditText(std::vector<ZelTag>& tags, const std::vector<Token>& t);
    void Button(std::vector<ZelTag>& tags, const std::vector<Token>& t);

    // The description, one entry a line, fixed once the constructor is done.
    std::vector<std::string>         m_lines;
    // Index of the next unread line.
    size_t                           m_at = 0;
    // Stage size in pixels, turned into twips by Run.
    double                           m_width = 640, m_height = 480;
    int                              m_rate = 60;
    // Negative means not declared: Run then uses the counted frames.
    int                              m_frames = -1;
    // Width and height in pixels by character id. Only the bitmap statement records them, so a
    // shape over a d3d, lossless or jpeg picture has to state its size.
    std::map<long, std::pair<int, int>> m_bitmapSize;
};

// Runs one statement: the operands are written into w in the order of the tag's fields, then
// pushed with the tag's number. Statements with options start from defaults and let later operands
// override them.
void Compiler::Statement(std::vector<ZelTag>& tags, const std::vector<Token>& t, int& frames)
{
    const std::string& op = t[0].text;
    BitWriter w;
    if (op == "size") {
        m_width = ParseNumber(Arg(t, 1));
        m_height = ParseNumber(Arg(t, 2));
    } else if (op == "rate") {
        m_rate = int(ParseInteger(Arg(t, 1)));
    } else if (op == "frames") {
        m_frames = int(ParseInteger(Arg(t, 1)));
    } else if (op == "background") {
        // The colour is RRGGBB and goes out red first: FF8000 becomes the bytes FF 80 00.
        const u32 c = ParseHexWord(Arg(t, 1));
        w.U8(c >> 16);
        w.U8(c >> 8);
        w.U8(c);
        tags.push_back({9, w.Data()});
    } else if (op == "frame") {
        tags.push_back({1, {}});
        // The count goes to whichever timeline is being read, the movie's or a sprite's.
        ++frames;
    } else if (op == "label") {
        w.String(Arg(t, 1));
        tags.push_back({43, w.Data()});
    } else if (op == "remove") {
        w.U16(u32(ParseInteger(Arg(t, 1))));
        tags.push_back({28, w.Data()});
    } else if (op == "actions") {
        tags.push_back({12, ActionBlock()});
    } else if (op == "place") {
        Place(tags, t);
    } else if (op == "bitmap") {
        const long id = ParseInteger(Arg(t, 1));
        const int width = int(ParseInteger(Arg(t, 2))), height = int(ParseInteger(Arg(t, 3)));
        const u32 a = ParseHexWord(Arg(t, 4));
        // Without a second colour both kinds of square get the first one, which gives a plain
        // bitmap.
        const u32 b = t.size() > 5 ? ParseHexWord(t[5].text) : a;
        w.U16(u32(id));
        w.U8(4);
        w.U16(u32(width));
        w.U16(u32(height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // A checkerboard of 4 by 4 pixel squares that starts with colour a: pixel (0,0) is
                // a, (4,0) is b and (4,4) is a again.
                const u32 c = ((x / 4 + y / 4) & 1) ? b : a;
                // The four bytes go out in the order their digits are written: 11223344 becomes 11
                // 22 33 44.
                w.U8(c >> 24);
                w.U8(c >> 16);
                w.U8(c >> 8);
                w.U8(c);
            }
        }
        // Kept for Shape, so a shape over this bitmap may omit its size. The bitmap therefore has
        // to come before the shape, and a repeated id replaces the earlier size.
        m_bitmapSize[id] = {width, height};
        tags.push_back({128, w.Data()});
    } else if (op == "d3d") {
        w.U16(u32(ParseInteger(Arg(t, 1))));
        w.U8(0);
        w.U16(u32(ParseInteger(Arg(t, 2))));
        w.U16(u32(ParseInteger(Arg(t, 3))));
        // Pixel data is copied as given; its length is not compared with the width and height.
        Hex(w, t, 4, t.size());
        tags.push_back({129, w.Data()});
    } else if (op == "lossless" || op == "lossless2") {
        w.U16(u32(ParseInteger(Arg(t, 1))));
        const long format = ParseInteger(Arg(t, 2));
        w.U8(u32(format));
        w.U16(u32(ParseInteger(Arg(t, 3))));
        w.U16(u32(ParseInteger(Arg(t, 4))));
        size_t i = 5;
        // Format 3 carries one more byte between the height and the data. N is written exactly as
        // given, and the hex starts after it.
        if (format == 3) {
            if (Arg(t, i) != "pltt") throw Fail{"lossless format 3 needs pltt N"};
            w.U8(u32(ParseInteger(Arg(t, i + 1))));
            i += 2;
        }
        Hex(w, t, i, t.size());
        tags.push_back({u16(op == "lossless" ? 20 : 36), w.Data()});
    } else if (op == "jpegtables") {
        Hex(w, t, 1, t.size());
        tags.push_back({8, w.Data()});
    } else if (op == "bits" || op == "jpeg") {
        w.U16(u32(ParseInteger(Arg(t, 1))));
        Hex(w, t, 2, t.size());
        tags.push_back({u16(op == "bits" ? 6 : 21), w.Data()});
    } else if (op == "jpeg3") {
        // The operands before the word alpha are the picture, those after it the alpha data.
        // Without that word alpha ends at t.size() and both Hex calls stay within the tokens.
        size_t alpha = 2;
        while (alpha < t.size() && t[alpha].text != "alpha") ++alpha;
        // The picture gets a writer of its own because its byte length has to be written ahead of
        // it.
        BitWriter jpeg;
        Hex(jpeg, t, 2, alpha);
        w.U16(u32(ParseInteger(Arg(t, 1))));
        w.U32(u32(jpeg.Size()));
        w.Bytes(jpeg.Data());
        Hex(w, t, alpha + 1, t.size());
        tags.push_back({35, w.Data()});
    } else if (op == "shape") {
        Shape(tags, t);
    } else if (op == "font") {
        Font(tags, t);
    } else if (op == "text") {
        w.U16(u32(ParseInteger(Arg(t, 1))));
        long font = 0, height = 240;
        u32 color = 0x000000;
        double x = 0, y = 0;
        // The word glyphs takes every operand left on the line, so the other options must come
        // before it.
        std::vector<long> glyphs;
        for (size_t i = 2; i < t.size(); ++i) {
            if (t[i].text == "font") font = ParseInteger(Arg(t, ++i));
            else if (t[i].text == "height") height = ParseInteger(Arg(t, ++i));
            else if (t[i].text == "color") color = ParseHexWord(Arg(t, ++i));
            else if (t[i].text == "at") {
                x = ParseNumber(Arg(t, i + 1));
                y = ParseNumber(Arg(t, i + 2));
                i += 2;
            } else if (t[i].text == "glyphs") {
                while (i + 1 < t.size()) glyphs.push_back(ParseInteger(t[++i].text));
            } else throw Fail{"text: unknown '" + t[i].text + "'"};
        }
        w.Rect({0, 0, 0, 0});
        w.Matrix(zelw_Matrix(x, y));
        w.U8(8);   // glyph index bits
        w.U8(8);   // advance bits
        // These bits announce a record with a font and a colour, so the font id, the three colour
        // bytes and the height must follow in just this order.
        w.U8(0x80 | 0x08 | 0x04);
        w.U16(u32(font));
        w.U8(color >> 16);
        w.U8(color >> 8);
        w.U8(color);
        w.U16(u32(height));
        // The count is one byte, so a text holds at most 255 glyphs.
        w.U8(u32(glyphs.size()));
        for (long g : glyphs) {
            w.Bits(u32(g), 8);
            // Every glyph advances by the same 10 units. Both widths must match the two bit counts
            // written above.
            w.SBits(10, 8);
        }
        w.U8(0);
        tags.push_back({11, w.Data()});
    } else if (op == "edittext") {
        EditText(tags, t);
    } else if (op == "button") {
        Button(tags, t);
    } else if (op == "sound") {
        w.U16(u32(ParseInteger(Arg(t, 1))));
        long rate = 44100, bits = 16, channels = 2, samples = 0;
        size_t i = 2;
        // Name and value pairs may come in any order. The first word that is no option ends them,
        // and everything from there on is sound data in hex.
        for (; i + 1 < t.size(); i += 2) {
            if (t[i].text == "rate") rate = ParseInteger(t[i + 1].text);
            else if (t[i].text == "bits") bits = ParseInteger(t[i + 1].text);
            else if (t[i].text == "channels") channels = ParseInteger(t[i + 1].text);
            else if (t[i].text == "samples") samples = ParseInteger(t[i + 1].text);
            else break;
        }
        // Rounds down to the nearest of the steps: 44100 gives 3, 32000 gives 2, and anything
        // under 11025 gives 0.
        const int rateIndex = rate >= 44100 ? 3 : rate >= 22050 ? 2 : rate >= 11025 ? 1 : 0;
        // The four fields take 4 + 2 + 1 + 1 bits, exactly one byte, so the sample count starts on
        // a byte boundary.
        w.Bits(3, 4);
        w.Bits(u32(rateIndex), 2);
        w.Bits(bits == 16, 1);
        w.Bits(channels == 2, 1);
        w.U32(u32(samples));
        Hex(w, t, i, t.size());
        tags.push_back({14, w.Data()});
    } else if (op == "sprite") {
        const long id = ParseInteger(Arg(t, 1));
        std::vector<ZelTag> inner;
        int innerFrames = 0;
        Timeline(inner, "endsprite", innerFrames);
        // "frames N" after the id overrides the number of frame statements found inside.
        const long count = t.size() > 3 && t[2].text == "frames" ? ParseInteger(t[3].text) : innerFrames;
        w.U16(u32(id));
        w.U16(u32(count));
        tags.push_back({39, w.Data()});
        // The inner tags follow the sprite's tag in the same flat list, and a tag 0 closes them.
        // The sprite's own body holds just the id and the count.
        tags.insert(tags.end(), inner.begin(), inner.end());
        tags.push_back({0, {}});
    } else if (op == "export") {
        // Operands come as id and name pairs after the keyword: with 5 tokens n is 2, the ids at 1
        // and 3, the names at 2 and 4.
        const size_t n = (t.size() - 1) / 2;
        w.U16(u32(n));
        for (size_t i = 0; i < n; ++i) {
            w.U16(u32(ParseInteger(t[1 + 2 * i].text)));
            w.String(t[2 + 2 * i].text);
        }
        tags.push_back({56, w.Data()});
    } else if (op == "import") {
        w.String(Arg(t, 1));
        // The Arg call above has made sure of at least two tokens, so this subtraction cannot wrap
        // around.
        const size_t n = (t.size() - 2) / 2;
        w.U16(u32(n));
        for (size_t i = 0; i < n; ++i) {
            w.U16(u32(ParseInteger(t[2 + 2 * i].text)));
            w.String(t[3 + 2 * i].text);
        }
        tags.push_back({57, w.Data()});
    } else if (op == "tag") {
        const u16 code = u16(ParseInteger(Arg(t, 1)));
        size_t i = 2;
        // The word long sets the tag's longForm flag; it is not part of the body.
        const bool longForm = i < t.size() && t[i].text == "long";
        if (longForm) ++i;
        Hex(w, t, i, t.size());
        tags.push_back({code, w.Data(), longForm});
    } else {
        throw Fail{"unknown statement '" + op + "'"};
    }
}

// Works in two steps: the operands set values and collect flag bits in any order, then the fields
// are written in the fixed order the flags imply. A new option needs its bit, and its write at the
// right position below. The "on" lines that follow are consumed here too.
void Compiler::Place(std::vector<ZelTag>& tags, const std::vector<Token>& t)
{
    u8 flags = 0;
    long id = 0, ratio = 0, clipDepth = 0;
    std::string name;
    double x = 0, y = 0, sx = 1, sy = 1, rotate = 0;
    bool matrix = false;
    zel::COLOR cx = zel::c_cxFormInit;
    const long depth = ParseInteger(Arg(t, 1));
    for (size_t i = 2; i < t.size(); ++i) {
        const std::string& k = t[i].text;
        if (k == "char") {
            id = ParseInteger(Arg(t, ++i));
            flags |= 0x02;
        } else if (k == "name") {
            name = Arg(t, ++i);
            flags |= 0x20;
        } else if (k == "at") {
            x = ParseNumber(Arg(t, i + 1));
            y = ParseNumber(Arg(t, i + 2));
            i += 2;
            matrix = true;
        } else if (k == "scale") {
            sx = sy = ParseNumber(Arg(t, ++i));
            // Takes a second factor only if the next bare word reads as a nonzero number. "scale 2
            // 3" gives sx 2 and sy 3, while in "scale 2 at 5 5" strtod yields 0 for "at", so sy
            // stays 2.
            if (i + 1 < t.size() && !t[i + 1].quoted && strtod(t[i + 1].text.c_str(), nullptr) != 0) sy = ParseNumber(t[++i].text);
            matrix = true;
        } else if (k == "rotate") {
            rotate = ParseNumber(Arg(t, ++i));
            matrix = true;
        } else if (k == "alpha") {
            // Changes this one term and leaves the other seven as they are; a later color replaces
            // all eight.
            cx.a0 = zel::s16(ParseInteger(Arg(t, ++i)));
            flags |= 0x08;
        } else if (k == "color") {
            // The order of the pointers is the order of the operands: the four 0 terms, then the
            // four 1 terms. Fewer than eight integers is an error.
            zel::s16* terms[8] = {&cx.r0, &cx.g0, &cx.b0, &cx.a0, &cx.r1, &cx.g1, &cx.b1, &cx.a1};
            for (zel::s16* term : terms) *term = zel::s16(ParseInteger(Arg(t, ++i)));
            flags |= 0x08;
        } else if (k == "ratio") {
            ratio = ParseInteger(Arg(t, ++i));
            flags |= 0x10;
        } else if (k == "clipdepth") {
            clipDepth = ParseInteger(Arg(t, ++i));
            flags |= 0x40;
        } else if (k == "move") {
            flags |= 0x01;
        } else {
            throw Fail{"place: unknown '" + k + "'"};
        }
    }
    // at, scale and rotate share a single matrix, so its bit is set once, when one of them was
    // given.
    if (matrix) flags |= 0x04;

    std::vector<std::pair<u32, std::pair<int, std::vector<u8>>>> events;   // flags, key, actions
    std::vector<Token> on;
    while (Peek("on")) {
        // Peek has just seen this line, so Next is certain to return it.
        Next(on);
        u32 bits = 0;
        int key = -1;
        for (size_t i = 1; i < on.size(); ++i) {
            if (on[i].text == "key") {
                key = int(ParseInteger(Arg(on, ++i)));
                continue;
            }
            std::string list = on[i].text;
            size_t s = 0;
            // Splits names such as "press|release" at '|' and joins their bits. The <= also visits
            // an empty name after a trailing '|', which is then refused as unknown.
            while (s <= list.size()) {
                size_t e = list.find('|', s);
                if (e == std::string::npos) e = list.size();
                const std::string ev = list.substr(s, e - s);
                bool found = false;
                for (const EventName& n : c_events) {
                    if (ev == n.name) {
                        bits |= n.bit;
                        found = true;
                    }
                }
                if (!found) throw Fail{"unknown event '" + ev + "'"};
                s = e + 1;
            }
        }
        // A key implies the key press event, so "on key 13" needs no event name.
        if (key >= 0) bits |= zel::clipEventKeyPress;
        events.push_back({bits, {key < 0 ? 0 : key, ActionBlock()}});
    }
    if (!events.empty()) flags |= 0x80;

    BitWriter w;
    w.U8(flags);
    w.U16(u32(depth));
    if (flags & 0x02) w.U16(u32(id));
    if (flags & 0x04) w.Matrix(zelw_Matrix(x, y, sx, sy, rotate));
    if (flags & 0x08) w.CXForm(cx, true);
    if (flags & 0x10) w.U16(u32(ratio));
    if (flags & 0x20) w.String(name);
    if (flags & 0x40) w.U16(u32(clipDepth));
    if (flags & 0x80) {
        // The union of all masks comes before the handlers; each handler then repeats its own
        // mask.
        u32 all = 0;
        for (const auto& e : events) all |= e.first;
        w.U16(0);
        w.Bits(all, 32);
        for (const auto& e : events) {
            w.Bits(e.first, 32);
            const std::vector<u8>& body = e.second.second;
            const bool key = e.first & zel::clipEventKeyPress;
            // The length includes the key byte: 10 bytes of actions give 11 with a key, 10
            // without. The byte is written whenever the key press bit is set, as 0 if no key was
            // named, so length and content agree.
            w.U32(u32(body.size() + (key ? 1 : 0)));
            if (key) w.U8(u32(e.second.first));
            w.Bytes(body);
        }
        // An all-zero mask ends the list of handlers.
        w.Bits(0, 32);
    }
    tags.push_back({26, w.Data()});
}

// Builds a rectangle with one fill and no lines: bounds, fill style, then an outline of one move
// and four straight edges. Position and size are in pixels up to the conversion by Twips.
void Compiler::Shape(std::vector<ZelTag>& tags, const std::vector<Token>& t)
{
    BitWriter w;
    const long id = ParseInteger(Arg(t, 1));
    const std::string& kind = Arg(t, 2);
    double width = 0, height = 0, x = 0, y = 0, scale = 1;
    u8 fillType = zel::FILL_BITMAP_CLIP;
    long bitmap = 0;
    u32 color = 0;
    size_t i = 3;
    if (kind == "bitmap") {
        bitmap = ParseInteger(Arg(t, i++));
        // The size recorded by the bitmap statement is the default; a pair of numbers after the id
        // replaces it.
        const auto known = m_bitmapSize.find(bitmap);
        if (known != m_bitmapSize.end()) {
            width = known->second.first;
            height = known->second.second;
        }
        // A leading digit tells a size from an option word such as clip or at.
        if (i + 1 < t.size() && isdigit(u8(t[i].text[0]))) {
            width = ParseNumber(t[i].text);
            height = ParseNumber(t[i + 1].text);
            i += 2;
        }
    } else if (kind == "solid") {
        color = ParseHexWord(Arg(t, i++));
        width = ParseNumber(Arg(t, i++));
        height = ParseNumber(Arg(t, i++));
        fillType = zel::FILL_SOLID;
    } else {
        throw Fail{"shape: bitmap or solid"};
    }
    for (; i < t.size(); ++i) {
        const std::string& k = t[i].text;
        if (k == "clip") fillType = zel::FILL_BITMAP_CLIP;
        else if (k == "repeat") fillType = zel::FILL_BITMAP_REPEAT;
        else if (k == "hardclip") fillType = zel::FILL_BITMAP_CLIP_HARD;
        else if (k == "hardrepeat") fillType = zel::FILL_BITMAP_REPEAT_HARD;
        else if (k == "at") {
            x = ParseNumber(Arg(t, i + 1));
            y = ParseNumber(Arg(t, i + 2));
            i += 2;
        } else if (k == "scale") {
            scale = ParseNumber(Arg(t, ++i));
        } else throw Fail{"shape: unknown '" + k + "'"};
    }
    // Scale enlarges the size but not the position: 64 pixels at scale 2 become 2560 twips.
    const s32 w20 = s32(Twips(width * scale)), h20 = s32(Twips(height * scale));
    w.U16(u32(id));
    w.Rect({s32(Twips(x)), s32(Twips(y)), s32(Twips(x)) + w20, s32(Twips(y)) + h20});
    w.U8(1);   // one fill style
    w.U8(fillType);
    if (fillType == zel::FILL_SOLID) {
        w.RGBA(zelw_Color(color));
    } else {
        w.U16(u32(bitmap));
        // Bitmap pixels to twips: the reader divides the linear terms by 20.
        w.Matrix(zelw_Matrix(x, y, 20 * scale, 20 * scale));
    }
    w.U8(0);        // no line styles
    w.Bits(1, 4);   // fill index bits
    w.Bits(0, 4);   // line index bits
    // move to the corner with fill 1, then the four sides
    const s32 x0 = s32(Twips(x)), y0 = s32(Twips(y));
    // One bit width serves both coordinates, so it must fit the wider of the two signed values.
    const int nm = std::max(BitWriter::SBitsFor(x0), BitWriter::SBitsFor(y0));
    w.Bits(0, 1);
    w.Bits(0x01 | 0x04, 5);
    w.Bits(u32(nm), 5);
    w.SBits(x0, nm);
    w.SBits(y0, nm);
    // The fill index takes one bit because the fill index width written above is 1; the two have
    // to change together.
    w.Bits(1, 1);
    // The steps go right, down, left and up. They add up to zero, so the outline ends at the
    // corner where it began.
    const s32 sides[4][2] = {{w20, 0}, {0, h20}, {-w20, 0}, {0, -h20}};
    for (const auto& side : sides) {
        // The width is stored less 2 in four bits, so n has to lie between 2 and 17. Signed 17
        // bits reach 65535 twips, which limits a side to about 3276 pixels.
        const int n = std::max(2, std::max(BitWriter::SBitsFor(side[0]), BitWriter::SBitsFor(side[1])));
        w.Bits(1, 1);   // edge
        w.Bits(1, 1);   // straight
        w.Bits(u32(n - 2), 4);
        w.Bits(1, 1);   // general line
        w.SBits(side[0], n);
        w.SBits(side[1], n);
    }
    w.Bits(0, 1);
    w.Bits(0, 5);   // end of shape
    tags.push_back({32, w.Data()});
}

// Writes a font whose glyphs have codes but no outlines. Each byte of the codes text becomes one
// glyph, in that order, so the first character is glyph 0 for a text statement.
void Compiler::Font(std::vector<ZelTag>& tags, const std::vector<Token>& t)
{
    BitWriter w;
    const long id = ParseInteger(Arg(t, 1));
    const std::string& face = Arg(t, 2);
    u8 flags = 0;
    std::string codes;
    for (size_t i = 3; i < t.size(); ++i) {
        const std::string& k = t[i].text;
        if (k == "bold") flags |= 0x01;
        else if (k == "italic") flags |= 0x02;
        else if (k == "wide") flags |= 0x04 | 0x08;
        else if (k == "layout") flags |= 0x80;
        else if (k == "codes") codes = Arg(t, ++i);
        else throw Fail{"font: unknown '" + k + "'"};
    }
    // One switch for two sizes: wide means 32-bit offsets and 16-bit codes, otherwise 16-bit
    // offsets and 8-bit codes.
    const bool wide = flags & 0x08;
    w.U16(u32(id));
    w.U8(flags);
    w.U8(0);
    w.U8(u32(face.size()));
    w.Bytes(face.data(), face.size());
    const u32 n = u32(codes.size());
    w.U16(n);
    // Empty outlines: every offset points at the code table.
    const u32 offsets = n + ((wide && n == 0) ? 0 : 1);   // glyph offsets and the code-table offset
    // Offsets count from the start of the offset table, so its size in bytes is where the codes
    // begin. Three codes make 4 entries: 16 bytes when wide, 8 when not, and each entry holds that
    // number.
    const u32 table = offsets * (wide ? 4 : 2);
    for (u32 i = 0; i < offsets; ++i) {
        if (wide) w.U32(table);
        else w.U16(table);
    }
    // The cast to u8 keeps characters above 127 from being sign-extended: E9 becomes 00E9 in a
    // wide table, not FFE9.
    for (char c : codes) {
        if (wide) w.U16(u8(c));
        else w.U8(u8(c));
    }
    // Layout values are the same for every glyph: the advance of 500 matches the width of the 500
    // by 900 bounds below.
    if (flags & 0x80) {
        w.U16(900);
        w.U16(200);
        w.U16(0);
        for (u32 i = 0; i < n; ++i) w.U16(500);
        for (u32 i = 0; i < n; ++i) {
            // Rect packs its fields in bits, so each glyph's bounds are brought to a byte boundary
            // first.
            w.Align();
            w.Rect({0, 0, 500, 900});
        }
        w.U16(0);
    }
    tags.push_back({48, w.Data()});
}

// Options may come in any order; each optional field sets its flag, and the writes below follow
// the flags in a fixed order.
void Compiler::EditText(std::vector<ZelTag>& tags, const std::vector<Token>& t)
{
    BitWriter w;
    const long id = ParseInteger(Arg(t, 1));
    u16 flags = 0;
    long font = 0, height = 0, maxLength = 0;
    u32 color = 0;
    std::string var, text;
    zel::SRECT box = {0, 0, 0, 0};
    long layout[5] = {};
    for (size_t i = 2; i < t.size(); ++i) {
        const std::string& k = t[i].text;
        if (k == "font") {
            font = ParseInteger(Arg(t, ++i));
            flags |= zel::ETF_hasFont;
        } else if (k == "height") {
            height = ParseInteger(Arg(t, ++i));
            // Font and height share one flag and are written together, so giving just one of them
            // writes the other as 0.
            flags |= zel::ETF_hasFont;
        } else if (k == "color") {
            color = ParseHexWord(Arg(t, ++i));
            flags |= zel::ETF_hasTextColor;
        } else if (k == "maxlength") {
            maxLength = ParseInteger(Arg(t, ++i));
            flags |= zel::ETF_hasMaxLength;
        } else if (k == "var") {
            // Needs no flag: the variable name is written in every case, empty if none was given.
            var = Arg(t, ++i);
        } else if (k == "text") {
            text = Arg(t, ++i);
            flags |= zel::ETF_hasText;
        } else if (k == "box") {
            const double x = ParseNumber(Arg(t, i + 1)), y = ParseNumber(Arg(t, i + 2));
            const double bw = ParseNumber(Arg(t, i + 3)), bh = ParseNumber(Arg(t, i + 4));
            // The far edges are rounded from the sums, not from the width and height alone, so
            // boxes that touch in pixels also touch in twips.
            box = {s32(Twips(x)), s32(Twips(y)), s32(Twips(x + bw)), s32(Twips(y + bh))};
            i += 4;
        } else if (k == "layout") {
            // Takes exactly five integers; the first is written as one byte, the other four as 16
            // bits each.
            for (long& v : layout) v = ParseInteger(Arg(t, ++i));
            flags |= zel::ETF_hasLayout;
        } else {
            throw Fail{"edittext: unknown '" + k + "'"};
        }
    }
    w.U16(u32(id));
    w.Rect(box);
    w.Align();
    // The 16 flags go out high byte first, by hand, unlike the fields written with U16.
    w.U8(flags >> 8);
    w.U8(flags & 0xFF);
    if (flags & zel::ETF_hasFont) {
        w.U16(u32(font));
        w.U16(u32(height));
    }
    if (flags & zel::ETF_hasTextColor) w.RGBA(zelw_Color(color));
    if (flags & zel::ETF_hasMaxLength) w.U16(u32(maxLength));
    if (flags & zel::ETF_hasLayout) {
        w.U8(u32(layout[0]));
        for (int i = 1; i < 5; ++i) w.U16(u32(layout[i]));
    }
    w.String(var);
    if (flags & zel::ETF_hasText) w.String(text);
    tags.push_back({37, w.Data()});
}

// Reads the records from the statement's own line, then the condition blocks from the lines after
// it. The tag is put together last, because v2 stores offsets that depend on the finished sizes.
void Compiler::Button(std::vector<ZelTag>& tags, const std::vector<Token>& t)
{
    BitWriter w;
    const long id = ParseInteger(Arg(t, 1));
    size_t i = 2;
    const bool second = i < t.size() && t[i].text == "v2";
    if (second) ++i;
    // Records are collected apart from w since their total size is needed before they are written.
    BitWriter records;
    for (; i < t.size(); ++i) {
        if (t[i].text != "record") throw Fail{"button: records are 'record CHAR DEPTH [states F]'"};
        const long character = ParseInteger(Arg(t, i + 1));
        const long depth = ParseInteger(Arg(t, i + 2));
        i += 2;
        // Without "states" a record gets all four low state bits.
        long states = 0x0F;
        if (i + 1 < t.size() && t[i + 1].text == "states") {
            states = ParseInteger(Arg(t, i + 2));
            i += 2;
        }
        records.U8(u32(states));
        records.U16(u32(character));
        records.U16(u32(depth));
        records.Matrix(zel::c_matIdentity);
        records.CXForm(zel::c_cxFormInit, true);
    }
    // A zero byte where the next record's states would stand ends the records.
    records.U8(0);
    std::vector<std::pair<long, std::vector<u8>>> conditions;
    std::vector<Token> c;
    while (Peek("condition")) {
        Next(c);
        // The braces evaluate from left to right, so a bad number is reported on the condition's
        // own line, before ActionBlock moves the cursor on.
        conditions.push_back({ParseInteger(Arg(c, 1)), ActionBlock()});
    }
    w.U16(u32(id));
    if (second) {
        w.U8(0);
        // The distance runs from this field itself, hence the 2 for its own bytes: 30 bytes of
        // records give 32. Zero means that there are no conditions.
        w.U16(conditions.empty() ? 0 : u32(records.Size() + 2));
    }
    w.Bytes(records.Data());
    for (size_t k = 0; k < conditions.size(); ++k) {
        const std::vector<u8>& body = conditions[k].second;
        // Distance to the next condition: the actions plus 4 bytes for this field and the
        // condition word, so 10 bytes of actions give 14. The last one is marked by 0.
        w.U16(k + 1 < conditions.size() ? u32(body.size() + 4) : 0);
        w.U16(u32(conditions[k].first));
        w.Bytes(body);
    }
    tags.push_back({u16(second ? 34 : 7), w.Data()});
}

}  // namespace

// Turns a Fail into a false return with the line number; other exceptions pass through. Tags are
// appended straight to file.tags, so after an error the file already holds the tags of earlier
// statements and should be dropped.
bool zeldesc_Compile(const std::string& text, ZelFile& file, std::string& error)
{
    Compiler compiler(text);
    try {
        compiler.Run(file);
    } catch (const Fail& fail) {
        error = "line " + std::to_string(compiler.LineNo()) + ": " + fail.why;
        return false;
    }
    return true;
}

// For callers whose description is known to be right: an error is printed and ends the process, so
// a returned file is complete.
ZelFile zeldesc(const std::string& text)
{
    ZelFile file;
    std::string error;
    if (!zeldesc_Compile(text, file, error)) {
        fprintf(stderr, "zeldesc: %s\n", error.c_str());
        abort();
    }
    return file;
}

}  // namespace zelw
