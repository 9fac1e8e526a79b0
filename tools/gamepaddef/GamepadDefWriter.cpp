// Pad assign file writer.
#include "GamepadDefWriter.h"

#include <cstdio>
#include "tdl/VlTdlParser.h"
#include "tdl/VlTdlTree.h"

namespace {

// Writes pad assignments by building a data tree and letting VlTdlParser turn it into text. The
// tree has one top entry with a child per port, and each port has a child per key that carries a
// KIND property and its values as data. Int and Float format numbers as text for those data items.
// GamepadDefDefault supplies a ready list of ports in the form GamepadDefWrite takes.
VlTdlData Int(int v)
{
    char text[16];
    // Sixteen bytes hold any 32-bit int: at most eleven characters, as in -2147483648, and the
    // NUL.
    std::snprintf(text, sizeof text, "%d", v);
    return VlTdlData(text, 0);
}

VlTdlData Float(float v)
{
    char text[32];
    // One decimal is kept, so -16000.0f becomes "-16000.0" and a finer threshold is rounded to a
    // tenth.
    std::snprintf(text, sizeof text, "%.1f", double(v));
    return VlTdlData(text, 1);
}

}  // namespace

std::string GamepadDefWrite(const std::vector<GamepadDefPort>& ports)
{
    VlTdlRoot root;
    VlTdlTree* top = root.AddChildTree();
    top->SetSymbol("PAD_ASSIGN");
    top->SetComment("Pad assignments: ASSIGN_PORT_A is device js0 ... ASSIGN_PORT_D is js3.");
    for (const GamepadDefPort& port : ports) {
        VlTdlTree* entry = top->AddChildTree();
        const std::string name = std::string("ASSIGN_PORT_") + port.letter;
        entry->SetSymbol(name.c_str());
        for (const GamepadDefKey& key : port.keys) {
            VlTdlTree* k = entry->AddChildTree();
            k->SetSymbol(key.name.c_str());
            // The three axis kinds share "Axe"; they differ in the data after the source number,
            // which is either "<" or ">" with a threshold, or three range values.
            k->SetProperty("KIND", VlTdlData(key.kind == GamepadDefKey::BUTTON ? "Btn" : "Axe"));
            // Data items are told apart by position, so the source goes first. The default left
            // key gives 0, "<", -16000.0, and the X1 analog key gives 0, -32767, 0, 32767.
            k->AddChildData(Int(key.source));
            switch (key.kind) {
            case GamepadDefKey::BUTTON:
                break;
            case GamepadDefKey::AXIS_BELOW:
            case GamepadDefKey::AXIS_ABOVE:
                k->AddChildData(VlTdlData(key.kind == GamepadDefKey::AXIS_BELOW ? "<" : ">"));
                k->AddChildData(Float(key.threshold));
                break;
            case GamepadDefKey::AXIS_ANALOG:
                k->AddChildData(Int(key.minimum));
                k->AddChildData(Int(key.center));
                k->AddChildData(Int(key.maximum));
                break;
            }
        }
    }
    VlTdlParser parser;
    // The returned string is made here, while the parser and the tree still exist.
    return parser.WriteTree(&root, 0).GetBuffer();
}

std::vector<GamepadDefPort> GamepadDefDefault()
{
    using K = GamepadDefKey;
    const char* buttons[] = {"PX_PAD_A", "PX_PAD_B", "PX_PAD_C", "PX_PAD_X", "PX_PAD_L",
                             "PX_PAD_R", "PX_PAD_Y", "PX_PAD_Z", "PX_PAD_SELECT", "PX_PAD_START"};
    std::vector<GamepadDefPort> ports;
    for (char letter : {'A', 'B'}) {
        GamepadDefPort port{letter, {}};
        // The position in the name table is the button number, so reordering the names changes the
        // assignment: "PX_PAD_A" is 0 and "PX_PAD_START" is 9. The loop's limit must match the
        // table's length.
        for (int b = 0; b < 10; ++b) port.keys.push_back({buttons[b], K::BUTTON, b});
        port.keys.push_back({"PX_PAD_LEFT", K::AXIS_BELOW, 0, -16000.0f});
        port.keys.push_back({"PX_PAD_RIGHT", K::AXIS_ABOVE, 0, 16000.0f});
        port.keys.push_back({"PX_PAD_UP", K::AXIS_BELOW, 1, -16000.0f});
        port.keys.push_back({"PX_PAD_DOWN", K::AXIS_ABOVE, 1, 16000.0f});
        // The 0.0f fills the threshold, which an analog key does not use, to reach the three range
        // fields behind it.
        port.keys.push_back({"PX_PAD_AKEY_X1", K::AXIS_ANALOG, 0, 0.0f, -32767, 0, 32767});
        port.keys.push_back({"PX_PAD_AKEY_Y1", K::AXIS_ANALOG, 1, 0.0f, -32767, 0, 32767});
        port.keys.push_back({"PX_PAD_AKEY_X2", K::AXIS_ANALOG, 2, 0.0f, -32767, 0, 32767});
        port.keys.push_back({"PX_PAD_AKEY_Y2", K::AXIS_ANALOG, 3, 0.0f, -32767, 0, 32767});
        ports.push_back(port);
    }
    return ports;
}
