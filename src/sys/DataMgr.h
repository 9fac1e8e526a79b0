// The data-bank manager: loads a bank (one "PXCA" chunk array, "data+" +
// name + ".bnk") step by step as the job queue hands it DATABANK_JOBs,
// turning each chunk into an object (through the kind handlers of
// DataMgrHooks.h, or a CDataContainer), pairs models with textures into 3-D
// objects, and frees banks again. Everything else reaches loaded data by
// bank number and data number through the DataMgr_ functions, which answer
// "none" while no manager exists.
#pragma once
#include "BankTable.h"
#include "JobMgr.h"
#include "PxTypes.h"

struct PxChunk;
class PxFile;
class DvObject3D;
class CDataContainer;

// Data kinds of bank chunks, by tag.
#define DATA_KIND_LIST(X)                                                                                  \
    X(PXCA, 0) X(DMDL, 1) X(DMOT, 2) X(DMAT, 3) X(DTEX, 4) X(DTSF, 5) X(DCCL, 6) X(DBCL, 7) X(DCAM, 8)      \
    X(DLIT, 9) X(FBDA, 10) X(FBRS, 11) X(DCSA, 12) X(DCSC, 13) X(DNFN, 14) X(DMMT, 15) X(DMRT, 16)         \
    X(DTTB, 17) X(CSCL, 18) X(CSCW, 19) X(DDDM, 20) X(VMDL, 21) X(CCDB, 22) X(MCDB, 23) X(SWJT, 24)       \
    X(SWOB, 25) X(SWCL, 26)
#define DATA_KIND_ENUM(tag, n) DATA_KIND_##tag = n,
enum DATA_KIND : PxUint32 { DATA_KIND_LIST(DATA_KIND_ENUM) DATA_KIND_NUM };
#undef DATA_KIND_ENUM

// Packed numbers: bank in the high 16 bits, data or object number in the low.
typedef PxUint32 DbDataNo32;
typedef PxUint32 DbObjNo32;
inline PxSint32 DbNo32Bank(PxUint32 packed) { return PxSint32(packed >> 16); }
inline PxSint32 DbNo32Number(PxUint32 packed) { return PxSint32(packed & 0xFFFF); }
inline PxUint32 DbNo32Make(PxSint32 bank, PxSint32 number)
{
    return (PxUint32(bank) << 16) | (PxUint32(number) & 0xFFFF);
}

struct DataKindHandler;

struct DATABANKDATAELM {
    void*                  pData;      // the created object by kind, or null
    PxUint32               Kind;       // 0 when empty
    const DataKindHandler* pHandler;   // the handler that made it; null: a CDataContainer
    PxBool                 bNotMade;   // an engine kind with no handler: pData stays null
};

struct DATABANKDVOBJECT3DELM {
    DvObject3D* pObject3D;
    PxSint16    ModelId;     // data number of the model, -1 none
    PxSint16    TextureId;   // data number of the texture, -1 none
};

// EntryStatus: 0 not loaded, 1 loading, 2 loaded, 3 being freed.
enum : PxUint32 {
    DATABANK_ENTRY_NONE    = 0,
    DATABANK_ENTRY_LOADING = 1,
    DATABANK_ENTRY_LOADED  = 2,
    DATABANK_ENTRY_FREEING = 3,
};

struct DATABANKENTRYINFO {
    PxUint32               DataNum;       // chunks of the loaded bank; 0 when not loaded
    DATABANKDATAELM*       pData;         // DataNum elements, global heap
    PxUint32               Object3DNum;   // 3-D objects (model chunks)
    DATABANKDVOBJECT3DELM* pObject3D;     // Object3DNum elements, global heap
    PxUint32               Flag;          // bits 0-2 EntryStatus, bits 3-10 RefCount
    const PxUint64*        pDrawObjShaderFlagTbl;

    PxUint32 EntryStatus() const { return Flag & 0x7; }
    void SetEntryStatus(PxUint32 s) { Flag = (Flag & ~0x7u) | (s & 0x7); }
    PxUint32 RefCount() const { return (Flag >> 3) & 0xFF; }
    void SetRefCount(PxUint32 n) { Flag = (Flag & ~(0xFFu << 3)) | ((n & 0xFF) << 3); }
};

extern DATABANKENTRYINFO DataBankEntryInfo[DATA_BANK_NUM];

constexpr PxSint32 DataBankCommonTextureNum = 1;
extern void* DataBankCommonTextureTbl[DataBankCommonTextureNum];   // the common textures (by kind 4)
extern const PxSint32 CommonTexBankNo2BankNo[DataBankCommonTextureNum];

// Loading limits of one chunk step: at least one chunk, then stop after the
// chunk that crosses either.
constexpr PxUint32 DATAMGR_STEP_BYTES = 0xFFFFF;
constexpr PxUint32 DATAMGR_STEP_MICRO = 9999;
// Lock step (the program run one game pass a displayed frame, the same game
// on any machine): the chunk step stops at the byte limit alone, so that a
// bank takes the same frames however long its objects take to make. Off
// unless switched on; it holds for every manager made after.
void DataMgr_SetLockStep(PxBool on);
PxBool DataMgr_IsLockStep();

class CDataManager {
public:
    CDataManager();
    ~CDataManager();
    CDataManager(const CDataManager&) = delete;
    CDataManager& operator=(const CDataManager&) = delete;

