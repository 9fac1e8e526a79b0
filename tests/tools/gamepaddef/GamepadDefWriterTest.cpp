// The pad assign writer's files read back into the rows they describe.
#include "GamepadDefWriter.h"

#include <gtest/gtest.h>
#include <memory>
#include "tdl/VlTdlPadAssign.h"

// Writes the default assignments and reads them back with the game's reader, which hands over a
// table that the test must free. Rows keep the order in which they were written, so they can be
// checked by index: 36 rows are 18 for each of two ports, and row 18 opens the second.
TEST(GamepadDefWriter, DefaultFileReadsBackWithoutErrors)
{
    const std::string text = GamepadDefWrite(GamepadDefDefault());
    std::unique_ptr<PxPadAssignTable> table(VlTdlPadAssignRead(text.c_str()));
    ASSERT_NE(table, nullptr) << text;
    // -1 means that the reader met no error.
    EXPECT_EQ(table->error, -1);
    ASSERT_EQ(table->rows.size(), 36u);
    EXPECT_EQ(table->rows[0].slot, 5);          // PX_PAD_A from button 0
    EXPECT_EQ(table->rows[9].slot, 13);         // START from button 9
    EXPECT_EQ(table->rows[10].kind, PX_PAD_ASSIGN_AXIS_BELOW);
    EXPECT_EQ(table->rows[10].threshold, -16000.0f);
    EXPECT_EQ(table->rows[14].kind, PX_PAD_ASSIGN_AXIS_ANALOG);
    EXPECT_EQ(table->rows[14].minimum, -32767);
    EXPECT_EQ(table->rows[18].port, 1);
}

// Compares the text character by character, indentation and trailing commas included. Only the
// port that was given gets a block, and the condition "above" is written as the sign ">".
TEST(GamepadDefWriter, LayoutOfOneKey)
{
    const std::string text = GamepadDefWrite({{'C', {{"PX_PAD_L2", GamepadDefKey::AXIS_ABOVE, 5, 100.5f}}}});
    EXPECT_EQ(text,
              "// Pad assignments: ASSIGN_PORT_A is device js0 ... ASSIGN_PORT_D is js3.\n"
              "PAD_ASSIGN {\n"
              "\tASSIGN_PORT_C {\n"
              "\t\tPX_PAD_L2(\n"
              "\t\t           KIND = \"Axe\",\n"
              "\t\t         ) {\n"
              "\t\t\t5,\n"
              "\t\t\t\">\",\n"
              "\t\t\t100.5,\n"
              "\t\t},\n"
              "\t},\n"
              "},\n");
}
