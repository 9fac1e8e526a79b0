// Effect data and resource packs: whole-image checks, solving, the data
// instance's cursors and its resource table.
// Sections: [image checks] [solving] [cursors] [resources]
#include "FnkData.h"

#include "QmkHeap.h"
#include "QmkServer.h"

#include <cstring>

namespace {

// ---- [image checks] -------------------------------------------------------------
// Relocated records are followed only after proving that every record, list
// and string they lead to lies wholly inside the image.
struct Image {
    // First byte of the image. It must be the same address the chunk was relocated at, because
    // pointers are compared with it as plain addresses.
    const uint8_t* base;
    // Held in 64 bits so that counts taken from the file can be multiplied and compared without
    // wrapping at 32 bits.
    QmUint64       size;

    // Records are made of 32-bit words: they must also lie on 4 bytes.
    bool In(const void* p, QmUint64 bytes, uintptr_t align = 4) const
    {
        // The test works on integers, so a wild pointer is only compared here and never followed.
        const auto at = reinterpret_cast<uintptr_t>(p);
        const auto lo = reinterpret_cast<uintptr_t>(base);
        if (!p || at < lo || at % align != 0) return false;
        const QmUint64 off = at - lo;
        // Subtracting from size instead of adding to off keeps a huge byte count from wrapping.
        // With size 100 and off 96, a request for 8 bytes fails because 8 > 4, while 4 bytes pass.
        return off <= size && bytes <= size - off;
    }
    // A pointer list of n entries whose targets each hold `bytes`.
    template <class T> bool List(const QmChunkPtr<QmChunkPtr<T>>& list, QmUint32 n, QmUint64 bytes = sizeof(T)) const
    {
        // An empty list passes whatever its pointer holds, so readers must look at the count
        // before they touch the list.
        if (n == 0) return true;
        const QmChunkPtr<T>* a = list.Get();
        // The offsets themselves must be inside before a[i] is read. A count of 0xFFFFFFFF asks
        // for about 16 GB here instead of wrapping to a small number.
        if (!In(a, QmUint64(n) * 4)) return false;
        for (QmUint32 i = 0; i < n; ++i)
            if (!In(a[i].Get(), bytes)) return false;
        return true;
    }
    // A string passes when a terminating zero is found before the image ends. Text may start at
    // any byte, hence the alignment of 1.
    bool String(const char* s) const
    {
        if (!In(s, 1, 1)) return false;
        const QmUint64 left = size - QmUint64(reinterpret_cast<const uint8_t*>(s) - base);
        return std::memchr(s, 0, size_t(left)) != nullptr;
    }
    // A chunk whose 16-byte header and payload of `payload` bytes fit.
    bool ChunkPayload(const QmChunk* c, QmUint64 payload) const
    {
        // The header is proved readable before headsize is used. A headsize below the header's own
        // size would make the payload overlap it.
        if (!In(c, sizeof(QmChunk)) || c->headsize < sizeof(QmChunk)) return false;
        return In(reinterpret_cast<const uint8_t*>(c) + c->headsize, payload);
    }
};

// Proves the offsets and entries of one resource list. The Index inside an entry is not tested
// here; GetResourcePtr checks it against the table on use.
template <class T> bool CheckResList(const Image& im, const _fndResList<T>& l) { return im.List(l.ppArray, l.Num); }

// Expects the leaf record itself to be proved inside the image by the caller's List call. It then
// works downwards, testing each list before reading the records it names.
bool CheckLeaf(const Image& im, const _fndLeaf* leaf)
{
    const _fndLeafControl& c = leaf->LeafCtrl;
    const _fndResource& r = c.Resource;
    bool ok = true;
    // Resource is a union, so ResType decides which view of its words holds real lists. A reader
    // of another view would follow pointers that were not tested here.
    switch (c.ResType) {
    case FND_RES_MODEL:
        ok = CheckResList(im, r.ResArrayModel.DMD) && CheckResList(im, r.ResArrayModel.DMT) &&
             CheckResList(im, r.ResArrayModel.DMO) && CheckResList(im, r.ResArrayModel.DTX);
        break;
    case FND_RES_PICTREL:
        ok = CheckResList(im, r.ResArrayPictrel.DSP) && CheckResList(im, r.ResArrayPictrel.DTX);
        break;
    case FND_RES_CAMERA:
        ok = CheckResList(im, r.ResArrayCamera.DCA) && CheckResList(im, r.ResArrayCamera.DCM);
        break;
    case FND_RES_LIGHT:
        ok = CheckResList(im, r.ResArrayLight.DLI) && CheckResList(im, r.ResArrayLight.DLM);
        break;
    case FND_RES_PRIMITIVE: ok = CheckResList(im, r.ResArrayPrimitive.DTX); break;
    default: break;  // the lists of other types are not read
    }
    if (!ok || !im.List(leaf->ppMomList, leaf->MomListNum)) return false;
    for (QmUint32 i = 0; i < leaf->MomListNum; ++i) {
        const _fndMomList* list = leaf->ppMomList.Get()[i].Get();
        // The List call above proved every list record, so its count and pointer can be read now;
        // the same step repeats for the module records below.
        if (!im.List(list->ppMom, list->MomNum)) return false;
        for (QmUint32 m = 0; m < list->MomNum; ++m) {
            const _fndMom* mom = list->ppMom.Get()[m].Get();
            // Only the room for the parameter words is proved. Whether a word is a number or a
            // pointer to a nested set is not known here, so GetParamSet tests those pointers on
            // use.
            if (mom->ParamNum && !im.In(mom->pParam.Get(), QmUint64(mom->ParamNum) * 4)) return false;
        }
    }
    return true;
}

// Beyond bounds, this proves the cross references between records: coordinate branch and chain
// targets lie below the trunk's branch count, and a model attach index lies below the branch's
// leaf count.
bool CheckBranch(const Image& im, const _fndBranch* br, QmUint32 branchNum)
{
    const _fndBranchControl& c = br->BranchCtrl;
    // A null name is valid and means the node is chosen by number, so only a name that is present
    // is tested.
    if (c.CoordNodeName.Get() && !im.String(c.CoordNodeName.Get())) return false;
    // CoordBranchNo counts only for target 2, so other targets may carry any value there.
    if (c.CoordTarget == 2 && c.CoordBranchNo >= branchNum) return false;
    if (!im.List(c.ppChain, c.ChainNum)) return false;
    for (QmUint32 i = 0; i < c.ChainNum; ++i)
        if (c.ppChain.Get()[i].Get()->Index >= branchNum) return false;
    if (!im.List(br->ppLeaf, br->LeafNum)) return false;
    for (QmUint32 i = 0; i < br->LeafNum; ++i) {
        const _fndLeaf* leaf = br->ppLeaf.Get()[i].Get();
        if ((leaf->LeafCtrl.Flags & FND_LEAF_MODEL_ATTACH) && leaf->LeafCtrl.ModelAttachIndex >= br->LeafNum)
            return false;
        if (!CheckLeaf(im, leaf)) return false;
    }
    return true;
}

// Walks the tree from trunk to branch to leaf. It needs a relocated image and a caller that has
// proved the header fields before pCnkArray to be readable, since TrunkNum is read at once.
bool CheckFBDA(const Image& im, const _fndHeader* h)
{
    if (!im.In(h->pCnkArray, QmUint64(h->TrunkNum) * sizeof(_fndChunkArray))) return false;
    for (QmUint32 t = 0; t < h->TrunkNum; ++t) {
        const QmChunk* c = h->pCnkArray[t].pCnkData.Get();
        if (!c) continue;  // an empty entry: no trunk data
        // Proves room for the trunk record before the cast below reads its counts. The payload
        // starts after headsize, which may be larger than the standard header.
        if (!im.ChunkPayload(c, sizeof(_fndTrunk))) return false;
        const auto* trunk = reinterpret_cast<const _fndTrunk*>(reinterpret_cast<const uint8_t*>(c) + c->headsize);
        if (!im.List(trunk->TrunkCtrl.ppSimpleNotice, trunk->TrunkCtrl.SimpleNoticeNum)) return false;
        if (!im.List(trunk->ppBranch, trunk->BranchNum)) return false;
        for (QmUint32 b = 0; b < trunk->BranchNum; ++b)
            if (!CheckBranch(im, trunk->ppBranch.Get()[b].Get(), trunk->BranchNum)) return false;
    }
    return true;
}

// Checks each resource chunk only as a block of bytes. What lies inside it is left to the essence
// that later reads it.
bool CheckFBRS(const Image& im, const _fbrHeader* h)
{
    if (!im.In(h->pCnkArray, QmUint64(h->ResNum) * sizeof(_fbrChunkArray))) return false;
    for (QmUint32 i = 0; i < h->ResNum; ++i) {
        const QmChunk* c = h->pCnkArray[i].pCnkData.Get();
        if (!c) continue;
        // The resource readers take the chunk's size word as its extent.
        if (!im.In(c, sizeof(QmChunk)) || c->headsize < sizeof(QmChunk) || c->size < c->headsize ||
            !im.In(c, c->size))
            return false;
    }
    return true;
}

// The POF0 chunk at the header's offset and its list, or false.
bool FindPOF0(QmChunk* chunk, QmUint32 size, QmUint32 pof0Offset, const void** list, QmUint32* listSize)
{
    // The offset is compared with size before the subtraction, which would otherwise wrap for an
    // offset past the end and let it through.
    if (pof0Offset % 4 != 0 || pof0Offset > size || size - pof0Offset < sizeof(QmChunk)) return false;
    auto* pof0 = reinterpret_cast<QmChunk*>(reinterpret_cast<uint8_t*>(chunk) + pof0Offset);
    if (pof0->GetTag() != QMCHUNK_TAG_POF0 || pof0->headsize < sizeof(QmChunk) ||
        pof0->headsize > size - pof0Offset)
        return false;
    *list = QmkCnkGetData(pof0);
    *listSize = size - pof0Offset - pof0->headsize;
    return true;
}

// Relocates (when not yet) and checks the tree; undoes the relocation of a
// tree that fails. relocatedFlags is the system-flag word a fresh relocation leaves.
template <class Header>
Header* Solve(QmChunk* chunk, QmUint32 size, QmUint32 headerBytes, bool (*check)(const Image&, const Header*),
              bool keepFlags, const char* tagName)
{
    const Image im{reinterpret_cast<const uint8_t*>(chunk), size};
    auto* h = reinterpret_cast<Header*>(chunk);
    // A relocated image must not be relocated again, since its fields already hold self-relative
    // offsets. It is still checked against the size passed in this call, and a failure here leaves
    // the relocation in place because this call did not make it.
    if (chunk->GetSystemFlag() & QMCHUNK_SYSTEMFLAG_RELOCATED) {
        if (check(im, h)) return h;
        QmkLogPrint("[Fnk][Err]%s is broken.\n", tagName);
        return nullptr;
    }
    const void* list = nullptr;
    QmUint32 listSize = 0;
    // The size test comes first because POF0Offset is itself a header field and may be read only
    // when the header fits.
    if (size < headerBytes || !FindPOF0(chunk, size, h->POF0Offset, &list, &listSize)) {
        QmkLogPrint("[Fnk][Err]Not found POF0.\n");
        return nullptr;
    }
    // Saved before relocation so that the failure path can put back the exact flag word.
    const uint16_t flags = chunk->GetSystemFlag();
    if (!QmkPOF0_ManualInitialize(chunk, size, list, listSize)) {
        QmkLogPrint("[Fnk][Err]%s is broken.\n", tagName);
        return nullptr;
    }
    // The tree can be checked only after relocation, because the accessors used by the checks
    // expect self-relative offsets.
    if (!check(im, h)) {
        // Turns the fields back into file offsets. Together with the restored flags, this lets a
        // later solve start again from an unrelocated image.
        QmkPOF0_ManualClrAdrInfo(chunk, size, list, listSize);
        chunk->SetSystemFlag(flags);
        QmkLogPrint("[Fnk][Err]%s is broken.\n", tagName);
        return nullptr;
    }
    // A pack keeps its other system flags and gains the relocated bit; effect data is left with
    // the relocated bit alone.
    chunk->SetSystemFlag(keepFlags ? uint16_t(flags | QMCHUNK_SYSTEMFLAG_RELOCATED) : QMCHUNK_SYSTEMFLAG_RELOCATED);
    return h;
}

bool Relocated(const QmChunk* c) { return c->GetSystemFlag() & QMCHUNK_SYSTEMFLAG_RELOCATED; }

}  // namespace

