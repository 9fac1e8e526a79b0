// Parser of sprite block descriptions (format in PtlText.h).
#include "PtlText.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>

using namespace Pictrel;

namespace {

// Turns a line-based text description into a binary block for either a scene or a crop table.
// Tokenize splits each line into words and key=value attributes, and PtlwParseText drops lines
// without words and lets the first remaining item choose between Parser::Scene and Parser::Crops.
// Those walk the other lines in order, attaching each item to the most recent one that can hold
// it, so parents must come before children. The filled structure then goes to PtlwWriteScene or
// PtlwWriteCrops. The first error ends the parse, with its message in the caller's string.
struct Line {
    int                                number = 0;
    std::vector<std::string>           words;   // the item name first
    std::map<std::string, std::string> attrs;   // key=value tokens
};

// Splits at blanks outside double quotes; '#' outside quotes ends the line.
bool Tokenize(const std::string& text, int number, Line* line, std::string* error)
{
    line->number = number;
    std::string token;
    // have records that a token has begun even if it is still empty, so a bare "" counts as a
    // word.
    bool quoted = false, have = false;
    auto flush = [&]() {
        if (!have) return;
        const size_t eq = token.find('=');
        // The first token of a line is a word even with '=' in it, and so is a token that starts
        // with '='. Quotes are already gone here, so text="a b" is stored as key text with value a
        // b. A repeated key keeps its last value.
        if (eq != std::string::npos && eq > 0 && !line->words.empty()) {
            line->attrs[token.substr(0, eq)] = token.substr(eq + 1);
        } else {
            line->words.push_back(token);
        }
        token.clear();
        have = false;
    };
    for (char ch : text) {
        if (quoted) {
            if (ch == '"') quoted = false;
            else token += ch;
        } else if (ch == '"') {
            quoted = have = true;
        } else if (ch == '#') {
            break;
        } else if (ch == ' ' || ch == '\t' || ch == '\r') {
            flush();
        } else {
            token += ch;
            have = true;
        }
    }
    // Quotes cannot run on to the next line, because each line is tokenized by itself.
    if (quoted) {
        *error = "line " + std::to_string(number) + ": unterminated quote";
        return false;
    }
    // The last token has no blank after it to end it.
    flush();
    return true;
}

// Holds no state but the error pointer, which must outlive the parser; the position within a scene
// or table lives in locals of Scene and Crops. Methods returning bool give false only after Fail
// has set the message, so callers just pass the false on.
class Parser {
public:
    explicit Parser(std::string* error) : m_error(error) {}

    bool Fail(const Line& l, const std::string& why)
    {
        *m_error = "line " + std::to_string(l.number) + ": " + why;
        return false;
    }

    // Accepts values from lo to hi, both included. Base 0 lets the prefix choose the notation:
    // "16", "0x10" and "020" all give 16.
    bool Int(const Line& l, const std::string& s, int64_t lo, int64_t hi, int64_t* out)
    {
        // strtoll sets errno on overflow but does not clear it on success, so an older error would
        // otherwise reject a good number.
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(s.c_str(), &end, 0);
        // An empty string needs its own test: strtoll stops at its terminator and returns 0, which
        // would look like a complete number.
        if (s.empty() || *end != '\0' || errno != 0 || v < lo || v > hi) return Fail(l, "bad integer '" + s + "'");
        *out = v;
        return true;
    }
    bool Int32(const Line& l, const std::string& s, int32_t* out)
    {
        int64_t v;
        if (!Int(l, s, INT32_MIN, INT32_MAX, &v)) return false;
        *out = int32_t(v);
        return true;
    }
    bool Float(const Line& l, const std::string& s, float* out)
    {
        char* end = nullptr;
        *out = std::strtof(s.c_str(), &end);
        if (s.empty() || *end != '\0') return Fail(l, "bad number '" + s + "'");
        return true;
    }
    // n comma-separated parts.
    bool Parts(const Line& l, const std::string& s, size_t n, std::vector<std::string>* parts)
    {
        parts->clear();
        std::stringstream in(s);
        std::string p;
        while (std::getline(in, p, ',')) parts->push_back(p);
        // An empty part in the middle still counts, so "1,,2" has three parts, and the number
        // parser then rejects the empty one.
        if (parts->size() != n) return Fail(l, "'" + s + "' needs " + std::to_string(n) + " values");
        return true;
    }
    bool Floats(const Line& l, const std::string& s, size_t n, float* out)
    {
        std::vector<std::string> parts;
        if (!Parts(l, s, n, &parts)) return false;
        for (size_t i = 0; i < n; ++i) {
            if (!Float(l, parts[i], &out[i])) return false;
        }
        return true;
    }
    bool Ints(const Line& l, const std::string& s, size_t n, int32_t* out)
    {
        std::vector<std::string> parts;
        if (!Parts(l, s, n, &parts)) return false;
        for (size_t i = 0; i < n; ++i) {
            if (!Int32(l, parts[i], &out[i])) return false;
        }
        return true;
    }
    // Takes four integers from 0 to 255 and passes them to PtlwRGBA in the order written.
    bool Colour(const Line& l, const std::string& s, uint32_t* out)
    {
        std::vector<std::string> parts;
        if (!Parts(l, s, 4, &parts)) return false;
        uint8_t c[4];
        for (int i = 0; i < 4; ++i) {
            int64_t v;
            if (!Int(l, parts[size_t(i)], 0, 255, &v)) return false;
            c[i] = uint8_t(v);
        }
        *out = PtlwRGBA(c[0], c[1], c[2], c[3]);
        return true;
    }

