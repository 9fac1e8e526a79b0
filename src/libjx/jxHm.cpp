// Hardware monitor through the sensor driver's files.
#include "jxHm.h"
#include "jxHost.h"

#include <cstdio>

// Turns a sensor number into a file name in one fixed directory, reads that file through the
// registered host and converts its leading integer. The three read functions check their arguments
// first, then share ReadSensor, and write the caller's result only on success. Nothing is kept
// between calls, so each reading asks the host again.
const char* jxHmVersion = "\njxHm Ver.0.12 Build:" __DATE__ " " __TIME__ "\n";

namespace {

constexpr const char* kDir = "/sys/bus/i2c/devices/0-002e/";

// The decimal integer at the start of the file's first line (63 characters
// at most); false when there is none or it does not fit 32 bits.
bool ReadSensor(const char* file, PxSint32* value)
{
    JxHost* host = jxHostGet();
    if (!host) return false;
    char path[96];
    snprintf(path, sizeof path, "%s%s", kDir, file);
    char line[64] = {};
    // One byte is held back so that the terminator at line[n] still fits when the host fills the
    // buffer.
    const PxSint32 n = host->ReadSystemFile(path, line, sizeof line - 1);
    if (n <= 0) return false;
    line[n] = '\0';
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    PxSint64 v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Tested after each digit, so v cannot overflow however long the number is. The test comes
        // before the sign, so -2147483648 is refused too.
        if (v > 0x7FFFFFFF) return false;
    }
    *value = PxSint32(negative ? -v : v);
    return true;
}

}  // namespace

PxSint32 jxHmInit() { return 0; }
void jxHmExit() {}

PxSint32 jxHmReadVoltage(PxSint32 number, PxFloat32* volts)
{
    if (!volts || number < 0 || number > 4) return -2;
    char file[16];
    snprintf(file, sizeof file, "in%d_input", int(number));
    PxSint32 millivolts;
    if (!ReadSensor(file, &millivolts)) return -3;
    *volts = PxFloat32(millivolts) / 1000.0f;
    return 0;
}

PxSint32 jxHmReadFan(PxSint32 number, PxSint32* rpm)
{
    if (!rpm || number < 5 || number > 8) return -2;
    char file[16];
    // Sensor 5 reads fan1_input and sensor 8 reads fan4_input.
    snprintf(file, sizeof file, "fan%d_input", int(number - 4));
    return ReadSensor(file, rpm) ? 0 : -3;
}

PxSint32 jxHmReadTemperature(PxSint32 number, PxFloat32* celsius)
{
    if (!celsius || number < 9 || number > 11) return -2;
    char file[16];
    snprintf(file, sizeof file, "temp%d_input", int(number - 8));
    PxSint32 milli;
    if (!ReadSensor(file, &milli)) return -3;
    *celsius = PxFloat32(milli) / 1000.0f;
    return 0;
}
