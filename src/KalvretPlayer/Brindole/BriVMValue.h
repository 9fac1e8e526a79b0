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

    void SetIntVal(PxSint32 v) { SetVal(ATTR_INT, v); }
    void SetFloatVal(PxFloat32 f)
    {
        PxUint32 bits;
        memcpy(&bits, &f, 4);
        SetVal(ATTR_FLOAT, PxSint32(bits));
    }
    void SetVal(PxUint8 Attr, PxSint32 Val) { Word_ = PxUint64(Attr) << 32 | PxUint32(Val); }
    void SetVal(const BriVMStackValue& rhs) { Word_ = rhs.Word_; }

    bool IsFloat() const { return GetAttr() == ATTR_FLOAT; }
    bool IsInt() const { return (Word_ >> 32) == 0; }   // attribute 0 exactly
    PxUint8 GetAttr() const { return PxUint8(Word_ >> 32); }
    PxSint32 GetVal() const { return PxSint32(PxUint32(Word_)); }   // raw payload
    PxSint32 GetIntVal() const { return IsFloat() ? BriFloatToS32(Bits()) : GetVal(); }
    PxFloat32 GetFloatVal() const { return IsFloat() ? Bits() : PxFloat32(GetVal()); }

    // Through single precision, then truncated: 16777217 reads as 16777216,
    // and -1.5 as an unsigned 32-bit value is 4294967295.
    explicit operator int() const { return BriFloatToS32(GetFloatVal()); }
    explicit operator PxUint32() const { return PxUint32(BriFloatToS64(GetFloatVal())); }

private:
    PxFloat32 Bits() const
    {
        const PxUint32 bits = PxUint32(Word_);
        PxFloat32 f;
        memcpy(&f, &bits, 4);
        return f;
    }

    // The attribute in the high half, the integer or the float's bits in the
    // low half: one word, so a value is stored and loaded whole and a pop
    // right after a push reads straight from the pending store.
    PxUint64 Word_;
};

// LIFO of values; popping an empty stack stops the program.
class BriVMStack {
public:
    // A runaway script stops here instead of taking all memory.
    static constexpr size_t kMaxDepth = 1u << 20;

    BriVMStack() = default;
    ~BriVMStack();
    BriVMStack(const BriVMStack&) = delete;
    BriVMStack& operator=(const BriVMStack&) = delete;

    // Inline: every instruction goes through these.
    void Push(const BriVMStackValue& value)
    {
        if (__builtin_expect(Top_ == End_, 0)) Grow();
        *Top_++ = value;
    }
    BriVMStackValue Pop()
    {
        if (__builtin_expect(Top_ == Base_, 0)) EmptyStop();
        return *--Top_;
    }
    size_t Size() const { return size_t(Top_ - Base_); }
    bool Empty() const { return Top_ == Base_; }
    void Clear() { Top_ = Base_; }

    // The run loop keeps the top in a register between these: it reads the
    // bounds, works inside them and hands the top back before anything else
    // looks at the stack.
    BriVMStackValue* Base() const { return Base_; }
    BriVMStackValue* Top() const { return Top_; }
    BriVMStackValue* End() const { return End_; }
    void SetTop(BriVMStackValue* top) { Top_ = top; }
    // Room for one more value, or the full stop at kMaxDepth.
    void Grow();
    [[noreturn]] static void EmptyStop();

private:
    [[noreturn]] static void FullStop();

    BriVMStackValue* Base_ = nullptr;
    BriVMStackValue* Top_ = nullptr;
    BriVMStackValue* End_ = nullptr;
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
    // The run loop reads and writes locals in place, inside GetSize().
    BriVMStackValue* Data() const { return pVarArr_; }

private:
    [[noreturn]] void IndexStop(PxUint32 No) const;

    PxUint32 ArrSize_ = 0;
    BriVMStackValue* pVarArr_ = nullptr;
};
