// A reference-counted base: created with one reference; the last Release
// deletes the object. The debug configuration stops, through the C library's
// assertion, on a reference taken from a dead object and on destroying an
// object still referenced; release makes neither check.
#pragma once
#include "PxTypes.h"

#include <cassert>

class ReferenceBase {
public:
    void AddRef() const
    {
        assert(m_ref>0);
        ++m_ref;
    }
    void Release() const
    {
        if (--m_ref <= 0) delete this;
    }
    PxSint32 GetRef() const { return m_ref; }

protected:
    ReferenceBase() = default;
    virtual ~ReferenceBase() { assert(m_ref<=0); }

private:
    mutable PxSint32 m_ref = 1;
};