void _fnkHeapFree(void* p)
{
    if (p) QmkHeapFree(p);
}

// ---- [solving] -----------------------------------------------------------------

_fndHeader* FnkSolveChunkFBDA(QmChunk* chunk, QmUint32 size)
{
    if (!chunk) {
        QmkLogPrint("[Fnk][Err]FBDA chunk is NULL.\n");
        return nullptr;
    }
    // The size test must stay to the left of the tag test, which reads the chunk header.
    if (size < sizeof(QmChunk) || chunk->GetTag() != FNK_TAG_FBDA) {
        QmkLogPrint("[Fnk][Err]FBDA is wrong.\n");
        return nullptr;
    }
    if (reinterpret_cast<uintptr_t>(chunk) % 4 != 0) {
        QmkLogPrint("[Fnk][Err]FBDA is broken.\n");
        return nullptr;
    }
    if (size < offsetof(_fndHeader, pCnkArray)) {
        QmkLogPrint("[Fnk][Err]FBDA is broken.\n");
        return nullptr;
    }
    auto* h = reinterpret_cast<_fndHeader*>(chunk);
    // The version is compared only on the first solve; an image that already carries the relocated
    // flag goes straight to the tree check.
    if (!Relocated(chunk) && h->Version != FNK_DATA_VERSION) {
        QmkLogPrint("[Fnk][Err]FBDA(Fennlow Native Data) Version is incorrect.\n");
        // The decimal version splits into a date and a revision: 2005080902 / 100 gives 20050809
        // and 2005080902 % 100 gives 2.
        QmkLogPrint("[Fnk][Err] -> Quenlor : Ver%8d R%d.\n", int(FNK_DATA_VERSION / 100), int(FNK_DATA_VERSION % 100));
        QmkLogPrint("[Fnk][Err] -> FBDA    : Ver%8u R%u.\n", h->Version / 100, h->Version % 100);
        return nullptr;
    }
    return Solve<_fndHeader>(chunk, size, offsetof(_fndHeader, pCnkArray), CheckFBDA, false, "FBDA");
}

