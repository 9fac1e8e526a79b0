// Power lost in the middle of a duplicated write: whatever byte the write
// of the copy, then of the primary, stopped at, the next start reads either
// the old record or the new one, intact, from a whole primary; the next
// write makes both stored images agree again.
#include "JxCabinetFixture.h"
#include "jxSysData.h"

namespace {

struct TornCase {
    const char* name;
    const JX_BACKUP_RECORD* dup;
    bool eeprom;
};

class JxBackupTornWriteTest : public JxCabinetFixture, public ::testing::WithParamInterface<TornCase> {
protected:
    void LosePowerAfter(PxSint64 bytes)
    {
        if (GetParam().eeprom) Eeprom().SetWriteBudget(bytes);
        else Board().SetSramWriteBudget(bytes);
    }
};

std::vector<PxUint8> Image(PxUint32 size, PxUint8 seed)
{
    // Header bytes are stamped by the write; the payload differs everywhere.
    std::vector<PxUint8> v(size, 0);
    for (PxUint32 i = 4; i < size; ++i) v[i] = PxUint8(seed + i * 13);
    return v;
}

TEST_P(JxBackupTornWriteTest, ReadAfterAnInterruptedWriteIsOldOrNewAndRepairs)
{
    const JX_BACKUP_RECORD* dup = GetParam().dup;
    const PxUint32 size = dup[0].m_Size;
    for (int phase = 0; phase < 2; ++phase) {          // 0: the copy torn, 1: the primary
        for (PxUint32 n = 0; n < size; ++n) {
            SCOPED_TRACE(testing::Message() << (phase ? "primary" : "copy") << " torn after " << n << " bytes");
            std::vector<PxUint8> old = Image(size, PxUint8(n)), fresh = Image(size, PxUint8(n + 101));
            ASSERT_EQ(jxBackupRecordWriteDup(old.data(), dup), 0);

            LosePowerAfter(phase == 0 ? PxSint64(n) : PxSint64(size + n));
            EXPECT_LT(jxBackupRecordWriteDup(fresh.data(), dup), 0);
            LosePowerAfter(-1);
            PowerCycle();

            const std::vector<PxUint8> copy = Stored(dup[1]);
            std::vector<PxUint8> back(size, 0xEE);
            ASSERT_EQ(jxBackupRecordReadDup(dup, back.data()), 0);
            ASSERT_TRUE(back == old || back == fresh);
            // The primary is whole and is what was read (kept, or repaired
            // from the copy); the read never writes the copy.
            std::vector<PxUint8> check(size);
            EXPECT_EQ(jxBackupRecordRead(&dup[0], check.data()), 0);
            EXPECT_EQ(Stored(dup[0]), back);
            EXPECT_EQ(Stored(dup[1]), copy);
            // The next write makes both whole and the same again.
            ASSERT_EQ(jxBackupRecordWriteDup(back.data(), dup), 0);
            EXPECT_EQ(jxBackupRecordRead(&dup[1], check.data()), 0);
            EXPECT_EQ(Stored(dup[1]), Stored(dup[0]));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Records, JxBackupTornWriteTest,
                         ::testing::Values(TornCase{"EepromCredit", jxSysDataRecord_Credit, true},
                                           TornCase{"SramCreditBackup", jxSysDataRecord_Backup, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
