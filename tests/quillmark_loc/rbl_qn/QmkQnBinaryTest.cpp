// The scene runtime's binary-file set-up: which chunk each routine takes,
// where its walk ends, and the decisive chunk of the dispatch.
#include "Camera/qnCamera.h"
#include "Node/qnBinChunk.h"
#include "Node/qnMotion.h"
#include "QmkQnBinary.h"
#include "QnBinTestImage.h"
#include "qnBinFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>

using File = QnBinTestImage;

// The walks go on after a match, so the last chunk a routine accepts wins. The expected StartFrame
// values equal the chunk positions counted from 0: the plain motion routine accepts QHMA as well
// and ends with 2, while the morph routine takes only position 1.
TEST(QmkQnBinary, LaterChunksOfAKindOverwriteEarlierOnes)
{
    File f(qnMakeSampleBinFile({"QHTL", "QHOB", "QHTL"}));
    QNS_OBJECT* obj = nullptr;
    QNS_TEXFILELIST* list = nullptr;
    qnuBinSetUpObject(&obj, &list, f.Data(), f.size);
    ASSERT_NE(obj, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->pTexFileList[0].Filename, "tex2.dds");
    QNS_MOTION* m = nullptr;
    File motions(qnMakeSampleBinFile({"QHMO", "QHMM", "QHMA"}));
    qnuBinSetUpMotion(&m, motions.Data(), motions.size);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->StartFrame, 2.0f);
    qnuBinSetUpMorphMotion(&m, motions.Data(), motions.size);
    EXPECT_EQ(m->StartFrame, 1.0f);
    qnuBinSetUpMaterialMotion(&m, motions.Data(), motions.size);
    EXPECT_EQ(m->StartFrame, 2.0f);
}

TEST(QmkQnBinary, LightMotionBeforeItsLightLeavesTheLightUntouched)
{
    File f(qnMakeSampleBinFile({"QHML", "QHLI"}));
    // A marker address that is compared but never dereferenced. It shows that the out pointer was
    // not written at all, not even with null.
    auto* mark = reinterpret_cast<QNS_LIGHTPTR*>(8);
    QNS_LIGHTPTR* light = mark;
    QNS_MOTION* m = nullptr;
    qnuBinSetUpLightMotion(&light, &m, f.Data(), f.size);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(light, mark);
    // Without a motion out pointer the walk still ends at the motion.
    qnuBinSetUpLightMotion(&light, nullptr, f.Data(), f.size);
    EXPECT_EQ(light, mark);
    File cam(qnMakeSampleBinFile({"QHCA", "QHMC"}));
    QNS_CAMERAPTR* c = nullptr;
    qnuBinSetUpCameraMotion(&c, &m, cam.Data(), cam.size);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(m->StartFrame, 1.0f);
    // With the motion in front, the walk ends before it reaches the camera, so c keeps the null it
    // was given.
    File camLate(qnMakeSampleBinFile({"QHMC", "QHCA"}));
    c = nullptr;
    qnuBinSetUpCameraMotion(&c, nullptr, camLate.Data(), camLate.size);
    EXPECT_EQ(c, nullptr);
}

TEST(QmkQnBinary, NodeNamesAreNulledBeforeTheHeaderCheck)
{
    File f(qnMakeSampleBinFile({"QHOB", "QHQN"}));
    // Damages the second byte of the file so that the header check fails. The pointer starts at a
    // non-null marker, so the null found afterwards must have been written before that check.
    reinterpret_cast<Uint8*>(f.Data())[1] = 'X';
    auto* names = reinterpret_cast<QNS_NODENAMELIST*>(8);
    qnuBinSetUpNodeNameList(&names, f.Data(), f.size);
    EXPECT_EQ(names, nullptr);
    File good(qnMakeSampleBinFile({"QHOB", "QHQN"}));
    qnuBinSetUpNodeNameList2(&names, good.Data(), good.size);
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names->pNodeNameList[0].Name, "node1");
}

TEST(QmkQnBinary, DecisiveChunkOfEachFileKind)
{
    struct Case {
        std::vector<const char*> tags;
        Sint32 nChunk;
        Uint32 want;
    };
    // The last two rows use the same kind of chunk with a smaller count: with 1 the QHMA behind
    // the QHMO is not looked at, and with 0 nothing is, so the answer is 0.
    const Case kCases[] = {
        {{"QHMT", "QHOB", "QHQN"}, -1, qnBinTag('Q', 'H', 'O', 'B')},
        {{"QHLI", "QHML"}, -1, qnBinTag('Q', 'H', 'M', 'L')},
        {{"QHCA", "QHMC"}, -1, qnBinTag('Q', 'H', 'M', 'C')},
        {{"QHMM"}, -1, qnBinTag('Q', 'H', 'M', 'M')},
        {{"QHMO", "QHMA"}, 1, qnBinTag('Q', 'H', 'M', 'O')},
        {{"QHMO"}, 0, 0},
    };
    for (const Case& c : kCases) {
        File f(qnMakeSampleBinFile(c.tags, c.nChunk));
        EXPECT_EQ(AnalyzeQNData(f.Data(), f.size), c.want) << c.tags[0] << " " << c.nChunk;
    }
    File bad(qnMakeSampleBinFile({"QHOB"}));
    // One wrong byte in the header is enough for the answer 0, although the QHOB chunk is still
    // there.
    reinterpret_cast<Uint8*>(bad.Data())[3] = 'X';
    EXPECT_EQ(AnalyzeQNData(bad.Data(), bad.size), 0u);
}
