// The sprite viewer mode, its file menu and its sprite instances.
// Sections: [commands] [viewer] [file menu] [instance] [mode]
#include "SpriteViewer.h"

#include "CreditMgr.h"
#include "DebugMenuFacade.h"
#include "DvPrimitive.h"
#include "DvSystem.h"
#include "DvTexture.h"
#include "ModeCtrl.h"
#include "PxError.h"
#include "PxFile.h"
#include "PxFileServer.h"
#include "PxHeap.h"
#include "PxMath.h"
#include "PxMatrix.h"
#include "Resolution.h"
#include "SysRenderPass.h"
#include "ViewerFileSelect.h"
#include "ZtPrint.h"
#include "zt_harw/ZtScalar.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Browses a directory tree in the debug menu, collects one crop table, one scene and one texture
// file, and plays them as sprite instances. Menu rows call back with an object pointer and a
// packed number, which Event splits into a command and a list index. The file menu reports choices
// to CSpriteViewer, which makes a CSpriteViewerPlayer for each play request. An instance polls its
// three file reads in Pre, builds its objects once, and from then on Main copies the menu values
// into the player and Draw shows it. The menu holds pointers to these objects and their fields, so
// the rows must be deleted when the objects go.
constexpr const char* kSelectMenu = "Select File";
constexpr const char* kControlMenu = "Control";
constexpr const char* kSpritesMenu = "Sprites";
// The browser starts here and cannot leave it upwards: its only '/' is the first character, which
// Event does not cut.
constexpr const char* kTopDir = "/viewer";
constexpr const char* kNone = "NONE";
// Instances read through this drive, while directories are listed through c_viewer_drive. Both
// must reach the same tree, or a listed path will not open.
constexpr const char* kSpriteDrive = "FSYS+";
constexpr int kSpritePass = 32;   // the sprite layer
constexpr int kLinePass = 5;      // the game scene's pass
constexpr int kLayoutW = 1024, kLayoutH = 768;   // the display the viewer is laid out for

// Half-width katakana, as the rows are stored.
constexpr const char* kHintChoose =
    "* \xef\xbe\x96\xef\xbe\x90\xef\xbd\xba\xef\xbe\x90\xef\xbe\x80\xef\xbd\xb2 CSC, CSA, DDM \xef\xbe\x89 "
    "\xef\xbd\xb8\xef\xbe\x90\xef\xbd\xb1\xef\xbe\x9c\xef\xbd\xbe\xef\xbd\xa6 \xef\xbd\xbe\xef\xbe\x9d\xef\xbe\x80"
    "\xef\xbd\xb8 \xef\xbd\xbc\xef\xbe\x83\xef\xbd\xb8\xef\xbe\x80\xef\xbe\x9e\xef\xbd\xbb\xef\xbd\xb2\xef\xbd\xa1";
constexpr const char* kHintPlay =
    "* \xef\xbd\xbe\xef\xbe\x9d\xef\xbe\x80\xef\xbd\xb8\xef\xbd\xbc\xef\xbe\x80\xef\xbe\x83\xef\xbe\x9e\xef\xbd\xb0"
    "\xef\xbe\x80\xef\xbd\xa6 \xef\xbe\x96\xef\xbe\x90\xef\xbd\xba\xef\xbe\x91\xef\xbe\x86\xef\xbe\x8a\xef\xbd\xa4 "
    "\xef\xbe\x92\xef\xbe\x86\xef\xbd\xad\xef\xbd\xb0\xef\xbd\xb6\xef\xbe\x97 [Select File] - [Play selected file] "
    "\xef\xbd\xa6 \xef\xbd\xbe\xef\xbe\x9d\xef\xbe\x80\xef\xbd\xb8 \xef\xbd\xbc\xef\xbe\x83\xef\xbd\xb8\xef\xbe\x80"
    "\xef\xbe\x9e\xef\xbd\xbb\xef\xbd\xb2\xef\xbd\xa1";

bool EndsWith(const char* s, const char* suffix)
{
    // The length test comes first, as a shorter s would put s + n - m before its start. For
    // "a.csc" and ".csc" the comparison starts at index 5 - 4 = 1. Case counts.
    const size_t n = std::strlen(s), m = std::strlen(suffix);
    return n >= m && std::strcmp(s + n - m, suffix) == 0;
}

