// Registration of the board library's host.
#include "jxHost.h"

namespace {
JxHost* s_host = nullptr;
}

JxHost* jxHostSet(JxHost* host)
{
    JxHost* previous = s_host;
    s_host = host;
    return previous;
}

JxHost* jxHostGet() { return s_host; }
