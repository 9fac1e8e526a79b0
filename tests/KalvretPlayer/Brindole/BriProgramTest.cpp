// Decoded programs. The compiler's idioms decode to one entry each; and every
// program runs twice, through Update and through the table's handlers one
// instruction at a time in the order the task's loop takes them, and both
// must leave the same results, log, stop, counter, stack and variables,
// whatever the operands hold (floats, bad indices, divide faults, a short
// stack, a stack about to grow, a step bound inside an idiom, a jump into one).
#include "BriInstruct.h"
#include "BriProgram.h"
#include "BriTestSupport.h"
#include "KalvretAssert.h"

#include <algorithm>
#include <csetjmp>
#include <iterator>
#include <optional>
#include <random>

namespace {

const char* const kKindName[] = {
#define BRI_TEST_KIND_NAME(kind) #kind,
    BRI_OP_KINDS(BRI_TEST_KIND_NAME)
#undef BRI_TEST_KIND_NAME
};
static_assert(std::size(kKindName) == BRI_KIND_COUNT);

std::shared_ptr<const BriProgram> Decode(const std::string& source)
{
    const std::vector<PxUint8> image = BriAsmOrFail(source);
    const auto* head = reinterpret_cast<const BriFileHeader*>(image.data());
    return BriDecode(reinterpret_cast<const InstructBin*>(image.data() + head->CodeSectionAddr_),
                     head->CodeSectionSize_ >> 3);
}

// ---- decoding -------------------------------------------------------------------

struct IdiomCase {
    const char* source;
    const char* kind;   // of the entry at index 0
    PxUint8 width;
};

TEST(BriProgram, CompilerIdiomsDecodeToOneEntry)
{
    const IdiomCase cases[] = {
        {"push 4\npush local", "LoadLocal", 2},
        {"push 4\npush 9\nmov local", "SetLocal", 3},
        {"push 4\npush 2.5\nmov local", "SetLocal", 3},
        {"push 3\nmod", "ModK", 2},
        {"push 3\nless_equal", "LessEqualK", 2},
        {"push 0\npush local\npush 3\nmul", "LocalMulK", 4},
        {"push 0\npush local\npush 3\ngreater", "LocalGreaterK", 4},
        {"push 1\npush 1\npush local\npush 1\nsub\nmov local", "LocalSubKSet", 6},
        {"add\nmov local", "AddSet", 2},
        {"not_equal\njze 0", "NotEqualJz", 2},
        {"push 0\nequal\njze 0", "EqualKJz", 3},
        {"push 0\npush local\npush 1000\nless\njze 5", "LocalLessKJz", 5},
        // Not idioms: each instruction alone.
        {"push 1\npush 2\npush local", "PushInt", 1},           // the read's index is not the store's
        {"push 1\npush 2\npush local\npush 1\nadd\nmov local", "PushInt", 1},
        {"push 2.0\nadd", "PushFloat", 1},                         // only integer constants
        {"push 1\npush 1\npush local\npush 1\nless\nmov local", "PushInt", 1},   // no store of a compare
        {"or\nmov local", "Or", 1},
        {"push 0\npush local\npush 1\nadd\njze 0", "LocalAddK", 4},
        {"push 0\nless\njze 9", "LessK", 2},                       // the target is past the end
        {"push 1\npush object", "PushInt", 1},
        {"push 1\npush 2\nmov global", "PushInt", 1},
    };
    for (const IdiomCase& c : cases) {
        const auto program = Decode(c.source);
        ASSERT_FALSE(program->ops.empty()) << c.source;
        EXPECT_STREQ(kKindName[program->ops[0].kind], c.kind) << c.source;
        EXPECT_EQ(program->ops[0].width, c.width) << c.source;
    }
}

TEST(BriProgram, EveryIndexKeepsAnEntryAndJumpsAreCheckedOnce)
{
    const auto program = Decode("push 0\npush local\npush 3\nadd\njmp 5\njmp 10\njze 11\njmp -1\n.raw 0 0 0\n.raw 21 0 0");
    ASSERT_EQ(program->count, 10u);
    ASSERT_EQ(program->ops.size(), 11u);
    const std::vector<std::string> kinds = {"LocalAddK", "PushLocal", "AddK", "Add", "Jmp", "Jmp",
                                            "JzeOut", "JmpOut", "Invalid", "Invalid", "End"};
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(kKindName[program->ops[i].kind], kinds[i]) << i;
    EXPECT_EQ(program->ops[4].to, 5u);
    EXPECT_EQ(program->ops[5].to, 10u);   // the end itself is an entry
    EXPECT_EQ(program->ops[10].width, 0u);   // the end costs no step
    // Each fused entry falls back to its own instruction.
    EXPECT_STREQ(kKindName[program->ops[0].plain], "PushInt");
    EXPECT_STREQ(kKindName[program->ops[2].plain], "PushInt");
}

// ---- one by one ------------------------------------------------------------------

sigjmp_buf s_stopJump;
void JumpBackFromStop() { siglongjmp(s_stopJump, 1); }

// The task's loop as the instructions define it: the table's handler of each
// instruction in turn, the sleep test before each, the same step bound.
int UpdateOneByOne(BriVMTask& task, PxUint64 limit)
{
    KALVRET_ASSERT(task.SrcFile_.Header_ != NULL, "%s", "Brindoleファイルが正常にロードされていません。");
    PxUint64 steps = 0;
    while (task.InstCounter_ < task.GetInstCount()) {
        if (task.SleepCounter_ != 0) {
            --task.SleepCounter_;
            return 1;
        }
        if (limit && steps++ == limit) {
            KalvretAssertStop(__FILE__, __LINE__, "Steps <= StepLimit_", "%s : no sleep within %llu instructions",
                              task.GetFileName().c_str(), (unsigned long long)limit);
        }
        GetBriInstruct_FromBinHex(task.GetInst().Inst_)(task);
    }
    KALVRET_LOG("Script End");
    return 0;
}

using Value = std::pair<int, PxSint32>;   // attribute, payload

// What one Update left behind.
struct Frame {
    int result;   // -1: stopped
    std::vector<std::string> log;
    PxUint32 counter;
    PxUint32 sleep;
    size_t depth;
    std::vector<Value> stack;   // the top 16 values
    std::vector<Value> vars;   // locals 0..7 and 255, object 0..3, global 0..3

