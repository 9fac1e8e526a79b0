// The directory of the running program's file, from the kernel's link to it.
#pragma once
#include <string>

// Absolute, without a trailing slash ("/" for the root); empty when the
// program's file cannot be found.
std::string PxProgramDirectory();