bool IsSpriteFile(const char* name)
{
    // These suffixes match the ones OnSelectFile sorts into its three slots. One added only here
    // would give a row that selects nothing.
    for (const char* suffix : {".csc", ".csa", ".hvm", ".hvr", ".ddm"})
        if (EndsWith(name, suffix)) return true;
    return false;
}

// A copy with every '/' made ':', so the text stays one level of a menu path.
void Flatten(char* dst, size_t room, const char* src)
{
    std::snprintf(dst, room, "%s", src);
    for (char* p = dst; *p; ++p)
        if (*p == '/') *p = ':';
}

// Cuts a long text to fit and always terminates it. dst must have the full entry size and must not
// overlap src.
void CopyEntry(char* dst, const char* src) { std::snprintf(dst, SPRITEVIEWER_ENTRY_SIZE, "%s", src); }

// The host directory of a tree path ("/viewer/sprite") through the program's tree drive.
std::string HostDir(const char* dir)
{
    // "/viewer/sprite" becomes "viewer/sprite/": the leading slashes go, and the closing one lets
    // GetFileList append a file name directly. An empty result tells the caller that there is no
    // such directory.
    std::string rel = dir;
    while (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
    rel += "/";
    char* host = nullptr;
    if (PxFileServerCreateDirectName(&host, c_viewer_drive, rel.c_str()) < 0 || !host) return {};
    std::string s = host;
    PxHeapFree(host);
    return s;
}

}  // namespace

// ---- [commands] --------------------------------------------------------------

void SpriteViewerEventFunc(void* data, int no)
{
    // The command is in the high 16 bits and the list index in the low 16: 0x00010003 gives type
    // 1, index 3. The shift binds tighter than the mask.
    if (data) static_cast<CSpriteViewerFileMenu*>(data)->Event(no >> 16 & 0xFFFF, no & 0xFFFF);
}

void SpriteViewerPlayerEventFunc(void* data, int no)
{
    if (data) static_cast<CSpriteViewerPlayer*>(data)->Event(no >> 16 & 0xFFFF, no & 0xFFFF);
}

// For rows that only show text, such as the file names of an instance.
void SpriteViewerEmptyFunc(void*) {}

// ---- [viewer] ----------------------------------------------------------------

CSpriteViewer::CSpriteViewer(VlTask* parent) : VlTask(parent) { Init(); }

CSpriteViewer::~CSpriteViewer() { Exit(); }

// The fields get their values before their addresses go to the menu. The credit display turned off
// here comes back in Exit.
void CSpriteViewer::Init()
{
    CreditMgr_SetDisp(0);
    SetText(m_CSCName, kNone);
    SetText(m_CSAName, kNone);
    SetText(m_HVMName, kNone);
    m_bSleep = 0;
    m_bShowInfo = 1;
    m_bWideMode = 0;
    m_fBackColorR = m_fBackColorG = m_fBackColorB = 0.0f;
    // Its constructor already lists the top directory and adds the first rows of both menus.
    m_pFileMenu = new CSpriteViewerFileMenu(this);
    DebugMenuAddToggle(kControlMenu, "Sleep all sprites", &m_bSleep);
    DebugMenuAddToggle(kControlMenu, "Show information", &m_bShowInfo);
    DebugMenuAddToggle(kControlMenu, "Wide Mode", &m_bWideMode);
    DebugMenuAddAdjustB("Control|BackColor", "R", &m_fBackColorR, 0.01f, 0.0f, 1.0f, "%4.2f");
    DebugMenuAddAdjustB("Control|BackColor", "G", &m_fBackColorG, 0.01f, 0.0f, 1.0f, "%4.2f");
    DebugMenuAddAdjustB("Control|BackColor", "B", &m_fBackColorB, 0.01f, 0.0f, 1.0f, "%4.2f");
}

void CSpriteViewer::Exit()
{
    DvSystemSetBackColorRGBA(DvColorReal{0.0f, 0.0f, 0.0f, 0.1f});
    CreditMgr_SetDisp(1);
    // The file menu's Exit deletes the whole Control group, and with it the rows added in Init
    // that point at this object's fields.
    delete m_pFileMenu;
    m_pFileMenu = nullptr;
}

