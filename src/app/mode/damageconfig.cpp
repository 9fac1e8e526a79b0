// The player-damage table and its ".ipd" loader.
#include "mode/damageconfig.h"

#include "PxError.h"
#include "configure.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

// Turns each section of the loaded files into one heap record keyed by its section name, and hands
// out read-only pointers to those records. loadAll gathers and sorts the file names and passes
// them one by one to load, which fills the map that getDamage searches. A record stays at the same
// address until release deletes it, so a pointer from getDamage must not be used after release or
// after the table is destroyed.
DamageConfig::DamageConfig() { cleanup(); }

DamageConfig::~DamageConfig()
{
    release();
    cleanup();
}

DamageConfig* DamageConfig::onCreated()
{
    cleanup();
    return this;
}

int DamageConfig::loadAll(const char* path)
{
    PX_ASSERT(path);
    if (!path) return 0;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator entry(path, ec);
    if (ec) return 0;
    std::vector<std::string> names;
    // An error while advancing ends the loop; the names gathered up to then are still sorted and
    // loaded.
    for (; entry != fs::directory_iterator(); entry.increment(ec)) {
        if (ec) break;
        const std::string name = entry->path().filename().string();
        // The length test comes first so that size() - 4 cannot wrap around: "a.ipd" has 5
        // characters and is skipped, "ab.ipd" has 6 and passes.
        if (name.size() <= 5 || name.compare(name.size() - 4, 4, ".ipd") != 0) continue;
        // Regular files only: opening a directory fails and a pipe blocks.
        if (!entry->is_regular_file(ec)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    // Path and name are joined as they stand, so the path has to bring its own closing slash.
    for (const std::string& name : names) load((std::string(path) + name).c_str());
    return int(names.size());
}

int DamageConfig::load(const char* filename)
{
    PX_ASSERT(filename != 0);
    if (!filename) return 0;
#if PX_DEBUG
    PxPrint("LOAD IPD: start loading... (%s)\n", filename);
#endif
    configure file;
    // A rejected file has dropped its sections: in release it adds nothing.
    [[maybe_unused]] const bool hr = file.loadFile(filename);
    PX_ASSERT(hr);
    for (size_t i = 0; i < file.getSectionCount(); ++i) {
        const configure::section& attack = file.getSection(i);
        // The first record of a name stays.
        if (damages_.count(attack.name())) continue;
        auto* d = new _tPLAYER_DAMAGE;
        d->name = attack.name();
        // Missing keys take the defaults given here: a section with no keys still makes a full
        // record with damage 1.0, no effects, and voice and shake on.
        d->paDamage[0] = attack.find<float>("damage", 1.0f);
        d->damageCount = 1;
        d->effects[0] = attack.find<std::string>("eff", std::string());
        d->effects[1] = attack.find<std::string>("weff", std::string());
        d->voice = attack.find<int>("voice", 1) != 0;
        d->shake = attack.find<int>("shake", 1) != 0;
        damages_.emplace(d->name, d);
    }
    return 0;
}

const _tPLAYER_DAMAGE* DamageConfig::getDamage(const char* attackname) const
{
    PX_ASSERT(attackname);
    if (!attackname) return nullptr;
    const auto it = damages_.find(attackname);
    return it == damages_.end() ? nullptr : it->second;
}

void DamageConfig::release()
{
    // The map holds plain pointers, so clear alone would not free the records. A second call finds
    // an empty map and deletes nothing.
    for (auto& entry : damages_) delete entry.second;
    damages_.clear();
#if PX_DEBUG
    PxPrint("DamageConfig::release...done\n");
#endif
}

void DamageConfig::dumpDamage(const _tPLAYER_DAMAGE* damage)
{
#if PX_DEBUG
    if (!damage) return;
    PxPrint("IPDB: ------------------------------------\n");
    PxPrint("        : name = %s\n", damage->name.c_str());
    // The bound of 2 is the array size and holds even if damageCount is larger.
    for (PxUint32 i = 0; i < damage->damageCount && i < 2; ++i)
        PxPrint("        : paDamage[%2d] = %5.2f\n", int(i), double(damage->paDamage[i]));
    PxPrint("        : damageCount = %d\n", int(damage->damageCount));
    for (int i = 0; i < 2; ++i) {
        if (damage->effects[i].empty()) PxPrint("        : paEff[%d] = (none)\n", i);
        else PxPrint("        : paEff[%d] = %s\n", i, damage->effects[i].c_str());
    }
#else
    (void)damage;
#endif
}
