// Bank tables. The object-name lists hold the rows of the banks we ship:
// the sample tree's writer lays those banks out from these rows, and a test
// holds the rows against the written banks.
#include "BankTable.h"
#include "PxError.h"

#include <cstring>
#include <iterator>
#include <map>
#include <string>

// Maps banks and the objects inside them between text names and numbers. A bank's number is its
// row position in the table below, and the name table, the bank-name map and the linear search are
// derived from those positions, so inserting or moving a row renumbers the banks after it. Object
// numbers come from separate row lists, which are turned into two maps of the same shape, one for
// chunks and one for models. The init functions must run before the map lookups; the linear search
// and the number-to-name lookup need no set-up.
constexpr DataBankType DataBankTypeTable[DATA_BANK_NUM] = {
    {0, 1, "AAA_COMMONTEX_0system", 1},  // 0
    {4, 1, "common", 1},  // 1
    {4, 1, "commonspr", 1},  // 2
    {4, 1, "credit", 1},  // 3
    {0, 0, "primitive", 1},  // 4
    {4, 1, "torvo_ch_test", 1},  // 5
    {4, 1, "torvo_soldier_sample", 1},  // 6
    {4, 1, "stage_sky00", 1},  // 7
    {4, 1, "torvo_stage_00", 1},  // 8
    {4, 1, "torvo_stage_01", 1},  // 9
    {4, 1, "torvo_stage_02", 1},  // 10
    {4, 1, "object_char00_test", 1},  // 11
    {4, 1, "object_char01_test", 1},  // 12
    {4, 1, "object_char02_test", 1},  // 13
    {4, 1, "object_char03_test", 1},  // 14
    {4, 1, "object_char04_test", 1},  // 15
    {4, 1, "stage00_test", 1},  // 16
    {4, 1, "object_AssultRifle00_test", 1},  // 17
    {4, 1, "stage01_test", 1},  // 18
    {1, 1, "object_SovietSoldier01", 1},  // 19
    {1, 1, "object_SovietSoldier02", 1},  // 20
    {1, 1, "object_SovietSoldier04", 1},  // 21
    {1, 1, "object_SovietSoldier06", 1},  // 22
    {1, 1, "object_SovietSoldier08", 1},  // 23
    {1, 1, "object_SovietSoldier09", 1},  // 24
    {1, 1, "object_Torvo", 1},  // 25
    {1, 1, "object_Hollin", 1},  // 26
    {1, 1, "object_AfganSoldier01", 1},  // 27
    {1, 1, "object_AssultRifle01", 1},  // 28
    {1, 1, "object_AssultRifle02", 1},  // 29
    {1, 1, "object_MachineGun01", 1},  // 30
    {1, 1, "object_Grenade01", 1},  // 31
    {1, 1, "object_FlameThrower01", 1},  // 32
    {1, 1, "object_Knife01", 1},  // 33
    {3, 1, "stage04", 1},  // 34
    {3, 1, "object_Tank", 1},  // 35
    {3, 1, "object_st04boss_lock", 1},  // 36
    {1, 1, "object_SoldierCollision", 1},  // 37
    {3, 1, "object_stage04_door", 1},  // 38
    {1, 1, "object_test", 1},  // 39
    {1, 1, "object_AfganSoldier02", 1},  // 40
    {1, 1, "object_VSS", 1},  // 41
    {1, 1, "light_bg1_1_1", 1},  // 42
    {1, 1, "light_bg1_1_2", 1},  // 43
    {1, 1, "light_bg1_1_3", 1},  // 44
    {1, 1, "light_bg1_1_4", 1},  // 45
    {1, 1, "light_bg1_1_5", 1},  // 46
    {1, 1, "light_bg2_1_1", 1},  // 47
    {1, 1, "light_bg2_1_2", 1},  // 48
    {1, 1, "light_bg2_1_3", 1},  // 49
    {1, 1, "light_bg2_2_1", 1},  // 50
    {1, 1, "light_bg2_2_2", 1},  // 51
    {1, 1, "light_bg3_1_1", 1},  // 52
    {1, 1, "light_bg3_1_2", 1},  // 53
    {1, 1, "light_bg3_2_1", 1},  // 54
    {1, 1, "light_bg3_2_2", 1},  // 55
    {1, 1, "light_bg3_3_1", 1},  // 56
    {1, 1, "light_bg4_1_1", 1},  // 57
    {1, 1, "light_bg4_1_2", 1},  // 58
    {1, 1, "light_bg4_1_3", 1},  // 59
    {1, 1, "light_bg4_2_1", 1},  // 60
    {1, 1, "light_bg4_2_2", 1},  // 61
    {1, 1, "light_bg4_2_4", 1},  // 62
    {1, 1, "light_bg4_3_1", 1},  // 63
    {1, 1, "light_bg4_3_2", 1},  // 64
    {1, 1, "light_bg4_4_1", 1},  // 65
    {1, 1, "light_bg5_1_1", 1},  // 66
    {1, 1, "light_bg5_1_2", 1},  // 67
    {1, 1, "light_bg5_1_3", 1},  // 68
    {1, 1, "light_bg5_1_4", 1},  // 69
    {1, 1, "light_ch1_1_1", 1},  // 70
    {1, 1, "light_ch1_1_2", 1},  // 71
    {1, 1, "light_ch1_1_3", 1},  // 72
    {1, 1, "light_ch1_1_4", 1},  // 73
    {1, 1, "light_ch1_1_5", 1},  // 74
    {1, 1, "light_ch2_1_1", 1},  // 75
    {1, 1, "light_ch2_1_2", 1},  // 76
    {1, 1, "light_ch2_1_3", 1},  // 77
    {1, 1, "light_ch2_2_1", 1},  // 78
    {1, 1, "light_ch2_2_2", 1},  // 79
    {1, 1, "light_ch3_1_1", 1},  // 80
    {1, 1, "light_ch3_1_2", 1},  // 81
    {1, 1, "light_ch3_2_1", 1},  // 82
    {1, 1, "light_ch3_2_2", 1},  // 83
    {1, 1, "light_ch3_3_1", 1},  // 84
    {1, 1, "light_ch4_1_1", 1},  // 85
    {1, 1, "light_ch4_1_2", 1},  // 86
    {1, 1, "light_ch4_1_3", 1},  // 87
    {1, 1, "light_ch4_2_1", 1},  // 88
    {1, 1, "light_ch4_2_2", 1},  // 89
    {1, 1, "light_ch4_2_4", 1},  // 90
    {1, 1, "light_ch4_3_1", 1},  // 91
    {1, 1, "light_ch4_3_2", 1},  // 92
    {1, 1, "light_ch4_4_1", 1},  // 93
    {1, 1, "light_ch5_1_1", 1},  // 94
    {1, 1, "light_ch5_1_2", 1},  // 95
    {1, 1, "light_ch5_1_3", 1},  // 96
    {1, 1, "light_ch5_1_4", 1},  // 97
    {4, 1, "object_ModelCheck", 1},  // 98
    {1, 1, "object_Item", 1},  // 99
    {1, 1, "object_VietnamSoldier13", 1},  // 100
    {3, 1, "stage02", 1},  // 101
    {1, 1, "object_SovietSoldier10", 1},  // 102
    {1, 1, "object_SovietSoldier11", 1},  // 103
    {1, 1, "object_SovietSoldier12", 1},  // 104
    {1, 1, "object_VietnamSoldier14", 1},  // 105
    {1, 1, "object_VietnamSoldier15", 1},  // 106
    {1, 1, "object_Handgun01", 1},  // 107
    {1, 1, "object_Handgun02", 1},  // 108
    {3, 1, "stage01", 1},  // 109
    {3, 1, "object_TorvoBow", 1},  // 110
    {1, 1, "object_SovietSoldier03", 1},  // 111
    {1, 1, "object_SovietSoldier05", 1},  // 112
    {1, 1, "object_SovietSoldier07", 1},  // 113
    {3, 1, "object_Jeep2", 1},  // 114
    {3, 1, "object_Boat01", 1},  // 115
    {3, 1, "object_Boat02", 1},  // 116
    {1, 1, "object_VietnamSoldier17", 1},  // 117
    {3, 1, "object_Track01", 1},  // 118
    {3, 1, "object_Track02", 1},  // 119
    {3, 1, "object_Iroquois2", 1},  // 120
    {1, 1, "object_Bomb", 1},  // 121
    {3, 1, "object_Horse01", 1},  // 122
    {3, 1, "object_BowAndArm", 1},  // 123
    {3, 1, "object_st01rock", 1},  // 124
    {3, 1, "object_Horse02", 1},  // 125
    {1, 1, "object_RPG", 1},  // 126
    {3, 1, "object_Rope", 1},  // 127
    {3, 1, "object_Vekko", 1},  // 128
    {3, 1, "object_FrameBottle", 1},  // 129
    {3, 1, "stage03", 1},  // 130
    {3, 1, "object_Boat_self", 1},  // 131
    {3, 1, "object_Hind", 1},  // 132
    {3, 1, "object_HeliMissile", 1},  // 133
    {3, 1, "object_HeliCockpit", 1},  // 134
    {3, 1, "object_HeliInterior", 1},  // 135
    {3, 1, "object_BazAndArm", 1},  // 136
    {3, 1, "object_st03rock", 1},  // 137
    {3, 1, "object_sarasen", 1},  // 138
    {3, 1, "object_Hind2", 1},  // 139
    {3, 1, "object_Iroquois1", 1},  // 140
    {3, 1, "object_Iroquois7", 1},  // 141
    {3, 1, "object_SovietSoldier18", 1},  // 142
    {3, 1, "stage05", 1},  // 143
    {3, 1, "object_Jeep1", 1},  // 144
    {3, 1, "stage01_sky", 1},  // 145
    {3, 1, "stage01_material", 1},  // 146
    {3, 1, "stage01_gc", 1},  // 147
};

