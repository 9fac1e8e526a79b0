// Compiled-script loader: name checks, header checks against the real file,
// per-load blocks (debug) and the name-keyed pool (release).
#include "BriFileLoader.h"

#include "BriProgram.h"
#include "KalvretAssert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns a script name into a BriFile whose pointers lead into an image in memory. LoadFile checks
// the name, opens the file, reads and checks the header, and only then reads the whole file and
// has its code decoded. The image goes either into its own heap block, which FreeImage releases,
// or into one large buffer filled from the front, with a map so that a name is read once.
// AllockFileBuffer must come before LoadFile in both modes. Clearing or freeing the buffer ends
// the use of pool images handed out earlier.
PxUint8* BriFileLoader::pFullFileBuffer_ = nullptr;
PxUint32 BriFileLoader::NowFileBuffSize_ = 0;
std::map<std::string, BriFile>* BriFileLoader::LoadedFileMap_ = nullptr;
// Without the pool, each load reads the file again into a new block that its holder has to release
// through FreeImage.
bool BriFileLoader::UsePool_ = PX_DEBUG ? false : true;

namespace {

const BriFileIO* s_io = BriHostFileIO();

// Pool images start on 8-byte boundaries so that 16-bit text read in place
// is aligned whatever the size of the image before it.
constexpr PxUint32 AlignPool(PxUint32 offset) { return (offset + 7u) & ~7u; }

// The image's pointers and its code decoded for the run loop, once per image.
BriFile MakeBriFile(const PxUint8* image, const BriFileHeader& head)
{
    // The three pointers lead into the image and do not own it, so they are good only as long as
    // the image is; Program_ is counted separately.
    BriFile file;
    file.Header_ = reinterpret_cast<const BriFileHeader*>(image);
    file.CodeSection_ = reinterpret_cast<const InstructBin*>(image + head.CodeSectionAddr_);
    file.StringSection_ = image + head.StringSectionAddr_;
    // Eight bytes make one instruction, and a remainder is dropped: 20 bytes give 2.
    file.Program_ = BriDecode(file.CodeSection_, head.CodeSectionSize_ >> 3);
    return file;
}

// The header checks. The file's length and the bytes actually read are
// checked first: the header's sizes and offsets are never trusted.
void CheckHeader(const std::string& FileName, const BriFileHeader& head, PxSint64 length, PxUint32 got)
{
    const char* name = FileName.c_str();
    KALVRET_ASSERT_EXP(got == sizeof(BriFileHeader) && length >= PxSint64(sizeof(BriFileHeader)),
                       "FileLength >= sizeof( BriFileHeader )",
                       "%s はBrindoleファイルではありません。\nファイルが正常ではありません。", name);
    // Four bytes are compared, so the zero after "BRI" must match as well.
    KALVRET_ASSERT_EXP(memcmp(head.MagicByte_, BRINDOLE_MAGIC_BYTE, 4) == 0,
                       "strcmp( pFile.Header_->MagicByte_, BRINDOLE_MAGIC_BYTE ) == 0",
                       "%s はBrindoleファイルではありません。\nファイルが正常ではありません。", name);
    KALVRET_ASSERT_EXP(head.Version_ == CURRENT_BRINDOLE_VERSION,
                       "pFile.Header_->Version_ == CURRENT_BRINDOLE_VERSION",
                       "ファイルフォーマットのバージョンが異なります。\n%s をリビルドして下さい。ExeVer : %u  BriVer : %u",
                       name, CURRENT_BRINDOLE_VERSION, head.Version_);
    KALVRET_ASSERT_EXP(head.InstDeclVersion_ == CURRENT_BRI_INST_DECL_VERSION,
                       "pFile.Header_->InstDeclVersion_ == CURRENT_BRI_INST_DECL_VERSION",
                       "マシン語定義ファイルのバージョンが異なります。\n%s をリビルドして下さい。ExeVer : %u  BriVer : %u",
                       name, CURRENT_BRI_INST_DECL_VERSION, head.InstDeclVersion_);
    KALVRET_ASSERT_EXP(head.FuncDeclVersion_ == CURRENT_BRI_FUNC_DECL_VERSION,
                       "pFile.Header_->FuncDeclVersion_ == CURRENT_BRI_FUNC_DECL_VERSION",
                       "Brindole関数定義ファイルのバージョンが異なります。\n%s をリビルドして下さい。\nExeVer : %u  BriVer : %u",
                       name, CURRENT_BRI_FUNC_DECL_VERSION, head.FuncDeclVersion_);
    // The file may be longer than FileSize_; the extra bytes are not read.
    KALVRET_ASSERT_EXP(head.FileSize_ >= sizeof(BriFileHeader) && PxSint64(head.FileSize_) <= length,
                       "sizeof( BriFileHeader ) <= pFile.Header_->FileSize_ && pFile.Header_->FileSize_ <= FileLength",
                       "%s : FileSize_ = %u, FileLength = %lld", name, head.FileSize_, (long long)length);
    // Widened before adding, because a 32-bit sum could wrap: 0xFFFFFFF0 + 0x20 would become 0x10
    // and pass.
    KALVRET_ASSERT_EXP(PxUint64(head.CodeSectionAddr_) + head.CodeSectionSize_ <= head.FileSize_,
                       "pFile.Header_->CodeSectionAddr_ + pFile.Header_->CodeSectionSize_ <= pFile.Header_->FileSize_",
                       "%s : CodeSectionAddr_ = %u, CodeSectionSize_ = %u, FileSize_ = %u", name,
                       head.CodeSectionAddr_, head.CodeSectionSize_, head.FileSize_);
    KALVRET_ASSERT_EXP(PxUint64(head.StringSectionAddr_) + head.StringSectionSize_ <= head.FileSize_,
                       "pFile.Header_->StringSectionAddr_ + pFile.Header_->StringSectionSize_ <= pFile.Header_->FileSize_",
                       "%s : StringSectionAddr_ = %u, StringSectionSize_ = %u, FileSize_ = %u", name,
                       head.StringSectionAddr_, head.StringSectionSize_, head.FileSize_);
}

}  // namespace

