// Process-wide flags and services of the entry file: the end request, the
// mouse cursor, the JVS presence and enable flags, the test-mode run, page
// collection and the flag file for the boot script.
#pragma once
#include "PxTypes.h"

#include <string>

extern PxUint32 bHaveJvs;     // the cabinet has JVS I/O hardware
extern PxUint32 bEnableJvs;   // JVS traffic is enabled
extern PxUint32 bTestMode;    // started as a test-mode run

void AppFinishApplication(int sig);   // sets the end flag; signal-safe
PxBool AppDisplayMouseCursor(unsigned disp);
PxUint32 AppCheckJvsHave();
void AppSetJvsEnable(unsigned flag);
PxUint32 AppCheckJvsEnable();
PxUint32 AppIsTestModeRun();
// Any argument beginning with "-t" makes a test-mode run.
PxBool AppScanTestModeArg(int argc, char** argv);
// Gives swapped-out pages back within frames x 16666 us: asks for 256 at a
// time while the last call took back more than 128, then prints one line.
void AppGarbageCollectionOnce(int frames);
// The page service it asks (pgswap_collect unless replaced; null restores
// it); returns the previous one.
using AppPageCollectFunc = int (*)(int pages);
AppPageCollectFunc AppSetPageCollector(AppPageCollectFunc func);
void AppGarbageCollectionAlways();
// Allocation and release hooks (user id, address, size): both do nothing,
// and nothing calls them.
void LT_app_alloc_cb(int uid, int addr, int n);
void LT_app_free_cb(int uid, int addr, int n);

// Creates the flag file (or updates its time) without a shell and without
// following a link; a missing directory is not an error. 0 on success.
int AppTouchFlagFile(const char* path);
constexpr const char APP_FLAG_FILE[] = "/tmp/volkboot/test";

// The program works in its own directory, as on the cabinet, so the data tree
// ("../fs/") and the cabinet state ("state/") are found wherever it was
// started from. The directory, or empty (nothing changed) when the program's
// own path cannot be read.
std::string AppEnterProgramDir();

// The frame line: every so many frames of the game's own time the program
// logs "frame N" after a displayed frame (N counts the game's frames from 1:
// a displayed frame that catches up overrun video frames counts each of its
// game passes), the heartbeat its log is read by. A frame that passes a
// multiple of the period logs the count it reached.
// The period comes from the environment variable SHOOTER_FRAME_LOG: a count
// of frames, 0 for none; unset, empty or not a number within 1..1000000
// (or 0) gives the default.
constexpr PxUint32 APP_FRAME_LOG_DEFAULT = 600;
PxUint32 AppFrameLogPeriod(const char* value);
// Counts one displayed frame of PASSES game passes; logs the frame line when
// the period says so.
void AppFrameLogCount(PxUint64* frames, PxUint32 passes, PxUint32 period);

// A switch of the environment (SHOOTER_LOCKSTEP, SHOOTER_AIM_LOG,
// SHOOTER_MENU_LOG): on for "1" only; unset or anything else is off.
PxBool AppEnvSwitch(const char* value);
