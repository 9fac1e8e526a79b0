// Simulated switch bank and its settings file.
#include "HbbSwitchBank.h"
#include "HbbStateFile.h"
#include "PxError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Level-register bit of each switch, switch 0 first.
constexpr int kSwitchLine[8] = {2, 3, 4, 7, 8, 9, 10, 11};
// Level-register bit of each LED, in the order of the bits in m_leds; a low bit lights the LED.
constexpr PxUint32 kLedLine[2] = {19, 20};

// Has to stay readable by ParseSettings and give the value 0, because LoadSettings writes it and
// returns without reading it back.
constexpr const char* kDefaultSettings =
    "# Simulated cabinet settings.\n"
    "# dipsw: the main board's switch bank, 0x00 to 0xFF, 1 = switch on.\n"
    "#   bit 0 TEST, bit 1 SERVICE, bit 2 guns with vibrators,\n"
    "#   bits 5-7 the game's display resolution: 0 640x480, 1 800x480,\n"
    "#   2 1024x768, 3 1280x768, 4 800x600, 5 1024x600, 6 1280x1024,\n"
    "#   7 1360x768 (0x00 640x480, 0xE0 1360x768).\n"
    "dipsw=0x00\n";

// Carriage return counts as blank, so a file with CRLF line ends parses the same.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The end is exclusive, and text made only of blanks gives an empty string.
std::string Trim(const char* begin, const char* end)
{
    while (begin < end && IsBlank(*begin)) ++begin;
    while (end > begin && IsBlank(end[-1])) --end;
    return std::string(begin, end);
}

// 0..255, decimal or 0x-prefixed hexadecimal, nothing else on the value.
bool ParseByte(const std::string& text, PxUint8* out)
{
    const char* p = text.c_str();
    int base = 10;
    // A bare "0x" is too short for the prefix, so it is read as decimal and fails on the x.
    if (text.size() > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (!*p) return false;
    PxUint32 value = 0;
    for (; *p; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9') digit = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f') digit = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F') digit = *p - 'A' + 10;
        else return false;
        value = value * PxUint32(base) + PxUint32(digit);
        // Checking after each digit keeps the value small: at most 255 * 16 + 15 = 4095 before it
        // is refused, so a long number cannot wrap round to a valid byte. "0x20" goes 0, 2, 32.
        if (value > 0xFF) return false;
    }
    *out = PxUint8(value);
    return true;
}

}  // namespace

// Registers are keyed by absolute port number: with a base of 0x0480 the second level register is
// port 0x04B8. Only a state directory that cannot be created clears m_ok; a bad settings file is
// reported and leaves every switch off, and the cabinet still starts.
HbbSwitchBank::HbbSwitchBank(const std::string& stateDir, PxUint16 gpioBase, PxUint16 pmBase)
    : m_gpioBase(gpioBase)
{
    (void)pmBase;
    // Level registers idle high: switches off, LEDs dark.
    m_registers[PxUint16(gpioBase + kLevel1)] = 0xFFFFFFFFu;
    m_registers[PxUint16(gpioBase + kLevel2)] = 0xFFFFFFFFu;
    if (!stateDir.empty()) {
        if (mkdir(stateDir.c_str(), 0755) != 0 && errno != EEXIST) {
            PxErrorPrint("hbbsim: cannot create the state directory %s", stateDir.c_str());
            m_ok = false;
            return;
        }
        LoadSettings(stateDir + "/" + kSettingsFile);
    }
}

// The text needs no terminating zero. Without a dipsw line *dipsw keeps the caller's value, and
// with several the last one wins. After a failure it may already hold an earlier line's value, so
// the caller must drop it.
bool HbbSwitchBank::ParseSettings(const char* text, PxUint32 length, PxUint8* dipsw, std::string* error)
{
    const char* end = text + length;
    int lineNo = 0;
    for (const char* line = text; line < end;) {
        const char* eol = static_cast<const char*>(memchr(line, '\n', size_t(end - line)));
        if (!eol) eol = end;
        ++lineNo;
        const std::string content = Trim(line, eol);
        line = eol + 1;
        // A # marks a comment only at the start of a line; in "dipsw=1 # test" it becomes part of
        // the value, which is then refused.
        if (content.empty() || content[0] == '#') continue;
        const size_t eq = content.find('=');
        if (eq == std::string::npos) {
            if (error) *error = "line " + std::to_string(lineNo) + ": expected key=value";
            return false;
        }
        const std::string key = Trim(content.data(), content.data() + eq);
        const std::string value = Trim(content.data() + eq + 1, content.data() + content.size());
        if (key == "dipsw" && !ParseByte(value, dipsw)) {
            if (error) *error = "line " + std::to_string(lineNo) + ": dipsw must be 0 to 255 (0x00 to 0xFF)";
            return false;
        }
    }
    return true;
}

