// The emitter file reader: a "TFEA" image of little-endian records (a root
// emitter, attribute nodes with their emission cycles, kinematic blocks)
// built into attribute components and curve keys of the pools. The reader
// keeps no pointer into the image; every read is bounded by its size, and a
// failed read returns all it took.
// Sections: [bounded reader] [kinematic blocks] [nodes] [root] [release]
#include "npParticle.h"

#include <GL/gl.h>
#include <cstring>
#include <initializer_list>

namespace {

// ---- module state: the frames-to-units factor stays in force across reads ----
npU32 s_fps = 100;

constexpr npU32 kMaxCuts = 63;
constexpr npU32 kMaxSeqKeys = 63;
// Also the size of the index and frame arrays in ReadCutSequence, so its count must be checked
// before the loop that fills them.
constexpr npU32 kMaxCutEntries = 63;
// Each level costs one BuildAttribute and one ReadEmitterPart on the call stack, so this bounds
// the recursion an image can ask for.
constexpr int   kMaxDepth = 256;   // nesting of emitters within emitters

// ---- [bounded reader] ----------------------------------------------------------
class Reader {
public:
    // A failure sticks: nothing sets ok_ back to true, and reads after it return 0. Callers can
    // take several values in a row and test Ok() once, as long as they do so before a value sizes
    // a loop or indexes an array.
    Reader(const unsigned char* base, size_t size) : base_(base), size_(size) {}
    bool   Ok() const { return ok_; }
    size_t Pos() const { return pos_; }
    size_t Size() const { return size_; }
    void   Fail() { ok_ = false; }
    void   Seek(size_t pos)
    {
        // A target past the end leaves pos_ where it was, so pos_ never exceeds size_ and size_ -
        // pos_ can't wrap in the other members. A target equal to size_ is allowed; the next read
        // then fails.
        if (pos > size_) ok_ = false;
        else pos_ = pos;
    }
    // Compares with what is left instead of adding first, so a huge n can't wrap round; size_ + 1
    // is just a target that Seek refuses. At position 90 of 100, Skip(10) lands on the end and
    // Skip(11) fails.
    void Skip(size_t n) { Seek(n <= size_ - pos_ ? pos_ + n : size_ + 1); }
    npU32 U32()
    {
        if (!ok_ || size_ - pos_ < 4) {
            ok_ = false;
            return 0;
        }
        const unsigned char* p = base_ + pos_;
        pos_ += 4;
        // Put together byte by byte, so neither the host's byte order nor the alignment of the
        // image matters: bytes 10 27 00 00 give 0x2710, which is 10000.
        return npU32(p[0]) | npU32(p[1]) << 8 | npU32(p[2]) << 16 | npU32(p[3]) << 24;
    }
    npS32   S32() { return npS32(U32()); }
    npFLOAT F32()
    {
        const npU32 bits = U32();
        npFLOAT f;
        // Copies the bit pattern, where a cast would convert the integer's value. NaN and infinity
        // come through unchanged, so a float that becomes an index needs its own range check.
        memcpy(&f, &bits, 4);
        return f;
    }
    npFVECTOR Vec4()
    {
        npFVECTOR v;
        // Separate statements keep the reads in file order; as arguments of one function call
        // their order would be unspecified.
        v.x = F32();
        v.y = F32();
        v.z = F32();
        v.w = F32();
        return v;
    }
    bool Has(size_t n) const { return ok_ && size_ - pos_ >= n; }

private:
    const unsigned char* base_;
    size_t               size_;
    size_t               pos_ = 0;
    bool                 ok_ = true;
};

// A rectangle of a texture, given as one corner and a size; the opposite corner is (u + w, v + h).
struct Cut {
    npU32   texture;
    npFLOAT u, v, w, h;
};

// The reader's working context: the version and the current node's cuts.
struct NPTPCTEXTURE_CONTEXT {
    npU32 version;
    // BuildAttribute overwrites the count and the cuts for each node, children included. They stay
    // valid while a quad's own blocks are read, because a quad reads no children.
    npU32 cutCount;
    Cut   cuts[64];
    bool  leftHanded;
    int   depth;
};

// Frame counts in the file become time units; whole frames only.
npS32 Units(npFLOAT frames) { return npParticleClampS32(int64_t(npParticleTrunc(frames)) * s_fps); }

// Indexed by the file's blend values 0 to 7. The two tables differ only at 2 and 3, where the
// source factor uses the destination colour and the destination factor the source colour.
constexpr npU32 kSrcFactor[8] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                                 GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
constexpr npU32 kDstFactor[8] = {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                 GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};

// ---- [kinematic blocks] ------------------------------------------------------------
enum class Use { Translate, Rotate, Plain, Color, TexCoord };

void SetFixed(npPARTICLEKINEMATICS* k, const npFVECTOR& value, const npFVECTOR& range)
{
    // The style tag and the union member are written together, because Mirror and ReleaseKeys
    // choose the member to read by this tag alone.
    k->Object.m_nType = NP_STYLE_FIXED;
    k->Style.Fixed.m_vecInitial = value;
    k->Style.Fixed.m_vecRange = range;
}

void Negate(npFVECTOR& v, bool x, bool yz)
{
    if (x) v.x = -v.x;
    if (yz) {
        v.y = -v.y;
        v.z = -v.z;
    }
}

// Mirrors a translation (x) or rotation (y, z) item for left-handed output.
void Mirror(npPARTICLEKINEMATICS* k, Use use)
{
    // Turning the x axis round flips the x of a position and reverses the angles about y and z,
    // while a turn about x keeps its sign.
    const bool x = use == Use::Translate, yz = use == Use::Rotate;
    auto& s = k->Style;
    switch (k->Object.m_nType) {
    case NP_STYLE_VELOCITY:
        // Velocities and accelerations change sign along with the start value; otherwise a node
        // would start on the mirrored side and still move the unmirrored way.
        for (npFVECTOR* v : {&s.Velocity.m_vecInitial, &s.Velocity.m_vecRange, &s.Velocity.m_vecVelocity,
                             &s.Velocity.m_vecVelrange, &s.Velocity.m_vecAccel, &s.Velocity.m_vecAccrange,
                             &s.Velocity.m_vecRateofChange})
            Negate(*v, x, yz);
        break;
    case NP_STYLE_FCURVE:
        for (npFVECTOR* v : {&s.FCurve.m_vecInitial, &s.FCurve.m_vecRange, &s.FCurve.m_vecDirection,
                             &s.FCurve.m_vecDirRange})
            Negate(*v, x, yz);
        break;
    default:
        Negate(s.Fixed.m_vecInitial, x, yz);
        Negate(s.Fixed.m_vecRange, x, yz);
        break;
    }
}

// A cut sequence: with more than one entry both texture-coordinate tracks
// become stepwise curves over the cuts, timed in units.
bool ReadCutSequence(Reader& r, NPTPCTEXTURE_CONTEXT& ctx, npPARTICLEKINEMATICS* tc)
{
    const npU32 repeat = r.U32();
    r.U32();
    const npU32 n = r.U32();
    if (!r.Ok() || n > kMaxCutEntries) return false;
    // A count of 0 still reads one entry, since the still-picture case below uses index[0].
    const npU32 entries = n > 0 ? n : 1;
    npU32 index[kMaxCutEntries];
    npS32 frames[kMaxCutEntries];
    for (npU32 i = 0; i < entries; ++i) {
        const npFLOAT cut = r.F32();
        r.F32();
        r.F32();
        const npFLOAT show = r.F32();
        if (!r.Ok()) return false;
        // Written as a negated acceptance so that NaN fails too. With 3 cuts, 2.9 passes and
        // truncates to index 2, while 3.0 is refused.
        if (!(cut > -1.0f && cut < npFLOAT(ctx.cutCount))) return false;
        index[i] = npU32(npParticleTrunc(cut));
        frames[i] = npParticleTrunc(show);
    }
    if (n <= 1) {
        // One entry never changes, so two fixed tracks are enough and no keys are taken from the
        // pool. Track 0 holds one corner of the cut, track 1 the opposite one.
        const Cut& c = ctx.cuts[index[0]];
        SetFixed(&tc[0], {c.u, c.v, 0, 0}, {0, 0, 0, 0});
        SetFixed(&tc[1], {c.u + c.w, c.v + c.h, 0, 0}, {0, 0, 0, 0});
        return true;
    }
    // Time units, absolute values, stepwise: 0x0200FF00 when the sequence loops, 0x0100FF00 when
    // it holds its last key.
    const npU32 config = npCurveConfig(0, 0xFF, 0, repeat > 1 ? 2 : 1);
    for (int t = 0; t < 2; ++t) {
        npPARTICLEFCURVE& curve = tc[t].Style.FCurve;
        tc[t].Object.m_nType = NP_STYLE_FCURVE;
        curve.m_nConfig = config;
        // One key more than there are entries: the closing key repeats the last cut at the total
        // time, which gives that cut its full duration. Entries shown for 2 and 3 frames at factor
        // 100 make keys at 0, 200 and 500. Each track gets its own run of keys, because
        // ReleaseNode releases the tracks one by one.
        if (npParticleCreateFCurveFkey(&curve, n + 1) != NP_OK) return false;
        npS32 time = 0;
        for (npU32 j = 0; j <= n; ++j) {
            const Cut& c = ctx.cuts[index[j < n ? j : n - 1]];
            npPARTICLEFKEY& key = curve.m_pKeyFrames[j];
            key.Style.m_vecFValue = t == 0 ? npFVECTOR{c.u, c.v, 0, 0} : npFVECTOR{c.u + c.w, c.v + c.h, 0, 0};
            key.Unit.m_nFrame = time;
            // The sum is formed in 64 bits and then clamped, so long durations can't overflow the
            // 32-bit time.
            if (j < n) time = npParticleClampS32(int64_t(time) + int64_t(frames[j]) * s_fps);
        }
        curve.m_vecInitial = curve.m_pKeyFrames[0].Style.m_vecFValue;
    }
    return true;
}

// One block: a not-read word, the kind, the kind's data. tc is the pair of
// texture-coordinate tracks for Use::TexCoord, else the one track.
bool ReadBlock(Reader& r, NPTPCTEXTURE_CONTEXT& ctx, Use use, npPARTICLEKINEMATICS* k, npU32* texture = nullptr)
{
    r.U32();
    const npU32 kind = r.U32();
    if (!r.Ok()) return false;
    // For left-handed output a translation or rotation must be of kind 1, 2 or 9; kinds 4 and 8,
    // accepted otherwise, make the read fail here.
    if (ctx.leftHanded && (use == Use::Translate || use == Use::Rotate) && kind != 1 && kind != 2 && kind != 9)
        return false;
    // Raised by the kinds that can leave a fixed value, whose colour alpha still needs scaling at
    // the end.
    bool fixedColor = false;
    switch (kind) {
    case 1: {
        auto& v = k->Style.Velocity;
        k->Object.m_nType = NP_STYLE_VELOCITY;
        // The file holds the four base vectors first and the three ranges after them, unlike the
        // struct, so the order of these reads must not be changed to match the fields.
        v.m_vecInitial = r.Vec4();
        v.m_vecVelocity = r.Vec4();
        v.m_vecAccel = r.Vec4();
        v.m_vecRateofChange = r.Vec4();
        v.m_vecRange = r.Vec4();
        v.m_vecVelrange = r.Vec4();
        v.m_vecAccrange = r.Vec4();
        break;
    }
    case 2: {
        const npFVECTOR value = r.Vec4();
        const npFVECTOR range = r.Vec4();
        SetFixed(k, value, range);
        fixedColor = true;
        break;
    }
    case 3:
        if (use != Use::TexCoord) return false;
        return ReadCutSequence(r, ctx, k);
    case 4: {
        // Nothing of this block is kept: its 44 bytes are passed over, the count is only
        // range-checked, and the track stays as it was when the component was created.
        r.U32();
        const npU32 count = r.U32();
        r.Skip(9 * 4);
        if (!r.Ok() || count > 63) return false;
        fixedColor = k->Object.m_nType == NP_STYLE_FIXED;
        break;
    }
    case 6: {
        if (use != Use::TexCoord) return false;
        const npFLOAT u = r.F32(), v = r.F32(), w = r.F32(), h = r.F32();
        const npFLOAT vu = r.F32(), vv = r.F32();
        r.U32();
        r.U32();
        const npU32 tex = r.U32();
        if (!r.Ok() || tex > 31) return false;
        // Both corners get the same velocity, so the rectangle slides over the texture without
        // changing size. Ranges and accelerations aren't in this block, hence the clearing before
        // the two known fields are set.
        for (int t = 0; t < 2; ++t) {
            auto& vel = k[t].Style.Velocity;
            k[t].Object.m_nType = NP_STYLE_VELOCITY;
            memset(&vel, 0, sizeof(vel));
            vel.m_vecInitial = t == 0 ? npFVECTOR{u, v, 0, 0} : npFVECTOR{u + w, v + h, 0, 0};
            vel.m_vecVelocity = {vu, vv, 0, 0};
        }
        if (texture) *texture = tex;
        return true;
    }
    case 8:
        SetFixed(k, {0, 0, 0, 1}, {0, 0, 0, 0});
        fixedColor = true;
        break;
    case 9: {
        const npFVECTOR initial = r.Vec4();
        const npFVECTOR direction = r.Vec4();
        const npU32 interp = r.U32();
        r.U32();
        const npU32 keys = r.U32();
        const npU32 absolute = r.U32();
        r.U32();
        // A count of 0 still has one key stored, and the ranges come after it.
        const npU32 stored = keys > 0 ? keys : 1;
        // Keys and the two trailing ranges must fit before any key is allocated: 3 keys need 3 *
        // 16 + 32 = 80 bytes. This also keeps the request to the pool in proportion to the image.
        if (!r.Ok() || interp > 1 || !r.Has(size_t(stored) * 16 + 32)) return false;
        const size_t keyAt = r.Pos();
        const npFVECTOR first = r.Vec4();
        // The ranges lie behind the keys, so they are fetched first; the keys are read on a second
        // visit, once it is known that a curve is needed.
        r.Seek(keyAt + size_t(stored) * 16);
        const npFVECTOR range = r.Vec4();
        const npFVECTOR dirRange = r.Vec4();
        if (!r.Ok()) return false;
        // A single key can't change over time and becomes a fixed value with its range; the
        // initial and direction vectors are dropped.
        if (keys <= 1) {
            SetFixed(k, first, range);
            fixedColor = true;
            break;
        }
        auto& c = k->Style.FCurve;
        k->Object.m_nType = NP_STYLE_FCURVE;
        c.m_vecInitial = initial;
        c.m_vecRange = range;
        c.m_vecDirection = direction;
        c.m_vecDirRange = dirRange;
        // Key times as fractions of the life, linear, no repeat: 0x0001FF01 for absolute values,
        // 0x00010001 for speeds.
        c.m_nConfig = npCurveConfig(1, absolute ? 0xFF : 0, 1, 0);
        if (npParticleCreateFCurveFkey(&c, keys) != NP_OK) return false;
        const size_t end = r.Pos();
        r.Seek(keyAt);
        for (npU32 j = 0; j < keys; ++j) {
            c.m_pKeyFrames[j].Style.m_vecFValue = r.Vec4();
            // The fourth component of a key is its time in percent of the life, so 25 becomes
            // 0.25. It also stays in the stored value.
            c.m_pKeyFrames[j].Unit.m_fRatio = c.m_pKeyFrames[j].Style.m_vecFValue.w * 0.01f;
        }
        // Back behind the ranges, where the next block starts; without this the next ReadBlock
        // would begin at the first range vector.
        r.Seek(end);
        break;
    }
    default:
        return false;
    }
    if (!r.Ok()) return false;
    // Colour alpha is written 0..1 in fixed blocks and 0..255 in the others.
    if (use == Use::Color && fixedColor && k->Object.m_nType == NP_STYLE_FIXED) {
        // An alpha of 0.5 becomes 127.5. Only w is scaled; the other three components are already
        // in their final units.
        k->Style.Fixed.m_vecInitial.w *= 255.0f;
        k->Style.Fixed.m_vecRange.w *= 255.0f;
    }
    if (ctx.leftHanded && (use == Use::Translate || use == Use::Rotate)) Mirror(k, use);
    return true;
}

// ---- [nodes] ------------------------------------------------------------------------
void AppendChild(npPARTICLENODE* parent, npPARTICLENODE* child)
{
    child->m_pParent = parent;
    child->m_pSibling = nullptr;
    // Follows the address of each link, so an empty list and a filled one take the same path.
    // Appending at the end keeps the children in file order.
    npPARTICLENODE** link = &parent->m_pChild;
    while (*link) link = &(*link)->m_pSibling;
    *link = child;
}

// Bit 0x4 is not in the mask, so a file's flags word can't switch on the add-parent-roll
// behaviour; only ReadQuadPart does.
npSTATE RuntimeFlags(npU32 fileFlags) { return fileFlags & NP_ATTR_FILE_MASK; }

// Files of version 120 or lower say inheritance with fewer bits.
npSTATE LegacyInheritance(npSTATE flags, npU32 fileFlags, bool quad)
{
    constexpr npSTATE rs = NP_ATTR_INHERIT_ROT | NP_ATTR_INHERIT_SCALE;
    // Tests the raw file bits, not the flags being changed. Rotation brings scale along and clears
    // at-emission, but an emitter with the emission bit gets at-emission back. File bits
    // 0x82000000 thus give 0x88000000 for a quad and 0x8A000000 for an emitter. With neither bit,
    // a quad loses all three behaviours while an emitter keeps its flags. The follow bit is never
    // touched.
    const bool rot = fileFlags & 0x80000000u, emission = fileFlags & 0x02000000u;
    if (rot) flags = (flags | rs) & ~NP_ATTR_AT_EMISSION;
    if (quad) {
        if (emission && !rot) flags |= rs | NP_ATTR_AT_EMISSION;
        if (!emission && !rot) flags &= ~(rs | NP_ATTR_AT_EMISSION);
    } else if (emission) {
        flags |= rs | NP_ATTR_AT_EMISSION;
    }
    return flags;
}

// Declared ahead because it and ReadEmitterPart call each other.
bool BuildAttribute(Reader& r, NPTPCTEXTURE_CONTEXT& ctx, size_t at, npPARTICLENODE* parent);

bool ReadCycle(Reader& r, npPARTICLEFRAMECYCLE& cycle)
{
    const npU32 kind = r.U32();
    if (!r.Ok()) return false;
    if (kind == 1) {
        cycle.Object.m_nType = NP_CYCLE_CONSTANT;
        cycle.m_nCycle = r.S32();
        cycle.m_nRate = r.S32();
        cycle.m_nLength = Units(r.F32());
        auto& c = cycle.Style.Constant;
        c.m_nInterval = Units(r.F32());
        c.m_nRange = Units(r.F32());
        c.m_bEach = r.U32() != 0;
        c.m_bDelay = r.U32() != 0;
        return r.Ok();
    }
    if (kind != 2) return false;
    cycle.Object.m_nType = NP_CYCLE_SEQUENCE;
    cycle.m_nCycle = r.S32();
    cycle.m_nRate = r.S32();
    cycle.m_nLength = Units(r.F32());
    const npU32 keys = r.U32();
    // Each key takes 8 bytes, a count and a wait, so the whole run is checked before the pool is
    // asked for keys.
    if (!r.Ok() || keys > kMaxSeqKeys || !r.Has(size_t(keys) * 8)) return false;
    auto& s = cycle.Style.Sequence;
    if (keys > 0) {
        if (npParticleAllocFKeys(&s.m_pKeyFrames, keys) != NP_OK) return false;
        // Stored only once the run exists, since ReleaseNode frees the run of a sequence whenever
        // this count is not 0.
        s.m_nKeys = keys;
    }
    for (npU32 j = 0; j < keys; ++j) {
        const npFLOAT count = r.F32();
        const npFLOAT wait = r.F32();
        // Kept as an unsigned integer in the union's integer view; reading it back through the
        // float view would give nonsense.
        s.m_pKeyFrames[j].Style.m_vecUValue.x = PxTruncOr<npU32>(count, 0);
        s.m_pKeyFrames[j].Unit.m_nFrame = Units(wait);
    }
    return r.Ok();
}

bool ReadEmitterPart(Reader& r, NPTPCTEXTURE_CONTEXT& ctx, npPARTICLEATTRIBUTE* a)
{
    r.U32();
    if (ctx.version > 4) {
        const npFLOAT gravity = r.F32();
        // The file gives gravity as a downward pull, so 9.8 becomes an acceleration of -9.8 in y.
        a->m_vecAccel.y = -gravity;
        if (gravity != 0.0f) a->Node.Object.m_nState |= NP_ATTR_ACCELERATION;
    }
    if (!ReadBlock(r, ctx, Use::Translate, &a->Translate) || !ReadBlock(r, ctx, Use::Rotate, &a->Rotate) ||
        !ReadBlock(r, ctx, Use::Plain, &a->Scale))
        return false;
    const npU32 children = r.U32();
    // The offset table must lie wholly in the image, which also bounds the loop below.
    if (!r.Ok() || !r.Has(size_t(children) * 4)) return false;
    const size_t table = r.Pos();
    if (ctx.depth >= kMaxDepth) return false;
    ++ctx.depth;
    for (npU32 i = 0; i < children; ++i) {
        // Building a child moves the reader elsewhere, so each turn goes back to its own table
        // entry.
        r.Seek(table + size_t(i) * 4);
        const size_t entry = r.Pos();
        const npU32 offset = r.U32();
        // An offset counts from the end of its own entry, not from the table. With the table at
        // 400, entry 1 is at 404, and its offset of 100 leads to a record at 508.
        if (!r.Ok() || !BuildAttribute(r, ctx, entry + 4 + size_t(offset), &a->Node)) {
            --ctx.depth;
            return false;
        }
    }
    --ctx.depth;
    return r.Ok();
}

bool ReadQuadPart(Reader& r, NPTPCTEXTURE_CONTEXT& ctx, npPARTICLEQUAD* q)
{
    npPARTICLEATTRIBUTE* a = &q->Attr;
    r.U32();
    if (ctx.version > 4) {
        const npFLOAT gravity = r.F32();
        a->m_vecAccel.y = -gravity;
        if (gravity != 0.0f) a->Node.Object.m_nState |= NP_ATTR_ACCELERATION;
    }
    // The word exists only in versions above 3, and the short circuit skips the read for older
    // ones; reading it regardless would shift everything after it by 4 bytes.
    if (ctx.version > 3 && (r.U32() & 0x10)) a->Node.Object.m_nState |= NP_ATTR_ADD_PARENT_ROLL;
    if (ctx.version > 2) r.U32();
    const npU32 src = r.U32(), dst = r.U32();
    q->m_nSrcBlend = src < 8 ? kSrcFactor[src] : GL_ZERO;
    q->m_nDstBlend = dst < 8 ? kDstFactor[dst] : GL_ZERO;
    // Needs the run-time flags, so the caller must set m_nState first. Corners of a billboard are
    // read as plain tracks and keep their x sign; other corners are positions and get mirrored for
    // left-handed output.
    const bool corners = (a->Node.Object.m_nState & NP_ATTR_BILLBOARD) == 0;
    // A mark for "no scroll block", distinct from the indices 0 to 31 that such a block can
    // deliver.
    npU32 scrollTexture = ~0u;
    // The blocks follow one another without offsets, so this chain fixes their order in the file;
    // the first failure stops it.
    const bool ok = ReadBlock(r, ctx, Use::Translate, &a->Translate) && ReadBlock(r, ctx, Use::Rotate, &a->Rotate) &&
                    ReadBlock(r, ctx, Use::Plain, &a->Scale) && ReadBlock(r, ctx, Use::Plain, &q->Alpha) &&
                    ReadBlock(r, ctx, corners ? Use::Translate : Use::Plain, &q->Vertex[0]) &&
                    ReadBlock(r, ctx, corners ? Use::Translate : Use::Plain, &q->Vertex[1]) &&
                    ReadBlock(r, ctx, corners ? Use::Translate : Use::Plain, &q->Vertex[2]) &&
                    ReadBlock(r, ctx, corners ? Use::Translate : Use::Plain, &q->Vertex[3]) &&
                    ReadBlock(r, ctx, Use::Color, &q->Color[0]) && ReadBlock(r, ctx, Use::Color, &q->Color[1]) &&
                    ReadBlock(r, ctx, Use::Color, &q->Color[2]) && ReadBlock(r, ctx, Use::Color, &q->Color[3]) &&
                    ReadBlock(r, ctx, Use::TexCoord, q->TexCoord, &scrollTexture);
    if (!ok) return false;
    q->m_nTexture = ctx.cutCount > 0 ? ctx.cuts[0].texture : 0;
    // A scroll block names its own texture, which wins over that of the first cut.
    if (scrollTexture != ~0u) q->m_nTexture = scrollTexture;
    return true;
}

bool ReleaseFailed(npPARTICLECOMPONENT* c)
{
    // Serves quads as well, since ReleaseNode goes by the node's own type. The false it returns
    // becomes 0 in npUtilParticleLoadTpc.
    npParticleReleaseEmitCycle(c);
    return false;
}

// An attribute record at `at`, built and appended to parent.
bool BuildAttribute(Reader& r, NPTPCTEXTURE_CONTEXT& ctx, size_t at, npPARTICLENODE* parent)
{
    r.Seek(at + 128);
    const npU32 cuts = r.U32();
    // A cut is five 4-byte values, so 63 cuts need 1260 bytes.
    if (!r.Ok() || cuts > kMaxCuts || !r.Has(size_t(cuts) * 20)) return false;
    ctx.cutCount = cuts;
    for (npU32 i = 0; i < cuts; ++i) {
        Cut& c = ctx.cuts[i];
        c.texture = r.U32();
        c.u = r.F32();
        c.v = r.F32();
        c.w = r.F32();
        c.h = r.F32();
    }
    const npU32 bodyOffset = r.U32();
    const size_t cycleAt = r.Pos();
    if (!r.Ok()) return false;
    // The cycle starts right behind the offset word and the body lies bodyOffset bytes further:
    // with the cycle at 300 and an offset of 40, the body is at 340. The body goes first because
    // it holds the kind, and the kind decides which component to create.
    const size_t bodyAt = cycleAt + size_t(bodyOffset);
    r.Seek(bodyAt);
    const npS32 lifespan = r.S32();
    const npS32 liferange = r.S32();
    const npU32 flags = r.U32();
    const npU32 kind = r.U32();
    const npU32 priority = r.U32();
    r.U32();
    if (!r.Ok() || kind > 1) return false;

    npPARTICLECOMPONENT* c = nullptr;
    if (kind == NP_NODE_EMITTER) {
        npPARTICLEEMITCYCLE* e = nullptr;
        if (npParticleCreateEmitCycle(&e) != NP_OK) return false;
        // The component is a union whose members all start at the same address, so the pointer to
        // one member also serves for the whole.
        c = reinterpret_cast<npPARTICLECOMPONENT*>(e);
    } else {
        npPARTICLEQUAD* q = nullptr;
        if (npParticleCreateQuad(&q) != NP_OK) return false;
        c = reinterpret_cast<npPARTICLECOMPONENT*>(q);
    }
    // Linked at once, so a later failure releases it with the tree.
    AppendChild(parent, &c->Node);
    npPARTICLEATTRIBUTE* a = &c->Attr;
    a->m_vecAccel = {0, 0, 0, 1};
    if (kind == NP_NODE_EMITTER) {
        if (!ReadEmitterPart(r, ctx, a)) return ReleaseFailed(c);
        // Added with |= to keep the acceleration bit that ReadEmitterPart may have set from the
        // gravity value.
        a->Node.Object.m_nState |= RuntimeFlags(flags);
        if (ctx.version <= 120) a->Node.Object.m_nState = LegacyInheritance(a->Node.Object.m_nState, flags, false);
    } else {
        // Assigned before the quad part is read, which tests the billboard bit and adds bits of
        // its own; assigning afterwards would lose them.
        a->Node.Object.m_nState = RuntimeFlags(flags);
        if (!ReadQuadPart(r, ctx, &c->Quad)) return ReleaseFailed(c);
        if (ctx.version <= 120) a->Node.Object.m_nState = LegacyInheritance(a->Node.Object.m_nState, flags, true);
        c->Quad.m_nPriority = ctx.version > 1 ? priority : 0;
        // An opaque quad ignores the file's factors: one and zero let its colour replace what is
        // there. This must follow ReadQuadPart, which writes both fields.
        if (!(a->Node.Object.m_nState & NP_ATTR_TRANSPARENCY)) {
            c->Quad.m_nSrcBlend = GL_ONE;
            c->Quad.m_nDstBlend = GL_ZERO;
        }
    }
    // Lifetimes are whole frames in the file: 30 frames at factor 100 are 3000 units. The 64-bit
    // product is clamped to the 32-bit range.
    a->m_nLifespan = npParticleClampS32(int64_t(lifespan) * s_fps);
    a->m_nLiferange = npParticleClampS32(int64_t(liferange) * s_fps);
    // Children and blocks have moved the reader, so it returns to the position saved before the
    // body.
    r.Seek(cycleAt);
    if (!ReadCycle(r, a->Cycle)) return ReleaseFailed(c);
    return true;
}

// ---- [root] -------------------------------------------------------------------------------
bool ReadRootItem(Reader& r, NPTPCTEXTURE_CONTEXT& ctx, Use use, npPARTICLEKINEMATICS* k)
{
    // Root items have no leading word to skip and use a shorter set of kinds, so ReadBlock can't
    // read them.
    const npU32 kind = r.U32();
    if (!r.Ok()) return false;
    switch (kind) {
    case 1: {
        auto& v = k->Style.Velocity;
        // Root items carry no ranges, so these have to be cleared here.
        memset(&v, 0, sizeof(v));
        k->Object.m_nType = NP_STYLE_VELOCITY;
        v.m_vecInitial = r.Vec4();
        v.m_vecVelocity = r.Vec4();
        v.m_vecAccel = r.Vec4();
        v.m_vecRateofChange = r.Vec4();
        break;
    }
    case 2: {
        npFVECTOR value = r.Vec4();
        value.w = 1.0f;
        SetFixed(k, value, {0, 0, 0, 0});
        break;
    }
    case 5:
        SetFixed(k, {0, 0, 0, 1}, {0, 0, 0, 0});
        break;
    default:
        return false;
    }
    if (ctx.leftHanded) Mirror(k, use);
    return r.Ok();
}

}  // namespace

