// Swing data images: checks, copies into the runtime heap, the collision
// accessors and the exporters. The on-disk headers are read into their
// packed records and translated into the native ones with real pointers;
// the record arrays are copied whole (they hold no pointers).
// Sections: [layouts] [checks] [joint and object data] [collision images] [export]
#include "kine/qmk_kp4_joint_util.h"
#include "PxFile.h"

#include "PxError.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "QmkHeap.h"
#include "zt_harw/ZtScalar.h"

#include <cstdio>
#include <cstring>

// ---- [layouts] --------------------------------------------------------------------
namespace {
// Packs four characters with the first in the top byte, so 'S','W','N','G' gives 0x53574E47, which
// a little-endian machine stores as the bytes 47 4E 57 53. Each character passes through PxUint8
// first: where char is signed, a value above 0x7F would otherwise sign-extend and overwrite the
// bytes above it.
constexpr PxUint32 Word(char a, char b, char c, char d)
{
    return (PxUint32(PxUint8(a)) << 24) | (PxUint32(PxUint8(b)) << 16) | (PxUint32(PxUint8(c)) << 8) | PxUint8(d);
}
// The one version number shared by the three image kinds; raising it makes Header refuse images of
// all three written with the old number.
constexpr PxUint32 kVersion = 2;
}  // namespace

// A const at namespace scope is normally private to its source file. The extern declarations in
// qmk_kp4_joint_util.h are what give these names external linkage, so that header has to stay
// included above them.
const PxUint32 g_swj_header1 = Word('S', 'W', 'N', 'G'), g_swj_header2 = Word('J', 'I', 'N', 'T'),
               g_swj_version = kVersion;
const PxUint32 g_swo_header1 = Word('S', 'W', 'N', 'G'), g_swo_header2 = Word('O', 'B', 'J', 'T'),
               g_swo_version = kVersion;
const PxUint32 g_swc_header1 = Word('S', 'W', 'N', 'G'), g_swc_header2 = Word('C', 'O', 'L', 'I'),
               g_swc_version = kVersion;

