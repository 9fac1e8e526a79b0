// The sound side of the start-up, for tests: a temporary data tree with the
// sample tree's sound archives and packs, assigned as "bgm+" and "se+"; the
// sound library and the middleware started as the library bring-up does; the
// archive manager and the sound manager with the system and common packs
// loaded. The caller owns the clock; Frame runs the servers as the frame's
// server glue does, without the board's timed servers.
#pragma once
#include "MkfsMedia.h"
#include "PxFile.h"
#include "PxFileServer.h"
#include "PxTimer.h"
#include "SysMain.h"
#include "Teskel.h"
#include "harw/PxAdxSystem.h"
#include "sound/AfsMgr.h"
#include "sound/SoundMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class SoundRig {
public:
    // Brings everything up; the request log goes to the tree's root. A
    // caller whose file server already runs keeps it (ownFileServer false):
    // the rig then only assigns its drives and takes them back at Stop.
    void Start(bool withManager = true, bool ownFileServer = true)
    {
        ownFileServer_ = ownFileServer;
        char tmpl[] = "/tmp/soundrigXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        ASSERT_TRUE(MkfsWriteSoundArchives(root_));
        ASSERT_TRUE(MkfsWriteSoundPacks(root_));
        previousDir_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
        PxTimerInitialize(nullptr);
        PxTimerClear();
        if (ownFileServer) {
            PxFileServerInitLibrary();
            ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        }
        ASSERT_TRUE(PxFileServerAssign("bgm+", PXFS_DEVICE_HOST, (root_ / "bgm").c_str(), PXFS_TYPE_ADX));
        ASSERT_TRUE(PxFileServerAssign("se+", PXFS_DEVICE_HOST, (root_ / "se" / "harw").c_str(), PXFS_TYPE_ADX));
        param_ = TkInitParameter{};
        param_.nAdx = 10;
        param_.seParam.maxPackage = 4;
        param_.seParam.maxUnit = 64;
        param_.seParam.workSize = 4 << 20;
        param_.seParam.au10.resetflag = 1;
        ASSERT_EQ(TkSystemInitBegin(&param_), TK_SUCCESS);
        PxAdxInitParameter adx{};
        adx.maxOpenFile = 19;
        ASSERT_EQ(PxAdxSystemInit(&adx, PX_TRUE), PX_TRUE);
        ASSERT_EQ(TkSystemInitEnd(), TK_SUCCESS);
        up_ = true;
        AfsMgr_Init();
        if (!withManager) return;
        SoundMgr_Init();
        ASSERT_EQ(SoundMgr_SeEntryPack("se+", "System.cbc", 0), 1);
        ASSERT_EQ(SoundMgr_SeEntryPack("se+", "Common.cbc", 1), 1);
    }
    void Stop()
    {
        if (!up_) return;
        SoundMgr_Finish();
        AfsMgr_Finish();
        TkSystemFinish();
        PxAdxSystemFinish();
        if (ownFileServer_) {
            PxFileServerFinish();
        } else {
            PxFileServerUnassign("bgm+");
            PxFileServerUnassign("se+");
        }
        std::filesystem::current_path(previousDir_);
        std::filesystem::remove_all(root_);
        up_ = false;
    }
    // The per-frame servers without the board's (JVS, settings, credits).
    void Frame() { UserServerExecute(0xE0); }

    std::string Log() const
    {
        std::string text;
        if (FILE* f = PxFileOpenRegular((root_ / "sound.log").c_str())) {   // a pipe there holds no log
            char buf[4096];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
            std::fclose(f);
        }
        return text;
    }

    std::filesystem::path root_;
    std::filesystem::path previousDir_;
    TkInitParameter param_{};   // the sound system keeps a pointer to it
    bool up_ = false;
    bool ownFileServer_ = true;
};
