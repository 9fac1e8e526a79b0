// Data-tree model: values and their lazy conversions, child positions,
// properties, copies and moves.
#include "tdl/VlTdlTree.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Follows only the forward links from child 0, so the list shows the order of the chain; wrong
// parent or last links stay unseen here and need ExpectChainConsistent.
std::vector<std::string> Symbols(const VlTdlTree* node)
{
    std::vector<std::string> out;
    for (VlTdlTree* c = node->GetChildTree(0); c; c = c->GetNextTree()) out.push_back(c->GetSymbol());
    return out;
}

// Checks the sibling chain against the parent's first and last links.
void ExpectChainConsistent(const VlTdlTree* node)
{
    // Stays null when there are no children, which is also what the last check expects for a size
    // of 0.
    VlTdlTree* last = nullptr;
    for (VlTdlTree* c = node->GetChildTree(0); c; c = c->GetNextTree()) {
        EXPECT_EQ(c->GetParentTree(), node);
        last = c;
    }
    const int n = node->GetChildSize();
    EXPECT_EQ(n > 0 ? node->GetChildTree(n - 1) : nullptr, last);
}

// The root is on the heap and belongs to the caller, who ends it with delete or DestroyTree, or
// hands it to AppendTree, which deletes it.
VlTdlRoot* RootWith(std::initializer_list<const char*> names)
{
    auto* root = new VlTdlRoot();
    for (const char* n : names) root->AddChildTree()->SetSymbol(n);
    return root;
}

}  // namespace

TEST(VlTdlData, LazyNumberConversion)
{
    const VlTdlData i("12", 0);
    // The top bit over kind 0 marks text that is not converted yet. The GetS32 below converts it
    // and clears the bit even though the object is const, so the order of these reads matters.
    EXPECT_EQ(i.GetType(), 0x80000000u);
    EXPECT_EQ(i.GetS32(), 12);
    EXPECT_EQ(i.GetType(), 0u);
    EXPECT_STREQ(i.GetString(), "12");

    const VlTdlData f("1.75", 1);
    // An integer read drops the fraction toward zero: 1.75 gives 1, and -2.5 gives -2 rather than
    // -3.
    EXPECT_EQ(f.GetS32(), 1);
    EXPECT_FLOAT_EQ(f.GetF32(), 1.75f);
    EXPECT_EQ(VlTdlData("-2.5", 1).GetS32(), -2);
    EXPECT_FLOAT_EQ(VlTdlData("3", 0).GetF32(), 3.0f);
    EXPECT_EQ(VlTdlData("1e3", 0).GetS32(), 1);     // atoi stops at the letter
    EXPECT_EQ(VlTdlData("0x10", 0).GetS32(), 0);
    EXPECT_EQ(VlTdlData("99999999999", 0).GetS32(), 2147483647);   // bounded, not undefined
    EXPECT_EQ(VlTdlData("1e30", 1).GetS32(), 2147483647);
    EXPECT_EQ(VlTdlData("-1e39", 1).GetS32(), -2147483647 - 1);
    // Past the float range: the nearest end, not an infinity.
    EXPECT_EQ(VlTdlData("1e39", 1).GetF32(), std::numeric_limits<float>::max());
    EXPECT_EQ(VlTdlData("-1e39", 1).GetF32(), -std::numeric_limits<float>::max());
    // NaN lies on neither side of the int range, so bounding cannot place it; the result is 0.
    EXPECT_EQ(VlTdlData("nan", 1).GetS32(), 0);
}

TEST(VlTdlData, TextMadeFromNumberOnlyAfterConversion)
{
    const VlTdlData empty("", 0);
    // Empty text stays empty until a number is asked for. GetS32 turns it into 0, and from then on
    // GetString gives text made from that number.
    EXPECT_STREQ(empty.GetString(), "");
    EXPECT_EQ(empty.GetS32(), 0);
    EXPECT_STREQ(empty.GetString(), "0");

    VlTdlData f;
    f.SetF32(0.5f);
    EXPECT_STREQ(f.GetString(), "0.500000");
    VlTdlData s;
    s.SetS32(-7);
    EXPECT_STREQ(s.GetDataString().GetBuffer(), "-7");
}

