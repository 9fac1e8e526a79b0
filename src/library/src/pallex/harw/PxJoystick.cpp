// Joystick device access for the pad server's ports.
#include "harw/PxJoystick.h"

#include <cstdio>
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// ---- module state: the installed opener (null: the devices) ----
PxJoystickOpenFunc s_openFunc;

// A count the driver does not answer is left untouched, so callers should set both to a default
// before the call.
PxSint32 _openDevice(PxSint32 port, PxSint32* numAxes, PxSint32* numButtons)
{
    char path[32];
    std::snprintf(path, sizeof path, "/dev/input/js%d", int(port));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    unsigned char axes = 0;
    unsigned char buttons = 0;
    if (::ioctl(fd, JSIOCGAXES, &axes) == 0) *numAxes = axes;
    if (::ioctl(fd, JSIOCGBUTTONS, &buttons) == 0) *numButtons = buttons;
    return fd;
}

}  // namespace

PxSint32 PxJoystickOpen(PxSint32 port, PxSint32* numAxes, PxSint32* numButtons)
{
    const PxSint32 fd = s_openFunc ? s_openFunc(port, numAxes, numButtons) : _openDevice(port, numAxes, numButtons);
    if (fd < 0) return -1;
    // Non-blocking mode is set here rather than in _openDevice, so a descriptor from an installed
    // opener gets it too. The old flags are read first and kept.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return fd;
}

PxJoystickEvent PxJoystickDecodeEvent(const PxUint8 b[8])
{
    PxJoystickEvent e;
    e.time = PxUint32(b[0]) | PxUint32(b[1]) << 8 | PxUint32(b[2]) << 16 | PxUint32(b[3]) << 24;
    // The two bytes are joined unsigned and then reinterpreted as signed: 01 80 gives 0x8001,
    // which is -32767.
    e.value = PxSint16(PxUint16(b[4] | b[5] << 8));
    e.type = b[6];
    e.number = b[7];
    return e;
}

PxBool PxJoystickReadEvent(PxSint32 fd, PxJoystickEvent* event)
{
    // A port whose open failed can be polled with its -1 and simply reports no event.
    if (fd < 0) return PX_FALSE;
    PxUint8 bytes[8];
    // The driver hands out whole events; anything shorter is dropped.
    if (::read(fd, bytes, sizeof bytes) != ssize_t(sizeof bytes)) return PX_FALSE;
    *event = PxJoystickDecodeEvent(bytes);
    return PX_TRUE;
}

void PxJoystickClose(PxSint32 fd)
{
    // Accepts the -1 of a failed open and does nothing.
    if (fd >= 0) ::close(fd);
}

void PxJoystickSetOpenFunc(PxJoystickOpenFunc func) { s_openFunc = func; }
