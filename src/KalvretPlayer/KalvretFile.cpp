// Data-file reads through PxFile on the system drive.
#include "KalvretFile.h"

#include "BriFileLoader.h"
#include "KalvretAssert.h"
#include "PxFile.h"

namespace {

// Reads a whole file into the caller's vector, taking the drive from a replaceable function that
// is never null. The name is checked before a PxFile is made for it.
const char* DefaultLetter(int) { return "SYS+"; }

KalvretFileServerLetterFunc s_letter = DefaultLetter;

}  // namespace

void KalvretSetFileServerLetter(KalvretFileServerLetterFunc func) { s_letter = func ? func : DefaultLetter; }
const char* KalvretGetFileServerLetter(int index) { return s_letter(index); }

bool KalvretReadSystemFile(const std::string& name, std::vector<PxUint8>& out)
{
    // Cleared first, so every failing return leaves no bytes of an earlier read.
    out.clear();
    if (!BriFileNameIsSafe(name)) {
        KALVRET_LOG("%s : refused file name", name.c_str());
        return false;
    }
    PxFile file(KalvretGetFileServerLetter(0), name.c_str(), nullptr);
    if (file.CheckError()) return false;
    if (!file.ReadHeapSynch(nullptr, 0, 0) || file.CheckError() || !file.GetBuffer()) return false;
    const PxUint8* bytes = static_cast<const PxUint8*>(file.GetBuffer());
    // Copied because file goes out of scope on return.
    out.assign(bytes, bytes + file.GetSizeByte());
    return true;
}
