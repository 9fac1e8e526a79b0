// Helpers of the collision tests: vector checks, and the two frames every
// primitive case runs in: none (the shape at the caller's origin) and a
// placement at (10, -3, 5) turned a quarter turn about Y, whose mapping from
// the shape's frame is written out here independently of the library.
#pragma once
#include "DvSystemRunning.h"
#include "PxMatrix.h"
#include "QmkSystem.h"
#include "collision/collision.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline testing::AssertionResult Near(const PxVector& got, const PxVector& want, float tol = 1e-4f)
{
    if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol && std::fabs(got.z - want.z) <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") != (" << want.x << ", "
                                       << want.y << ", " << want.z << ")";
}

struct TestFrame {
    const char* name;
    bool        placed;

    // A quarter turn about Y: (x, y, z) -> (z, y, -x), then the translation.
    PxVector Dir(const PxVector& v) const { return placed ? PxVector(v.z, v.y, -v.x) : PxVector(v.x, v.y, v.z); }
    PxVector Point(const PxVector& p) const
    {
        const PxVector r = Dir(p);
        return placed ? PxVector(r.x + 10.0f, r.y - 3.0f, r.z + 5.0f) : r;
    }
    // A fresh placement record for this frame (null for none).
    SAPCollisionOffset* Offset()
    {
        if (!placed) return nullptr;
        const PxVector pos(10.0f, -3.0f, 5.0f);
        const PxQuaternion rot(0.0f, 0.70710678f, 0.0f, 0.70710678f);
        APCollisionSetOffset(&offset, &pos, &rot);
        return &offset;
    }

    SAPCollisionOffset offset;   // the record Offset() hands out
};

inline TestFrame kFrames[] = {{"none", false, {}}, {"placed", true, {}}};

// The render system and the scene runtime that debug drawings queue into.
struct DrawingRig {
    DvSystemRunning render;
    std::vector<unsigned char> runtime = std::vector<unsigned char>(4 << 20);
    DrawingRig() { QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size())); }
    ~DrawingRig() { QmkExitQuillmarkSystem(); }
    bool Ok() const { return render.Ok(); }
};
