// Preload mode.
#include "PreLoadTask.h"
#include "ConfigMgr.h"
#include "DataMgr.h"
#include "JobMgr.h"
#include "ModeCtrl.h"

#include <cstdio>

// One record a bank in bank-number order; the types are those of the bank
// table (0 and 1 are loaded here, 3 and 4 skipped).
const PreLoadBank preLoadBankList[148] = {
    {0, 0, 1}, {1, 4, 1}, {2, 4, 1}, {3, 4, 1}, {4, 0, 1}, {5, 4, 1}, {6, 4, 1}, {7, 4, 1},
    {8, 4, 1}, {9, 4, 1}, {10, 4, 1}, {11, 4, 1}, {12, 4, 1}, {13, 4, 1}, {14, 4, 1}, {15, 4, 1},
    {16, 4, 1}, {17, 4, 1}, {18, 4, 1}, {19, 1, 1}, {20, 1, 1}, {21, 1, 1}, {22, 1, 1}, {23, 1, 1},
    {24, 1, 1}, {25, 1, 1}, {26, 1, 1}, {27, 1, 1}, {28, 1, 1}, {29, 1, 1}, {30, 1, 1}, {31, 1, 1},
    {32, 1, 1}, {33, 1, 1}, {34, 3, 1}, {35, 3, 1}, {36, 3, 1}, {37, 1, 1}, {38, 3, 1}, {39, 1, 1},
    {40, 1, 1}, {41, 1, 1}, {42, 1, 1}, {43, 1, 1}, {44, 1, 1}, {45, 1, 1}, {46, 1, 1}, {47, 1, 1},
    {48, 1, 1}, {49, 1, 1}, {50, 1, 1}, {51, 1, 1}, {52, 1, 1}, {53, 1, 1}, {54, 1, 1}, {55, 1, 1},
    {56, 1, 1}, {57, 1, 1}, {58, 1, 1}, {59, 1, 1}, {60, 1, 1}, {61, 1, 1}, {62, 1, 1}, {63, 1, 1},
    {64, 1, 1}, {65, 1, 1}, {66, 1, 1}, {67, 1, 1}, {68, 1, 1}, {69, 1, 1}, {70, 1, 1}, {71, 1, 1},
    {72, 1, 1}, {73, 1, 1}, {74, 1, 1}, {75, 1, 1}, {76, 1, 1}, {77, 1, 1}, {78, 1, 1}, {79, 1, 1},
    {80, 1, 1}, {81, 1, 1}, {82, 1, 1}, {83, 1, 1}, {84, 1, 1}, {85, 1, 1}, {86, 1, 1}, {87, 1, 1},
    {88, 1, 1}, {89, 1, 1}, {90, 1, 1}, {91, 1, 1}, {92, 1, 1}, {93, 1, 1}, {94, 1, 1}, {95, 1, 1},
    {96, 1, 1}, {97, 1, 1}, {98, 4, 1}, {99, 1, 1}, {100, 1, 1}, {101, 3, 1}, {102, 1, 1}, {103, 1, 1},
    {104, 1, 1}, {105, 1, 1}, {106, 1, 1}, {107, 1, 1}, {108, 1, 1}, {109, 3, 1}, {110, 3, 1}, {111, 1, 1},
    {112, 1, 1}, {113, 1, 1}, {114, 3, 1}, {115, 3, 1}, {116, 3, 1}, {117, 1, 1}, {118, 3, 1}, {119, 3, 1},
    {120, 3, 1}, {121, 1, 1}, {122, 3, 1}, {123, 3, 1}, {124, 3, 1}, {125, 3, 1}, {126, 1, 1}, {127, 3, 1},
    {128, 3, 1}, {129, 3, 1}, {130, 3, 1}, {131, 3, 1}, {132, 3, 1}, {133, 3, 1}, {134, 3, 1}, {135, 3, 1},
    {136, 3, 1}, {137, 3, 1}, {138, 3, 1}, {139, 3, 1}, {140, 3, 1}, {141, 3, 1}, {142, 3, 1}, {143, 3, 1},
    {144, 3, 1}, {145, 3, 1}, {146, 3, 1}, {147, 3, 1},
};

