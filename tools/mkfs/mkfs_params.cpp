// The object parameter files "ObjInit/<kind>.oni" (every key of every kind,
// from the records' own field lists, each with its coded default but the
// sample game's scores) and the player-damage files "ipd/*.ipd".
#include "Mkfs.h"
#include "Object/IniFileDecl.h"
#include "PlCfgWriter.h"

#include <cstdio>
#include <string>

namespace fs = std::filesystem;

namespace {

// Six significant digits without trailing zeros keep a float's rounding noise out of the text:
// 0.1f gives 0.1, 1.0f gives 1 and 123456.7f gives 123457. From a million up the text takes an
// exponent, as in 1e+06.
std::string Number(PxFloat32 v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", double(v));
    return text;
}
std::string Number(PxSint32 v) { return std::to_string(v); }
std::string Number(PxUint32 v) { return std::to_string(v); }

// The sample game's scores where they differ from the coded defaults: an
// enemy beaten is worth 1000 and a boss 10000, so that a stage gives what a
// stage of this game gives and a good clear of the sample game takes a row
// of the ranking (its defaults run from 210000 to 75000) while a poor one
// does not.
struct Override {
    // The key must match a field's name exactly, case included. The value is text because it goes
    // into the file as it stands, without passing through Number.
    const char* key;
    const char* value;
};
// Used for the kind named Common alone. An entry that matches no field of that kind changes
// nothing and gives no message, so a field renamed in the lists has to be renamed here too.
constexpr Override kCommonScores[] = {
    {"ScoreAdditionalAttack", "200"}, {"ScoreOverRecover", "3000"},   {"ScoreOverRecoverInResult", "3000"},
    {"ScoreHitEnemy", "100"},         {"ScoreHitItemBox", "100"},     {"ScoreHitRock", "100"},
    {"ScoreHitBossEnemy", "200"},     {"ScoreExplosionHitEnemy", "1500"}, {"ScoreBeatEnemy", "1000"},
    {"ScoreBreakRock", "1000"},       {"ScoreBeatBossEnemy", "10000"}, {"ScoreBeatEnemyRage", "3000"},
    {"ScoreQuickShot", "400"},        {"ScoreJusticeShot", "1300"},   {"ScoreHiroicShot", "1800"},
};

// Collects the text of one kind's file: the constructor writes the heading and the section line,
// then each Field or Array call appends its lines, so the keys stand in the order of the calls.
class OniText {
public:
    explicit OniText(const char* kind) : m_common(std::string(kind) == "Common")
    {
        m_text = "; Object parameters: " + std::string(kind) + "\n[Params]\n";
    }
    // Writes one line, with the override's value in place of the default where there is one. In
    // Common, ScoreBeatEnemy becomes 1000 whatever its coded default is; a field of the same name
    // in another kind would keep its own.
    template <class T>
    void Field(const char* key, T def)
    {
        if (m_common)
            for (const Override& o : kCommonScores)
                if (std::string(key) == o.key) return Line(key, o.value);
        Line(key, Number(def));
    }
    // Writes one line per element, all with the same default: a key K with n = 3 gives K{0}, K{1}
    // and K{2}. The score overrides are not looked up here.
    template <class T>
    void Array(const char* key, int n, T def)
    {
        for (int i = 0; i < n; ++i) Line(std::string(key) + "{" + std::to_string(i) + "}", Number(def));
    }
    const std::string& Text() const { return m_text; }

private:
    void Line(const std::string& key, const std::string& value) { m_text += key + " = " + value + "\n"; }
    bool m_common;
    std::string m_text;
};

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
    bool ok = true;
// The cast gives the default the field's declared type, which then selects the Number overload: a
// default written as 1 in a float field is printed as a float. The key's own spelling becomes the
// text in the file.
#define MKFS_FIELD(type, key, def) oni.Field<type>(#key, type(def));
#define MKFS_ARRAY(type, key, n, def) oni.Array<type>(#key, n, type(def));
// The block gives each kind its own oni. FIELDS is itself a macro, handed the two above to apply
// to its entries, so a field added to a kind's list reaches the file without a change here.
#define MKFS_KIND(kind, FIELDS)                                                   \
    {                                                                             \
        OniText oni(#kind);                                                       \
        FIELDS(MKFS_FIELD, MKFS_ARRAY)                                            \
        ok = WriteFile(root / "ObjInit" / (std::string(#kind) + ".oni"), oni.Text()) && ok; \
    }
    INIFILE_KINDS(MKFS_KIND)
#undef MKFS_KIND
#undef MKFS_ARRAY
#undef MKFS_FIELD
    return ok;
}

// The second file is written even if the first one failed, and the result is true only when both
// succeeded.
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
