// Shared buffer manager and data-transfer registry.
#include "QmkDataTransfer.h"
#include "QmkRuntimeFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tests two registries that live inside a started runtime: one maps an integer id to a data
// pointer and a size, the other maps an integer or string id to a data pointer and two parameter
// words. The fixture starts a runtime for each of its tests and stops it afterwards, so entries
// don't carry over; its three ints serve as distinct addresses. Tests attach entries, look them
// up, detach them and compare the registered count, with ids chosen to land in the same chain. The
// last test does without the fixture because it needs the state in which no runtime exists.
class QmkTransferTest : public testing::Test {
protected:
    QmkRuntime runtime;
    int a = 1, b = 2, c = 3;
};

}  // namespace

TEST_F(QmkTransferTest, BufferManagerKeepsTheFirstDataOfAnIdAndItsSize)
{
    EXPECT_EQ(QmkBufferManagerAttach(&a, 7, 100), 0u);
    QmkBufferManagerAttach(&b, 7, 200);
    // Null data is refused. Of the three attaches, only the first leaves an entry, which is why
    // the count below is 1.
    QmkBufferManagerAttach(nullptr, 8, 1);
    QmUint32 size = 0;
    EXPECT_EQ(QmkBufferManagerGetData(7, &size), &a);
    // The refused duplicate must not touch the stored size either: 100 stays and 200 is dropped.
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(QmkBufferManagerGetData(8, nullptr), nullptr);
    EXPECT_EQ(_qmkGetBufferManager()->GetNumRegisted(), 1);
    QmkBufferManagerDetach(7);
    EXPECT_EQ(QmkBufferManagerGetData(7, &size), nullptr);
    // Detaching frees the id, so the same call that was refused above is accepted now.
    QmkBufferManagerAttach(&b, 7, 200);
    EXPECT_EQ(QmkBufferManagerGetData(7, &size), &b);
}

TEST_F(QmkTransferTest, IntegerIdsSharingAChainAreToldApart)
{
    QmkTransferAttachData(&a, 3, 10, 11);
    // With twenty chains, 3 and 23 share one (23 = 20 + 3). A lookup therefore has to compare the
    // whole id, not just pick the chain.
    QmkTransferAttachData(&b, 23, 20, 21);
    // A C++ remainder keeps the sign, so -17 % 20 is -17 and can't serve as a chain index as it
    // stands.
    QmkTransferAttachData(&c, -17, 30, 31);  // a negative id stays in range
    QmUint32 p0 = 0, p1 = 0;
    EXPECT_EQ(QmkTransferGetData(23, &p0, &p1), &b);
    EXPECT_EQ(p0, 20u);
    EXPECT_EQ(p1, 21u);
    EXPECT_EQ(QmkTransferGetData(-17, nullptr, nullptr), &c);
    QmkTransferDetachData(23);
    EXPECT_EQ(QmkTransferGetData(23, nullptr, nullptr), nullptr);
    // Detaching 23 must leave its chain neighbour 3 in place with its parameter words. Either
    // output pointer may be null when the caller doesn't want that word.
    EXPECT_EQ(QmkTransferGetData(3, &p0, nullptr), &a);
    EXPECT_EQ(p0, 10u);
}

TEST_F(QmkTransferTest, AnIntegerIdRegisteredTwiceKeepsItsFirstData)
{
    QmkTransferAttachData(&a, 7, 1, 2);
    QmkTransferAttachData(&b, 7, 3, 4);
    QmkTransferAttachData(nullptr, 8, 5, 6);
    QmUint32 p0 = 0, p1 = 0;
    EXPECT_EQ(QmkTransferGetData(7, &p0, &p1), &a);
    EXPECT_EQ(p0, 1u);
    EXPECT_EQ(p1, 2u);
    EXPECT_EQ(QmkTransferGetData(8, nullptr, nullptr), nullptr);
    EXPECT_EQ(_qmkGetDataTransfer()->GetNumRegisted(), 1);
    QmkTransferDetachData(7);
    EXPECT_EQ(QmkTransferGetData(7, nullptr, nullptr), nullptr) << "no second entry behind the first";
}

TEST_F(QmkTransferTest, StringIdsCompareTheWholeTextAndAreKeptByPointer)
{
    std::string id = "STD_SHADER_DATA_BUFF";
    // The registry keeps this pointer and not a copy of the text, so id has to stay alive and
    // unchanged while the entry is attached. The lookups below pass a literal at another address,
    // which shows that matching goes by text.
    QmkTransferAttachData(&a, id.c_str(), 1, 2);
    QmkTransferAttachData(&b, "STD_OTHER", 3, 4);  // same first character
    QmkTransferAttachData(&c, "STD_SHADER_DATA_BUFF", 5, 6);  // duplicate text: refused
    EXPECT_EQ(QmkTransferGetData("STD_SHADER_DATA_BUFF", nullptr, nullptr), &a);
    EXPECT_EQ(QmkTransferGetData("STD_OTHER", nullptr, nullptr), &b);
    // A mere prefix of registered ids is no match.
    EXPECT_EQ(QmkTransferGetData("STD", nullptr, nullptr), nullptr);
    EXPECT_EQ(QmkTransferGetData(static_cast<const char*>(nullptr), nullptr, nullptr), nullptr);
    QmkTransferDetachData("STD_SHADER_DATA_BUFF");
    EXPECT_EQ(QmkTransferGetData("STD_SHADER_DATA_BUFF", nullptr, nullptr), nullptr);
    EXPECT_EQ(QmkTransferGetData("STD_OTHER", nullptr, nullptr), &b);
}

