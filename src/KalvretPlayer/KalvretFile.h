// Whole-file reads of the level runtime's data files (stage files, their
// script-name lists, floor collision) from the system drive, the drive of
// file server 0, through the framework's file facade.
#pragma once
#include "PxTypes.h"

#include <string>
#include <vector>

// The start-up code gives the file-server table here; until then file
// server 0 is "SYS+".
typedef const char* (*KalvretFileServerLetterFunc)(int index);
void KalvretSetFileServerLetter(KalvretFileServerLetterFunc func);
const char* KalvretGetFileServerLetter(int index);

// False (out emptied) when the name would leave the drive (empty, absolute,
// a ".." component or a NUL) or the file cannot be read.
bool KalvretReadSystemFile(const std::string& name, std::vector<PxUint8>& out);
