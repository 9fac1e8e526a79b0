// Simulated cabinet host and its driver device.
#include "HbbSimHost.h"

#include <climits>
#include <cstring>
#include <unistd.h>

namespace {

class HbbSimDevice : public JxDevice {
public:
    explicit HbbSimDevice(HbbSimBoard& board) : m_board(board) {}
    PxSint32 Ioctl(PxUint32 request, uintptr_t arg) override { return m_board.Ioctl(m_position, request, arg); }
    PxSint32 Read(void* buffer, PxUint32 count) override { return m_board.Read(m_position, buffer, count); }
    PxSint32 Write(const void* buffer, PxUint32 count) override { return m_board.Write(m_position, buffer, count); }
    PxSint32 Select(PxUint32 seconds, PxUint32 micro) override { return m_board.Select(seconds, micro); }

private:
    HbbSimBoard& m_board;
    PxUint32 m_position = 0;   // window position of this open device
};

std::unique_ptr<HbbSimHost> s_installed;

}  // namespace

HbbSimHost::HbbSimHost(const HbbSimConfig& config) : m_board(config) {}

HbbSimHost::~HbbSimHost()
{
    if (jxHostGet() == this) jxHostSet(nullptr);
}

JxDevice* HbbSimHost::OpenDevice(const char* path)
{
    if (m_deviceMissing || !m_board.Ok() || !path || strcmp(path, "/dev/hbb") != 0) return nullptr;
    ++m_openDevices;
    return new HbbSimDevice(m_board);
}

void HbbSimHost::CloseDevice(JxDevice* device)
{
    if (!device) return;
    --m_openDevices;
    delete device;
}

PxSint32 HbbSimHost::SetIoPrivilege(PxSint32 level)
{
    if (m_privilegeDenied && level > 0) return -1;
    m_privilege = level;
    return 0;
}

PxSint32 HbbSimHost::ReadSystemFile(const char* path, void* buffer, PxUint32 size)
{
    if (m_pciMissing || !path || !buffer || strcmp(path, "/proc/bus/pci/00/1f.0") != 0) return -1;
    // The chipset's configuration space: PM base at 0x40, GPIO base at 0x58,
    // each with bit 0 set as the hardware reports an I/O base.
    PxUint8 config[256];
    memset(config, 0, sizeof config);
    const PxUint32 pm = kPmBase | 1u, gpio = kGpioBase | 1u;
    memcpy(config + 0x40, &pm, 4);
    memcpy(config + 0x58, &gpio, 4);
    const PxUint32 n = size < sizeof config ? size : PxUint32(sizeof config);
    memcpy(buffer, config, n);
    return PxSint32(n);
}

PxSint32 HbbSimHost::ConsoleTone(PxUint32 argument)
{
    m_lastTone = argument;
    return 0;
}

std::string HbbSimDefaultStateDir()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    path[n] = 0;
    std::string dir(path);
    const size_t slash = dir.rfind('/');
    if (slash == std::string::npos) return std::string();
    return dir.substr(0, slash) + "/state";
}

bool HbbSimInstall(const HbbSimConfig& config)
{
    HbbSimUninstall();
    auto host = std::make_unique<HbbSimHost>(config);
    if (!host->Ok()) return false;
    s_installed = std::move(host);
    jxHostSet(s_installed.get());
    return true;
}

void HbbSimUninstall()
{
    if (s_installed && jxHostGet() == s_installed.get()) jxHostSet(nullptr);
    s_installed.reset();
}

HbbSimHost* HbbSimGetHost() { return s_installed.get(); }
