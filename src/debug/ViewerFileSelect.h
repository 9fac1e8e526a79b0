// The model viewer's file and bank browser: a list box over the files under
// the viewer's data directory ("viewer" in the data tree) and a virtual
// directory "<BANK>" listing the data banks and, inside one, its model or
// motion elements. A choice goes to the message target as a series of
// resource codes. The sprite viewer lists its files through the same drive
// (c_viewer_drive), in listing order rather than sorted.
// Sections: [resource codes] [helpers] [browser]
#pragma once
#include "ListBox.h"
#include "PxTypes.h"

// ---- [resource codes] --------------------------------------------------------
// What a message sets in a viewer object; the value is an int for the
// numeric codes and a text (SendMessageText) for the others.
#define VIEWER_OBJECT_RESOURCE_TYPES(X)                                                                   \
    X(VORT_MODEL) X(VORT_MOTION0) X(VORT_MOTION1) X(VORT_TEXTUREDIR) X(VORT_ERRORTEXTURE)                 \
    X(VORT_NAME_MODEL) X(VORT_NAME_MOTION0) X(VORT_NAME_MOTION1) X(VORT_MODEL_TYPE) X(VORT_MODEL_BANK_NO) \
    X(VORT_MODEL_BANK_ELEMENTNO) X(VORT_MOTION0_TYPE) X(VORT_MOTION0_BANK_NO)                             \
    X(VORT_MOTION0_BANK_ELEMENTNO) X(VORT_MOTION1_TYPE) X(VORT_MOTION1_BANK_NO)                           \
    X(VORT_MOTION1_BANK_ELEMENTNO) X(VORT_END)
#define VORT_ENUM(name) name,
enum ViewerObjectResourceType : int { VIEWER_OBJECT_RESOURCE_TYPES(VORT_ENUM) VORT_NUM };
#undef VORT_ENUM
extern const char* const ViewerObjectResourceStr[VORT_NUM];

// The sender number the browser's messages carry.
constexpr int VIEWER_MESSAGE_FROM_BROWSER = 0x5645;

// Row types of the browser's list.
constexpr PxSint32 FSB_TYPE_DIR = 68;           // 'D'
constexpr PxSint32 FSB_TYPE_FILE = 70;          // 'F'
constexpr PxSint32 FSB_TYPE_VIRTUAL = 86;       // 'V': "<BANK>", a bank, ".." in bank views
constexpr PxSint32 FSB_TYPE_ELEMENT = 0x5645;   // an element of a bank

// ---- [helpers] ---------------------------------------------------------------
constexpr int FSB_PATH_SIZE = 256;   // paths and the texts made from them are cut to fit
inline constexpr const char* c_viewer_drive = "SYS+";   // the data tree of the program's own directory
inline constexpr const char* c_viewer_root = "viewer";
inline constexpr const char* c_bank_root = "bank";
inline constexpr const char* c_bank_virtual_path = "//<BANK>";

// The entries of the directory root + "/" + path (through the drive), names
// and type bytes (68 directory, 70 other) in strcmp order, "." and ".."
// included; -1 when it cannot be opened or the path leaves the root.
// names[i] and the arrays are new[]'d: free with FreeFileList.
int GetFileList(const char* path, const char* root, char**& names, char*& types);
void FreeFileList(int count, char** names, char* types);
// The elements of root + "/" + bank + ".bnk" whose chunk tag is tag:
// "Model<k>.hqo" for DMDL, "Motion<k>.hqm" for DMOT, types 0x5645; *skip the
// index within its list of the first one (-1 none). 0 when the bank cannot be
// read or is not a chunk array.
int GetNameDataInBank(const char* root, const char* bank, PxUint32 tag, char**& names, char*& types, int* skip);
// The suffix occurs in the name and its first occurrence ends the name.
bool CheckSuffix(const char* name, const char* suffix);
int stringcompare(const void* a, const void* b);
int stringcompareref(const void* a, const void* b);
extern char** _RefStringArray;
extern PxSint32 NowSelectedBankNo;

// ---- [browser] ---------------------------------------------------------------
class FileSelectBox : public ListBoxWidget {
public:
    explicit FileSelectBox(const WINDOWDEF& def);
    ~FileSelectBox() override;
    void Draw(unsigned int active) override;
    void ClickLeft(int x, int y) override;

    virtual void Refresh();
    virtual void SelectFile(int, char*, char*) {}

    void SetFilterSuffix(const char* suffix);   // at most 15 characters
    // A path with a ".." component or a backslash is refused (kept as it was).
    void SetCurrentPath(const char* path);
    void SetCurrentVirtualPath(const char* path, const char* bank);
    const char* GetCurrentPath() const { return m_CurrentPath ? m_CurrentPath : ""; }
    const char* GetFilterSuffix() const { return m_FilterSuffix; }

    char*    m_CurrentPath = nullptr;
    char     m_FilterSuffix[16] = ".hqo";
    PxSint32 m_SkipCnk = 0;

protected:
    // Rows from candidates: directories and virtual rows but "."; files that
    // match the filter.
    void SetRows(int count, char* const* names, const char* types);
};

class ViewerFileSelectBox : public FileSelectBox {
public:
    explicit ViewerFileSelectBox(const WINDOWDEF& def) : FileSelectBox(def) {}
    void Refresh() override;
    void SelectFile(int type, char* path, char* name) override;
    void SetSelectArg(PxSint32 a, PxSint32 b, PxSint32 c) { m_Args[0] = a, m_Args[1] = b, m_Args[2] = c; }

    PxSint32 m_Args[3] = {-1, -1, -1};   // 0: what is chosen (0 model, 1 motion 0, 2 motion 1)
};
