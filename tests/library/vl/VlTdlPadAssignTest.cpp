// Pad assign file: rows read from "gamepad.def" texts, each numbered syntax
// error, refused port letters and axes, and the server driven end to end.
#include "tdl/VlTdlPadAssign.h"
#include "tdl/VlTdlParser.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "PxPad.h"
#include "PxPadServer.h"
#include "../pallex/PxCaptureOutput.h"
#include "../pallex/PxPadTestSupport.h"

namespace {

// The caller owns the returned table, which the unique_ptr frees. Null means the text could not be
// parsed at all; a fault in the meaning of an entry still gives a table, with its error number
// set.
std::unique_ptr<PxPadAssignTable> Read(const std::string& text)
{
    return std::unique_ptr<PxPadAssignTable>(VlTdlPadAssignRead(text.c_str()));
}

std::string File(const std::string& ports) { return "PAD_ASSIGN {\n" + ports + "\n}\n"; }

}  // namespace

TEST(VlTdlPadAssign, ReadsRowsOfEveryKind)
{
    auto table = Read(File(
        "ASSIGN_PORT_A {\n"
        "  PX_PAD_A(KIND = \"Btn\") { 3 },\n"
        "  PX_PAD_LEFT(KIND = \"Axe\") { 0, \"<\", -16000.0 },\n"
        "  PX_PAD_RIGHT(KIND = \"Axe\") { 0, \">\", 16000.0 },\n"
        "  PX_PAD_AKEY_X1(KIND = \"Axe\") { 2, -32767, 0, 32767 },\n"
        "  PX_PAD_AKEY_Y1(KIND = \"Btn\") { 1 },\n"   // analog from a button: skipped
        "},\n"
        "ASSIGN_PORT_D { PX_PAD_R2(KIND = \"Btn\") { 7 } },"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->error, -1);
    // Six entries give five rows, in file order: the skipped one leaves neither a row nor an
    // error, and -1 stands for no error.
    ASSERT_EQ(table->rows.size(), 5u);
    const PxPadAssignRow& a = table->rows[0];
    EXPECT_EQ(a.port, 0);
    EXPECT_EQ(a.slot, 5);
    EXPECT_EQ(a.kind, PX_PAD_ASSIGN_BUTTON);
    EXPECT_EQ(a.source, 3u);
    EXPECT_EQ(table->rows[1].kind, PX_PAD_ASSIGN_AXIS_BELOW);
    EXPECT_EQ(table->rows[1].threshold, -16000.0f);
    EXPECT_EQ(table->rows[2].kind, PX_PAD_ASSIGN_AXIS_ABOVE);
    // An analog entry holds the axis first and then three values, of which the first becomes the
    // minimum and the third the maximum.
    const PxPadAssignRow& x = table->rows[3];
    EXPECT_EQ(x.slot, 66);
    EXPECT_EQ(x.kind, PX_PAD_ASSIGN_AXIS_ANALOG);
    EXPECT_EQ(x.source, 2u);
    EXPECT_EQ(x.minimum, -32767);
    EXPECT_EQ(x.maximum, 32767);
    // The port number is the distance of the letter from 'A', so 'D' gives 3.
    EXPECT_EQ(table->rows[4].port, 3);
    EXPECT_EQ(table->rows[4].slot, 42);
}

TEST(VlTdlPadAssign, NumberedSyntaxErrorsKeepTheRowsBefore)
{
    // One valid entry placed before most of the faults; its row shows that reading stops at the
    // fault without discarding what came earlier.
    const std::string good = "PX_PAD_A(KIND = \"Btn\") { 0 },\n";
    struct Case { std::string text; int error; size_t rows; };
    // A refused port is dropped before its entries are read, so ASSIGN_PORT_E has 0 rows despite
    // the valid entry inside. The value count matters too: a button takes one, an axis threshold
    // three and an analog axis four, which is why { 1 2 3 } ends in error 8.
    const Case cases[] = {
        {"PAD { A{}, B{}, C{}, D{}, E{} }", 0, 0},
        {File("ASSIGN_PORT_A { " + good + "}, 5,"), 1, 1},
        {File("ASSIGN_PORT_A { " + good + "}, PORT_B {},"), 2, 1},
        {File("ASSIGN_PORT_E { " + good + "},"), 2, 0},    // past the four ports
        {File("ASSIGN_PORT_ {},"), 2, 0},
        {File("ASSIGN_PORT_a {},"), 2, 0},
        {File("ASSIGN_PORT_A { " + good + "PX_PAD_B(KIND = \"Key\") { 1 } },"), 3, 1},
        {File("ASSIGN_PORT_A { " + good + "PX_PAD_B { 1 } },"), 3, 1},
        {File("ASSIGN_PORT_A { " + good + "PX_PAD_Q(KIND = \"Btn\") { 1 } },"), 4, 1},
        {File("ASSIGN_PORT_A { " + good + "PX_PAD_B(KIND = \"Btn\") { 1 2 } },"), 5, 1},
        {File("ASSIGN_PORT_A { " + good + "PX_PAD_B(KIND = \"Axe\") { 1 \"<\" } },"), 6, 1},
        {File("ASSIGN_PORT_A { " + good + "PX_PAD_B(KIND = \"Axe\") { 16 \"<\" 0.0 } },"), 6, 1},   // axis 16
        {File("ASSIGN_PORT_A { " + good + "PX_PAD_B(KIND = \"Axe\") { -1 \">\" 0.0 } },"), 6, 1},
        {File("ASSIGN_PORT_A { " + good + "PX_PAD_B(KIND = \"Axe\") { 1 \"=\" 0.0 } },"), 7, 1},
        {File("ASSIGN_PORT_A { " + good + "PX_PAD_AKEY_X2(KIND = \"Axe\") { 1 2 3 } },"), 8, 1},
        {File("ASSIGN_PORT_A { " + good + "PX_PAD_AKEY_X2(KIND = \"Axe\") { 99 -1 0 1 } },"), 8, 1},
    };
    for (const Case& c : cases) {
        auto table = Read(c.text);
        ASSERT_NE(table, nullptr) << c.text;
        EXPECT_EQ(table->error, c.error) << c.text;
        EXPECT_EQ(table->rows.size(), c.rows) << c.text;
    }
}

// Numbers past every range in the file still give slot values in range.
TEST(VlTdlPadAssign, NumbersPastTheirRangesStayBounded)
{
    // 1.0e39 is beyond the largest float, about 3.4e38, while -3.0e38 still fits. The last entry
    // has equal minimum and maximum, so scaling by their difference would divide by zero.
    auto table = Read(File(
        "ASSIGN_PORT_A {\n"
        "  PX_PAD_A(KIND = \"Btn\") { 99999999999 },\n"
        "  PX_PAD_LEFT(KIND = \"Axe\") { 0, \"<\", 1.0e39 },\n"
        "  PX_PAD_RIGHT(KIND = \"Axe\") { 0, \">\", -3.0e38 },\n"
        "  PX_PAD_AKEY_X1(KIND = \"Axe\") { 1, -99999999999, 99999999999, 1.0e39 },\n"
        "  PX_PAD_AKEY_Y1(KIND = \"Axe\") { 1, 0, 0, 0 },\n"
        "},"));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->error, -1);
    ASSERT_EQ(table->rows.size(), 5u);
    const float values[] = {-32767.0f, -1.0f, 0.0f, 1.0f, 32767.0f};
    for (float v : values) {
        PxFloat32 axes[PX_JS_MAX_AXES] = {};
        // The axis rows above read axis 0 or 1 only, so these two get the value under test and the
        // rest stay 0.
        axes[0] = axes[1] = v;
        for (const PxPadAssignRow& row : table->rows) {
            // All 32 button bits are set here, so the button row with the huge number is evaluated
            // against a full mask.
            const PxSint32 slot = PxPadAssignEvaluate(row, 0xFFFFFFFFu, axes);
            EXPECT_GE(slot, -128) << int(row.slot) << " " << v;
            EXPECT_LE(slot, 128) << int(row.slot) << " " << v;
        }
        EXPECT_EQ(PxPadAssignEvaluate(table->rows[1], 0, axes), 128);   // always below 1e39
        EXPECT_EQ(PxPadAssignEvaluate(table->rows[2], 0, axes), 128);   // always above -3e38
    }
}

