// Scene tree: lists, ownership and the "SCNE" loader. Every list reads its
// count, refuses it when its items cannot fit in the bytes left, allocates
// and reads its elements in order; the first element that fails stops the
// load, and what was read stays until the scene is freed or reloaded.
// Sections: [lists] [tracks] [casts and faces] [motions and banks] [scene]
#include "ptl_data.h"

#include <cstring>

namespace Pictrel {

namespace {

// new T[n]() default-constructs objects and zero-fills plain records.
template <class T> PtInt Allocate(std::unique_ptr<T[]>& data, PtInt count)
{
    // The count returned is the one really allocated, so a caller that stores it keeps m_count and
    // the array in agreement: -1 is stored as 0 with a null array.
    if (count < 0) count = 0;
    data.reset(count > 0 ? new T[size_t(count)]() : nullptr);
    return count;
}

template <class T> T* At(const std::unique_ptr<T[]>& data, PtInt count, PtInt i)
{
    // The one range check behind the indexed getters: with three elements, 0 to 2 give an address,
    // while -1 and 3 give null.
    return (data && i >= 0 && i < count) ? &data[size_t(i)] : nullptr;
}

// Reads a u16 count and that many elements through get(i)->ReadFromBlock.
template <class List, class Get>
PtBool ReadList(List& list, CCustomDataBlock* block, PtInt minBytes, Get get)
{
    // Emptying the list first means that a bad count leaves no elements of an earlier load behind.
    list.Free();
    PtUShort count = 0;
    // The check comes before the allocation, so a damaged count cannot ask for more elements than
    // the remaining bytes could describe.
    if (!block->ReadUShort(&count) || !block->CanHold(count, minBytes)) return false;
    list.Initialize(count);
    for (PtInt i = 0; i < count; ++i) {
        // On failure the count stays at its full value; the elements after the failed one are
        // still default-constructed.
        if (!get(i)->ReadFromBlock(block)) return false;
    }
    return true;
}

PtBool IsBlockType(const CCustomDataBlock* block, const char* type)
{
    char header[5];
    block->GetHeader(header);
    // Five bytes take in the terminator after the four type characters, so type has to be exactly
    // four characters long.
    return std::memcmp(header, type, 5) == 0;
}

char* CopyText(const char* text)
{
    if (!text) return nullptr;
    const size_t n = std::strlen(text);
    // Callers release the copy with delete[]. An empty text still gets a one-byte copy, which
    // keeps it distinct from null.
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

}  // namespace

// ---- [lists] -----------------------------------------------------------------------

PtBool CPTData::ReadFromBlock(CCustomDataBlock*) { return true; }

void CPTDataList::Initialize(PtInt count)
{
    // Free is virtual, so a derived list that calls this releases its own elements here.
    Free();
    m_count = count < 0 ? 0 : count;
}

void CPTDataList::Free() { m_count = 0; }

void CKeyFrameFloat::Initialize(PtInt count)
{
    // Dropping the old array first keeps two arrays from existing at once, and leaves a count of 0
    // should the allocation throw. The other lists follow the same pattern.
    Free();
    m_count = Allocate(m_data, count);
}

void CKeyFrameFloat::Free()
{
    m_data.reset();
    m_count = 0;
}

TKEYFRAMEF* CKeyFrameFloat::GetKeyFrame(PtInt i) const { return At(m_data, m_count, i); }

void CKeyFrameInt::Initialize(PtInt count)
{
    Free();
    m_count = Allocate(m_data, count);
}

void CKeyFrameInt::Free()
{
    m_data.reset();
    m_count = 0;
}

TKEYFRAMEI* CKeyFrameInt::GetKeyFrame(PtInt i) const { return At(m_data, m_count, i); }

void CKeyFrameColor::Initialize(PtInt count)
{
    Free();
    m_count = Allocate(m_data, count);
}

void CKeyFrameColor::Free()
{
    m_data.reset();
    m_count = 0;
}

TKEYFRAMEC* CKeyFrameColor::GetKeyFrame(PtInt i) const { return At(m_data, m_count, i); }

void CPatternList::Initialize(PtInt count)
{
    Free();
    m_count = Allocate(m_data, count);
}

void CPatternList::Free()
{
    m_data.reset();
    m_count = 0;
}

TPATTERN* CPatternList::GetPattern(PtInt i) const { return At(m_data, m_count, i); }

void CCastList::Initialize(PtInt count)
{
    Free();
    m_count = Allocate(m_data, count);
}

void CCastList::Free()
{
    m_data.reset();
    m_count = 0;
}

CCast* CCastList::GetCast(PtInt i) const { return At(m_data, m_count, i); }

void CFaceList::Initialize(PtInt count)
{
    Free();
    m_count = Allocate(m_data, count);
}

void CFaceList::Free()
{
    // Destroying the array runs each face's destructor, which releases its text and font name.
    m_data.reset();
    m_count = 0;
}

CFace* CFaceList::GetFace(PtInt i) const { return At(m_data, m_count, i); }

void CAnimBank::Initialize(PtInt count)
{
    Free();
    m_count = Allocate(m_data, count);
}

void CAnimBank::Free()
{
    // The end frame is not touched, so it outlives both Free and Initialize.
    m_data.reset();
    m_count = 0;
}

CMotion* CAnimBank::GetMotion(PtInt i) const { return At(m_data, m_count, i); }

// ---- [tracks] ----------------------------------------------------------------------

namespace {

// Loop flag, key count, keys; the 4 value bytes go to the track's value as
// they stand (float, int or colour).
template <class Track> PtBool ReadTrack(Track& track, CCustomDataBlock* block)
{
    track.Free();
    char loop = 0;
    PtUShort count = 0;
    if (!block->ReadChar(&loop) || !block->ReadUShort(&count)) return false;
    if (!block->CanHold(count, kPtMinKeyBytes)) return false;
    // Initialize zeroes the keys, so after a short read the keys not reached have type
    // PT_COMP_INVALID.
    track.Initialize(count);
    track.SetLoopEnabled(loop != 0);
    for (PtInt i = 0; i < count; ++i) {
        PtDiskKey disk;
        if (block->Read(&disk, sizeof disk, 1) != 1) return false;
        auto* key = track.GetKeyFrame(i);
        // One reader serves all three track kinds only because each value type is as wide as the
        // stored value; the assertion stops the build if that changes.
        static_assert(sizeof key->value == sizeof disk.value);
        std::memcpy(&key->value, disk.value, sizeof disk.value);
        key->info.frame = disk.frame;
        key->info.hermite[0] = disk.hermite[0];
        key->info.hermite[1] = disk.hermite[1];
        // The stored type is kept unchecked, so code that evaluates the track has to cope with
        // unknown numbers.
        key->info.comptype = TCOMPTYPE(disk.type);
    }
    return true;
}

}  // namespace

PtBool CKeyFrameFloat::ReadFromBlock(CCustomDataBlock* block) { return ReadTrack(*this, block); }
PtBool CKeyFrameInt::ReadFromBlock(CCustomDataBlock* block) { return ReadTrack(*this, block); }
PtBool CKeyFrameColor::ReadFromBlock(CCustomDataBlock* block) { return ReadTrack(*this, block); }

// ---- [casts and faces] -----------------------------------------------------------

PtBool CPatternList::ReadFromBlock(CCustomDataBlock* block)
{
    Free();
    PtUShort count = 0;
    if (!block->ReadUShort(&count) || !block->CanHold(count, kPtMinPatternBytes)) return false;
    Initialize(count);
    for (PtInt i = 0; i < count; ++i) {
        PtDiskPattern disk;
        if (block->Read(&disk, sizeof disk, 1) != 1) return false;
        // Both numbers are ids to be looked up in the crop table, and are not verified here.
        m_data[size_t(i)].texindex = disk.texindex;
        m_data[size_t(i)].cropindex = disk.cropindex;
    }
    return true;
}

PtBool CCast::ReadFromBlock(CCustomDataBlock* block)
{
    PtDiskCast disk;
    // Reading into a local record first leaves the cast unchanged when the block ends early.
    if (block->Read(&disk, sizeof disk, 1) != 1) return false;
    m_data.castid = disk.castid;
    m_data.trans = {disk.trans[0], disk.trans[1]};
    m_data.scale = {disk.scale[0], disk.scale[1]};
    m_data.rotate = disk.rotate;
    m_data.pivot = {disk.pivot[0], disk.pivot[1]};
    m_data.attr = disk.attr;
    for (int i = 0; i < 3; ++i) m_data.user[i] = disk.user[i];
    m_data.matrixindex = disk.matrixindex;
    // The four links are cast positions and are copied unchecked; GetCast turns a negative or too
    // large one into null.
    m_data.parent = disk.parent;
    m_data.child = disk.child;
    m_data.next = disk.next;
    m_data.prev = disk.prev;
    return true;
}

CFace::~CFace()
{
    // The strings are raw owned pointers that nothing else releases; the pattern list cleans up
    // after itself.
    SetFontText(nullptr);
    SetFontName(nullptr);
}

void CFace::SetFontText(const char* text)
{
    // Copying before deleting allows text to point into the face's current string, as in
    // SetFontText(GetFontText()).
    char* copy = CopyText(text);
    delete[] m_data.text;
    m_data.text = copy;
}

void CFace::SetFontName(const char* name)
{
    char* copy = CopyText(name);
    delete[] m_data.font;
    m_data.font = copy;
}

PtBool CFace::ReadFromBlock(CCustomDataBlock* block)
{
    // ReadStringAlloc below stores new pointers straight into these fields, so the old strings
    // must be released first or they would leak.
    SetFontText(nullptr);
    SetFontName(nullptr);
    PtDiskFace disk;
    if (block->Read(&disk, sizeof disk, 1) != 1) return false;
    m_data.casttype = TCASTTYPE(disk.casttype);
    m_data.active = disk.active != 0;
    m_data.size = {disk.size[0], disk.size[1]};
    m_data.texindex = disk.texindex;
    m_data.cropindex = disk.cropindex;
    m_data.matrixindex = disk.matrixindex;
    std::memcpy(&m_data.material, disk.material, 4);
    for (int i = 0; i < 4; ++i) std::memcpy(&m_data.vertexcol[i], disk.vertexcol[i], 4);
    m_data.attr = disk.attr;   // the word at offset 18 is superseded by this one
    // The && chain follows the stored order of text, font name and patterns, and stops at the
    // first that fails.
    return block->ReadStringAlloc(&m_data.text) && block->ReadStringAlloc(&m_data.font) &&
           m_pat.ReadFromBlock(block);
}

PtBool CCastList::ReadFromBlock(CCustomDataBlock* block)
{
    return ReadList(*this, block, kPtMinCastBytes, [this](PtInt i) { return GetCast(i); });
}

PtInt CCastList::GetCastIDFromMatrixIndex(PtInt v) const
{
    for (PtInt i = 0; i < m_count; ++i) {
        // Compares cast ids but returns a position for GetCast: with ids 7, 9, 9, looking for 9
        // gives 1.
        if (m_data[size_t(i)].m_data.castid == v) return i;
    }
    return -1;
}

PtBool CFaceList::ReadFromBlock(CCustomDataBlock* block)
{
    return ReadList(*this, block, kPtMinFaceBytes, [this](PtInt i) { return GetFace(i); });
}

PtInt CFaceList::GetFaceIDFromMatrixIndex(PtInt v) const
{
    for (PtInt i = 0; i < m_count; ++i) {
        // Links a cast to its face: given the cast's matrixindex, the result is a position for
        // GetFace.
        if (m_data[size_t(i)].m_data.matrixindex == v) return i;
    }
    return -1;
}

PtBool CFamily::ReadFromBlock(CCustomDataBlock* block)
{
    // The faces start where the casts end, so they cannot be read once the casts have failed.
    return m_cast.ReadFromBlock(block) && m_face.ReadFromBlock(block);
}

// ---- [motions and banks] ---------------------------------------------------------

PtBool CMotion::ReadFromBlock(CCustomDataBlock* block)
{
    if (!block->ReadInt(&m_motionid)) return false;
    // The array order is the order in the block. Tracks have no tags, so moving an entry would
    // load one track's keys into another.
    CKeyFrameBase* const tracks[PT_TRACK_COUNT] = {
        &m_trans_x, &m_trans_y, &m_rotate, &m_scale_x, &m_scale_y, &m_material, &m_hide, &m_pattern,
        &m_vertex[0], &m_vertex[1], &m_vertex[2], &m_vertex[3], &m_user[0], &m_user[1], &m_user[2],
    };
    for (CKeyFrameBase* track : tracks) {
        // A track without keys still occupies its loop flag and count, so all fifteen are read for
        // every motion.
        if (!track->ReadFromBlock(block)) return false;
    }
    return true;
}

CMotion* CAnimBank::GetMotionFromID(PtInt id) const
{
    for (PtInt i = 0; i < m_count; ++i) {
        // A linear search from the front; callers pass a cast's id to find the motion that
        // animates it.
        if (m_data[size_t(i)].GetMotionID() == id) return &m_data[size_t(i)];
    }
    return nullptr;
}

PtBool CAnimBank::ReadFromBlock(CCustomDataBlock* block)
{
    Free();
    PtUShort count = 0;
    // The end frame lies between the count and the first motion, which is why this load does not
    // go through ReadList.
    if (!block->ReadUShort(&count) || !block->ReadInt(&m_endframe)) return false;
    if (!block->CanHold(count, kPtMinMotionBytes)) return false;
    Initialize(count);
    for (PtInt i = 0; i < count; ++i) {
        if (!m_data[size_t(i)].ReadFromBlock(block)) return false;
    }
    return true;
}

// ---- [scene] -----------------------------------------------------------------------

CScene::CScene(const void* block, size_t bytes) { LoadFromPointer(block, bytes); }

PtBool CScene::LoadFromPointer(const void* block, size_t bytes)
{
    CDirectDataBlock reader;
    // A block that cannot be attached is refused before ReadFromBlock runs, so a scene loaded
    // earlier survives. The reader lives only for this call, so the tree must not keep pointers to
    // it.
    if (!reader.Attach(block, bytes)) return false;
    return ReadFromBlock(&reader);
}

PtBool CScene::ReadFromBlock(CCustomDataBlock* block)
{
    // From here on the old scene is gone, even if the type turns out to be wrong.
    Free();
    if (!IsBlockType(block, "SCNE")) return false;
    PtUShort count = 0;
    if (!block->ReadUShort(&count) || !block->CanHold(count, kPtMinFamilyBytes)) return false;
    InitializeFamily(count);
    for (PtInt i = 0; i < count; ++i) {
        if (!m_family[size_t(i)].ReadFromBlock(block)) return false;
    }
    // The variable is reused: the bank count follows directly after the last family.
    if (!block->ReadUShort(&count) || !block->CanHold(count, kPtMinBankBytes)) return false;
    InitializeAnimBank(count);
    for (PtInt i = 0; i < count; ++i) {
        // A failure here leaves the families complete and the banks partly filled.
        if (!m_animbank[size_t(i)].ReadFromBlock(block)) return false;
    }
    return true;
}

void CScene::Initialize(PtInt count)
{
    // One count serves both arrays: Initialize(2) makes two families and two banks.
    InitializeFamily(count);
    InitializeAnimBank(count);
}

void CScene::InitializeFamily(PtInt count)
{
    FreeFamily();
    // As in the lists, the stored count is the one Allocate returns, so a negative request gives
    // no families.
    m_family_count = Allocate(m_family, count);
}

void CScene::InitializeAnimBank(PtInt count)
{
    FreeAnimBank();
    m_anim_count = Allocate(m_animbank, count);
}

void CScene::Free()
{
    FreeFamily();
    FreeAnimBank();
}

void CScene::FreeFamily()
{
    // Takes the casts and faces of each family with it, so pointers obtained from GetFamily are
    // dangling afterwards.
    m_family.reset();
    m_family_count = 0;
}

void CScene::FreeAnimBank()
{
    m_animbank.reset();
    m_anim_count = 0;
}

CFamily* CScene::GetFamily(PtInt i) const { return At(m_family, m_family_count, i); }
// The pointer belongs to the scene and lasts until the banks are freed, initialized again or
// reloaded.
CAnimBank* CScene::GetAnimBank(PtInt i) const { return At(m_animbank, m_anim_count, i); }

}  // namespace Pictrel
