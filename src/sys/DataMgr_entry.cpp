// The data-bank manager's entry steps: open and read the bank file, check
// the archive, turn its chunks into objects a slice at a time, pair models
// with textures into 3-D objects, and finish or fail the entry.
// Sections: [open] [prepare] [chunks] [objects] [finish]
#include "DataContainer.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "PxChunkArray.h"
#include "PxError.h"
#include "PxFile.h"
#include "PxHeap.h"
#include "PxMemory.h"
#include "PxTimer.h"
#include "SysMain.h"
#include "SysUtil.h"

#include <cstdio>

namespace {
// The ids of a 3-D object element are 16-bit, so a bank holds at most this many chunks.
constexpr PxSint32 kMaxBankChunks = 32767;
// Indexes the table without a check, so the bank number must already have passed the range test in
// DoAJob_Entry00.
const char* BankName(PxSint32 bank) { return DataBankTypeTable[bank].string; }
bool IsModel(PxUint32 kind) { return kind == DATA_KIND_DMDL || kind == DATA_KIND_VMDL; }
}  // namespace

// ---- [open] -------------------------------------------------------------------

PxSint32 CDataManager::DoAJob_Entry00()
{
    const PxSint32 bank = DbJobBankNo(m_CurJob.Job);
    if (bank < 0 || bank >= DATA_BANK_NUM) {
        PxErrorPrint("CDataManager : bank[%d] is no bank", bank);
        return JOB_STATUS_NOWORK;
    }
    DATABANKENTRYINFO& info = DataBankEntryInfo[bank];
    // Saturates: a count that wrapped to 0 would let one free drop a bank in use.
    if (info.RefCount() < 0xFF) info.SetRefCount(info.RefCount() + 1);
    else PxErrorPrint("CDataManager : RefCount of %s stays at 255", BankName(bank));
    // The bank is already loading or loaded: the reference counted above is the whole effect of
    // this job, and no file is opened.
    if (info.EntryStatus() != DATABANK_ENTRY_NONE) {
        PX_ASSERT(info.pData != nullptr);
        return JOB_STATUS_NOWORK;
    }
    PxLogPrint("entry : %s", BankName(bank));
    m_entryFailed[bank] = PX_FALSE;
    info.SetEntryStatus(DATABANK_ENTRY_LOADING);
    // The work record must name the bank and its info before the first call that can fail, because
    // FailEntry and FinishEntry read both from it.
    m_EntryWork = EntryWork{};
    m_EntryWork.DataBankNo = bank;
    m_EntryWork.pEntryInfo = &info;

    char name[64];
    std::snprintf(name, sizeof name, "%s.bnk", BankName(bank));
    m_CurJob.file = new PxFile("data+", name);
    // The read is only started here, and DoAJob_Entry01 polls it until it is done. The -1 given to
    // FailEntry stands for the bank as a whole where a data number would otherwise be logged.
    if (m_CurJob.file->CheckError() || !m_CurJob.file->ReadHeap(nullptr, 0, 0)) return FailEntry(-1);
    m_CurJob.Status = 1;
    return JOB_STATUS_WORKING;
}

PxSint32 CDataManager::DoAJob_Entry01()
{
    // Returning with Status unchanged makes the job come back to this same step, so waiting for
    // the file does not block the caller.
    if (m_CurJob.file->CheckBusy()) return JOB_STATUS_WORKING;
    if (m_CurJob.file->CheckError() || !m_CurJob.file->GetBuffer()) return FailEntry(-1);
    m_CurJob.Status = 2;
    return JOB_STATUS_WORKING;
}

// ---- [prepare] ----------------------------------------------------------------

