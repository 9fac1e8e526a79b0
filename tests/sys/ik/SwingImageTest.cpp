// Swing data images: the header words and sizes the exporters write, the
// round trip through the runtime heap, the collision accessors, and the
// refusal of images of another kind or that run short of their records.
#include "SwingRig.h"

#include "NotAFile.h"
#include "PxCaptureOutput.h"
#include "QmkHeap.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace swingtest;

namespace {

// The three records differ in link range, in the third argument and, for the last one, in joint
// type and length, so a reader that used a wrong stride or swapped two records would fail the byte
// comparisons below.
std::vector<SglKp4SwingJoint::SglKp4SwingJointParam> ThreeChains()
{
    auto a = Chain(1, 2, 0.5f), b = Chain(3, 4, 0.25f), c = Chain(5, 5);
    c.iJointType = 1;
    c.fLength = 3.5f;
    return {a, b, c};
}

// Copies the four bytes out instead of casting the pointer, since a byte vector promises no
// alignment for a word at any offset. The result is in the host's byte order, and the caller must
// keep at + 4 within the image.
PxUint32 Word(const std::vector<uint8_t>& image, size_t at)
{
    PxUint32 w;
    std::memcpy(&w, image.data() + at, 4);
    return w;
}

class SwingImageTest : public SwingRig {};

}  // namespace

// 3 chain records and a collider make a body of 352 bytes, a multiple of 16:
// no padding. Two colliders make 148 bytes, padded with 12 zeros to 160.
TEST_F(SwingImageTest, TheExportersWriteTheHeaderAndPadTheBody)
{
    // The 352 bytes are a leading block of 40, three chain records of 80 and one collider of 72:
    // 40 + 240 + 72. The 16-byte header comes on top and is not counted in the size word at offset
    // 12.
    const std::vector<uint8_t> joint = JointImage(ThreeChains(), {Ball(V(1, 2, 3), 4)});
    ASSERT_EQ(joint.size(), 16u + 352u);
    EXPECT_EQ(std::string(joint.begin(), joint.begin() + 8), "GNWSTNIJ");
    EXPECT_EQ(Word(joint, 8), 2u);
    EXPECT_EQ(Word(joint, 12), 352u);
    // Offsets stored in the body count from the start of the body, not of the image, so the first
    // chain record lies at byte 16 + 40 of the file.
    EXPECT_EQ(Word(joint, 16 + 4), 40u);                  // the chain records right after the header
    EXPECT_EQ(Word(joint, 16 + 12), 40u + 3u * 80u);      // then the colliders

    const SglJointCollision two[2] = {Ball(V(0, 0, 0), 1), Ball(V(5, 0, 0), 2)};
    const std::vector<uint8_t> colli = MakeSglJointCollisionImage(two, 2);
    ASSERT_EQ(colli.size(), 16u + 160u);
    EXPECT_EQ(std::string(colli.begin() + 4, colli.begin() + 8), "ILOC");
    EXPECT_EQ(Word(colli, 12), 160u);
    // The body's 148 used bytes end at image offset 164, so this walks the 12 padding bytes from
    // 164 to 175.
    for (size_t i = 16 + 148; i < colli.size(); ++i) EXPECT_EQ(colli[i], 0) << i;

    // With no colliders the body is its 124-byte block, padded by 4 to 128. The word at body
    // offset 4 still holds 124, the unpadded end of the block.
    SglKp4SwingObject::_AppendUserParam obj{};
    const std::vector<uint8_t> object = MakeSglSwingObjectImage(&obj);
    EXPECT_EQ(std::string(object.begin() + 4, object.begin() + 8), "TJBO");
    EXPECT_EQ(Word(object, 12), 128u);
    EXPECT_EQ(Word(object, 16 + 4), 124u);
}

