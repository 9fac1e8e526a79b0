// A temporary directory as the data drive "data+" (on a fake clock unless
// asked for the real one), with the timer, the file server (unless one runs
// already) and the middleware file system started; banks are
// written into it and loaded through the job manager. The destructor stops
// the drive and removes the directory: stop what reads from it first.
#pragma once
#include "BankTable.h"
#include "JobMgr.h"
#include "PxFileServer.h"
#include "PxTimer.h"
#include "harw/PxAdxSystem.h"
#include "harw/PxClock.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class BankDrive {
public:
    // The directory is "/tmp/<prefix>XXXXXX".
    explicit BankDrive(const std::string& prefix, bool fakeClock = true)
    {
        std::string tmpl = "/tmp/" + prefix + "XXXXXX";
        if (!mkdtemp(tmpl.data())) return;
        dir_ = tmpl;
        if (fakeClock) previousClock_ = PxClockSetSource(&clock_);
        PxTimerInitialize(nullptr);
        // Inside another rig's file server the drive is one more assign on
        // it: starting the library again would drop that server unfinished.
        if (!PxFileServerGetCurrent()) {
            PxFileServerInitLibrary();
            if (PxFileServerInit() != PX_TRUE) return;
            served_ = true;
        }
        if (!PxFileServerAssign("data+", PXFS_DEVICE_HOST, dir_.c_str(), PXFS_TYPE_ADX)) return;
        assigned_ = PxFileServerGetCurrent();
        PxAdxInitParameter param{};
        param.maxOpenFile = 19;
        ok_ = PxAdxSystemInit(&param, PX_TRUE) == PX_TRUE;
    }
    ~BankDrive()
    {
        if (ok_) PxAdxSystemFinish();
        if (served_) PxFileServerFinish();
        else if (assigned_ && PxFileServerGetCurrent() == assigned_) PxFileServerUnassign("data+");
        if (previousClock_) PxClockSetSource(previousClock_);
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    BankDrive(const BankDrive&) = delete;
    BankDrive& operator=(const BankDrive&) = delete;

    bool Ok() const { return ok_; }
    const std::filesystem::path& Dir() const { return dir_; }
    PxFakeClock& Clock() { return clock_; }

    // The bank's file under its table name.
    void WriteBank(PxSint32 bank, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream(dir_ / (std::string(DataBankTypeTable[bank].string) + ".bnk"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Requests the bank and runs the job manager and the file services (and
    // serve, each step) until nothing is left to do.
    template <class Serve = void (*)()>
    static void LoadBank(PxSint32 bank, Serve serve = [] {})
    {
        JobMgr_ReqEntryDataBank(bank, 0, 0);
        for (int steps = 0; JobMgr_DoAJob() != JOB_STATUS_NOWORK && steps < 1000; ++steps) {
            PxFileServerExecute();
            PxAdxSystemExecute();
            serve();
        }
    }

private:
    std::filesystem::path dir_;
    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    bool served_ = false;   // the file server was started
    PxFileServer* assigned_ = nullptr;   // the server "data+" was assigned on
    bool ok_ = false;
};
