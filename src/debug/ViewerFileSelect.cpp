// The viewer's file and bank browser and its listing helpers.
// Sections: [resource codes] [helpers] [browser] [viewer browser]
#include "ViewerFileSelect.h"

#include "BankTable.h"
#include "PxChunk.h"
#include "PxChunkArray.h"
#include "PxError.h"
#include "PxFile.h"
#include "PxFileServer.h"
#include "PxHeap.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

// ---- [resource codes] --------------------------------------------------------

#define VORT_NAME(name) #name,
// Built from a list macro, so the texts keep the list's order and can be indexed by a resource
// code. The log lines in ObjectCtrlWindow do this after checking the range.
const char* const ViewerObjectResourceStr[VORT_NUM] = {VIEWER_OBJECT_RESOURCE_TYPES(VORT_NAME)};
#undef VORT_NAME

// ---- [helpers] ---------------------------------------------------------------

char** _RefStringArray = nullptr;
// Set when a bank row is clicked and read when an element of that bank is chosen, so it must stay
// unchanged between the two.
PxSint32 NowSelectedBankNo = 0;

namespace {

// A relative path inside the tree: no ".." component, no backslash.
bool InsideTree(const char* path)
{
    // The added slashes let one search find ".." at the start, middle or end: "a/.." becomes
    // "/a/../" and is refused, while "a..b" is only part of a name and passes.
    if (!path || std::strchr(path, '\\')) return false;
    const std::string p = std::string("/") + path + "/";
    return p.find("/../") == std::string::npos;
}

// The host name of root + "/" + path through the viewer's drive.
std::string HostDir(const char* root, const char* path)
{
    // An empty result means failure. The server's string is copied and then given back to the Px
    // heap it came from. The path is passed with a closing slash so that GetFileList can append
    // entry names directly.
    char* host = nullptr;
    const std::string rel = std::string(root) + "/" + path + "/";
    if (PxFileServerCreateDirectName(&host, c_viewer_drive, rel.c_str()) < 0 || !host) return {};
    std::string s = host;
    PxHeapFree(host);
    return s;
}

// Allocated with new[], so the copy must be released with delete[], as FreeFileList and the
// browser's path handling do.
char* Copy(const char* s)
{
    const size_t n = std::strlen(s);
    char* c = new char[n + 1];
    std::memcpy(c, s, n + 1);
    return c;
}

// text cut to a 256-character buffer
std::string Cut(std::string s)
{
    // Leaves 255 characters, which keeps room for the terminator.
    if (s.size() >= size_t(FSB_PATH_SIZE)) s.resize(FSB_PATH_SIZE - 1);
    return s;
}

}  // namespace