TEST_F(SwingImageTest, AJointImageComesBackAsWritten)
{
    const auto records = ThreeChains();
    const std::vector<uint8_t> image = JointImage(records, {Ball(V(1, 2, 3), 4, 0.25f)}, V(1, 2, 3), 0.75f, 2);
    // Taken before the data is created, so the equal count after the destroy shows that each
    // runtime heap block the load took was given back.
    const QmSint32 blocks = QmkHeapGetAllocNumber();
    SglKp4SwingJoint::_AppendUserParam* data = nullptr;
    ASSERT_EQ(CreateSglSwingJointData(&data, image.data(), image.size()), 1);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->nParam, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(&data->pParamArray[i], &records[size_t(i)], 80), 0) << i;
    ASSERT_EQ(data->nCollision, 1);
    EXPECT_FLOAT_EQ(data->pCollisionArray[0].rad, 4.0f);
    EXPECT_FLOAT_EQ(data->pCollisionArray[0].sprate, 0.25f);
    EXPECT_EQ(data->iWindType, 2);
    EXPECT_FLOAT_EQ(data->fBlendRate, 0.75f);
    EXPECT_FLOAT_EQ(data->vWindVec.z, 3.0f);
    // Exporting the loaded data again must give the same bytes, which also covers the header, the
    // offsets and the fields not compared one by one above.
    EXPECT_EQ(MakeSglSwingJointImage(data), image);
    // The destroy takes the pointer's address and sets it to null, which lets the loop below use
    // the same variable for each load.
    DestroySglSwingJointData(&data);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(QmkHeapGetAllocNumber(), blocks);

    // No colliders, also for a negative count.
    for (int count : {0, -4}) {
        std::vector<uint8_t> none = JointImage(records);
        // Overwrites the collider count at body offset 8. A count of -4 loads as no colliders,
        // whereas a negative count of chain records gets the image refused.
        std::memcpy(none.data() + 16 + 8, &count, 4);
        ASSERT_EQ(CreateSglSwingJointData(&data, none.data(), none.size()), 1);
        EXPECT_EQ(data->pCollisionArray, nullptr);
        DestroySglSwingJointData(&data);
    }
}

TEST_F(SwingImageTest, AnObjectImageComesBackAsWritten)
{
    SglJointCollision wall = Ball(V(0, 0, 0), 1);
    // Zeroed first, so the fields not set here are written as zeros. The struct only points at
    // wall, which must therefore outlive the export.
    SglKp4SwingObject::_AppendUserParam p{};
    p.nCollision = 1;
    p.pCollisionArray = &wall;
    p.fLength = 2.5f;
    p.iMaxZ = 12;
    p.iWindType = 1;
    p.vRotateVec.Set(10, 20, 30, 0);
    p.vScaleVec.Set(1, 2, 3, 0);
    const std::vector<uint8_t> image = MakeSglSwingObjectImage(&p);
    SglKp4SwingObject::_AppendUserParam* data = nullptr;
    ASSERT_EQ(CreateSglSwingObjectData(&data, image.data(), image.size()), 1);
    EXPECT_FLOAT_EQ(data->fLength, 2.5f);
    EXPECT_EQ(data->iMaxZ, 12);
    EXPECT_EQ(data->iWindType, 1);
    EXPECT_FLOAT_EQ(data->vRotateVec.y, 20.0f);
    EXPECT_FLOAT_EQ(data->vScaleVec.z, 3.0f);
    ASSERT_EQ(data->nCollision, 1);
    EXPECT_FLOAT_EQ(data->pCollisionArray[0].rad, 1.0f);
    EXPECT_EQ(MakeSglSwingObjectImage(data), image);
    DestroySglSwingObjectData(&data);
}

