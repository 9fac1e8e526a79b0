// The compiled-script loader: header faults refused, unsafe names refused,
// per-load blocks and the name-keyed pool.
#include "BriFileLoader.h"
#include "BriTestSupport.h"
#include "NotAFile.h"

namespace {

// Checks the compiled-script loader in its two modes: block mode, where a load gets an image of
// its own, and pool mode, where images share one buffer and are found again by name. Tests put
// images into an in-memory file set, choose the mode, load, and compare pointers, open counts,
// fill level and log lines. Good() supplies a small valid image, which the fault tests then patch
// or cut. The death tests run over both modes and match the assertion text, so the order of the
// loader's checks matters to them.
class BriFileLoaderTest : public BriTest {
protected:
    std::vector<PxUint8> Good() { return BriAsmOrFail("push \"hello\"\npush 1\nadd"); }
};

TEST_F(BriFileLoaderTest, PointersFollowTheHeader)
{
    m_files.Put("a.bribin", Good());
    const BriFile f = BriFileLoader::LoadFile("a.bribin");
    ASSERT_NE(f.Header_, nullptr);
    const PxUint8* base = reinterpret_cast<const PxUint8*>(f.Header_);
    // Section addresses are byte offsets from the start of the image, so the header pointer is the
    // base for both.
    EXPECT_EQ(reinterpret_cast<const PxUint8*>(f.CodeSection_), base + f.Header_->CodeSectionAddr_);
    EXPECT_EQ(f.StringSection_, base + f.Header_->StringSectionAddr_);
    // Good() has three instructions, so index 2 is its add.
    EXPECT_EQ(f.CodeSection_[2].Inst_, 5);
    BriFileLoader::FreeImage(f);
}

TEST_F(BriFileLoaderTest, LoadLogsItsSteps)
{
    BriFileLoader::SetUsePool(false);
    m_files.Put("a.bribin", Good());
    PxCaptureOutput out;
    const BriFile f = BriFileLoader::LoadFile("a.bribin");
    EXPECT_EQ(BriLogLines(out.Text()),
              (std::vector<std::string>{"File Loading.. : a.bribin", "Load File...", "Done..."}));
    BriFileLoader::FreeImage(f);
}

TEST_F(BriFileLoaderTest, BlockModeGivesEveryLoadItsOwnImage)
{
    BriFileLoader::SetUsePool(false);
    m_files.Put("a.bribin", Good());
    const BriFile first = BriFileLoader::LoadFile("a.bribin");
    const BriFile second = BriFileLoader::LoadFile("a.bribin");
    // Both images are alive here, so different addresses prove that nothing is shared. The file is
    // opened twice, and the pool's fill level stays at 0.
    EXPECT_NE(first.Header_, second.Header_);
    EXPECT_EQ(m_files.OpenCount(), 2);
    EXPECT_EQ(BriFileLoader::GetFillLevel(), 0u);
    // In block mode the images belong to the caller, and the two are freed separately.
    BriFileLoader::FreeImage(first);
    BriFileLoader::FreeImage(second);
}

TEST_F(BriFileLoaderTest, PoolAnswersASecondLoadFromMemory)
{
    BriFileLoader::SetUsePool(true);
    m_files.Put("jp/a.bribin", Good());
    const BriFile first = BriFileLoader::LoadFile("jp/a.bribin");
    // Capturing starts after the first load, so the one line expected below comes from the second.
    PxCaptureOutput out;
    const BriFile second = BriFileLoader::LoadFile("jp/a.bribin");
    // Still 1: the second load never reached the file.
    EXPECT_EQ(m_files.OpenCount(), 1);
    EXPECT_EQ(second.Header_, first.Header_);
    EXPECT_EQ(second.CodeSection_, first.CodeSection_);
    EXPECT_EQ(second.StringSection_, first.StringSection_);
    EXPECT_EQ(BriLogLines(out.Text()), (std::vector<std::string>{"File Loaded. : jp/a.bribin"}));
    // Pool images are never freed by their tasks.
    LoadTask("jp/a.bribin").reset();
    // Compares 4 bytes, the three letters and their terminator, after the task using the image is
    // gone.
    EXPECT_EQ(memcmp(first.Header_->MagicByte_, "BRI", 4), 0);
    EXPECT_EQ(BriFileLoader::LoadFile("jp/a.bribin").Header_, first.Header_);
}

TEST_F(BriFileLoaderTest, PoolPlacesImagesOnEightByteBoundariesAndLogsFreeSpace)
{
    BriFileLoader::SetUsePool(true);
    m_files.Put("a.bribin", BriAsmOrFail("push \"x\""));   // 36 + 8 + 4 = 48 bytes... then odd text
    m_files.Put("b.bribin", BriAsmOrFail("push \"xy\""));  // 36 + 8 + 6 = 50 bytes
    m_files.Put("c.bribin", Good());
    BriFileLoader::LoadFile("b.bribin");
    // The level is the exact end of the last image; rounding up is left to the next load.
    EXPECT_EQ(BriFileLoader::GetFillLevel(), 50u);
    PxCaptureOutput out;
    const BriFile c = BriFileLoader::LoadFile("c.bribin");
    // 50 rounded up to a multiple of 8 is 56.
    EXPECT_EQ(reinterpret_cast<const PxUint8*>(c.Header_) - BriFileLoader::pFullFileBuffer_, 56);
    const PxUint32 size = c.Header_->FileSize_;
    EXPECT_EQ(BriFileLoader::GetFillLevel(), 56u + size);
    // The padding counts as used: free space is the pool less 56 less the new image.
    EXPECT_EQ(BriLogLines(out.Text()).back(), "Free buff = " + std::to_string(BriFileLoader::kPoolSize - 56 - size));
}

TEST_F(BriFileLoaderTest, PoolNamesAreExactStrings)
{
    BriFileLoader::SetUsePool(true);
    m_files.Put("./jp/a.bribin", Good());
    m_files.Put("jp/a.bribin", Good());
    const BriFile dotted = BriFileLoader::LoadFile("./jp/a.bribin");
    const BriFile plain = BriFileLoader::LoadFile("jp/a.bribin");
    // Both names could mean the same file, but the pool compares text, so it holds two images and
    // opens twice.
    EXPECT_NE(dotted.Header_, plain.Header_);
    EXPECT_EQ(m_files.OpenCount(), 2);
}

TEST_F(BriFileLoaderTest, PoolRefusesWhatDoesNotFitAndKeepsItsFillLevel)
{
    BriFileLoader::SetUsePool(true);
    std::vector<PxUint8> big = Good();
    // Leaves roughly 100 bytes. Good() takes 36 for the header, 24 for three instructions and 12
    // for "hello" with its terminator, 72 in all, so a small script still fits after a second big
    // one is refused.
    big.resize(BriFileLoader::kPoolSize - 100);
    // Offset 16 is FileSize_. It must grow with the image, or the pool would be asked for the
    // small size.
    BriPatchU32(big, 16, PxUint32(big.size()));
    m_files.Put("big.bribin", big);
    m_files.Put("small.bribin", Good());
    m_files.Put("big2.bribin", big);
    ASSERT_NE(BriFileLoader::LoadFile("big.bribin").Header_, nullptr);
    const PxUint32 fill = BriFileLoader::GetFillLevel();
    PxCaptureOutput out;
    const BriFile refused = BriFileLoader::LoadFile("big2.bribin");
    EXPECT_EQ(refused.Header_, nullptr);
    EXPECT_EQ(refused.CodeSection_, nullptr);
    EXPECT_EQ(refused.StringSection_, nullptr);
    EXPECT_EQ(BriLogLines(out.Text()).back(), "Not enough memory.");
    // A refused load must not use up space, or the small script below could fail.
    EXPECT_EQ(BriFileLoader::GetFillLevel(), fill);
    EXPECT_NE(BriFileLoader::LoadFile("small.bribin").Header_, nullptr);
}

TEST_F(BriFileLoaderTest, PoolWithoutRoomForAHeaderRefusesAtOnce)
{
    BriFileLoader::SetUsePool(true);
    // Sets the level directly: 16 bytes are left, fewer than the 36 of a header, so the load gives
    // up before it can read one.
    BriFileLoader::NowFileBuffSize_ = BriFileLoader::kPoolSize - 16;
    m_files.Put("a.bribin", Good());
    EXPECT_EQ(BriFileLoader::LoadFile("a.bribin").Header_, nullptr);
    EXPECT_EQ(BriFileLoader::NowFileBuffSize_, BriFileLoader::kPoolSize - 16);
}

TEST_F(BriFileLoaderTest, ClearKeepsThePoolAndStartsAgainAtZero)
{
    BriFileLoader::SetUsePool(true);
    m_files.Put("a.bribin", Good());
    const BriFile first = BriFileLoader::LoadFile("a.bribin");
    PxUint8* pool = BriFileLoader::pFullFileBuffer_;
    PxCaptureOutput out;
    // Forgets names and fill level but keeps the buffer. Images loaded earlier are overwritten by
    // later loads, so first is compared below by address and not read.
    BriFileLoader::ClearFileBuffer();
    EXPECT_EQ(BriLogLines(out.Text()), (std::vector<std::string>{"Clear FileBuffer"}));
    EXPECT_EQ(BriFileLoader::pFullFileBuffer_, pool);
    EXPECT_EQ(BriFileLoader::GetFillLevel(), 0u);
    const BriFile again = BriFileLoader::LoadFile("a.bribin");
    // A second open shows that the name was forgotten along with the level.
    EXPECT_EQ(m_files.OpenCount(), 2);
    EXPECT_EQ(again.Header_, first.Header_);   // offset 0 again
}

TEST_F(BriFileLoaderTest, AllocAndFreeLogAndFreeTwiceIsHarmless)
{
    PxCaptureOutput out;
    BriFileLoader::FreeFileBuffer();
    // Logs nothing, as the list below shows with its single "Free FileBuffer". The allocation
    // after it leaves the fixture with a pool again.
    BriFileLoader::FreeFileBuffer();
    BriFileLoader::AllockFileBuffer();
    EXPECT_EQ(BriLogLines(out.Text()), (std::vector<std::string>{"Free FileBuffer", "Alloc FileBuffer"}));
}

// A directory or a named pipe in place of a script is no script: the host
// files' open refuses both at once.
TEST(BriHostFile, ADirectoryOrAPipeInPlaceOfAScriptIsRefusedWithoutWaiting)
{
    const NotAFile notAFile("a.bribin");
    ASSERT_TRUE(notAFile.Ok());
    const BriFileIO* io = BriHostFileIO();
    for (const std::string& path : notAFile.Paths()) {
        // A marker that is neither null nor a real handle, so a null afterwards proves that open
        // ran and answered null.
        void* file = reinterpret_cast<void*>(1);
        EXPECT_FALSE(notAFile.Waits([&] { file = io->open(path.c_str()); })) << path;
        EXPECT_EQ(file, nullptr) << path;
        // Closes a handle that should not have been given, but never the marker.
        if (file && file != reinterpret_cast<void*>(1)) io->close(file);
    }
}

TEST(BriFileName, OnlyNamesInsideTheScriptDirectoryAreSafe)
{
    // Dots are refused only as a whole path part "..": "a..b.bribin", "..." and "x/..y" merely
    // contain them.
    for (const char* ok : {"a.bribin", "./jp/a.bribin", "jp/stage1/x.bribin", "a..b.bribin", "...", "x/..y"})
        EXPECT_TRUE(BriFileNameIsSafe(ok)) << ok;
    // "jp/.." is refused although it would not leave the directory, because any ".." part is
    // enough. The last name gives its length of 3, or the string would end at the zero character
    // and become plain "a".
    for (const std::string& bad : {std::string(), std::string("/etc/passwd"), std::string(".."), std::string("../a"),
                                  std::string("jp/../../a"), std::string("jp/.."), std::string("a\0b", 3)})
        EXPECT_FALSE(BriFileNameIsSafe(bad)) << bad;
}

struct HeaderFault {
    const char* name;
    size_t offset;        // patched field; SIZE_MAX: truncate to value bytes
    PxUint32 value;
    const char* message;  // regex on the assertion line
};

class BriFileLoaderDeathTest : public BriFileLoaderTest {};

TEST_F(BriFileLoaderDeathTest, EveryHeaderFaultIsRefused)
{
    // Values sit on the edges: 35 is one less than the 36-byte header, and versions differ by one.
    // The wrap rows matter most: 0xFFFFFFF8 plus 24 bytes of code is 16 in 32 bits, which would
    // pass the comparison with FileSize_, so the loader's sum must not wrap.
    const HeaderFault faults[] = {
        {"empty file", SIZE_MAX, 0, "exp -> \\(FileLength >= sizeof\\( BriFileHeader \\)\\) msg\\[ f.bribin はBrindoleファイルではありません。\nファイルが正常ではありません。 \\]"},
        {"short header", SIZE_MAX, 35, "FileLength >= sizeof\\( BriFileHeader \\)"},
        {"magic BRIX", 0, 0x58495242, "exp -> \\(strcmp\\( pFile.Header_->MagicByte_, BRINDOLE_MAGIC_BYTE \\) == 0\\) msg\\[ f.bribin はBrindoleファイルではありません。"},
        {"magic bri", 0, 0x00697262, "strcmp\\( pFile.Header_->MagicByte_"},
        {"version 3", 4, 3, "exp -> \\(pFile.Header_->Version_ == CURRENT_BRINDOLE_VERSION\\) msg\\[ ファイルフォーマットのバージョンが異なります。\nf.bribin をリビルドして下さい。ExeVer : 4  BriVer : 3 \\]"},
        {"version 5", 4, 5, "ExeVer : 4  BriVer : 5 \\]"},
        {"instruction set 2", 8, 2, "exp -> \\(pFile.Header_->InstDeclVersion_ == CURRENT_BRI_INST_DECL_VERSION\\) msg\\[ マシン語定義ファイルのバージョンが異なります。\nf.bribin をリビルドして下さい。ExeVer : 1  BriVer : 2 \\]"},
        {"function table 103", 12, 103, "exp -> \\(pFile.Header_->FuncDeclVersion_ == CURRENT_BRI_FUNC_DECL_VERSION\\) msg\\[ Brindole関数定義ファイルのバージョンが異なります。\nf.bribin をリビルドして下さい。\nExeVer : 104  BriVer : 103 \\]"},
        {"FileSize_ past the file", 16, 1000, "FileSize_ <= FileLength\\) msg\\[ f.bribin : FileSize_ = 1000, FileLength = [0-9]+ \\]"},
        {"FileSize_ below the header", 16, 35, "sizeof\\( BriFileHeader \\) <= pFile.Header_->FileSize_"},
        {"code section past FileSize_", 24, 0x100, "exp -> \\(pFile.Header_->CodeSectionAddr_ \\+ pFile.Header_->CodeSectionSize_ <= pFile.Header_->FileSize_\\)"},
        {"code offset wraps", 20, 0xFFFFFFF8u, "CodeSectionAddr_ = 4294967288"},
        {"string section past FileSize_", 32, 0x1000, "StringSectionAddr_ \\+ pFile.Header_->StringSectionSize_ <= "},
        {"string offset wraps", 28, 0xFFFFFFFEu, "StringSectionAddr_ = 4294967294"},
    };
    // The same faults must be refused in both modes.
    for (bool pool : {false, true}) {
        BriFileLoader::SetUsePool(pool);
        for (const HeaderFault& f : faults) {
            // Starts from a fresh image, so one row's patch does not carry over to the next.
            std::vector<PxUint8> image = Good();
            if (f.offset == SIZE_MAX) {
                image.resize(f.value);
            } else {
                BriPatchU32(image, f.offset, f.value);
            }
            m_files.Put("f.bribin", image);
            // The load happens in a child process, so the stop leaves the parent's pool and file
            // set unchanged for the next row.
            EXPECT_DEATH(BriFileLoader::LoadFile("f.bribin"), f.message) << f.name << (pool ? " (pool)" : "");
        }
    }
}

TEST_F(BriFileLoaderDeathTest, UnsafeOrMissingNamesAreRefused)
{
    // The file does exist under this name, so the refusal comes from the name and not from a
    // failed open.
    m_files.Put("../escape.bribin", Good());
    EXPECT_DEATH(BriFileLoader::LoadFile("../escape.bribin"),
                 "exp -> \\(BriFileNameIsSafe\\(FileName\\)\\) msg\\[ ../escape.bribin を開けませんでした。 \\]");
    EXPECT_DEATH(BriFileLoader::LoadFile("/abs.bribin"), "BriFileNameIsSafe");
    EXPECT_DEATH(BriFileLoader::LoadFile(""), "BriFileNameIsSafe");
    // An acceptable name passes the name check and stops at the open instead, with its own
    // expression in the message.
    EXPECT_DEATH(BriFileLoader::LoadFile("missing.bribin"), "exp -> \\(fp != NULL\\) msg\\[ missing.bribin を開けませんでした。 \\]");
}

TEST_F(BriFileLoaderDeathTest, LoadWithoutAPoolStops)
{
    BriFileLoader::FreeFileBuffer();
    // No file was put for this name, yet the message is about the pool: that check comes before
    // the open.
    EXPECT_DEATH(BriFileLoader::LoadFile("a.bribin"), "exp -> \\(pFullFileBuffer_ != __null\\) msg\\[  \\]");
    // The parent needs a pool again, both for the next check, where a second allocation must stop,
    // and to end as it began.
    BriFileLoader::AllockFileBuffer();
    EXPECT_DEATH(BriFileLoader::AllockFileBuffer(), "exp -> \\(pFullFileBuffer_ == __null\\)");
}

}  // namespace
