// The ".ccd" text: its growable arrays, the set and its editing operations,
// the reader, the writer and the parser (a scanner and a descent over the
// nine rules of the grammar; each completed definition calls its action).
// Sections: [arrays] [set] [editing] [reader and writer] [scanner] [parser]
#include "CharacterCollisionData.h"

#include "PxError.h"
#include "PxFile.h"
#include "PxFileServer.h"
#include "PxHeap.h"
#include "PxNumber.h"
#include "PxQuaternion.h"
#include "zt_harw/ZtScalar.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// ---- [arrays] ----------------------------------------------------------------

template <class T>
CVectorCCD<T>::CVectorCCD() : m_unit(32), m_memsize(32), m_size(0)
{
    // Raw storage for 32 elements: no constructor runs here, no destructor runs on release, and
    // growth copies bytes. An element type must therefore be one that can be copied with memcpy.
    m_buffer = static_cast<T*>(PxHeapAlloc(sizeof(T) * m_memsize));
}

template <class T>
CVectorCCD<T>::~CVectorCCD()
{
    PxHeapFree(m_buffer);
}

template <class T>
void CVectorCCD<T>::push_back(const T& element)
{
    // A full array grows by a fixed 32 elements, so the capacity goes 32, 64, 96. Growth moves the
    // block, and pointers or references to elements taken earlier no longer hold.
    if (m_size == m_memsize) {
        const PxUint32 grown = m_memsize + m_unit;
        T* block = static_cast<T*>(PxHeapAlloc(sizeof(T) * grown));
        std::memcpy(static_cast<void*>(block), m_buffer, sizeof(T) * m_size);
        PxHeapFree(m_buffer);
        m_buffer = block;
        m_memsize = grown;
    }
    m_buffer[m_size++] = element;
}

template <class T>
void CVectorCCD<T>::erase(PxUint32 i)
{
    if (i >= m_size) return;
    // The tail moves down one place and the order is kept: with 5 elements and i = 1, three move.
    // For the last element the count is zero. The capacity does not shrink.
    std::memmove(static_cast<void*>(m_buffer + i), m_buffer + i + 1, sizeof(T) * (m_size - i - 1));
    --m_size;
}

// The member bodies are in this source file, so other files can link only against the element
// types instantiated here.
template class CVectorCCD<SCCDSymbol>;
template class CVectorCCD<SCCDCollision>;

namespace {

void CopyName(char (&dst)[CCD_NAME_SIZE], const char* src)
{
    // The array reference fixes the size at compile time. A longer name is cut to CCD_NAME_SIZE -
    // 1 characters and the result is terminated in every case; src must not be null.
    std::snprintf(dst, CCD_NAME_SIZE, "%s", src);
}

}  // namespace

// ---- [set] -------------------------------------------------------------------

void CCharacterCollisionData::AddNodeSymbol(CVectorCCDSymbol& list)
{
    for (const SCCDSymbol& s : list) m_node.push_back(s);
}

void CCharacterCollisionData::AddShapeSymbol(CVectorCCDSymbol& list)
{
    for (const SCCDSymbol& s : list) m_shape.push_back(s);
}

void CCharacterCollisionData::AddCollision(CVectorCCDCollision& list)
{
    for (const SCCDCollision& c : list) m_collision.push_back(c);
    // A negative m_cur_coll means that no collision is selected, which is what the editing
    // functions test. Any collision present after the append moves the selection to the first one.
    if (!m_collision.empty()) m_cur_coll = 0;
}

// ---- [editing] ---------------------------------------------------------------

namespace {

// Index of the first symbol with the id, 0 when none has it; then one step.
PxUint32 StepSymbol(const CVectorCCDSymbol& list, PxUint32 id, PxSint32 cmd)
{
    const PxUint32 count = list.size();
    PxUint32 i = 0;
    for (PxUint32 k = 0; k < count; ++k) {
        if (list[k].id == id) {
            i = k;
            break;
        }
    }
    // Both directions wrap around. With ids 10, 20, 30, next from 30 gives index 0 and previous
    // from 10 gives index 2. The list must not be empty, or previous would wrap 0 - 1 to a huge
    // index; the callers check this.
    if (cmd == CCD_CMD_NEXT) return i + 1 >= count ? 0 : i + 1;
    if (cmd == CCD_CMD_PREV) return i == 0 ? count - 1 : i - 1;
    return i;
}

constexpr PxFloat32 kStep = 0.1f;
constexpr ZtAngle32 kHalfTurnStep = 256;   // half of the 512-unit step

}  // namespace

