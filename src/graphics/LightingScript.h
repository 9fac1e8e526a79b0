// The script commands for lights and the screen look (native rows 65..95
// and 142..144 of the script VM).
#pragma once

// Registers them in the VM's native table; once at start-up.
void LightingRegisterNatives();
