// Board library start and end.
#include "jxLib.h"
#include "bcLib.h"
#include "jxHost.h"
#include "jxMessage.h"

#include <cstring>

// Brings the board up and down through the host interface. Init clears the shared jxLibContext,
// raises the I/O privilege, reads two I/O bases from PCI configuration space and starts the base
// board, recording each success in the context. Only the privilege step makes init fail, so the
// context flags, not the return value, tell what is available.
const char* jxLibVersion = "\njxLib Ver.0.02 Build:" __DATE__ " " __TIME__ "\n";
PxSint32 jxLibDebugLevel = 0;
JX_LIB_CONTEXT jxLibContext;

namespace {
constexpr const char* kPciConfig = "/proc/bus/pci/00/1f.0";

// Joins four bytes, lowest first, as PCI configuration space stores them; offset + 3 must lie
// inside the buffer.
PxUint32 ConfigWord(const PxUint8* config, PxUint32 offset)
{
    return PxUint32(config[offset]) | (PxUint32(config[offset + 1]) << 8) |
           (PxUint32(config[offset + 2]) << 16) | (PxUint32(config[offset + 3]) << 24);
}
}  // namespace

PxSint32 jxLibInit(const JX_LIB_INIT_PARAM* params)
{
    memset(&jxLibContext, 0, sizeof jxLibContext);
    jxLibContext.initialized = 1;
    const bool readPci = !params || params->readPci != 0;
    const bool openBoard = !params || params->openBaseBoard != 0;

    JxHost* host = jxHostGet();
    if (!host || host->SetIoPrivilege(3) < 0) {
        if (jxLibDebugLevel > 0) jxMessagePrint(JX_MESSAGE_STDERR, "jxLibInit: iopl ng.\n");
        return -1;
    }
    if (readPci) {
        PxUint8 config[256];
        memset(config, 0, sizeof config);
        const PxSint32 n = host->ReadSystemFile(kPciConfig, config, sizeof config);
        if (n < 0) {
            if (jxLibDebugLevel > 0) jxMessagePrint(JX_MESSAGE_STDERR, "jxLibInit: cannot open %s\n", kPciConfig);
        } else {
            // A short file leaves the missing bytes zero.
            jxLibContext.pciRead = 1;
            // Bit 0 of an I/O base register flags I/O space and is not part of the address: 0x1181
            // gives 0x1180.
            jxLibContext.gpioBase = PxUint16(ConfigWord(config, 0x58) & ~1u);
            jxLibContext.pmBase = PxUint16(ConfigWord(config, 0x40) & ~1u);
        }
    }
    if (openBoard) {
        if (bcLibInit()) {
            jxLibContext.baseBoard = 1;
        } else if (jxLibDebugLevel > 0) {
            jxMessagePrint(JX_MESSAGE_STDERR, "jxLibInit: bcLibInit ng.\n");
        }
    }
    return 0;
}

PxSint32 jxLibExit()
{
    // The board closes while the privilege is still raised, and before the memset wipes the flag
    // tested here.
    if (jxLibContext.baseBoard) bcLibExit();
    if (JxHost* host = jxHostGet()) host->SetIoPrivilege(0);
    memset(&jxLibContext, 0, sizeof jxLibContext);
    return 0;
}

PxSint32 jxLibIsBasebdAvailable() { return jxLibContext.initialized && jxLibContext.baseBoard ? 1 : 0; }
