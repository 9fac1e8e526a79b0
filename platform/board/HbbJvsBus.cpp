// Emulated JVS bus and I/O nodes.
#include "HbbJvsBus.h"

namespace {

// Answers request frames as a chain of I/O nodes would. Transfer checks a frame, then either
// handles a broadcast (reset or address assignment) itself or passes the data to the addressed
// node's Handle, which runs the commands in order against that node's panel and gathers a status
// byte and reports. Finish wraps that body into a reply frame. Nodes start without an address, so
// the master has to assign one before a node can be reached. Only the panels lock; the bus and the
// nodes' own fields do not.
constexpr PxUint8 kSync = 0xE0;
constexpr PxUint8 kStatusNormal = 1;
constexpr PxUint8 kStatusUnknownCommand = 2;
constexpr PxUint8 kReportNormal = 1;
constexpr PxUint8 kReportParameter = 2;

// The node's feature records: 2 players x 16 switches, 2 coin slots,
// 8 analog channels of 16 bits, 24 general outputs.
const PxUint8 kFeatures[] = {
    0x01, 2, 16, 0,
    0x02, 2, 0, 0,
    0x03, 8, 16, 0,
    0x12, 24, 0, 0,
    0x00,
};

// Adds every byte after the sync, modulo 256. Finish calls it before appending the checksum, so
// the sum doesn't include itself.
PxUint8 Sum(const std::vector<PxUint8>& frame)
{
    PxUint32 s = 0;
    for (size_t i = 1; i < frame.size(); ++i) s += frame[i];
    return PxUint8(s);
}

void Finish(std::vector<PxUint8>& reply, const std::vector<PxUint8>& body)
{
    reply.clear();
    reply.push_back(kSync);
    reply.push_back(0x00);
    // The length counts the body plus the checksum: body 01 01 gives the frame E0 00 03 01 01 05.
    reply.push_back(PxUint8(body.size() + 1));
    reply.insert(reply.end(), body.begin(), body.end());
    reply.push_back(Sum(reply));
}

}  // namespace

HbbJvsNode::HbbJvsNode() = default;

