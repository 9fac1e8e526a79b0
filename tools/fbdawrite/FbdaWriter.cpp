// Effect data and resource pack images, and their text forms.
// Sections: [image] [effect data] [resource pack] [text]
#include "FbdaWriter.h"

#include "FbdaBlocks.h"
#include "FbdaMoms.h"

#include "Pof0Writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace fbda {

// Turns line-based text into effect data and resource packs, and those into byte images. Parse and
// ParsePack read one record per line into plain structures; Write and WritePack lay these out in
// an Image, where a pointer is an offset from the first byte. Each record is allocated first and
// its children after it, and each nonzero pointer word is noted so that Finish can list it in a
// closing POF0 chunk. Finish must come last, since it sorts the noted slots and fills in the final
// size.
Param Float(float f)
{
    uint32_t w;
    // Copies the bits rather than converting the value, so 1.0 becomes the word 0x3F800000 and not
    // the integer 1.
    std::memcpy(&w, &f, 4);
    return Word(w);
}

namespace {

// ---- [image] ---------------------------------------------------------------------
// One growing image; pointer slots hold offsets from its first byte and are
// collected for the POF0 list.
struct Image {
    // Records are addressed by offset and not by C++ pointer, because each Alloc may move this
    // buffer.
    Bytes b;
    // Offsets of the words that hold pointers, not the targets. A null pointer is left out, so its
    // word stays zero.
    std::vector<uint32_t> slots;

