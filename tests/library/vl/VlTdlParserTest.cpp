// Data-tree parser and writer: accepted texts, every syntax message with its
// line number, the depth limit, the writer's layout and round trips.
#include "tdl/VlTdlParser.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <string>
#include <vector>
#include "PxError.h"
#include "../pallex/PxCaptureOutput.h"

namespace {

// The parser's messages are in Shift-JIS, while the expected texts in this file are UTF-8, so each
// message is converted before it is compared.
std::string SjisToUtf8(const std::string& sjis)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    std::string in = sjis;
    // Four bytes for each input byte, plus 16, is more than the conversion can need, so it cannot
    // stop for lack of room.
    std::string out(in.size() * 4 + 16, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t left = in.size();
    size_t room = out.size();
    // iconv moves the pointers and lowers both counts. Afterwards room is the unused part of the
    // output, and the size minus room is the number of bytes written.
    const size_t r = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    if (r == size_t(-1)) return "<not Shift-JIS>";
    out.resize(out.size() - room);
    return out;
}

// The hook is a plain function without a context argument, so the messages have to be gathered in
// a variable at file level; SetUp empties it for each test.
std::vector<std::string> s_messages;
void Collect(const char* text) { s_messages.push_back(SjisToUtf8(text)); }

class VlTdlParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_messages.clear();
        VlTdlParser::SetErrorPrintFunc(&Collect);
    }
    // The hook is shared by all parsers and would otherwise stay set after this fixture is gone.
    void TearDown() override { VlTdlParser::SetErrorPrintFunc(nullptr); }

    // Returns null on a syntax error; otherwise the caller must delete the root.
    VlTdlRoot* Parse(const char* text) { return parser.CreateTreeFromText(text); }
    VlTdlParser parser;
};

}  // namespace

TEST_F(VlTdlParserTest, EmptyAndCommentOnlyTextsGiveAnEmptyRoot)
{
    // "/*/" opens a comment without closing it.
    for (const char* text :
         {"", "  \t\r\n", "// only a comment", "/* block */ // line\n\n", "/*/ still open */", "/* open"}) {
        // A comment that is still open at the end of the text is accepted without a message, and
        // the result is an empty root, not null.
        VlTdlRoot* root = Parse(text);
        ASSERT_NE(root, nullptr) << text;
        EXPECT_EQ(root->GetType(), VL_TDL_TREE_ROOT);
        EXPECT_EQ(root->GetChildSize(), 0);
        delete root;
    }
    EXPECT_TRUE(s_messages.empty());
}

TEST_F(VlTdlParserTest, ValuesAndTheirTypes)
{
    VlTdlRoot* root = Parse("12, 1.5, \"str\x88\x9F\" 7 8 +5 .5 1e3 0x10 , ,");
    ASSERT_NE(root, nullptr);
    struct Want { const char* text; PxUint32 type; };
    // Type 2 is a quoted text, 1 a number with a decimal point and 0 anything else, so 1e3 counts
    // as 0. Commas between values are optional, but one with no value before it makes an empty
    // value: the first comma after 0x10 ends that value and the second adds the last entry.
    const Want want[] = {{"12", 0}, {"1.5", 1}, {"str\x88\x9F", 2}, {"7", 0}, {"8", 0}, {"+5", 0},
                         {".5", 1}, {"1e3", 0}, {"0x10", 0}, {"", 0}};
    ASSERT_EQ(root->GetChildSize(), int(std::size(want)));
    for (int i = 0; i < int(std::size(want)); ++i) {
        const VlTdlTree* c = root->GetChildTree(i);
        EXPECT_EQ(c->GetType(), VL_TDL_TREE_DATA);
        // The top bit is masked out, so only the lower 31 bits are compared.
        EXPECT_EQ(c->GetData().GetType() & 0x7FFFFFFFu, want[i].type) << i;
        EXPECT_STREQ(c->GetData().GetString(), want[i].text) << i;
    }
    // The text is kept as written and converted on request. Conversion stops at the first
    // character that is not a digit: "1e3" gives 1, "0x10" gives 0.
    EXPECT_EQ(root->GetChildTree(7)->GetData().GetS32(), 1);
    EXPECT_EQ(root->GetChildTree(8)->GetData().GetS32(), 0);
    EXPECT_EQ(root->GetChildTree(9)->GetData().GetS32(), 0);
    delete root;
}