// ---- [checks] ---------------------------------------------------------------------
namespace {

const PxUint8* Bytes(const void* image) { return static_cast<const PxUint8*>(image); }

// An image too short for its header runs short; otherwise the header says
// whether it is of the kind asked for.
SglSwingImageFault Header(const void* image, size_t size, PxUint32 tag, PxUint32 kind, PxUint32 version)
{
    // A null image counts as short, not as a wrong header, so Refuse answers it with a message and
    // no trap.
    if (!image || size < SGLSWING_HEADER_SIZE) return SGLSWING_IMAGE_SHORT;
    SglSwingImageHeader h;
    // Copied out rather than read through a cast pointer, because the image may start at an
    // address that does not suit the struct's alignment.
    std::memcpy(&h, image, sizeof h);
    return h.tag == tag && h.kind == kind && h.version == version ? SGLSWING_IMAGE_OK : SGLSWING_IMAGE_HEADER;
}

// count records of the given size at offset `at` of the image lie within it.
bool Fits(size_t size, uint64_t at, PxSint32 count, size_t record)
{
    // A count of zero or below means no records, and then the offset is not looked at. Callers for
    // which a negative count is an error have to test for it themselves.
    if (count <= 0) return true;
    // The order matters: size - at would wrap to a huge number if at lay past the end, so that is
    // ruled out first. Dividing the work this way also avoids the sum at + count * record. With
    // size 208, at 136 and one 72-byte record, 72 <= 72 fits; with size 200 only 64 bytes remain
    // and it does not.
    return at <= size && uint64_t(count) * record <= size - at;
}

// The numbers a chain record's joints are made from: a weight, spring or
// rate that is no number would leave every joint of the chain at a point
// that is none. The fixed length counts only where the record uses it.
bool FiniteChain(const SglKp4SwingJoint::SglKp4SwingJointParam& r)
{
    // fLength is tested for joint type 1 alone, so a record of another type may carry any bits
    // there and still pass.
    return PxAllFinite(r.fWaight, r.fWDiff, r.fSpring, r.fAirRegist, r.fGravRate, r.fColRadius, r.fConnectSpring) &&
           (r.iJointType != 1 || PxIsFinite(r.fLength));
}

// Goes from the header to the counts, then the record ranges, then the numbers, each step reading
// only bytes the earlier ones proved present. *out is filled before the later tests run, so its
// content counts only when the result is SGLSWING_IMAGE_OK.
SglSwingImageFault CheckJoint(const void* image, size_t size, SglSwingJointImageParam* out)
{
    // The fault doubles as the condition: this works because SGLSWING_IMAGE_OK is 0, and any other
    // value returns at once.
    if (const SglSwingImageFault f = Header(image, size, g_swj_header1, g_swj_header2, g_swj_version)) return f;
    if (size < SGLSWING_HEADER_SIZE + sizeof(SglSwingJointImageParam)) return SGLSWING_IMAGE_SHORT;
    std::memcpy(out, Bytes(image) + SGLSWING_HEADER_SIZE, sizeof *out);
    // Needed because Fits accepts a negative count as no records.
    if (out->nParam < 0) return SGLSWING_IMAGE_SHORT;
    // Stored offsets count from the end of the 16-byte header, hence the addition; an offset of
    // 40, right behind the joint header, is image offset 56. Widening to 64 bits first keeps an
    // offset near the 32-bit limit from wrapping back into the image.
    const uint64_t records = SGLSWING_HEADER_SIZE + uint64_t(out->pParamArray);
    if (!Fits(size, records, out->nParam, SGLSWING_PARAM_SIZE)) return SGLSWING_IMAGE_SHORT;
    if (!Fits(size, SGLSWING_HEADER_SIZE + uint64_t(out->pCollisionArray), out->nCollision, SGLSWING_COLLISION_SIZE))
        return SGLSWING_IMAGE_SHORT;
    // Only the three components that SglKp4RandomWind reads are tested; the fourth is copied as it
    // stands.
    if (!PxAllFinite(out->fBlendRate, out->vWindVec[0], out->vWindVec[1], out->vWindVec[2]))
        return SGLSWING_IMAGE_NUMBER;
    // Must stay behind the Fits test of the chain records, which is what keeps these reads inside
    // the image.
    for (PxSint32 i = 0; i < out->nParam; ++i) {
        SglKp4SwingJoint::SglKp4SwingJointParam r;
        std::memcpy(&r, Bytes(image) + records + uint64_t(i) * SGLSWING_PARAM_SIZE, sizeof r);
        if (!FiniteChain(r)) return SGLSWING_IMAGE_NUMBER;
    }
    return SGLSWING_IMAGE_OK;
}

SglSwingImageFault CheckObject(const void* image, size_t size, SglSwingObjectImageParam* out)
{
    if (const SglSwingImageFault f = Header(image, size, g_swo_header1, g_swo_header2, g_swo_version)) return f;
    if (size < SGLSWING_HEADER_SIZE + sizeof(SglSwingObjectImageParam)) return SGLSWING_IMAGE_SHORT;
    std::memcpy(out, Bytes(image) + SGLSWING_HEADER_SIZE, sizeof *out);
    if (!Fits(size, SGLSWING_HEADER_SIZE + uint64_t(out->pCollisionArray), out->nCollision, SGLSWING_COLLISION_SIZE))
        return SGLSWING_IMAGE_SHORT;
    // The pendulum and its drawing matrix are made from these; the rotation
    // goes through a saturating conversion to angles.
    if (!PxAllFinite(out->fLength, out->fWaight, out->fSpring, out->fAirRegist, out->fGravRate, out->fColRadius) ||
        !PxAllFinite(out->vWindVec, 3) || !PxAllFinite(out->vTransVec, 3) || !PxAllFinite(out->vScaleVec, 3))
        return SGLSWING_IMAGE_NUMBER;
    return SGLSWING_IMAGE_OK;
}

// A wrong header is a trap in the debug configuration; the rest is refused
// with the message in every configuration.
void Refuse(const char* function, SglSwingImageFault fault)
{
    if (fault == SGLSWING_IMAGE_HEADER) PX_TRAP();
    PxErrorPrint("%s : %s", function,
                 fault == SGLSWING_IMAGE_HEADER   ? "not a swing data image of this kind or version"
                 : fault == SGLSWING_IMAGE_NUMBER ? "a number of the image is not finite"
                                                  : "the image runs short of its records");
}

// count records of the image copied to a block of the runtime heap; null for none.
template <class T>
T* CopyArray(const void* image, uint64_t at, PxSint32 count, size_t record)
{
    // Also keeps the conversions to size_t below from turning a negative count into a huge size.
    // The block belongs to the created data and is freed by the matching Destroy function.
    if (count <= 0) return nullptr;
    void* block = QmkHeapAlloc(size_t(count) * record, 0);
    if (block) std::memcpy(block, Bytes(image) + at, size_t(count) * record);
    return static_cast<T*>(block);
}

QmVector Vec(const PxFloat32 v[4])
{
    QmVector out;
    out.Set(v[0], v[1], v[2], v[3]);
    return out;
}

}  // namespace

