// Opening the simulated cabinet's state files: only regular files are taken.
// A named pipe, a device or a directory in their place would block the
// start-up or mean something else, so they are refused with a message.
#pragma once
#include "PxTypes.h"

#include <string>

// open(2) flags plus no-follow, close-on-exec and a non-blocking open (taken
// off again once the file is known to be regular). The descriptor, or -1 with
// *error saying why ("is not a regular file", or the system's text); errno
// is the open's, or EINVAL for a file that is not regular.
int HbbOpenStateFile(const std::string& path, int flags, std::string* error);

// A memory image kept in a state file of `size` bytes: opened read-write (or
// created when missing), sized and read into `bytes`. What makes the file's
// contents unusable is named on standard error with its path: missing (a
// first start, or deleted: a blank one is made), truncated (the rest reads
// as zeros). The descriptor, or -1 with *error saying why it cannot be used.
int HbbOpenStateImage(const std::string& path, PxUint8* bytes, PxUint32 size, std::string* error);
