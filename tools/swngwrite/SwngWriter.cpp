// Swing data image writer and its text form.
#include "SwngWriter.h"

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// Turns a line-based text description of swing data into an image struct, and that struct into
// little-endian bytes. Parsing reads one line at a time: the first item fixes the kind, and the
// kind decides which later items are accepted and which parts of the struct they fill. Writing
// works only from the struct: it builds the body first, so that its padded size is known when the
// 16-byte header goes in front. The two halves share nothing but SwngImage, so defaults left in
// place by the text reach the bytes unchanged.
constexpr uint32_t kTag = 0x53574E47u;   // 'SWNG'
constexpr uint32_t kJoint = 0x4A494E54u, kObject = 0x4F424A54u, kCollision = 0x434F4C49u;
constexpr uint32_t kVersion = 2;
// These sizes go into the image as offsets, so they must match what the code below emits: the
// joint header is 6 words and a vector (24 + 16 = 40), the object header is 15 words and four
// vectors (60 + 64 = 124), and a chain is 20 words (80). A field added to a record needs its
// constant changed too.
constexpr uint32_t kJointHeader = 40, kObjectHeader = 124, kChainSize = 80, kColliderSize = 72;

void U32(std::vector<uint8_t>& out, uint32_t v)
{
    // Shifting out the lowest byte first gives little-endian output whatever the host's byte
    // order; version 2 becomes 02 00 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// The conversion to unsigned wraps modulo 2^32, so the default node -1 is written as FF FF FF FF.
void S32(std::vector<uint8_t>& out, int32_t v) { U32(out, uint32_t(v)); }
void F32(std::vector<uint8_t>& out, float v)
{
    uint32_t bits;
    // Copies the bit pattern rather than converting the value; 1.0f has the bits 0x3F800000 and is
    // written as 00 00 80 3F.
    std::memcpy(&bits, &v, 4);
    U32(out, bits);
}
void Vec(std::vector<uint8_t>& out, const float v[4])
{
    // Four components are written although Vec3 reads only three; the fourth keeps the struct's
    // default of 0.
    for (int i = 0; i < 4; ++i) F32(out, v[i]);
}

// The order of the calls is the record layout: six words, then three vectors, 24 + 48 = 72 bytes.
void Collider(std::vector<uint8_t>& out, const SwngCollider& c)
{
    S32(out, c.type);
    S32(out, c.sglid);
    S32(out, c.node);
    F32(out, c.radius);
    F32(out, c.sprate);
    F32(out, c.refrate);
    Vec(out, c.offset);
    Vec(out, c.from);
    Vec(out, c.to);
}

// The order of the calls is the record layout here as well. The two loops cover seven floats and
// six limit words; all limits are written whichever limit type is chosen.
void Chain(std::vector<uint8_t>& out, const SwngChain& c)
{
    S32(out, c.start);
    S32(out, c.end);
    S32(out, c.jointType);
    for (float f : {c.length, c.weight, c.wdiff, c.spring, c.air, c.gravity, c.radius}) F32(out, f);
    S32(out, c.push);
    S32(out, c.prev);
    S32(out, c.next);
    F32(out, c.connect);
    for (int32_t v : {c.limitType, c.limit, c.minY, c.maxY, c.minZ, c.maxZ}) S32(out, v);
}

}  // namespace

// Only the parts belonging to the image's kind are written, so chains held by an object image are
// ignored. The colliders come last for every kind.
std::vector<uint8_t> SwngWrite(const SwngImage& image)
{
    std::vector<uint8_t> body;
    const int32_t colliders = int32_t(image.colliders.size());
    uint32_t kind = kCollision;
    if (image.kind == SwngKind::Joint) {
        kind = kJoint;
        S32(body, int32_t(image.chains.size()));
        U32(body, kJointHeader);
        S32(body, colliders);
        // Offsets count from the start of the body, not of the file. With two chains the colliders
        // start at 40 + 80 * 2 = 200, directly after the chain records.
        U32(body, kJointHeader + kChainSize * uint32_t(image.chains.size()));
        S32(body, image.windType);
        F32(body, image.blend);
        Vec(body, image.wind);
        for (const SwngChain& c : image.chains) Chain(body, c);
    } else if (image.kind == SwngKind::Object) {
        kind = kObject;
        const SwngPendulum& p = image.pendulum;
        S32(body, colliders);
        U32(body, kObjectHeader);
        for (float f : {p.length, p.weight, p.spring, p.air, p.gravity, p.radius}) F32(body, f);
        // The wind type rides at the end of this list because the wind vector must follow it
        // directly.
        for (int32_t v : {p.limitType, p.limit, p.minX, p.maxX, p.minZ, p.maxZ, image.windType}) S32(body, v);
        Vec(body, image.wind);
        Vec(body, p.trans);
        Vec(body, p.rotate);
        Vec(body, p.scale);
    } else {
        S32(body, colliders);
    }
    for (const SwngCollider& c : image.colliders) Collider(body, c);
    // Rounds up to a multiple of 16 and leaves exact multiples alone: a collision body with one
    // collider is 76 bytes and gives 75 / 16 * 16 + 16 = 80, while 192 stays 192.
    const uint32_t padded = body.empty() ? 16u : uint32_t((body.size() - 1) / 16 * 16 + 16);
    std::vector<uint8_t> out;
    U32(out, kTag);
    U32(out, kind);
    U32(out, kVersion);
    U32(out, padded);
    out.insert(out.end(), body.begin(), body.end());
    // The header holds the padded size, so the file is filled with zeros to exactly 16 bytes more
    // than that.
    out.resize(16 + padded, 0);
    return out;
}