// qsort passes the addresses of the array's elements, which are themselves pointers, hence the
// extra level.
int stringcompare(const void* a, const void* b)
{
    return std::strcmp(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
}

// Sorts indices by the names they refer to. qsort has no argument for extra data, so the names
// come through _RefStringArray, which must be set during the sort; two such sorts cannot run at
// once.
int stringcompareref(const void* a, const void* b)
{
    return std::strcmp(_RefStringArray[*static_cast<const int*>(a)], _RefStringArray[*static_cast<const int*>(b)]);
}

// Lists a folder in two passes, one to count and one to fill, then sorts by name. It returns the
// number of entries, or -1 with both arrays null. A result of 0 can still come with allocated
// arrays, so the caller hands them to FreeFileList in any case.
int GetFileList(const char* path, const char* root, char**& names, char*& types)
{
    names = nullptr;
    types = nullptr;
    if (!InsideTree(path)) return -1;
    const std::string dir = HostDir(root, path);
    if (dir.empty()) return -1;
    DIR* d = opendir(dir.c_str());
    if (!d) return -1;
    int count = 0;
    while (const dirent* e = readdir(d)) count += e->d_ino != 0;
    closedir(d);
    names = new char*[size_t(count)]();
    types = new char[size_t(count)]();
    d = opendir(dir.c_str());
    if (!d) {
        // The name slots start as null, so freeing the whole count is fine although none is filled
        // yet.
        FreeFileList(count, names, types);
        names = nullptr;
        types = nullptr;
        return -1;
    }
    int n = 0;
    while (const dirent* e = readdir(d)) {
        // The folder can change between the passes. Entries beyond the first count are dropped,
        // and if there are fewer, n is the number that is used and returned.
        if (e->d_ino == 0 || n >= count) continue;
        struct stat st {};
        const std::string full = dir + e->d_name;
        // An entry that cannot be examined is listed as a file.
        types[n] = char(stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? FSB_TYPE_DIR : FSB_TYPE_FILE);
        names[n] = Copy(e->d_name);
        ++n;
    }
    closedir(d);
    // Names and types stay paired: an index sort orders the types, then the
    // names are sorted the same way.
    std::vector<int> index(static_cast<size_t>(n));
    std::iota(index.begin(), index.end(), 0);
    _RefStringArray = names;
    std::qsort(index.data(), size_t(n), sizeof(int), stringcompareref);
    std::vector<char> sorted(static_cast<size_t>(n));
    // Done before the names are sorted, because the indices refer to their unsorted order. Names
    // b, a with types folder, file give the indices 1, 0, so the types become file, folder and
    // match a, b.
    for (int i = 0; i < n; ++i) sorted[size_t(i)] = types[index[size_t(i)]];
    std::memcpy(types, sorted.data(), size_t(n));
    std::qsort(names, size_t(n), sizeof(char*), stringcompare);
    _RefStringArray = nullptr;
    return n;
}

// Takes the results of a failed listing as well: with null names the count, even -1, is not used.
void FreeFileList(int count, char** names, char* types)
{
    if (names) {
        for (int i = 0; i < count; ++i) delete[] names[i];
        delete[] names;
    }
    delete[] types;
}

// Makes up names for the chunks of one kind in a bank file, since the rows need a text:
// Model0.hqo, Model1.hqo, or Motion0.hqm and so on. It returns their number, or 0 with null arrays
// when the bank cannot be read. The names are copies, so they outlast the file buffer.
int GetNameDataInBank(const char* root, const char* bank, PxUint32 tag, char**& names, char*& types, int* skip)
{
    names = nullptr;
    types = nullptr;
    *skip = -1;
    const std::string dir = std::string(root) + "/";
    const std::string file = std::string(bank) + ".bnk";
    // A bank is a plain file name directly under root, so a slash is refused too.
    if (!InsideTree(bank) || std::strchr(bank, '/')) return 0;
    PxFile f(c_viewer_drive, (dir + file).c_str());
    if (f.CheckError() || !f.ReadHeapSynch(nullptr, 0, 0) || f.CheckError() || !f.GetBuffer()) return 0;
    auto* top = static_cast<PxChunk*>(f.GetBuffer());
    // The size is checked before the buffer is treated as a chunk, and is passed on for the
    // set-up.
    if (f.GetSizeByte() < sizeof(PxChunk) || !PxPXCA_Initialize(top, nullptr, nullptr, 0, f.GetSizeByte())) return 0;
    const bool model = tag == PX_TAG('D', 'M', 'D', 'L');
    int count = 0;
    // The first pass counts the matching chunks and the second, with the arrays allocated, fills
    // them. Both walk the lists the same way, so k gives a chunk the same number each time.
    for (int pass = 0; pass < 2; ++pass) {
        int k = 0;
        const PxSint32 lists = PxPXCA_GetNumList(top);
        PxLogPrint("CNKNUM = %d", int(lists));
        for (PxSint32 l = 0; l < lists; ++l) {
            const PxSint32 n = PxPXCA_GetNumCnkUnderList(top, l);
            PxLogPrint("NUM = %d", int(n));
            for (PxSint32 c = 0; c < n; ++c) {
                const PxChunk* cnk = PxPXCA_GetCnk(top, l, c);
                if (!cnk) continue;
                const PxUint32 t = cnk->GetTag();
                PxLogPrint("Tag[%d] = %c%c%c%c", int(c), char(t >> 24), char(t >> 16), char(t >> 8), char(t));
                if (t != tag) continue;
                // Holds the position, within its list, of the first matching chunk. If two other
                // chunks come first it is 2, and SelectFile adds it to a motion's row number to
                // get the chunk's position.
                if (*skip < 0) *skip = c;
                if (pass == 1) {
                    char name[FSB_PATH_SIZE];
                    std::snprintf(name, sizeof name, "%s%d%s", model ? "Model" : "Motion", k, model ? ".hqo" : ".hqm");
                    names[k] = Copy(name);
                    types[k] = char(0);
                }
                ++k;
            }
        }
        if (pass == 0) {
            count = k;
            names = new char*[size_t(count)]();
            types = new char[size_t(count)]();
        }
    }
    // Released while f still holds the buffer that the chunks lie in.
    PxPXCA_Release(top, nullptr);
    return count;
}

// The match has to end where the name ends: "a.hqo" passes and "a.hqo.bak" does not. An empty
// suffix would refuse any name that is not empty, so SetRows skips this test when no filter is
// set.
bool CheckSuffix(const char* name, const char* suffix)
{
    const char* at = std::strstr(name, suffix);
    return at && at + std::strlen(suffix) == name + std::strlen(name);
}

// ---- [browser] ---------------------------------------------------------------

FileSelectBox::FileSelectBox(const WINDOWDEF& def) : ListBoxWidget(def)
{
    SetListDrawPosition(20, 50);
    m_CurrentPathMode = FSB_TYPE_DIR;
}

FileSelectBox::~FileSelectBox() { delete[] m_CurrentPath; }

// Null or an empty text turns the filter off. The rows stay as they are until the next Refresh.
void FileSelectBox::SetFilterSuffix(const char* suffix)
{
    std::snprintf(m_FilterSuffix, sizeof m_FilterSuffix, "%s", suffix ? suffix : "");
}

// A null path, or one with a backslash or a ".." component, is ignored and the old path and rows
// stay.
void FileSelectBox::SetCurrentPath(const char* path)
{
    if (!path || std::strchr(path, '\\') || !InsideTree(path + std::strspn(path, "/"))) return;
    // Copied before the old buffer is deleted, as path may point into it.
    char* copy = Copy(Cut(path).c_str());
    delete[] m_CurrentPath;
    m_CurrentPath = copy;
    PxLogPrint("Path003 %s", m_CurrentPath);
    PxLogPrint("Path004 %s", m_CurrentPath);
    Refresh();
}

void FileSelectBox::SetRows(int count, char* const* names, const char* types)
{
    for (int i = 0; i < count; ++i) {
        // Through an unsigned type, because a plain char may be negative and would then miss the
        // comparison.
        const PxSint32 type = PxUint8(types[i]);
        if (type == FSB_TYPE_DIR || type == FSB_TYPE_VIRTUAL) {
            // Folders are not filtered by suffix, so the user can still walk through them; only
            // the entry for the folder itself is left out, while ".." stays as the way up.
            if (std::strcmp(names[i], ".") == 0) continue;
        } else if (m_FilterSuffix[0] && !CheckSuffix(names[i], m_FilterSuffix)) {
            continue;
        }
        AddLast(type, names[i]);
    }
}

// Shows the contents of one bank as if it were a folder. It stores the path itself instead of
// calling SetCurrentPath, whose Refresh would come back here without end.
void FileSelectBox::SetCurrentVirtualPath(const char* path, const char* bank)
{
    char* copy = Copy(Cut(path).c_str());
    delete[] m_CurrentPath;
    m_CurrentPath = copy;
    PxLogPrint("PATHS_1_Pre %s %s", m_CurrentPath, bank);
    PxLogPrint("LEN %d %s", int(std::strlen(m_CurrentPath)), m_CurrentPath);
    PxLogPrint("PATHS_1 %s %s", m_CurrentPath, bank);
    PxLogPrint("Load BANK %s ", bank);
    char** names = nullptr;
    char* types = nullptr;
    int skip = -1;
    // Only the motion filter asks for motion chunks; any other filter, or none, lists models.
    const PxUint32 tag = std::strcmp(m_FilterSuffix, ".hqm") == 0 ? PX_TAG('D', 'M', 'O', 'T') : PX_TAG('D', 'M', 'D', 'L');
    const int n = GetNameDataInBank(c_bank_root, bank, tag, names, types, &skip);
    m_SkipCnk = skip;
    FreeAllItems();
    // Takes row 0, so element n of the bank is in row n + 1. SelectFile subtracts the 1 again.
    AddLast(FSB_TYPE_VIRTUAL, "..");
    PxLogPrint("PATHS_3 %s %s", m_CurrentPath, bank);
    for (int i = 0; i < n; ++i) {
        PxLogPrint("%d %d %s", i, int(FSB_TYPE_ELEMENT), names[i]);
        AddLast(FSB_TYPE_ELEMENT, names[i]);
    }
    PxLogPrint("PATHS_2 %s %s", m_CurrentPath, bank);
    FreeFileList(n, names, types);
}

// Rebuilds the rows from the path and the mode together: a real folder, the list of banks, or one
// bank. A virtual path that fits none of these leaves the list empty.
void FileSelectBox::Refresh()
{
    FreeAllItems();
    const char* path = GetCurrentPath();
    const bool root = std::strcmp(path, "/") == 0;
    // The root is a real folder in either mode. Going up from the bank list leaves the mode
    // virtual, and this test brings the folder listing back.
    if (m_CurrentPathMode == FSB_TYPE_DIR || root) {
        char** names = nullptr;
        char* types = nullptr;
        const int n = GetFileList(path, c_viewer_root, names, types);
        if (n > 0) SetRows(n, names, types);
        FreeFileList(n, names, types);
    } else if (m_CurrentPathMode == FSB_TYPE_VIRTUAL && std::strcmp(path, c_bank_virtual_path) == 0) {
        AddLast(FSB_TYPE_VIRTUAL, "..");
        // Banks follow the ".." row in table order, which lets ClickLeft take the row less 1 as
        // the bank number.
        for (int b = 0; b < DATA_BANK_NUM; ++b) AddLast(FSB_TYPE_VIRTUAL, DataBankTypeTable[b].string);
    } else if (m_CurrentPathMode == FSB_TYPE_VIRTUAL) {
        const size_t prefix = std::strlen(c_bank_virtual_path);
        if (std::strncmp(path, c_bank_virtual_path, prefix) == 0 && path[prefix] == '/') {
            // A copy of its own, as SetCurrentVirtualPath deletes the old path buffer and goes on
            // using the bank name.
            const std::string bank = path + prefix + 1;
            SetCurrentVirtualPath(path, bank.c_str());
        }
    }
}

void FileSelectBox::Draw(unsigned int active)
{
    ListBoxWidget::Draw(active);
    // Drawn after the base class so that the path line lies on top; its 20 pixels end at y 36,
    // above the list at 50.
    vwin::FillRect(m_x + 8, m_y + 16, m_wx - 16, 20, 0xFF000000);
    vwin::DrawRect(m_x + 8, m_y + 16, m_wx - 16, 20, 0xFFFFFFFF);
    DrawString(16, 24, "Dir[%s]", GetCurrentPath());
}

// Acts on the selected row: a file or bank element is passed to SelectFile, while a folder or
// virtual row changes the path and relists. An empty list or a row without text does nothing.
void FileSelectBox::ClickLeft(int x, int y)
{
    ListBoxWidget::ClickLeft(x, y);
    const int r = GetSelectNo();
    PxSint32 type = 0;
    char* text = nullptr;
    if (GetNumItems() == 0 || !Get(r, type, text) || !text) return;
    const std::string name = text;   // the rows change below
    const std::string path = GetCurrentPath();
    const std::string joined = Cut(path + "/" + name);
    if (type == FSB_TYPE_ELEMENT) {
        PxLogPrint("BankNo %d MdlNo %d Virtual Element %s ", int(NowSelectedBankNo), r - 1, name.c_str());
    }
    if (type != FSB_TYPE_DIR && type != FSB_TYPE_VIRTUAL) {
        // SelectFile takes writable text, so it gets terminated copies of its own.
        std::vector<char> p(joined.begin(), joined.end()), n(name.begin(), name.end());
        p.push_back('\0');
        n.push_back('\0');
        SelectFile(type, p.data(), n.data());
        return;
    }
    // Set before the path changes, because SetCurrentPath refreshes at once and Refresh reads the
    // mode.
    m_CurrentPathMode = type;
    if (name == "..") {
        std::string cut = path;
        // Cuts the last component. Paths joined at the root start with two slashes, so "//A/B"
        // becomes "//A" and "//A" becomes "/". At "/" itself nothing is cut, so going up from the
        // root stays there.
        const size_t slash = cut.size() > 1 ? cut.find_last_of('/') : std::string::npos;
        if (slash != std::string::npos && slash >= 1) cut.resize(slash);
        if (cut.empty()) cut = "/";
        SetCurrentPath(cut.c_str());
    } else if (type == FSB_TYPE_DIR) {
        SetCurrentPath(joined.c_str());
    } else if (path == c_bank_virtual_path) {
        PxLogPrint("Access BANK %s ", name.c_str());
        // Row 0 is "..", so row 4 is bank 3. Stored before the bank is listed, for SelectFile to
        // send later.
        NowSelectedBankNo = r - 1;
        PxLogPrint("TEST_PRE %d %s ", int(NowSelectedBankNo), name.c_str());
        SetCurrentVirtualPath(joined.c_str(), name.c_str());
    } else {
        SetCurrentPath(joined.c_str());
    }
}

// ---- [viewer browser] --------------------------------------------------------

void ViewerFileSelectBox::Refresh()
{
    PxLogPrint("Path001 %s", GetCurrentPath());
    FileSelectBox::Refresh();
    PxLogPrint("Path002 %s", GetCurrentPath());
    // The way into the banks exists only at the root, after the real entries. Its row is virtual,
    // so a click on it switches the mode.
    if (std::strcmp(GetCurrentPath(), "/") == 0) AddLast(FSB_TYPE_VIRTUAL, "<BANK>");
}

// Reports a choice to the object window as a run of messages whose order counts: the model type
// comes first because the receiver clears the old model on it, the values follow, and VORT_END
// comes last because the receiver rebuilds on it.
void ViewerFileSelectBox::SelectFile(int type, char* path, char* name)
{
    const int from = VIEWER_MESSAGE_FROM_BROWSER;
    const bool models = std::strcmp(m_FilterSuffix, ".hqo") == 0;
    // Only meaningful inside a bank, where row 0 is "..".
    const int element = GetSelectNo() - 1;
    auto motion = [&](int arg, int typeCode, int bankCode, int elementCode, int pathCode, int nameCode, bool bank) {
        // Both motion slots are tried for each choice, and this lets through just the one whose
        // row was clicked in the object window.
        if (m_Args[0] != arg) return;
        SendMessage(from, typeCode, bank ? 1 : 0);
        if (bank) {
            SendMessage(from, bankCode, NowSelectedBankNo);
            PxLogPrint("Motion %d %d ", int(NowSelectedBankNo), int(m_SkipCnk));
            // Motions are addressed by their position among all chunks of the list: with two other
            // chunks first, the second motion is 2 + 1 = 3. The model branch sends its element
            // number without this addition.
            SendMessage(from, elementCode, m_SkipCnk + element);
            // A null path tells the object that this motion has no file.
            SendMessageText(from, pathCode, nullptr);
        } else {
            SendMessageText(from, pathCode, path);
        }
        SendMessageText(from, nameCode, name);
    };
    if (type == FSB_TYPE_ELEMENT) {
        if (models) {
            PxLogPrint("ViewerFileSelectBox %d MdlNo %d Virtual Element %s ", int(NowSelectedBankNo), element, name);
            PxLogPrint("Model Start");
            SendMessage(from, VORT_MODEL_TYPE, 1);
            SendMessage(from, VORT_MODEL_BANK_NO, NowSelectedBankNo);
            SendMessage(from, VORT_MODEL_BANK_ELEMENTNO, element);
            SendMessageText(from, VORT_MODEL, nullptr);
            SendMessageText(from, VORT_NAME_MODEL, name);
            // A new model starts without motions, so both slots go back to the file type with no
            // path.
            SendMessage(from, VORT_MOTION0_TYPE, 0);
            SendMessage(from, VORT_MOTION1_TYPE, 0);
            SendMessageText(from, VORT_MOTION0, nullptr);
            SendMessageText(from, VORT_MOTION1, nullptr);
            SendMessageText(from, VORT_TEXTUREDIR, nullptr);
        } else {
            PxLogPrint("Motion Start");
            motion(1, VORT_MOTION0_TYPE, VORT_MOTION0_BANK_NO, VORT_MOTION0_BANK_ELEMENTNO, VORT_MOTION0,
                   VORT_NAME_MOTION0, true);
            motion(2, VORT_MOTION1_TYPE, VORT_MOTION1_BANK_NO, VORT_MOTION1_BANK_ELEMENTNO, VORT_MOTION1,
                   VORT_NAME_MOTION1, true);
        }
        SendMessage(from, VORT_END, 0);
        return;
    }
    if (models) {
        SendMessage(from, VORT_MODEL_TYPE, 0);
        SendMessageText(from, VORT_MODEL, path);
        SendMessageText(from, VORT_NAME_MODEL, name);
        SendMessage(from, VORT_MOTION0_TYPE, 0);
        SendMessage(from, VORT_MOTION1_TYPE, 0);
        SendMessageText(from, VORT_MOTION0, nullptr);
        SendMessageText(from, VORT_MOTION1, nullptr);
        // For a model from a file the folder being shown is given as the texture directory; a bank
        // model gets null.
        SendMessageText(from, VORT_TEXTUREDIR, GetCurrentPath());
    } else {
        // The zeros stand in for bank codes, which the lambda does not send when its last argument
        // is false.
        motion(1, VORT_MOTION0_TYPE, 0, 0, VORT_MOTION0, VORT_NAME_MOTION0, false);
        motion(2, VORT_MOTION1_TYPE, 0, 0, VORT_MOTION1, VORT_NAME_MOTION1, false);
    }
    SendMessage(from, VORT_END, 0);
    PxLogPrint("SelectFile %s", path);
}
