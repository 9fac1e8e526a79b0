// The scripts' value type: a type tag and one payload (number, owned text in
// the pool, constant-pool index, host function or one counted reference to
// a script object), its conversions, the variable lists (exact, case-
// sensitive names, shorter names first) and the host-function registry on
// the global list.
#pragma once
#include "zelTypes.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

enum _VARIABLETYPE {
    VAT_STRING = 0,
    VAT_FLOAT = 1,
    VAT_NULL = 2,
    VAT_UNDEFINED = 3,
    VAT_REGISTER = 4,      // declared only: registers are resolved when pushed
    VAT_BOOLEAN = 5,
    VAT_DOUBLE = 6,        // same single-precision payload, treated exactly as VAT_FLOAT
    VAT_INTEGER = 7,
    VAT_CONSTANT8 = 8,     // constant-pool index, read when converted
    VAT_CONSTANT16 = 9,
    VAT_NUMBER = 10,       // ECMA type class of numbers only; never stored
    VAT_CFUNCTION = 11,
    VAT_OBJECT = 12,
    COUNT_VARIABLE_TYPE = 13,
};
typedef _VARIABLETYPE VARIABLETYPE;

real zel_DoubleToFloat(double d);

// A host function: arguments first to last, result by value.
typedef Variable (*CFunction)(const std::vector<Variable>& args);

class Variable {
public:
    Variable() : m_type(VAT_UNDEFINED) { m_pointer = nullptr; }
    explicit Variable(VARIABLETYPE type) : m_type(type) { m_pointer = nullptr; }
    Variable(VARIABLETYPE type, s32 value) : m_type(type) { m_pointer = nullptr, m_integer = value; }
    Variable(s32 value) : m_type(VAT_INTEGER) { m_pointer = nullptr, m_integer = value; }
    Variable(long value) : Variable(s32(value)) {}   // the cabinet's long: 32 bits
    Variable(float value) : m_type(VAT_FLOAT) { m_pointer = nullptr, m_real = value; }
    Variable(double value) : Variable(zel_DoubleToFloat(value)) {}
    Variable(const char* text);
    Variable(const std::string& text);
    Variable(CFunction function) : m_type(VAT_CFUNCTION) { m_function = function; }
    Variable(ASObject* object) : m_type(VAT_OBJECT) { m_object = object; }   // adopts the caller's reference
    Variable(bool) = delete;   // booleans are Variable(VAT_BOOLEAN, 0 or 1)
    Variable(const Variable& var) : m_type(VAT_UNDEFINED) { m_pointer = nullptr, Copy(var); }
    Variable(Variable&& var) noexcept : m_type(var.m_type), m_pointer(var.m_pointer)
    {
        var.m_type = VAT_UNDEFINED;
        var.m_pointer = nullptr;
    }
    ~Variable() { Cleanup(); }

    Variable& operator=(const Variable& var);
    Variable& operator=(Variable&& var) noexcept;

    void Copy(const Variable& var);   // strings copied, objects shared with one more reference
    void Cleanup();                   // frees the text or releases the object; the type stays
    void CopyString(const char* text);
    void CopyString(const std::string& text);
    void FreeString();
    // dest becomes this value, with strings and pool constants as owned text.
    void Duplicate(Variable& dest) const;

    real        ToRealValue() const;
    s32         ToIntegerValue() const;
    std::string ToStringValue() const;

    VARIABLETYPE GetType() const { return VARIABLETYPE(m_type); }
    VARIABLETYPE GetTypeECMA() const;
    bool IsTypeEqualECMA(const Variable& var) const { return GetTypeECMA() == var.GetTypeECMA(); }

    bool IsString() const { return m_type == VAT_STRING || m_type == VAT_CONSTANT8 || m_type == VAT_CONSTANT16; }
    bool IsReal() const { return m_type == VAT_FLOAT || m_type == VAT_DOUBLE; }
    bool IsNumber() const { return IsReal() || m_type == VAT_INTEGER; }
    bool IsBoolean() const { return m_type == VAT_BOOLEAN; }
    bool IsNull() const { return m_type == VAT_NULL; }
    bool IsUndefined() const { return m_type == VAT_UNDEFINED; }
    bool IsDefined() const { return m_type != VAT_UNDEFINED; }
    bool IsObject() const { return m_type == VAT_OBJECT; }
    bool IsCFunction() const { return m_type == VAT_CFUNCTION; }
    bool IsFunctionObject() const;
    bool IsFunction() const { return IsCFunction() || IsFunctionObject(); }

    // The payload without a type check and without a reference.
    ASObject*  GetObject() const { return m_object; }
    void*      GetPointer() const { return m_pointer; }
    CFunction  GetCFunction() const { return m_type == VAT_CFUNCTION ? m_function : nullptr; }
    s32        GetInteger() const { return m_integer; }
    const char* GetText() const { return m_type == VAT_STRING && m_str ? m_str : ""; }

    // Host function: its result; script function: ASFunction::Invoke for the
    // clip state; anything else: undefined.
    Variable CallFunction(MovieClip* state, const std::vector<Variable>& args) const;

    static std::vector<std::string>& GetStringConstant() { return sm_constant; }
    static std::vector<std::string> sm_constant;   // the constant pool shared by every script

private:
    const char* ConstantText() const;   // pool entry, or "" outside the pool

    int m_type;
    union {
        s32       m_integer;
        real      m_real;
        void*     m_pointer;
        char*     m_str;
        ASObject* m_object;
        CFunction m_function;
    };
};

extern const Variable VARVAL_NULL;
extern const Variable VARVAL_UNDEFINED;

// Shorter names first; equal lengths byte by byte as signed characters.
struct stringLess {
    using is_transparent = void;
    static bool Less(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size()) return a.size() < b.size();
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) return s8(a[i]) < s8(b[i]);
        }
        return false;
    }
    bool operator()(std::string_view a, std::string_view b) const { return Less(a, b); }
};
typedef std::map<std::string, Variable, stringLess> VariableList;

extern VariableList g_globalVariableList;

void     vl_Set(VariableList& varList, std::string_view name, const Variable& var);
Variable vl_Get(const VariableList& varList, std::string_view name);
bool     vl_Is(const VariableList& varList, std::string_view name);
void     vl_Remove(VariableList& varList, std::string_view name);
// The stored value itself, or null: for reads that need no copy.
const Variable* vl_Find(const VariableList& varList, std::string_view name);

bool gvl_RegisterFunction(CFunction function, const std::string& name);
void gvl_RemoveFunction(const std::string& name);

// Conversions shared with the interpreter. A float outside the 32-bit range
// or NaN gives -2147483648, what the processor's conversion yields; a double
// rounds to the nearest float, an infinity past the float range; a text past
// the 32-bit range stops at its end.
s32  zel_FloatToInt(float f);
real zel_DoubleToFloat(double d);
s32  zel_atoi(const char* text);
real zel_atof(const char* text);

}  // namespace zel
