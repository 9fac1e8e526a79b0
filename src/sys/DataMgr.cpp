// The data-bank manager: bank records, job dispatch, frees and the facade.
// The entry steps live in DataMgr_entry.cpp.
// Sections: [module state] [registration] [manager] [dispatch] [free] [facade]
#include "DataMgr.h"
#include "DataContainer.h"
#include "DataMgrHooks.h"
#include "PxError.h"
#include "PxFile.h"
#include "PxHeap.h"

// ---- [module state] -----------------------------------------------------------

DATABANKENTRYINFO DataBankEntryInfo[DATA_BANK_NUM];
void* DataBankCommonTextureTbl[DataBankCommonTextureNum];
const PxSint32 CommonTexBankNo2BankNo[DataBankCommonTextureNum] = {0};
CDataManager* g_pDataMgr = nullptr;

namespace {
bool ValidBank(PxSint32 bank) { return bank >= 0 && bank < DATA_BANK_NUM; }
}  // namespace

// Expands DATA_KIND_LIST into a chain of comparisons, so a kind added to that list is recognised
// here too. X(DMDL, 1) becomes a test of the tag against 'D', 'M', 'D', 'L' that returns 1. PXCA
// gives 0, which is a match and not a failure.
PxSint32 DataMgr_KindOfTag(PxUint32 tag)
{
#define DATA_KIND_CASE(t, n) \
    if (tag == PX_TAG(#t[0], #t[1], #t[2], #t[3])) return n;
    DATA_KIND_LIST(DATA_KIND_CASE)
#undef DATA_KIND_CASE
    return -1;
}

// ---- [registration] -----------------------------------------------------------

namespace {
// ---- filled by the subsystems at start-up ----
const DataKindHandler* s_kindHandler[DATA_KIND_NUM];   // [0] never has one
DataMgrEngineHooks s_engineHooks;
}  // namespace

// Stores the pointer, not a copy, so the handler has to outlive the elements made with it:
// _free1Data calls it again through pHandler. A second registration replaces the first and null
// removes it.
PxBool DataMgr_RegistKindHandler(PxUint32 kind, const DataKindHandler* handler)
{
    if (kind == 0 || kind >= DATA_KIND_NUM) return PX_FALSE;
    s_kindHandler[kind] = handler;
    return PX_TRUE;
}

const DataKindHandler* DataMgr_GetKindHandler(PxUint32 kind)
{
    return kind < DATA_KIND_NUM ? s_kindHandler[kind] : nullptr;
}

// Replaces the whole table by copy: the caller's struct may be a local, but hooks it leaves null
// are lost. To add some, take the current table, change it and set it back, as
// DataMgr_RegistFetchHooks does.
void DataMgr_SetEngineHooks(const DataMgrEngineHooks* hooks) { s_engineHooks = hooks ? *hooks : DataMgrEngineHooks{}; }
const DataMgrEngineHooks& DataMgr_GetEngineHooks() { return s_engineHooks; }

// ---- [manager] ----------------------------------------------------------------

CDataManager::CDataManager()
{
    Init();
    g_pDataMgr = this;
}

CDataManager::~CDataManager()
{
    Finish();
    if (g_pDataMgr == this) g_pDataMgr = nullptr;
}

void CDataManager::Init()
{
    const DataMgrEngineHooks& hooks = DataMgr_GetEngineHooks();
    for (PxSint32 i = 0; i < DATA_BANK_NUM; ++i) {
        DataBankEntryInfo[i] = DATABANKENTRYINFO{};
        // The hook is asked once, here, so it has to be registered before the manager is made;
        // otherwise the table stays null until DataMgr_SetShaderDrawObjFlagTbl gives one.
        DataBankEntryInfo[i].pDrawObjShaderFlagTbl =
            hooks.GetDrawObjShaderFlagTbl ? hooks.GetDrawObjShaderFlagTbl(DataBankTypeTable[i].shaderFlagType) : nullptr;
    }
    m_CurJob = CurJob{};
    // The cleared value 0 would mean a job at its first step; -1 is what lets DoAJob accept one.
    m_CurJob.Status = -1;
    m_EntryWork = EntryWork{};
    m_allFreeNowFlag = PX_FALSE;
    for (void*& t : DataBankCommonTextureTbl) t = nullptr;
    if (hooks.TextureSetLoadBackGround) hooks.TextureSetLoadBackGround(PX_TRUE, PX_FALSE);
    m_EnableFetchShader = 0;
    m_reportedKinds = 0;
    for (PxBool& failed : m_entryFailed) failed = PX_FALSE;
}

void CDataManager::Finish()
{
    CloseFile();
    const DataMgrEngineHooks& hooks = DataMgr_GetEngineHooks();
    if (hooks.TextureSetLoadBackGround) hooks.TextureSetLoadBackGround(PX_FALSE, PX_TRUE);
}

void CDataManager::CloseFile()
{
    delete m_CurJob.file;   // its read buffer with it
    m_CurJob.file = nullptr;
}

// ---- [dispatch] ---------------------------------------------------------------

PxSint32 CDataManager::DoAJob(const DATABANK_JOB* job)
{
    if (!job) return JOB_STATUS_NOWORK;
    // A job is copied on its first call and worked from the copy. Later calls must pass the same
    // kind and bank until a result below JOB_STATUS_WORKING sets the status back to -1. A
    // differing job is reported and trapped, not taken over.
    if (m_CurJob.Status == -1) {
        m_CurJob.Job = *job;
        m_CurJob.Status = 0;
        m_CurJob.file = nullptr;
    } else if (job->JobKind != m_CurJob.Job.JobKind || DbJobBankNo(*job) != DbJobBankNo(m_CurJob.Job)) {
        PxPrint("CDataManager : new job before finished a job!!\n");
        PX_TRAP();
    }
    PxSint32 result = JOB_STATUS_NOWORK;
    const PxSint32 kind = m_CurJob.Job.JobKind;
    if (kind == JOB_KIND_FREE || kind == JOB_KIND_TYPE_FREE || kind == JOB_KIND_ALL_FREE) {
        if (m_CurJob.Status == 0) {
            result = kind == JOB_KIND_FREE ? DoAJob_Free00()
                   : kind == JOB_KIND_TYPE_FREE ? DoAJob_Type_Free00()
                                                : DoAJob_All_Free00();
        }
    } else {
        if (kind != JOB_KIND_ENTRY) {
            PxPrint("CDataManager : unknown job kind[%d]!!\n", kind);
            PX_TRAP();
        }
        // One step a call. Nothing here moves Status from one step to the next, so the entry steps
        // have to do it; with Status unchanged the same step runs again on the next call.
        switch (m_CurJob.Status) {
        case 0: result = DoAJob_Entry00(); break;
        case 1: result = DoAJob_Entry01(); break;
        case 2: result = DoAJob_Entry02_00(); break;
        case 3: result = DoAJob_Entry02_01(); break;
        case 4: result = DoAJob_Entry02_02(); break;
        default: result = JOB_STATUS_NOWORK; break;
        }
    }
    if (result < JOB_STATUS_WORKING) m_CurJob.Status = -1;
    return result;
}

// ---- [free] -------------------------------------------------------------------

void CDataManager::_free1Object3D(DATABANKDVOBJECT3DELM* obj)
{
    if (obj->pObject3D) {
        const DataMgrEngineHooks& hooks = DataMgr_GetEngineHooks();
        if (hooks.DestroyObject3D) hooks.DestroyObject3D(obj->pObject3D);
    }
    obj->pObject3D = nullptr;
    obj->ModelId = -1;
    obj->TextureId = -1;
}

void CDataManager::_free1Data(DATABANKDATAELM* elm)
{
    if (elm->pData) {
        if (elm->pHandler) {
            if (elm->pHandler->Destroy) elm->pHandler->Destroy(elm->pData);
        } else {
            // A null handler marks the data as a CDataContainer, which is what makes the cast
            // valid. The deletion itself comes at a later end of frame.
            static_cast<CDataContainer*>(elm->pData)->Destroy();
        }
    }
    *elm = DATABANKDATAELM{};
}

// Objects, then data elements, each from the last to the first; the arrays go too.
void CDataManager::FreeElements(DATABANKENTRYINFO* info)
{
    // Objects go first because they pair the model and texture data freed below. The counts drive
    // both loops, so they are cleared only at the end.
    if (info->pObject3D) {
        for (PxUint32 i = info->Object3DNum; i-- > 0;) _free1Object3D(&info->pObject3D[i]);
        PxHeapFree(info->pObject3D);
        info->pObject3D = nullptr;
    }
    if (info->pData) {
        for (PxUint32 i = info->DataNum; i-- > 0;) _free1Data(&info->pData[i]);
        PxHeapFree(info->pData);
        info->pData = nullptr;
    }
    // Only the pointer is dropped, nothing is destroyed through it. The table names bank 0 for
    // texture 0, so freeing bank 0 clears slot 0 and freeing bank 5 clears none.
    for (PxSint32 k = 0; k < DataBankCommonTextureNum; ++k) {
        if (&DataBankEntryInfo[CommonTexBankNo2BankNo[k]] == info && DataBankCommonTextureTbl[k]) {
            DataBankCommonTextureTbl[k] = nullptr;
            PxErrorPrint("CommonTexDelete %d %d", CommonTexBankNo2BankNo[k], k);
        }
    }
    info->DataNum = 0;
    info->Object3DNum = 0;
}

// A bank that is empty, loading or already being freed is left alone. The count is ignored here;
// DoAJob_Free00 is where it is honoured.
void CDataManager::Free(PxSint32 bank)
{
    if (!ValidBank(bank)) return;
    DATABANKENTRYINFO& info = DataBankEntryInfo[bank];
    if (info.EntryStatus() != DATABANK_ENTRY_LOADED) return;
    info.SetRefCount(0);
    // Set before the elements go, so that code called during their destruction no longer sees the
    // bank as loaded; NONE follows once the arrays are gone.
    info.SetEntryStatus(DATABANK_ENTRY_FREEING);
    PxLogPrint("free : %s", DataBankTypeTable[bank].string);
    FreeElements(&info);
    info.SetEntryStatus(DATABANK_ENTRY_NONE);
}

PxSint32 CDataManager::DoAJob_Free00()
{
    const PxSint32 bank = DbJobBankNo(m_CurJob.Job);
    if (!ValidBank(bank)) return JOB_STATUS_NOWORK;
    DATABANKENTRYINFO& info = DataBankEntryInfo[bank];
    if (info.EntryStatus() != DATABANK_ENTRY_LOADED) return JOB_STATUS_NOWORK;
    // With a count of 2 the first job leaves 1 and answers NOWORK with the bank still loaded; the
    // second finds 1 and frees it. A forced job frees at any count.
    if (!DbJobForceFree(m_CurJob.Job) && info.RefCount() > 1) {
        info.SetRefCount(info.RefCount() - 1);
        return JOB_STATUS_NOWORK;
    }
    Free(bank);
    return JOB_STATUS_FINISHED;
}

// Banks of the type held in Job.Param are freed whatever their counts, since Free does not look at
// them. The job is finished even when no bank matched.
PxSint32 CDataManager::DoAJob_Type_Free00()
{
    const PxSint32 type = m_CurJob.Job.Param;
    for (PxSint32 bank = 0; bank < DATA_BANK_NUM; ++bank) {
        if (DataBankTypeTable[bank].bankType == type) Free(bank);
    }
    return JOB_STATUS_FINISHED;
}

PxSint32 CDataManager::DoAJob_All_Free00()
{
    // The flag is up only during this loop: code called by the frees, such as a handler's Destroy,
    // can ask for it through DataMgr_IsAllFreeNow.
    m_allFreeNowFlag = PX_TRUE;
    for (PxSint32 bank = 0; bank < DATA_BANK_NUM; ++bank) Free(bank);
    m_allFreeNowFlag = PX_FALSE;
    return JOB_STATUS_FINISHED;
}

// ---- [facade] -----------------------------------------------------------------

namespace {
PxBool s_lockStep = PX_FALSE;
}

void DataMgr_SetLockStep(PxBool on) { s_lockStep = on; }
PxBool DataMgr_IsLockStep() { return s_lockStep; }

void DataMgr_Init()
{
    // The old manager has to be gone first: its Finish calls the texture hook with the opposite
    // flags of Init, and that call must not come after the new manager's.
    delete g_pDataMgr;
    g_pDataMgr = new CDataManager;
}

void DataMgr_Finish()
{
    delete g_pDataMgr;
    g_pDataMgr = nullptr;
}

PxSint32 DataMgr_DoAJob(DATABANK_JOB* job) { return g_pDataMgr ? g_pDataMgr->DoAJob(job) : 0; }

namespace {
// The bank's record when a manager exists and the number is a bank.
const DATABANKENTRYINFO* Info(PxSint32 bank)
{
    return g_pDataMgr && ValidBank(bank) ? &DataBankEntryInfo[bank] : nullptr;
}
const DATABANKDATAELM* Elm(PxSint32 bank, PxSint32 data)
{
    const DATABANKENTRYINFO* info = Info(bank);
    // The entry status is not looked at, only the array and the range. With DataNum 3 the numbers
    // 0 to 2 pass, while 3 and -1 give null.
    if (!info || !info->pData || !ChkPermissibleId(data, PxSint32(info->DataNum), 0)) return nullptr;
    return &info->pData[data];
}
const DATABANKDVOBJECT3DELM* Obj(PxSint32 bank, PxSint32 object)
{
    const DATABANKENTRYINFO* info = Info(bank);
    if (!info || !info->pObject3D || !ChkPermissibleId(object, PxSint32(info->Object3DNum), 0)) return nullptr;
    return &info->pObject3D[object];
}
}  // namespace

// The counts are a loaded bank's: a bank still loading or being freed has none.
PxUint32 DataMgr_GetDataNum(PxSint32 bank)
{
    const DATABANKENTRYINFO* info = Info(bank);
    return info && info->EntryStatus() == DATABANK_ENTRY_LOADED ? info->DataNum : 0;
}

PxSint32 DataMgr_GetDataBankType(PxSint32 bank)
{
    if (!g_pDataMgr) return -1;
    if (!PX_VERIFY(ValidBank(bank))) return -1;
    return DataBankTypeTable[bank].bankType;
}

PxSint32 DataMgr_GetDataBankBind(PxSint32 bank)
{
    if (!g_pDataMgr) return 0;
    if (!PX_VERIFY(ValidBank(bank))) return 1;
    return DataBankTypeTable[bank].bind;
}

void* DataMgr_GetData(PxSint32 bank, PxSint32 data)
{
    const DATABANKDATAELM* e = Elm(bank, data);
    return e ? e->pData : nullptr;
}
void* DataMgr_GetData(DbDataNo32 no) { return DataMgr_GetData(DbNo32Bank(no), DbNo32Number(no)); }

PxUint32 DataMgr_GetKind(PxSint32 bank, PxSint32 data)
{
    const DATABANKDATAELM* e = Elm(bank, data);
    return e ? e->Kind : 0;
}
PxUint32 DataMgr_GetKind(DbDataNo32 no) { return DataMgr_GetKind(DbNo32Bank(no), DbNo32Number(no)); }

CDataContainer* DataMgr_GetContainer(PxSint32 bank, PxSint32 data)
{
    const DATABANKDATAELM* e = Elm(bank, data);
    // An element without its maker's handler holds a container, or nothing.
    return e && e->pData && !e->pHandler ? static_cast<CDataContainer*>(e->pData) : nullptr;
}

PxSint32 DataMgr_GetObject3DNum(PxSint32 bank)
{
    if (!g_pDataMgr) return -1;
    const DATABANKENTRYINFO* info = Info(bank);
    return info && info->EntryStatus() == DATABANK_ENTRY_LOADED ? PxSint32(info->Object3DNum) : 0;
}

DvObject3D* DataMgr_GetObject3D(PxSint32 bank, PxSint32 object)
{
    const DATABANKDVOBJECT3DELM* o = Obj(bank, object);
    return o ? o->pObject3D : nullptr;
}
DvObject3D* DataMgr_GetObject3D(DbObjNo32 no) { return DataMgr_GetObject3D(DbNo32Bank(no), DbNo32Number(no)); }

// The id is a data number of the same bank, fit for DataMgr_GetData; -1 means no such object or an
// object without a model.
PxSint32 DataMgr_GetObject3DModelID(PxSint32 bank, PxSint32 object)
{
    const DATABANKDVOBJECT3DELM* o = Obj(bank, object);
    return o ? o->ModelId : -1;
}
PxSint32 DataMgr_GetObject3DModelID(DbObjNo32 no)
{
    return DataMgr_GetObject3DModelID(DbNo32Bank(no), DbNo32Number(no));
}

PxSint32 DataMgr_GetObject3DTextureID(PxSint32 bank, PxSint32 object)
{
    const DATABANKDVOBJECT3DELM* o = Obj(bank, object);
    return o ? o->TextureId : -1;
}
PxSint32 DataMgr_GetObject3DTextureID(DbObjNo32 no)
{
    return DataMgr_GetObject3DTextureID(DbNo32Bank(no), DbNo32Number(no));
}

// The copy is not entered in the bank's record, so freeing the bank does not destroy it. Null when
// the object is missing or no hook is set.
DvObject3D* DataMgr_DuplicateObject3D(PxSint32 bank, PxSint32 object)
{
    DvObject3D* source = DataMgr_GetObject3D(bank, object);
    const DataMgrEngineHooks& hooks = DataMgr_GetEngineHooks();
    return source && hooks.DuplicateObject3D ? hooks.DuplicateObject3D(source) : nullptr;
}
DvObject3D* DataMgr_DuplicateObject3D(DbObjNo32 no)
{
    return DataMgr_DuplicateObject3D(DbNo32Bank(no), DbNo32Number(no));
}

PxBool DataMgr_IsLoadDataBank(PxSint32 bank)
{
    const DATABANKENTRYINFO* info = Info(bank);
    return info && info->EntryStatus() == DATABANK_ENTRY_LOADED;
}

PxBool DataMgr_IsFailDataBank(PxSint32 bank)
{
    // Info guards the array index: IsEntryFailed does no range check of its own.
    return Info(bank) && g_pDataMgr->IsEntryFailed(bank);
}

void DataMgr_ClearFailDataBank(PxSint32 bank)
{
    if (Info(bank)) g_pDataMgr->ClearEntryFailed(bank);
}

PxSint32 DataMgr_GetLoadDataBankNum()
{
    if (!g_pDataMgr) return -1;
    PxSint32 n = 0;
    for (const DATABANKENTRYINFO& info : DataBankEntryInfo) n += info.EntryStatus() == DATABANK_ENTRY_LOADED;
    return n;
}

PxBool DataMgr_IsAllFreeNow() { return g_pDataMgr && g_pDataMgr->IsAllFreeNow(); }

// Keeps the caller's pointer, so the table must stay alive as long as the record names it. Freeing
// the bank leaves it set; the next Init replaces it.
PxSint32 DataMgr_SetShaderDrawObjFlagTbl(PxSint32 bank, const PxUint64* table)
{
    if (!g_pDataMgr || !ValidBank(bank)) return 0;
    DataBankEntryInfo[bank].pDrawObjShaderFlagTbl = table;
    return 1;
}

const PxUint64* DataMgr_GetShaderDrawObjFlagTbl(PxSint32 bank)
{
    const DATABANKENTRYINFO* info = Info(bank);
    return info ? info->pDrawObjShaderFlagTbl : nullptr;
}

PxSint32 DataMgr_EnableFetchShader(PxSint32 flag) { return g_pDataMgr ? g_pDataMgr->EnableFetchShader(flag) : 0; }

// Reads the fixed bank table, so it works without a manager too.
const char* String_GetDataBank(PxSint32 bank)
{
    if (!PX_VERIFY(ValidBank(bank))) return "";
    return DataBankTypeTable[bank].string;
}

void ReqAllBankType(PxSint32 type)
{
    for (PxSint32 bank = 0; bank < DATA_BANK_NUM; ++bank) {
        // A bank still loading does not count as loaded and is requested again.
        if (DataBankTypeTable[bank].bankType != type || DataMgr_IsLoadDataBank(bank)) continue;
        JobMgr_ReqEntryDataBank(bank, 0, DataBankTypeTable[bank].bind);
    }
}

void ReloadTestModeBank() {}
