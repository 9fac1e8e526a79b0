// The character-collision editor's working format: the ".ccd" text of node
// names, shape names and collision entries (each carrying the run-time
// record unchanged), the set the reader fills and the writer writes out, and
// the editing operations on the set's current entry. The game itself reads
// character collision from bank chunks, never from these files.
//
// Text: "Character Collision Data 1.0", then the blocks
//   NODE { NODE_NAME(id name) ... }  SHAPE { SHAPE_NAME(id name) ... }
//   DATA { COLLI_DEF(node shape PxVector(x y z w) PxQuaternion(x y z w) v1 v2 v3) ... }
// where every number of a vector, quaternion or value is a real number
// ("-"? digits "." digits "f"?) and every id an integer.
// Sections: [records] [set] [reader and writer] [parser]
#pragma once
#include "PxTypes.h"
#include "collision/collision_chara.h"

#include <cstddef>
#include <vector>

// ---- [records] ---------------------------------------------------------------
constexpr PxUint32 CCD_NAME_SIZE = 256;   // names hold at most 255 characters

struct SCCDSymbol {
    PxUint32 id;
    char     name[CCD_NAME_SIZE];
};

struct SCCDCollision {
    char                      nodename[CCD_NAME_SIZE];
    char                      shapename[CCD_NAME_SIZE];
    SAPCharacterCollisionNode collision;   // node and shape resolved from the names
};

// A growable array on the framework heap: grows by m_unit elements when full,
// erase moves the tail down, clear keeps the block.
template <class T>
class CVectorCCD {
public:
    CVectorCCD();
    ~CVectorCCD();
    CVectorCCD(const CVectorCCD&) = delete;
    CVectorCCD& operator=(const CVectorCCD&) = delete;

    void push_back(const T& element);
    void erase(PxUint32 i);   // nothing for i not below the count
    void clear() { m_size = 0; }
    T* begin() { return m_buffer; }
    T* end() { return m_buffer + m_size; }
    PxUint32 size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](PxUint32 i) { return m_buffer[i]; }
    const T& operator[](PxUint32 i) const { return m_buffer[i]; }

    PxUint32 m_unit;      // growth step, 32
    PxUint32 m_memsize;   // capacity
    PxUint32 m_size;
    T*       m_buffer;
};
using CVectorCCDSymbol = CVectorCCD<SCCDSymbol>;
using CVectorCCDCollision = CVectorCCD<SCCDCollision>;

// Command codes shared by the editing operations and the editor's items.
enum : PxSint32 {
    CCD_CMD_NEXT = 0,
    CCD_CMD_PREV = 1,
    CCD_CMD_PLUS_X = 2,    // offset + 0.1, or + 512 angle units about the axis
    CCD_CMD_PLUS_Y = 3,
    CCD_CMD_PLUS_Z = 4,
    CCD_CMD_MINUS_X = 5,   // offset - 0.1, or - 512 units
    CCD_CMD_MINUS_Y = 6,
    CCD_CMD_MINUS_Z = 7,
    CCD_CMD_VALUE1_PLUS = 8,
    CCD_CMD_VALUE1_MINUS = 9,
    CCD_CMD_VALUE2_PLUS = 10,
    CCD_CMD_VALUE2_MINUS = 11,
    CCD_CMD_VALUE3_PLUS = 12,
    CCD_CMD_VALUE3_MINUS = 13,
    CCD_CMD_FRAME_NEXT = 14,
    CCD_CMD_FRAME_KEEP = 15,
    CCD_CMD_FRAME_PREV = 16,
    CCD_CMD_NULL_POSE = 17,
    CCD_CMD_STATE_NEXT = 18,
    CCD_CMD_STATE_PREV = 19,
};

// ---- [set] -------------------------------------------------------------------
class CCharacterCollisionData {
public:
    CCharacterCollisionData() = default;

    void AddNodeSymbol(CVectorCCDSymbol& list);
    void AddShapeSymbol(CVectorCCDSymbol& list);
    void AddCollision(CVectorCCDCollision& list);   // entry 0 current once there is one