void CCharacterCollisionData::ChangeCurrentCollision(PxSint32 cmd)
{
    // A selection of 0 or more implies a non-empty list, so both wraps land on a valid index. A
    // command other than next or previous leaves the selection alone.
    if (m_cur_coll < 0) return;
    const PxSint32 count = PxSint32(m_collision.size());
    if (cmd == CCD_CMD_NEXT) m_cur_coll = m_cur_coll + 1 >= count ? 0 : m_cur_coll + 1;
    if (cmd == CCD_CMD_PREV) m_cur_coll = m_cur_coll == 0 ? count - 1 : m_cur_coll - 1;
}

void CCharacterCollisionData::ChangeCurrentCollisionNode(PxSint32 cmd)
{
    if (m_cur_coll < 0 || m_node.empty()) return;
    SCCDCollision& c = m_collision[PxUint32(m_cur_coll)];
    const SCCDSymbol& s = m_node[StepSymbol(m_node, c.collision.node, cmd)];
    // The id and the name change together: CCD_MakeText writes the name and CCD_MakeChunk writes
    // the id, so changing one alone would make the two outputs disagree.
    c.collision.node = s.id;
    CopyName(c.nodename, s.name);
}

void CCharacterCollisionData::ChangeCurrentCollisionShape(PxSint32 cmd)
{
    if (m_cur_coll < 0 || m_shape.empty()) return;
    SCCDCollision& c = m_collision[PxUint32(m_cur_coll)];
    const SCCDSymbol& s = m_shape[StepSymbol(m_shape, c.collision.shape, cmd)];
    // As with the node, both the id and the name have to follow the chosen symbol.
    c.collision.shape = s.id;
    CopyName(c.shapename, s.name);
}

void CCharacterCollisionData::ChangeCurrentCollisionOffset(PxSint32 cmd)
{
    if (m_cur_coll < 0) return;
    // The reference edits the stored collision in place. A step is 0.1 along one axis, and w is
    // not touched.
    PxVector& o = m_collision[PxUint32(m_cur_coll)].collision.offset;
    switch (cmd) {
    case CCD_CMD_PLUS_X: o.x += kStep; break;
    case CCD_CMD_PLUS_Y: o.y += kStep; break;
    case CCD_CMD_PLUS_Z: o.z += kStep; break;
    case CCD_CMD_MINUS_X: o.x -= kStep; break;
    case CCD_CMD_MINUS_Y: o.y -= kStep; break;
    case CCD_CMD_MINUS_Z: o.z -= kStep; break;
    default: break;
    }
}

void CCharacterCollisionData::ChangeCurrentCollisionRotation(PxSint32 cmd)
{
    if (m_cur_coll < 0 || cmd < CCD_CMD_PLUS_X || cmd > CCD_CMD_MINUS_Z) return;
    // This relies on the six commands being consecutive, plus x, y, z and then minus x, y, z.
    // Minus y is 4 past plus x, and 4 % 3 = 1 selects y.
    const PxSint32 axis = (cmd - CCD_CMD_PLUS_X) % 3;
    // A rotation quaternion holds the sine and cosine of half its angle, hence the half step.
    // Negating the sine alone turns the other way about the same axis.
    const PxFloat32 s = cmd <= CCD_CMD_PLUS_Z ? ZtSin(kHalfTurnStep) : -ZtSin(kHalfTurnStep);
    PxQuaternion q(0.0f, 0.0f, 0.0f, ZtCos(kHalfTurnStep));
    if (axis == 0) q.x = s;
    if (axis == 1) q.y = s;
    if (axis == 2) q.z = s;
    PxQuaternion& r = m_collision[PxUint32(m_cur_coll)].collision.rotation;
    PxQuaternion turned;
    PxQuaternionMul(turned, r, q);   // the step applied on the left: q x r
    r = turned;
    // Rounding in each product changes the length slightly. Normalizing after every step keeps
    // many small turns from adding up to a quaternion that also scales.
    PxQuaternionNormalize(r);
}