npU32 npUtilParticleGetFps() { return s_fps; }

npU32 npParticleCreateEmitCycle(npPARTICLEEMITCYCLE** out)
{
    npPARTICLECOMPONENT* c = nullptr;
    if (npParticleCreateComponent(&c) != NP_OK) return NP_ERR_EMPTY;
    c->Attr.Node.Object.m_nType = NP_NODE_EMITTER;
    // A scale block of kind 4 writes nothing, in which case this unit scale stays in force.
    c->Attr.Scale.Style.Fixed.m_vecInitial = {1, 1, 1, 0};
    *out = &c->Attr;
    return NP_OK;
}

npU32 npParticleCreateQuad(npPARTICLEQUAD** out)
{
    npPARTICLECOMPONENT* c = nullptr;
    if (npParticleCreateComponent(&c) != NP_OK) return NP_ERR_EMPTY;
    c->Quad.Attr.Node.Object.m_nType = NP_NODE_QUAD;
    c->Quad.Attr.Scale.Style.Fixed.m_vecInitial = {1, 1, 1, 0};
    c->Quad.m_nTexture = 0;
    *out = &c->Quad;
    return NP_OK;
}

unsigned npUtilParticleLoadTpc(void* image, unsigned size, __NP_TPC_DESC* desc, npPARTICLEEMITCYCLE** out)
{
    // The size test comes first, so that the comparison and the 12-byte header stay inside the
    // image.
    if (!image || size < 12 || memcmp(image, "TFEA", 4) != 0) return 0;
    Reader r(static_cast<const unsigned char*>(image), size);
    NPTPCTEXTURE_CONTEXT ctx = {};
    r.Seek(4);
    ctx.version = r.U32();
    // Without a description the output is right-handed. Left-handed is the value 0, so a
    // zero-filled description asks for mirroring.
    ctx.leftHanded = desc && desc->coordinateSystem == NP_TPC_LEFT_HANDED;
    // Must be set before any frame count is converted. The new factor remains even if the read
    // fails later.
    if (desc && desc->fps != 0) s_fps = desc->fps;
    r.Seek(12);

    npPARTICLEEMITCYCLE* root = nullptr;
    if (npParticleCreateEmitCycle(&root) != NP_OK) return 0;
    // From here on each failure has to release the root, which takes along the children linked so
    // far.
    auto* rootComponent = reinterpret_cast<npPARTICLECOMPONENT*>(root);
    root->m_vecAccel = {0, 0, 0, 1};
    root->m_nLiferange = 0;
    if (!ReadRootItem(r, ctx, Use::Translate, &root->Translate) || !ReadRootItem(r, ctx, Use::Rotate, &root->Rotate))
        return ReleaseFailed(rootComponent);
    SetFixed(&root->Scale, {1, 1, 1, 1}, {0, 0, 0, 0});
    root->Node.Object.m_nState = RuntimeFlags(r.U32());
    const npU32 children = r.U32();
    if (!r.Ok()) return ReleaseFailed(rootComponent);
    size_t at = r.Pos();
    for (npU32 i = 0; i < children; ++i) {
        r.Seek(at);
        const npU32 span = r.U32();
        // A span counts its own 4 bytes: at 200 with a span of 600, the record starts at 204 and
        // the next span word is at 800. At least 4 bytes go by each turn, so a wildly large child
        // count ends at the end of the image.
        if (!r.Ok() || span < 4 || span > size - at) return ReleaseFailed(rootComponent);
        if (!BuildAttribute(r, ctx, at + 4, &root->Node)) return ReleaseFailed(rootComponent);
        at += span;
    }
    *out = root;
    // The out pointer is written only on this path; after a return of 0 the caller's variable is
    // unchanged.
    return 1;
}