// Runs the commands back to back, with `i` at the current code; each case must advance it by the
// command's full size or the next code is read from the wrong byte. `out` must come in empty,
// because the unknown-command paths cut it to one byte and overwrite that as the status. A command
// short of arguments ends the run, but the reports gathered before it are still sent.
bool HbbJvsNode::Handle(const PxUint8* d, int n, std::vector<PxUint8>& out)
{
    out.push_back(kStatusNormal);
    int i = 0;
    // Each command needs its argument bytes; a short frame ends the run.
    auto need = [&](int args) { return i + args < n; };
    while (i < n) {
        const PxUint8 code = d[i];
        // Tested before the switch, so the hook can refuse a code the node otherwise knows. Panel
        // changes made by earlier commands in the frame remain, though their reports are dropped.
        if (refused && code == refused) {
            out.resize(1);
            out[0] = kStatusUnknownCommand;
            return true;
        }
        switch (code) {
        case 0x10:
            out.push_back(kReportNormal);
            out.insert(out.end(), ident.begin(), ident.end());
            out.push_back(0);
            i += 1;
            break;
        case 0x11: out.push_back(kReportNormal); out.push_back(0x13); i += 1; break;
        case 0x12: out.push_back(kReportNormal); out.push_back(0x30); i += 1; break;
        case 0x13: out.push_back(kReportNormal); out.push_back(0x10); i += 1; break;
        case 0x14:
            out.push_back(kReportNormal);
            out.insert(out.end(), std::begin(kFeatures), std::end(kFeatures));
            i += 1;
            break;
        case 0x15: {
            // The text runs up to a zero byte: 15 41 42 00 stores "AB" and moves on 4 bytes.
            // Without the zero, j stops at n and i becomes n + 1, which ends the loop.
            int j = i + 1;
            while (j < n && d[j] != 0) ++j;
            mainId.assign(reinterpret_cast<const char*>(d + i + 1), size_t(j - i - 1));
            out.push_back(kReportNormal);
            i = j + 1;
            break;
        }
        case 0x20: {
            if (!need(2)) return true;
            const int players = d[i + 1], bytes = d[i + 2];
            out.push_back(kReportNormal);
            out.push_back(panel.System());
            // The reply has the size the master asked for, even beyond the panel's players or
            // bytes, since Switches() gives 0 there. A request 20 02 02 gets the system byte and 4
            // switch bytes.
            for (int p = 0; p < players; ++p)
                for (int b = 0; b < bytes; ++b) out.push_back(panel.Switches(p, b));
            i += 3;
            break;
        }
        case 0x21: {
            if (!need(1)) return true;
            out.push_back(kReportNormal);
            for (int s = 1; s <= d[i + 1]; ++s) {
                const PxUint16 c = panel.Coins(s);
                // Slots count from 1, and each goes out high byte first with the top two bits
                // clear: 300 coins are 01 2C.
                out.push_back(PxUint8((c >> 8) & 0x3F));
                out.push_back(PxUint8(c));
            }
            i += 2;
            break;
        }
        case 0x22: {
            if (!need(1)) return true;
            out.push_back(kReportNormal);
            for (int c = 0; c < d[i + 1]; ++c) {
                // Channels count from 0, unlike coin slots; those past the panel's last read 0.
                const PxUint16 v = panel.Analog(c);
                out.push_back(PxUint8(v >> 8));
                out.push_back(PxUint8(v));
            }
            i += 2;
            break;
        }
        case 0x23:
            if (!need(1)) return true;
            out.push_back(kReportNormal);
            out.insert(out.end(), size_t(2 * d[i + 1]), PxUint8(0));
            i += 2;
            break;
        case 0x24: out.push_back(kReportNormal); out.push_back(0); i += 1; break;
        case 0x25:
            if (!need(1)) return true;
            out.push_back(kReportNormal);
            out.insert(out.end(), 4, PxUint8(0));
            i += 2;
            break;
        case 0x26:
            if (!need(1)) return true;
            out.push_back(kReportNormal);
            out.push_back(0);
            out.insert(out.end(), size_t(d[i + 1]), PxUint8(0));
            i += 2;
            break;
        case 0x2E:
            if (!need(1)) return true;
            out.push_back(kReportNormal);
            out.insert(out.end(), 4, PxUint8(0));
            i += 2;
            break;
        case 0x30: case 0x31: case 0x35: case 0x36: {
            if (!need(3)) return true;
            const int slot = d[i + 1];
            // The count is sent high byte first: 30 01 00 02 takes two coins from slot 1. Codes
            // 0x31 and 0x36 change no counter and only get a report. A bad slot leaves the panel
            // alone and is reported as a parameter error.
            const PxUint16 count = PxUint16((d[i + 2] << 8) | d[i + 3]);
            if (code == 0x30) panel.DecrementCoins(slot, count);
            if (code == 0x35) panel.IncrementCoins(slot, count);
            out.push_back(slot >= 1 && slot <= HbbInputPanel::kCoinSlots ? kReportNormal : kReportParameter);
            i += 4;
            break;
        }
        case 0x32: {
            if (!need(1)) return true;
            const int count = d[i + 1];
            // Checked twice because the count byte must be present before it can say how many data
            // bytes follow. With a count of 3 the command takes 5 bytes, so i + 4 must lie inside
            // the frame.
            if (!need(1 + count)) return true;
            panel.SetOutputs(d + i + 2, count);
            out.push_back(kReportNormal);
            i += 2 + count;
            break;
        }
        case 0x33: case 0x34: {
            if (!need(1)) return true;
            // Code 0x33 counts two-byte units, so a count of 2 skips 4 data bytes. The data is
            // stepped over without touching the panel.
            const int count = code == 0x33 ? 2 * d[i + 1] : d[i + 1];
            if (!need(1 + count)) return true;
            out.push_back(kReportNormal);
            i += 2 + count;
            break;
        }
        case 0x37:
            if (!need(2)) return true;
            panel.SetOutputByte(d[i + 1], d[i + 2]);
            out.push_back(kReportNormal);
            i += 3;
            break;
        case 0x38:
            if (!need(2)) return true;
            panel.SetOutputBit(d[i + 1], d[i + 2] != 0);
            out.push_back(kReportNormal);
            i += 3;
            break;
        case 0x70:
            // Our node's maker-specific status query: one byte.
            out.push_back(kReportNormal);
            out.push_back(0x5A);
            i += 1;
            break;
        default:
            // Unknown command: the node says so and drops the rest.
            out.resize(1);
            out[0] = kStatusUnknownCommand;
            return true;
        }
    }
    return true;
}

