// The object parameter files "ObjInit/<kind>.oni" (every key of every kind,
// from the records' own field lists) and the player-damage files "ipd/*.ipd".
// Values are the tuned ones: the coded defaults, with each kind's hit points
// and attack timing set apart.
#include "Mkfs.h"
#include "Object/IniFileDecl.h"
#include "PlCfgWriter.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The values that differ from a field's coded default, by key ("MaxHP") or
// element key ("AttackFrame{2}").
typedef std::map<std::string, std::string> Tuning;

std::string Number(PxFloat32 v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", double(v));
    return text;
}
std::string Number(PxSint32 v) { return std::to_string(v); }
std::string Number(PxUint32 v) { return std::to_string(v); }

class OniText {
public:
    OniText(const char* kind, Tuning tuning) : m_tuning(std::move(tuning))
    {
        m_text = "; Object parameters: " + std::string(kind) + "\n[Params]\n";
    }
    template <class T>
    void Field(const char* key, T def)
    {
        Line(key, Number(def));
    }
    template <class T>
    void Array(const char* key, int n, T def)
    {
        for (int i = 0; i < n; ++i) Line(std::string(key) + "{" + std::to_string(i) + "}", Number(def));
    }
    const std::string& Text() const { return m_text; }

private:
    void Line(const std::string& key, const std::string& def)
    {
        const auto tuned = m_tuning.find(key);
        m_text += key + " = " + (tuned != m_tuning.end() ? tuned->second : def) + "\n";
    }
    Tuning        m_tuning;
    std::string   m_text;
};

// Attack frames of a kind: entry t takes effect at first + step * t frames,
// blended in over blend frames.
void AttackTiming(Tuning& t, int count, int first, int step, int blend)
{
    for (int i = 0; i < count; ++i) {
        t["AttackFrame{" + std::to_string(i) + "}"] = std::to_string(first + step * i);
        t["AttackInterpFrame{" + std::to_string(i) + "}"] = std::to_string(blend);
    }
}

std::map<std::string, Tuning> KindTuning()
{
    std::map<std::string, Tuning> k;
    // Riflemen and gunners: one hit; the heavier kinds take more.
    const struct {
        const char* kind;
        const char* hp;
        int count, first, step, blend;
    } soldiers[] = {
        {"SovietSoldier01", "1", 19, 18, 2, 6}, {"SovietSoldier02", "3", 4, 42, 6, 8},
        {"SovietSoldier03", "1", 6, 20, 4, 6},  {"SovietSoldier04", "2", 6, 48, 4, 8},
        {"SovietSoldier05", "1", 6, 22, 4, 6},  {"SovietSoldier06", "2", 4, 40, 5, 8},
        {"SovietSoldier07", "3", 6, 55, 5, 10}, {"SovietSoldier08", "2", 11, 36, 3, 8},
        {"SovietSoldier09", "6", 4, 50, 6, 10}, {"SovietSoldier10", "1", 11, 16, 2, 6},
        {"SovietSoldier11", "8", 14, 24, 3, 8}, {"SovietSoldier12", "3", 6, 55, 5, 10},
        {"VietnamSoldier13", "1", 15, 18, 2, 6}, {"VietnamSoldier14", "3", 5, 44, 6, 8},
        {"VietnamSoldier15", "1", 6, 20, 4, 6}, {"VietnamSoldier17", "2", 6, 26, 4, 6},
    };
    for (const auto& s : soldiers) {
        Tuning& t = k[s.kind];
        t["MaxHP"] = s.hp;
        AttackTiming(t, s.count, s.first, s.step, s.blend);
    }
    for (int i = 0; i < 6; ++i) k["SovietSoldier04"]["AttackAwakeFrame{" + std::to_string(i) + "}"] = "20";
    k["Tank"]["MaxHP"] = "150";
    k["Tank"]["MaxHPLeftGun"] = "60";
    k["Tank"]["MaxHPRightGun"] = "60";
    return k;
}