SglSwingImageFault SglSwingJointImageCheck(const void* image, size_t size)
{
    SglSwingJointImageParam p;
    return CheckJoint(image, size, &p);
}

SglSwingImageFault SglSwingObjectImageCheck(const void* image, size_t size)
{
    SglSwingObjectImageParam p;
    return CheckObject(image, size, &p);
}

SglSwingImageFault SglSwingCollisionImageCheck(const void* image, size_t size)
{
    if (const SglSwingImageFault f = Header(image, size, g_swc_header1, g_swc_header2, g_swc_version)) return f;
    // The body starts with a 4-byte count, so the smallest image that can be read has 20 bytes.
    if (size < SGLSWING_HEADER_SIZE + 4) return SGLSWING_IMAGE_SHORT;
    PxSint32 count = 0;
    std::memcpy(&count, Bytes(image) + SGLSWING_HEADER_SIZE, 4);
    if (count < 0 || !Fits(size, SGLSWING_HEADER_SIZE + 4, count, SGLSWING_COLLISION_SIZE)) return SGLSWING_IMAGE_SHORT;
    return SGLSWING_IMAGE_OK;
}

// ---- [joint and object data] ------------------------------------------------------
PxBool CreateSglSwingJointData(SglKp4SwingJoint::_AppendUserParam** target, const void* image, size_t size)
{
    *target = nullptr;
    SglSwingJointImageParam disk;
    const SglSwingImageFault fault = CheckJoint(image, size, &disk);
    if (fault != SGLSWING_IMAGE_OK) {
        Refuse("CreateSglSwingJointData", fault);
        return 0;
    }
    // The block is raw heap memory and no constructor runs on it, so each field has to be assigned
    // below; a field added to _AppendUserParam needs its line here, in the image struct and in the
    // exporter. *target is set only after the last assignment, so the caller does not receive a
    // half-filled record.
    auto* data = static_cast<SglKp4SwingJoint::_AppendUserParam*>(
        QmkHeapAlloc(sizeof(SglKp4SwingJoint::_AppendUserParam), 0));
    if (!data) return 0;
    data->nParam = disk.nParam;
    data->pParamArray = CopyArray<SglKp4SwingJoint::SglKp4SwingJointParam>(
        image, SGLSWING_HEADER_SIZE + uint64_t(disk.pParamArray), disk.nParam, SGLSWING_PARAM_SIZE);
    data->nCollision = disk.nCollision;
    data->pCollisionArray = CopyArray<SglJointCollision>(image, SGLSWING_HEADER_SIZE + uint64_t(disk.pCollisionArray),
                                                         disk.nCollision, SGLSWING_COLLISION_SIZE);
    data->iWindType = disk.iWindType;
    data->fBlendRate = disk.fBlendRate;
    data->vWindVec = Vec(disk.vWindVec);
    *target = data;
    return 1;
}

void DestroySglSwingJointData(SglKp4SwingJoint::_AppendUserParam** target)
{
    // Makes a second call, or one after a failed create, do nothing.
    if (!*target) return;
    // The arrays go first because their addresses are kept in the header block, which is freed
    // last.
    if ((*target)->pParamArray) QmkHeapFree((*target)->pParamArray, 0);
    if ((*target)->pCollisionArray) QmkHeapFree((*target)->pCollisionArray, 0);
    QmkHeapFree(*target, 0);
    *target = nullptr;
}