// ---- the text form ----------------------------------------------------------------
namespace {

// Records the failure with its line number. The image keeps whatever was parsed before, so callers
// must look at ok first.
bool Fail(SwngParseResult& res, int line, const std::string& msg)
{
    res.ok = false;
    res.error = "line " + std::to_string(line) + ": " + msg;
    return false;
}

// A missing, malformed or non-finite number fails, which keeps infinities and NaN out of the
// image.
bool Num(std::istringstream& in, float* out) { return bool(in >> *out) && std::isfinite(*out); }
bool Int(std::istringstream& in, int32_t* out)
{
    // Reading into a wider type lets the range check see values that do not fit: 3000000000 is
    // read, then refused instead of wrapping. The target stays untouched on failure.
    long long v;
    if (!(in >> v) || v < INT32_MIN || v > INT32_MAX) return false;
    *out = int32_t(v);
    return true;
}
bool Vec3(std::istringstream& in, float v[4]) { return Num(in, &v[0]) && Num(in, &v[1]) && Num(in, &v[2]); }

// The numbers are the type values stored in the record. The four frames repeat in the same order
// for both shapes, so flat-own is 4 + 3 = 7.
const std::map<std::string, int32_t> kKinds = {
    {"cap-global", 0}, {"cap-parent", 1}, {"cap-sgl", 2},  {"cap-own", 3}, {"flat-global", 4},
    {"flat-parent", 5}, {"flat-sgl", 6},  {"flat-own", 7}, {"none", 8},
};

// The options common to chains and the pendulum; false for a word not known.
bool Physics(std::istringstream& in, const std::string& word, float* weight, float* spring, float* air,
             float* gravity, float* radius, bool* ok)
{
    // Picks the target field by name; null means the word is not one of the shared options.
    float* to = word == "weight" ? weight : word == "spring" ? spring : word == "air" ? air
              : word == "gravity" ? gravity : word == "radius" ? radius : nullptr;
    // Nothing has been read from the stream yet, so the caller can go on to test its own words. A
    // known word with a bad number returns true and reports through ok instead.
    if (!to) return false;
    *ok = Num(in, to);
    return true;
}

bool ParseChain(std::istringstream& in, SwngChain* c, std::string* error)
{
    // The assignment binds tighter than the comma, so the message is stored and the statement
    // returns false.
    if (!Int(in, &c->start) || !Int(in, &c->end)) return *error = "expected: chain START END ...", false;
    std::string word;
    while (in >> word) {
        bool ok = true;
        // The branch is empty because Physics has already stored the value; the check of ok after
        // the chain of branches still applies.
        if (Physics(in, word, &c->weight, &c->spring, &c->air, &c->gravity, &c->radius, &ok)) {
        } else if (word == "fixed") {
            // The length is given only through this option, which also switches the joint type.
            c->jointType = 1;
            ok = Num(in, &c->length);
        } else if (word == "wdiff") {
            ok = Num(in, &c->wdiff);
        } else if (word == "connect") {
            ok = Num(in, &c->connect);
        } else if (word == "push") {
            ok = Int(in, &c->push);
        } else if (word == "prev") {
            c->prev = 1;
        } else if (word == "next") {
            c->next = 1;
        } else if (word == "circle") {
            // When both circle and square appear, the later one sets the limit type, while the
            // numbers of the earlier one stay in the record.
            c->limitType = 0;
            ok = Int(in, &c->limit);
        } else if (word == "square") {
            c->limitType = 1;
            ok = Int(in, &c->minY) && Int(in, &c->maxY) && Int(in, &c->minZ) && Int(in, &c->maxZ);
        } else {
            return *error = "unknown chain option " + word, false;
        }
        if (!ok) return *error = "a number must follow " + word, false;
    }
    return true;
}

// Works like ParseChain, but the length is a required first number and the square limits are about
// X and Z instead of Y and Z.
bool ParsePendulum(std::istringstream& in, SwngPendulum* p, std::string* error)
{
    if (!Num(in, &p->length)) return *error = "expected: pendulum LENGTH ...", false;
    std::string word;
    while (in >> word) {
        bool ok = true;
        if (Physics(in, word, &p->weight, &p->spring, &p->air, &p->gravity, &p->radius, &ok)) {
        } else if (word == "circle") {
            p->limitType = 0;
            ok = Int(in, &p->limit);
        } else if (word == "square") {
            p->limitType = 1;
            ok = Int(in, &p->minX) && Int(in, &p->maxX) && Int(in, &p->minZ) && Int(in, &p->maxZ);
        } else {
            return *error = "unknown pendulum option " + word, false;
        }
        if (!ok) return *error = "a number must follow " + word, false;
    }
    return true;
}

bool ParseCollider(std::istringstream& in, SwngCollider* c, std::string* error)
{
    std::string kind;
    if (!(in >> kind)) return *error = "expected: collider KIND ...", false;
    const auto named = kKinds.find(kind);
    if (named != kKinds.end()) {
        c->type = named->second;
    } else {
        // The word has already been taken from the line, so a numeric kind is parsed from a stream
        // of its own. Numbers are not limited to the named ones.
        std::istringstream number(kind);
        if (!Int(number, &c->type)) return *error = "unknown collider kind " + kind, false;
    }
    std::string word;
    while (in >> word) {
        bool ok = true;
        // Options may come in any order, and a repeated one overwrites the earlier value.
        if (word == "node") ok = Int(in, &c->node);
        else if (word == "sgl") ok = Int(in, &c->sglid);
        else if (word == "radius") ok = Num(in, &c->radius);
        else if (word == "sprate") ok = Num(in, &c->sprate);
        else if (word == "refrate") ok = Num(in, &c->refrate);
        else if (word == "offset") ok = Vec3(in, c->offset);
        else if (word == "from") ok = Vec3(in, c->from);
        else if (word == "to") ok = Vec3(in, c->to);
        else return *error = "unknown collider option " + word, false;
        if (!ok) return *error = "numbers must follow " + word, false;
    }
    return true;
}

}  // namespace