    // Every attribute of the line must be one the item knows.
    bool OnlyKnown(const Line& l, std::initializer_list<const char*> known)
    {
        for (const auto& [key, value] : l.attrs) {
            bool ok = false;
            for (const char* k : known) ok = ok || key == k;
            if (!ok) return Fail(l, "unknown attribute '" + key + "' for " + l.words[0]);
        }
        return true;
    }
    // The result points into the line's own map, so it is valid only while that Line exists; null
    // means the attribute was not given.
    const std::string* Attr(const Line& l, const char* key)
    {
        auto it = l.attrs.find(key);
        return it == l.attrs.end() ? nullptr : &it->second;
    }

    bool Scene(const std::vector<Line>& lines, PtlwScene* scene);
    bool Crops(const std::vector<Line>& lines, PtlwCropTable* table);

private:
    bool Cast(const Line& l, PtlwFamily& family);
    bool Face(const Line& l, PtlwFamily& family);
    bool Key(const Line& l, PtlwTrack& track, int slot);

    std::string* m_error;
};

bool Parser::Cast(const Line& l, PtlwFamily& family)
{
    if (!OnlyKnown(l, {"id", "trans", "scale", "rotate", "pivot", "attr", "user", "matrix", "parent", "child", "next",
                       "prev"})) {
        return false;
    }
    PtlwCast c;
    // Both default to the cast's position in its family, so the third cast gets 2 unless id or
    // matrix says otherwise.
    c.castid = c.matrixindex = int32_t(family.casts.size());
    const std::string* v;
    // This pattern repeats below: a missing attribute keeps the default, while a present but
    // malformed one fails the whole parse.
    if ((v = Attr(l, "id")) && !Int32(l, *v, &c.castid)) return false;
    if ((v = Attr(l, "trans")) && !Floats(l, *v, 2, c.trans)) return false;
    if ((v = Attr(l, "scale")) && !Floats(l, *v, 2, c.scale)) return false;
    if ((v = Attr(l, "rotate")) && !Float(l, *v, &c.rotate)) return false;
    if ((v = Attr(l, "pivot")) && !Floats(l, *v, 2, c.pivot)) return false;
    if ((v = Attr(l, "attr")) && !Int32(l, *v, &c.attr)) return false;
    if ((v = Attr(l, "user")) && !Ints(l, *v, 3, c.user)) return false;
    if ((v = Attr(l, "matrix")) && !Int32(l, *v, &c.matrixindex)) return false;
    if ((v = Attr(l, "parent")) && !Int32(l, *v, &c.parent)) return false;
    if ((v = Attr(l, "child")) && !Int32(l, *v, &c.child)) return false;
    if ((v = Attr(l, "next")) && !Int32(l, *v, &c.next)) return false;
    if ((v = Attr(l, "prev")) && !Int32(l, *v, &c.prev)) return false;
    // Added only after every attribute has parsed, so the next cast's default index counts
    // complete casts.
    family.casts.push_back(c);
    return true;
}

bool Parser::Face(const Line& l, PtlwFamily& family)
{
    if (!OnlyKnown(l, {"type", "active", "size", "tex", "crop", "matrix", "material", "vertex0", "vertex1",
                       "vertex2", "vertex3", "attr", "word18", "text", "font"})) {
        return false;
    }
    PtlwFace f;
    // Counts faces, not casts: the default is this face's position among the faces of the family.
    f.matrixindex = int32_t(family.faces.size());
    const std::string* v;
    if ((v = Attr(l, "type"))) {
        static const char* const kTypes[] = {"invalid", "null", "image", "text"};
        // -1 means no name matched. A name gives its position in kTypes, so "image" is 2; other
        // text must be an integer that fits a signed byte.
        int64_t t = -1;
        for (int i = 0; i < 4; ++i) {
            if (*v == kTypes[i]) t = i;
        }
        if (t < 0 && !Int(l, *v, -128, 127, &t)) return false;
        f.casttype = int(t);
    }
    if ((v = Attr(l, "active"))) {
        int64_t a;
        if (!Int(l, *v, 0, 1, &a)) return false;
        f.active = a != 0;
    }
    if ((v = Attr(l, "size")) && !Ints(l, *v, 2, f.size)) return false;
    if ((v = Attr(l, "tex")) && !Int32(l, *v, &f.texindex)) return false;
    if ((v = Attr(l, "crop")) && !Int32(l, *v, &f.cropindex)) return false;
    if ((v = Attr(l, "matrix")) && !Int32(l, *v, &f.matrixindex)) return false;
    if ((v = Attr(l, "material")) && !Colour(l, *v, &f.material)) return false;
    for (int i = 0; i < 4; ++i) {
        const std::string key = "vertex" + std::to_string(i);
        if ((v = Attr(l, key.c_str())) && !Colour(l, *v, &f.vertexcol[i])) return false;
    }
    if ((v = Attr(l, "attr")) && !Int32(l, *v, &f.attr)) return false;
    if ((v = Attr(l, "word18")) && !Int32(l, *v, &f.attrUnused)) return false;
    if ((v = Attr(l, "text"))) f.text = *v;
    if ((v = Attr(l, "font"))) f.font = *v;
    family.faces.push_back(f);
    return true;
}

enum class TrackKind { Float, Int, Colour };

// Decides how a key's value text is read. The first test depends on the order of the PT_TRACK
// constants: a slot added at or before PT_TRACK_SCALE_Y is read as a float, and one added
// elsewhere as an integer unless it is listed as a colour.
TrackKind KindOf(int slot)
{
    if (slot <= PT_TRACK_SCALE_Y) return TrackKind::Float;
    if (slot == PT_TRACK_MATERIAL || (slot >= PT_TRACK_VERTEX0 && slot <= PT_TRACK_VERTEX3)) return TrackKind::Colour;
    return TrackKind::Int;
}

// The index of a name is its slot number, so the order must follow the PT_TRACK constants. The
// assertion below checks the count only and would not notice two names swapped.
constexpr const char* kTrackNames[] = {"transx", "transy", "rotate", "scalex", "scaley", "material",
                                       "hide", "pattern", "vertex0", "vertex1", "vertex2", "vertex3",
                                       "user0", "user1", "user2"};
static_assert(std::size(kTrackNames) == PT_TRACK_COUNT);

// Parses a key into the given track; slot serves only to select the value's kind. The word count
// includes the item name, so three words mean no type was given and the key keeps its default
// type.
bool Parser::Key(const Line& l, PtlwTrack& track, int slot)
{
    if (!OnlyKnown(l, {"slope"})) return false;
    if (l.words.size() < 3 || l.words.size() > 4) return Fail(l, "key needs FRAME VALUE [TYPE]");
    PtlwKey k;
    if (!Int32(l, l.words[1], &k.frame)) return false;
    switch (KindOf(slot)) {
    case TrackKind::Float: {
        float f;
        if (!Float(l, l.words[2], &f)) return false;
        // The value field holds raw 32 bits for all three kinds, so the float's bit pattern is
        // copied rather than converted: 1.0 is stored as 0x3F800000, not as 1.
        std::memcpy(&k.value, &f, 4);
        break;
    }
    case TrackKind::Int: {
        int32_t i;
        if (!Int32(l, l.words[2], &i)) return false;
        std::memcpy(&k.value, &i, 4);
        break;
    }
    case TrackKind::Colour:
        if (!Colour(l, l.words[2], &k.value)) return false;
        break;
    }
    if (l.words.size() == 4) {
        static const char* const kTypes[] = {"invalid", "linear", "constant", "hermite"};
        // Same scheme as a face's type: a name gives its index, so "hermite" is 3, and a number is
        // the fallback.
        int64_t t = -1;
        for (int i = 0; i < 4; ++i) {
            if (l.words[3] == kTypes[i]) t = i;
        }
        if (t < 0 && !Int(l, l.words[3], -128, 127, &t)) return false;
        k.type = int(t);
    }
    if (const std::string* v = Attr(l, "slope"); v && !Floats(l, *v, 2, k.slope)) return false;
    track.keys.push_back(k);
    return true;
}

// face, motion and slot remember where the next pattern, track or key belongs. Families and banks
// form separate lists, so opening a family does not disturb the current motion, nor a bank the
// current face.
bool Parser::Scene(const std::vector<Line>& lines, PtlwScene* scene)
{
    PtlwFace* face = nullptr;
    PtlwMotion* motion = nullptr;
    int slot = -1;
    for (size_t n = 1; n < lines.size(); ++n) {
        const Line& l = lines[n];
        const std::string& item = l.words[0];
        if (item == "family") {
            if (!OnlyKnown(l, {})) return false;
            scene->families.emplace_back();
            // A pattern must follow a face of its own family, so the previous family's face is let
            // go.
            face = nullptr;
        } else if (item == "cast" || item == "face") {
            if (scene->families.empty()) return Fail(l, item + " before any family");
            PtlwFamily& family = scene->families.back();
            if (item == "cast") {
                if (!Cast(l, family)) return false;
            } else {
                if (!Face(l, family)) return false;
                // Fetched again after each push, since growth of the vector may move the faces. A
                // cast goes to another vector, so a pattern after it still joins this face.
                face = &family.faces.back();
            }
        } else if (item == "pattern") {
            if (!face) return Fail(l, "pattern before any face");
            int64_t pic, crop;
            if (l.words.size() != 3) return Fail(l, "pattern needs PICTURE CROP");
            // The range makes the casts to uint16_t below lossless.
            if (!Int(l, l.words[1], 0, 0xFFFF, &pic) || !Int(l, l.words[2], 0, 0xFFFF, &crop)) return false;
            face->patterns.push_back({uint16_t(pic), uint16_t(crop)});
        } else if (item == "bank") {
            if (!OnlyKnown(l, {"end"})) return false;
            PtlwBank bank;
            if (const std::string* v = Attr(l, "end"); v && !Int32(l, *v, &bank.endFrame)) return false;
            scene->banks.push_back(bank);
            // Tracks must wait for a motion in the new bank.
            motion = nullptr;
        } else if (item == "motion") {
            if (scene->banks.empty()) return Fail(l, "motion before any bank");
            if (!OnlyKnown(l, {"id"})) return false;
            PtlwBank& bank = scene->banks.back();
            PtlwMotion m;
            m.id = int32_t(bank.motions.size());
            if (const std::string* v = Attr(l, "id"); v && !Int32(l, *v, &m.id)) return false;
            bank.motions.push_back(m);
            // Taken after the push, because adding a motion may move the earlier ones.
            motion = &bank.motions.back();
            // Without this, a key placed right after the motion line would land in the slot used
            // by the previous motion.
            slot = -1;
        } else if (item == "track") {
            if (!motion) return Fail(l, "track before any motion");
            if (!OnlyKnown(l, {})) return false;
            if (l.words.size() < 2 || l.words.size() > 3 || (l.words.size() == 3 && l.words[2] != "loop")) {
                return Fail(l, "track needs NAME [loop]");
            }
            slot = -1;
            for (int i = 0; i < PT_TRACK_COUNT; ++i) {
                if (l.words[1] == kTrackNames[i]) slot = i;
            }
            if (slot < 0) return Fail(l, "unknown track '" + l.words[1] + "'");
            // Naming a track again in the same motion adds further keys to those it has, but the
            // loop flag follows the latest line.
            motion->tracks[slot].loop = l.words.size() == 3;
        } else if (item == "key") {
            if (!motion || slot < 0) return Fail(l, "key before any track");
            if (!Key(l, motion->tracks[slot], slot)) return false;
        } else {
            return Fail(l, "unknown item '" + item + "' in a scene");
        }
    }
    return true;
}

// Each crop joins the latest picture, so a table needs no other state than the pictures
// themselves.
bool Parser::Crops(const std::vector<Line>& lines, PtlwCropTable* table)
{
    for (size_t n = 1; n < lines.size(); ++n) {
        const Line& l = lines[n];
        const std::string& item = l.words[0];
        const std::string* v;
        if (item == "picture") {
            if (!OnlyKnown(l, {"id", "name"})) return false;
            PtlwPicture p;
            p.id = int32_t(table->pictures.size());
            if ((v = Attr(l, "id")) && !Int32(l, *v, &p.id)) return false;
            if ((v = Attr(l, "name"))) p.name = *v;
            table->pictures.push_back(p);
        } else if (item == "crop") {
            if (table->pictures.empty()) return Fail(l, "crop before any picture");
            if (!OnlyKnown(l, {"id", "uv"})) return false;
            PtlwPicture& p = table->pictures.back();
            PtlwCrop c;
            // Default crop ids restart at 0 for every picture.
            c.id = int32_t(p.crops.size());
            if ((v = Attr(l, "id")) && !Int32(l, *v, &c.id)) return false;
            // A crop without uv gets a rectangle of zeros; given values are read in the order u1,
            // v1, u2, v2.
            float uv[4] = {0, 0, 0, 0};
            if ((v = Attr(l, "uv")) && !Floats(l, *v, 4, uv)) return false;
            c.u1 = uv[0], c.v1 = uv[1], c.u2 = uv[2], c.v2 = uv[3];
            p.crops.push_back(c);
        } else {
            return Fail(l, "unknown item '" + item + "' in a crop table");
        }
    }
    return true;
}

}  // namespace