    // Indexes are not checked: callers stay below the counts.
    PxUint32 GetNodeNameCnt() const { return m_node.size(); }
    SCCDSymbol* GetNodeName(PxUint32 idx) { return &m_node[idx]; }
    PxUint32 GetShapeNameCnt() const { return m_shape.size(); }
    SCCDSymbol* GetShapeName(PxUint32 idx) { return &m_shape[idx]; }
    PxUint32 GetCollisionCnt() const { return m_collision.size(); }
    SCCDCollision* GetCollision(PxUint32 idx) { return &m_collision[idx]; }
    PxSint32 GetCurrentCollisionIdx() const { return m_cur_coll; }

    // Editing the current entry; each does nothing without one, except
    // CreateCollision, which needs a node symbol and a shape symbol.
    void ChangeCurrentCollision(PxSint32 cmd);          // next / previous, wrapping
    void ChangeCurrentCollisionNode(PxSint32 cmd);      // next / previous node symbol
    void ChangeCurrentCollisionShape(PxSint32 cmd);     // next / previous shape symbol
    void ChangeCurrentCollisionOffset(PxSint32 cmd);    // 2..7
    void ChangeCurrentCollisionRotation(PxSint32 cmd);  // 2..7, 512 units a step
    void ChangeCurrentCollisionSetting(PxSint32 cmd);   // 8..13
    void CreateCollision();
    void EraseCurrentCollision();
    PxUint32 GetCurrentCollisionParameter(SAPCharacterCollisionNode* out) const;   // 1 when copied
    const char* GetCurrentCollisionNodeName() const;    // null without a current entry
    const char* GetCurrentCollisionShapeName() const;

    CVectorCCDSymbol    m_node;    // file order
    CVectorCCDSymbol    m_shape;   // file order
    CVectorCCDCollision m_collision;
    PxSint32            m_cur_coll = -1;   // -1: none
};

// ---- [reader and writer] -----------------------------------------------------
// The reader looks in "fsys+ccd/", the writer writes there too, so the
// editor's files stay in the program's own data tree.
inline constexpr const char* c_ccd_file_read_path = "fsys+ccd/";
inline constexpr const char* c_ccd_file_write_path = "fsys+ccd/";
constexpr PxUint32 c_ccd_write_buffer_size = 4096;

// A plain file name: no directory part, no "." or "..", at most 255
// characters. Names that fail it are neither read nor written.
bool CCD_IsPlainFileName(const char* filename);

// Never null; an empty set when the file is missing, unreadable or its name
// is not plain. A syntax error or an unknown name stops the program.
CCharacterCollisionData* CreateCharacterCollisionData(const char* filename);
void ReleaseCharacterCollisionData(CCharacterCollisionData* set);   // null does nothing
// Writes the set's text; "file %s cannot open!\n" when it cannot. The set is
// not changed.
void WriteCharacterCollisionData(const char* filename, CCharacterCollisionData* set);
// The text the writer writes for set.
std::vector<char> CCD_MakeText(CCharacterCollisionData* set);

// The set's records as a "CCDB" chunk payload (tag, count, two reserved
// words, one 64-byte record an entry), at most 256 entries; false when there
// are more.
bool CCD_MakeChunk(CCharacterCollisionData* set, std::vector<PxUint8>* out);

// ---- [parser] ----------------------------------------------------------------
enum CCDParseStatus : PxUint32 {
    CCD_PARSE_OK = 0,
    CCD_PARSE_SYNTAX = 1,       // nothing printed: the caller reports it
    CCD_PARSE_UNRESOLVED = 2,   // "node %s not found!\n" or "shape %s not found!\n" printed
};

// The parse lists, reused by every read.
extern CVectorCCDSymbol    cur_nodename;
extern CVectorCCDSymbol    cur_shapename;
extern CVectorCCDCollision cur_collision;

void CCD_ClearParser();
// Parses the text (up to its NUL) into the parse lists: 1 on success, 0 when a
// name cannot be resolved; a syntax error stops the program.
PxUint32 CCD_Parse(const char* text);
// The same over length bytes (the text ends at the first zero byte), giving
// the outcome instead of stopping: for the reader and for fuzzing.
CCDParseStatus CCD_ParseText(const char* text, size_t length);
void CCD_AddNodeName(PxUint32 id, const char* name);
void CCD_AddShapeName(PxUint32 id, const char* name);
void CCD_AddCollision(const char* nodename, const char* shapename, PxVector* offset, PxQuaternion* rotation,
                      float value1, float value2, float value3);
[[noreturn]] void CCD_Error(const char* message);   // prints the message and stops
void FlipCurSymbol();
