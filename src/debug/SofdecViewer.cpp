// The movie viewer mode.
#include "SofdecViewer.h"

#include "DebugMenuFacade.h"
#include "ModeCtrl.h"
#include "PxError.h"
#include "PxFileServer.h"
#include "PxHeap.h"
#include "movie/SofdecMgr.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

// Fills a menu with the movies found on disk and plays the chosen one through movie slot 0.
// NewSOFDECVIEWER_MODE scans the directory into FileName and FileNum first, then makes the single
// viewer, whose constructor adds one Load row per name. A chosen row comes back through
// SofdecViewer_Load as an index into that list. The menu writes IsPause and Mode straight into the
// viewer, and Draw and Load read them.
char FileName[SOFDEC_VIEWER_FILES][SOFDEC_VIEWER_NAME];
int  FileNum = 0;
CSofdecViewer* pSofdecView = nullptr;

namespace {

constexpr const char* kMenu = "SofdecPlay";
constexpr const char* kLoadMenu = "SofdecPlay|Load";

// The tree's movie directory, beside the program.
std::string MovieDir()
{
    char* host = nullptr;
    if (PxFileServerCreateDirectName(&host, "SYS+", "sfd/") < 0 || !host) return "../fs/sfd/";
    std::string s = host;
    PxHeapFree(host);
    return s;
}

}  // namespace

void SofdecViewer_SearchFile()
{
    // Cleared first, so a directory that does not open leaves an empty list.
    FileNum = 0;
    const std::string dir = MovieDir();
    DIR* d = opendir(dir.c_str());
    if (!d) {
        PxLogPrint("Warning:Failed open Directory.");
        return;
    }
    while (const dirent* e = readdir(d)) {
        // Checked before the write: with 128 names kept, the next one would land past the array.
        if (FileNum >= SOFDEC_VIEWER_FILES) break;
        if (fnmatch("*.sfd", e->d_name, 0) != 0 && fnmatch("*.mpg", e->d_name, 0) != 0) continue;
        struct stat st {};
        if (stat((dir + e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::snprintf(FileName[FileNum], SOFDEC_VIEWER_NAME, "%s", e->d_name);
        PxLogPrint("%s", FileName[FileNum]);
        ++FileNum;
    }
    closedir(d);
}

CSofdecViewer::CSofdecViewer(VlTask* parent) : VlTask(parent)
{
    new_SofdecMgr(this);
    DebugMenuAddToggle(kMenu, "Show FrameInfo", &ShowInfo);
    DebugMenuAddToggle(kMenu, "Pause", &IsPause);
    for (int i = 0; i < FileNum; ++i) DebugMenuAddCommand1Int(kLoadMenu, FileName[i], SofdecViewer_Load, this, i);
    // Mode is read by Load alone, so a change shows with the next movie loaded.
    DebugMenuAddSet("SofdecPlay|Mode", "FULL", &Mode, SFDTYPE_FULL);
    DebugMenuAddSet("SofdecPlay|Mode", "4_3", &Mode, SFDTYPE_4_3);
    DebugMenuAddSet("SofdecPlay|Mode", "HOLDMODE", &Mode, SFDTYPE_HOLDMODE);
    DebugMenuAddSet("SofdecPlay|Mode", "HOLDMODE2", &Mode, SFDTYPE_HOLDMODE2);
}

// The mode's task tree goes with the mode: the next entry makes a new viewer.
CSofdecViewer::~CSofdecViewer()
{
    DebugMenuDelete(kMenu, "Pause");
    for (int i = 0; i < FileNum; ++i) DebugMenuDelete(kLoadMenu, FileName[i]);
    DebugMenuDelete(kLoadMenu, nullptr);
    DebugMenuDelete(kMenu, nullptr);
    if (pSofdecView == this) pSofdecView = nullptr;
}

void CSofdecViewer::Load(const char* name)
{
    // Draw passes IsPause on every call, so a leftover 1 would pause the new movie.
    IsPause = 0;
    SofdecMgr_Load(0, name, 1, Mode);
    SofdecMgr_Play(0);
}

void CSofdecViewer::Draw() { SofdecMgr_Pause(0, IsPause); }

void SofdecViewer_Load(void*, int index)
{
    const int i = index & 0xFFFFFF;
    if (pSofdecView && i < FileNum) pSofdecView->Load(FileName[i]);
}

void SofdecViewer_Pause()
{
    if (pSofdecView) pSofdecView->Pause();
}

void SofdecViewer_DebugDraw() {}

VlTask* NewSOFDECVIEWER_MODE()
{
    // Must come before the viewer is made, as its constructor reads the list.
    SofdecViewer_SearchFile();
    if (!ModeCtrl) return nullptr;
    if (!pSofdecView) pSofdecView = new CSofdecViewer(static_cast<VlTask*>(ModeCtrl));
    return pSofdecView;
}