PxSint32 CDataManager::DoAJob_Entry02_00()
{
    EntryWork& w = m_EntryWork;
    w.bModelBindGL = DbJobModelBindGL(m_CurJob.Job) != 0;
    // ChunkTop points into the file's buffer and owns nothing. It stays valid until CloseFile, and
    // the steps after this one depend on it.
    w.ChunkTop = static_cast<PxChunk*>(m_CurJob.file->GetBuffer());
    if (!PxPXCA_Initialize(w.ChunkTop, nullptr, nullptr, 0, m_CurJob.file->GetSizeByte())) return FailEntry(-1);
    // The chunk step takes a chunk before it tests for the end of its list:
    // every list needs a chunk and no slot may be empty.
    w.cnklistnum = PxPXCA_GetNumList(w.ChunkTop);
    // Adds up the chunks of the lists while checking them, and stops at the first bad list. Lists
    // of 4 and 3 chunks give a total of 7, which becomes the size of the element array, numbered
    // straight through from 0 to 6.
    PxSint32 total = 0;
    bool ok = w.cnklistnum > 0;
    for (PxSint32 l = 0; ok && l < w.cnklistnum; ++l) {
        const PxSint32 n = PxPXCA_GetNumCnkUnderList(w.ChunkTop, l);
        ok = n > 0;
        for (PxSint32 c = 0; ok && c < n; ++c) ok = PxPXCA_GetCnk(w.ChunkTop, l, c) != nullptr;
        total += n;
        ok = ok && total <= kMaxBankChunks;
    }
    if (!ok) return FailEntry(-1);

    DATABANKENTRYINFO& info = *w.pEntryInfo;
    info.pData = static_cast<DATABANKDATAELM*>(PxHeapAlloc(sizeof(DATABANKDATAELM) * size_t(total)));
    if (!info.pData) return FailEntry(-1);
    // The elements are set to their defaults before DataNum announces them, so a failure part way
    // through the chunks leaves the rest empty for FreeElements.
    for (PxSint32 i = 0; i < total; ++i) info.pData[i] = DATABANKDATAELM{};
    info.DataNum = PxUint32(total);
    info.Object3DNum = 0;
    w.TotalChunkNo = w.CnkListCnt = w.CnkCnt = 0;
    m_CurJob.Status = 3;
    return JOB_STATUS_WORKING;
}

// ---- [chunks] -----------------------------------------------------------------

PxUint32 CDataManager::_entry1Data(PxChunk* chunk, DATABANKDATAELM* elm)
{
    *elm = DATABANKDATAELM{};
    // Makes the object of one chunk. There are four outcomes: an unknown tag returns 0, archive
    // and index chunks get just their kind, a registered maker supplies object and handler, and
    // the remaining kinds are either marked as not made or kept in a container.
    const PxSint32 kind = DataMgr_KindOfTag(chunk->GetTag());
    if (kind < 0) {
        PxPrint("data type unknown (%s)\n", BankName(m_EntryWork.DataBankNo));
        PX_TRAP();
        return 0;
    }
    elm->Kind = PxUint32(kind);
    // The archive itself, and texture-index chunks until the end of their list.
    if (kind == DATA_KIND_PXCA || kind == DATA_KIND_DTTB) return elm->Kind;

    const DataKindHandler* handler = DataMgr_GetKindHandler(PxUint32(kind));
    if (handler && handler->Create) {
        const DataMgrEngineHooks& hooks = DataMgr_GetEngineHooks();
        const bool model = IsModel(PxUint32(kind));
        // Shader flags apply while the model is being made, so the bank's table is installed
        // before Create and the default one after it. Without the second switch the next model
        // made elsewhere would use this bank's table.
        if (model && hooks.SetShaderFlagTable) hooks.SetShaderFlagTable(m_EntryWork.pEntryInfo->pDrawObjShaderFlagTbl);
        const DataKindCreateInfo ci{m_EntryWork.DataBankNo, m_EntryWork.TotalChunkNo, m_EntryWork.bModelBindGL};
        elm->pData = handler->Create(chunk, &ci);
        // The handler is kept only beside a real object. An object without a handler is taken for
        // a CDataContainer by the error scan, so the two fields must be set together.
        elm->pHandler = elm->pData ? handler : nullptr;
        if (model && hooks.SetShaderFlagTable) {
            hooks.SetShaderFlagTable(hooks.GetDefaultDrawObjShaderFlagTbl ? hooks.GetDefaultDrawObjShaderFlagTbl()
                                                                          : nullptr);
        }
        return elm->Kind;
    }
    // The kinds that become engine objects are not made without their maker;
    // the others are always containers.
    const PxUint32 k = elm->Kind;
    const bool engineKind = k <= DATA_KIND_DTSF || k == DATA_KIND_DCAM || k == DATA_KIND_DLIT ||
                            k == DATA_KIND_DMMT || k == DATA_KIND_DMRT || k == DATA_KIND_DDDM || k == DATA_KIND_VMDL;
    if (engineKind) {
        NotMade(elm);
        return elm->Kind;
    }
    // The container is stored even when it is in error. DoAJob_Entry02_02 finds it through
    // CheckError and fails the bank.
    auto* container = new CDataContainer(chunk);
    PX_ASSERT(container->GetData() != nullptr || container->CheckError());
    elm->pData = container;
    return elm->Kind;
}

