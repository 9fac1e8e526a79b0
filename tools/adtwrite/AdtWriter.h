// Writer of action tables (.adt). Text form, one item a line ('#' starts a
// comment); names are single words of at most 127 bytes:
//
//   action NAME MOTION LOOP          LOOP 1 loops, 0 plays once
//   set                              a trigger set of the last action: one
//                                    for all ground attributes, or eight (0..7)
//   effect FRAME LIFE BONE NAME      an effect of the last set; BONE = mesh x 1000 + bone
//   sound FRAME NAME                 a sound of the last set, by its sound-table name
//
// Triggers of a set are listed in ascending frame order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct AdtEffect {
    uint32_t    frame = 0, life = 0, bone = 0;
    std::string name;
};

struct AdtSound {
    uint32_t    frame = 0;
    std::string name;
};

struct AdtSet {
    std::vector<AdtEffect> effects;
    std::vector<AdtSound>  sounds;
};

struct AdtAction {
    std::string         name;
    int32_t             motion = 0;
    bool                loop = false;
    std::vector<AdtSet> sets;
};

struct AdtTable {
    std::vector<AdtAction> actions;
};

// The file's bytes. Names are written with their length byte as given
// (longer than 127 bytes only in hostile test files).
std::vector<uint8_t> AdtWriteTable(const AdtTable& table);

struct AdtParseResult {
    bool        ok = false;
    AdtTable    table;
    std::string error;   // "line N: message"
};
// Refuses what the game would refuse: long names, an action with neither one
// set nor eight, triggers out of frame order.
AdtParseResult AdtParse(const std::string& text);