// No size is passed, so the caller must already know that the image reaches past the Version
// field.
bool FnkVersionCheckFBDA(QmChunk* chunk)
{
    return chunk && chunk->GetTag() == FNK_TAG_FBDA && reinterpret_cast<_fndHeader*>(chunk)->Version == FNK_DATA_VERSION;
}

// Works before relocation too, since the count is a plain number and no pointer is followed.
QmUint32 FnkGetTrunkNum(_fndHeader* header)
{
    return header && header->CnkHeader.GetTag() == FNK_TAG_FBDA ? header->TrunkNum : 0;
}

// The relocated flag is required because pCnkData can be followed only in its self-relative form.
// The result is the chunk's payload, and an empty entry gives null just as a bad index does.
_fndTrunk* FnkGetTrunkData(_fndHeader* header, QmUint32 index)
{
    if (!header || header->CnkHeader.GetTag() != FNK_TAG_FBDA || !Relocated(&header->CnkHeader) ||
        index >= header->TrunkNum)
        return nullptr;
    QmChunk* c = header->pCnkArray[index].pCnkData.Get();
    return c ? static_cast<_fndTrunk*>(QmkCnkGetData(c)) : nullptr;
}

// A stored word of 0 looks the same as a refused call, so callers that must tell them apart should
// test the index first.
QmUint32 FnkGetTrunkParam(_fndHeader* header, QmUint32 index)
{
    if (!header || header->CnkHeader.GetTag() != FNK_TAG_FBDA || !Relocated(&header->CnkHeader) ||
        index >= header->TrunkNum)
        return 0;
    return header->pCnkArray[index].Param;
}

