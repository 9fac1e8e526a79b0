// Sprite scenes ("SCNE" blocks) and crop tables ("TEXC" blocks) as native
// object trees, and the key-frame tracks with their evaluation. A load copies
// everything it keeps out of the block, so the caller may free the block as
// soon as the load returns; every count is checked against the bytes left
// before anything is allocated.
// Sections: [base classes] [key frames] [scene tree] [crop table]
#pragma once
#include "ptl_fileio.h"
#include "ptl_utils.h"

#include <cstddef>
#include <memory>

namespace Pictrel {

class CTexCrops;
class CPatternList;

// ---- [base classes] --------------------------------------------------------------

class CPTData {
public:
    CPTData() = default;
    virtual ~CPTData() = default;
    CPTData(const CPTData&) = delete;
    CPTData& operator=(const CPTData&) = delete;
    // The base reads nothing and succeeds.
    virtual PtBool ReadFromBlock(CCustomDataBlock* block);
};

class CPTDataList : public CPTData {
public:
    PtInt GetCount() const { return m_count; }
    // Free, then count elements (objects default-constructed, records zeroed).
    virtual void Initialize(PtInt count);
    // Releases the elements; the count becomes 0 with them.
    virtual void Free();

protected:
    PtInt m_count = 0;
};

// ---- [key frames] ----------------------------------------------------------------

enum TCOMPTYPE : PtInt {
    PT_COMP_INVALID = 0,
    PT_COMP_LINEAR = 1,
    PT_COMP_CONSTANT = 2,
    PT_COMP_HERMITE = 3,
};

// The type of a key governs the segment from it to the next key.
struct TKEYINFO {
    TCOMPTYPE comptype;   // as stored; unknown types skip their segment
    PtInt     frame;
    PtFloat   hermite[2];  // outgoing and incoming slope, per frame
};
struct TKEYFRAMEF {
    PtFloat  value;
    TKEYINFO info;
};
struct TKEYFRAMEI {
    PtInt    value;
    TKEYINFO info;
};
struct TKEYFRAMEC {
    TCOLOR   value;
    TKEYINFO info;
};

struct TCROPDATA {
    PtFloat u1, v1, u2, v2;   // one corner and the opposite one
};

class CKeyFrameBase : public CPTDataList {
public:
    void   SetLoopEnabled(PtBool loop) { m_loop = loop; }
    PtBool IsLoop() const { return m_loop; }

protected:
    PtBool m_loop = false;
};

// The value at a (fractional) frame: false, result untouched, without keys.
// A looped track wraps frames past its last key into first..last key.
class CKeyFrameFloat : public CKeyFrameBase {
public:
    PtBool      ReadFromBlock(CCustomDataBlock* block) override;
    void        Initialize(PtInt count) override;
    void        Free() override;
    TKEYFRAMEF* GetKeyFrame(PtInt i) const;   // null outside 0..count-1
    PtBool      CalcFrame(PtFloat* result, PtFloat nowframe) const;

private:
    std::unique_ptr<TKEYFRAMEF[]> m_data;
};

class CKeyFrameInt : public CKeyFrameBase {
public:
    PtBool      ReadFromBlock(CCustomDataBlock* block) override;
    void        Initialize(PtInt count) override;
    void        Free() override;
    TKEYFRAMEI* GetKeyFrame(PtInt i) const;
    PtBool      CalcFrame(PtInt* result, PtFloat nowframe) const;   // interpolated, cut toward zero
    // Pattern track: each key's value is a position in pat. Sets *texno to the
    // picture's position in list and *result to its crop (blended between
    // keys for linear and Hermite segments). False without keys, crop table
    // or pattern list, or when the last key's pattern does not exist.
    PtBool CalcCrop(TCROPDATA* result, PtInt* texno, const CTexCrops* list, const CPatternList* pat,
                    PtFloat nowframe) const;

private:
    std::unique_ptr<TKEYFRAMEI[]> m_data;
};

// Colour tracks blend linear segments per channel; Hermite segments are skipped.
class CKeyFrameColor : public CKeyFrameBase {
public:
    PtBool      ReadFromBlock(CCustomDataBlock* block) override;
    void        Initialize(PtInt count) override;
    void        Free() override;
    TKEYFRAMEC* GetKeyFrame(PtInt i) const;
    PtBool      CalcFrame(TCOLOR* result, PtFloat nowframe) const;

private:
    std::unique_ptr<TKEYFRAMEC[]> m_data;
};

// ---- [scene tree] ----------------------------------------------------------------

enum TCASTTYPE : PtInt {
    PT_CAST_INVALID = 0,
    PT_CAST_NULL = 1,
    PT_CAST_IMAGE = 2,
    PT_CAST_TEXT = 3,
};

// Cast flags (bits of TCASTDATA::attr).
enum : PtInt {
    PT_CASTATTR_TRANS_RELATIVE = 0x01,   // translation relative to the parent
    PT_CASTATTR_INHERIT_ROTATE = 0x02,
    PT_CASTATTR_INHERIT_SCALE = 0x04,
    PT_CASTATTR_INHERIT_COLOR = 0x08,    // material multiplied by the inherited colour
    PT_CASTATTR_INHERIT_VISIBLE = 0x10,
};

struct TCASTDATA {
    PtInt   castid;        // also the id of the motion that animates the cast
    TPOINTF trans;
    TPOINTF scale;
    PtFloat rotate;        // degrees
    TPOINTF pivot;         // the point of the face at the cast's origin
    PtInt   attr;          // cast flags
    PtInt   user[3];
    PtInt   matrixindex;   // links the cast to its face
    PtInt   parent, child, next, prev;   // cast positions; negative = none
};

struct TFACEDATA {
    TCASTTYPE casttype;
    PtBool    active;        // an inactive image face gets no corners
    TPOINTI   size;          // width, height in pixels
    PtInt     texindex;      // initial position in the crop table
    PtInt     cropindex;     // initial crop position in that list
    PtInt     attr;          // bits 0-7 blend type, bit 10 flip H, bit 11 flip V
    TCOLOR    material;
    TCOLOR    vertexcol[4];
    PtInt     matrixindex;
    char*     text;          // owned by the face, or null
    char*     font;          // owned by the face, or null
};

inline PtInt GetAttrBlentType(PtInt attr) { return attr & 0xFF; }
inline PtInt GetAttrFlipH(PtInt attr) { return (attr >> 10) & 1; }
inline PtInt GetAttrFlipV(PtInt attr) { return (attr >> 11) & 1; }

// A picture id and a crop id of the crop table.
struct TPATTERN {
    PtInt texindex;
    PtInt cropindex;
};

class CPatternList : public CPTDataList {
public:
    PtBool    ReadFromBlock(CCustomDataBlock* block) override;
    void      Initialize(PtInt count) override;
    void      Free() override;
    TPATTERN* GetPattern(PtInt i) const;   // null outside 0..count-1

private:
    std::unique_ptr<TPATTERN[]> m_data;
};

class CCast : public CPTData {
public:
    CCast() : m_data{} {}
    PtBool ReadFromBlock(CCustomDataBlock* block) override;

