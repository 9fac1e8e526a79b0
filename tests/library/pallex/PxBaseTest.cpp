/*
 * Checks the common base object: its four-character tag, its status bits, its live count and its
 * log lines. User bits and framework bits share the status checks but must not disturb each other.
 * The output tests clear the captured text between steps, so each comparison sees one line.
 */
#include "PxBase.h"
#include "PxCaptureOutput.h"
#include "PxError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

TEST(PxBase, TagIsStoredInReadingOrder)
{
    PxBase b;
    EXPECT_EQ(b.GetTag(), PX_TAG('B', 'A', 'S', 'E'));
    // The first character sits in the highest byte: 54 41 53 4B is T, A, S, K. In memory the
    // characters must still read forwards.
    b.SetTag(0x5441534B);
    EXPECT_EQ(b.GetTag(), 0x5441534Bu);
    char mem[4];
    std::memcpy(mem, reinterpret_cast<const char*>(&b) + sizeof(void*), 4);  // after the vtable pointer
    EXPECT_EQ(std::string(mem, 4), "TASK");
}

TEST(PxBase, UserStatusTouchesOnlyLowBits)
{
    PxBase b;
    b.SetReady()->SetRun();
    // Sets the highest and the lowest of the 16 user bits.
    b.SetUserStatus(0x8001);
    EXPECT_EQ(b.CheckUserStatus(0xFFFF), 0x8001u);
    EXPECT_TRUE(b.CheckReady());
    EXPECT_TRUE(b.CheckRun());
    EXPECT_FALSE(b.CheckBusy());
    b.ResetUserStatus(0x0001);
    EXPECT_EQ(b.CheckUserStatus(0xFFFF), 0x8000u);
    EXPECT_TRUE(b.CheckReady());
}

TEST(PxBase, StatusBitsAreTheFrameworkBits)
{
    PxBase b;
    // The checks return the bit itself, not 1, so compare them with zero and not with PX_TRUE.
    EXPECT_EQ(b.SetBusy()->CheckBusy(), 0x80000000u);
    EXPECT_EQ(b.SetError()->CheckError(), 0x40000000u);
    EXPECT_EQ(b.SetReady()->CheckReady(), 0x20000000u);
    EXPECT_EQ(b.SetRun()->CheckRun(), 0x10000000u);
    EXPECT_EQ(b.SetFinish()->CheckFinish(), 0x08000000u);
    b.ResetBusy()->ResetError();
    EXPECT_FALSE(b.CheckBusy());
    EXPECT_FALSE(b.CheckError());
    EXPECT_EQ(b.GetLastError(), 0);
    b.SetLastError(-5);
    EXPECT_EQ(b.GetLastError(), -5);
}

TEST(PxBase, LiveCountAndDeadTag)
{
    const PxSint32 before = PxBase::GetObjectNumber();
    // The test owns the storage, so the tag can still be read after the destructor has run.
    alignas(PxBase) unsigned char storage[sizeof(PxBase)];
    PxBase* b = new (storage) PxBase;
    EXPECT_EQ(PxBase::GetObjectNumber(), before + 1);
    b->~PxBase();
    EXPECT_EQ(PxBase::GetObjectNumber(), before);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(storage) + sizeof(void*), 4), "DEAD");
}

TEST(PxBase, ObjectLinesCarryTheTag)
{
    PxCaptureOutput out;
    PxBase b;
    b.SetTag(PX_TAG('F', 'I', 'L', 'E'));
    b.LogPrint("open %d", 3);
    EXPECT_EQ(out.Text(), "(FILE)/open 3\n");
    out.Clear();
    b.ErrorPrint("bad");
    EXPECT_EQ(out.Text(), "00000000(FILE)/bad\n");
    out.Clear();
    b.ErrorPrint(3, "%s", "x.dat");
    EXPECT_EQ(out.Text(), "00000000(FILE)/File Read: x.dat\n");
    out.Clear();
    // Object lines are unfiltered.
    PxErrorSetOutputLevel(PX_ERROR_LEVEL_NONE);
    b.LogPrint("still");
    EXPECT_EQ(out.Text(), "(FILE)/still\n");
}

TEST(PxBase, MakeTagWritesCharactersAndSlash)
{
    // Four characters, ")/" and the terminator take 7 bytes.
    char buf[8];
    _makeTag(buf, PX_TAG('D', 'M', 'D', 'L'));
    EXPECT_STREQ(buf, "DMDL)/");
}