const char kIpdSoldiers[] =
    "; Player damage by the soldiers' attacks\n"
    "[M01_GUN]\ndamage = 1\neff = EF_2D_DMG_GUN\n\n"
    "[M02_SWORD]\ndamage = 1\neff = EF_2D_DMG_SWORD\nshake = 0\n\n"
    "[M03_GUN]\ndamage = 1\neff = EF_2D_DMG_GUN\n\n"
    "[M04_BOMB]\ndamage = 2\neff = EF_2D_DMG_BOMB\nweff = EF_2D_DMG_BOMB_W\n\n"
    "[M05_GUN]\ndamage = 1\neff = EF_2D_DMG_GUN\n\n"
    "[M06_GUN]\ndamage = 1\neff = EF_2D_DMG_GUN\n\n"
    "[M07_LAUNCHER]\ndamage = 2\neff = EF_2D_DMG_BOMB\nweff = EF_2D_DMG_BOMB_W\n\n"
    "[M08_GUN]\ndamage = 1\neff = EF_2D_DMG_GUN\n\n"
    "[M09_FIRE]\ndamage = 2\neff = EF_2D_DMG_FIRE\nvoice = 1\n\n"
    "[M10_GUN]\ndamage = 1\neff = EF_2D_DMG_GUN\n\n"
    "[M11_GUN]\ndamage = 1\neff = EF_2D_DMG_GUN\n\n"
    "[M13_GUN]\ndamage = 1\neff = EF_2D_DMG_GUN\n\n"
    "[M14_SWORD]\ndamage = 1\neff = EF_2D_DMG_SWORD\nshake = 0\n\n"
    "[M15_GUN]\ndamage = 1\neff = EF_2D_DMG_GUN\n\n"
    "[M17_GUN]\ndamage = 1\neff = EF_2D_DMG_GUN\n";

const char kIpdVehicles[] =
    "; Player damage by the vehicles and the tank\n"
    "[TANK_CANNON]\ndamage = 3\neff = EF_2D_DMG_BOMB\nweff = EF_2D_DMG_BOMB_W\n\n"
    "[TANK_GUN]\ndamage = 1\neff = EF_2D_DMG_GUN\n\n"
    "[JEEP_GUN]\ndamage = 1\neff = EF_2D_DMG_GUN\n\n"
    "[HELI_GUN]\ndamage = 1\neff = EF_2D_DMG_GUN\n\n"
    "[HELI_MISSILE]\ndamage = 2\neff = EF_2D_DMG_BOMB\nweff = EF_2D_DMG_BOMB_W\n\n"
    "; falling rocks and debris: no voice\n"
    "[STAGE_ROCK]\ndamage = 1\neff = EF_2D_DMG_HIT\nvoice = 0\n";

}  // namespace

bool mkfs::WriteObjectParams(const fs::path& root)
{
    using namespace IniFileDecl;
    const std::map<std::string, Tuning> tuning = KindTuning();
    bool ok = true;
#define MKFS_FIELD(type, key, def) oni.Field<type>(#key, type(def));
#define MKFS_ARRAY(type, key, n, def) oni.Array<type>(#key, n, type(def));
#define MKFS_KIND(kind, FIELDS)                                                   \
    {                                                                             \
        const auto found = tuning.find(#kind);                                    \
        OniText oni(#kind, found != tuning.end() ? found->second : Tuning());     \
        FIELDS(MKFS_FIELD, MKFS_ARRAY)                                            \
        ok = WriteFile(root / "ObjInit" / (std::string(#kind) + ".oni"), oni.Text()) && ok; \
    }
    INIFILE_KINDS(MKFS_KIND)
#undef MKFS_KIND
#undef MKFS_ARRAY
#undef MKFS_FIELD
    return ok;
}

bool mkfs::WriteDamageTables(const fs::path& root)
{
    bool ok = WriteFile(root / "ipd" / "soldier.ipd", kIpdSoldiers);
    return WriteFile(root / "ipd" / "vehicle.ipd", kIpdVehicles) && ok;
}

bool mkfs::WritePlayerConfigs(const fs::path& root)
{
    bool ok = WriteFile(root / "ipd" / "player.cfg", PlCfgText(PlCfgSamplePlayer(), "Player Configuration File"));
    ok = WriteFile(root / "ipd" / "item.cfg", PlCfgText(PlCfgSampleItems(), "Items")) && ok;
    return WriteFile(root / "ipd" / "result.cfg", PlCfgText(PlCfgSampleResult(), "Result Configuration")) && ok;
}