// Follows the same steps as the effect data solver but does not compare the version;
// FnkVersionCheckFBRS is the separate test for that.
_fbrHeader* FnkSolveChunkFBRS(QmChunk* chunk, QmUint32 size)
{
    if (!chunk) {
        QmkLogPrint("[Fnk][Err]FBRS chunk is NULL.\n");
        return nullptr;
    }
    if (size < sizeof(QmChunk) || chunk->GetTag() != FNK_TAG_FBRS) {
        QmkLogPrint("[Fnk][Err]FBRS is wrong.\n");
        return nullptr;
    }
    if (reinterpret_cast<uintptr_t>(chunk) % 4 != 0) {
        QmkLogPrint("[Fnk][Err]FBRS is broken.\n");
        return nullptr;
    }
    // Every header field, the relocated flag's check included, lies behind the chunk header.
    if (size < offsetof(_fbrHeader, pCnkArray)) {
        QmkLogPrint("[Fnk][Err]FBRS is wrong.\n");
        return nullptr;
    }
    return Solve<_fbrHeader>(chunk, size, offsetof(_fbrHeader, pCnkArray), CheckFBRS, true, "FBRS");
}

bool FnkVersionCheckFBRS(QmChunk* chunk)
{
    return chunk && chunk->GetTag() == FNK_TAG_FBRS && reinterpret_cast<_fbrHeader*>(chunk)->Version == FNK_DATA_VERSION;
}

