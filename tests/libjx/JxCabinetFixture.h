// Test fixture: the whole simulated cabinet (base board, main-board EEPROM,
// switch bank) with the board library, the EEPROM module and the backup
// module started, on a fake clock, in a fresh state directory.
#pragma once
#include "JxBoardFixture.h"
#include "jxBackup.h"
#include "jxEeprom.h"

#include <cstring>
#include <vector>

class JxCabinetFixture : public JxBoardFixture {
protected:
    void SetUp() override
    {
        JxBoardFixture::SetUp();
        StartCabinet();
    }
    void TearDown() override
    {
        StopCabinet();
        JxBoardFixture::TearDown();
    }
    void StartCabinet(HbbSimConfig config = HbbSimConfig())
    {
        Start(config);
        jxBackupInit();
        ASSERT_EQ(jxEepromInit(), 0);
    }
    void StopCabinet()
    {
        jxEepromExit();
        jxBackupExit();
    }
    // Power off and on again: a new cabinet and library on the same state directory.
    void PowerCycle(HbbSimConfig config = HbbSimConfig())
    {
        StopCabinet();
        Restart(config);
        jxBackupInit();
        ASSERT_EQ(jxEepromInit(), 0);
    }
    HbbEeprom& Eeprom() { return m_host->Eeprom(); }

    // The stored bytes of a record as the device holds them.
    std::vector<PxUint8> Stored(const JX_BACKUP_RECORD& r)
    {
        if (r.m_pDevInfo == &jxBackupDevInfo_MbEeprom) return Eeprom().Bytes(r.m_StartAdr, r.m_Size);
        return Board().SramBytes(r.m_StartAdr, r.m_Size);
    }
};

inline std::vector<PxUint8> JxBytesOf(const void* p, size_t n)
{
    const PxUint8* b = static_cast<const PxUint8*>(p);
    return std::vector<PxUint8>(b, b + n);
}