TEST_F(VlTdlParserTest, EntriesBlocksAndProperties)
{
    VlTdlRoot* root = Parse(
        "a,\n"
        "b { c, }\n"
        "d(k = 1 k = 2, s = \"x\") { 1 2 }\n"
        "e() ( j = 0.5 ) }");
    // One fault discards the whole tree, including the three good entries before it.
    EXPECT_EQ(root, nullptr);   // the second list is refused
    ASSERT_EQ(s_messages.size(), 1u);
    EXPECT_EQ(s_messages[0], "(4行目):プロパティリストが多重定義されています。\n");

    s_messages.clear();
    root = Parse("a,\nb { c, }\nd(k = 1 k = 2, s = \"x\") { 1 2 },\ne(),");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildSize(), 4);
    EXPECT_STREQ(root->GetChildTree(0)->GetSymbol(), "a");
    EXPECT_EQ(root->GetChildTree(0)->GetType(), VL_TDL_TREE_SYMBOL);
    const VlTdlTree* b = root->GetChildTree(1);
    // The comma before the closing brace ends c and does not add an empty child.
    ASSERT_EQ(b->GetChildSize(), 1);
    EXPECT_STREQ(b->GetChildTree(0)->GetSymbol(), "c");
    const VlTdlTree* d = root->GetChildTree(2);
    // k is given twice: the second value replaces the first, and the name keeps its place at index
    // 0, so k and s make two properties.
    EXPECT_EQ(d->GetPropertySize(), 2);
    EXPECT_EQ(d->GetProperty("k").GetS32(), 2);
    EXPECT_STREQ(d->GetPropertyName(0), "k");
    EXPECT_STREQ(d->GetProperty("s").GetString(), "x");
    EXPECT_EQ(d->GetChildSize(), 2);
    EXPECT_EQ(root->GetChildTree(3)->GetPropertySize(), 0);
    EXPECT_TRUE(s_messages.empty());
    delete root;
}

TEST_F(VlTdlParserTest, NestedEntryBraceEndsTheEnclosingBlock)
{
    // inner has no comma of its own, so the brace ends both inner and the block of outer. If it
    // ended only inner, "after" would become a child of outer and the root would have one child.
    VlTdlRoot* root = Parse("outer { inner }, after,");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetChildSize(), 2);
    EXPECT_STREQ(root->GetChildTree(0)->GetChildTree(0)->GetSymbol(), "inner");
    delete root;
}

