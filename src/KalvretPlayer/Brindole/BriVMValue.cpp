// Script values, the value stack and variable scopes.
#include "BriVMValue.h"

#include "KalvretAssert.h"
#include "PxNumber.h"

#include <algorithm>
#include <cmath>

// Out of range and NaN give the lowest value, as the processor's conversion.
PxSint32 BriFloatToS32(PxFloat32 f) { return PxTruncOr<PxSint32>(f, INT32_MIN); }

PxSint64 BriFloatToS64(PxFloat32 f) { return PxTruncOr<PxSint64>(f, INT64_MIN); }

void BriVMStack::FullStop()
{
    KalvretAssertStop(__FILE__, __LINE__, "Stack_.size() < kMaxDepth", "%s", "Brindole VM Stack is Full...");
}

BriVMStack::~BriVMStack() { delete[] Base_; }

// Capacity runs 64, 128, 256 and so on up to kMaxDepth. The values move to a new block, so
// pointers taken earlier from Base, Top or End are stale afterwards.
void BriVMStack::Grow()
{
    const size_t size = Size();
    // Must precede the allocation: at kMaxDepth the new capacity would equal the size, and Push
    // would write past the block.
    if (size >= kMaxDepth) FullStop();
    const size_t capacity = std::min(kMaxDepth, std::max<size_t>(64, 2 * size));
    BriVMStackValue* const base = new BriVMStackValue[capacity];
    std::copy(Base_, Top_, base);
    delete[] Base_;
    Base_ = base;
    Top_ = base + size;
    End_ = base + capacity;
}

void BriVMStack::EmptyStop()
{
    KalvretAssertStop(__FILE__, __LINE__, "!Stack_.empty()", "%s", "Brindole VM Stack is Empty...");
}

void BriVMVariableManager::IndexStop(PxUint32 No) const
{
    KalvretAssertStop(__FILE__, __LINE__, "ArrSize_ > No", "ArrSize_ = %u, No = %u", ArrSize_, No);
}

BriVMVariableManager::~BriVMVariableManager() { delete[] pVarArr_; }

void BriVMVariableManager::AllocVariable(PxUint32 size)
{
    // Old values are dropped, not carried over, and pointers from Data become stale. Size 0 leaves
    // a null array, where every index ends in IndexStop.
    delete[] pVarArr_;
    pVarArr_ = size ? new BriVMStackValue[size] : nullptr;
    ArrSize_ = size;
}

void BriVMVariableManager::ClearVariable()
{
    for (PxUint32 i = 0; i < ArrSize_; ++i) pVarArr_[i].SetIntVal(0);
}

