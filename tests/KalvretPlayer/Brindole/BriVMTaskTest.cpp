// Script tasks: sleeping, the end of the code, string access and the
// lifetime of a task's image.
#include "BriCallFunc.h"
#include "BriTestSupport.h"
#include "KalvretAssert.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <unistd.h>

namespace {

class BriVMTaskTest : public BriTest {};

// Counts how many instructions ran in each Update: local 0 is bumped by
// every "tick" block, so the value after each call shows the progress.
const char* const kTick = "push 0\npush 0\npush local\npush 1\nadd\nmov local\n";

std::string Ticks(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += kTick;
    return s;
}

TEST_F(BriVMTaskTest, SleepOneResumesWithTheNextInstructionNextFrame)
{
    auto task = Load(Ticks(1) + "push 1\ncall Sleep\npop\n" + Ticks(1));
    EXPECT_EQ(task->Update(), 1);
    EXPECT_EQ(task->GetLocalVar(0).GetVal(), 1);
    EXPECT_EQ(task->Update(), 0);
    EXPECT_EQ(task->GetLocalVar(0).GetVal(), 2);
    EXPECT_EQ(task->Stack_.Size(), 0u);
}

TEST_F(BriVMTaskTest, SleepThreeSkipsTwoFramesEntirely)
{
    auto task = Load("push 3\ncall Sleep\npop\n" + Ticks(1));
    EXPECT_EQ(task->Update(), 1);
    const PxUint32 after = task->InstCounter_;
    EXPECT_EQ(task->Update(), 1);
    EXPECT_EQ(task->Update(), 1);
    EXPECT_EQ(task->InstCounter_, after);
    EXPECT_EQ(task->GetLocalVar(0).GetVal(), 0);
    EXPECT_EQ(task->Update(), 0);
    EXPECT_EQ(task->GetLocalVar(0).GetVal(), 1);
}

TEST_F(BriVMTaskTest, SleepZeroDoesNotYield)
{
    auto task = Load("push 0\ncall Sleep\npop\n" + Ticks(1));
    EXPECT_EQ(task->Update(), 0);
    EXPECT_EQ(task->GetLocalVar(0).GetVal(), 1);
}

TEST_F(BriVMTaskTest, SleepAsTheLastInstructionEndsInTheSameCall)
{
    PxCaptureOutput out;
    auto task = Load("push 5\ncall Sleep");
    EXPECT_EQ(task->Update(), 0);
    EXPECT_EQ(task->SleepCounter_, 5u);
    const auto lines = BriLogLines(out.Text());
    EXPECT_EQ(lines.back(), "Script End");
}

// s = sum over i < 100 of (i % 3 == 0 ? 2 i : -1), with locals read in
// every form the run loop treats apart (a local read right after its index,
// and one whose index comes from arithmetic).
const char* const kCountingLoop = R"(
top:
    push 0
    push local
    push 100
    less
    jze done
    push 0
    push local
    push 3
    mod
    push 0
    equal
    jze other
    push 1
    push 1
    push local
    push 0
    push local
    push 2
    mul
    add
    mov local
    jmp next
other:
    push 1
    push 2
    push 1
    sub
    push local
    push 1
    sub
    mov local
next:
    push 0
    push 0
    push local
    push 1
    add
    mov local
    jmp top
done:
)";

TEST_F(BriVMTaskTest, BoundedAndUnboundedRunsAgree)
{
    int expected = 0;
    for (int i = 0; i < 100; ++i) expected += i % 3 == 0 ? 2 * i : -1;
    for (PxUint64 limit : {PxUint64(0), PxUint64(1000000)}) {
        BriVMTask::SetStepLimit(limit);
        auto task = Run(kCountingLoop, 1);
        EXPECT_EQ(task->GetLocalVar(0).GetVal(), 100) << limit;
        EXPECT_EQ(task->GetLocalVar(1).GetVal(), expected) << limit;
        EXPECT_TRUE(task->Stack_.Empty()) << limit;
    }
}

sigjmp_buf s_stopJump;
void JumpBackFromStop() { siglongjmp(s_stopJump, 1); }

// One Update; true when it stopped at the level runtime's assertion.
bool UpdateStops(BriVMTask& task)
{
    KalvretSetAssertStop(JumpBackFromStop);
    if (sigsetjmp(s_stopJump, 1) != 0) {
        KalvretSetAssertStop(nullptr);
        return true;
    }
    EXPECT_EQ(task.Update(), 0);
    KalvretSetAssertStop(nullptr);
    return false;
}