QmUint32 FnkGetResourceNum(_fbrHeader* header)
{
    return header && header->CnkHeader.GetTag() == FNK_TAG_FBRS ? header->ResNum : 0;
}

// Returns the resource chunk with its header, unlike FnkGetTrunkData, because the essence setup is
// chosen by the chunk's tag.
QmChunk* FnkGetResourceData(_fbrHeader* header, QmUint32 index)
{
    if (!header || header->CnkHeader.GetTag() != FNK_TAG_FBRS || !Relocated(&header->CnkHeader) ||
        index >= header->ResNum)
        return nullptr;
    return header->pCnkArray[index].pCnkData.Get();
}

QmSint32 FnkGetVirtualResourceId(_fbrHeader* header, QmUint32 index)
{
    if (!header || header->CnkHeader.GetTag() != FNK_TAG_FBRS || !Relocated(&header->CnkHeader) ||
        index >= header->ResNum)
        return 0;
    return header->pCnkArray[index].VirtualResId;
}

// ---- [cursors] -------------------------------------------------------------------

FnkDataInst::FnkDataInst(QmChunk* effectData, QmUint32 size, int dataId, int dataSubId)
    : _pDatHeader(FnkSolveChunkFBDA(effectData, size)), _pCurTrunk(nullptr), _pCurBranch(nullptr),
      _pCurLeaf(nullptr), _pCurMom(nullptr), _pEsServer(_qmkGetDefaultEssenceServer()), _ppEsInst(nullptr),
      _pResHandle(nullptr), _pVResId(nullptr), _pResFlags(nullptr), _NumResInst(0), _NumRes(0), _DataID(dataId),
      _DataSubID(dataSubId), _errorCode(FNK_ERR_NONE), _DatSize(_pDatHeader ? size : 0)
{
    SetTag(QMK_TAG('F', 'C', 'B', 'S'));
    ClearStatus();
    // Trunk 0 is current from the start. If the data did not solve or that entry is empty, the
    // cursor is null and the getters answer null or 0.
    _pCurTrunk = FnkGetTrunkData(_pDatHeader, 0);
    if (!_pEsServer) {
        SetError();
        _errorCode = FNK_ERR_NO_SERVER;
    }
}

