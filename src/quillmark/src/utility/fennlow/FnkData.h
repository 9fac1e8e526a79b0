// Effect data ("FBDA") and resource packs ("FBRS"): their records as laid out
// in the files, the routines that check and relocate an image in place, and
// the data instance through which a running effect reads one effect data and
// the resources of its packs.
//
// Pointer fields are 32-bit offsets in the file (from the chunk's first byte),
// listed by the image's POF0 list. Relocation turns them into offsets from the
// field itself (QmChunkPtr, QmChunk.h), so no address is ever stored in a
// 32-bit field; the records are read in place through those accessors. An
// image is bounds-checked as a whole (counts, offsets, record sizes, strings,
// parameter words) before any of it is handed out; a bad image is left as it
// was and refused.
#pragma once
#include "QmChunk.h"
#include "QmkBase.h"

class QmkEssenceBase;
class QmkEssenceServer;

constexpr QmUint32 FNK_DATA_VERSION = 0x77831B46;  // 2005080902: version 20050809, revision 2
constexpr QmUint32 FNK_TAG_FBDA = QMK_TAG('F', 'B', 'D', 'A');
constexpr QmUint32 FNK_TAG_FBRS = QMK_TAG('F', 'B', 'R', 'S');

// Tagged base of the effect engine's objects.
class _fnkBase : public QmkBase {};

// Frees a runtime-heap block; null is quietly ignored (the heap logs it).
void _fnkHeapFree(void* p);

// ---- records of the effect data --------------------------------------------------

struct _fndSimpleNotice {
    QmFloat32 Time;
    QmSint32  Param0, Param1;
};
static_assert(sizeof(_fndSimpleNotice) == 12);

struct _fndTrunkControl {
    QmUint32  Version;   // not read
    QmUint32  Flags;     // FND_TRUNK_*
    QmSint32  Id;
    QmFloat32 ClipRange;
    QmFloat32 ClipZRange;   // compared with the squared camera distance
    QmFloat32 StartTime;
    QmFloat32 EndTime;      // negative: no end
    QmUint32  SimpleNoticeNum;
    QmChunkPtr<QmChunkPtr<_fndSimpleNotice>> ppSimpleNotice;  // ascending times
};
static_assert(sizeof(_fndTrunkControl) == 36 && offsetof(_fndTrunkControl, ppSimpleNotice) == 32);

enum : QmUint32 {
    FND_TRUNK_XYCLIP_STOP = 0x01,
    FND_TRUNK_XYCLIP_TEST = 0x02,
    FND_TRUNK_ZCLIP_STOP  = 0x08,
    FND_TRUNK_ZCLIP_TEST  = 0x10,
    FND_TRUNK_MOM_DEBUG   = 0x20,
    FND_TRUNK_NO_RUN_COUNTER = 0x80,
};

struct _fndBranchChain {
    QmUint32 Flags;      // 0x01 restart a running target, 0x02 hand over the chain matrix
    QmUint32 CoordType;  // 0: position only
    QmUint32 Index;      // target branch index
};
static_assert(sizeof(_fndBranchChain) == 12);

struct _fndBranchControl {
    QmUint32  Flags;  // FND_BRANCH_*
    QmSint32  Id;
    QmFloat32 ClipRange;
    QmFloat32 ClipZRange;
    QmFloat32 StartTime;
    QmFloat32 EndTime;
    QmUint32  CoordTarget;   // 0 none, 2 another branch's first leaf, else the trunk's renderable
    QmUint32  CoordBranchNo;
    QmSint32  CoordNode;     // -1 none
    QmChunkPtr<char> CoordNodeName;  // null: CoordNode
    QmUint32  CoordType;     // 0 position only
    QmSint32  MessageParam0, MessageParam1;
    QmUint32  ChainNum;
    QmChunkPtr<QmChunkPtr<_fndBranchChain>> ppChain;
    QmSint32  SortGroup;
    QmSint32  LoopNum;       // negative forever, 0 or 1 once, n n times
};
static_assert(sizeof(_fndBranchControl) == 68 && offsetof(_fndBranchControl, CoordNodeName) == 36 &&
              offsetof(_fndBranchControl, ppChain) == 56);