// Set again on each call, so a colour adjusted in the menu shows without any further step.
void CSpriteViewer::Main() { DvSystemSetBackColor(DvColorReal{m_fBackColorR, m_fBackColorG, m_fBackColorB, 1.0f}); }

void CSpriteViewer::Draw()
{
    // Comes before the test of m_bShowInfo, so a pending menu deletion is carried out even while
    // the information is hidden.
    if (m_pFileMenu) m_pFileMenu->Main();
    if (!m_bShowInfo) return;
    // The rows are laid out at the foot of a 1024 x 768 display; on another
    // one they keep their distance from its foot.
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    // At a height of 768 foot is 0 and the first row is at 688; at 1080 foot is 312 and the row is
    // at 1000. Both are 80 above the foot.
    const int foot = int(h) - kLayoutH;
    ZtPrint(24, foot + 688, "CSC: %s", m_CSCName);
    ZtPrint(24, foot + 704, "CSA: %s", m_CSAName);
    ZtPrint(24, foot + 720, "DDM: %s", m_HVMName);
    // One empty slot is enough to keep the hint for choosing files; OnRequestPlay makes the same
    // test.
    const bool missing = !std::strcmp(m_CSCName, kNone) || !std::strcmp(m_CSAName, kNone) || !std::strcmp(m_HVMName, kNone);
    ZtPrint(24, foot + 736, "%s", missing ? kHintChoose : kHintPlay);
}

void CSpriteViewer::DrawOut()
{
    // If the pass or the primitive cannot be started, nothing is drawn and DvPrimitiveEnd is not
    // called. Otherwise one line from (-1, -2) to (-2, -2) in colour 0 is submitted.
    if (!SysRenderPass_SetEnv(kLinePass) || !DvPrimitiveBegin()) return;
    ZtPolygonVertex line[2] = {};
    line[0].x = -1, line[0].y = -2, line[0].z = -1;
    line[1].x = -2, line[1].y = -2, line[1].z = -1;
    line[0].col = line[1].col = 0;
    DvPrimitiveSetType(ZT_PRIM_TYPE_LINE_2D, false);
    DvPrimitiveSetPolygonVertex(line, 2, 2, &PX_UNIT_MATRIX);
    DvPrimitiveEnd();
}

void CSpriteViewer::SetText(char* dst, const char* text) { std::snprintf(dst, SPRITEVIEWER_NAME_SIZE, "%s", text); }

// The suffix picks the slot and a new choice replaces the old one there. Running instances are not
// affected, as they hold their own copies of the names.
void CSpriteViewer::OnSelectFile(const char* path)
{
    if (EndsWith(path, ".csc")) SetText(m_CSCName, path);
    else if (EndsWith(path, ".csa")) SetText(m_CSAName, path);
    else if (EndsWith(path, ".hvm") || EndsWith(path, ".hvr") || EndsWith(path, ".ddm")) SetText(m_HVMName, path);
}

// Does nothing until all three slots are filled. Each further request adds another instance, even
// of the same files. The pointer is not kept: the instance is a child task, ended by its own Close
// row or by KillChild.
void CSpriteViewer::OnRequestPlay()
{
    if (!std::strcmp(m_CSCName, kNone) || !std::strcmp(m_CSAName, kNone) || !std::strcmp(m_HVMName, kNone)) return;
    new CSpriteViewerPlayer(this, m_CSAName, m_CSCName, m_HVMName, this);
}

void CSpriteViewer::OnRequestClear() { KillChild(); }

// ---- [file menu] -------------------------------------------------------------

CSpriteViewerFileMenu::CSpriteViewerFileMenu(CSpriteViewer* parent) : m_pParent(parent) { Init(); }

CSpriteViewerFileMenu::~CSpriteViewerFileMenu() { Exit(); }

void CSpriteViewerFileMenu::Init()
{
    DeleteMenuReq[0] = '\0';
    m_Group[0] = '\0';
    // Both arrays are indexed together, so entry i has its name in one and its type in the other.
    // RemakeFileList below fills them and needs them allocated.
    FileList = new char[SPRITEVIEWER_FILE_MAX][SPRITEVIEWER_ENTRY_SIZE];
    FileType = new char[SPRITEVIEWER_FILE_MAX];
    for (int i = 0; i < SPRITEVIEWER_FILE_MAX; ++i) CopyEntry(FileList[i], kNone), FileType[i] = ' ';
    FileListCount = 0;
    DebugMenuAddCommand1Int(kSelectMenu, "Play selected file", SpriteViewerEventFunc, this,
                            SpriteViewerCommand(SPRITEVIEWER_EVENT_PLAY, 0));
    DebugMenuAddCommand1Int(kControlMenu, "Close all sprites", SpriteViewerEventFunc, this,
                            SpriteViewerCommand(SPRITEVIEWER_EVENT_CLOSE, 0));
    CopyEntry(CurrentDir, kTopDir);
    RemakeFileList(CurrentDir);
}

