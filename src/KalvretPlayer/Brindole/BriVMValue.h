// Script values, the value stack and variable scopes of the script VM.
// A value is an integer or the bit pattern of a single-precision float.
#pragma once
#include "KalvretAssert.h"
#include "PxTypes.h"

#include <cstring>
#include <vector>

// Float to integer by truncation toward zero, defined for every input: NaN
// and values out of range give the most negative value, as the processor's
// own conversion does.
PxSint32 BriFloatToS32(PxFloat32 f);
PxSint64 BriFloatToS64(PxFloat32 f);

class BriVMStackValue {
public:
    enum : PxUint8 { ATTR_INT = 0, ATTR_FLOAT = 1 };

    BriVMStackValue() = default;  // unset
    BriVMStackValue(float f) { SetFloatVal(f); }
    BriVMStackValue(double d) { SetFloatVal(float(d)); }
    BriVMStackValue(unsigned char v) { SetIntVal(PxSint32(v)); }
    BriVMStackValue(unsigned short v) { SetIntVal(PxSint32(v)); }
    BriVMStackValue(char v) { SetIntVal(PxSint32(static_cast<signed char>(v))); }
    BriVMStackValue(signed char v) { SetIntVal(PxSint32(v)); }
    BriVMStackValue(short v) { SetIntVal(PxSint32(v)); }
    BriVMStackValue(int v) { SetIntVal(PxSint32(v)); }
    BriVMStackValue(unsigned int v) { SetIntVal(PxSint32(v)); }
    // The cabinet's long is 32 bits: only the low 32 bits are kept.
    BriVMStackValue(long v) { SetIntVal(PxSint32(PxUint32(v))); }
    BriVMStackValue(unsigned long v) { SetIntVal(PxSint32(PxUint32(v))); }

    void SetIntVal(PxSint32 v) { Attr_ = ATTR_INT; Val_ = v; }
    void SetFloatVal(PxFloat32 f) { Attr_ = ATTR_FLOAT; memcpy(&Val_, &f, 4); }
    void SetVal(PxUint8 Attr, PxSint32 Val) { Attr_ = Attr; Val_ = Val; }
    void SetVal(const BriVMStackValue& rhs) { Attr_ = rhs.Attr_; Val_ = rhs.Val_; }

    bool IsFloat() const { return Attr_ == ATTR_FLOAT; }
    PxUint8 GetAttr() const { return Attr_; }
    PxSint32 GetVal() const { return Val_; }   // raw payload
    PxSint32 GetIntVal() const { return IsFloat() ? BriFloatToS32(Bits()) : Val_; }
    PxFloat32 GetFloatVal() const { return IsFloat() ? Bits() : PxFloat32(Val_); }

    // Through single precision, then truncated: 16777217 reads as 16777216,
    // and -1.5 as an unsigned 32-bit value is 4294967295.
    explicit operator int() const { return BriFloatToS32(GetFloatVal()); }
    explicit operator PxUint32() const { return PxUint32(BriFloatToS64(GetFloatVal())); }

private:
    PxFloat32 Bits() const { PxFloat32 f; memcpy(&f, &Val_, 4); return f; }

    PxUint8  Attr_;   // ATTR_INT or ATTR_FLOAT
    PxSint32 Val_;    // the integer or the float's bits
};

// LIFO of values; popping an empty stack stops the program.
class BriVMStack {
public:
    // A runaway script stops here instead of taking all memory.
    static constexpr size_t kMaxDepth = 1u << 20;

    // Inline: every instruction goes through these.
    void Push(const BriVMStackValue& value)
    {
        if (__builtin_expect(Stack_.size() >= kMaxDepth, 0)) FullStop();
        // Field by field: a whole-record copy of a value just built by two
        // narrower stores stalls the processor's store forwarding.
        Stack_.emplace_back().SetVal(value.GetAttr(), value.GetVal());
    }
    BriVMStackValue Pop()
    {
        if (__builtin_expect(Stack_.empty(), 0)) EmptyStop();
        const BriVMStackValue top = Stack_.back();
        Stack_.pop_back();
        return top;
    }
    size_t Size() const { return Stack_.size(); }
    bool Empty() const { return Stack_.empty(); }
    void Clear() { Stack_.clear(); }

private:
    [[noreturn]] static void FullStop();
    [[noreturn]] static void EmptyStop();

    std::vector<BriVMStackValue> Stack_;
};

// One scope of variables; an index at or past the size stops the program.
class BriVMVariableManager {
public:
    constexpr BriVMVariableManager() = default;
    ~BriVMVariableManager();
    BriVMVariableManager(const BriVMVariableManager&) = delete;
    BriVMVariableManager& operator=(const BriVMVariableManager&) = delete;

    void AllocVariable(PxUint32 size);   // contents unset until ClearVariable
    void ClearVariable();                // every variable integer 0
    BriVMStackValue GetVar(PxUint32 No) const
    {
        if (__builtin_expect(No >= ArrSize_, 0)) IndexStop(No);
        return pVarArr_[No];
    }
    void SetVar(PxUint32 No, const BriVMStackValue& Val)
    {
        if (__builtin_expect(No >= ArrSize_, 0)) IndexStop(No);
        pVarArr_[No].SetVal(Val);
    }
    PxUint32 GetSize() const { return ArrSize_; }

private:
    [[noreturn]] void IndexStop(PxUint32 No) const;

    PxUint32 ArrSize_ = 0;
    BriVMStackValue* pVarArr_ = nullptr;
};
