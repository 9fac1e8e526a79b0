// Middleware kit stand-in, framework side: set-up and shutdown, the per-frame
// service that advances pending opens, reads and partition loads, the
// vertical-blank wait and the error callback.
// The kit starts no threads: pending work moves on in ADXM_ExecMain only.
#pragma once
#include <cstdint>
#include <string>

// Error callback: (object given at registration, message text).
typedef void (*ADXM_ErrFunc)(void* object, const char* message);

void ADXM_SetupFramework(int32_t mode, void* param);
void ADXM_ShutdownFramework();
void ADXM_ExecMain();    // completes every open, read and load left pending
void ADXM_WaitVsync();   // returns after the next vertical blank
void ADXM_SetCbErr(ADXM_ErrFunc func, void* object);

// ---- our own wiring and test hooks ------------------------------------------
// The vertical-blank wait: the framework above installs its clock's wait so
// that tests never sleep; null restores the kit's own monotonic-clock wait.
void KitSetVsyncWait(void (*wait)(void* user), void* user);
// The kit's clock in microseconds, which the stream, cue and movie players run
// on. The framework installs its own; null restores CLOCK_MONOTONIC.
void     KitSetClock(uint64_t (*now)(void* user), void* user);
uint64_t KitNowMicro();
// What the silent players start, one line each ("cue 1 plays for 600 ms"),
// for a program that shows what would be heard and seen; none by default.
void KitSetPlayReport(void (*report)(void* user, const char* line), void* user);
void KitReportPlay(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Reports a message through the installed error callback (tests inject with it).
void KitReportError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Names of the set-up and shutdown calls made since the last take, one per
// line ("ADXT_Init\n..."), so tests can check their order.
std::string KitTraceTake();
void KitTrace(const char* call);
// Framework state for tests.
bool KitFrameworkIsUp();
int32_t KitVsyncCount();   // waits done since start-up

// Registration of the parts that ADXM_ExecMain steps (file system, players).
typedef void (*KitServiceFunc)();
void KitRegisterService(KitServiceFunc func);