TEST_F(VlTdlParserTest, EachSyntaxMessageWithItsLine)
{
    struct Case { const char* text; std::vector<std::string> lines; };
    const Case cases[] = {
        {"a }", {"(1行目):'}'の数が多すぎます。\n"}},
        {"}", {"(1行目):'}'の数が多すぎます。\n"}},
        {"a {\n b,\n", {"(3行目):'}'が終端していません\n"}},
        {"\n\nsym", {"(3行目):シンボルの解釈中に不正な文字''がありました。\n"}},
        {"a;", {"(1行目):不正な文字';'が含まれています。\n", "(1行目):シンボルの解釈中に不正な文字';'がありました。\n"}},
        {"\"ab\ncd\"", {"(1行目):誤ったデータ'ab'が使用されました\n", "(1行目):ツリーの解釈中に不正な文字'ab'がありました。\n"}},
        {"\"\n\"", {"(1行目):誤ったデータ''が使用されました\n", "(1行目):ツリーの書式が不正です\n"}},
        {"a \"\t", {"(1行目):誤ったデータ''が使用されました\n", "(1行目):シンボルの書式が不正です。\n"}},
        {"a(\"\t", {"(1行目):誤ったデータ''が使用されました\n", "(1行目):プロパティの書式が不正です。\n"}},
        {"/* one\ntwo */ /x", {"(2行目):不正な文字'/'が含まれています。\n", "(2行目):ツリーの解釈中に不正な文字'/'がありました。\n"}},
        {"=", {"(1行目):ツリーの解釈中に不正な文字'='がありました。\n"}},
        {"a = 1", {"(1行目):シンボルの解釈中に不正な文字'='がありました。\n"}},
        {"a(1 = 2)", {"(1行目):プロパティの解釈中に不正な文字'1'がありました。\n"}},
        {"a(\n", {"(2行目):プロパティの解釈中に不正な文字''がありました。\n"}},
        {"a(k 1)", {"(1行目):プロパティ'k'が'='で結ばれていません。\n"}},
        {"a(k = b)", {"(1行目):プロパティ'k'のデータが不正です。\n"}},
        {"a() ()", {"(1行目):プロパティリストが多重定義されています。\n"}},
        {"a {\n\n  b(k=1) }\n}", {"(4行目):'}'の数が多すぎます。\n"}},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole test, so messages must be cleared for each case.
        s_messages.clear();
        EXPECT_EQ(Parse(c.text), nullptr) << c.text;
        EXPECT_EQ(s_messages, c.lines) << c.text;
    }
}

TEST_F(VlTdlParserTest, WithoutHookMessagesGoToTheErrorOutputAsPlainText)
{
    VlTdlParser::SetErrorPrintFunc(nullptr);
    PxCaptureOutput capture;
    EXPECT_EQ(Parse("\"%s%n\n"), nullptr);   // token text is never used as a format
    // Searches for the line instead of comparing the whole output, which may hold further
    // messages.
    EXPECT_NE(SjisToUtf8(capture.Text()).find("(1行目):誤ったデータ'%s%n'が使用されました\n"), std::string::npos);
}

TEST_F(VlTdlParserTest, NestingDepthIsLimited)
{
    std::string ok;
    // Exactly the permitted number of levels, each closed again, must still parse.
    for (int i = 0; i < VL_TDL_PARSER_MAX_DEPTH; ++i) ok += "a{";
    ok += std::string(VL_TDL_PARSER_MAX_DEPTH, '}');
    VlTdlRoot* root = Parse(ok.c_str());
    ASSERT_NE(root, nullptr);
    delete root;

    std::string deep;
    // Each level takes one line, so the line number in the message equals the level that was
    // refused, one past the limit. Parsing stops there, with a single message for all 100000
    // levels.
    for (int i = 0; i < 100000; ++i) deep += "a{\n";
    EXPECT_EQ(Parse(deep.c_str()), nullptr);
    ASSERT_EQ(s_messages.size(), 1u);
    EXPECT_EQ(s_messages[0], "(" + std::to_string(VL_TDL_PARSER_MAX_DEPTH + 1) + "行目):ツリーの階層が深すぎます(" +
                                 std::to_string(VL_TDL_PARSER_MAX_DEPTH) + "段まで)。\n");
}

TEST_F(VlTdlParserTest, WriterLayout)
{
    VlTdlRoot root;
    // The added nodes belong to the tree, so they are not deleted here.
    VlTdlTree* pad = root.AddChildTree();
    pad->SetSymbol("pad1");
    pad->SetProperty("id", VlTdlData("1", 0));
    pad->SetProperty("rate", VlTdlData("0.5", 1));
    pad->AddChildTree()->SetSymbol("key");
    root.AddChildData(VlTdlData("str", 2));
    root.AddChildData(VlTdlData("", 0));
    // The root itself is not written, only its children. Properties are indented by the length of
    // the symbol plus 2 and the closing parenthesis by the length alone: 6 and 4 spaces for
    // "pad1". Type 2 is written in quotes, and empty data leaves just its comma.
    EXPECT_STREQ(parser.WriteTree(&root, 0).GetBuffer(),
                 "pad1(\n"
                 "      id = 1,\n"
                 "      rate = 0.5,\n"
                 "    ) {\n"
                 "\tkey,\n"
                 "},\n"
                 "\"str\",\n"
                 ",\n");
}