enum : QmUint32 {
    FND_BRANCH_CREATE_AT_START = 0x01,
    FND_BRANCH_NO_MASTER       = 0x02,
    FND_BRANCH_DEFAULT_FOG     = 0x04,
    FND_BRANCH_XYCLIP_EXEC     = 0x08,
    FND_BRANCH_XYCLIP_DRAW     = 0x10,
    FND_BRANCH_MESSAGE         = 0x20,
    FND_BRANCH_ZCLIP_EXEC      = 0x40,
    FND_BRANCH_ZCLIP_DRAW      = 0x80,
    FND_BRANCH_HIERARCHY       = 0x100,
    FND_BRANCH_FOG             = 0x200,
};

// Resource entries: Index is the entry number in the data instance's table.
struct _fndIndexArray {
    QmUint32 Index;
};
typedef _fndIndexArray _fndDMDArray, _fndDMTArray, _fndDTXArray, _fndDMOArray, _fndDCAArray, _fndDCMArray,
    _fndDSCArray, _fndDLIArray, _fndDLMArray, _fndEXTArray;
struct _fndDSPArray {
    QmUint32 Index;
    QmUint32 DefaultAction;
};
struct _fndDSMArray {
    QmUint32 Index;
    QmUint32 MotionElement;
};
static_assert(sizeof(_fndIndexArray) == 4 && sizeof(_fndDSPArray) == 8 && sizeof(_fndDSMArray) == 8);

// One resource list: a count and a pointer list of entries.
template <class T> struct _fndResList {
    QmUint32 Num;
    QmChunkPtr<QmChunkPtr<T>> ppArray;

    T* Get(QmUint32 i) const { return i < Num ? ppArray.Get()[i].Get() : nullptr; }
};

union _fndResource {
    struct {
        _fndResList<_fndDMDArray> DMD;
        _fndResList<_fndDMTArray> DMT;
        _fndResList<_fndDMOArray> DMO;
        _fndResList<_fndDTXArray> DTX;
    } ResArrayModel;
    struct {
        _fndResList<_fndDSPArray> DSP;
        _fndResList<_fndDTXArray> DTX;
    } ResArrayPictrel;
    struct {
        _fndResList<_fndDCAArray> DCA;
        _fndResList<_fndDCMArray> DCM;
    } ResArrayCamera;
    struct {
        _fndResList<_fndDSCArray> DSC;
        _fndResList<_fndDSMArray> DSM;
    } ResArrayScreen;
    struct {
        _fndResList<_fndDLIArray> DLI;
        _fndResList<_fndDLMArray> DLM;
    } ResArrayLight;
    struct {
        _fndResList<_fndDTXArray> DTX;
    } ResArrayPrimitive;
    struct {
        _fndResList<_fndEXTArray> EXT;
    } ResArrayExtra;
    QmUint32 _words[8];
};
static_assert(sizeof(_fndResource) == 32);

enum : QmSint32 {
    FND_RES_MODEL = 0,
    FND_RES_PICTREL = 4,
    FND_RES_CAMERA = 5,
    FND_RES_LIGHT = 7,
    FND_RES_PRIMITIVE = 8,
};

