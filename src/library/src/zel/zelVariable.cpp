// The value type, its conversions, variable lists and the host-function registry.
#include "zelVariable.h"

#include "PxNumber.h"
#include "zelAllocator.h"
#include "zelScriptObject.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zel {

// The pool is read when a value is converted, so a constant value holds just an index and its text
// changes if this vector is refilled.
std::vector<std::string> Variable::sm_constant;
const Variable VARVAL_NULL(VAT_NULL);
const Variable VARVAL_UNDEFINED(VAT_UNDEFINED);
VariableList g_globalVariableList;

s32 zel_FloatToInt(float f) { return PxTruncOr<s32>(f, INT32_MIN); }

s32 zel_atoi(const char* text) { return PxAtoiSat(text); }

// The nearest float: past the largest float by less than half its last step
// (2^104) still rounds to it, from that half step on to an infinity.
real zel_DoubleToFloat(double d)
{
    // The largest float is 2^128 - 2^104, so the limit is 2^128 - 2^103, which a double holds
    // exactly. A value right on it goes to infinity.
    constexpr double kMax = double(FLT_MAX), kToInfinity = kMax + 0x1p103;
    if (d >= kToInfinity) return HUGE_VALF;
    if (d <= -kToInfinity) return -HUGE_VALF;
    if (d > kMax) return FLT_MAX;
    if (d < -kMax) return -FLT_MAX;
    // NaN fails all four comparisons and stays NaN through the cast; any other value here is
    // inside the float range.
    return real(d);
}

real zel_atof(const char* text) { return zel_DoubleToFloat(strtod(text, nullptr)); }

// ---- construction, copy, cleanup -----------------------------------------------------

Variable::Variable(const char* text) : m_type(VAT_STRING)
{
    m_pointer = nullptr;
    CopyString(text ? text : "");
}

Variable::Variable(const std::string& text) : m_type(VAT_STRING)
{
    m_pointer = nullptr;
    CopyString(text);
}

Variable& Variable::operator=(const Variable& var)
{
    // Copied first: var may live inside the object this value releases.
    Variable copy(var);
    return *this = std::move(copy);
}

Variable& Variable::operator=(Variable&& var) noexcept
{
    // Without this test, moving into old would empty var too and a self-assignment would lose the
    // value.
    if (this == &var) return *this;
    // The old payload is released last, after this value holds the new one.
    Variable old(std::move(*this));
    m_type = var.m_type;
    m_pointer = var.m_pointer;
    // var gives up the payload, or both destructors would free one text or release one reference
    // twice.
    var.m_type = VAT_UNDEFINED;
    var.m_pointer = nullptr;
    return *this;
}

// Overwrites the payload without releasing the old one, so it must run on a value that owns
// nothing, as the copy constructor arranges.
void Variable::Copy(const Variable& var)
{
    m_type = var.m_type;
    m_pointer = var.m_pointer;
    if (m_type == VAT_STRING) {
        m_str = nullptr;
        CopyString(var.m_str ? var.m_str : "");
    } else if (m_type == VAT_OBJECT && m_object) {
        m_object->AddRef();
    }
}

void Variable::Cleanup()
{
    if (m_type == VAT_STRING) FreeString();
    else if (m_type == VAT_OBJECT && m_object) {
        ASObject* object = m_object;
        // Cleared before Release, so anything the release sets off finds no object here, and a
        // second Cleanup does not release again.
        m_object = nullptr;
        object->Release();
    }
}

void Variable::CopyString(const char* text)
{
    const size_t n = strlen(text);
    m_str = static_cast<char*>(Allocator::instance().allocate(n + 1));
    memcpy(m_str, text, n + 1);
}

void Variable::CopyString(const std::string& text) { CopyString(text.c_str()); }

void Variable::FreeString()
{
    Allocator::instance().deallocate(m_str);
    m_str = nullptr;
}

void Variable::Duplicate(Variable& dest) const
{
    // Pool constants become text of their own here, so a stored variable survives a change of the
    // pool. The text is built before dest is written, so dest may be this same value.
    if (IsString()) dest = Variable(ToStringValue());
    else dest = *this;
}

// ---- conversions ----------------------------------------------------------------------

const char* Variable::ConstantText() const
{
    if (m_integer < 0 || size_t(m_integer) >= sm_constant.size()) return "";
    return sm_constant[size_t(m_integer)].c_str();
}

