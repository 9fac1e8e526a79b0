// The stage host: runs one stage of a play and owns what the stage loads.
// Its data banks: the stage's scripts request banks of load type 3 by name,
// poll until they have arrived, and the host frees them when the stage ends.
#pragma once
#include "PxTypes.h"

#include <list>
#include <string>
#include <vector>

namespace morven {

// A line of script debug text.
struct BriDebugDisp {
    int slot = 0;
    int x = 0;
    int y = 0;
    std::string str;
};

constexpr int kDebugDispLines = 32;

class KalvretStage {
public:
    KalvretStage() = default;
    ~KalvretStage() = default;
    KalvretStage(const KalvretStage&) = delete;
    KalvretStage& operator=(const KalvretStage&) = delete;

    // ---- data banks ----
    // Requests the bank once; only banks of load type 3 are loaded.
    void loadBank(const std::string& bankName);
    void removeBank(const std::string& bankName);
    // Forgets and frees the bank; a stage bank the host never requested stops.
    void removeBank(int bankNo);
    // Frees every bank of both lists (the clean-up collects garbage after it).
    void removeAllBank();
    // True when no requested bank is still loading.
    bool isLoadBank();
    // True when the bank has been reported loaded.
    bool isLoadBank(int bankNo);
    bool isLoadBank(const std::string& bankName);
    // Moves the banks the data manager reports loaded to the loaded list.
    void updateLoadBank();
    bool isBankQueueEmpty() const { return nowLoadingBankQue_.empty(); }

    // Debug configuration: prints the script debug text lines while enabled.
    void debugDisp() const;

    const std::list<int>& loadingBanks() const { return nowLoadingBankQue_; }
    const std::list<int>& loadedBanks() const { return loadedBankList_; }

private:
    std::list<int> nowLoadingBankQue_;   // requested, not yet reported loaded; request order
    std::list<int> loadedBankList_;      // reported loaded, in the order found
};

extern KalvretStage* g_pKalvretStage;            // the host last prepared; the stage natives act on it
extern std::vector<BriDebugDisp> g_dbgPrintList;   // debug: the script debug text lines
extern unsigned g_EnableDebugDisp;                 // debug: show them

// The stage host's rows of the native table; called once at start-up.
void KalvretStageRegisterNatives();

}  // namespace morven
