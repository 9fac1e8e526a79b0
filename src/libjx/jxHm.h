// The main board's hardware monitor: voltages, fan speeds and temperatures
// from the sensor chip's files under "/sys/bus/i2c/devices/0-002e/".
// Sensor numbers: 0-4 voltages, 5-8 fans, 9-11 temperatures.
#pragma once
#include "PxTypes.h"

extern const char* jxHmVersion;

PxSint32 jxHmInit();    // 0
void     jxHmExit();
// 0; -2 a null result or a number outside the operation's range; -3 the
// file cannot be read or does not begin with a decimal integer.
PxSint32 jxHmReadVoltage(PxSint32 number, PxFloat32* volts);
PxSint32 jxHmReadFan(PxSint32 number, PxSint32* rpm);
PxSint32 jxHmReadTemperature(PxSint32 number, PxFloat32* celsius);
