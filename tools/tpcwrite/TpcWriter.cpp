// The emitter-file writer: records laid out as the reader walks them, each
// attribute with its body right after its emission cycle.
#include "TpcWriter.h"

#include <cstring>

namespace tpc {
namespace {

// Serializes a File tree into one little-endian byte vector, growing it strictly at the end. Sizes
// and offsets that are unknown when their place is reached are reserved as zero words, then
// patched by index through PutAt once the data behind them exists. The Block factories reduce
// typed parameters to a kind and raw words, with floats as bit patterns, so PutBlock can emit a
// block without knowing its layout. Write puts out the header and hands each top-level child to
// PutNode, which recurses through the emitters.
uint32_t Bits(float f)
{
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

void Put(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutF(Bytes& out, float f) { Put(out, Bits(f)); }
void PutAt(Bytes& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}
void PutVec(std::vector<uint32_t>& w, const Vec4& v)
{
    for (float f : v) w.push_back(Bits(f));
}

void PutBlock(Bytes& out, const Block& b)
{
    // A zero word precedes the kind. The number of words is not stored, so a block must hold
    // exactly the words its kind calls for, or everything after it shifts.
    Put(out, 0);
    Put(out, b.kind);
    for (uint32_t w : b.words) Put(out, w);
}

void PutCycle(Bytes& out, const Cycle& c)
{
    Put(out, c.kind);
    // Any kind but 1 takes the sequence layout. Keys are dropped for kind 1; delay, range, each
    // and delayed are dropped for the others.
    if (c.kind == 1) {
        Put(out, c.count);
        Put(out, c.rate);
        PutF(out, c.length);
        PutF(out, c.delay);
        PutF(out, c.range);
        Put(out, c.each ? 1 : 0);
        Put(out, c.delayed ? 1 : 0);
    } else {
        Put(out, c.count);
        Put(out, c.rate);
        PutF(out, c.length);
        Put(out, uint32_t(c.keys.size()));
        for (const auto& k : c.keys) {
            PutF(out, k[0]);
            PutF(out, k[1]);
        }
    }
}

void PutNode(Bytes& out, const Node& n, uint32_t version)
{
    out.insert(out.end(), 128, 0);
    Put(out, uint32_t(n.cuts.size()));
    for (const Cut& c : n.cuts) {
        Put(out, c.texture);
        PutF(out, c.u);
        PutF(out, c.v);
        PutF(out, c.w);
        PutF(out, c.h);
    }
    // Counts the cycle alone, without this field or the lifespan that follows. A constant cycle is
    // 8 words, so the field becomes 32; a sequence with two keys gives 20 + 2 * 8 = 36.
    const size_t bodyField = out.size();
    Put(out, 0);
    const size_t cycleAt = out.size();
    PutCycle(out, n.cycle);
    PutAt(out, bodyField, uint32_t(out.size() - cycleAt));
    Put(out, uint32_t(n.lifespan));
    Put(out, uint32_t(n.liferange));
    Put(out, n.flags);
    Put(out, n.quad ? 1 : 0);
    Put(out, n.priority);
    Put(out, 0);
    Put(out, 0);
    // The version decides which words exist: a version 4 quad has no gravity but does have the
    // extra flags and the zero word after them.
    if (version > 4) PutF(out, n.gravity);
    if (n.quad) {
        if (version > 3) Put(out, n.extraFlags);
        if (version > 2) Put(out, 0);
        Put(out, n.srcBlend);
        Put(out, n.dstBlend);
        for (const Block* b : {&n.translate, &n.rotate, &n.scale, &n.alpha, &n.corner[0], &n.corner[1], &n.corner[2],
                               &n.corner[3], &n.color[0], &n.color[1], &n.color[2], &n.color[3], &n.texcoord})
            PutBlock(out, *b);
        // Quads end here, so children attached to one are not written.
        return;
    }
    PutBlock(out, n.translate);
    PutBlock(out, n.rotate);
    PutBlock(out, n.scale);
    Put(out, uint32_t(n.children.size()));
    const size_t table = out.size();
    // The whole offset table must be in place before the first child. Each entry counts from its
    // own end: with two children and the table at 200, the first child starts at 208 and its entry
    // holds 208 - 204 = 4.
    out.insert(out.end(), 4 * n.children.size(), 0);
    for (size_t i = 0; i < n.children.size(); ++i) {
        const size_t entry = table + 4 * i;
        PutAt(out, entry, uint32_t(out.size() - (entry + 4)));
        PutNode(out, n.children[i], version);
    }
}

void PutRootItem(Bytes& out, const RootItem& item)
{
    Put(out, item.kind);
    // The kind alone fixes the float count; missing values become 0 and surplus ones are ignored.
    const size_t count = item.kind == 1 ? 16 : item.kind == 2 ? 4 : 0;
    for (size_t i = 0; i < count; ++i) PutF(out, i < item.values.size() ? item.values[i] : 0.0f);
}

}  // namespace

Block Block::Fixed(const Vec4& value, const Vec4& range)
{
    Block b;
    b.kind = 2;
    PutVec(b.words, value);
    PutVec(b.words, range);
    return b;
}

// Seven vectors, 28 words in all, with the ranges in the same order as the values they belong to.
Block Block::Velocity(const Vec4& initial, const Vec4& velocity, const Vec4& accel, const Vec4& initialRange,
                      const Vec4& velocityRange, const Vec4& accelRange)
{
    Block b;
    b.kind = 1;
    for (const Vec4* v : {&initial, &velocity, &accel}) PutVec(b.words, *v);
    PutVec(b.words, {});   // rate of change
    for (const Vec4* v : {&initialRange, &velocityRange, &accelRange}) PutVec(b.words, *v);
    return b;
}

Block Block::Null() { return Block{}; }

Block Block::Curve(const Vec4& initial, const std::vector<Vec4>& keys, bool absolute, const Vec4& direction,
                   const Vec4& range, const Vec4& directionRange, uint32_t interpolation)
{
    Block b;
    b.kind = 9;
    PutVec(b.words, initial);
    PutVec(b.words, direction);
    b.words.push_back(interpolation);
    b.words.push_back(0);
    b.words.push_back(uint32_t(keys.size()));
    b.words.push_back(absolute ? 1 : 0);
    b.words.push_back(0);
    // Without keys one zero vector still fills the key area while the count stays 0, so the block
    // is never shorter than 25 words.
    if (keys.empty()) PutVec(b.words, {});
    for (const Vec4& k : keys) PutVec(b.words, k);
    PutVec(b.words, range);
    PutVec(b.words, directionRange);
    return b;
}

Block Block::CutSequence(uint32_t repeat, const std::vector<std::array<float, 2>>& entries)
{
    Block b;
    b.kind = 3;
    b.words = {repeat, 0, uint32_t(entries.size())};
    if (entries.empty()) PutVec(b.words, {});
    // The cut index goes into x and the frame count into w, the place where curve keys hold their
    // time.
    for (const auto& e : entries) PutVec(b.words, {e[0], 0, 0, e[1]});
    return b;
}

Block Block::Scroll(float u, float v, float w, float h, float vu, float vv, uint32_t texture)
{
    Block b;
    b.kind = 6;
    for (float f : {u, v, w, h, vu, vv}) b.words.push_back(Bits(f));
    b.words.push_back(0);
    b.words.push_back(0);
    b.words.push_back(texture);
    return b;
}

Block Block::Skipped(uint32_t count)
{
    Block b;
    b.kind = 4;
    b.words.assign(11, 0);
    b.words[1] = count;
    return b;
}

// The words are taken as given; matching them to the kind is up to the caller.
Block Block::Raw(uint32_t kind, std::vector<uint32_t> words)
{
    Block b;
    b.kind = kind;
    b.words = std::move(words);
    return b;
}

Bytes Write(const File& file)
{
    Bytes out = {'T', 'F', 'E', 'A'};
    Put(out, file.version);
    Put(out, 0);
    PutRootItem(out, file.translate);
    PutRootItem(out, file.rotate);
    Put(out, file.flags);
    Put(out, uint32_t(file.children.size()));
    for (const Node& n : file.children) {
        const size_t sizeField = out.size();
        Put(out, 0);
        PutNode(out, n, file.version);
        // Unlike the cycle size in PutNode, this size includes its own four bytes: a node of 300
        // bytes gives 304.
        PutAt(out, sizeField, uint32_t(out.size() - sizeField));
    }
    return out;
}

}  // namespace tpc
