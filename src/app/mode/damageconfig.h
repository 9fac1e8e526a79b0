// The player-damage table: every attack that can hurt a player, by its
// attack name ("M04_BOMB"), with the life it takes, the screen effect it
// shows and whether the damage voice plays and the camera shakes. Filled at
// power-on from every ".ipd" file of "../fs/ipd/" (INI-style: one section an
// attack, keys "damage", "eff", "weff", "voice", "shake"); read-only in play.
#pragma once
#include "PxTypes.h"
#include "singleton.h"

#include <map>
#include <string>

struct _tPLAYER_DAMAGE {
    std::string name;            // the attack name: the section name, kept as written
    PxFloat32   paDamage[2];     // life taken per level; the loader fills [0] only
    PxUint32    damageCount;     // valid paDamage elements: 1
    std::string effects[2];      // [0] "eff", the damaged player's screen effect; [1] "weff"; empty when absent
    bool        voice;           // "voice" not 0
    bool        shake;           // "shake" not 0

    _tPLAYER_DAMAGE() : paDamage{0.0f, 0.0f}, damageCount(0), voice(false), shake(false) {}
};

class DamageConfig : public _singleton<DamageConfig> {
public:
    DamageConfig();
    ~DamageConfig() override;
    DamageConfig(const DamageConfig&) = delete;
    DamageConfig& operator=(const DamageConfig&) = delete;

    DamageConfig* onCreated() override;

    // Loads every regular file of the directory path (ending in "/") whose
    // name is longer than 5 characters and ends in ".ipd", in byte-wise name
    // order so that a name repeated across files resolves the same way every
    // run. The number of files loaded; 0 when the directory cannot be opened.
    int loadAll(const char* path);
    // One file: a record per section, the first of a name wins. Always 0. A
    // file the reader rejects stops the debug configuration ("hr") and adds
    // nothing in release.
    int load(const char* filename);
    // The record of exactly that name (case-sensitive), or null; the table
    // keeps it.
    const _tPLAYER_DAMAGE* getDamage(const char* attackname) const;
    unsigned int getAttackCount() const { return unsigned(damages_.size()); }
    void release();   // deletes every record
    static void dumpDamage(const _tPLAYER_DAMAGE* damage);   // debug output
    void cleanup() {}

private:
    std::map<std::string, _tPLAYER_DAMAGE*> damages_;   // owned records
};
