// The sprite viewer mode ("SPRITEVIEWER_MODE"): a crop table (".csc"), a
// scene (".csa") and a texture (".ddm", ".hvm" or ".hvr") chosen from the
// data tree through the debug menu's "Select File", then played as any
// number of sprite instances, each with its own "Sprites|Sprite:N" menu of
// position, rotation, scale, colour, priority, anim bank, frame and switches.
// Sections: [viewer] [file menu] [instance]
#pragma once
#include "PxTypes.h"
#include "csplayer.h"
#include "task/VlTask.h"

class PxFile;
class DvTexture;
namespace Pictrel {
class CScene;
}

constexpr int SPRITEVIEWER_NAME_SIZE = 2048;
constexpr int SPRITEVIEWER_FILE_MAX = 1000;
constexpr int SPRITEVIEWER_ENTRY_SIZE = 251;

// Menu command values: the event in the upper 16 bits, an entry index in the lower.
enum : int {
    SPRITEVIEWER_EVENT_SELECT = 1,   // the file at the index
    SPRITEVIEWER_EVENT_DIR = 2,      // the directory at the index ("..": up)
    SPRITEVIEWER_EVENT_PLAY = 3,     // an instance of the chosen files
    SPRITEVIEWER_EVENT_CLOSE = 4,    // every instance (file menu) or this one (instance)
};
constexpr int SpriteViewerCommand(int type, int index) { return type << 16 | (index & 0xFFFF); }

void SpriteViewerEventFunc(void* data, int no);         // to the file menu's Event
void SpriteViewerPlayerEventFunc(void* data, int no);   // to the instance's Event
void SpriteViewerEmptyFunc(void* data);                 // backs the rows that only show text

class CSpriteViewer;

// ---- [file menu] -------------------------------------------------------------
class CSpriteViewerFileMenu {
public:
    explicit CSpriteViewerFileMenu(CSpriteViewer* parent);   // Init
    ~CSpriteViewerFileMenu();                                // Exit
    CSpriteViewerFileMenu(const CSpriteViewerFileMenu&) = delete;
    CSpriteViewerFileMenu& operator=(const CSpriteViewerFileMenu&) = delete;

    void Init();
    void Exit();
    void Main();   // the deferred deletion of a left directory's menu group
    void Event(int type, int index);
    // The entries of the tree's directory dir in listing order, at most 1000;
    // none when it does not open.
    void GetFileList(const char* dir);
    // The list, then its menu group "Select File|File[:dir]" with the cursor on it.
    void RemakeFileList(const char* dir);
    const char* GroupName() const { return m_Group; }

    CSpriteViewer* m_pParent;
    char (*FileList)[SPRITEVIEWER_ENTRY_SIZE] = nullptr;
    char*    FileType = nullptr;   // 'D' directory, 'F' file, ' ' none
    unsigned FileListCount = 0;
    char     CurrentDir[SPRITEVIEWER_ENTRY_SIZE];
    char     DeleteMenuReq[SPRITEVIEWER_ENTRY_SIZE + 32];   // a whole group path, as m_Group

private:
    char m_Group[SPRITEVIEWER_ENTRY_SIZE + 32];   // the menu group of CurrentDir
};

// ---- [viewer] ----------------------------------------------------------------
class CSpriteViewer : public VlTask {
public:
    explicit CSpriteViewer(VlTask* parent);   // Init
    ~CSpriteViewer() override;                // Exit
    void Main() override;     // the clear colour
    void Draw() override;     // the file menu's deferred work, the chosen names and the hint
    void DrawOut() override;  // a line off screen, so the 3-D pass has an entry

    void Init();
    void Exit();
    void OnSelectFile(const char* path);   // by suffix: crop table, scene or texture
    void OnRequestPlay();                  // a new instance when all three are chosen
    void OnRequestClear();                 // every instance ends
    static void SetText(char* dst, const char* text);   // cut to SPRITEVIEWER_NAME_SIZE
    PxBool IsSleep() const { return m_bSleep; }
    PxBool IsWide() const { return m_bWideMode; }

    CSpriteViewerFileMenu* m_pFileMenu = nullptr;
    char   m_CSCName[SPRITEVIEWER_NAME_SIZE];
    char   m_CSAName[SPRITEVIEWER_NAME_SIZE];
    char   m_HVMName[SPRITEVIEWER_NAME_SIZE];
    PxBool m_bSleep = 0;
    PxBool m_bShowInfo = 1;
    PxBool m_bWideMode = 0;
    float  m_fBackColorR = 0, m_fBackColorG = 0, m_fBackColorB = 0;
};

// ---- [instance] --------------------------------------------------------------
class CSpriteViewerPlayer : public VlTask {
public:
    CSpriteViewerPlayer(VlTask* parent, const char* csa, const char* csc, const char* hvm, CSpriteViewer* viewer);
    ~CSpriteViewerPlayer() override;   // Exit
    void Pre() override;    // until ready or in error: waits for the files, then builds and adds the menus
    void Main() override;   // the menu's settings to the player, a frame on, the scene calculated
    void Draw() override;   // in the sprite pass under the instance's matrix

    void Init();
    void Exit();
    void Event(int type, int index);
    bool IsReady() const { return m_State == kReady; }
    bool IsError() const { return m_State == kError; }
    const char* MenuName() const { return m_MenuName; }

    int    m_iId = 0;
    int    m_iCounter = 0;   // frames since creation
    int    m_Flag = 0;
    int    m_Priority = 5000;
    int    m_iBank = 0;
    PxBool m_bPlay = 1, m_bMark = 0, m_bVisible = 1, m_bLoop = 1, m_bCalculate = 1, m_bEconomyMode = 1;
    PxFile* m_pFileCSA = nullptr;
    PxFile* m_pFileCSC = nullptr;
    PxFile* m_pFileHVM = nullptr;
    float  m_fColorR = 1, m_fColorG = 1, m_fColorB = 1, m_fColorA = 1;
    float  m_fFrame = 0;
    int    m_iPosX = 0, m_iPosY = 0;
    float  m_fRotate = 0;   // degrees
    float  m_fScaleX = 1, m_fScaleY = 1;
    float  m_fSpeed = 1;
    CPtPlayer        m_Player;
    CPtTextureCrops* m_pTextures = nullptr;
    Pictrel::CScene* m_pScene = nullptr;
    DvTexture*       m_pTexture = nullptr;
    CSpriteViewer*   m_pMainPlayer;
    char m_CSCName[SPRITEVIEWER_NAME_SIZE];
    char m_CSAName[SPRITEVIEWER_NAME_SIZE];
    char m_HVMName[SPRITEVIEWER_NAME_SIZE];
    char m_MenuName[128];

    static int m_iNextId;      // instances made since the last reset
    static int m_iActiveCnt;   // instances alive

private:
    enum State { kLoading, kReady, kError };
    void Build();
    void AddMenus();
    State m_State = kLoading;
    char  m_Group[128];   // "Sprites|Sprite:N" of this instance
};

VlTask* NewSPRITEVIEWER_MODE();
