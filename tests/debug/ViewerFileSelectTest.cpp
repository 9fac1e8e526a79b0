// The viewer's browser: the listing helpers, the rows it shows in the file
// tree, the bank list and a bank's view of the sample tank bank, and the
// messages a choice sends.
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "ViewerFileSelect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the viewer's browser over a temporary directory served by PxFileServer as "SYS+" and checks
// its rows, its path and the messages it sends. SetUp writes the files and mounts the directory
// before it builds the box, because listing goes through the file server. Click turns a row number
// into a mouse press, which either changes the path and lists again or sends a run of messages
// that Recorder keeps as text. The filter suffix and the selection argument decide which rows
// appear and which messages a choice sends.
TEST(ViewerListing, CheckSuffix)
{
    struct Case { const char* name; const char* suffix; bool match; };
    // The suffix has to end the name and appear in it once: "a.hqo.hqo" does not match. An empty
    // suffix matches nothing here, although an empty filter makes the browser show every file.
    const Case cases[] = {
        {"a.hqo", ".hqo", true},        {"a.hqm", ".hqo", false},      {"a.hqo.bak", ".hqo", false},
        {"a.hqo.hqo", ".hqo", false},   {".hqo", ".hqo", true},        {"hqo", ".hqo", false},
        {"a.hqo", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckSuffix(c.name, c.suffix), c.match) << c.name << " " << c.suffix;
}

// Records what the browser sends, one line a message.
class Recorder : public VMessage {
public:
    void GetMessage(int from, int code, int value) override
    {
        lines.push_back(std::to_string(from) + " " + ViewerObjectResourceStr[code] + " " + std::to_string(value));
    }
    void GetMessageText(int from, int code, const char* text) override
    {
        // A null text is a real message that clears a setting. It is spelled out because a
        // std::string cannot be built from a null pointer.
        lines.push_back(std::to_string(from) + " " + ViewerObjectResourceStr[code] + " " + (text ? text : "(null)"));
    }
    std::vector<std::string> lines;
};

class ViewerBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/vbrowseXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "viewer" / "Zeta");
        fs::create_directories(root_ / "viewer" / "alpha");
        fs::create_directories(root_ / "bank");
        // Capital and small initials are mixed so that the listing shows its sort order.
        for (const char* f : {"b.hqo", "A.hqo", "m.hqm", "notes.txt", "Zeta/in.hqo"}) std::ofstream(root_ / "viewer" / f) << "x";
        fs::copy_file(fs::path(SHOOTER_SAMPLE_FS) / "bank" / "object_Tank.bnk", root_ / "bank" / "object_Tank.bnk");
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (root_.string() + "/").c_str(), PXFS_TYPE_STDIO));
        WINDOWDEF def{100, 16, 300, 540, "FileSelect"};
        box_ = std::make_unique<ViewerFileSelectBox>(def);
        box_->AddMessageTarget(&target_);
    }
    void TearDown() override
    {
        // The box goes before the file server it lists through, and the files go last.
        box_.reset();
        PxFileServerFinish();
        fs::remove_all(root_);
    }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < box_->GetNumItems(); ++i) {
            PxSint32 type;
            char* text;
            box_->Get(i, type, text);
            // Directory, file and virtual rows have a type that is itself a printable letter; an
            // element's type is shown as "E".
            rows.push_back(std::string(1, char(type == FSB_TYPE_ELEMENT ? 'E' : type)) + ":" + text);
        }
        return rows;
    }
    // Rows are 16 pixels high from m_ListY. The number counts rows on screen, which equals the
    // list index while nothing is scrolled.
    void Click(int row) { box_->ClickLeft(30, box_->m_ListY + 16 * row); }

    fs::path root_;
    PxCaptureOutput quiet_;
    Recorder target_;
    std::unique_ptr<ViewerFileSelectBox> box_;
};

