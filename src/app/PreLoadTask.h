// The preload mode: walks the bank list, has the job queue load each bank
// that is to be resident (one at a time, a garbage collection after each) and
// shows "APPLICATION INITIALIZING..." with a bank counter; when the list is
// done it asks for the next mode.
#pragma once
#include "task/VlTask.h"

struct PreLoadBank {
    PxSint32 bank;
    PxSint32 type;   // the bank's load type; 3 and 4 are skipped
    PxBool   bind;
};
extern const PreLoadBank preLoadBankList[148];

class PreLoadTask : public VlTask {
public:
    explicit PreLoadTask(VlTask* parent);
    ~PreLoadTask() override;

    void Pre() override;
    void Main() override;
    void Draw() override;
    void Post() override;

    PxBool IsDone() const { return done_; }
    PxSint32 GetBankIndex() const { return bank_index_; }
    PxBool IsLoading() const { return loading_; }
    PxSint32 GetFontWidth() const { return FONT_WIDTH_; }
    PxSint32 GetFontHeight() const { return FONT_HEIGHT_; }
    // The last text drawn: position and its two lines (for tests).
    PxSint32 TextX() const { return text_x_; }
    PxSint32 TextY() const { return text_y_; }
    const char* TextLine(int i) const { return text_[i & 1]; }

private:
    void clear();

    PxSint32 FONT_ROWS_ = 24;
    PxSint32 FONT_COLS_ = 80;
    PxSint32 FONT_WIDTH_ = 0;
    PxSint32 FONT_HEIGHT_ = 0;
    PxBool   done_ = 0;
    PxSint32 bank_index_ = 0;
    PxBool   loading_ = 0;
    PxUint32 counter_ = 0;
    PxSint32 text_x_ = 0, text_y_ = 0;
    char     text_[2][48] = {};
};

VlTask* NewPRELOAD();
