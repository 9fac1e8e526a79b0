// Pad assign file: the first top-level entry holds "ASSIGN_PORT_A" to
// "ASSIGN_PORT_D"; each holds key entries with KIND "Btn" or "Axe" and value
// children. Structure errors carry the file's numbered syntax errors.
#include "tdl/VlTdlPadAssign.h"

#include <cstring>
#include "tdl/VlTdlParser.h"

namespace {

constexpr char kPortPrefix[] = "ASSIGN_PORT_";
constexpr size_t kPortPrefixLength = sizeof kPortPrefix - 1;

// Reads one key entry into row; the syntax-error number, or -1 when the row
// is usable, or -2 when the entry is skipped without error (an analog key
// from a button).
PxSint32 _readKey(const VlTdlTree* key, PxUint8 port, PxPadAssignRow* row)
{
    const char* kind = key->GetProperty("KIND").GetString();
    const bool button = std::strcmp(kind, "Btn") == 0;
    if (!button && std::strcmp(kind, "Axe") != 0) return 3;
    PxBool analog = 0;
    const PxSint32 slot = PxPadAssignKeySlot(key->GetSymbol(), &analog);
    if (slot == 0) return 4;
    *row = PxPadAssignRow{};
    row->port = port;
    row->slot = PxUint8(slot);

    const int values = key->GetChildSize();
    auto value = [key](int n) -> const VlTdlData& { return key->GetChildTree(n)->GetData(); };
    if (!analog && button) {
        if (values != 1) return 5;
        row->kind = PX_PAD_ASSIGN_BUTTON;
        row->source = PxUint32(value(0).GetS32());   // used modulo 32
        return -1;
    }
    if (!analog) {
        if (values != 3) return 6;
        // An axis outside the sixteen the port keeps is refused, not read past.
        const PxSint32 axis = value(0).GetS32();
        if (axis < 0 || axis >= PX_JS_MAX_AXES) return 6;
        const char* op = value(1).GetString();
        if (std::strcmp(op, "<") == 0) row->kind = PX_PAD_ASSIGN_AXIS_BELOW;
        else if (std::strcmp(op, ">") == 0) row->kind = PX_PAD_ASSIGN_AXIS_ABOVE;
        else return 7;
        row->source = PxUint32(axis);
        row->threshold = value(2).GetF32();
        return -1;
    }
    if (button) return -2;
    if (values != 4) return 8;
    const PxSint32 axis = value(0).GetS32();
    if (axis < 0 || axis >= PX_JS_MAX_AXES) return 8;
    row->kind = PX_PAD_ASSIGN_AXIS_ANALOG;
    row->source = PxUint32(axis);
    row->minimum = value(1).GetS32();
    row->center = value(2).GetS32();
    row->maximum = value(3).GetS32();
    return -1;
}

}  // namespace

void VlTdlPadAssignFromTree(const VlTdlTree* root, PxPadAssignTable* table)
{
    table->rows.clear();
    table->error = -1;
    const VlTdlTree* top = root ? root->GetChildTree(0) : nullptr;
    if (!top) return;
    if (top->GetChildSize() >= 5) {
        table->error = 0;
        return;
    }
    for (const VlTdlTree* entry = top->GetChildTree(0); entry; entry = entry->GetNextTree()) {
        if (entry->GetType() != VL_TDL_TREE_SYMBOL) {
            table->error = 1;
            return;
        }
        const char* name = entry->GetSymbol();
        // A letter after D (or none) names no port: refused, not an overrun.
        if (std::strncmp(name, kPortPrefix, kPortPrefixLength) != 0 || name[kPortPrefixLength] < 'A' ||
            name[kPortPrefixLength] >= 'A' + PX_PAD_PORT_MAX) {
            table->error = 2;
            return;
        }
        const PxUint8 port = PxUint8(name[kPortPrefixLength] - 'A');
        for (const VlTdlTree* key = entry->GetChildTree(0); key; key = key->GetNextTree()) {
            PxPadAssignRow row;
            const PxSint32 result = _readKey(key, port, &row);
            if (result >= 0) {
                table->error = result;
                return;
            }
            if (result == -1) table->rows.push_back(row);
        }
    }
}

PxPadAssignTable* VlTdlPadAssignRead(const char* text)
{
    VlTdlParser parser;
    VlTdlRoot* root = parser.CreateTreeFromText(text);
    if (!root) return nullptr;
    auto* table = new PxPadAssignTable();
    VlTdlPadAssignFromTree(root, table);
    delete root;
    return table;
}

void VlTdlPadAssignInstall() { PxPadServerSetAssignReader(&VlTdlPadAssignRead); }