TEST_F(SwingImageTest, CollisionImagesAreReadInPlaceWithinTheirCount)
{
    const SglJointCollision two[2] = {Ball(V(0, 0, 0), 1), Ball(V(5, 0, 0), 2)};
    const std::vector<uint8_t> colli = MakeSglJointCollisionImage(two, 2);
    EXPECT_EQ(GetSglJointCollisionNum(colli.data(), colli.size()), 2);
    SglJointCollision got;
    ASSERT_TRUE(GetSglJointCollisionData(colli.data(), colli.size(), 1, &got));
    EXPECT_FLOAT_EQ(got.rad, 2.0f);
    // The pointer leads into the image itself: 16 bytes of header, 4 of count and one record of 72
    // put collider 1 at byte 92. It is valid only as long as the image's storage.
    EXPECT_EQ(GetSglJointCollisionDataPtr(colli.data(), colli.size(), 1), colli.data() + 20 + 72);
    EXPECT_EQ(GetSglJointCollisionDataPtr(colli.data(), colli.size(), 2), nullptr);
    EXPECT_EQ(GetSglJointCollisionDataPtr(colli.data(), colli.size(), -1), nullptr);
    const std::vector<uint8_t> joint = JointImage(ThreeChains());
    EXPECT_EQ(GetSglJointCollisionNum(joint.data(), joint.size()), 0);   // another kind: no colliders
    EXPECT_EQ(GetSglJointCollisionDataPtr(joint.data(), joint.size(), 0), nullptr);
    PxCaptureOutput out;
    // The 100 bytes after the count would hold one whole record, but the count says two, which
    // need 144. The answer is 0, not the number that would fit.
    EXPECT_EQ(GetSglJointCollisionNum(colli.data(), 16 + 4 + 100), 0);   // the count runs past the end
    EXPECT_NE(out.Text().find("runs short"), std::string::npos);

    // A swing joint takes its colliders from the collision image when given one.
    Make(JointImage({Chain(1, 2)}, {Ball(V(0, 0, 0), 9)}), colli);
    // The collision image replaces the joint image's own collider instead of adding to it: 2, not
    // 3.
    EXPECT_EQ(joint_->GetColNum(), 2);
    Make(JointImage({Chain(1, 2)}, {Ball(V(0, 0, 0), 9)}));
    EXPECT_EQ(joint_->GetColNum(), 1);
}

TEST_F(SwingImageTest, TheExportersWriteTheirFiles)
{
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/swngXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/a.swj";
    const auto records = ThreeChains();
    SglKp4SwingJoint::_AppendUserParam h{};
    h.nParam = 3;
    // The field takes a non-const pointer, hence the cast. The records are a const object, so
    // nothing may write through it.
    h.pParamArray = const_cast<SglKp4SwingJoint::SglKp4SwingJointParam*>(records.data());
    EXPECT_EQ(ExportSglSwingJointDataFile(path.c_str(), &h), 0);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, MakeSglSwingJointImage(&h));
    const SglJointCollision one = Ball(V(0, 0, 0), 1);
    EXPECT_EQ(ExportSglJointCollisionFile((std::string(dir) + "/c.swc").c_str(), &one, 1), 0);
    SglKp4SwingObject::_AppendUserParam o{};
    EXPECT_EQ(ExportSglSwingObjectDataFile((std::string(dir) + "/o.swo").c_str(), &o), 0);
    PxCaptureOutput out;
    // The directory "none" does not exist, so the file cannot be created.
    EXPECT_EQ(ExportSglSwingJointDataFile((std::string(dir) + "/none/a.swj").c_str(), &h), -1);
    EXPECT_NE(out.Text().find("cannot create"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// Over a directory or a named pipe the exporters refuse at once, never
// waiting for a reader of the pipe.
TEST_F(SwingImageTest, TheExportersRefuseADirectoryOrAPipeWithoutWaiting)
{
    const NotAFile notAFile("a.swj");
    ASSERT_TRUE(notAFile.Ok());
    const auto records = ThreeChains();
    SglKp4SwingJoint::_AppendUserParam h{};
    h.nParam = 3;
    h.pParamArray = const_cast<SglKp4SwingJoint::SglKp4SwingJointParam*>(records.data());
    for (const std::string& path : notAFile.Paths()) {
        PxCaptureOutput out;
        // Starts as 0, the exporters' success value, so the -1 expected below can only come from
        // the call.
        PxSint32 result = 0;
        std::string written;
        EXPECT_FALSE(notAFile.WriterWaits([&] { result = ExportSglSwingJointDataFile(path.c_str(), &h); }, &written))
            << path;
        EXPECT_EQ(result, -1) << path;
        EXPECT_TRUE(written.empty()) << path;
    }
}

// Counts and offsets reaching past the end, and every shortened copy, are
// refused with the message in every configuration; nothing is read past the
// image, and the renderable made from it has no joints.
TEST_F(SwingImageTest, ImagesRunningShortAreRefused)
{
    const std::vector<uint8_t> good = JointImage(ThreeChains(), {Ball(V(0, 0, 0), 1)});
    struct Damage {
        const char* what;
        size_t at;
        PxSint32 value;
    };
    // Each entry overwrites one word of the body's leading block. Three colliders, for example,
    // would end at 280 + 3 * 72 = 496 in a body of 352. The last offset is so large that adding
    // one 72-byte record exceeds a signed 32-bit value, so a bounds check that wrapped around
    // would let it through.
    const Damage damages[] = {
        {"chain records past the end", 16 + 0, 100},
        {"a negative record count", 16 + 0, -1},
        {"the records' offset past the end", 16 + 4, 4000},
        {"colliders past the end", 16 + 8, 3},
        {"the colliders' offset past the end", 16 + 12, 0x7FFFFFF0},
    };
    PxCaptureOutput out;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data() + d.at, &d.value, 4);
        EXPECT_EQ(SglSwingJointImageCheck(bad.data(), bad.size()), SGLSWING_IMAGE_SHORT);
        // One capture serves the whole loop; without clearing it, the search below could match the
        // message of an earlier case.
        out.Clear();
        SglKp4SwingJoint::_AppendUserParam* data = nullptr;
        EXPECT_EQ(CreateSglSwingJointData(&data, bad.data(), bad.size()), 0);
        EXPECT_EQ(data, nullptr);
        EXPECT_NE(out.Text().find("CreateSglSwingJointData : the image runs short of its records\n"), std::string::npos);
        Make(bad);
        EXPECT_FALSE(joint_->IsInit());
        // A frame must also run through on a renderable whose joints were never set up.
        Frame();
    }
    // Covers each length from 0 up to one byte short, cuts inside the header included. This body
    // has no padding, so losing even the last byte cuts into the collider record.
    for (size_t n = 0; n < good.size(); ++n) {
        // Copies on the heap, so a read past the end is a fault the tools see.
        std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        SglKp4SwingJoint::_AppendUserParam* data = nullptr;
        EXPECT_EQ(CreateSglSwingJointData(&data, cut.data(), cut.size()), 0) << n;
    }
    SglKp4SwingObject::_AppendUserParam o{};
    const std::vector<uint8_t> object = MakeSglSwingObjectImage(&o);
    // Goes up to 124 of the 144 bytes. The object's block ends at byte 140 and the last 4 are
    // padding, so each of these lengths cuts into the block itself.
    for (size_t n = 0; n + 16 < object.size(); n += 4) {
        SglKp4SwingObject::_AppendUserParam* data = nullptr;
        EXPECT_EQ(CreateSglSwingObjectData(&data, object.data(), n), 0) << n;
    }
}