TEST(VlTdlData, StringValuesAreQuotedAndReadAsNumbersThroughAtoi)
{
    const VlTdlData abc("abc");
    // GetDataString puts quotes around string values, while numbers such as the -7 above come out
    // bare.
    EXPECT_STREQ(abc.GetDataString().GetBuffer(), "\"abc\"");
    EXPECT_EQ(abc.GetS32(), 0);
    EXPECT_STREQ(VlTdlData("x", 2).GetDataString().GetBuffer(), "\"x\"");
    EXPECT_EQ(VlTdlData("42", 2).GetS32(), 42);
    EXPECT_FLOAT_EQ(VlTdlData("2.5").GetF32(), 2.5f);   // atof of the text

    VlTdlData number("5", 0);
    // SetString changes the kind from integer to string, so the same object is quoted from here
    // on.
    number.SetString("txt");
    EXPECT_EQ(number.GetType(), 2u);
    EXPECT_STREQ(number.GetDataString().GetBuffer(), "\"txt\"");
}

TEST(VlTdlTree, FreshNodes)
{
    VlTdlRoot root;
    EXPECT_EQ(root.GetType(), VL_TDL_TREE_ROOT);
    EXPECT_STREQ(root.GetSymbol(), "ROOT");
    EXPECT_EQ(root.GetChildSize(), 0);
    EXPECT_EQ(root.GetPropertySize(), 0);
    VlTdlTree* child = root.AddChildTree();
    EXPECT_EQ(child->GetType(), VL_TDL_TREE_INDEFINITE);
    // A node can be read before SetSymbol: its name is then the text "0", not null.
    EXPECT_STREQ(child->GetSymbol(), "0");
    child->SetData(VlTdlData("3", 0));
    EXPECT_EQ(child->GetType(), VL_TDL_TREE_DATA);
    EXPECT_EQ(child->GetData().GetS32(), 3);
}

TEST(VlTdlTree, ChildPositions)
{
    VlTdlRoot* root = RootWith({"a", "b"});
    // Insert positions are bounded, not refused: 5 is past the two children and appends c, -1 goes
    // to the front, and 2 then counts in first, a, b, c and lands before b.
    root->InsertChildTree(5)->SetSymbol("c");
    root->InsertChildTree(-1)->SetSymbol("first");
    root->InsertChildTree(2)->SetSymbol("mid");
    EXPECT_EQ(Symbols(root), (std::vector<std::string>{"first", "a", "mid", "b", "c"}));
    ExpectChainConsistent(root);
    EXPECT_EQ(root->GetChildTree(-1), nullptr);
    EXPECT_EQ(root->GetChildTree(5), nullptr);

    root->EraseChildTree(-3);
    EXPECT_EQ(Symbols(root), (std::vector<std::string>{"a", "mid", "b", "c"}));
    // A position past the end erases nothing, while the negative one above took the first child.
    // Had 9 been bounded to the last child, 9 and 3 together would have removed both c and b.
    root->EraseChildTree(9);
    root->EraseChildTree(3);
    EXPECT_EQ(Symbols(root), (std::vector<std::string>{"a", "mid", "b"}));
    ExpectChainConsistent(root);
    root->DestroyTree();
}

