// The engine's set-up routines over chunk files: which chunk each takes and
// where its walk ends, and the motion wrappers.
#include "Camera/qnCamera.h"
#include "Node/qnBinChunk.h"
#include "Node/qnMotion.h"
#include "harw/DvQnBinChunk.h"
#include "QnBinTestImage.h"
#include "qnBinFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>

using File = QnBinTestImage;

// The position of the list decides: the walk ends at the object, so a texture list counts only
// when it comes before it.
TEST(DvQnBinChunk, ObjectAndTheListsBeforeIt)
{
    File after(qnMakeSampleBinFile({"QHOB", "QHTL"}));
    QNS_OBJECT* obj = nullptr;
    // A non-null marker that is not dereferenced. Finding null afterwards proves that the routine
    // writes the output even when it meets no list.
    QNS_TEXFILELIST* list = reinterpret_cast<QNS_TEXFILELIST*>(1);
    smpBinSetUpObject(&obj, &list, after.Data(), after.size);
    ASSERT_NE(obj, nullptr);
    EXPECT_GT(obj->nNode, 0);
    EXPECT_EQ(list, nullptr);   // the list after the object is not seen

    File before(qnMakeSampleBinFile({"QHTL", "QHTL", "QHOB"}));
    smpBinSetUpObject(&obj, &list, before.Data(), before.size);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->nTex, 1);
    EXPECT_STREQ(list->pTexFileList[0].Filename, "tex1.dds");   // a later list replaces an earlier one
    // Null is accepted for the list output when the caller wants the object alone. The second
    // set-up of the same image must return the same pointer, not a new copy.
    QNS_OBJECT* again = nullptr;
    smpBinSetUpObject(&again, nullptr, before.Data(), before.size);
    EXPECT_EQ(again, obj);   // set up twice: the same records
}

TEST(DvQnBinChunk, MotionIsTheFirstMotionChunk)
{
    File f(qnMakeSampleBinFile({"QHOB", "QHMA", "QHMO"}));
    QNS_MOTION* m = nullptr;
    smpBinSetUpMotion(&m, f.Data(), f.size);
    ASSERT_NE(m, nullptr);
    // The sample values follow a chunk's place in the image, counted from 0. QHMA is at 1 and
    // starts at frame 1, so this value shows that QHMA was taken and not the QHMO behind it.
    EXPECT_EQ(m->StartFrame, 1.0f);
    DvQnMotion wrapper(f.Data(), f.size);
    // The wrapper must find the same record as the direct call; its last frame, 11, lies ten
    // frames after the start.
    EXPECT_EQ(wrapper.GetMotion(), m);
    EXPECT_EQ(wrapper.GetMaxMotionFrame(), 11.0f);
    EXPECT_EQ(wrapper.GetStartMotionFrame(), 1.0f);
}

TEST(DvQnBinChunk, CameraAndItsMotionInEitherOrder)
{
    // The motion comes first here, so a walk that stopped at the camera or needed it first would
    // miss one of the two.
    File f(qnMakeSampleBinFile({"QHMC", "QHCA", "QHCA"}));
    QNS_CAMERAPTR* cam = nullptr;
    QNS_MOTION* m = nullptr;
    smpBinSetUpCamera(&cam, &m, f.Data(), f.size);
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(cam->fType, QNF_CAMERATYPE_TARGET_ROLL);
    EXPECT_EQ(static_cast<QNS_CAMERA_TARGET_ROLL*>(cam->pCamera)->Fovy, Angle32(1));   // the first camera chunk
    EXPECT_EQ(m->StartFrame, 0.0f);
    DvQnCameraMotion wrapper(f.Data(), f.size);
    EXPECT_EQ(wrapper.GetCamera(), cam);
    EXPECT_EQ(wrapper.GetMinMotionFrame(), 0.0f);
    EXPECT_EQ(wrapper.GetMaxMotionFrame(), 10.0f);

    // The light wrapper is tried with the other order, the light before its motion.
    File light(qnMakeSampleBinFile({"QHLI", "QHML"}));
    DvQnLightMotion lm(light.Data(), light.size);
    ASSERT_NE(lm.m_pLightPtr, nullptr);
    ASSERT_NE(lm.m_pMotion, nullptr);
    EXPECT_EQ(lm.m_pMotion->StartFrame, 1.0f);
}