    TCASTDATA m_data;
};

class CFace : public CPTData {
public:
    CFace() : m_data{} {}
    ~CFace() override;
    PtBool ReadFromBlock(CCustomDataBlock* block) override;
    // The setters replace the face's own copy; null releases it.
    void        SetFontText(const char* text);
    const char* GetFontText() const { return m_data.text; }
    void        SetFontName(const char* name);
    const char* GetFontName() const { return m_data.font; }

    TFACEDATA    m_data;
    CPatternList m_pat;
};

class CCastList : public CPTDataList {
public:
    PtBool ReadFromBlock(CCustomDataBlock* block) override;
    void   Initialize(PtInt count) override;
    void   Free() override;
    CCast* GetCast(PtInt i) const;                      // null outside 0..count-1
    PtInt  GetCastIDFromMatrixIndex(PtInt v) const;     // first cast whose cast id is v, -1 none

private:
    std::unique_ptr<CCast[]> m_data;
};

class CFaceList : public CPTDataList {
public:
    PtBool ReadFromBlock(CCustomDataBlock* block) override;
    void   Initialize(PtInt count) override;
    void   Free() override;
    CFace* GetFace(PtInt i) const;                      // null outside 0..count-1
    PtInt  GetFaceIDFromMatrixIndex(PtInt v) const;     // first face whose matrixindex is v, -1 none

private:
    std::unique_ptr<CFace[]> m_data;
};

class CFamily : public CPTData {
public:
    PtBool     ReadFromBlock(CCustomDataBlock* block) override;   // casts, then faces
    CFaceList* GetFaceList() { return &m_face; }
    CCastList* GetCastList() { return &m_cast; }
    const CFaceList* GetFaceList() const { return &m_face; }
    const CCastList* GetCastList() const { return &m_cast; }

private:
    CFaceList m_face;
    CCastList m_cast;
};

// One motion per cast of a bank: the fifteen tracks of a cast.
class CMotion : public CPTData {
public:
    PtBool ReadFromBlock(CCustomDataBlock* block) override;
    void   SetMotionID(PtInt id) { m_motionid = id; }
    PtInt  GetMotionID() const { return m_motionid; }