namespace {

using ObjGroup = std::map<std::string, PxSint32>;
using GroupMap = std::map<std::string, ObjGroup>;

// ---- module state: built once at start-up, read-only afterwards ----
std::map<std::string, PxSint32> g_BankName2BankNoMap;
// Guards only the bank-name map, whose source table is constant and so cannot go stale. The two
// object maps below have no such flag and are rebuilt on each init call.
bool isInitedBankName2BankNo = false;
// Outer key is the bank name, inner key the object name, and the value is the object's number
// within that bank.
GroupMap g_BankName2BankObjGroupMap;
GroupMap g_BankName2ModelBankObjGroupMap;


// A row's number is its position among the rows of its bank; a repeated name
// keeps its first number while the count still advances.
void Regist(const BankObjNameRow* rows, PxSint32 count, GroupMap& target)
{
    // Rows are counted per bank, so the rows of different banks may be mixed in one list without
    // disturbing each other's numbers.
    std::map<std::string, PxSint32> counter;
    // The old contents go first, so a second build replaces the map instead of merging with it. A
    // count of 0 therefore leaves an empty map.
    target.clear();
    for (PxSint32 i = 0; i < count; ++i) {
        const std::string bank = rows[i].bank;
        auto c = counter.find(bank);
        // The first row of a bank opens its counter at 0 and its empty group together, so both
        // maps hold the same set of banks.
        if (c == counter.end()) {
            c = counter.emplace(bank, 0).first;
            target.emplace(bank, ObjGroup());
        }
        // The number is taken before the name is tried, which is what makes a repeated name use up
        // a position. Rows a, b, a, c of one bank give a = 0, b = 1 and c = 3.
        const PxSint32 n = c->second++;
        // emplace leaves an existing entry alone, so the first number survives; assigning through
        // [] would let the last one win.
        target[bank].emplace(rows[i].name, n);
    }
}

// An unknown bank or object name stops the debug configuration at the
// assertion named after the map (grpExpr); release answers -1.
PxSint32 Lookup(const GroupMap& map, const char* grpExpr, const char* bankName, const char* objectName)
{
    // A null name is treated as an unknown one, because building the std::string key from a null
    // pointer is undefined.
    const auto grpIte = bankName ? map.find(bankName) : map.end();
    if (grpIte == map.end()) {
        // The stop is called directly so that it can report the caller's text; an assertion
        // written here could only name the parameter.
        if (PX_DEBUG) _pxErrorAssertStop(grpExpr, __FILE__, __LINE__);
        return -1;
    }
    // The same null rule holds for the object name. The search stays inside the bank's own group,
    // so equal object names in two banks do not clash.
    const auto objIte = objectName ? grpIte->second.find(objectName) : grpIte->second.end();
    PX_ASSERT(objIte != grpIte->second.end());
    return objIte == grpIte->second.end() ? -1 : objIte->second;
}

}  // namespace