// Returns true with the block filled, or false with error set. A parse error leaves block as it
// was, since it is assigned only once the whole text has been read.
bool PtlwParseText(const std::string& text, std::vector<uint8_t>* block, std::string* error)
{
    std::vector<Line> lines;
    std::stringstream in(text);
    std::string raw;
    // Counts blank and comment lines too, so numbers in messages match the text.
    for (int number = 1; std::getline(in, raw); ++number) {
        Line l;
        if (!Tokenize(raw, number, &l, error)) return false;
        // Every stored line has at least one word, which lets the code after this read words[0]
        // without a test.
        if (!l.words.empty()) lines.push_back(l);
    }
    Parser p(error);
    if (lines.empty()) {
        *error = "no items: the first one is 'scene' or 'crops'";
        return false;
    }
    const Line& first = lines[0];
    uint32_t version = 1;
    // Tested before the item name, so a first line with stray words gets this message whatever its
    // name is.
    if (first.words.size() != 1) return p.Fail(first, "'" + first.words[0] + "' takes only version=N");
    if (!p.OnlyKnown(first, {"version"})) return false;
    if (const std::string* v = p.Attr(first, "version")) {
        int64_t n;
        if (!p.Int(first, *v, 0, UINT32_MAX, &n)) return false;
        version = uint32_t(n);
    }
    std::string why;
    if (first.words[0] == "scene") {
        PtlwScene scene;
        scene.version = version;
        if (!p.Scene(lines, &scene)) return false;
        *block = PtlwWriteScene(scene, &why);
    } else if (first.words[0] == "crops") {
        PtlwCropTable table;
        table.version = version;
        if (!p.Crops(lines, &table)) return false;
        *block = PtlwWriteCrops(table, &why);
    } else {
        return p.Fail(first, "the first item is 'scene' or 'crops', not '" + first.words[0] + "'");
    }
    // An empty block is how the writers report failure, with the reason in why.
    if (block->empty()) {
        *error = "cannot write the block: " + why;
        return false;
    }
    return true;
}