// An image of another kind or version: the trap in the debug configuration;
// release refuses it with its message.
TEST_F(SwingImageTest, ImagesOfAnotherKindOrVersionAreRefused)
{
    const std::vector<uint8_t> good = JointImage(ThreeChains());
    // The starts of the two four-letter tags and of the version word. One flipped bit in any of
    // them is enough for a refusal.
    for (size_t at : {size_t(0), size_t(4), size_t(8)}) {
        SCOPED_TRACE(at);
        std::vector<uint8_t> bad = good;
        bad[at] ^= 0x01;
        // The check only answers with a code in both configurations; the trap belongs to the
        // create function.
        EXPECT_EQ(SglSwingJointImageCheck(bad.data(), bad.size()), SGLSWING_IMAGE_HEADER);
        SglKp4SwingJoint::_AppendUserParam* data = nullptr;
#if PX_DEBUG
        // A death test matches what the child process writes to stderr, so stdout is first
        // redirected there to catch the trap's text wherever it is printed. The call runs in the
        // child, which leaves data here untouched.
        EXPECT_DEATH((dup2(2, 1), CreateSglSwingJointData(&data, bad.data(), bad.size())), "PxErrorTrap");
#else
        PxCaptureOutput out;
        EXPECT_EQ(CreateSglSwingJointData(&data, bad.data(), bad.size()), 0);
        EXPECT_EQ(data, nullptr);
        EXPECT_NE(out.Text().find("CreateSglSwingJointData : not a swing data image of this kind or version\n"),
                  std::string::npos);
#endif
    }
    // An undamaged joint image is still the wrong kind for the object check: its second tag is
    // "TNIJ", where an object image has "TJBO".
    EXPECT_EQ(SglSwingObjectImageCheck(good.data(), good.size()), SGLSWING_IMAGE_HEADER);
}