    CKeyFrameFloat m_trans_x, m_trans_y, m_rotate, m_scale_x, m_scale_y;
    CKeyFrameColor m_material;
    CKeyFrameInt   m_hide, m_pattern;
    CKeyFrameColor m_vertex[4];
    CKeyFrameInt   m_user[3];
    PtInt          m_motionid = 0;
};

class CAnimBank : public CPTDataList {
public:
    static constexpr PtInt kDefaultEndFrame = 300;   // stands for a stored 0

    PtBool   ReadFromBlock(CCustomDataBlock* block) override;
    void     Initialize(PtInt count) override;
    void     Free() override;
    PtInt    GetEndFrame() const { return m_endframe != 0 ? m_endframe : kDefaultEndFrame; }
    void     SetEndFrame(PtInt frame) { m_endframe = frame; }
    CMotion* GetMotion(PtInt i) const;            // null outside 0..count-1
    CMotion* GetMotionFromID(PtInt id) const;     // the first with that id, null none

private:
    PtInt                      m_endframe = 0;
    std::unique_ptr<CMotion[]> m_data;
};

class CScene : public CPTData {
public:
    CScene() = default;
    // Loads through LoadFromPointer; an invalid block leaves the scene empty.
    CScene(const void* block, size_t bytes);
    ~CScene() override { Free(); }

    // block: a "DBLK" block of type "SCNE" in the bytes the caller holds.
    PtBool LoadFromPointer(const void* block, size_t bytes);
    PtBool ReadFromBlock(CCustomDataBlock* block) override;
    void   Initialize(PtInt count);   // families and anim banks
    void   InitializeFamily(PtInt count);
    void   InitializeAnimBank(PtInt count);
    void   Free();
    void   FreeFamily();
    void   FreeAnimBank();
    // Null outside 0..count-1.
    CFamily*   GetFamily(PtInt i) const;
    CAnimBank* GetAnimBank(PtInt i) const;
    PtInt      GetFamilyCount() const { return m_family_count; }
    PtInt      GetAnimBankCount() const { return m_anim_count; }

private:
    PtInt                        m_family_count = 0;
    std::unique_ptr<CFamily[]>   m_family;
    PtInt                        m_anim_count = 0;
    std::unique_ptr<CAnimBank[]> m_animbank;
};

// ---- [crop table] ----------------------------------------------------------------

struct TCROPINFO {
    PtInt     cropid;
    TCROPDATA crop;
};

// Four zeros: returned wherever a crop is asked for and not found.
extern const TCROPDATA s_DummyCrop;

// The crops of one picture.
class CCropList : public CPTDataList {
public:
    ~CCropList() override;
    PtBool ReadFromBlock(CCustomDataBlock* block) override;
    void   Initialize(PtInt count) override;
    void   Free() override;   // crops and texture name

    TCROPINFO*       GetCropInfo(PtInt number) const;   // null outside the range
    const TCROPDATA* GetCrop(PtInt number) const;       // never null
    const TCROPDATA* GetCropFromID(PtInt id) const;     // never null
    void             SetTextureName(const char* name);  // own copy; null releases it
    const char*      GetTextureName() const { return m_texname; }
    void             SetPictureID(PtInt id) { m_id = id; }
    PtInt            GetPictureID() const { return m_id; }

private:
    PtInt                        m_id = -1;
    PtPChar                      m_texname = nullptr;
    std::unique_ptr<TCROPINFO[]> m_data;
};

// One crop list per picture; a texture number is a position in this table.
class CTexCrops : public CPTDataList {
public:
    CTexCrops() = default;
    CTexCrops(const void* block, size_t bytes);
    ~CTexCrops() override { Free(); }

    // block: a "DBLK" block of type "TEXC" in the bytes the caller holds.
    PtBool     LoadFromPointer(const void* block, size_t bytes);
    PtBool     ReadFromBlock(CCustomDataBlock* block) override;
    void       Initialize(PtInt count) override;
    void       Free() override;
    CCropList* GetCropList(PtInt number) const;      // null outside the range
    PtInt      GetTextureID(PtInt id) const;         // first list with picture id `id`, -1 none
    CCropList* GetCropListFromID(PtInt id) const;    // null when GetTextureID is -1

private:
    std::unique_ptr<CCropList[]> m_data;
};

}  // namespace Pictrel