real Variable::ToRealValue() const
{
    switch (m_type) {
    case VAT_STRING: return zel_atof(GetText());
    case VAT_FLOAT:
    case VAT_DOUBLE: return m_real;
    case VAT_BOOLEAN:
    // Single precision is exact for whole numbers up to 2^24; 16777217 becomes 16777216.
    case VAT_INTEGER: return real(m_integer);
    case VAT_CONSTANT8:
    case VAT_CONSTANT16: return zel_atof(ConstantText());
    default: return 0;
    }
}

s32 Variable::ToIntegerValue() const
{
    switch (m_type) {
    case VAT_STRING: return zel_atoi(GetText());
    case VAT_FLOAT:
    case VAT_DOUBLE: return zel_FloatToInt(m_real);
    case VAT_BOOLEAN:
    case VAT_INTEGER: return m_integer;
    case VAT_CONSTANT8:
    case VAT_CONSTANT16: return zel_atoi(ConstantText());
    default: return 0;
    }
}

std::string Variable::ToStringValue() const
{
    char buf[64];
    switch (m_type) {
    case VAT_STRING: return GetText();
    case VAT_FLOAT:
    // Six decimals are written, so 1.5 gives 1.500000. The longest finite result takes 48 bytes
    // with sign and terminator, which fits buf.
    case VAT_DOUBLE: snprintf(buf, sizeof buf, "%f", double(m_real)); return buf;
    case VAT_NULL: return "null";
    case VAT_UNDEFINED: return "undefined";
    case VAT_BOOLEAN: return m_integer ? "true" : "false";
    case VAT_INTEGER: snprintf(buf, sizeof buf, "%d", m_integer); return buf;
    case VAT_CONSTANT8:
    case VAT_CONSTANT16: return ConstantText();
    default: return std::string();
    }
}

// Folds the storage types into classes, so that IsTypeEqualECMA finds an integer and a float
// alike, and a pool constant alike to an owned text.
VARIABLETYPE Variable::GetTypeECMA() const
{
    switch (m_type) {
    case VAT_FLOAT:
    case VAT_DOUBLE:
    case VAT_INTEGER: return VAT_NUMBER;
    case VAT_CONSTANT8:
    case VAT_CONSTANT16: return VAT_STRING;
    case VAT_CFUNCTION: return VAT_OBJECT;
    default: return VARIABLETYPE(m_type);
    }
}

bool Variable::IsFunctionObject() const
{
    return m_type == VAT_OBJECT && m_object && m_object->GetType() == ASObject::TYPE_FUNCTION;
}

Variable Variable::CallFunction(MovieClip* state, const std::vector<Variable>& args) const
{
    if (m_type == VAT_CFUNCTION) return m_function ? m_function(args) : Variable();
    if (IsFunctionObject()) return static_cast<ASFunction*>(m_object)->Invoke(state, args);
    return Variable();
}

// ---- variable lists ---------------------------------------------------------------------

void vl_Set(VariableList& varList, std::string_view name, const Variable& var)
{
    auto it = varList.find(name);
    if (it == varList.end()) it = varList.emplace(std::string(name), Variable()).first;
    // Inserting into a map moves no other entry, so var may itself be a value in this list.
    var.Duplicate(it->second);
}

Variable vl_Get(const VariableList& varList, std::string_view name)
{
    // A missing name and a stored undefined both come back as undefined; vl_Is and vl_Find tell
    // them apart.
    const auto it = varList.find(name);
    return it == varList.end() ? Variable() : it->second;
}

const Variable* vl_Find(const VariableList& varList, std::string_view name)
{
    // The pointer stays valid while other names are added or removed, and ends with the erasure of
    // this entry.
    const auto it = varList.find(name);
    return it == varList.end() ? nullptr : &it->second;
}

bool vl_Is(const VariableList& varList, std::string_view name) { return varList.find(name) != varList.end(); }

void vl_Remove(VariableList& varList, std::string_view name)
{
    const auto it = varList.find(name);
    if (it != varList.end()) varList.erase(it);
}

bool gvl_RegisterFunction(CFunction function, const std::string& name)
{
    // Any defined value blocks the name, null included; a missing or undefined entry can be taken.
    if (vl_Get(g_globalVariableList, name).IsDefined()) return false;
    vl_Set(g_globalVariableList, name, Variable(function));
    return true;
}

void gvl_RemoveFunction(const std::string& name)
{
    const auto it = g_globalVariableList.find(std::string_view(name));
    // Script data stored under the same name is kept.
    if (it != g_globalVariableList.end() && it->second.IsCFunction()) g_globalVariableList.erase(it);
}

}  // namespace zel
