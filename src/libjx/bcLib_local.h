// Transport state shared by the transport's own files only.
#pragma once
#include "bcLib.h"
#include "jxHost.h"

#include <mutex>

struct BcDriverState {
    JxDevice*  device = nullptr;   // null before the device is opened
    PxUint32   version = 0;
    PxBool     use015 = PX_FALSE;  // s_bUse015ioctl: the driver queues commands
    PxBool     use100 = PX_FALSE;  // s_bUse100ioctl: the driver also allocates the window
    std::mutex sem;                // s_sem: commands
    std::mutex semShm;             // s_semShm: window transfers and the block list
    std::mutex semSram;            // s_semSram: one SRAM step
    PxUint32   logMask = 0;
};

BcDriverState& bcState();

// Polling pace of the blocking waits (on the framework clock).
constexpr PxUint32 BC_POLL_MICRO = 100;

// Starts a deadline: true once more than the command time-out has passed.
struct BcDeadline {
    timeval start;
    BcDeadline() { bcGetTime(&start); }
    bool Expired() const
    {
        timeval now;
        bcGetTime(&now);
        return bcCmdTimeout(&now, &start) != 0;
    }
};
