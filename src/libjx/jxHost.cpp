// Registration of the board library's host.
#include "jxHost.h"

namespace {
// Holds the one host pointer of the library and answers store names from it, or from the board's
// own names when none is installed. The pointer is borrowed: replacing it deletes nothing.
JxHost* s_host = nullptr;
}

JxHost* jxHostSet(JxHost* host)
{
    JxHost* previous = s_host;
    s_host = host;
    return previous;
}

JxHost* jxHostGet() { return s_host; }

namespace {
const char* BoardStoreName(JxBackupStore store)
{
    return store == JxBackupStore::MainBoardEeprom ? "the main board's EEPROM" : "the base board's SRAM";
}
}  // namespace

const char* JxHost::BackupStoreName(JxBackupStore store) const { return BoardStoreName(store); }

const char* jxHostStoreName(JxBackupStore store)
{
    return s_host ? s_host->BackupStoreName(store) : BoardStoreName(store);
}