namespace {

constexpr char kSpinner[4] = {'-', '\\', '|', '/'};
// Has to equal the length of preLoadBankList: Main uses it as the bound of its walk and as the
// test for the end.
constexpr PxSint32 kBankNum = 148;

bool Skipped(PxSint32 type) { return type == 3 || type == 4; }

}  // namespace

PreLoadTask::PreLoadTask(VlTask* parent) : VlTask(parent) { clear(); }

PreLoadTask::~PreLoadTask() { clear(); }

// Resets the walk, not the text layout. Shared by the constructor and the destructor.
void PreLoadTask::clear()
{
    done_ = 0;
    loading_ = 0;
    bank_index_ = 0;
    counter_ = 0;
}

void PreLoadTask::Pre()
{
    // The layout is worked out once; Main does nothing until SetReady has been called here.
    if (CheckReady()) return;
    PxUint32 w = 0, h = 0;
    ConfigMgr_GetScreenSize(&w, &h);
    FONT_ROWS_ = ConfigMgr_GetScreenRatio() == 1 ? 30 : 24;
    FONT_COLS_ = 80;
    // Whole pixels, the remainder dropped: at 640x480 with 30 rows a cell is 8 by 16.
    FONT_WIDTH_ = PxSint32(w) / FONT_COLS_;
    FONT_HEIGHT_ = PxSint32(h) / FONT_ROWS_;
    SetReady();
}

void PreLoadTask::Main()
{
    if (!CheckReady()) return;
    // With no bank in flight, step over the skipped types and request the next one. bank_index_
    // then stays on that bank until it has loaded or failed, because the test below looks it up by
    // the same index. After bank 0, for example, 1 to 3 are skipped and 4 is requested.
    if (!loading_) {
        while (bank_index_ < kBankNum && Skipped(preLoadBankList[bank_index_].type)) ++bank_index_;
        if (bank_index_ < kBankNum) {
            DataMgr_EnableFetchShader(0);
            JobMgr_ReqEntryDataBank(preLoadBankList[bank_index_].bank, 0, preLoadBankList[bank_index_].bind);
            loading_ = 1;
        }
    }
    // A bank that failed to load counts as done: its entry has logged why.
    if (loading_ && (DataMgr_IsLoadDataBank(preLoadBankList[bank_index_].bank) ||
                     DataMgr_IsFailDataBank(preLoadBankList[bank_index_].bank))) {
        JobMgr_ReqEntryGarbageCollection();
        // Clearing loading_ lets the next call request another bank, so two are never in flight
        // together.
        loading_ = 0;
        ++bank_index_;
    }
    // Tested on every call, not just after a load, because the list ends in skipped banks: after
    // bank 126 the index is 127, and the next call walks it to 148 without a request and finishes
    // here.
    if (bank_index_ > kBankNum - 1) done_ = 1;
}

// The text is kept for the debug print, which draws it once the render
// system has one.
void PreLoadTask::Draw()
{
    // Wrapped before it is used as an index, since the increment at the end can leave it at 4.
    counter_ &= 3;
    // Centres a line of 30 characters: (80 - 30) / 2 = 25 columns, or 200 pixels with cells 8
    // wide. The row below is centred the same way for two lines.
    text_x_ = ((FONT_COLS_ - 30) / 2) * FONT_WIDTH_;
    text_y_ = ((FONT_ROWS_ - 2) / 2) * FONT_HEIGHT_;
    std::snprintf(text_[0], sizeof text_[0], "APPLICATION INITIALIZING...  %c", kSpinner[counter_]);
    // bank_index_ counts the banks passed, skipped ones included, so the figure can jump by
    // several at once and ends at 148/148.
    std::snprintf(text_[1], sizeof text_[1], "PROGRESS...%3d/%3d", bank_index_, kBankNum);
    ++counter_;
}

void PreLoadTask::Post()
{
    // done_ stays set once Main has raised it, so the request is repeated on every call until the
    // task goes.
    if (done_) RequestNextMode();
}

VlTask* NewPRELOAD()
{
    // The task needs ModeCtrl as its parent and is recorded there as the current mode, so without
    // one nothing is made and the caller gets null.
    if (!ModeCtrl) return nullptr;
    auto* task = new PreLoadTask(ModeCtrl);
    ModeCtrl->pMode = task;
    return task;
}
