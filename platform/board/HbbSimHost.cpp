// Simulated cabinet host and its driver device.
#include "HbbSimHost.h"
#include "PxFile.h"
#include "harw/PxProgramDir.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Presents the simulated board to the library as a host with openable devices, I/O ports and
// system files. Opening the board's path yields a small device object that forwards its calls to
// the one shared board, adding only its own window position. Port accesses go to the switch bank,
// and system file reads are answered from a built-in PCI image or from sensor readings.
// HbbSimInstall creates the single host and registers it with jxHostSet; HbbSimUninstall withdraws
// it before destroying it.
class HbbSimDevice : public JxDevice {
public:
    explicit HbbSimDevice(HbbSimBoard& board) : m_board(board) {}
    PxSint32 Ioctl(PxUint32 request, uintptr_t arg) override { return m_board.Ioctl(m_position, request, arg); }
    PxSint32 Read(void* buffer, PxUint32 count) override { return m_board.Read(m_position, buffer, count); }
    PxSint32 Write(const void* buffer, PxUint32 count) override { return m_board.Write(m_position, buffer, count); }
    PxSint32 Select(PxUint32 seconds, PxUint32 micro) override { return m_board.Select(seconds, micro); }

private:
    // Borrowed, not owned: the host holds the board, so devices must be closed before the host
    // goes.
    HbbSimBoard& m_board;
    PxUint32 m_position = 0;   // window position of this open device
};

// Owns the installed host; the pointer given to jxHostSet is only borrowed from here.
std::unique_ptr<HbbSimHost> s_installed;

}  // namespace

HbbSimHost::HbbSimHost(const HbbSimConfig& config)
    : m_board(config), m_eeprom(config.stateDir), m_switchBank(config.stateDir, kGpioBase, kPmBase),
      m_hwmonRoot(config.hwmonRoot)
{
    // The cabinet's TEST and SERVICE buttons sit on the panel the PC feeds.
    if (m_board.Jvs().NodeCount() > 0) m_switchBank.SetPanel(&m_board.Jvs().Node(0).panel);
}

// Clears the global pointer only if it still names this host, so a different host set meanwhile
// stays in place.
HbbSimHost::~HbbSimHost()
{
    if (jxHostGet() == this) jxHostSet(nullptr);
}

// The returned text belongs to a member string, so it must not be kept beyond the host's life. An
// empty path means there is no file, and the base class supplies the name.
const char* HbbSimHost::BackupStoreName(JxBackupStore store) const
{
    const std::string& path = store == JxBackupStore::MainBoardEeprom ? m_eeprom.Path() : m_board.SramPath();
    return path.empty() ? JxHost::BackupStoreName(store) : path.c_str();
}

JxDevice* HbbSimHost::OpenDevice(const char* path)
{
    // The EEPROM device is independent of the board: m_deviceMissing does not hide it, and it is
    // not counted in m_openDevices.
    if (path && strcmp(path, "/dev/i2c/0") == 0) return m_eeprom.Ok() ? new HbbEepromHandle(m_eeprom) : nullptr;
    if (m_deviceMissing || !m_board.Ok() || !path || strcmp(path, "/dev/hbb") != 0) return nullptr;
    ++m_openDevices;
    return new HbbSimDevice(m_board);
}

void HbbSimHost::CloseDevice(JxDevice* device)
{
    if (!device) return;
    // Mirrors OpenDevice, which counts only board devices; counting an EEPROM handle here would
    // upset the balance.
    if (dynamic_cast<HbbEepromHandle*>(device) == nullptr) --m_openDevices;
    delete device;
}

PxSint32 HbbSimHost::SetIoPrivilege(PxSint32 level)
{
    // Denial applies only to raising the level; going back to 0 still works.
    if (m_privilegeDenied && level > 0) return -1;
    m_privilege = level;
    return 0;
}