// The compiled-in object-name lists: every data chunk, and every model, of
// the named banks in bank order.
constexpr BankObjNameRow banknamelist[] = {
    {"stage04", "bg_ground"},
    {"stage04", "bg_blocks"},
    {"stage02", "bg_sand"},
    {"stage02", "bg_crates"},
};
// The header declares the list without a bound, so other sources cannot take its size and need
// this count. It is computed here, where the array is complete, and follows the rows by itself.
const PxSint32 banknamelistNum = PxSint32(std::size(banknamelist));
// Model numbers are counted over this list alone. They equal the chunk numbers only while both
// lists hold the same rows in the same order: bg_blocks is 1 in stage04 in both.
constexpr BankObjNameRow modelbanknamelist[] = {
    {"stage04", "bg_ground"},
    {"stage04", "bg_blocks"},
    {"stage02", "bg_sand"},
    {"stage02", "bg_crates"},
};
const PxSint32 modelbanknamelistNum = PxSint32(std::size(modelbanknamelist));

// Built by a constexpr lambda that is called on the spot, so the names are ready before any
// start-up code runs and there is no init call to forget.
constexpr std::array<const char*, DATA_BANK_NUM + 1> tbl_BankNo2BankName = [] {
    std::array<const char*, DATA_BANK_NUM + 1> names{};
    names[0] = "Dummy";
    // Shifted by one to leave slot 0 for bank -1: bank 34, "stage04", sits in slot 35, and the
    // last bank, 147, in slot 148.
    for (PxSint32 i = 0; i < DATA_BANK_NUM; ++i) names[size_t(i) + 1] = DataBankTypeTable[i].string;
    return names;
}();