    bool operator==(const Frame&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Frame& f)
{
    os << "result " << f.result << ", counter " << f.counter << ", sleep " << f.sleep << ", depth " << f.depth
       << ", stack";
    for (const Value& v : f.stack) os << " " << v.first << ":" << v.second;
    os << ", vars";
    for (const Value& v : f.vars) os << " " << v.first << ":" << v.second;
    for (const std::string& line : f.log) os << "\n  " << line;
    return os;
}

Value Of(const BriVMStackValue& v) { return {v.GetAttr(), v.GetVal()}; }

// A task with scopes of its own, so two runs share nothing but the image.
struct Runner {
    BriVMVariableManager objects;
    BriVMVariableManager globals;
    BriVMTask task;

    explicit Runner(const std::string& name)
    {
        objects.AllocVariable(256);
        objects.ClearVariable();
        globals.AllocVariable(2048);
        globals.ClearVariable();
        task.SetObjectVarMgr(&objects);
        task.SetGlobalVarMgr(&globals);
        task.CreateFromFile(name);
        // Locals worth reading: an integer, a float, the most negative
        // integer, a value with an attribute no instruction makes.
        task.SetLocalVar(0, BriVMStackValue(7));
        task.SetLocalVar(3, BriVMStackValue(1.5f));
        task.SetLocalVar(4, BriVMStackValue(INT32_MIN));
        BriVMStackValue odd;
        odd.SetVal(2, 5);
        task.SetLocalVar(5, odd);
        task.SetLocalVar(255, BriVMStackValue(-3));
    }