TEST_F(QmkTransferTest, DetachingTheOnlyNodeEmptiesTheChainForANewHead)
{
    QmkTransferAttachData(&a, 4, 0, 0);
    QmkTransferDetachData(4);
    QmkTransferDetachData(4);  // unknown now: nothing
    // 24 shares its chain with 4 (24 = 20 + 4). That chain was just emptied, so this entry has to
    // become its head.
    QmkTransferAttachData(&b, 24, 0, 0);
    EXPECT_EQ(QmkTransferGetData(24, nullptr, nullptr), &b);
    // The second detach of 4 must not lower the count again; otherwise this would be 0.
    EXPECT_EQ(_qmkGetDataTransfer()->GetNumRegisted(), 1);
}

// A node taken from the middle of a chain or list leaves both neighbours
// linked to each other: the later one can still be found and removed.
TEST_F(QmkTransferTest, RemovingAMiddleNodeRelinksItsNeighbours)
{
    QmkTransferAttachData(&a, 3, 0, 0);
    // Attached between the other two, 23 sits in the middle of the chain whichever end new nodes
    // join.
    QmkTransferAttachData(&b, 23, 0, 0);
    QmkTransferAttachData(&c, 43, 0, 0);
    QmkTransferDetachData(23);
    EXPECT_EQ(QmkTransferGetData(43, nullptr, nullptr), &c);
    QmkTransferDetachData(43);
    EXPECT_EQ(QmkTransferGetData(43, nullptr, nullptr), nullptr);
    EXPECT_EQ(QmkTransferGetData(3, nullptr, nullptr), &a);
    EXPECT_EQ(_qmkGetDataTransfer()->GetNumRegisted(), 1);

    QmkBufferManagerAttach(&a, 1, 0);
    QmkBufferManagerAttach(&b, 2, 0);
    QmkBufferManagerAttach(&c, 3, 0);
    QmkBufferManagerDetach(2);
    QmkBufferManagerDetach(3);
    EXPECT_EQ(QmkBufferManagerGetData(3, nullptr), nullptr);
    EXPECT_EQ(QmkBufferManagerGetData(1, nullptr), &a);
    EXPECT_EQ(_qmkGetBufferManager()->GetNumRegisted(), 1);
}

// A string id whose first byte is above 127 still picks one of the twenty
// chains, and finds its entry again.
TEST_F(QmkTransferTest, AStringIdBeginningAboveAsciiStaysInItsChain)
{
    // The first byte is 0xC8, or 200. Where char is signed it reads as -56, and -56 % 20 is -16,
    // an index before the first chain.
    const char id[] = "\xC8tex";
    QmkTransferAttachData(&a, id, 7, 8);
    QmUint32 p1 = 0;
    EXPECT_EQ(QmkTransferGetData(id, nullptr, &p1), &a);
    EXPECT_EQ(p1, 8u);
    QmkTransferDetachData(id);
    EXPECT_EQ(QmkTransferGetData(id, nullptr, nullptr), nullptr);
}

// Before the runtime starts, and after it stops, every call does nothing.
TEST(QmkTransferWithoutRuntime, EveryCallDoesNothing)
{
    ASSERT_EQ(_qmkGetDataTransfer(), nullptr);
    ASSERT_EQ(_qmkGetBufferManager(), nullptr);
    int a = 1;
    EXPECT_EQ(QmkTransferAttachData(&a, 1, 0, 0), 0u);
    EXPECT_EQ(QmkTransferAttachData(&a, "ID", 0, 0), 0u);
    EXPECT_EQ(QmkBufferManagerAttach(&a, 1, 4), 0u);
    // The 99s are markers: a failed lookup has to leave the caller's outputs unwritten.
    QmUint32 size = 99, p0 = 99;
    EXPECT_EQ(QmkTransferGetData(1, &p0, nullptr), nullptr);
    EXPECT_EQ(QmkTransferGetData("ID", nullptr, nullptr), nullptr);
    EXPECT_EQ(QmkBufferManagerGetData(1, &size), nullptr);
    EXPECT_EQ(size, 99u);
    EXPECT_EQ(p0, 99u);
    EXPECT_EQ(QmkTransferDetachData(1), 0u);
    EXPECT_EQ(QmkBufferManagerDetach(1), 0u);
}