void CCharacterCollisionData::ChangeCurrentCollisionSetting(PxSint32 cmd)
{
    if (m_cur_coll < 0) return;
    SAPCharacterCollisionNode& c = m_collision[PxUint32(m_cur_coll)].collision;
    // A command moves one length by 0.1, and any other command leaves all three as they were.
    switch (cmd) {
    case CCD_CMD_VALUE1_PLUS: c.length1 += kStep; break;
    case CCD_CMD_VALUE1_MINUS: c.length1 -= kStep; break;
    case CCD_CMD_VALUE2_PLUS: c.length2 += kStep; break;
    case CCD_CMD_VALUE2_MINUS: c.length2 -= kStep; break;
    case CCD_CMD_VALUE3_PLUS: c.length3 += kStep; break;
    case CCD_CMD_VALUE3_MINUS: c.length3 -= kStep; break;
    default: break;
    }
}

void CCharacterCollisionData::CreateCollision()
{
    // A new collision refers to the first node and the first shape, so it cannot be made until
    // both lists have an entry.
    if (m_node.empty() || m_shape.empty()) return;
    // Zeroes the whole record, so length2 and length3 start at 0 while length1 is set to 2 below.
    SCCDCollision c{};
    CopyName(c.nodename, m_node[0].name);
    CopyName(c.shapename, m_shape[0].name);
    c.collision.node = m_node[0].id;
    c.collision.shape = m_shape[0].id;
    c.collision.offset = PxVector(0.0f, 0.0f, 0.0f, 1.0f);
    c.collision.rotation = PxQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
    c.collision.length1 = 2.0f;
    m_collision.push_back(c);
    m_cur_coll = PxSint32(m_collision.size()) - 1;
}

void CCharacterCollisionData::EraseCurrentCollision()
{
    if (m_cur_coll < 0) return;
    m_collision.erase(PxUint32(m_cur_coll));
    if (m_collision.empty()) {
        m_cur_coll = -1;
        return;
    }
    // The index still has its old value while the list is one shorter, and stepping back makes it
    // valid again. From three entries, erasing index 2 or index 0 selects 1 (the latter by
    // wrapping), and erasing index 1 selects 0.
    ChangeCurrentCollision(CCD_CMD_PREV);
}

PxUint32 CCharacterCollisionData::GetCurrentCollisionParameter(SAPCharacterCollisionNode* out) const
{
    // Without a selection the result is 0 and *out keeps its old contents, so callers have to test
    // the result.
    if (m_cur_coll < 0) return 0;
    *out = m_collision[PxUint32(m_cur_coll)].collision;
    return 1;
}

const char* CCharacterCollisionData::GetCurrentCollisionNodeName() const
{
    // The pointer leads into the array's own block. It stops being usable once the array grows,
    // and the text behind it changes on an edit or an erase.
    return m_cur_coll < 0 ? nullptr : m_collision[PxUint32(m_cur_coll)].nodename;
}

const char* CCharacterCollisionData::GetCurrentCollisionShapeName() const
{
    return m_cur_coll < 0 ? nullptr : m_collision[PxUint32(m_cur_coll)].shapename;
}

// ---- [reader and writer] -----------------------------------------------------

bool CCD_IsPlainFileName(const char* filename)
{
    if (!filename || !*filename) return false;
    const size_t n = std::strlen(filename);
    // The longest name accepted has CCD_NAME_SIZE - 1 characters, which leaves room for the
    // terminator.
    if (n >= CCD_NAME_SIZE) return false;
    if (std::strcmp(filename, ".") == 0 || std::strcmp(filename, "..") == 0) return false;
    // Separators, colons and plus signs are refused, so the name stays a single component under
    // the fixed read or write path: "a.ccd" passes, "sub/a.ccd" does not.
    return std::strpbrk(filename, "/\\:+") == nullptr;
}