struct _fndLeafControl {
    QmUint32  Flags;  // FND_LEAF_*
    QmSint32  Id;
    QmUint32  CoordType;
    QmFloat32 LifeTimeMin, LifeTimeMax;
    QmFloat32 SleepTime, DelayTimeMax;
    QmFloat32 GenInterval, GenLifeTime, GenRate, GenNumMin, GenNumMax;
    QmFloat32 LODDistStart, LODDistEnd, LODRate, LODNumMin, LODNumMax;
    QmSint32  MessageParam0, MessageParam1;
    QmFloat32 ClipRange, ClipZNearRange, ClipZFarRange;
    QmUint32  BlendMode;
    QmUint32  ToLeafCoordTarget, ToLeafCoordType, ToLeafCoordNode;
    QmUint32  ModelAttachIndex;
    QmSint32  ModelType;
    QmFloat32 PrimX0, PrimY0, PrimX1, PrimY1;
    QmSint32  ResType;  // FND_RES_*
    _fndResource Resource;
    QmUint32  TrOpCtrlFlag;
    QmUint32  MdlNo, MotNo, TexNo;
};
static_assert(sizeof(_fndLeafControl) == 180 && offsetof(_fndLeafControl, BlendMode) == 88 &&
              offsetof(_fndLeafControl, ResType) == 128 && offsetof(_fndLeafControl, Resource) == 132 &&
              offsetof(_fndLeafControl, TrOpCtrlFlag) == 164);

enum : QmUint32 {
    FND_LEAF_MESSAGE        = 0x01,
    FND_LEAF_DRAW_BY_FLAG   = 0x02,
    FND_LEAF_XYCLIP_EXEC    = 0x04,
    FND_LEAF_XYCLIP_DRAW    = 0x08,
    FND_LEAF_ZCLIP_EXEC     = 0x10,
    FND_LEAF_ZCLIP_DRAW     = 0x20,
    FND_LEAF_NO_DEPTH_WRITE = 0x80,
    FND_LEAF_BLEND_OVERRIDE = 0x100,
    FND_LEAF_MODEL_ATTACH   = 0x200,
    FND_LEAF_ALPHA_MASK     = 0x400,
    FND_LEAF_NO_DEPTH_TEST  = 0x800,
};

union _fndMomParam;
struct _fndMomParamSet {
    QmUint32 ParamNum;
    QmChunkPtr<_fndMomParam> pParam;
};
union _fndMomParam {
    QmUint32  fnd_u32;
    QmSint32  fnd_s32;
    QmSint32  fnd_ang;  // 65536 a turn
    QmFloat32 fnd_f32;
    QmChunkPtr<_fndMomParamSet> pParamSet;  // read only through FnkDataInst::GetParamSet
};
static_assert(sizeof(_fndMomParam) == 4 && sizeof(_fndMomParamSet) == 8);

struct _fndMomControl {
    QmUint32  Flags;  // FND_MOM_*
    QmSint32  MomId;
    QmSint32  SwitchId;
    QmFloat32 StartTime;
    QmFloat32 EndTime;  // negative: open end
};
static_assert(sizeof(_fndMomControl) == 20);

enum : QmUint32 {
    FND_MOM_OUTSIDE_WINDOW = 0x01,
    FND_MOM_KEEP_AFFECTION = 0x02,
    FND_MOM_DEFAULT_RATE   = 0x04,
    FND_MOM_DEBUG          = 0x08,
};

struct _fndMom {
    _fndMomControl MomCtrl;
    QmUint32 ParamNum;
    QmChunkPtr<_fndMomParam> pParam;
};
static_assert(sizeof(_fndMom) == 28 && offsetof(_fndMom, pParam) == 24);

struct _fndMomListControl {
    QmUint32 Flags;
    QmSint32 Id;
    QmUint32 CoordTarget;  // non-zero: the list has its own base matrix (2: from a node)
    QmUint32 CoordType;    // 0: rotation dropped
    QmUint32 CoordNode;
};
struct _fndMomList {
    _fndMomListControl MomListCtrl;
    QmUint32 MomNum;
    QmChunkPtr<QmChunkPtr<_fndMom>> ppMom;
};
static_assert(sizeof(_fndMomListControl) == 20 && sizeof(_fndMomList) == 28);