TEST(VlTdlPadAssign, EmptyAndUnparsableFiles)
{
    // An empty text is valid and gives a table without rows, unlike the unclosed block below,
    // which gives null.
    auto empty = Read("");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->rows.empty());
    EXPECT_EQ(empty->error, -1);

    // The print function belongs to the class and not to one parser, so it has to be reset
    // afterwards or later tests would lose their messages.
    VlTdlParser::SetErrorPrintFunc([](const char*) {});
    EXPECT_EQ(Read("PAD { ASSIGN_PORT_A {"), nullptr);
    VlTdlParser::SetErrorPrintFunc(nullptr);
}

TEST(VlTdlPadAssign, ServerMapsPortBFromDeviceJs1)
{
    // The reader must be installed before PxPadServerAssignKey, which otherwise only prints a
    // message, as the next test shows.
    VlTdlPadAssignInstall();
    PxPadPipes pipes({0, 1});
    ASSERT_TRUE(PxPadServerInitLibrary());
    ASSERT_TRUE(PxPadServerInit());
    const std::string text = File(
        "ASSIGN_PORT_B {\n"
        "  PX_PAD_START(KIND = \"Btn\") { 0 },\n"
        "  PX_PAD_LEFT(KIND = \"Axe\") { 0 \"<\" -16000.0 },\n"
        "},\n"
        "ASSIGN_PORT_B { PX_PAD_START(KIND = \"Btn\") { 1 } },");   // same letter: applied last
    ASSERT_TRUE(PxPadServerAssignKey(text.c_str()));
    auto* port0 = new PxPad(0);
    auto* port1 = new PxPad(1);
    PxPadServerExecute();
    pipes.Button(1, 1, true);
    // One step below the threshold of -16000, just enough for the "<" row.
    pipes.Axis(1, 0, -16001);
    pipes.Button(0, 1, true);   // js0 is not mapped
    PxPadServerExecute();
    PxPadServerExecute();
    EXPECT_TRUE(port1->On(PX_PAD_START));
    EXPECT_TRUE(port1->On(PX_PAD_LEFT));
    // Device 0 has a button held, but the file has no block for port A, so port 0 reports nothing.
    EXPECT_EQ(port0->GetOn(), 0u);

    // Both START rows write the same slot. Button 0 turns it on through the first row, then the
    // second row finds button 1 released and turns it off; rows are not combined with OR.
    pipes.Button(1, 1, false);
    pipes.Button(1, 0, true);   // the first START row is overwritten by the second
    PxPadServerExecute();
    PxPadServerExecute();
    EXPECT_FALSE(port1->On(PX_PAD_START));
    delete port0;
    delete port1;
    PxPadServerFinish();
    // Removes the reader that was installed at the top, so it does not stay in place for later
    // tests.
    PxPadServerSetAssignReader(nullptr);
}

TEST(VlTdlPadAssign, WithoutReaderTheServerSaysSo)
{
    // Set here explicitly so that the result does not depend on which tests ran before.
    PxPadServerSetAssignReader(nullptr);
    ASSERT_TRUE(PxPadServerInitLibrary());
    ASSERT_TRUE(PxPadServerInit());
    // The capture begins after both init calls, because the comparison below is exact and would
    // fail on any other output.
    PxCaptureOutput out;
    // The call returns true even without a reader; the printed line is the only sign that nothing
    // was assigned.
    EXPECT_TRUE(PxPadServerAssignKey("PAD {}"));
    EXPECT_EQ(out.Text(), "00000000/pad assign reader is not installed.\n");
    PxPadServerFinish();
}