    // Pads the end to 4 bytes, then appends n zero bytes and returns where they start. With 10
    // bytes in the image, Alloc(8) returns 12 and leaves 20. The zero fill matters: callers skip
    // absent pointers and rely on the word already being null.
    uint32_t Alloc(size_t n)
    {
        b.resize((b.size() + 3) & ~size_t(3));
        const auto at = uint32_t(b.size());
        b.resize(b.size() + n, 0);
        return at;
    }
    // These setters overwrite bytes that already exist, in the byte order of the machine running
    // the tool; the range must have been allocated before.
    void U32(uint32_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
    void S32(uint32_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }
    void F32(uint32_t at, float v) { std::memcpy(&b[at], &v, 4); }
    // Use this for real targets only. Writing an offset with U32 alone would leave it out of the
    // POF0 list, and passing 0 for null would list a word that is not a pointer.
    void Ptr(uint32_t at, uint32_t target)
    {
        U32(at, target);
        slots.push_back(at);
    }
    // Fills the 16-byte chunk header, whose tag must have at least four characters because four
    // are copied. For the chunk at offset 0 the callers pass size 0, and Finish replaces it.
    void Header(uint32_t at, std::string_view tag, uint32_t size, uint32_t headsize, uint16_t sysflag = 0)
    {
        std::memcpy(&b[at], tag.data(), 4);
        U32(at + 4, size);
        U32(at + 8, headsize);
        std::memcpy(&b[at + 12], &sysflag, 2);
    }
    // A pointer list of n slots at `at`, filled by fill(i) giving each target.
    template <class F> void List(uint32_t at, size_t n, F fill)
    {
        // An empty list gets no array: its pointer word stays zero and is not collected.
        if (n == 0) return;
        const uint32_t arr = Alloc(4 * n);
        Ptr(at, arr);
        // fill(i) usually appends a record with its own children, so the image grows between two
        // slots. arr is an offset and remains right even when the buffer moves.
        for (size_t i = 0; i < n; ++i) Ptr(uint32_t(arr + 4 * i), fill(i));
    }
    // Closes the image: the POF0 chunk at the end, its offset at pof0At, the size word.
    Bytes Finish(uint32_t pof0At)
    {
        // Slots are collected in the order records are written, not by address: the table slot of
        // a second trunk is noted after all the inner pointers of the first. POF0 stores the
        // distance from one slot to the next, so the list must ascend.
        std::sort(slots.begin(), slots.end());
        const auto pof0 = pof0::Chunk(slots);
        // Alloc(0) adds no record; it only pads the end to 4 bytes and gives the offset where the
        // POF0 chunk will start.
        const uint32_t at = Alloc(0);
        U32(pof0At, at);
        b.insert(b.end(), pof0->begin(), pof0->end());
        // Written last so that the size at offset 4 counts the POF0 chunk too.
        U32(4, uint32_t(b.size()));
        return b;
    }
};

// Writes one word per parameter and returns the array's offset, or 0 for none; 0 cannot be a real
// target, as the file header lies there. A set becomes a pointer to a count and a pointer to its
// own words, nested as deep as the text is. For 1,[3,4] with the array at 100, word 100 holds 1,
// word 104 points to 108, where the count 2 stands, and word 112 points to 116, which holds 3 and
// then 4.
uint32_t WriteParams(Image& im, const std::vector<Param>& params)
{
    if (params.empty()) return 0;
    const uint32_t arr = im.Alloc(4 * params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        if (!p.isSet) {
            im.U32(uint32_t(arr + 4 * i), p.word);
            continue;
        }
        const uint32_t set = im.Alloc(8);
        im.Ptr(uint32_t(arr + 4 * i), set);
        im.U32(set, uint32_t(p.set.size()));
        // An empty set still gets its 8-byte record, with count 0 and a null pointer, so the
        // parameter word that refers to it is not null.
        if (const uint32_t words = WriteParams(im, p.set)) im.Ptr(set + 4, words);
    }
    return arr;
}

// Writes the seven-word module record. The count at offset 20 is of top-level words, so a whole [
// ] set counts as one however many values it holds.
uint32_t WriteMom(Image& im, const Mom& m)
{
    const uint32_t at = im.Alloc(28);
    im.U32(at, m.flags);
    im.S32(at + 4, m.id);
    im.S32(at + 8, m.switchId);
    im.F32(at + 12, m.start);
    im.F32(at + 16, m.end);
    im.U32(at + 20, uint32_t(m.params.size()));
    if (const uint32_t p = WriteParams(im, m.params)) im.Ptr(at + 24, p);
    return at;
}

uint32_t WriteMomList(Image& im, const MomList& l)
{
    const uint32_t at = im.Alloc(28);
    im.U32(at, l.flags);
    im.S32(at + 4, l.id);
    im.U32(at + 8, l.coordTarget);
    im.U32(at + 12, l.coordType);
    im.U32(at + 16, l.coordNode);
    im.U32(at + 20, uint32_t(l.moms.size()));
    im.List(at + 24, l.moms.size(), [&](size_t i) { return WriteMom(im, l.moms[i]); });
    return at;
}

// Entry size of the resource union's lists by resource type and list index.
uint32_t EntryBytes(int32_t resType, int list)
{
    if (resType == 4 && list == 0) return 8;   // DSP
    if (resType == 6 && list == 1) return 8;   // DSM
    return 4;
}

// Writes the 188-byte leaf record at fixed offsets, then its resource entries and module lists
// behind it. A field added or moved here shifts everything that follows, so the offsets and the
// allocated size have to change together.
uint32_t WriteLeaf(Image& im, const Leaf& l)
{
    const uint32_t at = im.Alloc(188);
    // The order of this array is the order in the record: 14 floats fill offsets 12 to 67, and
    // msg0 follows at 68.
    const float f[] = {l.lifeMin, l.lifeMax, l.sleep, l.delayMax, l.genInterval, l.genLifeTime, l.genRate,
                       l.genNumMin, l.genNumMax, l.lodStart, l.lodEnd, l.lodRate, l.lodNumMin, l.lodNumMax};
    im.U32(at, l.flags);
    im.S32(at + 4, l.id);
    im.U32(at + 8, l.coordType);
    for (size_t i = 0; i < std::size(f); ++i) im.F32(uint32_t(at + 12 + 4 * i), f[i]);
    im.S32(at + 68, l.msg0);
    im.S32(at + 72, l.msg1);
    im.F32(at + 76, l.clip);
    im.F32(at + 80, l.clipZNear);
    im.F32(at + 84, l.clipZFar);
    im.U32(at + 88, l.blend);
    im.U32(at + 92, l.toLeafCoordTarget);
    im.U32(at + 96, l.toLeafCoordType);
    im.U32(at + 100, l.toLeafCoordNode);
    im.U32(at + 104, l.modelAttachIndex);
    im.S32(at + 108, l.modelType);
    im.F32(at + 112, l.primX0);
    im.F32(at + 116, l.primY0);
    im.F32(at + 120, l.primX1);
    im.F32(at + 124, l.primY1);
    im.S32(at + 128, l.resType);
    // Four pairs of count and pointer, one for each list, at 132, 140, 148 and 156, ending where
    // the word at 164 begins. Unused lists keep count 0 and a null pointer.
    for (int k = 0; k < 4; ++k) {
        const auto& list = l.lists[k];
        const uint32_t field = at + 132 + 8 * k;
        im.U32(field, uint32_t(list.size()));
        const uint32_t bytes = EntryBytes(l.resType, k);
        im.List(field + 4, list.size(), [&](size_t i) {
            const uint32_t e = im.Alloc(bytes);
            im.U32(e, list[i].index);
            if (bytes == 8) im.U32(e + 4, list[i].extra);
            return e;
        });
    }
    im.U32(at + 164, l.trOpCtrlFlag);
    im.U32(at + 168, l.mdlNo);
    im.U32(at + 172, l.motNo);
    im.U32(at + 176, l.texNo);
    im.U32(at + 180, uint32_t(l.momLists.size()));
    im.List(at + 184, l.momLists.size(), [&](size_t i) { return WriteMomList(im, l.momLists[i]); });
    return at;
}

// Writes the 76-byte branch record, followed by its node name, chains and leaves.
uint32_t WriteBranch(Image& im, const Branch& br)
{
    const uint32_t at = im.Alloc(76);
    im.U32(at, br.flags);
    im.S32(at + 4, br.id);
    im.F32(at + 8, br.clip);
    im.F32(at + 12, br.clipZ);
    im.F32(at + 16, br.start);
    im.F32(at + 20, br.end);
    im.U32(at + 24, br.coordTarget);
    im.U32(at + 28, br.coordBranchNo);
    im.S32(at + 32, br.coordNode);
    // The name is stored with its closing zero byte and reached by a pointer; without a name the
    // word at 36 stays null. The length may leave the end off a 4-byte boundary, which the next
    // Alloc pads.
    if (!br.coordNodeName.empty()) {
        const uint32_t s = im.Alloc(br.coordNodeName.size() + 1);
        std::memcpy(&im.b[s], br.coordNodeName.c_str(), br.coordNodeName.size() + 1);
        im.Ptr(at + 36, s);
    }
    im.U32(at + 40, br.coordType);
    im.S32(at + 44, br.msg0);
    im.S32(at + 48, br.msg1);
    im.U32(at + 52, uint32_t(br.chains.size()));
    im.List(at + 56, br.chains.size(), [&](size_t i) {
        const uint32_t c = im.Alloc(12);
        im.U32(c, br.chains[i].flags);
        im.U32(c + 4, br.chains[i].coordType);
        im.U32(c + 8, br.chains[i].index);
        return c;
    });
    im.S32(at + 60, br.sortGroup);
    im.S32(at + 64, br.loopNum);
    im.U32(at + 68, uint32_t(br.leaves.size()));
    im.List(at + 72, br.leaves.size(), [&](size_t i) { return WriteLeaf(im, br.leaves[i]); });
    return at;
}

}  // namespace

// ---- [effect data] ------------------------------------------------------------------

Bytes Write(const Effect& effect)
{
    Image im;
    const auto n = uint32_t(effect.trunks.size());
    im.Alloc(32 + 8 * size_t(n));
    im.Header(0, "FBDA", 0, 16);
    im.U32(16, effect.version);
    im.U32(20, n);
    for (uint32_t t = 0; t < n; ++t) {
        const Trunk& tr = effect.trunks[t];
        // The param word is written before the test, so an empty trunk keeps its place in the
        // table and its param, with a null pointer.
        im.U32(32 + 8 * t + 4, tr.param);
        if (tr.empty) continue;
        const uint32_t c = im.Alloc(16 + 44);
        // The size of 60 covers this chunk's header and its 44-byte record only; the notices and
        // branches it points to lie outside that count.
        im.Header(c, "FBTK", 16 + 44, 16);
        im.Ptr(32 + 8 * t, c);
        const uint32_t at = c + 16;
        im.U32(at, tr.version);
        im.U32(at + 4, tr.flags);
        im.S32(at + 8, tr.id);
        im.F32(at + 12, tr.clip);
        im.F32(at + 16, tr.clipZ);
        im.F32(at + 20, tr.start);
        im.F32(at + 24, tr.end);
        im.U32(at + 28, uint32_t(tr.notices.size()));
        im.List(at + 32, tr.notices.size(), [&](size_t i) {
            const uint32_t r = im.Alloc(12);
            im.F32(r, tr.notices[i].time);
            im.S32(r + 4, tr.notices[i].p0);
            im.S32(r + 8, tr.notices[i].p1);
            return r;
        });
        im.U32(at + 36, uint32_t(tr.branches.size()));
        im.List(at + 40, tr.branches.size(), [&](size_t i) { return WriteBranch(im, tr.branches[i]); });
    }
    return im.Finish(24);
}

// ---- [resource pack] ------------------------------------------------------------------

Bytes ResourceChunk(std::string_view tag, const Bytes& data)
{
    Bytes c(16, 0);
    std::memcpy(c.data(), tag.data(), std::min<size_t>(4, tag.size()));
    const auto size = uint32_t(16 + data.size());
    const uint32_t head = 16;
    std::memcpy(&c[4], &size, 4);
    std::memcpy(&c[8], &head, 4);
    c.insert(c.end(), data.begin(), data.end());
    return c;
}

// Same scheme as the effect image, but the fixed part is 28 bytes, so the table of pointer and
// virtual id starts at 28 and not at 32.
Bytes WritePack(const std::vector<Resource>& resources, uint32_t version)
{
    Image im;
    const auto n = uint32_t(resources.size());
    im.Alloc(28 + 8 * size_t(n));
    im.Header(0, "FBRS", 0, 16);
    im.U32(16, version);
    im.U32(20, n);
    for (uint32_t i = 0; i < n; ++i) {
        const Resource& r = resources[i];
        im.S32(28 + 8 * i + 4, r.virtualId);
        // A resource without data still takes a table entry: its virtual id is written and its
        // pointer stays null, so later resources keep their index.
        if (r.chunk.empty()) continue;
        // Resource chunks start on 16 bytes, as the graphics readers expect of an image.
        im.b.resize((im.b.size() + 15) & ~size_t(15));
        // The end is already on a multiple of 16 here, so Alloc adds no padding of its own and the
        // chunk starts exactly there.
        const uint32_t at = im.Alloc(r.chunk.size());
        std::memcpy(&im.b[at], r.chunk.data(), r.chunk.size());
        // Sets the bit in the image's copy of the chunk; the caller's resource is left as it was.
        if (r.isVirtual) im.b[at + 12] |= 0x40;  // system flag word, low byte
        im.Ptr(28 + 8 * i, at);
    }
    return im.Finish(24);
}

// ---- [text] ----------------------------------------------------------------------------

namespace {

// The key=value pairs of one line, looked up with a default. The default applies only when the key
// is absent: a value that is not a number reads as 0.
struct Fields {
    std::map<std::string, std::string> kv;
    std::string bad;

