// The reader of "difficulty.set": tagged chunks "[name,version,count]" with
// integer values, applied as they are read to a sink (the game manager, or
// the fuzz harness):
//   Init     5 values, one starting level per operator setting; the one at
//            the setting's place goes through the sink's set rule
//   Range    5 (lowest, highest) pairs; the pairs up to the setting's place
//            are applied in turn; a reversed pair is refused
//   Time     frames per rise (above 0)
//   TwoLvUp  the one- and two-player life thresholds
//   Exchange 4 rows of 20 levels; a short row keeps its other entries
// A file that ends inside "Time" or "TwoLvUp" stops the reading; inside the
// others it ends that chunk (or row). With strict set (the debug
// configuration) an unknown chunk or a wrong count stops the program on the
// assertion; otherwise the unknown chunk is skipped, and as many values or
// rows as the header says are read, never more rows than the table has.
// Sink: Level(v), Range(lo, hi), UpFrame(v), TwoLvUp(which 0/1, v),
// Exchange(row 0..3, entry 0..19, v).
#pragma once
#include "FileImpExp.h"
#include "PxError.h"

#include <cstring>

constexpr PxSint32 DIFF_SETTING_NUM = 5;   // operator settings 0..4
constexpr PxSint32 DIFF_SET_ROWS = 4, DIFF_SET_ENTRIES = 20;

template <class Sink>
void ReadDifficultySet(const char* text, const char* source, PxSint32 setting, bool strict, Sink& sink)
{
    if (!text) return;
    if (setting < 0 || setting >= DIFF_SETTING_NUM) {
        if (strict) _pxErrorAssertStop("SystemDifficulty>=DIFFICULTY_EASIEST && SystemDifficulty<=DIFFICULTY_HARDEST",
                                       __FILE__, __LINE__);
        PxLogPrint("%s: operator difficulty %d outside 0..4; taken as 2", source, int(setting));
        setting = 2;
    }
    const auto count = [&](const char* name, PxSint32 got, PxSint32 want, const char* expr) {
        if (got == want) return;
        if (strict) _pxErrorAssertStop(expr, __FILE__, __LINE__);
        PxLogPrint("%s: chunk %s holds %d, not %d", source, name, int(got), int(want));
    };
    FileImp imp(text);
    char name[FILEIMP_TOKEN_MAX + 1] = {};
    PxSint32 version = 0, num = 0;
    while (imp.GetChankHeader(name, &version, &num) == 0) {
        PxSint32 v = 0;
        if (std::strcmp(name, "Init") == 0) {
            count(name, num, DIFF_SETTING_NUM, "ChankNum == 5");
            for (PxSint32 i = 0; i < num && i <= setting; ++i) {
                if (imp.Get(&v) != 0) break;
                if (i == setting) sink.Level(v);
            }
        } else if (std::strcmp(name, "Range") == 0) {
            count(name, num, DIFF_SETTING_NUM, "ChankNum == 5");
            for (PxSint32 i = 0; i < num && i <= setting; ++i) {
                PxSint32 lo = 0, hi = 0;
                if (imp.Get(&lo) != 0 || imp.Get(&hi) != 0) break;
                if (lo > hi) {
                    PxLogPrint("%s: Range pair %d (%d, %d) is reversed; refused", source, int(i), int(lo), int(hi));
                    continue;
                }
                sink.Range(lo, hi);
            }
        } else if (std::strcmp(name, "Time") == 0) {
            count(name, num, 1, "ChankNum == 1");
            if (imp.Get(&v) != 0) return;
            if (v > 0) sink.UpFrame(v);
            else PxLogPrint("%s: Time %d is not a frame count; refused", source, int(v));
        } else if (std::strcmp(name, "TwoLvUp") == 0) {
            count(name, num, 1, "ChankNum == 1");
            if (imp.Get(&v) != 0) return;
            sink.TwoLvUp(0, v);
            if (imp.Get(&v) != 0) return;
            sink.TwoLvUp(1, v);
        } else if (std::strcmp(name, "Exchange") == 0) {
            count(name, num, DIFF_SET_ROWS, "ChankNum == 4");
            const PxSint32 rows = num < DIFF_SET_ROWS ? num : DIFF_SET_ROWS;
            for (PxSint32 r = 0; r < rows; ++r)
                for (PxSint32 j = 0; j < DIFF_SET_ENTRIES; ++j) {
                    if (imp.Get(&v) != 0) break;
                    sink.Exchange(r, j, v);
                }
        } else {
            if (strict) _pxErrorAssertStop("0", __FILE__, __LINE__);
            PxLogPrint("%s: unknown chunk \"%s\" skipped", source, name);
        }
    }
}