FnkDataInst::~FnkDataInst()
{
    // Must run before the tables are freed, since it reads them to destroy the owned essences. In
    // a destructor the virtual _detachResource call reaches this class's version, not an override.
    DetachResource(0, true);
    _fnkHeapFree(_ppEsInst);
    _fnkHeapFree(_pResHandle);
    _fnkHeapFree(_pVResId);
    _fnkHeapFree(_pResFlags);
}

// Applies the image checks to the solved data for later readers. It also demands 4-byte alignment,
// and answers false when no data was solved.
bool FnkDataInst::CheckInImage(const void* p, QmUint64 bytes) const
{
    return _pDatHeader && Image{reinterpret_cast<const uint8_t*>(_pDatHeader), _DatSize}.In(p, bytes);
}

_fndMomParamSet* FnkDataInst::GetParamSet(const _fndMomParam* word)
{
    if (!word || !CheckInImage(word, 4)) return nullptr;
    // The offset counts from the word's own address, so the word must be the one in the image; a
    // copy made elsewhere would lead to a wrong place.
    _fndMomParamSet* set = word->pParamSet.Get();
    if (!CheckInImage(set, sizeof(_fndMomParamSet))) return nullptr;
    if (set->ParamNum && !CheckInImage(set->pParam.Get(), QmUint64(set->ParamNum) * 4)) return nullptr;
    return set;
}

// An index out of range leaves all cursors as they were. An empty entry also returns false, but by
// then the trunk cursor is null and the lower ones are cleared.
bool FnkDataInst::SetCurrentTrunkData(QmUint32 no)
{
    if (no >= FnkGetTrunkNum(_pDatHeader)) return false;
    _pCurTrunk = FnkGetTrunkData(_pDatHeader, no);
    _pCurBranch = nullptr;
    _pCurLeaf = nullptr;
    _pCurMom = nullptr;
    return _pCurTrunk != nullptr;
}

bool FnkDataInst::CheckExistTrunkData(QmUint32 no) { return FnkGetTrunkData(_pDatHeader, no) != nullptr; }
QmUint32 FnkDataInst::GetTrunkDataNum() { return FnkGetTrunkNum(_pDatHeader); }
_fndTrunkControl* FnkDataInst::GetTrunkControl() { return _pCurTrunk ? &_pCurTrunk->TrunkCtrl : nullptr; }
QmUint32 FnkDataInst::GetBranchNum() { return _pCurTrunk ? _pCurTrunk->BranchNum : 0; }

// A failed call keeps the old cursors. The list is followed without null tests because solving
// proved every entry.
bool FnkDataInst::SetCurrentBranchData(QmUint32 no)
{
    if (!_pCurTrunk || no >= _pCurTrunk->BranchNum) return false;
    _pCurBranch = _pCurTrunk->ppBranch.Get()[no].Get();
    _pCurLeaf = nullptr;
    _pCurMom = nullptr;
    return true;
}

_fndBranchControl* FnkDataInst::GetBranchControl() { return _pCurBranch ? &_pCurBranch->BranchCtrl : nullptr; }
QmUint32 FnkDataInst::GetLeafNum() { return _pCurBranch ? _pCurBranch->LeafNum : 0; }

bool FnkDataInst::SetCurrentLeafData(QmUint32 no)
{
    if (!_pCurBranch || no >= _pCurBranch->LeafNum) return false;
    _pCurLeaf = _pCurBranch->ppLeaf.Get()[no].Get();
    _pCurMom = nullptr;
    return true;
}

_fndLeafControl* FnkDataInst::GetLeafControl() { return _pCurLeaf ? &_pCurLeaf->LeafCtrl : nullptr; }
QmUint32 FnkDataInst::GetMomlistNum() { return _pCurLeaf ? _pCurLeaf->MomListNum : 0; }