void CSpriteViewerFileMenu::Exit()
{
    delete[] FileList;
    delete[] FileType;
    FileList = nullptr;
    FileType = nullptr;
    // With the count at 0 Event finds no valid entry, so it does not touch the freed lists.
    FileListCount = 0;
    // Deletes the two groups whole, with every row below them, including those of the current
    // directory.
    DebugMenuDelete(kSelectMenu, nullptr);
    DebugMenuDelete(kControlMenu, nullptr);
}

// Starts by clearing the list, so a directory that cannot be opened leaves it empty and not with
// the old names.
void CSpriteViewerFileMenu::GetFileList(const char* dir)
{
    for (int i = 0; i < SPRITEVIEWER_FILE_MAX; ++i) CopyEntry(FileList[i], kNone), FileType[i] = ' ';
    FileListCount = 0;
    const std::string host = HostDir(dir);
    DIR* d = host.empty() ? nullptr : opendir(host.c_str());
    if (!d) return;
    while (const dirent* e = readdir(d)) {
        // Further entries are left out once the arrays are full.
        if (FileListCount >= unsigned(SPRITEVIEWER_FILE_MAX)) break;
        // An inode of 0 marks an unused directory slot.
        if (e->d_ino == 0) continue;
        const std::string full = host + e->d_name;
        struct stat st {};
        // stat follows links, so a link to a directory can be entered like one. An entry whose
        // stat fails counts as a file.
        const bool isDir = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        CopyEntry(FileList[FileListCount], e->d_name);
        FileType[FileListCount] = isDir ? 'D' : 'F';
        PxLogPrint("%s\t%d", full.c_str(), int(isDir));
        ++FileListCount;
    }
    closedir(d);
}

// Each row carries the position of its name in FileList, not its row number. With ".", "..",
// "a.txt" and "b.csc" listed in that order, the rows are "../" with 1 and "b.csc" with 3. FileList
// must therefore stay as it is for as long as these rows can be chosen.
void CSpriteViewerFileMenu::RemakeFileList(const char* dir)
{
    GetFileList(dir);
    char flat[SPRITEVIEWER_ENTRY_SIZE];
    Flatten(flat, sizeof flat, dir);
    // The group is named after its directory, "/viewer/sprite" giving "Select
    // File|File[:viewer:sprite]". That keeps it apart from the previous directory's group, which
    // still exists at this point.
    std::snprintf(m_Group, sizeof m_Group, "%s|File[%s]", kSelectMenu, flat);
    for (unsigned i = 0; i < FileListCount; ++i) {
        const char* name = FileList[i];
        if (!std::strcmp(name, ".")) continue;
        if (FileType[i] == 'D' || !std::strcmp(name, "..")) {
            // One byte longer than an entry, to hold the added slash.
            char row[SPRITEVIEWER_ENTRY_SIZE + 1];
            std::snprintf(row, sizeof row, "%s/", name);
            DebugMenuAddCommand1Int(m_Group, row, SpriteViewerEventFunc, this, SpriteViewerCommand(SPRITEVIEWER_EVENT_DIR, int(i)));
        } else if (IsSpriteFile(name)) {
            DebugMenuAddCommand1Int(m_Group, name, SpriteViewerEventFunc, this, SpriteViewerCommand(SPRITEVIEWER_EVENT_SELECT, int(i)));
        }
    }
    DebugMenuSetSelected(m_Group, nullptr);
}