CCharacterCollisionData* CreateCharacterCollisionData(const char* filename)
{
    // Every return hands over a set, an empty one when the name, the read or the name lookup
    // fails. The caller releases it with ReleaseCharacterCollisionData.
    auto* set = new CCharacterCollisionData;
    if (!CCD_IsPlainFileName(filename)) return set;
    PxFile file(c_ccd_file_read_path, filename);
    if (file.CheckError() || !file.ReadHeapSynch(nullptr, 0, 0) || file.CheckError()) return set;
    const char* text = static_cast<const char*>(file.GetBuffer());
    const size_t size = text ? file.GetSizeByte() : 0;
    // The parser appends to lists at file scope. Without this the definitions of an earlier file
    // would end up in the new set.
    CCD_ClearParser();
    switch (CCD_ParseText(text, size)) {
    case CCD_PARSE_OK: break;
    // CCD_Error ends in abort, so control does not run on into the next case.
    case CCD_PARSE_SYNTAX: CCD_Error("syntax error");
    case CCD_PARSE_UNRESOLVED: PX_TRAP(); return set;
    }
    // The set gets copies, which leaves the parser's lists free for the next file.
    set->AddNodeSymbol(cur_nodename);
    set->AddShapeSymbol(cur_shapename);
    set->AddCollision(cur_collision);
    return set;
}

void ReleaseCharacterCollisionData(CCharacterCollisionData* set)
{
    delete set;
}

namespace {

// Non-finite values would print as text that does not read back; the
// nearest finite value is written instead.
double Finite(PxFloat32 v)
{
    // An infinity would print through "%ff" as "inff", which the scanner takes for a name where a
    // number is due.
    return PxClampFinite(v, -FLT_MAX, FLT_MAX, 0.0f);
}

class TextWriter {
public:
    TextWriter() : m_work(static_cast<char*>(PxHeapAlloc(c_ccd_write_buffer_size))) {}
    ~TextWriter() { PxHeapFree(m_work); }
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    // Appends without the terminator, so the collected text is plain bytes and its size is the
    // length to write.
    void Put(const char* text) { m_text.insert(m_text.end(), text, text + std::strlen(text)); }
    // One record formatted through the work buffer, cut at 4095 characters.
    template <class... A>
    void Record(const char* fmt, A... args)
    {
        // A collision record fits easily as far as its numbers go: the largest float takes 47
        // characters with sign and six decimals, so eleven of them take 517.
        std::snprintf(m_work, c_ccd_write_buffer_size, fmt, args...);
        Put(m_work);
    }
    // Moves the text out, so this is the last call made on a writer.
    std::vector<char> Take() { return std::move(m_text); }

private:
    char*             m_work;
    std::vector<char> m_text;
};

}  // namespace

std::vector<char> CCD_MakeText(CCharacterCollisionData* set)
{
    TextWriter w;
    // The header and the three blocks have to come in this order, because Parser::File accepts no
    // other.
    w.Put("Character Collision Data 1.0\n\nNODE {\n");
    for (PxUint32 i = 0; i < set->GetNodeNameCnt(); ++i) {
        const SCCDSymbol* s = set->GetNodeName(i);
        // The id is printed as signed and survives the round trip: 0xFFFFFFFF is written as -1,
        // and the scanner's -1 converts back to 0xFFFFFFFF.
        w.Record("  NODE_NAME(%d %s)\n", PxSint32(s->id), s->name);
    }
    w.Put("}\n\nSHAPE {\n");
    for (PxUint32 i = 0; i < set->GetShapeNameCnt(); ++i) {
        const SCCDSymbol* s = set->GetShapeName(i);
        w.Record("  SHAPE_NAME(%d %s)\n", PxSint32(s->id), s->name);
    }
    w.Put("}\n\nDATA {\n");
    for (PxUint32 i = 0; i < set->GetCollisionCnt(); ++i) {
        const SCCDCollision* c = set->GetCollision(i);
        const SAPCharacterCollisionNode& n = c->collision;
        // "%f" gives six decimals and the second f is literal, so 0.1 becomes "0.100000f". The
        // decimals matter, since the scanner reads digits without a fraction as an integer. Only
        // names are written; reading finds the ids again through the two symbol blocks.
        w.Record("  COLLI_DEF(\n    %s\n    %s\n    PxVector(%ff %ff %ff %ff)\n    PxQuaternion(%ff %ff %ff %ff)\n"
                "    %ff\n    %ff\n    %ff\n  )\n",
                c->nodename, c->shapename, Finite(n.offset.x), Finite(n.offset.y), Finite(n.offset.z),
                Finite(n.offset.w), Finite(n.rotation.x), Finite(n.rotation.y), Finite(n.rotation.z),
                Finite(n.rotation.w), Finite(n.length1), Finite(n.length2), Finite(n.length3));
    }
    w.Put("}\n");
    return w.Take();
}