// ---- [release] -------------------------------------------------------------------------------
namespace {
void ReleaseKeys(npPARTICLEKINEMATICS* k)
{
    // Only a curve owns keys; for the other styles the same union bytes hold vector data, not a
    // key pointer.
    if (k->Object.m_nType == NP_STYLE_FCURVE) npParticleReleaseFCurveFkey(&k->Style.FCurve);
}

void ReleaseNode(npPARTICLECOMPONENT* c)
{
    // Children go first, each releasing its own subtree, and the first child is fetched afresh on
    // each turn because releasing it changes the list.
    while (npPARTICLENODE* child = c->Node.m_pChild) {
        auto* cc = reinterpret_cast<npPARTICLECOMPONENT*>(child);
        if (child->Object.m_nType == NP_NODE_QUAD) npParticleReleaseQuad(cc);
        else npParticleReleaseEmitCycle(cc);
        if (c->Node.m_pChild == child) npParticlePopNode(child);   // never loop on a node that stayed
    }
    npPARTICLEATTRIBUTE& a = c->Attr;
    ReleaseKeys(&a.Translate);
    ReleaseKeys(&a.Rotate);
    ReleaseKeys(&a.Scale);
    if (a.Cycle.Object.m_nType == NP_CYCLE_SEQUENCE && a.Cycle.Style.Sequence.m_nKeys != 0)
        npParticleFreeFKeys(a.Cycle.Style.Sequence.m_pKeyFrames);
    // The extra tracks exist only in a quad; for an emitter those bytes of the union are not
    // tracks and must not be read.
    if (a.Node.Object.m_nType == NP_NODE_QUAD) {
        npPARTICLEQUAD& q = c->Quad;
        ReleaseKeys(&q.Alpha);
        for (auto& k : q.Vertex) ReleaseKeys(&k);
        for (auto& k : q.Color) ReleaseKeys(&k);
        for (auto& k : q.TexCoord) ReleaseKeys(&k);
    }
    // Last, because the key pointers released above are stored in this component.
    npParticleReleaseComponent(c);
}
}  // namespace

void npParticleReleaseEmitCycle(npPARTICLECOMPONENT* root)
{
    // Null is ignored. The work depends on the type stored in the node, so a quad passed here is
    // released in full too.
    if (root) ReleaseNode(root);
}

void npParticleReleaseQuad(npPARTICLECOMPONENT* quad)
{
    if (quad) ReleaseNode(quad);
}