// The step bound stops before the instruction past it, even in the middle
// of an index and the local read that follows it.
TEST_F(BriVMTaskTest, StepBoundFallsBetweenAnIndexAndItsRead)
{
    const char* const source = "push 1\npush 9\nmov local\npush 1\npush local";
    struct Case { PxUint64 limit; bool stops; PxUint32 counter; PxSint32 top; };
    for (const Case c : {Case{4, true, 4, 1}, Case{5, false, 5, 9}, Case{3, true, 3, 0}}) {
        PxCaptureOutput out;
        BriVMTask::SetStepLimit(c.limit);
        auto task = Load(source);
        EXPECT_EQ(UpdateStops(*task), c.stops) << c.limit;
        EXPECT_EQ(task->InstCounter_, c.counter) << c.limit;
        if (c.counter > 3) {
            ASSERT_EQ(task->Stack_.Size(), 1u) << c.limit;
            EXPECT_EQ(task->Stack_.Pop().GetVal(), c.top) << c.limit;
        } else {
            EXPECT_TRUE(task->Stack_.Empty()) << c.limit;
        }
    }
}

TEST_F(BriVMTaskTest, EndedTaskLogsScriptEndOnEveryCall)
{
    PxCaptureOutput out;
    auto task = Load("push 1\npop");
    out.Clear();
    EXPECT_EQ(task->Update(), 0);
    EXPECT_EQ(task->Update(), 0);
    EXPECT_EQ(BriLogLines(out.Text()), (std::vector<std::string>{"Script End", "Script End"}));
}

TEST_F(BriVMTaskTest, JumpAtOrPastTheEndEndsTheScript)
{
    for (const char* target : {"2", "3", "1000", "-1"}) {
        auto task = Load(std::string("jmp ") + target + "\npush 1");
        EXPECT_EQ(task->Update(), 0) << target;
        EXPECT_EQ(task->Stack_.Size(), 0u) << target;
    }
}

TEST_F(BriVMTaskTest, TrailingBytesOfTheCodeSectionNeverRun)
{
    // 20 bytes of code: two instructions and 4 bytes of an opcode 0 that would stop.
    std::vector<PxUint8> image = BriAsmOrFail("push 1\npush 2\n.raw 0 0 0");
    BriPatchU32(image, 24, 20);
    m_files.Put("tail.bribin", image);
    auto task = LoadTask("tail.bribin");
    EXPECT_EQ(task->GetInstCount(), 2u);
    EXPECT_EQ(task->Update(), 0);
    EXPECT_EQ(task->Stack_.Size(), 2u);
}

TEST_F(BriVMTaskTest, NegativeSleepIsLoggedAndReleaseGoesOn)
{
#if PX_DEBUG
    auto task = Load("push -2\ncall Sleep");
    EXPECT_DEATH((dup2(2, 1), task->Update()), "In Olv: Sleep\\(minus value\\) from ObjectID = -1\n(.|\n)*ASSERT! \"Param\\[0\\].GetIntVal\\(\\) >= 0\"");
#else
    PxCaptureOutput out;
    auto task = Load("push -2\ncall Sleep\npush 1");
    EXPECT_EQ(task->Update(), 0);
    EXPECT_EQ(task->SleepCounter_, 0u);
    const auto lines = BriLogLines(out.Text());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "In Olv: Sleep(minus value) from ObjectID = -1"), lines.end());
#endif
}

TEST_F(BriVMTaskTest, FailedLoadIsLoggedAndTheFirstUpdateStops)
{
    // A pool too full for the file: the soft failure of the loader.
    BriFileLoader::SetUsePool(true);
    BriFileLoader::NowFileBuffSize_ = BriFileLoader::kPoolSize - 8;
    PxCaptureOutput out;
    auto task = Load("push 1");
    EXPECT_EQ(task->SrcFile_.Header_, nullptr);
    const auto lines = BriLogLines(out.Text());
    EXPECT_EQ(lines.back().rfind("Load File Faild : t", 0), 0u);
    _pxErrorSystemInit();
    EXPECT_DEATH(task->Update(), "exp -> \\(SrcFile_.Header_ != NULL\\) msg\\[ Brindoleファイルが正常にロードされていません。 \\]");
}

TEST_F(BriVMTaskTest, CreateFromFileRestartsCountersAndKeepsStackAndLocals)
{
    auto task = Load("push 3\npush 9\nmov local\npush 7\npush 4\ncall Sleep");
    EXPECT_EQ(task->Update(), 0);
    m_files.Put("second.bribin", BriAsmOrFail("push 1"));
    task->CreateFromFile("second.bribin");
    EXPECT_EQ(task->InstCounter_, 0u);
    EXPECT_EQ(task->SleepCounter_, 0u);
    EXPECT_EQ(task->GetFileName(), "second.bribin");
    EXPECT_EQ(task->Stack_.Size(), 2u);
    EXPECT_EQ(task->GetLocalVar(3).GetVal(), 9);
}

