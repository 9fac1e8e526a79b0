// The pad assign file: the default mapping of two common pads.
#include "GamepadDefWriter.h"
#include "Mkfs.h"

bool mkfs::WritePads(const std::filesystem::path& root)
{
    return WriteFile(root / "gamepad.def", GamepadDefWrite(GamepadDefDefault()));
}