TEST(VlTdlTree, SymbolMatches)
{
    VlTdlRoot* root = RootWith({"k", "x", "k", "k"});
    root->GetChildTree(2)->AddChildTree()->SetSymbol("inner");
    EXPECT_EQ(root->GetChildSize("k"), 3);
    EXPECT_EQ(root->GetChildSize(nullptr), 0);
    // The second argument counts matches, not positions: match 1 of "k" is the child at position
    // 2.
    EXPECT_EQ(root->GetChildTree("k", 1), root->GetChildTree(2));
    EXPECT_EQ(root->GetChildTree("k", 3), nullptr);
    EXPECT_EQ(root->GetChildTree("k", -1), nullptr);
    // The search starts behind the node itself, so child 0 is not returned although it is a "k"
    // too.
    EXPECT_EQ(root->GetChildTree(0)->GetNextTree("k"), root->GetChildTree(2));
    EXPECT_EQ(root->GetChildTree(3)->GetNextTree("k"), nullptr);

    root->EraseChildTree("k", 1);   // the one with a subtree
    EXPECT_EQ(Symbols(root), (std::vector<std::string>{"k", "x", "k"}));
    // Erasing takes a negative match number as the first match, whereas GetChildTree with a
    // negative one finds nothing.
    root->EraseChildTree("k", -5);
    EXPECT_EQ(Symbols(root), (std::vector<std::string>{"x", "k"}));
    root->EraseChildTree("none", 0);
    EXPECT_EQ(root->GetChildSize(), 2);
    delete root;
}

TEST(VlTdlTree, ErasingTheOnlyChildClearsBothEnds)
{
    VlTdlRoot root;
    root.AddChildTree()->SetSymbol("only");
    root.EraseChildTree(0);
    EXPECT_EQ(root.GetChildTree(0), nullptr);
    EXPECT_EQ(root.GetChildSize(), 0);
    // A last link left over from the erased child would show here: the new node would be chained
    // behind it and not be reachable as child 0.
    root.AddChildTree()->SetSymbol("again");
    EXPECT_EQ(Symbols(&root), (std::vector<std::string>{"again"}));
}

TEST(VlTdlTree, AppendTreeMovesChildrenAndDeletesTheRoot)
{
    VlTdlRoot* target = RootWith({"old0", "old1"});
    VlTdlRoot* moved = RootWith({"m0", "m1", "m2"});
    // The children themselves are relinked before position 1 and the emptied root is deleted, so
    // moved must not be used after this call.
    target->AppendTree(moved, 1);
    EXPECT_EQ(Symbols(target), (std::vector<std::string>{"old0", "m0", "m1", "m2", "old1"}));
    ExpectChainConsistent(target);

    // Positions are bounded as for inserts: 99 appends, while 0 and -2 both mean the front, so the
    // later "before head" ends up ahead of "head".
    target->AppendTree(RootWith({"tail"}), 99);
    target->AppendTree(RootWith({"head"}), 0);
    EXPECT_EQ(Symbols(target).front(), "head");
    target->AppendTree(RootWith({"before head"}), -2);
    EXPECT_EQ(Symbols(target).front(), "before head");
    EXPECT_EQ(Symbols(target).back(), "tail");
    delete target;
}

TEST(VlTdlTree, CutAndDuplicate)
{
    VlTdlRoot* root = RootWith({"a", "b", "c"});
    VlTdlTree* b = root->GetChildTree(1);
    b->SetProperty("p", VlTdlData("1", 0));
    b->SetPropertyComment("p", "note");
    b->SetComment("node comment");
    b->AddChildTree()->SetSymbol("leaf");

    VlTdlRoot* copy = b->DuplicateTree();
    ASSERT_EQ(copy->GetChildSize(), 1);
    VlTdlTree* dup = copy->GetChildTree(0);
    EXPECT_STREQ(dup->GetSymbol(), "b");
    EXPECT_EQ(dup->GetProperty("p").GetS32(), 1);
    EXPECT_STREQ(dup->GetPropertyComment("p"), "note");
    EXPECT_STREQ(dup->GetComment(), "");   // node comments are not copied
    EXPECT_STREQ(dup->GetChildTree(0)->GetSymbol(), "leaf");

    // CutTree moves the node itself under a new root, so the pointer b stays valid and is now
    // freed with cut, not with root. DuplicateTree above left b where it was.
    VlTdlRoot* cut = b->CutTree();
    EXPECT_EQ(Symbols(root), (std::vector<std::string>{"a", "c"}));
    ExpectChainConsistent(root);
    EXPECT_EQ(cut->GetChildTree(0), b);
    EXPECT_EQ(b->GetParentTree(), cut);
    EXPECT_EQ(b->GetNextTree(), nullptr);

    VlTdlRoot* clone = root->CreateClone();
    EXPECT_EQ(clone->GetType(), VL_TDL_TREE_ROOT);
    EXPECT_EQ(Symbols(clone), (std::vector<std::string>{"a", "c"}));
    delete clone;
    delete cut;
    delete copy;
    delete root;
}