    float F(const char* k, float def) const
    {
        auto it = kv.find(k);
        return it == kv.end() ? def : std::strtof(it->second.c_str(), nullptr);
    }
    int32_t I(const char* k, int32_t def) const
    {
        auto it = kv.find(k);
        // Base 0 accepts hex with 0x and reads a leading zero as octal, so 010 is 8. Parsing in 64
        // bits lets 0xFFFFFFFF through whole; it becomes -1 here, and U turns it back into the
        // same 32 bits.
        return it == kv.end() ? def : int32_t(std::strtoll(it->second.c_str(), nullptr, 0));
    }
    uint32_t U(const char* k, uint32_t def) const { return uint32_t(I(k, int32_t(def))); }
    // An absent key and an empty value both give an empty string; callers that must tell them
    // apart look in kv.
    std::string S(const char* k) const
    {
        auto it = kv.find(k);
        return it == kv.end() ? std::string() : it->second;
    }
};

// Reads what is left of the line after the record's kind. Tokens end at white space, so a value, a
// file path included, cannot contain a space.
Fields Split(std::istringstream& in)
{
    Fields f;
    std::string tok;
    while (in >> tok) {
        const auto eq = tok.find('=');
        if (eq == std::string::npos) {
            // The first token without an equals sign stops the reading and is kept for the
            // caller's error message.
            f.bad = tok;
            break;
        }
        // Only the first equals sign separates, so a value may contain more of them. When a key is
        // repeated, the last one wins.
        f.kv[tok.substr(0, eq)] = tok.substr(eq + 1);
    }
    return f;
}

// Words of "1,2.5,[3,4]"; false on unbalanced brackets.
bool ParseParams(std::string_view s, size_t& pos, std::vector<Param>& out, int depth)
{
    std::string cur;
    // Ends the current word. Nothing is added for an empty one, so the comma after a closing
    // bracket makes no extra parameter, and 1,,2 gives two words, not three.
    auto flush = [&]() {
        if (cur.empty()) return;
        // The spelling decides the type: 2 is stored as an integer and 2.0 as float bits, which
        // are different words in the image. An exponent also means float, as in 1e3, unless the
        // text has 0x, where e is a hex digit, as in 0x1e.
        const bool isFloat = cur.find('.') != std::string::npos ||
                             (cur.find_first_of("eE") != std::string::npos && cur.find("0x") == std::string::npos);
        out.push_back(isFloat ? Float(std::strtof(cur.c_str(), nullptr))
                              : Word(uint32_t(std::strtoll(cur.c_str(), nullptr, 0))));
        cur.clear();
    };
    while (pos < s.size()) {
        const char c = s[pos++];
        if (c == ',') {
            flush();
        } else if (c == '[') {
            Param set = Set({});
            // The inner call shares pos, so on return the reading goes on just behind the matching
            // bracket.
            if (!ParseParams(s, pos, set.set, depth + 1)) return false;
            out.push_back(std::move(set));
        } else if (c == ']') {
            flush();
            // A closing bracket is valid only inside a set; at depth 0 nothing was opened.
            return depth > 0;
        } else {
            cur += c;
        }
    }
    flush();
    // Running out of text is valid only at the top level; deeper down a bracket is still open.
    return depth == 0;
}

}  // namespace

// Appends to *out without clearing it. On false, the words read before the fault may already be
// there.
bool ParseParamText(std::string_view s, std::vector<Param>* out)
{
    size_t pos = 0;
    return ParseParams(s, pos, *out, 0);
}

namespace {

// Gives the index into Leaf::lists for a list name, or -1 when the leaf's resource type has no
// such list. DMO on type 0 gives 2, so WriteLeaf puts its count at 132 + 16 = 148; DMO on type 8
// gives -1.
int ListIndex(int32_t resType, const std::string& name)
{
    static const std::map<std::string, std::pair<int32_t, int>> lists = {
        {"DMD", {0, 0}}, {"DMT", {0, 1}}, {"DMO", {0, 2}}, {"DSP", {4, 0}}, {"DCA", {5, 0}}, {"DCM", {5, 1}},
        {"DSC", {6, 0}}, {"DSM", {6, 1}}, {"DLI", {7, 0}}, {"DLM", {7, 1}}, {"EXT", {9, 0}}};
    // DTX is kept out of the map because its place depends on the type: list 3 for type 0, list 1
    // for type 4, list 0 for type 8.
    if (name == "DTX") return resType == 0 ? 3 : (resType == 4 ? 1 : (resType == 8 ? 0 : -1));
    auto it = lists.find(name);
    if (it == lists.end() || it->second.first != resType) return -1;
    return it->second.second;
}

// Formats the message if the caller wants one. The parsers use it in a comma expression, whose
// value is the std::nullopt that follows.
bool Fail(std::string* error, int line, const std::string& why)
{
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return false;
}

}  // namespace

// Builds the effect from records that nest by order alone: each one attaches to the latest open
// parent, and indentation means nothing. The first bad line ends the parse with no effect.
// Parameter counts are not checked against the module table here; that is left to CheckMomLayouts.
std::optional<Effect> Parse(std::string_view text, std::string* error)
{
    Effect e;
    std::istringstream lines{std::string(text)};
    std::string raw;
    int line = 0;
    while (std::getline(lines, raw)) {
        ++line;
        // Cuts the line at the first # wherever it stands, so no value can contain one.
        if (const auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream in(raw);
        std::string kind;
        if (!(in >> kind)) continue;
        const Fields f = Split(in);
        if (!f.bad.empty()) return Fail(error, line, "no key=value: " + f.bad), std::nullopt;
        // Looked up afresh for each line, since a push_back may move the vectors and leave old
        // pointers dangling. Each level looks only into the last record of the one above, so after
        // a new branch a res or momlist is refused until that branch has a leaf.
        Trunk* tr = e.trunks.empty() ? nullptr : &e.trunks.back();
        Branch* br = tr && !tr->branches.empty() ? &tr->branches.back() : nullptr;
        Leaf* lf = br && !br->leaves.empty() ? &br->leaves.back() : nullptr;
        MomList* ml = lf && !lf->momLists.empty() ? &lf->momLists.back() : nullptr;
        if (kind == "version") {
            e.version = f.U("value", e.version);
        } else if (kind == "trunk") {
            Trunk t;
            t.id = f.I("id", 0);
            t.flags = f.U("flags", 0);
            t.start = f.F("start", 0);
            t.end = f.F("end", -1);
            t.param = f.U("param", 0);
            t.version = f.U("version", 0);
            t.clip = f.F("clip", 0);
            t.clipZ = f.F("clipz", 0);
            t.empty = f.I("empty", 0) != 0;
            e.trunks.push_back(t);
        } else if (kind == "notice") {
            if (!tr) return Fail(error, line, "notice outside a trunk"), std::nullopt;
            tr->notices.push_back({f.F("time", 0), f.I("p0", 0), f.I("p1", 0)});
        } else if (kind == "branch") {
            if (!tr) return Fail(error, line, "branch outside a trunk"), std::nullopt;
            Branch b;
            b.id = f.I("id", 0);
            b.flags = f.U("flags", 1);
            b.start = f.F("start", 0);
            b.end = f.F("end", -1);
            b.loopNum = f.I("loop", 0);
            b.coordTarget = f.U("coord", 0);
            b.coordBranchNo = f.U("coordbranch", 0);
            b.coordNode = f.I("node", -1);
            b.coordNodeName = f.S("nodename");
            b.coordType = f.U("coordtype", 0);
            b.msg0 = f.I("msg0", 0);
            b.msg1 = f.I("msg1", 0);
            b.sortGroup = f.I("sort", 0);
            b.clip = f.F("clip", 0);
            b.clipZ = f.F("clipz", 0);
            tr->branches.push_back(b);
        } else if (kind == "chain") {
            if (!br) return Fail(error, line, "chain outside a branch"), std::nullopt;
            br->chains.push_back({f.U("flags", 0), f.U("coordtype", 0), f.U("index", 0)});
        } else if (kind == "leaf") {
            if (!br) return Fail(error, line, "leaf outside a branch"), std::nullopt;
            Leaf l;
            l.id = f.I("id", 0);
            l.flags = f.U("flags", 0);
            l.coordType = f.U("coordtype", 0);
            l.lifeMin = f.F("life", -1);
            l.lifeMax = f.F("lifemax", -1);
            l.sleep = f.F("sleep", 0);
            l.delayMax = f.F("delay", 0);
            l.genInterval = f.F("interval", 0);
            l.genLifeTime = f.F("genlife", -1);
            l.genRate = f.F("rate", 100);
            l.genNumMin = f.F("num", 1);
            l.genNumMax = f.F("nummax", -1);
            l.lodStart = f.F("lodstart", -1);
            l.lodEnd = f.F("lodend", -1);
            l.lodRate = f.F("lodrate", 0);
            l.lodNumMin = f.F("lodnum", 0);
            l.lodNumMax = f.F("lodnummax", -1);
            l.msg0 = f.I("msg0", 0);
            l.msg1 = f.I("msg1", 0);
            l.clip = f.F("clip", 0);
            l.clipZNear = f.F("znear", 0);
            l.clipZFar = f.F("zfar", 0);
            l.blend = f.U("blend", 3);
            l.toLeafCoordTarget = f.U("tocoordtarget", 0);
            l.toLeafCoordType = f.U("tocoordtype", 0);
            l.toLeafCoordNode = f.U("tocoordnode", 0);
            l.modelAttachIndex = f.U("attach", 0);
            l.modelType = f.I("modeltype", 0);
            l.primX0 = f.F("x0", 0);
            l.primY0 = f.F("y0", 0);
            l.primX1 = f.F("x1", 1);
            l.primY1 = f.F("y1", 1);
            // The type has to be on the leaf line itself, because the res lines below are matched
            // to lists by it.
            l.resType = f.I("restype", 8);
            l.trOpCtrlFlag = f.U("tropctrl", 0);
            l.mdlNo = f.U("mdl", 0);
            l.motNo = f.U("mot", 0);
            l.texNo = f.U("tex", 0);
            br->leaves.push_back(l);
        } else if (kind == "res") {
            if (!lf) return Fail(error, line, "res outside a leaf"), std::nullopt;
            const int k = ListIndex(lf->resType, f.S("list"));
            if (k < 0) return Fail(error, line, "no list " + f.S("list") + " for this resource type"), std::nullopt;
            lf->lists[k].push_back({f.U("index", 0), f.U("extra", 0)});
        } else if (kind == "momlist") {
            if (!lf) return Fail(error, line, "momlist outside a leaf"), std::nullopt;
            lf->momLists.push_back({f.U("flags", 0), f.I("id", 0), f.U("coordtarget", 0), f.U("coordtype", 0),
                                    f.U("coordnode", 0), {}});
        } else if (kind == "mom") {
            if (!ml) return Fail(error, line, "mom outside a momlist"), std::nullopt;
            Mom m;
            m.id = f.I("id", 0);
            // A name takes precedence over an id on the same line, and an unknown name is an error
            // rather than a fallback to the id.
            if (!f.S("name").empty()) {
                const MomLayout* layout = FindMom(f.S("name"));
                if (!layout) return Fail(error, line, "unknown module " + f.S("name")), std::nullopt;
                m.id = layout->id;
            }
            m.switchId = f.I("switch", 0);
            m.start = f.F("start", 0);
            m.end = f.F("end", -1);
            m.flags = f.U("flags", 0);
            std::vector<std::pair<std::string, std::string>> named;
            // The fields come out in the alphabetical order of the map, not in the order of the
            // line.
            for (const auto& [k, v] : f.kv)
                if (k.rfind("p.", 0) == 0) named.emplace_back(k.substr(2), v);
            // Two ways to give parameters: p. fields for a module with a known block, or a raw
            // params list, which overrides the block when present. The block is built even with no
            // p. fields at all. Giving both forms ends in the error below, so neither is silently
            // ignored.
            if (const Block* block = FindBlock(m.id); block && !f.kv.count("params")) {
                std::string why;
                if (!BuildBlock(*block, named, &m.params, &why)) return Fail(error, line, why), std::nullopt;
            } else if (!named.empty()) {
                return Fail(error, line, "p. fields without a known block"), std::nullopt;
            } else {
                size_t pos = 0;
                // Without params the text is empty and parses to zero words, as for a module
                // written with its name alone.
                if (!ParseParams(f.S("params"), pos, m.params, 0)) return Fail(error, line, "unbalanced [ ]"), std::nullopt;
            }
            ml->moms.push_back(std::move(m));
        } else {
            return Fail(error, line, "unknown record " + kind), std::nullopt;
        }
    }
    return e;
}

// Reads one res line per resource, in the order that becomes its index in the pack. Data comes
// from a file if one is named, otherwise from tag and hex. With neither, the chunk stays empty and
// WritePack writes only the virtual id with a null pointer.
std::optional<std::vector<Resource>> ParsePack(std::string_view text, std::string* error)
{
    std::vector<Resource> out;
    std::istringstream lines{std::string(text)};
    std::string raw;
    int line = 0;
    while (std::getline(lines, raw)) {
        ++line;
        if (const auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream in(raw);
        std::string kind;
        if (!(in >> kind)) continue;
        const Fields f = Split(in);
        if (kind != "res" || !f.bad.empty()) return Fail(error, line, "expected res key=value..."), std::nullopt;
        Resource r;
        r.virtualId = f.I("vid", -1);
        r.isVirtual = f.I("virtual", 0) != 0;
        Bytes data;
        if (const std::string file = f.S("file"); !file.empty()) {
            // The path is used as written, so a relative one depends on the directory the tool
            // runs in.
            std::ifstream in(file, std::ios::binary);
            if (!in) return Fail(error, line, "cannot read " + file), std::nullopt;
            data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            r.chunk = f.S("tag").empty() ? data : ResourceChunk(f.S("tag"), data);  // a file is a whole chunk unless tagged
        } else if (const std::string tag = f.S("tag"); !tag.empty()) {
            const std::string hex = f.S("hex");
            // Takes two hex digits per byte and drops an odd one at the end: 0A1 gives the single
            // byte 0x0A.
            for (size_t i = 0; i + 1 < hex.size(); i += 2) data.push_back(uint8_t(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
            r.chunk = ResourceChunk(tag, data);
        }
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace fbda