TEST_F(VlTdlParserTest, WriterComments)
{
    VlTdlRoot root;
    VlTdlTree* outer = root.AddChildTree();
    outer->SetSymbol("o");
    VlTdlTree* n = outer->AddChildTree();
    n->SetSymbol("ab");
    n->SetComment("two\nlines");
    n->SetProperty("k", VlTdlData("1", 0));
    // The comment ends in a line break, so the writer produces a second, empty comment line after
    // "c1".
    n->SetPropertyComment("k", "c1\n");
    const char* left =
        "o {\n"
        "\t// two\n"
        "\t// lines\n"
        "\tab(\n"
        "\t    // c1\n"
        "\t    // \n"
        "\t    k = 1,\n"
        "\t  ),\n"
        "},\n";
    EXPECT_STREQ(parser.WriteTree(&root, 0).GetBuffer(), left);
    const char* right =
        "o {\n"
        "\t// two\n"
        "\t// lines\n"
        "\tab(\n"
        "\t    k = 1, // c1\n"
        "\t           // \n"
        "\t  ),\n"
        "},\n";
    // With 1 the property comment stands to the right of the value, and its further lines are
    // aligned below it: 4 spaces of indent plus the 7 characters of "k = 1, " make 11.
    EXPECT_STREQ(parser.WriteTree(&root, 1).GetBuffer(), right);
    // Comments are dropped on reading; the structure comes back.
    VlTdlRoot* back = Parse(left);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetChildTree(0)->GetChildTree(0)->GetProperty("k").GetS32(), 1);
    delete back;
}

TEST_F(VlTdlParserTest, WriteThenParseRoundTrip)
{
    const char* text =
        "PAD_ASSIGN {\n"
        "  ASSIGN_PORT_A {\n"
        "    PX_PAD_A(KIND = \"Btn\") { 0 },\n"
        "    PX_PAD_LEFT(KIND=\"Axe\") { 0, \"<\", -16000.0 },\n"
        "    PX_PAD_AKEY_X1(KIND = \"Axe\" extra = 2) { 0 -32767 0 32767 }\n"
        "  }\n"
        "}\n"
        "tail, 1 , 2.25 \"s\" ,";
    VlTdlRoot* first = Parse(text);
    ASSERT_NE(first, nullptr);
    const VlString written = parser.WriteTree(first, 0);
    VlTdlRoot* second = Parse(written.GetBuffer());
    ASSERT_NE(second, nullptr) << written.GetBuffer();
    // The written text is compared with a second writing and not with the source, because the
    // writer sets its own spacing and commas. Equal texts show that nothing is lost on the way
    // through the parser.
    EXPECT_STREQ(parser.WriteTree(second, 0).GetBuffer(), written.GetBuffer());
    const VlTdlTree* left = second->GetChildTree(0)->GetChildTree(0)->GetChildTree("PX_PAD_LEFT", 0);
    ASSERT_NE(left, nullptr);
    EXPECT_STREQ(left->GetProperty("KIND").GetString(), "Axe");
    EXPECT_STREQ(left->GetChildTree(1)->GetData().GetString(), "<");
    EXPECT_FLOAT_EQ(left->GetChildTree(2)->GetData().GetF32(), -16000.0f);
    EXPECT_EQ(second->GetChildSize(), first->GetChildSize());
    EXPECT_TRUE(s_messages.empty());
    delete first;
    delete second;
}
