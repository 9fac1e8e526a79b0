// What the level runtime's tools share: the framework's messages on standard
// output in order with the tool's own lines, an assertion of the level
// runtime ending the tool with status 3 after its line, and the scripts a
// stage asks for ("../fs/kalvret/NAME") served from the data tree given.
#pragma once
#include "BriFileLoader.h"
#include "KalvretAssert.h"
#include "PxError.h"
#include "harw/PxProgramDir.h"

#include <cstdio>
#include <cstdlib>
#include <string>

inline void ToolMessagesToStdout()
{
    _pxErrorSystemInit();
    PxErrorSetOutputMode(PX_ERROR_OUTPUT_CALLBACK);
    PxErrorSetOutputCallback([](const char* text) -> PxSint32 {
        fputs(text, stdout);
        return 1;
    });
    KalvretSetAssertStop([] {
        fflush(stdout);
        _Exit(3);
    });
}

// The data tree the game reads: ../fs/ beside the program, with a final '/'.
inline std::string ToolProgramFsRoot()
{
    const std::string dir = PxProgramDirectory();
    return dir.empty() ? "../fs/" : dir + "/../fs/";
}

// root: the data tree's directory with a final '/'.
inline void ToolServeScriptsFrom(const std::string& root)
{
    static std::string s_root;
    static BriFileIO s_io;
    s_root = root;
    s_io = *BriHostFileIO();
    s_io.open = [](const char* path) -> void* {
        static const std::string kPrefix = "../fs/";
        std::string p = path;
        if (p.compare(0, kPrefix.size(), kPrefix) == 0) p = s_root + p.substr(kPrefix.size());
        return BriHostFileIO()->open(p.c_str());
    };
    BriFileLoader::SetFileIO(&s_io);
}