void CSpriteViewerFileMenu::Event(int type, int index)
{
    // Only the directory and select commands use the index; play and close are sent with 0 and
    // ignore it.
    const bool entry = index >= 0 && unsigned(index) < FileListCount;
    switch (type) {
    case SPRITEVIEWER_EVENT_DIR: {
        if (!entry) return;
        // Kept because the old path names the menu group that has to go once CurrentDir has
        // changed.
        const std::string old = CurrentDir;
        if (!std::strcmp(FileList[index], "..")) {
            // Never above the top directory: the cut is never at the first character.
            char* cut = std::strrchr(CurrentDir, '/');
            if (cut && cut != CurrentDir) *cut = '\0';
            // At "/viewer" nothing was cut. Going on would rebuild the group under the same name
            // and then have it deleted by the request below.
            if (old == CurrentDir) return;
        } else {
            char next[SPRITEVIEWER_ENTRY_SIZE];
            // Joined in a separate buffer, as CurrentDir is one of the sources. A result of the
            // buffer's size or more means the path was cut; CurrentDir and the menu then stay as
            // they were.
            const int n = std::snprintf(next, sizeof next, "%s/%s", CurrentDir, FileList[index]);
            if (n < 0 || size_t(n) >= sizeof next) {
                PxErrorPrint("SpriteViewer: the path %s/%s is too long", CurrentDir, FileList[index]);
                return;
            }
            CopyEntry(CurrentDir, next);
        }
        char flat[SPRITEVIEWER_ENTRY_SIZE];
        Flatten(flat, sizeof flat, old.c_str());
        // The row being run belongs to this old group, so the group is only noted here. Main
        // deletes it later, from the viewer's Draw, outside the menu command.
        std::snprintf(DeleteMenuReq, sizeof DeleteMenuReq, "%s|File[%s]", kSelectMenu, flat);
        RemakeFileList(CurrentDir);
        break;
    }
    case SPRITEVIEWER_EVENT_SELECT:
        // Hands over the full tree path, such as "/viewer/sprite/a.csc", which is also what the
        // instance opens.
        if (entry && m_pParent) m_pParent->OnSelectFile((std::string(CurrentDir) + "/" + FileList[index]).c_str());
        break;
    case SPRITEVIEWER_EVENT_PLAY:
        if (m_pParent) m_pParent->OnRequestPlay();
        break;
    case SPRITEVIEWER_EVENT_CLOSE:
        if (m_pParent) m_pParent->OnRequestClear();
        break;
    default:
        break;
    }
}

void CSpriteViewerFileMenu::Main()
{
    if (!DeleteMenuReq[0]) return;
    PxLogPrint("Delete=%s", DeleteMenuReq);
    DebugMenuDelete(DeleteMenuReq, nullptr);
    // Emptied so that the deletion runs once per request.
    DeleteMenuReq[0] = '\0';
}

// ---- [instance] --------------------------------------------------------------

int CSpriteViewerPlayer::m_iNextId = 0;
// Counts the living instances. Ids keep rising while one of them is left: after 0, 1 and 2,
// closing 1 still makes the next one 3. When the count reaches 0 numbering starts again.
int CSpriteViewerPlayer::m_iActiveCnt = 0;

CSpriteViewerPlayer::CSpriteViewerPlayer(VlTask* parent, const char* csa, const char* csc, const char* hvm,
                                         CSpriteViewer* viewer)
    : VlTask(parent), m_pMainPlayer(viewer)
{
    CSpriteViewer::SetText(m_CSAName, csa);
    CSpriteViewer::SetText(m_CSCName, csc);
    CSpriteViewer::SetText(m_HVMName, hvm);
    // An empty group means that no menu has been added yet. Exit relies on this when an instance
    // ends while still loading.
    m_MenuName[0] = m_Group[0] = '\0';
    Init();
}

CSpriteViewerPlayer::~CSpriteViewerPlayer() { Exit(); }

void CSpriteViewerPlayer::Init()
{
    m_iId = m_iNextId;
    ++m_iNextId;
    ++m_iActiveCnt;
    m_pFileCSC = new PxFile(kSpriteDrive, m_CSCName);
    m_pFileCSA = new PxFile(kSpriteDrive, m_CSAName);
    m_pFileHVM = new PxFile(kSpriteDrive, m_HVMName);
    // Starts the three reads without waiting for them. A file already in error is not read; Pre
    // finds the error and reports it.
    for (PxFile* f : {m_pFileCSC, m_pFileCSA, m_pFileHVM})
        if (!f->CheckError()) f->ReadHeap(nullptr, 0, 0);
    m_Flag = 1;
}