void CDataManager::_entry1DTTB(PxChunk* chunk, DATABANKDATAELM* elm)
{
    // The caller passes the chunks of a finished list one by one, and other tags leave here with
    // their element untouched.
    if (chunk->GetTag() != PX_TAG('D', 'T', 'T', 'B')) return;
    const DataMgrEngineHooks& hooks = DataMgr_GetEngineHooks();
    elm->Kind = DATA_KIND_DTTB;
    const DataKindHandler* handler = DataMgr_GetKindHandler(DATA_KIND_DTTB);
    if (hooks.BuildIndexTexture && handler) {
        // pBlockTexture is the last non-common DTEX object of this list, or null if the list had
        // none. That is why index chunks are built after the list and not in chunk order.
        elm->pData = hooks.BuildIndexTexture(chunk, m_EntryWork.pBlockTexture, DataBankCommonTextureTbl,
                                             DataBankCommonTextureNum);
        elm->pHandler = elm->pData ? handler : nullptr;
        return;
    }
    NotMade(elm);
}

void CDataManager::NotMade(DATABANKDATAELM* elm)
{
    elm->pData = nullptr;
    elm->pHandler = nullptr;
    elm->bNotMade = PX_TRUE;
    // One bit per kind remembers what was logged: kind 5 uses bit 0x20. Kinds go up to 26, so they
    // fit the 32 bits; a kind of 32 or more would need a wider field.
    if (m_reportedKinds & (1u << elm->Kind)) return;
    m_reportedKinds |= 1u << elm->Kind;
    PxLogPrint("CDataManager : no object maker for kind %d, its chunks are not made", int(elm->Kind));
}

PxSint32 CDataManager::DoAJob_Entry02_01()
{
    EntryWork& w = m_EntryWork;
    DATABANKENTRYINFO& info = *w.pEntryInfo;
    const DataMgrEngineHooks& hooks = DataMgr_GetEngineHooks();
    // A new list begins. If the step returns below before taking the first chunk, this runs again
    // with the same result, since TotalChunkNo has not moved.
    if (w.CnkCnt == 0) {
        w.cnknum = PxPXCA_GetNumCnkUnderList(w.ChunkTop, w.CnkListCnt);
        w.pBlockTexture = nullptr;
        w.blockStartChunkNo = w.TotalChunkNo;
    }
    const PxUint64 start = PxTimerGetCount();
    // In lock step the clock is not consulted: elapsed stays 0, and the slice is cut by bytes, by
    // the end of the list or by a busy texture system.
    const bool timed = !DataMgr_IsLockStep();
    PxUint32 stepBytes = 0;
    PxUint64 elapsed = 0;
    do {
        PxChunk* chunk = PxPXCA_GetCnk(w.ChunkTop, w.CnkListCnt, w.CnkCnt);
        const PxUint32 tag = chunk->GetTag();
        // Texture chunks wait while the texture system still loads in the background.
        if ((tag == PX_TAG('D', 'T', 'E', 'X') || tag == PX_TAG('D', 'D', 'D', 'M')) && hooks.TextureServerBusy &&
            hooks.TextureServerBusy()) {
            // No counter has moved for this chunk, so the next call takes up the same one.
            return JOB_STATUS_WORKING;
        }
        DATABANKDATAELM* elm = &info.pData[w.TotalChunkNo];
        const PxUint32 kind = _entry1Data(chunk, elm);
        if (IsModel(kind)) {
            // Counted by kind, even if the model was not made. _entryBankObject3D sizes its array
            // from this count and relies on finding as many model elements.
            ++info.Object3DNum;
        } else if (kind == DATA_KIND_DTEX) {
            bool common = false;
            // A DTEX in a common-texture bank goes into each matching slot of the shared table,
            // where index chunks of other banks can pick from it. It then does not become this
            // list's full texture.
            for (PxSint32 k = 0; k < DataBankCommonTextureNum; ++k) {
                if (CommonTexBankNo2BankNo[k] != w.DataBankNo) continue;
                DataBankCommonTextureTbl[k] = elm->pData;
                PxErrorPrint("CommonTexRead[0201] %d %d", w.DataBankNo, k);
                common = true;
            }
            if (!common) w.pBlockTexture = elm->pData;
        }
        ++w.TotalChunkNo;
        ++w.CnkCnt;
        // A large chunk counts as one byte more than the budget. That is enough to end the slice,
        // and it keeps a huge size from wrapping the 32-bit sum and letting the loop run on.
        stepBytes += chunk->GetSize() > DATAMGR_STEP_BYTES ? DATAMGR_STEP_BYTES + 1 : chunk->GetSize();
        if (timed) elapsed = PxTimerCountToMicro(PxTimerGetCount() - start);
    } while (w.CnkCnt < w.cnknum && stepBytes <= DATAMGR_STEP_BYTES && elapsed <= DATAMGR_STEP_MICRO);
    if (w.CnkCnt < w.cnknum) return JOB_STATUS_WORKING;

    // The list is done: its texture-index chunks pick from its full texture.
    w.CnkCnt = 0;
    // j numbers elements across the bank, while the archive wants the slot within the list. If the
    // first list had 4 chunks, the second starts at 4 and its element 5 is slot 1.
    for (PxSint32 j = w.blockStartChunkNo; j < w.TotalChunkNo; ++j) {
        _entry1DTTB(PxPXCA_GetCnk(w.ChunkTop, w.CnkListCnt, j - w.blockStartChunkNo), &info.pData[j]);
    }
    // CnkCnt is back at 0, so the next call sets up the following list. After the last list the
    // job moves on to pairing the objects.
    if (++w.CnkListCnt >= w.cnklistnum) {
        w.CnkListCnt = 0;
        m_CurJob.Status = 4;
    }
    return JOB_STATUS_WORKING;
}