TEST_F(ViewerBrowser, FileListIsSortedAndKeepsTypesPaired)
{
    char** names;
    char* types;
    // The caller gets two parallel arrays and gives them back with FreeFileList and the same
    // count. A failed listing returns -1.
    const int n = GetFileList("/", "viewer", names, types);
    ASSERT_EQ(n, 8);
    std::vector<std::string> got;
    for (int i = 0; i < n; ++i) got.push_back(std::string(1, types[i]) + names[i]);
    // Sorting is by character code, so "Zeta" comes before "alpha". Each type letter has to move
    // along with its name.
    EXPECT_EQ(got, (std::vector<std::string>{"D.", "D..", "FA.hqo", "DZeta", "Dalpha", "Fb.hqo", "Fm.hqm",
                                             "Fnotes.txt"}));
    FreeFileList(n, names, types);
    EXPECT_EQ(GetFileList("/missing", "viewer", names, types), -1);
    // A path that climbs above the starting directory is refused, also when it first goes down
    // through an existing one.
    EXPECT_EQ(GetFileList("/../..", "viewer", names, types), -1);
    EXPECT_EQ(GetFileList("Zeta/../..", "viewer", names, types), -1);
}

TEST_F(ViewerBrowser, RootShowsMatchingFilesThenTheBanks)
{
    box_->SetCurrentPath("/");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"D:..", "F:A.hqo", "D:Zeta", "D:alpha", "F:b.hqo", "V:<BANK>"}));
    // A new filter shows only after Refresh lists the directory again.
    box_->SetFilterSuffix(".hqm");
    box_->Refresh();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"D:..", "D:Zeta", "D:alpha", "F:m.hqm", "V:<BANK>"}));
    box_->SetFilterSuffix("");
    box_->Refresh();
    EXPECT_EQ(Rows().size(), 8u);   // every file, "." left out, "<BANK>"

    box_->SetFilterSuffix(".hqo");
    box_->Refresh();
    Click(0);   // ".." in the root keeps the root
    EXPECT_STREQ(box_->GetCurrentPath(), "/");
    Click(2);   // into Zeta
    // The name is added with a slash of its own after the root's "/", hence the double slash.
    EXPECT_STREQ(box_->GetCurrentPath(), "//Zeta");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"D:..", "F:in.hqo"}));
    Click(0);
    EXPECT_STREQ(box_->GetCurrentPath(), "/");
    // Paths that leave the viewer's directory are refused.
    box_->SetCurrentPath("//Zeta/../..");
    EXPECT_STREQ(box_->GetCurrentPath(), "/");
}

TEST_F(ViewerBrowser, ModelFileChoiceSendsItsCodes)
{
    // The first argument says what a choice is used for: 0 for the model, 1 for motion 0 and 2 for
    // motion 1.
    box_->SetSelectArg(0, -1, -1);
    box_->SetCurrentPath("/");
    Click(4);   // b.hqo
    const std::string f = std::to_string(VIEWER_MESSAGE_FROM_BROWSER) + " ";
    // Choosing a model also clears both motions with null texts. VORT_END closes the run of
    // messages.
    EXPECT_EQ(target_.lines, (std::vector<std::string>{
                                 f + "VORT_MODEL_TYPE 0", f + "VORT_MODEL //b.hqo", f + "VORT_NAME_MODEL b.hqo",
                                 f + "VORT_MOTION0_TYPE 0", f + "VORT_MOTION1_TYPE 0", f + "VORT_MOTION0 (null)",
                                 f + "VORT_MOTION1 (null)", f + "VORT_TEXTUREDIR /", f + "VORT_END 0"}));
    target_.lines.clear();
    box_->SetFilterSuffix(".hqm");
    box_->SetSelectArg(2, -1, -1);
    box_->Refresh();
    Click(3);   // m.hqm as motion 1
    // A motion choice touches only its own slot; the model and the other motion get no message.
    EXPECT_EQ(target_.lines, (std::vector<std::string>{f + "VORT_MOTION1_TYPE 0", f + "VORT_MOTION1 //m.hqm",
                                                       f + "VORT_NAME_MOTION1 m.hqm", f + "VORT_END 0"}));
}