// Called from the constructor, before other threads can reach the object, so it takes no lock.
// False means that m_settings was left at 0.
bool HbbSwitchBank::LoadSettings(const std::string& path)
{
    std::string openError;
    const int fd = HbbOpenStateFile(path, O_RDONLY, &openError);
    if (fd < 0) {
        // Only a missing file leads to a new one; a file that is there but cannot be opened is
        // left as it is.
        if (errno != ENOENT) {
            PxErrorPrint("hbbsim: cannot read %s: %s; every switch is off", path.c_str(), openError.c_str());
            return false;
        }
        // First run: leave a commented default for the operator to edit.
        const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (out >= 0) {
            const size_t n = strlen(kDefaultSettings);
            if (write(out, kDefaultSettings, n) != ssize_t(n)) PxErrorPrint("hbbsim: cannot write %s", path.c_str());
            close(out);
        }
        return true;
    }
    // One byte more than the limit, so that an oversized file shows itself: 4096 bytes are
    // accepted, while a length of 4097 means the file is too large.
    char text[kSettingsMax + 1];
    PxUint32 length = 0;
    for (;;) {
        // A read may return only part of the file, so it is repeated until end of file or a full
        // buffer.
        const ssize_t n = read(fd, text + length, sizeof text - length);
        if (n < 0) {
            PxErrorPrint("hbbsim: cannot read %s: %s; every switch is off", path.c_str(), strerror(errno));
            close(fd);
            return false;
        }
        if (n == 0) break;
        length += PxUint32(n);
        if (length == sizeof text) break;
    }
    close(fd);
    if (length > kSettingsMax) {
        PxErrorPrint("hbbsim: %s is larger than %u bytes; every switch is off", path.c_str(), kSettingsMax);
        return false;
    }
    PxUint8 dipsw = 0;
    std::string error;
    if (!ParseSettings(text, length, &dipsw, &error)) {
        PxErrorPrint("hbbsim: %s %s; every switch is off", path.c_str(), error.c_str());
        return false;
    }
    // Stored only once the whole text has parsed, so a bad later line also discards a good dipsw.
    m_settings = dipsw;
    return true;
}

// The caller must hold m_mutex, which is not recursive. The push switches are ORed in, so they can
// turn a switch on but not off, and the mask keeps the panel's other bits out of the byte.
PxUint8 HbbSwitchBank::SwitchByteLocked() const
{
    const PxUint8 push = m_panel ? m_panel->CabinetSwitches() : 0;
    return PxUint8(m_settings | (push & (HbbInputPanel::kCabinetTest | HbbInputPanel::kCabinetService)));
}

PxUint32 HbbSwitchBank::PortRead32(PxUint16 port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_registers.find(port);
    PxUint32 value = it == m_registers.end() ? 0 : it->second;
    if (port == PxUint16(m_gpioBase + kLevel2)) {
        // A switch that is on pulls its line low.
        const PxUint8 bits = SwitchByteLocked();
        for (int k = 0; k < 8; ++k) {
            const PxUint32 line = 1u << kSwitchLine[k];
            value = (bits >> k) & 1u ? value & ~line : value | line;
        }
    }
    return value;
}

void HbbSwitchBank::PortWrite32(PxUint16 port, PxUint32 value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stored before the port is checked, so every register reads back what was written, not just
    // the LED one.
    m_registers[port] = value;
    if (port != PxUint16(m_gpioBase + kLevel1)) return;
    // LEDs are lit by a low line: 0xFFF7FFFF clears bit 19, which gives leds = 1 and the log text
    // "*.". The log line appears only on a change, so repeated writes stay quiet.
    PxUint8 leds = 0;
    for (int k = 0; k < 2; ++k)
        if (!(value & (1u << kLedLine[k]))) leds |= PxUint8(1u << k);
    if (leds != m_leds) PxLogPrint("hbbsim: switch-bank LEDs %c%c", leds & 1 ? '*' : '.', leds & 2 ? '*' : '.');
    m_leds = leds;
}

void HbbSwitchBank::PortWrite8(PxUint16 port, PxUint8 value)
{
    (void)value;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Byte writes leave the registers alone; just those to the delay port are counted.
    if (port == kDelayPort) ++m_delayWrites;
}

void HbbSwitchBank::SetSettingsSwitches(PxUint8 bits)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = bits;
}

PxUint8 HbbSwitchBank::SettingsSwitches() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

// Takes the lock and leaves the work to SwitchByteLocked, which PortRead32 shares while already
// holding it.
PxUint8 HbbSwitchBank::SwitchByte() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return SwitchByteLocked();
}

PxUint8 HbbSwitchBank::Leds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_leds;
}

PxUint32 HbbSwitchBank::Register(PxUint16 port) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_registers.find(port);
    return it == m_registers.end() ? 0 : it->second;
}

PxUint32 HbbSwitchBank::DelayWrites() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_delayWrites;
}