void CSpriteViewerPlayer::Exit()
{
    --m_iActiveCnt;
    // The last instance removes the whole Sprites menu and resets the numbering; an earlier one
    // removes only its own group.
    if (m_iActiveCnt <= 0) {
        m_iActiveCnt = 0;
        DebugMenuDelete(kSpritesMenu, nullptr);
        m_iNextId = 0;
    } else if (m_Group[0]) {
        DebugMenuDelete(m_Group, nullptr);
    }
    // The player lets go of the scene and the crops before they go; the file
    // images go after them, as the scene and the crops are read from them.
    m_Player.SetPtScene(nullptr);
    m_Player.SetPtTextures(nullptr);
    delete m_pScene;
    delete m_pTextures;
    m_pScene = nullptr;
    m_pTextures = nullptr;
    // Released after the crop table, which was given this texture in Build, and through its own
    // Destroy instead of delete.
    if (m_pTexture) m_pTexture->Destroy();
    m_pTexture = nullptr;
    delete m_pFileCSC;
    delete m_pFileCSA;
    delete m_pFileHVM;
    m_pFileCSC = m_pFileCSA = m_pFileHVM = nullptr;
}

void CSpriteViewerPlayer::Pre()
{
    // Counts in every state, also while loading; Main takes the pulse of Mark from it.
    ++m_iCounter;
    if (m_State != kLoading) return;
    PxFile* files[3] = {m_pFileCSC, m_pFileCSA, m_pFileHVM};
    bool error = false, busy = false;
    for (PxFile* f : files) {
        // A file that is no longer busy but has no buffer counts as failed, even if it reports no
        // error.
        error = error || f->CheckError() || (!f->CheckBusy() && !f->GetBuffer());
        busy = busy || f->CheckBusy();
    }
    // Tested before busy, so one failed file ends the loading even while the others are still
    // being read. The instance then stays in kError with a menu to close it, and Main and Draw
    // skip it.
    if (error) {
        std::snprintf(m_Group, sizeof m_Group, "%s|Sprite:%4d", kSpritesMenu, m_iId + 1);
        DebugMenuAddCommand(m_Group, "An error occurred", SpriteViewerEmptyFunc, this);
        DebugMenuAddCommand1Int(m_Group, "Close", SpriteViewerPlayerEventFunc, this,
                                SpriteViewerCommand(SPRITEVIEWER_EVENT_CLOSE, 0));
        std::snprintf(m_MenuName, sizeof m_MenuName, "%s", m_Group);
        PxErrorPrint("SpriteViewer: cannot read %s, %s or %s", m_CSCName, m_CSAName, m_HVMName);
        m_State = kError;
        return;
    }
    // Tried again on the next call, until all three files are in.
    if (busy) return;
    Build();
    AddMenus();
    // Set last, as Main and Draw take this state to mean that the objects exist.
    m_State = kReady;
}

// Needs all three buffers loaded, which Pre has checked. The objects are read from those buffers,
// so the files stay open until Exit.
void CSpriteViewerPlayer::Build()
{
    // Both objects are made even if their data turns out bad, because AddMenus asks the scene for
    // its banks in either case.
    m_pTextures = new CPtTextureCrops();
    m_pScene = new Pictrel::CScene();
    // A table or scene that does not load stays empty and is not handed to
    // the player: the instance then plays nothing.
    const bool crops = m_pTextures->LoadFromPointer(m_pFileCSC->GetBuffer(), m_pFileCSC->GetSizeByte());
    const bool scene = m_pScene->LoadFromPointer(m_pFileCSA->GetBuffer(), m_pFileCSA->GetSizeByte());
    if (!crops) PxErrorPrint("SpriteViewer: %s is not a crop table", m_CSCName);
    if (!scene) PxErrorPrint("SpriteViewer: %s is not a scene", m_CSAName);
    m_pTexture = new DvTexture(m_pFileHVM->GetBuffer(), m_pFileHVM->GetSizeByte());
    m_pTextures->SetTexture(m_pTexture);
    // Main tests GetScene before it chooses a bank or advances, so an instance that returns here
    // still has a working menu.
    if (!crops || !scene) return;
    m_Player.SetPtTextures(m_pTextures);
    m_Player.SetPtScene(m_pScene);
    m_Player.InitializeScene();
    m_Player.SetLoop(PX_TRUE);
    m_Player.SetSpeed(1.0f);
}