void WriteCharacterCollisionData(const char* filename, CCharacterCollisionData* set)
{
    const std::vector<char> text = CCD_MakeText(set);
    char* path = nullptr;
    FILE* f = nullptr;
    // The name is checked before a path is built from it. The path comes from the heap and is
    // freed on both the failure and the success route.
    if (CCD_IsPlainFileName(filename) && PxFileServerCreateDirectName(&path, c_ccd_file_write_path, filename) >= 0 &&
        path) {
        f = PxFileCreateRegular(path);   // a pipe in its place would hold the game thread
    }
    if (!f) {
        PxErrorPrint("file %s cannot open!", path ? path : (filename ? filename : "(null)"));
        if (path) PxHeapFree(path);
        return;
    }
    PxHeapFree(path);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

bool CCD_MakeChunk(CCharacterCollisionData* set, std::vector<PxUint8>* out)
{
    const PxUint32 count = set->GetCollisionCnt();
    // Too many collisions give false, and *out is left untouched.
    if (count > CCDB_NODE_MAX) return false;
    // Filling with zeros first also settles the bytes that no field covers, such as 20 to 31 of
    // each record.
    out->assign(CCDB_HEADER_SIZE + sizeof(SAPCharacterCollisionNode) * count, 0);
    auto put = [out](size_t at, PxUint32 v) {
        // Bytes go out lowest first whatever the host's order: 0x42444343 becomes 43 43 44 42,
        // which reads "CCDB".
        for (int k = 0; k < 4; ++k) (*out)[at + size_t(k)] = PxUint8(v >> (8 * k));
    };
    auto putf = [&put](size_t at, PxFloat32 f) {
        PxUint32 v;
        // Copies the bit pattern; a cast would convert the value to a whole number instead.
        std::memcpy(&v, &f, 4);
        put(at, v);
    };
    put(0, 0x42444343u);   // "CCDB"
    put(4, count);
    for (PxUint32 i = 0; i < count; ++i) {
        const SAPCharacterCollisionNode& n = set->GetCollision(i)->collision;
        // Records follow the header without gaps. The offsets below end at byte 64 of a record, so
        // the structure must not become smaller than that, and a change to its layout needs
        // matching changes here.
        const size_t at = CCDB_HEADER_SIZE + sizeof(SAPCharacterCollisionNode) * i;
        put(at + 0, n.node);
        put(at + 4, n.shape);
        putf(at + 8, n.length1);
        putf(at + 12, n.length2);
        putf(at + 16, n.length3);
        const PxFloat32 o[4] = {n.offset.x, n.offset.y, n.offset.z, n.offset.w};
        const PxFloat32 r[4] = {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w};
        for (int k = 0; k < 4; ++k) {
            putf(at + 32 + 4 * size_t(k), o[k]);
            putf(at + 48 + 4 * size_t(k), r[k]);
        }
    }
    return true;
}

// ---- [scanner] ---------------------------------------------------------------

CVectorCCDSymbol    cur_nodename;
CVectorCCDSymbol    cur_shapename;
// Entries hold names and zero ids until CCD_ParseText resolves them. The three lists and the name
// slots are shared state, so two parses must not run at the same time.
CVectorCCDCollision cur_collision;

namespace {

// ---- module state: the name slots and the pending vector and quaternion ----
char         s_symbol[2][CCD_NAME_SIZE];
// Two slots are enough because a collision needs its last two names. Starting from these values, a
// first name goes to slot 1 and a second to slot 0, leaving the first as previous and the second
// as current.
PxSint32     s_cur_symbol = 0;
PxSint32     s_prev_symbol = 1;
PxVector     s_offset(0.0f, 0.0f, 0.0f, 0.0f);
PxQuaternion s_rotation(0.0f, 0.0f, 0.0f, 1.0f);

constexpr char kHeader[] = "Character Collision Data 1.0";

// Refused matches no rule of the grammar, so returning it makes the parse fail as a syntax error.
enum class Tok {
    End, Header, Node, Shape, Data, NodeName, ShapeName, ColliDef, Vector, Quaternion,
    LBrace, RBrace, LParen, RParen, Real, Integer, Name, Refused,   // a name or number no field can hold
};

struct Keyword {
    const char* text;
    Tok         tok;
};
constexpr Keyword kKeywords[] = {
    {"NODE", Tok::Node},           {"SHAPE", Tok::Shape},           {"DATA", Tok::Data},
    {"NODE_NAME", Tok::NodeName},  {"SHAPE_NAME", Tok::ShapeName},  {"COLLI_DEF", Tok::ColliDef},
    {"PxVector", Tok::Vector},     {"PxQuaternion", Tok::Quaternion},
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

class Scanner {
public:
    Scanner(const char* text, size_t length) : m_p(text), m_end(text + length)
    {
        // The text ends at the first zero byte or at the given length, whichever comes first, so
        // it need not be terminated. The scanner keeps pointers into it, and it has to outlive the
        // parse.
        if (const void* nul = text ? std::memchr(text, 0, length) : nullptr) m_end = static_cast<const char*>(nul);
        if (!text) m_end = m_p;
    }

    Tok Next()
    {
        for (;;) {
            while (m_p < m_end && IsSpace(*m_p)) ++m_p;
            if (m_p >= m_end) return Tok::End;
            const size_t left = size_t(m_end - m_p);
            // Tested before words, because "Character" would otherwise be taken as a name.
            if (left >= sizeof kHeader - 1 && std::memcmp(m_p, kHeader, sizeof kHeader - 1) == 0) {
                m_p += sizeof kHeader - 1;
                return Tok::Header;
            }
            switch (*m_p) {
            case '{': ++m_p; return Tok::LBrace;
            case '}': ++m_p; return Tok::RBrace;
            case '(': ++m_p; return Tok::LParen;
            case ')': ++m_p; return Tok::RParen;
            default: break;
            }
            // A minus sign starts a number only when a digit follows; the length test keeps that
            // look-ahead inside the text. A lone minus is echoed and skipped.
            if (IsDigit(*m_p) || (*m_p == '-' && left > 1 && IsDigit(m_p[1]))) return Number();
            if (IsLetter(*m_p)) return Word();
            std::fputc(*m_p, stdout);   // no token starts here: echoed and skipped
            ++m_p;
        }
    }

    PxFloat32 m_real = 0.0f;
    PxSint32  m_integer = 0;

private:
    Tok Number()
    {
        const char* start = m_p;
        const char* q = m_p + (*m_p == '-' ? 1 : 0);
        while (q < m_end && IsDigit(*q)) ++q;
        // A fraction needs a digit after the point: "1.5f" is a real number, while "2" and "2."
        // are the integer 2, the stray point being skipped later.
        if (q + 1 < m_end && *q == '.' && IsDigit(q[1])) {
            ++q;
            while (q < m_end && IsDigit(*q)) ++q;
            // atof needs a terminator that the input may lack, so the digits are copied first. The
            // closing f is optional and stays out of the copy.
            const std::string text(start, q);
            const double value = std::atof(text.c_str());
            if (q < m_end && *q == 'f') ++q;
            m_p = q;
            // Past the float range it would be kept infinite: not a real number.
            if (!(std::fabs(value) <= double(FLT_MAX))) return Tok::Refused;
            m_real = PxFloat32(value);
            return Tok::Real;
        }
        // Saturated rather than left to atoi's undefined overflow, then cut
        // to 32 bits as the id field keeps it.
        const std::string text(start, q);
        m_integer = PxSint32(PxUint32(std::strtoll(text.c_str(), nullptr, 10)));
        m_p = q;
        return Tok::Integer;
    }

    Tok Word()
    {
        const char* start = m_p;
        while (m_p < m_end && (IsLetter(*m_p) || IsDigit(*m_p))) ++m_p;
        const size_t n = size_t(m_p - start);
        for (const Keyword& k : kKeywords) {
            // The length is compared as well, so a word counts as a keyword only as a whole:
            // "NODE_NAME" is not NODE, and "NODES" is an ordinary name.
            if (std::strlen(k.text) == n && std::memcmp(k.text, start, n) == 0) return k.tok;
        }
        if (n >= CCD_NAME_SIZE) return Tok::Refused;
        // Flipping before the copy puts the new name over the older of the two and keeps the one
        // just before it. Refused words and keywords return earlier and leave the slots alone.
        FlipCurSymbol();
        std::memcpy(s_symbol[s_cur_symbol], start, n);
        s_symbol[s_cur_symbol][n] = '\0';
        return Tok::Name;
    }

    const char* m_p;
    const char* m_end;
};

// ---- [parser] ----------------------------------------------------------------

class Parser {
public:
    // Reads the first token at once. From here on m_tok is the next token not yet consumed, and
    // every rule starts and ends in that state.
    Parser(const char* text, size_t length) : m_scan(text, length) { Advance(); }

    bool File()
    {
        if (!Expect(Tok::Header)) return false;
        if (!Block(Tok::Node, Tok::NodeName, &Parser::SymbolDef)) return false;
        if (!Block(Tok::Shape, Tok::ShapeName, &Parser::SymbolDef)) return false;
        if (!Block(Tok::Data, Tok::ColliDef, &Parser::CollisionDef)) return false;
        // All three blocks are required, though each may be empty, and no token may follow the
        // last one.
        return m_tok == Tok::End;
    }

private:
    void Advance() { m_tok = m_scan.Next(); }
    bool Expect(Tok t)
    {
        // A mismatch consumes nothing.
        if (m_tok != t) return false;
        Advance();
        return true;
    }
    bool Real(PxFloat32* out)
    {
        if (m_tok != Tok::Real) return false;
        *out = m_scan.m_real;
        Advance();
        return true;
    }

    bool Block(Tok keyword, Tok item, bool (Parser::*def)(Tok))
    {
        if (!Expect(keyword) || !Expect(Tok::LBrace)) return false;
        // Definitions repeat while their keyword comes up. Anything else ends the loop and must be
        // the closing brace, so an empty block passes and a foreign definition fails.
        while (m_tok == item) {
            if (!(this->*def)(item)) return false;
        }
        return Expect(Tok::RBrace);
    }

    bool SymbolDef(Tok item)
    {
        // Block has already matched the keyword, so it is just stepped over.
        Advance();
        if (!Expect(Tok::LParen) || m_tok != Tok::Integer) return false;
        // Saved before Advance, which may scan another integer into the same member.
        const PxSint32 id = m_scan.m_integer;
        Advance();
        if (!Expect(Tok::Name) || !Expect(Tok::RParen)) return false;
        // Expect has by now scanned one token past the parenthesis. In valid text that is a
        // keyword or a brace, neither of which flips the slots, so the current slot still holds
        // this name.
        if (item == Tok::NodeName) CCD_AddNodeName(PxUint32(id), s_symbol[s_cur_symbol]);
        else CCD_AddShapeName(PxUint32(id), s_symbol[s_cur_symbol]);
        return true;
    }

    bool Four(Tok keyword, PxFloat32 (&v)[4])
    {
        if (!Expect(keyword) || !Expect(Tok::LParen)) return false;
        for (PxFloat32& f : v) {
            if (!Real(&f)) return false;
        }
        return Expect(Tok::RParen);
    }

    bool CollisionDef(Tok)
    {
        Advance();
        if (!Expect(Tok::LParen) || !Expect(Tok::Name) || !Expect(Tok::Name)) return false;
        PxFloat32 v[4];
        if (!Four(Tok::Vector, v)) return false;
        // Stored before the next call to Four, which reuses v for the quaternion.
        s_offset = PxVector(v[0], v[1], v[2], v[3]);
        if (!Four(Tok::Quaternion, v)) return false;
        s_rotation = PxQuaternion(v[0], v[1], v[2], v[3]);
        PxFloat32 a, b, c;
        if (!Real(&a) || !Real(&b) || !Real(&c) || !Expect(Tok::RParen)) return false;
        // The node name came first and is now in the previous slot, the shape name in the current
        // one. Keywords and numbers read since then did not flip them.
        CCD_AddCollision(s_symbol[s_prev_symbol], s_symbol[s_cur_symbol], &s_offset, &s_rotation, a, b, c);
        return true;
    }

    Scanner m_scan;
    Tok     m_tok = Tok::End;
};

const SCCDSymbol* FindSymbol(const CVectorCCDSymbol& list, const char* name)
{
    for (PxUint32 i = 0; i < list.size(); ++i) {
        // With duplicate names the first definition wins. The pointer leads into the list and
        // holds only while the list is not changed.
        if (std::strcmp(list[i].name, name) == 0) return &list[i];
    }
    return nullptr;
}

}  // namespace

void FlipCurSymbol()
{
    // The old index has to be saved before the XOR switches it between 0 and 1.
    s_prev_symbol = s_cur_symbol;
    s_cur_symbol ^= 1;
}

void CCD_ClearParser()
{
    // The name slots are not reset: a definition has to scan its own names before it reads them.
    cur_nodename.clear();
    cur_shapename.clear();
    cur_collision.clear();
}

void CCD_AddNodeName(PxUint32 id, const char* name)
{
    SCCDSymbol s{};
    s.id = id;
    CopyName(s.name, name);
    cur_nodename.push_back(s);
}

void CCD_AddShapeName(PxUint32 id, const char* name)
{
    SCCDSymbol s{};
    s.id = id;
    CopyName(s.name, name);
    cur_shapename.push_back(s);
}

void CCD_AddCollision(const char* nodename, const char* shapename, PxVector* offset, PxQuaternion* rotation,
                      float value1, float value2, float value3)
{
    SCCDCollision c{};
    CopyName(c.nodename, nodename);
    CopyName(c.shapename, shapename);
    // Offset and rotation are copied, because the parser reuses the same two variables for the
    // next collision.
    c.collision.offset = *offset;
    c.collision.rotation = *rotation;
    c.collision.length1 = value1;
    c.collision.length2 = value2;
    c.collision.length3 = value3;
    cur_collision.push_back(c);
}

void CCD_Error(const char* message)
{
    PxPrint("%s\n", message);
    PX_TRAP();
    // Does not return, which callers rely on after a syntax error.
    std::abort();
}

CCDParseStatus CCD_ParseText(const char* text, size_t length)
{
    // The lists are not cleared here, so definitions add to what is already there unless
    // CCD_ClearParser ran first.
    Parser parser(text, length);
    if (!parser.File()) return CCD_PARSE_SYNTAX;
    // Names are resolved to ids once the whole text has parsed. The first unknown name stops the
    // loop with the lists still filled and later ids still 0, so the lists are meant for use only
    // after CCD_PARSE_OK.
    for (SCCDCollision& c : cur_collision) {
        const SCCDSymbol* node = FindSymbol(cur_nodename, c.nodename);
        if (!node) {
            PxErrorPrint("node %s not found!", c.nodename);
            return CCD_PARSE_UNRESOLVED;
        }
        c.collision.node = node->id;
        const SCCDSymbol* shape = FindSymbol(cur_shapename, c.shapename);
        if (!shape) {
            PxErrorPrint("shape %s not found!", c.shapename);
            return CCD_PARSE_UNRESOLVED;
        }
        c.collision.shape = shape->id;
    }
    return CCD_PARSE_OK;
}

PxUint32 CCD_Parse(const char* text)
{
    // A null text counts as empty. It lacks the header, so it ends in the syntax error and the
    // abort; a result of 0 means an unresolved name.
    switch (CCD_ParseText(text, text ? std::strlen(text) : 0)) {
    case CCD_PARSE_OK: return 1;
    case CCD_PARSE_SYNTAX: CCD_Error("syntax error");
    case CCD_PARSE_UNRESOLVED: break;
    }
    return 0;
}