// ---- [objects] ----------------------------------------------------------------

void CDataManager::_entry1Object3D(PxSint32 object, PxSint32 model, PxSint32 texture)
{
    DATABANKENTRYINFO& info = *m_EntryWork.pEntryInfo;
    DATABANKDVOBJECT3DELM& o = info.pObject3D[object];
    // Cleared first, so the early return below leaves both ids at -1 and no object.
    o = DATABANKDVOBJECT3DELM{nullptr, -1, -1};
    const PxSint32 n = PxSint32(info.DataNum);
    // A model or texture whose kind has no maker was not made: no id for it.
    if (!ChkPermissibleId(model, n, 0) || info.pData[model].bNotMade) return;
    const bool textureValid = ChkPermissibleId(texture, n, 0) && !info.pData[texture].bNotMade;
    o.ModelId = PxSint16(model);
    // A missing texture does not stop the model: the id is -1 and the hook receives null. The
    // casts to 16 bits hold because DoAJob_Entry02_00 limits the number of chunks.
    o.TextureId = textureValid ? PxSint16(texture) : PxSint16(-1);
    const DataMgrEngineHooks& hooks = DataMgr_GetEngineHooks();
    if (hooks.CreateObject3D) {
        o.pObject3D = hooks.CreateObject3D(info.pData[model].pData, textureValid ? info.pData[texture].pData : nullptr);
    }
}

void CDataManager::_entryBankObject3D()
{
    DATABANKENTRYINFO& info = *m_EntryWork.pEntryInfo;
    if (info.Object3DNum == 0) return;
    info.pObject3D = static_cast<DATABANKDVOBJECT3DELM*>(PxHeapAlloc(sizeof(DATABANKDVOBJECT3DELM) * info.Object3DNum));
    if (!info.pObject3D) {
        // Without memory the bank simply has no 3-D objects. The count must drop to 0 as well,
        // because the fetch loop indexes the array by it.
        info.Object3DNum = 0;
        return;
    }
    for (PxUint32 i = 0; i < info.Object3DNum; ++i) info.pObject3D[i] = DATABANKDVOBJECT3DELM{nullptr, -1, -1};
    const PxUint32 n = info.DataNum;
    // mc and tc walk the same elements separately, so the n-th DMDL takes the n-th texture index
    // wherever they stand. Kinds DMDL, DMDL, DTTB, DTTB give the pairs 0 with 2 and 1 with 3.
    PxUint32 mc = 0, tc = 0;
    for (PxUint32 i = 0; i < info.Object3DNum; ++i) {
        while (mc < n && !IsModel(info.pData[mc].Kind)) ++mc;
        if (mc >= n) break;
        if (info.pData[mc].Kind == DATA_KIND_DMDL) {
            while (tc < n && info.pData[tc].Kind != DATA_KIND_DTTB) ++tc;
            _entry1Object3D(PxSint32(i), PxSint32(mc), PxSint32(tc));
            // The index is used up even if the model was not made, which keeps later models with
            // their own textures. Once tc reaches the end it stays there.
            if (tc < n) ++tc;
        } else {
            // A VMDL takes its texture number from a table by object number and uses up no index
            // chunk. The answer -2 leaves the element empty, while other values go on to the id
            // check.
            const PxSint32 tex = GetBankVRTexId(m_EntryWork.DataBankNo, PxSint32(i));
            if (tex != -2) _entry1Object3D(PxSint32(i), PxSint32(mc), tex);
        }
        ++mc;
    }
}

