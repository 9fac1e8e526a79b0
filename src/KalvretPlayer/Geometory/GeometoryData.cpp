// Geometry section: block count, then 32-byte blocks (position, rotation,
// model number). The model number is only logged.
#include "GeometoryData.h"

#include "KalvretAssert.h"
#include "KalvretByteReader.h"

// Reads the placed blocks of a stage file and appends them to the list, stopping as soon as the
// reader reports a failure.
void GeometoryData_BinFile::LoadBin(KalvretByteReader& r)
{
    constexpr PxUint32 kBlockBytes = 32;
    const PxUint32 n = r.Count(kBlockBytes);
    if (PX_DEBUG && r.Ok()) KALVRET_LOG("XFileNum:%u", n);
    for (PxUint32 i = 0; i < n && r.Ok(); ++i) {
        // Appended before its fields are read, so a read that fails midway leaves this entry in
        // the list.
        BlockData& block = BlockList_.emplace_back();
        block.vPos_ = r.Vec3();
        block.qRot_.x = r.F32();
        block.qRot_.y = r.F32();
        block.qRot_.z = r.F32();
        block.qRot_.w = r.F32();
        // Must be read even though it is not stored, to bring the reader to the next block.
        const PxSint32 model = r.S32();
        if (PX_DEBUG && r.Ok()) {
            KALVRET_LOG("Model:%g %g %g %g %g %g %g %d %s", double(block.vPos_.x), double(block.vPos_.y),
                        double(block.vPos_.z), double(block.qRot_.x), double(block.qRot_.y), double(block.qRot_.z),
                        double(block.qRot_.w), model, block.XFileName_.c_str());
        }
    }
}