PxBool CreateSglSwingObjectData(SglKp4SwingObject::_AppendUserParam** target, const void* image, size_t size)
{
    *target = nullptr;
    SglSwingObjectImageParam disk;
    const SglSwingImageFault fault = CheckObject(image, size, &disk);
    if (fault != SGLSWING_IMAGE_OK) {
        Refuse("CreateSglSwingObjectData", fault);
        return 0;
    }
    // Filled like the joint data: raw memory, each field assigned by hand, *target set at the end.
    auto* data = static_cast<SglKp4SwingObject::_AppendUserParam*>(
        QmkHeapAlloc(sizeof(SglKp4SwingObject::_AppendUserParam), 0));
    if (!data) return 0;
    data->nCollision = disk.nCollision;
    data->pCollisionArray = CopyArray<SglJointCollision>(image, SGLSWING_HEADER_SIZE + uint64_t(disk.pCollisionArray),
                                                         disk.nCollision, SGLSWING_COLLISION_SIZE);
    data->fLength = disk.fLength;
    data->fWaight = disk.fWaight;
    data->fSpring = disk.fSpring;
    data->fAirRegist = disk.fAirRegist;
    data->fGravRate = disk.fGravRate;
    data->fColRadius = disk.fColRadius;
    data->iLimitType = disk.iLimitType;
    data->iLimit = disk.iLimit;
    data->iMinX = disk.iMinX;
    data->iMaxX = disk.iMaxX;
    data->iMinZ = disk.iMinZ;
    data->iMaxZ = disk.iMaxZ;
    data->iWindType = disk.iWindType;
    data->vWindVec = Vec(disk.vWindVec);
    data->vTransVec = Vec(disk.vTransVec);
    data->vRotateVec = Vec(disk.vRotateVec);
    data->vScaleVec = Vec(disk.vScaleVec);
    *target = data;
    return 1;
}

void DestroySglSwingObjectData(SglKp4SwingObject::_AppendUserParam** target)
{
    if (!*target) return;
    // The collider array is the only separate block here; the remaining fields live in the header
    // block itself.
    if ((*target)->pCollisionArray) QmkHeapFree((*target)->pCollisionArray, 0);
    QmkHeapFree(*target, 0);
    *target = nullptr;
}

// ---- [collision images] -----------------------------------------------------------
PxSint32 GetSglJointCollisionNum(const void* image, size_t size)
{
    const SglSwingImageFault fault = SglSwingCollisionImageCheck(image, size);
    // A null image comes back as SGLSWING_IMAGE_SHORT, so it needs its own test to be answered
    // with a quiet 0. An image of another kind is quiet too; only one that runs short is reported.
    if (fault == SGLSWING_IMAGE_HEADER || !image) return 0;
    if (fault != SGLSWING_IMAGE_OK) {
        PxErrorPrint("GetSglJointCollisionNum : the image runs short of its records");
        return 0;
    }
    PxSint32 count = 0;
    // The check returns just a verdict, so the count is read again; by now it is known to be zero
    // or more.
    std::memcpy(&count, Bytes(image) + SGLSWING_HEADER_SIZE, 4);
    return count;
}

const void* GetSglJointCollisionDataPtr(const void* image, size_t size, PxSint32 i)
{
    // The image is checked again on every call. That costs little, since only the header and the
    // count are read, not the records.
    if (SglSwingCollisionImageCheck(image, size) != SGLSWING_IMAGE_OK) return nullptr;
    PxSint32 count = 0;
    std::memcpy(&count, Bytes(image) + SGLSWING_HEADER_SIZE, 4);
    if (i < 0 || i >= count) return nullptr;
    // Record i starts at 16 + 4 + 72 * i, so record 2 is at byte 164.
    return Bytes(image) + SGLSWING_HEADER_SIZE + 4 + size_t(i) * SGLSWING_COLLISION_SIZE;
}

bool GetSglJointCollisionData(const void* image, size_t size, PxSint32 i, SglJointCollision* out)
{
    const void* at = GetSglJointCollisionDataPtr(image, size, i);
    if (!at) return false;
    std::memcpy(out, at, sizeof *out);
    return true;
}

void SglJointColli_FreeSet(SglJointColliData_Src** sources, SglJointColliData_Work** work, PxSint32* num)
{
    // These arrays come from new[] in SglJointColli_MakeSet, not from the runtime heap, so
    // QmkHeapFree must not be used on them. Deleting null is allowed, but the pointers must be
    // null or from an earlier set: an owner has to initialise them before its first call.
    delete[] *sources;
    delete[] *work;
    *sources = nullptr;
    *work = nullptr;
    *num = 0;
}