// The group is numbered after the instance's own id (1 for the first since
// the last reset), so instances that load at the same time keep groups of
// their own.
void CSpriteViewerPlayer::AddMenus()
{
    std::snprintf(m_Group, sizeof m_Group, "%s|Sprite:%4d", kSpritesMenu, m_iId + 1);
    std::snprintf(m_MenuName, sizeof m_MenuName, "%s", m_Group);
    char sub[160], row[SPRITEVIEWER_NAME_SIZE + 16];
    std::snprintf(sub, sizeof sub, "%s|Info", m_Group);
    std::snprintf(row, sizeof row, "CSC File: %s", m_CSCName);
    DebugMenuAddCommand(sub, row, SpriteViewerEmptyFunc, this);
    std::snprintf(row, sizeof row, "CSA File: %s", m_CSAName);
    DebugMenuAddCommand(sub, row, SpriteViewerEmptyFunc, this);
    std::snprintf(row, sizeof row, "DDM File: %s", m_HVMName);
    DebugMenuAddCommand(sub, row, SpriteViewerEmptyFunc, this);

    std::snprintf(sub, sizeof sub, "%s|Priority", m_Group);
    static const struct {
        const char* name;
        int         value;
    } kPriorities[] = {{"Highest", 2000}, {"Higher", 3000}, {"High", 4000}, {"Default", 5000},
                       {"Low", 6000},     {"Lower", 7000},  {"Lowest", 8000}};
    // A smaller number stands for a higher priority. Main passes the chosen value to the player.
    for (const auto& p : kPriorities) DebugMenuAddSet(sub, p.name, &m_Priority, p.value);

    std::snprintf(sub, sizeof sub, "%s|Color", m_Group);
    // The menu is given the addresses of the fields and changes them in place; nothing reaches the
    // player before Main copies it.
    DebugMenuAddAdjustB(sub, "R", &m_fColorR, 0.01f, 0.0f, 1.0f, "%4.2f");
    DebugMenuAddAdjustB(sub, "G", &m_fColorG, 0.01f, 0.0f, 1.0f, "%4.2f");
    DebugMenuAddAdjustB(sub, "B", &m_fColorB, 0.01f, 0.0f, 1.0f, "%4.2f");
    DebugMenuAddAdjustB(sub, "A", &m_fColorA, 0.01f, 0.0f, 1.0f, "%4.2f");

    std::snprintf(sub, sizeof sub, "%s|Translation", m_Group);
    DebugMenuAddAdjust(sub, "Position X", &m_iPosX, -9999, 99999, "%5d");
    DebugMenuAddAdjust(sub, "Position Y", &m_iPosY, -9999, 99999, "%5d");
    DebugMenuAddAdjustB(sub, "Rotate", &m_fRotate, 0.1f, -99999.0f, 99999.0f, "%7.1f");
    DebugMenuAddAdjustB(sub, "Scale X", &m_fScaleX, 0.01f, 0.0f, 999.0f, "%6.2f");
    DebugMenuAddAdjustB(sub, "Scale Y", &m_fScaleY, 0.01f, 0.0f, 999.0f, "%6.2f");

    std::snprintf(sub, sizeof sub, "%s|AnimeBank", m_Group);
    for (int n = 0; n < m_pScene->GetAnimBankCount(); ++n) {
        const Pictrel::CAnimBank* bank = m_pScene->GetAnimBank(n);
        // The row shows the bank's last frame, or 0 where the scene returns no bank.
        std::snprintf(row, sizeof row, "Bank %2d (EndFrame:%5d)", n, bank ? int(bank->GetEndFrame()) : 0);
        DebugMenuAddSet(sub, row, &m_iBank, n);
    }

    // Works both ways: Main takes the frame from this field and writes the advanced one back.
    DebugMenuAddAdjustB(m_Group, "Frame", &m_fFrame, 1.0f, -9999.0f, 99999.0f, "%7.1f");
    DebugMenuAddAdjustB(m_Group, "Speed", &m_fSpeed, 0.01f, -99.0f, 99.0f, "%5.2f");
    DebugMenuAddToggle(m_Group, "Mark", &m_bMark);
    DebugMenuAddToggle(m_Group, "Play", &m_bPlay);
    DebugMenuAddToggle(m_Group, "Loop", &m_bLoop);
    DebugMenuAddToggle(m_Group, "Visible", &m_bVisible);
    DebugMenuAddToggle(m_Group, "Economy", &m_bEconomyMode);
    DebugMenuAddToggle(m_Group, "Calculate", &m_bCalculate);
    DebugMenuAddCommand1Int(m_Group, "Close", SpriteViewerPlayerEventFunc, this,
                            SpriteViewerCommand(SPRITEVIEWER_EVENT_CLOSE, 0));
}