// Fills the name map from the table rows; it has to run before getBankName2BankNo. Further calls
// return at once.
void initBankName2BankNo()
{
    if (isInitedBankName2BankNo) return;
    g_BankName2BankNoMap.clear();
    // Should two rows share a name, emplace keeps the lower bank number, the same answer that the
    // search in findBankName2BankNo gives.
    for (PxSint32 i = 0; i < DATA_BANK_NUM; ++i) g_BankName2BankNoMap.emplace(DataBankTypeTable[i].string, i);
    isInitedBankName2BankNo = true;
}

// Looks the name up in the prepared map, so "stage02" gives 101. A null name takes the same path
// as an unknown one.
PxSint32 getBankName2BankNo(const char* name)
{
    PX_ASSERT(isInitedBankName2BankNo);
    const auto it = name ? g_BankName2BankNoMap.find(name) : g_BankName2BankNoMap.end();
    PX_ASSERT(it != g_BankName2BankNoMap.end());
    return it == g_BankName2BankNoMap.end() ? -1 : it->second;
}

// Compares against the table rows directly instead of using the map, so it works before
// initBankName2BankNo and raises no assertion. The loop condition also tests the name, so null
// gives -1 without a comparison.
PxSint32 findBankName2BankNo(const char* name)
{
    for (PxSint32 i = 0; name && i < DATA_BANK_NUM; ++i)
        if (std::strcmp(DataBankTypeTable[i].string, name) == 0) return i;
    return -1;
}

// Bank -1 is refused here although the table has a "Dummy" slot for it; code that wants that entry
// must index the table itself. The result points at a string literal, so the caller must not free
// it.
const char* getBankNo2BankName(PxSint32 bank)
{
    if (!PX_VERIFY(bank >= 0 && bank < DATA_BANK_NUM)) return nullptr;
    return tbl_BankNo2BankName[size_t(bank) + 1];
}

// Has no run-once guard, so calling it again restores the compiled-in lists after a tool has put
// its own in place.
void initBankName2BankObjGroup()
{
    initBankName2BankObjGroupFrom(banknamelist, banknamelistNum, modelbanknamelist, modelbanknamelistNum);
}

// Replaces both maps in one call. The names are copied into std::string keys, so the caller's rows
// are needed only until this returns.
void initBankName2BankObjGroupFrom(const BankObjNameRow* chunks, PxSint32 chunkCount,
                                   const BankObjNameRow* models, PxSint32 modelCount)
{
    Regist(chunks, chunkCount, g_BankName2BankObjGroupMap);
    Regist(models, modelCount, g_BankName2ModelBankObjGroupMap);
}

// Gives the object's position among the chunk rows of its bank: "stage02" with "bg_crates" gives
// 1. The text argument is what the debug stop reports when the bank is missing.
PxSint32 getBankObjName2BankObjNo(const char* bankName, const char* objectName)
{
    return Lookup(g_BankName2BankObjGroupMap, "grpIte != g_BankName2BankObjGroupMap.end()", bankName, objectName);
}

// Same search over the model rows. The result counts models, so it must not be used as a chunk
// number.
PxSint32 getBankObjName2ModelBankObjNo(const char* bankName, const char* objectName)
{
    return Lookup(g_BankName2ModelBankObjGroupMap, "grpIte != g_BankName2ModelBankObjGroupMap.end()", bankName,
                  objectName);
}
