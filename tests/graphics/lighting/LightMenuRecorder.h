// The light tools' debug-menu registration recorded: each item with its menu
// path, the value it binds or the command it runs, in the order registered,
// and the menus removed.
#pragma once
#include "LightMgr.h"

#include <string>
#include <vector>

// Gives the light manager a menu table whose callbacks append to two lists instead of building a
// menu. A test installs the table, lets registration run, then looks items up by path and name.
// Nothing here empties the lists, so earlier entries stay until a caller clears them.
struct LightMenuItem {
    std::string path, item;
    void* target;
    // Filled only by the callback that takes a PxSint32 target; the others store 0.
    PxSint32 value;
    void (*command)(void*);
    void* data;
};

inline std::vector<LightMenuItem>& LightMenuItems()
{
    static std::vector<LightMenuItem> items;
    return items;
}

inline std::vector<std::string>& LightMenuRemoved()
{
    static std::vector<std::string> removed;
    return removed;
}

inline const LightMgrDebugMenu& LightMenuRecorder()
{
    // The lambdas capture nothing, so they convert to plain function pointers and reach the lists
    // through the accessor functions.
    static const LightMgrDebugMenu menu = {
        [](const char* p, const char* i, PxBool* f) { LightMenuItems().push_back({p, i, f, 0, nullptr, nullptr}); },
        [](const char* p, const char* i, PxSint32* t, PxSint32 v) {
            LightMenuItems().push_back({p, i, t, v, nullptr, nullptr});
        },
        [](const char* p, const char* i, PxFloat32* v, PxFloat32, PxFloat32, PxFloat32, const char*) {
            LightMenuItems().push_back({p, i, v, 0, nullptr, nullptr});
        },
        [](const char* p, const char* i, void* v, PxUint32, PxUint32, PxUint32, const char*) {
            LightMenuItems().push_back({p, i, v, 0, nullptr, nullptr});
        },
        [](const char* p, const char* i, void (*c)(void*), void* d) {
            LightMenuItems().push_back({p, i, nullptr, 0, c, d});
        },
        [](const char* p) { LightMenuRemoved().push_back(p); },
    };
    return menu;
}

// Of duplicates, the earliest registered wins; a later registration may reallocate the vector and
// leave the returned pointer dangling.
inline const LightMenuItem* LightMenuFind(const std::string& path, const std::string& item)
{
    for (const LightMenuItem& m : LightMenuItems())
        if (m.path == path && m.item == item) return &m;
    return nullptr;
}