HbbJvsBus::HbbJvsBus(int nodes)
{
    // Nodes are held by pointer because the mutex in each panel makes them impossible to copy or
    // move; it also keeps references to a node valid.
    for (int i = 0; i < nodes; ++i) m_nodes.push_back(std::make_unique<HbbJvsNode>());
}

HbbJvsNode* HbbJvsBus::NodeByAddress(PxUint8 address)
{
    for (auto& n : m_nodes)
        if (n->address == address && address != 0) return n.get();
    return nullptr;
}

// The test override wins over the nodes. One unaddressed node is enough for 3, so the master sees
// 1 only once the whole chain has addresses.
PxUint32 HbbJvsBus::Sense() const
{
    if (m_senseOverride) return m_senseOverride;
    if (m_nodes.empty()) return 2;
    for (const auto& n : m_nodes)
        if (n->address == 0) return 3;
    return 1;
}

bool HbbJvsBus::Transfer(const PxUint8* frame, int length, std::vector<PxUint8>& reply)
{
    // A frame the nodes cannot read gets no answer.
    if (length < 5 || frame[0] != kSync || frame[2] != length - 3) return false;
    PxUint32 sum = 0;
    for (int i = 1; i < length - 1; ++i) sum += frame[i];
    if (PxUint8(sum) != frame[length - 1]) return false;

    const PxUint8 dest = frame[1];
    const PxUint8* data = frame + 3;
    // Leaves out the three header bytes and the checksum.
    const int count = length - 4;
    std::vector<PxUint8> body;

    if (dest == 0xFF) {
        if (data[0] == 0xF0 && count >= 2 && data[1] == 0xD9) {
            // A reset gets no reply, and it puts Sense() back to 3 when there are nodes.
            for (auto& n : m_nodes) n->address = 0;
            return false;
        }
        if (data[0] == 0xF1 && count >= 2) {
            // The unaddressed node farthest down the chain takes the address:
            // only its sense input says every node behind it is addressed.
            for (int i = int(m_nodes.size()) - 1; i >= 0; --i) {
                if (m_nodes[size_t(i)]->address == 0) {
                    m_nodes[size_t(i)]->address = data[1];
                    body = {kStatusNormal, kReportNormal};
                    Finish(reply, body);
                    break;
                }
            }
            // Every node already has an address, so nobody replies. With two nodes, the first two
            // assignments go to index 1, then index 0.
            if (body.empty()) return false;
        } else {
            return false;
        }
    } else {
        HbbJvsNode* node = NodeByAddress(dest);
        if (!node) return false;
        if (data[0] == 0xF0) {
            for (auto& n : m_nodes) n->address = 0;
            return false;
        }
        node->Handle(data, count, body);
        Finish(reply, body);
    }
    // Reached only when a reply goes out, so the hook stays armed through unanswered frames and
    // then spoils a single reply.
    if (m_corruptNext) {
        m_corruptNext = false;
        reply.back() = PxUint8(reply.back() + 1);
    }
    return true;
}
