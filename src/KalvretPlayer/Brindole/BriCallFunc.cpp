// The native-function table expanded from its one list, its lookup, and the
// seams standing in for natives that the layers above register at start-up.
#include "BriCallFunc.h"

#include "BriVMTask.h"
#include "KalvretAssert.h"

#include <cstring>

namespace {

// Pops what the native would have taken, then stops naming the row: a seam
// never invents a result.
void CallSeam(BriVMTask& VM, PxUint32 row)
{
    PxSint64 count = FuncArgCountTable[row];
    if (count < 0) count = 2 * PxSint64(VM.Stack_.Pop().GetIntVal());   // MakeStr: n, then n pairs
    for (PxSint64 i = 0; i < count; ++i) VM.Stack_.Pop();
    KALVRET_ASSERT_EXP(false, "HexToFuncArray[ Hex ] is registered",
                       "BRF_%s (row %u) is not available in this build", FuncStringTable[row], row);
}

template <PxUint32 Row>
int SeamNative(BriVMTask& VM)
{
    CallSeam(VM, Row);
    return 0;
}

#define BRI_NATIVE_FUNC_Built(row, Name) &BriVM::BRF_##Name
#define BRI_NATIVE_FUNC_Seam(row, Name) &SeamNative<row>
#define BRI_NATIVE_SEAM_Built(row, Name) nullptr
#define BRI_NATIVE_SEAM_Seam(row, Name) &SeamNative<row>

const BriCallFunc s_seam[BRI_FUNC_MAX] = {
    nullptr,
#define BRI_NATIVE_SEAM(row, Name, argc, kind) BRI_NATIVE_SEAM_##kind(row, Name),
    BRI_NATIVES(BRI_NATIVE_SEAM)
#undef BRI_NATIVE_SEAM
};

}  // namespace

const char* const FuncStringTable[BRI_FUNC_MAX] = {
    "---Dummy---",
#define BRI_NATIVE_NAME(row, Name, argc, kind) #Name,
    BRI_NATIVES(BRI_NATIVE_NAME)
#undef BRI_NATIVE_NAME
};

const PxSint32 FuncArgCountTable[BRI_FUNC_MAX] = {
    0,
#define BRI_NATIVE_ARGC(row, Name, argc, kind) argc,
    BRI_NATIVES(BRI_NATIVE_ARGC)
#undef BRI_NATIVE_ARGC
};

BriCallFunc HexToFuncArray[BRI_FUNC_MAX] = {
    nullptr,
#define BRI_NATIVE_FUNC(row, Name, argc, kind) BRI_NATIVE_FUNC_##kind(row, Name),
    BRI_NATIVES(BRI_NATIVE_FUNC)
#undef BRI_NATIVE_FUNC
};

// Each row sits at its own index: a row left out or out of order breaks the build.
namespace {
constexpr PxUint32 kRowNumbers[] = {
    0,
#define BRI_NATIVE_ROW(row, Name, argc, kind) row,
    BRI_NATIVES(BRI_NATIVE_ROW)
#undef BRI_NATIVE_ROW
};
static_assert(std::size(kRowNumbers) == BRI_FUNC_MAX);
constexpr bool RowsInOrder()
{
    for (PxUint32 i = 0; i < BRI_FUNC_MAX; ++i) {
        if (kRowNumbers[i] != i) return false;
    }
    return true;
}
static_assert(RowsInOrder());
}  // namespace

BriCallFunc GetBriCallFunc_FromBinHex(PxUint32 Hex)
{
    KALVRET_ASSERT0(Hex < BRI_FUNC_MAX);
    KALVRET_ASSERT(HexToFuncArray[Hex] != NULL, "Invalid function index : Hex = %u", Hex);
    return HexToFuncArray[Hex];
}

void BriSetCallFunc(PxUint32 Hex, const char* Name, BriCallFunc Func)
{
    KALVRET_ASSERT(Hex != 0 && Hex < BRI_FUNC_MAX, "Hex = %u", Hex);
    KALVRET_ASSERT(strcmp(FuncStringTable[Hex], Name) == 0, "row %u is %s, not %s", Hex, FuncStringTable[Hex], Name);
    HexToFuncArray[Hex] = Func ? Func : s_seam[Hex];
}

bool BriIsSeamCallFunc(PxUint32 Hex)
{
    return Hex < BRI_FUNC_MAX && s_seam[Hex] != nullptr && HexToFuncArray[Hex] == s_seam[Hex];
}