PxSint32 HbbSimHost::ReadSystemFile(const char* path, void* buffer, PxUint32 size)
{
    if (!path || !buffer) return -1;
    // Only the part after the directory prefix is passed on, to be matched against the known
    // sensor names.
    if (strncmp(path, kHwmonDir, strlen(kHwmonDir)) == 0) return ReadHwmonFile(path + strlen(kHwmonDir), buffer, size);
    if (m_pciMissing || strcmp(path, "/proc/bus/pci/00/1f.0") != 0) return -1;
    // The chipset's configuration space: PM base at 0x40, GPIO base at 0x58,
    // each with bit 0 set as the hardware reports an I/O base.
    PxUint8 config[256];
    memset(config, 0, sizeof config);
    const PxUint32 pm = kPmBase | 1u, gpio = kGpioBase | 1u;
    memcpy(config + 0x40, &pm, 4);
    memcpy(config + 0x58, &gpio, 4);
    // Each read starts at offset 0 and gives at most 256 bytes; a smaller buffer gets just the
    // beginning.
    const PxUint32 n = size < sizeof config ? size : PxUint32(sizeof config);
    memcpy(buffer, config, n);
    return PxSint32(n);
}

PxSint32 HbbSimHost::ConsoleTone(PxUint32 argument)
{
    m_lastTone = argument;
    return 0;
}

PxSint32 HbbSimHost::ReadHwmonFile(const char* name, void* buffer, PxUint32 size)
{
    // Only the sensor files themselves: the name never leaves the root.
    static const char* const kFiles[] = {"in0_input",   "in1_input",   "in2_input",   "in3_input",
                                         "in4_input",   "fan1_input",  "fan2_input",  "fan3_input",
                                         "fan4_input",  "temp1_input", "temp2_input", "temp3_input"};
    // A healthy cabinet: rails in mV, fans in rpm, temperatures in m°C.
    static const char* const kReadings[] = {"1504\n", "3312\n", "5040\n", "12096\n", "2496\n", "3200\n",
                                            "3150\n", "0\n",    "0\n",    "41000\n", "38500\n", "45250\n"};
    int index = -1;
    // Names and readings are parallel tables, so an index found here selects the reading too, and
    // both must keep the same order and length.
    for (int i = 0; i < int(sizeof kFiles / sizeof kFiles[0]); ++i)
        if (strcmp(name, kFiles[i]) == 0) index = i;
    if (index < 0) return -1;
    if (m_hwmonRoot.empty()) {
        const PxUint32 n = PxUint32(strlen(kReadings[index]));
        // Copies the text with its newline but no terminating zero; the caller must go by the
        // returned count.
        const PxUint32 count = n < size ? n : size;
        memcpy(buffer, kReadings[index], count);
        return PxSint32(count);
    }
    // The path is built from the table's own entry rather than the caller's string.
    const std::string path = m_hwmonRoot + "/" + kFiles[index];
    // A directory or a named pipe in place of a sensor file is no sensor.
    FILE* file = PxFileOpenRegular(path.c_str());
    if (!file) return -1;
    const size_t done = fread(buffer, 1, size, file);
    fclose(file);
    return PxSint32(done);
}

PxUint32 HbbSimHost::PortRead32(PxUint16 port) { return m_switchBank.PortRead32(port); }
void HbbSimHost::PortWrite32(PxUint16 port, PxUint32 value) { m_switchBank.PortWrite32(port, value); }
void HbbSimHost::PortWrite8(PxUint16 port, PxUint8 value) { m_switchBank.PortWrite8(port, value); }

std::string HbbSimDefaultStateDir()
{
    const std::string dir = PxProgramDirectory();
    if (dir.empty()) return std::string();
    // The root directory is special: joining it as it stands would give //state instead of /state.
    // An unknown program directory yields an empty string, which as stateDir means memory only.
    return (dir == "/" ? std::string() : dir) + "/state";
}

bool HbbSimInstall(const HbbSimConfig& config)
{
    // The old host goes first, so its state files are released before the new one opens them. If
    // the new host then fails, no simulated host is left installed.
    HbbSimUninstall();
    auto host = std::make_unique<HbbSimHost>(config);
    if (!host->Ok()) return false;
    s_installed = std::move(host);
    jxHostSet(s_installed.get());
    return true;
}

void HbbSimUninstall()
{
    // The pointer is withdrawn before the host is destroyed, so jxHostGet never names a dead
    // object. Without an installed host this does nothing.
    if (s_installed && jxHostGet() == s_installed.get()) jxHostSet(nullptr);
    s_installed.reset();
}

// Null when nothing is installed; the pointer is void after the next install or uninstall.
HbbSimHost* HbbSimGetHost() { return s_installed.get(); }