struct _fndLeaf {
    _fndLeafControl LeafCtrl;
    QmUint32 MomListNum;
    QmChunkPtr<QmChunkPtr<_fndMomList>> ppMomList;
};
static_assert(sizeof(_fndLeaf) == 188 && offsetof(_fndLeaf, ppMomList) == 184);

struct _fndBranch {
    _fndBranchControl BranchCtrl;
    QmUint32 LeafNum;
    QmChunkPtr<QmChunkPtr<_fndLeaf>> ppLeaf;  // leaf record i: generation level i
};
static_assert(sizeof(_fndBranch) == 76 && offsetof(_fndBranch, ppLeaf) == 72);

struct _fndTrunk {
    _fndTrunkControl TrunkCtrl;
    QmUint32 BranchNum;
    QmChunkPtr<QmChunkPtr<_fndBranch>> ppBranch;
};
static_assert(sizeof(_fndTrunk) == 44 && offsetof(_fndTrunk, ppBranch) == 40);

struct _fndChunkArray {
    QmChunkPtr<QmChunk> pCnkData;  // its payload (after its header) is a _fndTrunk
    QmUint32 Param;                // option word, handed out unchanged
};
struct _fndHeader {
    QmChunk  CnkHeader;  // "FBDA"
    QmUint32 Version;
    QmUint32 TrunkNum;
    QmUint32 POF0Offset;
    QmUint32 _pad;
    _fndChunkArray pCnkArray[1];  // TrunkNum entries
};
static_assert(sizeof(_fndChunkArray) == 8 && offsetof(_fndHeader, pCnkArray) == 32);

// ---- records of the resource pack ------------------------------------------------

struct _fbrChunkArray {
    QmChunkPtr<QmChunk> pCnkData;  // the resource chunk itself; system flag 0x40: virtual entry
    QmSint32 VirtualResId;
};
struct _fbrHeader {
    QmChunk  CnkHeader;  // "FBRS"
    QmUint32 Version;
    QmUint32 ResNum;
    QmUint32 POF0Offset;
    _fbrChunkArray pCnkArray[1];  // ResNum entries, no pad word before them
};
static_assert(sizeof(_fbrChunkArray) == 8 && offsetof(_fbrHeader, pCnkArray) == 28);

// ---- solving -----------------------------------------------------------------------
// Both take the image and its size in bytes (the POF0 chunk included). A
// first solve checks, relocates and then checks the whole tree; an image
// already relocated (system flag 0x100) is checked again and returned as it
// is, so solving twice is harmless. Failures log and return null, leaving the
// image as it was.
_fndHeader* FnkSolveChunkFBDA(QmChunk* chunk, QmUint32 size);
bool        FnkVersionCheckFBDA(QmChunk* chunk);
QmUint32    FnkGetTrunkNum(_fndHeader* header);                 // 0 for null or a wrong tag
_fndTrunk*  FnkGetTrunkData(_fndHeader* header, QmUint32 index);  // null unless relocated and in range
QmUint32    FnkGetTrunkParam(_fndHeader* header, QmUint32 index);

_fbrHeader* FnkSolveChunkFBRS(QmChunk* chunk, QmUint32 size);
bool        FnkVersionCheckFBRS(QmChunk* chunk);
QmUint32    FnkGetResourceNum(_fbrHeader* header);
QmChunk*    FnkGetResourceData(_fbrHeader* header, QmUint32 index);
QmSint32    FnkGetVirtualResourceId(_fbrHeader* header, QmUint32 index);

// ---- data instance -------------------------------------------------------------------

typedef QmUint32 FbdResHandle;
typedef QmUint32 FbdErrHandle;
enum : FbdErrHandle {
    FNK_ERR_NONE = 1,
    FNK_ERR_NULL_PACK = 2,
    FNK_ERR_ESSENCE = 4,
    FNK_ERR_HEAP = 8,
    FNK_ERR_NO_SERVER = 0x11,
};