void SglJointColli_MakeSet(const SglJointCollision* list, PxSint32 count, const void* image, size_t size,
                           SglJointColliData_Src** sources, SglJointColliData_Work** work, PxSint32* num)
{
    // Runs before the count test, so a count below 1 still releases the old set and leaves null
    // pointers and a zero count.
    SglJointColli_FreeSet(sources, work, num);
    if (count < 1) return;
    *sources = new SglJointColliData_Src[size_t(count)];
    *work = new SglJointColliData_Work[size_t(count)]();
    // A zeroed work entry has type 0, SGLJOINTCOL_CAP, and not NONE, so the work array describes
    // this set only once SglJointColli_UpdateColliData has rewritten it.
    for (PxSint32 i = 0; i < count; ++i) {
        SglJointCollision record{};
        // With an image the list is not read at all. An index the image does not have leaves the
        // record as initialised, all zero: a world capsule of radius 0.
        if (image) GetSglJointCollisionData(image, size, i, &record);
        else std::memcpy(&record, &list[i], sizeof record);
        SglJointColli_MakeSource(&(*sources)[i], &record);
    }
    *num = count;
}

PxVector SglKp4RandomWind(const PxFloat32* strength, PxSint32 windType, QmkSpangleBase* parent, const PxMatrix& body)
{
    // Three separate statements fix the order of the draws as z, y, x. Written as constructor
    // arguments, their order would be left to the compiler and the same random sequence could give
    // another wind.
    const PxFloat32 z = ZtRandom(strength[2]);
    const PxFloat32 y = ZtRandom(strength[1]);
    const PxFloat32 x = ZtRandom(strength[0]);
    PxVector w(x, y, z);
    // Type 1 without a parent matches neither branch, so the vector stays unturned, as for any
    // type other than 1 and 2.
    if (windType == 1 && parent) {
        PxMatrix m;
        std::memcpy(&m, parent->GetMatrixPtr(), sizeof m);
        PxMatrixCalcVector(w, m, PxVector(x, y, z));
    } else if (windType == 2) {
        PxMatrixCalcVector(w, body, PxVector(x, y, z));
    }
    return w;
}