    void Init();
    void Finish();
    PxSint32 DoAJob(const DATABANK_JOB* job);   // a JOB_STATUS
    void Free(PxSint32 bank);                   // a loaded bank, whatever its count
    PxSint32 EnableFetchShader(PxSint32 flag) { m_EnableFetchShader = flag; return flag; }
    PxBool IsAllFreeNow() const { return m_allFreeNowFlag; }
    PxSint32 GetStatus() const { return m_CurJob.Status; }   // the step of the current job; -1 idle
    PxBool IsEntryFailed(PxSint32 bank) const { return m_entryFailed[bank]; }   // bank 0..147
    void ClearEntryFailed(PxSint32 bank) { m_entryFailed[bank] = PX_FALSE; }    // bank 0..147

private:
    struct CurJob {
        DATABANK_JOB Job;
        PxSint32     Status;
        PxFile*      file;
    };
    struct EntryWork {
        PxSint32           DataBankNo;
        PxBool             bModelBindGL;
        DATABANKENTRYINFO* pEntryInfo;
        PxChunk*           ChunkTop;
        PxSint32           cnklistnum;
        PxSint32           cnknum;
        PxSint32           CnkListCnt;
        PxSint32           CnkCnt;
        PxSint32           TotalChunkNo;
        void*              pBlockTexture;
        PxSint32           blockStartChunkNo;
    };

    PxSint32 DoAJob_Entry00();
    PxSint32 DoAJob_Entry01();
    PxSint32 DoAJob_Entry02_00();
    PxSint32 DoAJob_Entry02_01();
    PxSint32 DoAJob_Entry02_02();
    PxSint32 DoAJob_Free00();
    PxSint32 DoAJob_Type_Free00();
    PxSint32 DoAJob_All_Free00();
    PxUint32 _entry1Data(PxChunk* chunk, DATABANKDATAELM* elm);
    void _entry1DTTB(PxChunk* chunk, DATABANKDATAELM* elm);
    void NotMade(DATABANKDATAELM* elm);   // an engine kind without its maker; logged once a kind
    void _entryBankObject3D();
    void _entry1Object3D(PxSint32 object, PxSint32 model, PxSint32 texture);
    void DoFetchObject3D();
    PxSint32 FinishEntry(PxBool ok);
    PxSint32 FailEntry(PxSint32 dataNo);
    void CloseFile();
    void _free1Object3D(DATABANKDVOBJECT3DELM* obj);
    void _free1Data(DATABANKDATAELM* elm);
    void FreeElements(DATABANKENTRYINFO* info);

    CurJob    m_CurJob;
    EntryWork m_EntryWork;
    PxBool    m_allFreeNowFlag;
    PxSint32  m_EnableFetchShader;
    PxUint32  m_reportedKinds;   // kinds already logged as not made
    PxBool    m_entryFailed[DATA_BANK_NUM];   // the bank's last entry ended without loading it
};

extern CDataManager* g_pDataMgr;

// ---- facade -----------------------------------------------------------------------
void DataMgr_Init();
void DataMgr_Finish();
PxSint32 DataMgr_DoAJob(DATABANK_JOB* job);                 // 0 without a manager
PxUint32 DataMgr_GetDataNum(PxSint32 bank);
PxSint32 DataMgr_GetDataBankType(PxSint32 bank);            // -1
PxSint32 DataMgr_GetDataBankBind(PxSint32 bank);            // 0
void* DataMgr_GetData(PxSint32 bank, PxSint32 data);
void* DataMgr_GetData(DbDataNo32 no);
PxUint32 DataMgr_GetKind(PxSint32 bank, PxSint32 data);
PxUint32 DataMgr_GetKind(DbDataNo32 no);
// The element's container (a chunk the engine does not interpret); null for
// an engine object, an empty element or a number outside the bank.
CDataContainer* DataMgr_GetContainer(PxSint32 bank, PxSint32 data);
PxSint32 DataMgr_GetObject3DNum(PxSint32 bank);             // -1 without a manager, 0 when not loaded
DvObject3D* DataMgr_GetObject3D(PxSint32 bank, PxSint32 object);
DvObject3D* DataMgr_GetObject3D(DbObjNo32 no);
PxSint32 DataMgr_GetObject3DModelID(PxSint32 bank, PxSint32 object);
PxSint32 DataMgr_GetObject3DModelID(DbObjNo32 no);
PxSint32 DataMgr_GetObject3DTextureID(PxSint32 bank, PxSint32 object);
PxSint32 DataMgr_GetObject3DTextureID(DbObjNo32 no);
DvObject3D* DataMgr_DuplicateObject3D(PxSint32 bank, PxSint32 object);
DvObject3D* DataMgr_DuplicateObject3D(DbObjNo32 no);
PxBool DataMgr_IsLoadDataBank(PxSint32 bank);
// True when the bank's last entry ended without loading it (the file missing
// or unreadable, a bad archive, an object in error), until it is requested
// again: a caller waiting for the bank counts it as done.
PxBool DataMgr_IsFailDataBank(PxSint32 bank);
// Forgets the bank's failure: the job queue calls it when a new load of the
// bank is queued, so a waiter never sees the failure of an earlier request.
void DataMgr_ClearFailDataBank(PxSint32 bank);
PxSint32 DataMgr_GetLoadDataBankNum();                      // -1
PxBool DataMgr_IsAllFreeNow();
PxSint32 DataMgr_SetShaderDrawObjFlagTbl(PxSint32 bank, const PxUint64* table);
const PxUint64* DataMgr_GetShaderDrawObjFlagTbl(PxSint32 bank);
PxSint32 DataMgr_EnableFetchShader(PxSint32 flag);

const char* String_GetDataBank(PxSint32 bank);
void ReqAllBankType(PxSint32 type);   // queues every bank of the load type not loaded yet
void ReloadTestModeBank();
// True when min <= val < max.
inline PxBool ChkPermissibleId(PxSint32 val, PxSint32 max, PxSint32 min) { return min <= val && val < max; }
// The kind of a chunk tag (as PxChunk::GetTag reads it); -1 for an unknown tag.
PxSint32 DataMgr_KindOfTag(PxUint32 tag);