void CSpriteViewerPlayer::Main()
{
    if (m_State != kReady) return;
    m_Player.SetEconomyMode(m_bEconomyMode ? PX_TRUE : PX_FALSE);
    m_Player.SetSpeed(m_fSpeed);
    m_Player.SetLoop(m_bLoop ? PX_TRUE : PX_FALSE);
    // The menu's bank is one of the scene's; an empty scene has none to choose.
    if (m_Player.GetScene() && m_iBank >= 0 && m_iBank < m_pScene->GetAnimBankCount()) m_Player.SetAnimBankNo(m_iBank);
    // The field goes in before the step and comes back after it, so a frame set by hand is where
    // playing continues. With Play off or the viewer asleep there is no step, and the field can be
    // used to move through the scene frame by frame.
    m_Player.SetFrame(m_fFrame);
    if (m_bPlay && !(m_pMainPlayer && m_pMainPlayer->IsSleep()) && m_Player.GetScene()) m_Player.NextFrame(1.0f);
    m_fFrame = m_Player.GetFrame();
    if (m_bMark) {
        // Unsigned, so that the angle wraps round a turn after hours of frames.
        const float pulse = std::fabs(ZtSin(ZtAngle32(PxUint32(m_iCounter) * 1024u)));
        // The pulse runs between 0 and 1 and replaces red, green and blue only; alpha is not set
        // here.
        m_Player.SetColorR(pulse);
        m_Player.SetColorG(pulse);
        m_Player.SetColorB(pulse);
    } else {
        m_Player.SetColor(DvColorReal{m_fColorR, m_fColorG, m_fColorB, m_fColorA});
    }
    m_Player.SetPriority(m_Priority);
    // With Calculate off the frame still advances, but CalcScene is not called for it.
    if (m_bCalculate) m_Player.CalcScene(PX_FALSE);
}

void CSpriteViewerPlayer::Draw()
{
    if (m_State != kReady) return;
    if (!SysRenderPass_SetEnv(kSpritePass)) return;
    // Wide mode stretches the whole instance, its position too, from 1024 x 768 to the screen.
    // The sprite pass maps the sprite space onto the display, so the stretch
    // is to the sprite space: the display's own size would apply that mapping twice.
    PxMatrix m = PX_UNIT_MATRIX;
    if (m_pMainPlayer && m_pMainPlayer->IsWide()) {
        PxUint32 w = 0, h = 0;
        GetSpriteResolution(&w, &h);
        // A sprite space 1280 wide gives 1280 / 1024 = 1.25, so a Position X of 100 lands at 125.
        // The stretch has to be applied before the translation for the position to be included.
        PxMatrixScaleXYZ(m, PxFloat32(w) / PxFloat32(kLayoutW), PxFloat32(h) / PxFloat32(kLayoutH), 1.0f);
    }
    // The order matters: the sprite is scaled and turned about its own origin and then moved.
    // Translating last in this list would scale and turn the position as well.
    PxMatrixTranslateXYZ(m, PxFloat32(m_iPosX), PxFloat32(m_iPosY), 0.0f);
    PxMatrixRotateZ(m, PxDegAng(m_fRotate));
    PxMatrixScaleXYZ(m, m_fScaleX, m_fScaleY, 1.0f);
    if (m_bVisible) m_Player.Draw(&m);
}

void CSpriteViewerPlayer::Event(int type, int)
{
    // Close is the only command an instance knows; the index is ignored.
    if (type == SPRITEVIEWER_EVENT_CLOSE) Kill();
}

// ---- [mode] ------------------------------------------------------------------

VlTask* NewSPRITEVIEWER_MODE()
{
    // The viewer needs the mode controller as its parent task, so without one no viewer is made.
    if (!ModeCtrl) return nullptr;
    return new CSpriteViewer(static_cast<VlTask*>(ModeCtrl));
}
