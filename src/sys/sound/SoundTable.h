// The sound table: every sound the game can request, by request number. A
// row names the category that plays it and where its data lies. The rows are
// written once, in SoundTable.def, and expanded here into the request numbers.
#pragma once
#include "PxTypes.h"

#include <cstddef>

// Request numbers: the row index of each sound.
enum SE_PROPERTY_ID : PxSint32 {
#define SE_ROW(name, acxno, category, bank) name,
#include "sound/SoundTable.def"
#undef SE_ROW
    SE_PROPERTY_TBL_NUM
};
static_assert(SE_PROPERTY_TBL_NUM == 915);

constexpr size_t SE_PROPERTY_NAME_SIZE = 32;

struct SE_PROPERTY {
    char     name[SE_PROPERTY_NAME_SIZE];   // zero-terminated
    PxSint32 acxno;      // file index in the archive, or cue number in the pack
    PxSint32 category;   // 0..5
    PxSint32 bank;       // archive partition (categories 0-2) or pack slot (3-5)
};
static_assert(sizeof(SE_PROPERTY) == 44);
static_assert(offsetof(SE_PROPERTY, acxno) == 32 && offsetof(SE_PROPERTY, bank) == 40);

extern const SE_PROPERTY SE_PROPERTY_TBL[SE_PROPERTY_TBL_NUM];

// The row whose name equals the text; -1 for no text or no match. Names are
// unique, so the first match from row 0 is the only one.
PxSint32 SoundTable_FindName(const char* name);
