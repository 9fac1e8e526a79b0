// The stage host's data banks.
#include "KalvretStage.h"

#include "BankTable.h"
#include "DataMgr.h"
#include "JobMgr.h"
#include "KalvretAssert.h"

#include <algorithm>

namespace morven {
namespace {

// Moves bank numbers between three lists: waiting, loaded and failed. A load request puts a bank
// in the waiting list, and updateLoadBank moves it on once the data manager reports success or
// failure. The isLoadBank queries run that step first, so their answers are current. Requests to
// load or free go out only for banks of the one type named here.
constexpr PxSint32 kStageBankType = 3;

bool Contains(const std::list<int>& list, int bankNo)
{
    return std::find(list.begin(), list.end(), bankNo) != list.end();
}

const char* NameOf(int bankNo)
{
    // A number without a name gives an empty text, since the result is passed straight to %s,
    // where null is not allowed.
    const char* name = getBankNo2BankName(bankNo);
    return name ? name : "";
}

// Queues a forced free when the host loads banks of this kind.
void FreeStageBank(int bankNo)
{
    if (DataMgr_GetDataBankType(bankNo) == kStageBankType) JobMgr_ReqFreeDataBank(bankNo, 1);
}

}  // namespace

void KalvretStage::loadBank(const std::string& bankName)
{
    if (PX_DEBUG) KALVRET_LOG("loadBank = %s", bankName.c_str());
    const int bankNo = getBankName2BankNo(bankName.c_str());
    // A bank already loaded or on its way is not requested twice. A failed one passes this test,
    // which is what allows the retry below.
    if (Contains(loadedBankList_, bankNo) || Contains(nowLoadingBankQue_, bankNo)) return;
    if (DataMgr_GetDataBankType(bankNo) == kStageBankType) {
        failedBankList_.remove(bankNo);   // a bank that failed before is tried again
        if (JobMgr_ReqEntryDataBank(bankNo, 0, 1) == JOB_REQ_NO_NODE) {
            // Never queued, so it would never arrive.
            failBank(bankNo);
            return;
        }
        nowLoadingBankQue_.push_back(bankNo);
        return;
    }
    if (PX_DEBUG) KALVRET_LOG("%s", "do not load bank...   you can load bank of BANKTYPE_DATA.");
}

void KalvretStage::removeBank(const std::string& bankName)
{
    removeBank(getBankName2BankNo(bankName.c_str()));
}

void KalvretStage::removeBank(int bankNo)
{
    // Takes the bank out of whichever list holds it, then queues the free. A bank still loading
    // may be removed too; it leaves the waiting list, so isLoadBank() no longer waits for it.
    if (PX_DEBUG) KALVRET_LOG("removeBank = %d = %s", bankNo, NameOf(bankNo));
    auto loading = std::find(nowLoadingBankQue_.begin(), nowLoadingBankQue_.end(), bankNo);
    auto loaded = std::find(loadedBankList_.begin(), loadedBankList_.end(), bankNo);
    auto failed = std::find(failedBankList_.begin(), failedBankList_.end(), bankNo);
    if (loading != nowLoadingBankQue_.end()) {
        nowLoadingBankQue_.erase(loading);
    } else if (loaded != loadedBankList_.end()) {
        loadedBankList_.erase(loaded);
    } else if (failed != failedBankList_.end()) {
        // Forgetting a failed bank counts as a normal removal and does not reach the stop below.
        failedBankList_.erase(failed);
    } else if (DataMgr_GetDataBankType(bankNo) == kStageBankType) {
        KalvretAssertStop(__FILE__, __LINE__, "0", "Unknown  bankNo = %d = %s", bankNo, NameOf(bankNo));
    }
    FreeStageBank(bankNo);
    JobMgr_ReqEntryGarbageCollection();
}

void KalvretStage::removeAllBank()
{
    if (PX_DEBUG) KALVRET_LOG("%s", "removeAllBank");
    for (std::list<int>* list : {&loadedBankList_, &nowLoadingBankQue_, &failedBankList_}) {
        for (int bankNo : *list) {
            if (PX_DEBUG) KALVRET_LOG("bankNo = %d = %s", bankNo, NameOf(bankNo));
            FreeStageBank(bankNo);
        }
        // Cleared after the loop, as FreeStageBank does not touch the lists being walked.
        list->clear();
    }
}

// Polls the waiting banks; erase returns the next iterator, so several banks can move on in one
// pass.
void KalvretStage::updateLoadBank()
{
    for (auto it = nowLoadingBankQue_.begin(); it != nowLoadingBankQue_.end();) {
        if (DataMgr_IsLoadDataBank(*it)) {
            loadedBankList_.push_back(*it);
            it = nowLoadingBankQue_.erase(it);
        } else if (DataMgr_IsFailDataBank(*it)) {
            // The data manager gave up on it: it will not arrive, so nobody waits for it.
            failBank(*it);
            it = nowLoadingBankQue_.erase(it);
        } else {
            ++it;
        }
    }
}

// Only records the failure. A caller that has the bank in the waiting list must erase it there
// itself, as updateLoadBank does.
void KalvretStage::failBank(int bankNo)
{
    KALVRET_LOG("loadBank failed = %d = %s", bankNo, NameOf(bankNo));
    failedBankList_.push_back(bankNo);
}

bool KalvretStage::isLoadBank()
{
    updateLoadBank();
    // True when nothing is waiting, which includes the case where banks failed or none were
    // requested.
    return nowLoadingBankQue_.empty();
}

bool KalvretStage::isLoadBank(int bankNo)
{
    updateLoadBank();
    if (Contains(nowLoadingBankQue_, bankNo)) return false;
    // A failed or never requested bank gives false here, although it does not hold up the query
    // for all banks.
    return Contains(loadedBankList_, bankNo);
}

bool KalvretStage::isLoadBank(const std::string& bankName)
{
    return isLoadBank(getBankName2BankNo(bankName.c_str()));
}

}  // namespace morven