_fndMomList* FnkDataInst::GetMomlist(int id)
{
    if (!_pCurLeaf || _pCurLeaf->MomListNum == 0) return nullptr;
    const QmChunkPtr<_fndMomList>* lists = _pCurLeaf->ppMomList.Get();
    // Returns the first list whatever its own Id is. For other ids the first match wins, so a
    // later duplicate is not reached.
    if (id == -1) return lists[0].Get();
    for (QmUint32 i = 0; i < _pCurLeaf->MomListNum; ++i)
        if (lists[i].Get()->MomListCtrl.Id == id) return lists[i].Get();
    return nullptr;
}

QmUint32 FnkDataInst::GetMomNum(int id)
{
    const _fndMomList* list = GetMomlist(id);
    return list ? list->MomNum : 0;
}

// Picks the list within the current leaf, so the leaf cursor must be set first. On failure the
// previous module stays current.
bool FnkDataInst::SetCurrentMomData(int listId, QmUint32 no)
{
    _fndMomList* list = GetMomlist(listId);
    if (!list || no >= list->MomNum) return false;
    _pCurMom = list->ppMom.Get()[no].Get();
    return true;
}

_fndMomControl* FnkDataInst::GetMomControl() { return _pCurMom ? &_pCurMom->MomCtrl : nullptr; }
_fndMomParam* FnkDataInst::GetMomParamPtr() { return _pCurMom ? _pCurMom->pParam.Get() : nullptr; }
QmUint32 FnkDataInst::GetMomParamNum() { return _pCurMom ? _pCurMom->ParamNum : 0; }

// ---- [resources] -------------------------------------------------------------------

FbdResHandle FnkDataInst::AttachResource(QmChunk* pack, QmUint32 size)
{
    // Clears the error of an earlier call, since a standing error would make the loop below attach
    // nothing.
    ResetError();
    _errorCode = FNK_ERR_NONE;
    if (!pack) {
        SetError();
        _errorCode = FNK_ERR_NULL_PACK;
        return 0;
    }
    _fbrHeader* h = FnkSolveChunkFBRS(pack, size);
    QmUint32 n = FnkGetResourceNum(h);
    // The table is made by the first pack that has entries: a first pack of
    // none (or one that did not solve) leaves it to the next.
    if (!_ppEsInst && n > 0) {
        _ppEsInst = static_cast<QmkEssenceBase**>(QmkHeapAlloc(sizeof(QmkEssenceBase*) * n));
        _pResHandle = static_cast<QmUint32*>(QmkHeapAlloc(sizeof(QmUint32) * n));
        _pVResId = static_cast<QmSint32*>(QmkHeapAlloc(sizeof(QmSint32) * n));
        _pResFlags = static_cast<uint8_t*>(QmkHeapAlloc(n));
        // The four arrays are made together or not at all. _NumResInst is set only on success, so
        // loops over the table never run on missing arrays.
        if (!_ppEsInst || !_pResHandle || !_pVResId || !_pResFlags) {
            _fnkHeapFree(_ppEsInst);
            _fnkHeapFree(_pResHandle);
            _fnkHeapFree(_pVResId);
            _fnkHeapFree(_pResFlags);
            _ppEsInst = nullptr;
            _pResHandle = nullptr;
            _pVResId = nullptr;
            _pResFlags = nullptr;
            SetError();
            _errorCode = FNK_ERR_HEAP;
        } else {
            std::memset(_ppEsInst, 0, sizeof(QmkEssenceBase*) * n);
            std::memset(_pResHandle, 0, sizeof(QmUint32) * n);
            // Bytes of 0xFF make every id -1, the value both overwrite calls refuse, so an unused
            // slot cannot be matched by id.
            std::memset(_pVResId, 0xFF, sizeof(QmSint32) * n);
            std::memset(_pResFlags, 0, n);
            _NumResInst = n;
        }
    }
    // Handles count up from 1. In the table 0 marks a slot that no pack has claimed, and as a
    // return value it means a null pack.
    _NumRes += 1;
    const FbdResHandle handle = _NumRes;
    if (CheckError()) return handle;
    // The table does not grow: if the first pack made 3 slots, a later pack of 5 can fill only
    // slots 0 to 2.
    if (n > _NumResInst) n = _NumResInst;
    for (QmUint32 i = 0; i < n; ++i) {
        // Entry i belongs to slot i, and a slot holding an essence keeps it. A later pack
        // therefore fills gaps only.
        if (_ppEsInst[i]) continue;
        QmChunk* chunk = FnkGetResourceData(h, i);
        // Stored before the null test so that an entry without data can still be found by its id
        // and filled by an overwrite call.
        _pVResId[i] = FnkGetVirtualResourceId(h, i);
        if (!chunk) continue;
        // Set before the virtual test so that detaching by this handle also covers an essence the
        // caller supplies later.
        _pResHandle[i] = handle;
        if (chunk->GetSystemFlag() & QMCHUNK_SYSTEMFLAG_VIRTUAL) continue;  // the caller resolves it
        // A failure sets the error state, which makes the remaining calls in this loop return at
        // once.
        _attachResource(chunk, i);
    }
    return handle;
}

