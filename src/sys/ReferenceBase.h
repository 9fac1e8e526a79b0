// A reference-counted base: created with one reference; the last Release
// deletes the object. The debug configuration stops, through the C library's
// assertion, on a reference taken from a dead object and on destroying an
// object still referenced, naming the source "sys/reference"; release makes
// neither check.
#pragma once
#include "PxTypes.h"

#include <cassert>

#ifdef NDEBUG
#define REFERENCE_ASSERT(expr) static_cast<void>(0)
#else
#define REFERENCE_ASSERT(expr) \
    ((expr) ? static_cast<void>(0) : __assert_fail(#expr, "sys/reference", __LINE__, __PRETTY_FUNCTION__))
#endif

class ReferenceBase {
public:
    void AddRef() const
    {
        REFERENCE_ASSERT(m_ref>0);
        ++m_ref;
    }
    void Release() const
    {
        if (--m_ref <= 0) delete this;
    }
    PxSint32 GetRef() const { return m_ref; }

protected:
    ReferenceBase() = default;
    virtual ~ReferenceBase() { REFERENCE_ASSERT(m_ref<=0); }

private:
    mutable PxSint32 m_ref = 1;
};

#undef REFERENCE_ASSERT
