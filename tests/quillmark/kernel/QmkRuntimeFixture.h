// Test helpers: a runtime started on its own work area for the life of the
// object, and a capture of what the runtime writes to standard error.
#pragma once
#include "QmkSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class QmkRuntime {
public:
    explicit QmkRuntime(QmUint32 size = 1u << 20) : _area(std::aligned_alloc(64, size))
    {
        QmkInitQuillmarkSystem(_area, size);
    }
    ~QmkRuntime()
    {
        QmkExitQuillmarkSystem();
        std::free(_area);
    }
    QmkRuntime(const QmkRuntime&) = delete;
    QmkRuntime& operator=(const QmkRuntime&) = delete;
    void* Area() const { return _area; }

private:
    void* _area;
};

class QmkStderr {
public:
    QmkStderr() { testing::internal::CaptureStderr(); }
    ~QmkStderr()
    {
        if (!_taken) testing::internal::GetCapturedStderr();
    }
    std::string Text()
    {
        _taken = true;
        return testing::internal::GetCapturedStderr();
    }

private:
    bool _taken = false;
};