void CDataManager::DoFetchObject3D()
{
    const DataMgrEngineHooks& hooks = DataMgr_GetEngineHooks();
    if (!hooks.FetchObject3D) return;
    DATABANKENTRYINFO& info = *m_EntryWork.pEntryInfo;
    if (hooks.FetchBegin) hooks.FetchBegin();
    for (PxUint32 i = 0; i < info.Object3DNum; ++i) {
        UserServerExecute(0xE2);
        // An element may have ids but no object, for instance when no maker is hooked, so the
        // pointer is tested and the object number still follows the array position.
        if (info.pObject3D[i].pObject3D) hooks.FetchObject3D(info.pObject3D[i].pObject3D, m_EntryWork.DataBankNo, PxSint32(i));
    }
    if (hooks.FetchEnd) hooks.FetchEnd();
}

// ---- [finish] -----------------------------------------------------------------

PxSint32 CDataManager::DoAJob_Entry02_02()
{
    const DataMgrEngineHooks& hooks = DataMgr_GetEngineHooks();
    // Waits for background texture loads, unless the texture system reports its background copy
    // setting. The wait stands before the pairing, so repeated calls do not make the objects
    // twice.
    if (hooks.TextureServerBusy && hooks.TextureServerBusy() &&
        !(hooks.TextureGetLoadBackGroundCopy && hooks.TextureGetLoadBackGroundCopy())) {
        return JOB_STATUS_WORKING;
    }
    _entryBankObject3D();
    DATABANKENTRYINFO& info = *m_EntryWork.pEntryInfo;
    if (info.Object3DNum > 0 && m_EnableFetchShader) DoFetchObject3D();
    CloseFile();
    // The chunk pointers went with the file buffer just closed. Objects made earlier must hold
    // their own copies by now.
    m_EntryWork.ChunkTop = nullptr;
    bool ok = true;
    for (PxUint32 j = 0; j < info.DataNum; ++j) {
        const DATABANKDATAELM& e = info.pData[j];
        // Elements without an object are passed over, so a maker that returned null does not fail
        // the bank; an object that reports an error does.
        if (!e.pData || e.Kind < 1 || e.Kind > 26) continue;
        const bool error = e.pHandler ? (e.pHandler->IsError && e.pHandler->IsError(e.pData))
                                      : static_cast<const CDataContainer*>(e.pData)->CheckError() != 0;
        if (error) {
            PxLogPrint("couldn't init databank (%s,%d)", BankName(m_EntryWork.DataBankNo), PxSint32(j));
            ok = false;
        }
    }
    return FinishEntry(ok);
}

PxSint32 CDataManager::FinishEntry(PxBool ok)
{
    DATABANKENTRYINFO& info = *m_EntryWork.pEntryInfo;
    // The failure is recorded per bank, because the job itself returns FINISHED in both cases.
    m_entryFailed[m_EntryWork.DataBankNo] = !ok;
    if (ok) {
        info.SetEntryStatus(DATABANK_ENTRY_LOADED);
    } else {
        // A bank that failed is not loaded and keeps no reference.
        FreeElements(&info);
        info.SetRefCount(0);
        info.SetEntryStatus(DATABANK_ENTRY_NONE);
    }
    m_CurJob.Status = 5;
    return JOB_STATUS_FINISHED;
}

// The bank file is missing, unreadable or not a well-formed archive: the entry ends
// with nothing loaded, so a flush never waits on it.
PxSint32 CDataManager::FailEntry(PxSint32 dataNo)
{
    PxLogPrint("couldn't init databank (%s,%d)", BankName(m_EntryWork.DataBankNo), dataNo);
    CloseFile();
    m_EntryWork.ChunkTop = nullptr;
    return FinishEntry(PX_FALSE);
}
