// JVS layer state shared by the bus and packet files.
#pragma once
#include "jxJvs.h"

// The maker-unique handler as installed (read under the layer's mutex).
JX_JVS_MAKER_UNIQUE_HANDLER jxJvsGetMakerUnique();
