/*
 * Runs the command-line option parser over whole argument vectors and compares its two results:
 * the lines it prints to standard error and the bits IsExecOpt then reports. The bits outlive a
 * test, so both tests clear them before and after. The argument strings are complete before their
 * pointers are taken, because a growing vector could move them.
 */
#include "ExecOpt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ExecOpt, ExactNamesSetTheirBitsAndArePrinted)
{
    ExecOpt_Clear();
    // Only three entries match; lower case, a missing dash, a trailing letter and a double dash
    // each spoil the name.
    std::vector<std::string> args = {"shooter", "-FNRCAPTURE", "-KEYLOG", "-keylog", "FRAG2", "-FRAG2x", "--FNRVIEWER", "-REPLAY"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    ExecOpt_Init(int(argv.size()), argv.data());
    // REPLAY was given last yet is printed before KEYLOG, so the order is not that of the
    // arguments.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ExecOpt:FNRCAPTURE\nExecOpt:REPLAY\nExecOpt:KEYLOG\n");
    EXPECT_FALSE(IsExecOpt(EXECOPT_FNRVIEWER));
    EXPECT_TRUE(IsExecOpt(EXECOPT_FNRCAPTURE));
    EXPECT_FALSE(IsExecOpt(EXECOPT_FRAG2));
    EXPECT_TRUE(IsExecOpt(EXECOPT_REPLAY));
    EXPECT_TRUE(IsExecOpt(EXECOPT_KEYLOG));
    EXPECT_FALSE(IsExecOpt(7));
    EXPECT_FALSE(IsExecOpt(-1));
    ExecOpt_Clear();
}

TEST(ExecOpt, ASecondCallStartsAfreshAndTheProgramNameCountsAsAnArgument)
{
    ExecOpt_Clear();
    struct Call {
        std::vector<std::string> args;
        const char*              printed;
    };
    const Call calls[] = {
        {{"shooter", "-REPLAY", "-KEYLOG"}, "ExecOpt:REPLAY\nExecOpt:KEYLOG\n"},
        {{"shooter", "-REPLAY"}, "ExecOpt:REPLAY\n"},
        {{"-KEYLOG"}, "ExecOpt:KEYLOG\n"},   // a program named like an option
        {{"-KEYLOG", "-KEYLOG"}, "ExecOpt:KEYLOG\n"},
    };
    for (const Call& c : calls) {
        std::vector<std::string> args = c.args;
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        testing::internal::CaptureStderr();
        ExecOpt_Init(int(argv.size()), argv.data());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed) << c.args[0] << " " << c.args.size();
    }
    // The last call held only -KEYLOG, so the REPLAY bit from earlier calls must be gone.
    EXPECT_FALSE(IsExecOpt(EXECOPT_REPLAY));
    EXPECT_TRUE(IsExecOpt(EXECOPT_KEYLOG));
    ExecOpt_Clear();
}