    Frame Update(bool oneByOne, PxUint64 limit)
    {
        PxCaptureOutput out;
        Frame f;
        KalvretSetAssertStop(JumpBackFromStop);
        if (sigsetjmp(s_stopJump, 1) == 0) {
            f.result = oneByOne ? UpdateOneByOne(task, limit) : task.Update();
        } else {
            f.result = -1;
        }
        KalvretSetAssertStop(nullptr);
        f.log = BriLogLines(out.Text());
        f.counter = task.InstCounter_;
        f.sleep = task.SleepCounter_;
        f.depth = task.Stack_.Size();
        for (const BriVMStackValue* v = task.Stack_.Top() - std::min<size_t>(f.depth, 16); v != task.Stack_.Top(); ++v) {
            f.stack.push_back(Of(*v));
        }
        for (PxUint32 i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 255u}) f.vars.push_back(Of(task.GetLocalVar(i)));
        for (PxUint32 i = 0; i < 4; ++i) f.vars.push_back(Of(objects.GetVar(i)));
        for (PxUint32 i = 0; i < 4; ++i) f.vars.push_back(Of(globals.GetVar(i)));
        return f;
    }
};

class BriProgramTest : public BriTest {
protected:
    // Runs source both ways for up to frames updates under the step bound
    // (0: none), on a stack of prefill values (-1: empty, with room already
    // made); false after the first difference, which it reports.
    bool SameBothWays(const std::string& source, PxUint64 limit, int frames = 4, int prefill = -1)
    {
        const std::string name = "p" + std::to_string(m_loads++) + ".bribin";
        m_files.Put(name, BriAsmOrFail(source));
        BriVMTask::SetStepLimit(limit);
        std::optional<PxCaptureOutput> quiet(std::in_place);   // the loads' log lines
        Runner fused(name);
        Runner single(name);
        quiet.reset();
        for (Runner* runner : {&fused, &single}) {
            for (int i = 0; i < prefill; ++i) runner->task.Stack_.Push(BriVMStackValue(i));
            if (prefill < 0) {
                runner->task.Stack_.Push(BriVMStackValue(0));
                runner->task.Stack_.Pop();
            }
        }
        for (int frame = 0; frame < frames; ++frame) {
            const Frame a = fused.Update(false, limit);
            const Frame b = single.Update(true, limit);
            EXPECT_EQ(a, b) << "frame " << frame << ", step bound " << limit << ", stack prefill " << prefill
                            << ":\n" << source;
            if (!(a == b)) return false;
            if (a.result != 1) break;
        }
        return true;
    }
};

// Every idiom with each operator and operands of every kind, unbounded and
// with the step bound falling at each instruction of it.
TEST_F(BriProgramTest, IdiomsMatchTheInstructionsOneByOne)
{
    const std::vector<std::string> arith = {"add", "sub", "mul", "div", "mod"};
    const std::vector<std::string> compare = {"equal", "not_equal", "less", "less_equal", "greater", "greater_equal"};
    const std::vector<std::string> locals = {"0", "3", "4", "5", "255", "256", "-1"};
    const std::vector<std::string> constants = {"0", "-1", "3", "2147483647"};
    const std::vector<std::string> values = {"7", "-7", "0", "-2147483648", "2.5", "-0.0"};

    std::vector<std::string> programs;
    auto fill = [&](std::string text, const std::string& key, const std::string& with) {
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), with);
        return text;
    };
    for (const std::string& op : arith) {
        for (const std::string& i : locals) {
            for (const std::string& k : constants) {
                programs.push_back(fill(fill(fill("push I\npush I\npush local\npush K\nOP\nmov local\npush 5", "OP", op), "I", i), "K", k));
                programs.push_back(fill(fill(fill("push I\npush local\npush K\nOP", "OP", op), "I", i), "K", k));
            }
        }
        for (const std::string& x : values) {
            for (const std::string& y : values) {
                programs.push_back(fill(fill(fill("push 2\npush X\npush Y\nOP\nmov local\npush 2\npush local", "OP", op), "X", x), "Y", y));
            }
            for (const std::string& k : constants) {
                programs.push_back(fill(fill(fill("push X\npush K\nOP", "OP", op), "X", x), "K", k));
            }
        }
        // A float or out-of-range index for the store, and short stacks.
        programs.push_back(fill("push 1.9\npush 3\npush 4\nOP\nmov local", "OP", op));
        programs.push_back(fill("push 300\npush 3\npush 4\nOP\nmov local", "OP", op));
        programs.push_back(fill("push 3\npush 4\nOP\nmov local", "OP", op));
        programs.push_back(fill("push 3\nOP", "OP", op));
    }
    for (const std::string& op : compare) {
        for (const std::string& i : locals) {
            for (const std::string& k : constants) {
                programs.push_back(fill(fill(fill("push I\npush local\npush K\nOP\njze out\npush 1\nout: push 2", "OP", op), "I", i), "K", k));
            }
        }
        for (const std::string& x : values) {
            for (const std::string& y : values) {
                programs.push_back(fill(fill(fill("push X\npush Y\nOP\njze out\npush 1\nout: push 2", "OP", op), "X", x), "Y", y));
                programs.push_back(fill(fill(fill("push X\npush Y\nOP\njze 99", "OP", op), "X", x), "Y", y));
            }
            programs.push_back(fill(fill("push X\npush 3\nOP\njze out\npush 1\nout: push 2", "OP", op), "X", x));
        }
        programs.push_back(fill("push 3\nOP\njze 0", "OP", op));
        programs.push_back(fill("OP\njze 0", "OP", op));
    }
    for (const std::string& i : locals) {
        for (const std::string& x : values) {
            programs.push_back(fill(fill("push I\npush X\nmov local\npush I\npush local", "I", i), "X", x));
        }
    }
    // Into the middle of idioms.
    programs.push_back("push 1\njmp mid\npush 1\nmid: push local\npush 1\nadd\nmov local");
    programs.push_back("push 0\npush 2\njmp mid\npush 0\npush local\nmid: push 3\nless\njze out\npush 1\nout:");
    programs.push_back("push 0\npush 0\njmp mid\npush 0\npush local\npush 1\nmid: add\nmov local\npush 0\npush local");

    for (const std::string& source : programs) {
        ASSERT_TRUE(SameBothWays(source, 0));
        ASSERT_TRUE(SameBothWays(source, 0, 4, 0));   // a task's first stack, with no room yet
        const size_t length = std::count(source.begin(), source.end(), '\n') + 1;
        for (PxUint64 limit = 1; limit <= length; ++limit) ASSERT_TRUE(SameBothWays(source, limit));
    }
}