bool BriFileNameIsSafe(const std::string& name)
{
    // A zero inside the name would cut the path short in snprintf, so the file opened would differ
    // from the name used as map key.
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    for (;;) {
        const size_t end = name.find('/', start);
        const size_t len = (end == std::string::npos ? name.size() : end) - start;
        // Only a whole component of two dots is refused: "a/../b" fails, "a..b/c" passes.
        if (len == 2 && name.compare(start, 2, "..") == 0) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Null brings back the host's own file functions.
void BriFileLoader::SetFileIO(const BriFileIO* io) { s_io = io ? io : BriHostFileIO(); }
const BriFileIO* BriFileLoader::GetFileIO() { return s_io; }

void BriFileLoader::AllockFileBuffer()
{
    KALVRET_ASSERT0(pFullFileBuffer_ == __null);
    KALVRET_LOG("Alloc FileBuffer");
    pFullFileBuffer_ = static_cast<PxUint8*>(malloc(kPoolSize));
    KALVRET_ASSERT0(pFullFileBuffer_ != __null);
    NowFileBuffSize_ = 0;
    LoadedFileMap_ = new std::map<std::string, BriFile>;
}

void BriFileLoader::FreeFileBuffer()
{
    if (!pFullFileBuffer_) return;
    KALVRET_LOG("Free FileBuffer");
    free(pFullFileBuffer_);
    pFullFileBuffer_ = nullptr;
    NowFileBuffSize_ = 0;
    delete LoadedFileMap_;
    LoadedFileMap_ = nullptr;
}

void BriFileLoader::ClearFileBuffer()
{
    KALVRET_LOG("Clear FileBuffer");
    // Keeps the memory and only resets the level. The map has to be emptied with it, or a name
    // would still lead to bytes that the next load overwrites.
    NowFileBuffSize_ = 0;
    if (LoadedFileMap_) LoadedFileMap_->clear();
}

void BriFileLoader::FreeImage(const BriFile& file)
{
    const PxUint8* image = reinterpret_cast<const PxUint8*>(file.Header_);
    if (!image) return;
    // Decided by address and not by UsePool_, since a pool image lies inside one large allocation
    // and cannot be freed alone.
    if (pFullFileBuffer_ && image >= pFullFileBuffer_ && image < pFullFileBuffer_ + kPoolSize) return;
    free(const_cast<PxUint8*>(image));
}

BriFile BriFileLoader::LoadFile(const std::string& FileName)
{
    KALVRET_ASSERT0(pFullFileBuffer_ != __null);
    const char* name = FileName.c_str();
    if (UsePool_) {
        const auto found = LoadedFileMap_->find(FileName);
        if (found != LoadedFileMap_->end()) {
            KALVRET_LOG("File Loaded. : %s", name);
            return found->second;
        }
    }
    KALVRET_LOG("File Loading.. : %s", name);
    KALVRET_ASSERT(BriFileNameIsSafe(FileName), "%s を開けませんでした。", name);
    // A fixed buffer: nothing on the heap is left behind by a stop below.
    char path[1024];
    // snprintf returns the length it needed, so a path that does not fit in 1024 bytes with its
    // zero is treated like a file that failed to open.
    const int pathLen = snprintf(path, sizeof path, "%s%s", kScriptDir, name);
    void* fp = (pathLen > 0 && size_t(pathLen) < sizeof path) ? s_io->open(path) : nullptr;
    KALVRET_ASSERT(fp != NULL, "%s を開けませんでした。", name);
    KALVRET_LOG("Load File...");
    const PxSint64 length = s_io->length(fp);

    BriFileHeader head{};
    if (!UsePool_) {
        const PxUint32 got = s_io->read(fp, 0, &head, sizeof head);
        CheckHeader(FileName, head, length, got);
        PxUint8* block = static_cast<PxUint8*>(malloc(head.FileSize_));
        KALVRET_ASSERT0(block != __null);
        // Read again from offset 0, header included, because the section addresses count from the
        // start of the file.
        const PxUint32 all = s_io->read(fp, 0, block, head.FileSize_);
        s_io->close(fp);
        // Released before the assertion, as nothing after a stop would do it.
        if (all != head.FileSize_) free(block);
        KALVRET_ASSERT_EXP(all == head.FileSize_, "ReadSize == pFile.Header_->FileSize_",
                           "%s : ReadSize = %u, FileSize_ = %u", name, all, head.FileSize_);
        KALVRET_LOG("Done...");
        return MakeBriFile(block, head);
    }

    const PxUint32 at = AlignPool(NowFileBuffSize_);
    // Rounding up may carry the start past the end of the pool, where the unsigned subtraction
    // would wrap to a huge size.
    const PxUint32 room = at <= kPoolSize ? kPoolSize - at : 0;
    // A full pool does not stop: the caller gets a BriFile with null pointers and has to test for
    // it.
    if (room < sizeof(BriFileHeader)) {
        KALVRET_LOG("Not enough memory.");
        s_io->close(fp);
        return BriFile();
    }
    PxUint8* image = pFullFileBuffer_ + at;
    // Provisional: the fill level moves only once the whole file is in.
    const PxUint32 got = s_io->read(fp, 0, image, sizeof head);
    memcpy(&head, image, sizeof head);
    CheckHeader(FileName, head, length, got);
    // Has to follow CheckHeader, which vouches for FileSize_. The header bytes already written lie
    // above the fill level, so the next load simply overwrites them.
    if (room < head.FileSize_) {
        KALVRET_LOG("Not enough memory.");
        s_io->close(fp);
        return BriFile();
    }
    const PxUint32 all = s_io->read(fp, 0, image, head.FileSize_);
    s_io->close(fp);
    KALVRET_ASSERT_EXP(all == head.FileSize_, "ReadSize == pFile.Header_->FileSize_",
                       "%s : ReadSize = %u, FileSize_ = %u", name, all, head.FileSize_);
    KALVRET_LOG("Done...");
    // The level is the exact end and the next load does the rounding: an image of 50 bytes at 104
    // ends at 154, and the next starts at 160.
    NowFileBuffSize_ = at + head.FileSize_;
    KALVRET_LOG("Free buff = %u", kPoolSize - NowFileBuffSize_);
    const BriFile file = MakeBriFile(image, head);
    const bool inserted = LoadedFileMap_->insert({FileName, file}).second;
    KALVRET_ASSERT_EXP(inserted, "0", "insert failed");
    return file;
}
