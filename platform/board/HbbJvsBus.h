// The emulated JVS bus behind the base board: a daisy chain of I/O nodes
// (index 0 next to the base board), addressed one by one through the sense
// line after a reset. Frames here are unescaped; the board escapes them.
#pragma once
#include "HbbInputPanel.h"
#include "PxTypes.h"

#include <memory>
#include <string>
#include <vector>

class HbbJvsNode {
public:
    HbbJvsNode();

    // Identification text, without its terminating zero.
    std::string ident = "SIMULATED CABINET;JVS I/O NODE;Ver1.00;Light-gun";
    PxUint8 address = 0;                 // 0: none
    HbbInputPanel panel;
    std::string mainId;                  // what the master told the node (0x15)
    PxUint8 refused = 0;                 // test hook: a command code taken as unknown (0: none)

    // Runs the commands of one frame's data; appends the reply's status byte
    // and reports to `reply`. Returns false when the frame gets no reply.
    bool Handle(const PxUint8* data, int count, std::vector<PxUint8>& reply);
};

class HbbJvsBus {
public:
    explicit HbbJvsBus(int nodes);

    int NodeCount() const { return int(m_nodes.size()); }
    HbbJvsNode& Node(int index) { return *m_nodes[size_t(index)]; }
    // The node holding an address, or null.
    HbbJvsNode* NodeByAddress(PxUint8 address);

    // Sense state as the base board reads it: 1 every node addressed,
    // 2 no node on the bus, 3 a node without an address present.
    PxUint32 Sense() const;

    // Delivers one unescaped request frame; fills the unescaped reply frame
    // and returns true, or returns false when no node answers.
    bool Transfer(const PxUint8* frame, int length, std::vector<PxUint8>& reply);

    // Test hooks: the next reply goes out with its checksum off by one; the
    // sense line reads a fixed state (0: follow the nodes).
    void CorruptNextChecksum() { m_corruptNext = true; }
    void OverrideSense(PxUint32 state) { m_senseOverride = state; }

private:
    std::vector<std::unique_ptr<HbbJvsNode>> m_nodes;
    bool m_corruptNext = false;
    PxUint32 m_senseOverride = 0;
};