// Idioms whose values would have to grow the stack on the way, or find it full.
TEST_F(BriProgramTest, IdiomsAtAStackAboutToGrowOrFullMatchOneByOne)
{
    constexpr int kFull = int(BriVMStack::kMaxDepth);
    const char* const sources[] = {
        "push 0\npush 0\npush local\npush 1\nadd\nmov local\npush 0\npush local",
        "push 0\npush local\npush 3\nmul",
        "push 0\npush local\npush 3\nless\njze 0",
        "push 3\nadd",
        "push 3\nless\njze 0",
        "push 1\npush 4\nmov local",
        "push 1\npush local",
    };
    for (const char* source : sources) {
        for (int prefill = 58; prefill <= 66; ++prefill) ASSERT_TRUE(SameBothWays(source, 100, 1, prefill));
        for (int prefill = kFull - 2; prefill <= kFull; ++prefill) ASSERT_TRUE(SameBothWays(source, 100, 1, prefill));
    }
}

// Seeded programs of idioms, single instructions, natives and jumps to any
// index (into idioms, to the end, past it), run under a step bound.
TEST_F(BriProgramTest, RandomProgramsMatchOneByOne)
{
    const char* const ops[] = {"add", "sub", "mul", "div", "mod", "or", "and", "equal", "not_equal",
                               "less", "less_equal", "greater", "greater_equal", "not", "pop"};
    const char* const scopes[] = {"local", "local", "local", "object", "global"};
    for (PxUint32 seed = 1; seed <= 4; ++seed) {
        std::mt19937 rng(seed);
        for (int n = 0; n < 120; ++n) {
            const int lines = 4 + int(rng() % 24);
            auto operand = [&]() -> std::string {
                switch (rng() % 6) {
                case 0: return std::to_string(int(rng() % 9) - 2);
                case 1: return "2.5";
                case 2: return "-0.0";
                case 3: return std::to_string(int(rng() % 260));
                default: return std::to_string(int(rng() % 4));
                }
            };
            std::string source;
            for (int line = 0; line < lines; ++line) {
                source += "l" + std::to_string(line) + ": ";
                const std::string i = std::to_string(rng() % 8);
                switch (rng() % 12) {
                case 0: source += "push " + i + "\npush " + i + "\npush local\npush " + operand() + "\n" + ops[rng() % 5] + "\nmov local\n"; break;
                case 1: source += "push " + i + "\npush local\npush " + operand() + "\n" + ops[7 + rng() % 6] + "\njze l" + std::to_string(rng() % (lines + 1)) + "\n"; break;
                case 2: source += "push " + i + "\npush " + operand() + "\nmov " + scopes[rng() % 5] + "\n"; break;
                case 3: source += "push " + i + "\npush " + scopes[rng() % 5] + "\n"; break;
                case 4: source += "push " + operand() + "\n" + ops[rng() % 13] + "\n"; break;
                case 5: source += std::string(ops[rng() % 15]) + "\n"; break;
                case 6: source += "jze l" + std::to_string(rng() % (lines + 1)) + "\n"; break;
                case 7: source += "jmp l" + std::to_string(rng() % (lines + 1)) + "\n"; break;
                case 8: source += "push " + std::to_string(rng() % 3) + "\ncall Sleep\n"; break;
                case 9: source += "jze " + std::to_string(1000 + rng() % 5) + "\n"; break;
                default: source += "push " + operand() + "\n"; break;
                }
            }
            source += "l" + std::to_string(lines) + ":\n";
            for (PxUint64 limit : {PxUint64(7), PxUint64(64), PxUint64(1000)}) ASSERT_TRUE(SameBothWays(source, limit, 6));
        }
    }
}

}  // namespace
