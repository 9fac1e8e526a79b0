// Test support for the pad server: joystick ports fed through pipes instead
// of devices, and helpers that write the driver's 8-byte events.
#pragma once
#include "PxPadServer.h"
#include "harw/PxJoystick.h"

#include <gtest/gtest.h>
#include <unistd.h>

class PxPadPipes {
public:
    // Ports with a pipe read as joysticks; the others are absent.
    explicit PxPadPipes(std::initializer_list<int> ports, int numAxes = 4)
    {
        s_self = this;
        for (int& fd : writeFd) fd = -1;
        for (int p : ports) present[p] = true;
        axes = numAxes;
        PxJoystickSetOpenFunc(&Open);
    }
    ~PxPadPipes()
    {
        PxJoystickSetOpenFunc(nullptr);
        for (int fd : writeFd) if (fd >= 0) ::close(fd);
        s_self = nullptr;
    }
    void Event(int port, PxUint8 type, PxUint8 number, PxSint16 value)
    {
        const PxUint16 v = PxUint16(value);
        const PxUint8 bytes[8] = {1, 0, 0, 0, PxUint8(v & 0xFF), PxUint8(v >> 8), type, number};
        ASSERT_EQ(::write(writeFd[port], bytes, 8), 8);
    }
    void Button(int port, int number, bool down) { Event(port, PX_JS_EVENT_BUTTON, PxUint8(number), down ? 1 : 0); }
    void Axis(int port, int number, PxSint16 value) { Event(port, PX_JS_EVENT_AXIS, PxUint8(number), value); }

    int writeFd[4];
    bool present[4] = {};
    int axes = 4;

private:
    static PxSint32 Open(PxSint32 port, PxSint32* numAxes, PxSint32* numButtons)
    {
        if (!s_self || !s_self->present[port]) return -1;
        int fds[2];
        if (::pipe(fds) != 0) return -1;
        s_self->writeFd[port] = fds[1];
        *numAxes = s_self->axes;
        *numButtons = 12;
        return fds[0];
    }
    static inline PxPadPipes* s_self;
};

// A reader that hands the server a prepared table, so framework tests need no
// data-tree library.
class PxPadFixedRows {
public:
    explicit PxPadFixedRows(const PxPadAssignTable& table)
    {
        s_table = table;
        PxPadServerSetAssignReader(&Read);
    }
    ~PxPadFixedRows() { PxPadServerSetAssignReader(nullptr); }

private:
    static PxPadAssignTable* Read(const char*) { return new PxPadAssignTable(s_table); }
    static inline PxPadAssignTable s_table;
};