// String section: "abc", then a text with units above 255, then a long one.
class BriStringTest : public BriTest {
protected:
    void SetUp() override
    {
        BriTest::SetUp();
        BriImageBuilder b;
        m_abc = b.AddStringUtf8("abc");
        m_wide = b.AddString(u"\u3042Z\u0141");
        m_long = b.AddString(std::u16string(5000, u'x'));
        m_others = {b.AddStringUtf8("ab"), b.AddString(u"\u0161bc"), b.AddString(u"a\u0100c"),
                    b.AddString(u"\u00e9"), b.AddString(std::u16string(4095, u'x') + u"y")};
        b.Emit(1, 0, 0);
        m_files.Put("s.bribin", b.Build());
        m_task = LoadTask("s.bribin");
        m_size = m_task->SrcFile_.Header_->StringSectionSize_;
    }
    std::unique_ptr<BriVMTask> m_task;
    PxUint32 m_abc = 0, m_wide = 0, m_long = 0, m_size = 0;
    std::vector<PxUint32> m_others;
};

TEST_F(BriStringTest, NarrowCopyKeepsTheLowByteOfEachUnit)
{
    EXPECT_EQ(BriVM::GetString(*m_task, m_abc), "abc");
    EXPECT_EQ(BriVM::GetString(*m_task, m_abc + 2), "bc");
    EXPECT_EQ(BriVM::GetString(*m_task, m_wide), std::string("\x42Z\x41"));
}

TEST_F(BriStringTest, NarrowCopyIsCutAt4095Characters)
{
    EXPECT_EQ(BriVM::GetString(*m_task, m_long), std::string(4095, 'x'));
}

TEST_F(BriStringTest, OffsetsOutsideTheSectionGiveEmptyText)
{
    EXPECT_EQ(BriVM::GetString(*m_task, m_size), "");
    EXPECT_EQ(BriVM::GetString(*m_task, 0xFFFFFFFFu), "");
    EXPECT_EQ(m_task->GetString(m_size)[0], 0);
    EXPECT_EQ(m_task->GetString(0x7FFFFFF0u)[0], 0);
    EXPECT_EQ(m_task->GetString(m_abc + 1)[0], 0);   // odd offset
}

// strcmp reads the texts in place: every pair must give what the C library
// gives for the two narrow copies (prefixes, high bytes, a unit whose low
// byte is zero, bytes above 127, the 4095-character cut, bad offsets).
TEST_F(BriStringTest, StrcmpAgreesWithTheNarrowCopies)
{
    std::vector<PxUint32> offsets = {m_abc, m_abc + 1, m_abc + 2, m_wide, m_long, m_size, m_size - 2, 0xFFFFFFFFu};
    offsets.insert(offsets.end(), m_others.begin(), m_others.end());
    for (PxUint32 a : offsets) {
        for (PxUint32 b : offsets) {
            m_task->Stack_.Push(BriVMStackValue(a));
            m_task->Stack_.Push(BriVMStackValue(b));
            BriVM::BRF_strcmp(*m_task);
            const std::string textA = BriVM::GetString(*m_task, a);
            const std::string textB = BriVM::GetString(*m_task, b);
            EXPECT_EQ(m_task->Stack_.Pop().GetVal(), strcmp(textA.c_str(), textB.c_str())) << a << " " << b;
        }
    }
    EXPECT_TRUE(m_task->Stack_.Empty());
}

TEST_F(BriStringTest, InPlaceTextIsTheSectionItself)
{
    const PxWchar* text = m_task->GetString(m_wide);
    EXPECT_EQ(std::u16string(text), u"\u3042Z\u0141");
    EXPECT_EQ(reinterpret_cast<const PxUint8*>(text), m_task->SrcFile_.StringSection_ + m_wide);
}

TEST_F(BriStringTest, TextWithoutEndInsideTheSectionIsEmpty)
{
    // Cut the section so that the long text has no terminator inside it.
    std::vector<PxUint8> image;
    {
        BriImageBuilder b;
        b.AddStringUtf8("ok");
        b.AddStringUtf8("open");
        b.Emit(1, 0, 0);
        image = b.Build();
    }
    const PxUint32 size = 6 + 8;   // "ok\0" and "open" without its zero
    BriPatchU32(image, 32, size);
    m_files.Put("cut.bribin", image);
    auto task = LoadTask("cut.bribin");
    EXPECT_EQ(std::u16string(task->GetString(0)), u"ok");
    EXPECT_EQ(task->GetString(6)[0], 0);
    EXPECT_EQ(BriVM::GetString(*task, 6), "open");   // the narrow copy stops at the section end
}

}  // namespace