// Stops at the first error; ok becomes true only after the last line has been accepted.
SwngParseResult SwngParse(const std::string& text)
{
    SwngParseResult res;
    std::istringstream lines(text);
    std::string raw;
    int line = 0;
    bool haveKind = false;
    while (std::getline(lines, raw)) {
        // Blank and comment lines are counted too, so the reported number matches the source text.
        ++line;
        const size_t hash = raw.find('#');
        if (hash != std::string::npos) raw.erase(hash);
        std::istringstream in(raw);
        std::string word;
        if (!(in >> word)) continue;
        std::string error;
        SwngImage& img = res.image;
        if (!haveKind) {
            std::string kind;
            // Nothing may precede the kind. A second kind line later falls through to the "not an
            // item" error.
            if (word != "kind" || !(in >> kind) || (kind != "joint" && kind != "object" && kind != "collision")) {
                Fail(res, line, "expected first: kind joint|object|collision");
                return res;
            }
            img.kind = kind == "joint" ? SwngKind::Joint : kind == "object" ? SwngKind::Object : SwngKind::Collision;
            haveKind = true;
            continue;
        }
        const bool joint = img.kind == SwngKind::Joint, object = img.kind == SwngKind::Object;
        bool ok = true;
        if (word == "wind" && (joint || object)) {
            ok = Vec3(in, img.wind);
            std::string type;
            // The type part is optional, but once another word is present it must be "type" with
            // an integer.
            if (ok && in >> type) ok = type == "type" && Int(in, &img.windType);
            if (!ok) error = "expected: wind X Y Z [type N]";
        } else if (word == "blend" && joint) {
            ok = Num(in, &img.blend);
            if (!ok) error = "expected: blend R";
        } else if (word == "chain" && joint) {
            // The record is added first so that it starts from the struct's defaults and is filled
            // in place.
            img.chains.emplace_back();
            ok = ParseChain(in, &img.chains.back(), &error);
        } else if (word == "pendulum" && object) {
            // There is one pendulum per image, so a second line changes only the values it names.
            ok = ParsePendulum(in, &img.pendulum, &error);
        } else if (word == "draw" && object) {
            SwngPendulum& p = img.pendulum;
            ok = Vec3(in, p.trans) && Vec3(in, p.rotate) && Vec3(in, p.scale);
            if (!ok) error = "expected: draw TX TY TZ RX RY RZ SX SY SZ";
        } else if (word == "collider") {
            img.colliders.emplace_back();
            ok = ParseCollider(in, &img.colliders.back(), &error);
        } else {
            Fail(res, line, "'" + word + "' is not an item of this kind");
            return res;
        }
        std::string rest;
        // Catches leftovers after items of fixed length: "blend 0.5 0.6" fails with "unexpected
        // '0.6'".
        if (ok && in >> rest) {
            ok = false;
            error = "unexpected '" + rest + "'";
        }
        if (!ok) {
            Fail(res, line, error);
            return res;
        }
    }
    // Reached when the text is empty or holds only blanks and comments; for empty text the
    // reported line is 0.
    if (!haveKind) {
        Fail(res, line, "expected: kind joint|object|collision");
        return res;
    }
    res.ok = true;
    return res;
}