TEST(VlTdlTree, Properties)
{
    VlTdlRoot node;
    node.SetProperty("a", VlTdlData("1", 0));
    node.SetProperty("b", VlTdlData("two"));
    node.SetProperty("c", VlTdlData("3.5", 1));
    node.SetPropertyComment("b", "kept");
    node.SetProperty("b", VlTdlData("2", 0));   // keeps place and comment
    EXPECT_EQ(node.GetPropertySize(), 3);
    EXPECT_STREQ(node.GetPropertyName(1), "b");
    EXPECT_EQ(node.GetProperty("b").GetS32(), 2);
    EXPECT_STREQ(node.GetPropertyComment(1), "kept");
    EXPECT_STREQ(node.GetPropertyName(-4), "a");
    EXPECT_EQ(node.GetPropertyName(3), nullptr);
    EXPECT_FLOAT_EQ(node.GetProperty(2).GetF32(), 3.5f);
    EXPECT_EQ(node.GetProperty(-1).GetS32(), 1);

    const VlTdlData& missing = node.GetProperty("zz");
    // The address is compared because a miss returns a reference to one shared default object, not
    // a new value.
    EXPECT_EQ(&missing, &VlTdlTree::_def_result);
    EXPECT_STREQ(missing.GetString(), "");
    EXPECT_EQ(missing.GetS32(), 0);
    const VlTdlData def("9", 0);
    // The caller's default also comes back by reference, so it must live as long as the result is
    // used.
    EXPECT_EQ(&node.GetProperty("zz", def), &def);
    EXPECT_EQ(&node.GetProperty(7, def), &def);
    EXPECT_EQ(node.GetPropertyComment("zz"), nullptr);
    // Comments do not follow the rule of names and values, where a negative index means the first
    // property: here it gives null. An existing property without a comment gives empty text
    // instead.
    EXPECT_EQ(node.GetPropertyComment(-1), nullptr);
    EXPECT_STREQ(node.GetPropertyComment(0), "");

    node.SetPropertyComment(-1, "ignored");
    node.SetPropertyComment(-1, VlString("ignored"));
    EXPECT_STREQ(node.GetPropertyComment(0), "");
    node.SetPropertyComment(2, "third");
    EXPECT_STREQ(node.GetPropertyComment("c"), "third");
    EXPECT_TRUE(node.CheckPropertyExist("a"));
    node.EraseProperty("a");
    EXPECT_FALSE(node.CheckPropertyExist("a"));
    EXPECT_STREQ(node.GetFirstProperty()->GetName(), "b");
    node.EraseProperty("missing");
    EXPECT_EQ(node.GetPropertySize(), 2);
}

TEST(VlTdlTree, CopiedTreesShareTextBlocks)
{
    VlTdlRoot root;
    root.AddChildTree()->SetSymbol(VlString("shared_name_long_enough"));
    VlTdlRoot* clone = root.CreateClone();
    // Compares the two pointers, not the characters: both nodes must refer to the same block of
    // text.
    EXPECT_EQ(root.GetChildTree(0)->GetSymbol(), clone->GetChildTree(0)->GetSymbol());
    delete clone;
}