class FnkDataInst : public _fnkBase {
public:
    // The effect data image (size bytes) stays the caller's and must outlive
    // the instance, as must every attached pack.
    FnkDataInst(QmChunk* effectData, QmUint32 size, int dataId, int dataSubId);
    ~FnkDataInst() override;  // detaches every resource, frees the tables

    // Cursors, shared by everything running on the instance: setting one
    // clears those below it. List ids of -1 name the current leaf's first list.
    bool              SetCurrentTrunkData(QmUint32 no);
    bool              CheckExistTrunkData(QmUint32 no);
    QmUint32          GetTrunkDataNum();
    _fndTrunkControl* GetTrunkControl();
    QmUint32          GetBranchNum();
    bool              SetCurrentBranchData(QmUint32 no);
    _fndBranchControl* GetBranchControl();
    QmUint32          GetLeafNum();
    bool              SetCurrentLeafData(QmUint32 no);
    _fndLeafControl*  GetLeafControl();
    QmUint32          GetMomlistNum();
    _fndMomList*      GetMomlist(int id);
    QmUint32          GetMomNum(int id);
    bool              SetCurrentMomData(int listId, QmUint32 no);
    _fndMomControl*   GetMomControl();
    _fndMomParam*     GetMomParamPtr();
    QmUint32          GetMomParamNum();  // words of the current module record
    _fndTrunk*        GetCurrentTrunk() { return _pCurTrunk; }
    _fndBranch*       GetCurrentBranch() { return _pCurBranch; }
    _fndLeaf*         GetCurrentLeaf() { return _pCurLeaf; }
    _fndMom*          GetCurrentMom() { return _pCurMom; }

    // The nested set a parameter word points to, or null when the word is no
    // pointer into this image with room for the set and its words.
    _fndMomParamSet* GetParamSet(const _fndMomParam* word);
    bool             CheckInImage(const void* p, QmUint64 bytes) const;

    // Resources: one table for every pack attached (sized by the first).
    FbdResHandle    AttachResource(QmChunk* pack, QmUint32 size);
    bool            DetachResource(FbdResHandle handle, bool all);
    QmkEssenceBase* GetResourcePtr(QmUint32 index);  // null for -1, out of range or in error
    QmUint32        GetResourceNum() { return _NumResInst; }
    QmSint32*       GetVirtualResourceId() { return _pVResId; }
    bool            OverwriteResource(QmChunk* chunk, int virtualId);
    bool            OverwriteResourceInstance(QmkEssenceBase* essence, int virtualId, bool AutoRelease);
    bool            CheckVirtualResourceAttached(_fndLeafControl*) { return true; }
    QmUint32        GetOptionParam(QmUint32 index) { return FnkGetTrunkParam(_pDatHeader, index); }
    FbdErrHandle    GetErrorCode() const { return _errorCode; }
    _fndHeader*     GetHeader() { return _pDatHeader; }
    QmSint32        GetDataId() const { return _DataID; }       // given at construction, not interpreted
    QmSint32        GetDataSubId() const { return _DataSubID; }

protected:
    virtual void _attachResource(QmChunk* chunk, unsigned index);
    virtual void _detachResource(unsigned index);

private:
    _fndHeader*        _pDatHeader;
    _fndTrunk*         _pCurTrunk;
    _fndBranch*        _pCurBranch;
    _fndLeaf*          _pCurLeaf;
    _fndMom*           _pCurMom;
    QmkEssenceServer*  _pEsServer;
    QmkEssenceBase**   _ppEsInst;
    QmUint32*          _pResHandle;
    QmSint32*          _pVResId;
    uint8_t*           _pResFlags;   // 0x01: supplied from outside, never destroyed here
    QmUint32           _NumResInst;
    FbdResHandle       _NumRes;
    QmSint32           _DataID, _DataSubID;
    FbdErrHandle       _errorCode;
    QmUint32           _DatSize;     // bytes of the effect data image
};