// Fills one slot with an essence made by the setup function registered for the chunk's tag. It
// overwrites the slot's pointer, so an old essence must be detached first.
void FnkDataInst::_attachResource(QmChunk* chunk, unsigned index)
{
    if (!chunk || CheckError() || index >= _NumResInst) return;
    QmkEssenceSetup setup = _pEsServer ? _pEsServer->_GetEssenceSetup(chunk->GetTag()) : nullptr;
    QmkEssenceBase* essence = setup ? setup(chunk) : nullptr;
    if (essence) {
        essence->AttachChunkData(chunk);
        _ppEsInst[index] = essence;
        _pResFlags[index] = 0;
    } else {
        SetError();
        _errorCode = FNK_ERR_ESSENCE;
    }
}

void FnkDataInst::_detachResource(unsigned index)
{
    if (index >= _NumResInst) return;
    // Owned essences are destroyed in error too: forgetting them would lose
    // them for good (an essence made before a later one failed, say).
    if (_ppEsInst[index] && !(_pResFlags[index] & 0x01)) delete _ppEsInst[index];
    // The handle and virtual id stay behind, so an overwrite call can still find the emptied slot
    // by its id.
    _ppEsInst[index] = nullptr;
}

// With all set, the handle is ignored. The result is true even when no slot matched.
bool FnkDataInst::DetachResource(FbdResHandle handle, bool all)
{
    for (QmUint32 i = 0; i < _NumResInst; ++i)
        if (all || _pResHandle[i] == handle) _detachResource(i);
    return true;
}

// While the instance is in error every lookup gives null, including slots that were filled before
// the failure.
QmkEssenceBase* FnkDataInst::GetResourcePtr(QmUint32 index)
{
    if (index == 0xFFFFFFFFu || CheckError() || index >= _NumResInst) return nullptr;
    return _ppEsInst[index];
}

// Replaces only the first slot with this id. True means that a slot was found; whether the new
// essence could be made shows in the error state, as the old one is already gone by then.
bool FnkDataInst::OverwriteResource(QmChunk* chunk, int virtualId)
{
    if (!chunk || virtualId == -1 || CheckError()) return false;
    for (QmUint32 i = 0; i < _NumResInst; ++i) {
        if (_pVResId[i] != virtualId) continue;
        _detachResource(i);
        _attachResource(chunk, i);
        return true;
    }
    return false;
}

// Puts one essence into every slot with this id. On false nothing was stored, so the essence
// remains the caller's.
bool FnkDataInst::OverwriteResourceInstance(QmkEssenceBase* essence, int virtualId, bool AutoRelease)
{
    if (!essence || virtualId == -1 || CheckError()) return false;
    bool found = false;
    for (QmUint32 i = 0; i < _NumResInst; ++i) {
        if (_pVResId[i] != virtualId) continue;
        // A slot that already holds this essence keeps it: detaching would destroy it.
        if (_ppEsInst[i] != essence) _detachResource(i);
        _ppEsInst[i] = essence;
        // One essence in several slots is destroyed once: by the first slot.
        _pResFlags[i] = (AutoRelease && !found) ? 0 : 0x01;
        found = true;
    }
    return found;
}