// ---- [export] ---------------------------------------------------------------------
namespace {

template <class T>
void Put(std::vector<uint8_t>* out, const T& value)
{
    // Appends the value's bytes in the machine's own order, so T must be plain data without
    // pointers, and the little-endian result relies on a little-endian machine.
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out->insert(out->end(), p, p + sizeof value);
}

// The header, then the body from the caller, then zeros to a multiple of 16.
std::vector<uint8_t> Image(PxUint32 tag, PxUint32 kind, PxUint32 version, const std::vector<uint8_t>& body)
{
    const size_t d = body.size();
    // Rounds up to 16: a body of 148 bytes gives 147 / 16 * 16 + 16 = 160, and one of 192 stays
    // 192. An empty body is handled apart because d - 1 would wrap around; it still gets one block
    // of 16.
    const PxUint32 padded = d == 0 ? 16u : PxUint32((d - 1) / 16 * 16 + 16);
    // Starting from zeros is what makes the padding behind the body zero.
    std::vector<uint8_t> out(SGLSWING_HEADER_SIZE + padded, 0);
    const SglSwingImageHeader header = {tag, kind, version, padded};
    std::memcpy(out.data(), &header, sizeof header);
    if (d) std::memcpy(out.data() + SGLSWING_HEADER_SIZE, body.data(), d);
    return out;
}

void PutVec(PxFloat32 dst[4], const QmVector& v)
{
    dst[0] = v.x;
    dst[1] = v.y;
    dst[2] = v.z;
    dst[3] = v.w;
}

void PutRecords(std::vector<uint8_t>* out, const void* records, PxSint32 count, size_t record)
{
    if (count <= 0 || !records) return;
    const auto* p = static_cast<const uint8_t*>(records);
    out->insert(out->end(), p, p + size_t(count) * record);
}

PxSint32 WriteFile(const char* function, const char* name, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = PxFileCreateRegular(name);   // a pipe in its place would hold the game thread
    if (!f) {
        PxErrorPrint("%s : cannot create %s", function, name ? name : "(null)");
        return -1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closed before the result is judged, so the file is released after a short write too. Its own
    // result counts because buffered bytes may reach the disk only now, and fail there.
    const int closed = std::fclose(f);
    if (!written || closed != 0) {
        PxErrorPrint("%s : cannot write %s", function, name);
        return -1;
    }
    return closed;
}

}  // namespace

std::vector<uint8_t> MakeSglSwingJointImage(const SglKp4SwingJoint::_AppendUserParam* header)
{
    // Clamped because the counts enter size_t arithmetic below, where a negative one would become
    // a huge offset.
    const PxSint32 nParam = header->nParam > 0 ? header->nParam : 0;
    const PxSint32 nCollision = header->nCollision > 0 ? header->nCollision : 0;
    SglSwingJointImageParam disk{};
    disk.nParam = header->nParam;
    // The records are laid out header, chains, colliders, with no gaps. With one chain and one
    // collider the chains start at 40 and the colliders at 40 + 80 = 120 (image offset 136), and
    // the body is 192 bytes long. These offsets have to match the order of the Put calls below.
    disk.pParamArray = PxUint32(sizeof disk);
    disk.nCollision = header->nCollision;
    disk.pCollisionArray = PxUint32(sizeof disk + SGLSWING_PARAM_SIZE * size_t(nParam));
    disk.iWindType = header->iWindType;
    disk.fBlendRate = header->fBlendRate;
    PutVec(disk.vWindVec, header->vWindVec);
    std::vector<uint8_t> body;
    Put(&body, disk);
    PutRecords(&body, header->pParamArray, nParam, SGLSWING_PARAM_SIZE);
    PutRecords(&body, header->pCollisionArray, nCollision, SGLSWING_COLLISION_SIZE);
    return Image(g_swj_header1, g_swj_header2, g_swj_version, body);
}

std::vector<uint8_t> MakeSglSwingObjectImage(const SglKp4SwingObject::_AppendUserParam* header)
{
    SglSwingObjectImageParam disk{};
    disk.nCollision = header->nCollision;
    // The colliders follow the 124-byte header directly, at image offset 140.
    disk.pCollisionArray = PxUint32(sizeof disk);
    disk.fLength = header->fLength;
    disk.fWaight = header->fWaight;
    disk.fSpring = header->fSpring;
    disk.fAirRegist = header->fAirRegist;
    disk.fGravRate = header->fGravRate;
    disk.fColRadius = header->fColRadius;
    disk.iLimitType = header->iLimitType;
    disk.iLimit = header->iLimit;
    disk.iMinX = header->iMinX;
    disk.iMaxX = header->iMaxX;
    disk.iMinZ = header->iMinZ;
    disk.iMaxZ = header->iMaxZ;
    disk.iWindType = header->iWindType;
    PutVec(disk.vWindVec, header->vWindVec);
    PutVec(disk.vTransVec, header->vTransVec);
    PutVec(disk.vRotateVec, header->vRotateVec);
    PutVec(disk.vScaleVec, header->vScaleVec);
    std::vector<uint8_t> body;
    // The header has to go in first, since pCollisionArray was set to its size.
    Put(&body, disk);
    PutRecords(&body, header->pCollisionArray, header->nCollision, SGLSWING_COLLISION_SIZE);
    return Image(g_swo_header1, g_swo_header2, g_swo_version, body);
}

std::vector<uint8_t> MakeSglJointCollisionImage(const SglJointCollision* records, PxSint32 count)
{
    std::vector<uint8_t> body;
    // The count word takes the place of a header struct and no offset is stored: readers expect
    // the records right behind it. Two records make a body of 4 + 144 = 148 bytes, padded to 160,
    // and an image of 176.
    Put(&body, count);
    PutRecords(&body, records, count, SGLSWING_COLLISION_SIZE);
    return Image(g_swc_header1, g_swc_header2, g_swc_version, body);
}

PxSint32 ExportSglSwingJointDataFile(const char* name, const SglKp4SwingJoint::_AppendUserParam* header)
{
    // The whole image is built in memory before WriteFile creates the file.
    return WriteFile("ExportSglSwingJointDataFile", name, MakeSglSwingJointImage(header));
}

PxSint32 ExportSglSwingObjectDataFile(const char* name, const SglKp4SwingObject::_AppendUserParam* header)
{
    return WriteFile("ExportSglSwingObjectDataFile", name, MakeSglSwingObjectImage(header));
}

PxSint32 ExportSglJointCollisionFile(const char* name, const SglJointCollision* records, PxSint32 count)
{
    return WriteFile("ExportSglJointCollisionFile", name, MakeSglJointCollisionImage(records, count));
}
