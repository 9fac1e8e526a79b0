// Opening the simulated cabinet's state files: only regular files are taken.
// A named pipe, a device or a directory in their place would block the
// start-up or mean something else, so they are refused with a message.
#pragma once
#include <string>

// open(2) flags plus no-follow, close-on-exec and a non-blocking open (taken
// off again once the file is known to be regular). The descriptor, or -1 with
// *error saying why ("is not a regular file", or the system's text); errno
// is the open's, or EINVAL for a file that is not regular.
int HbbOpenStateFile(const std::string& path, int flags, std::string* error);