TEST_F(ViewerBrowser, BankListAndTheTankBanksElements)
{
    box_->SetCurrentPath("/");
    Click(5);   // "<BANK>"
    EXPECT_STREQ(box_->GetCurrentPath(), "//<BANK>");
    std::vector<std::string> rows = Rows();
    // ".." and 148 banks. The names do not come from the directory, which holds just one bank
    // file.
    ASSERT_EQ(rows.size(), 149u);
    EXPECT_EQ(rows[0], "V:..");
    EXPECT_EQ(rows[1], "V:AAA_COMMONTEX_0system");
    EXPECT_EQ(rows[36], "V:object_Tank");
    EXPECT_EQ(rows[148], "V:stage01_gc");

    Click(36);
    // Row 0 is "..", so row 36 is bank number 35.
    EXPECT_EQ(NowSelectedBankNo, 35);
    EXPECT_STREQ(box_->GetCurrentPath(), "//<BANK>/object_Tank");
    // The tank's nine models, listed by their number among the models; the first is entry 11.
    std::vector<std::string> models = {"V:.."};
    for (int i = 0; i < 9; ++i) models.push_back("E:Model" + std::to_string(i) + ".hqo");
    EXPECT_EQ(Rows(), models);
    EXPECT_EQ(box_->m_SkipCnk, 11);

    box_->SetSelectArg(0, -1, -1);
    Click(2);
    const std::string f = std::to_string(VIEWER_MESSAGE_FROM_BROWSER) + " ";
    // A model is sent by its number among the models, here 1, without the 11 entries before the
    // first one. The file name and texture directory are null because the data comes from the
    // bank.
    EXPECT_EQ(target_.lines, (std::vector<std::string>{
                                 f + "VORT_MODEL_TYPE 1", f + "VORT_MODEL_BANK_NO 35", f + "VORT_MODEL_BANK_ELEMENTNO 1",
                                 f + "VORT_MODEL (null)", f + "VORT_NAME_MODEL Model1.hqo", f + "VORT_MOTION0_TYPE 0",
                                 f + "VORT_MOTION1_TYPE 0", f + "VORT_MOTION0 (null)", f + "VORT_MOTION1 (null)",
                                 f + "VORT_TEXTUREDIR (null)", f + "VORT_END 0"}));

    // Motions: the first motion chunk is entry 46 of its list.
    target_.lines.clear();
    box_->SetFilterSuffix(".hqm");
    box_->Refresh();
    const std::vector<std::string> motions = Rows();
    ASSERT_EQ(motions.size(), 10u);
    EXPECT_EQ(motions[1], "E:Motion0.hqm");
    EXPECT_EQ(motions[9], "E:Motion8.hqm");
    EXPECT_EQ(box_->m_SkipCnk, 46);
    box_->SetSelectArg(1, -1, -1);
    Click(2);
    // A motion is sent by its place in the whole list: 46 entries before the first motion, plus 1,
    // gives 47.
    EXPECT_EQ(target_.lines, (std::vector<std::string>{f + "VORT_MOTION0_TYPE 1", f + "VORT_MOTION0_BANK_NO 35",
                                                       f + "VORT_MOTION0_BANK_ELEMENTNO 47", f + "VORT_MOTION0 (null)",
                                                       f + "VORT_NAME_MOTION0 Motion1.hqm", f + "VORT_END 0"}));

    Click(0);   // back to the bank list, then to the root
    EXPECT_STREQ(box_->GetCurrentPath(), "//<BANK>");
    EXPECT_EQ(Rows().size(), 149u);
    Click(0);
    EXPECT_STREQ(box_->GetCurrentPath(), "/");
    EXPECT_EQ(Rows().back(), "V:<BANK>");
}

TEST_F(ViewerBrowser, MissingAndBrokenBanksListNoElements)
{
    std::ofstream(root_ / "bank" / "stage04.bnk") << "not a chunk array";
    char** names;
    char* types;
    // Starts at a value that is neither an index found nor -1, so the check shows that the call
    // wrote to it.
    int skip = 7;
    EXPECT_EQ(GetNameDataInBank("bank", "stage04", PX_TAG('D', 'M', 'D', 'L'), names, types, &skip), 0);
    EXPECT_EQ(skip, -1);
    // This bank has no file here, and the next name tries to reach an existing one through "..".
    // Both give 0 elements.
    EXPECT_EQ(GetNameDataInBank("bank", "object_Hind", PX_TAG('D', 'M', 'D', 'L'), names, types, &skip), 0);
    EXPECT_EQ(GetNameDataInBank("bank", "../bank/object_Tank", PX_TAG('D', 'M', 'D', 'L'), names, types, &skip), 0);
    box_->SetCurrentPath("/");
    // The mode has to be virtual before the path is set, so that "<BANK>" is taken as the bank
    // list and not as a directory on disk.
    box_->m_CurrentPathMode = FSB_TYPE_VIRTUAL;
    box_->SetCurrentPath("//<BANK>/stage04");
    // A broken bank still gets its ".." row, so the user can leave it.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"V:.."}));
}

}  // namespace