TEST(DvQnBinChunk, WalksStopAtQENDAndMorphListsNeedQHIF)
{
    File f(qnMakeSampleBinFile({"QHMT", "QHMT"}, 9));   // nChunk larger than the chunks: QEND ends it
    QNS_MORPHTARGETLIST* list = nullptr;
    smpBinSetUpMorphTargetList3(&list, f.Data(), f.size);
    ASSERT_NE(list, nullptr);
    EXPECT_GT(list->nMorphTarget, 0);
    // A marker to recognise, not a usable pointer. It must survive the call on the damaged image.
    auto* mark = reinterpret_cast<QNS_MORPHTARGETLIST*>(8);
    File bad(qnMakeSampleBinFile({"QHMT"}));
    // Overwriting the first byte breaks the identifier at the start of the image, and the routine
    // then returns without touching its output.
    reinterpret_cast<Uint8*>(bad.Data())[0] = 'X';
    QNS_MORPHTARGETLIST* untouched = mark;
    smpBinSetUpMorphTargetList3(&untouched, bad.Data(), bad.size);
    EXPECT_EQ(untouched, mark);
    EXPECT_EQ(DvQnBinResolvePointer(bad.Data(), bad.size), nullptr);
    QNS_MORPHTARGETLIST* first = nullptr;
    File one(qnMakeSampleBinFile({"QHMT"}));
    smpBinSetUpMorphTargetList3(&first, one.Data(), one.size);
    EXPECT_EQ(DvQnBinResolvePointer(one.Data(), one.size), first);   // the first data chunk's record
}

TEST(DvQnBinChunk, ResourceSizeOfHeaderChunkListAndEnd)
{
    // The bytes are kept beside the image so that the size read from the chunks can be compared
    // with what the writer produced.
    const std::vector<Uint8> b = qnMakeSampleBinFile({"QHMO"});
    File f(b);
    EXPECT_EQ(DvQnGetResourceSize(f.Data(), f.size), b.size());
}

TEST(DvQnBinChunk, AnEmptyImageSetsNothingUp)
{
    File empty({});
    QNS_OBJECT* obj = nullptr;
    smpBinSetUpObject(&obj, nullptr, empty.Data(), empty.size);
    EXPECT_EQ(obj, nullptr);
    // With no bytes to read the size is 0.
    EXPECT_EQ(DvQnGetResourceSize(empty.Data(), empty.size), 0u);
}

// A walk visits at most the header's chunk count, and of the morph-target
// lists it meets the last one wins.
TEST(DvQnBinChunk, WalksVisitAtMostTheChunkCountAndTheLastMorphListWins)
{
    File two(qnMakeSampleBinFile({"QHMT", "QHMT"}));
    // The same two chunks, but the header counts only one, so the second list lies past the end of
    // the walk.
    File firstOnly(qnMakeSampleBinFile({"QHMT", "QHMT"}, 1));
    QNS_MORPHTARGETLIST* last = nullptr;
    QNS_MORPHTARGETLIST* counted = nullptr;
    smpBinSetUpMorphTargetList3(&last, two.Data(), two.size);
    smpBinSetUpMorphTargetList3(&counted, firstOnly.Data(), firstOnly.size);
    ASSERT_NE(last, nullptr);
    EXPECT_NE(last, DvQnBinResolvePointer(two.Data(), two.size));   // not the first chunk's list
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted, DvQnBinResolvePointer(firstOnly.Data(), firstOnly.size));

    File listThenObject(qnMakeSampleBinFile({"QHTL", "QHOB"}, 1));
    // The output starts as a non-null marker, so the null found below was written by the routine.
    QNS_OBJECT* obj = reinterpret_cast<QNS_OBJECT*>(8);
    QNS_TEXFILELIST* list = nullptr;
    smpBinSetUpObject(&obj, &list, listThenObject.Data(), listThenObject.size);
    EXPECT_EQ(obj, nullptr);   // the object lies past the count
    EXPECT_NE(list, nullptr);
}
