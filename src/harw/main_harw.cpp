// Program entry: brings up the JVS manager, reads the command line, chooses
// the display resolution, runs the application's frame loop and shuts down.
#include "AppServices.h"
#include "HarwEntry.h"
#include "HbbSimHost.h"
#include "MyApp.h"
#include "PxError.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    // The framework's output comes up with the window; raise it now, so the
    // start-up's own messages (the cabinet's files, the command line) are seen.
    _pxErrorSystemInit();
    const std::string programDir = AppEnterProgramDir();
    if (programDir.empty())
        fprintf(stderr, "shooter: the program's own directory cannot be found; ../fs/ is read from here\n");
    // The simulated cabinet's state (SRAM, EEPROM, switch-bank settings)
    // lives in "state" beside the binary.
    MyApp* app = HarwStartUp(argc, argv, HbbSimDefaultStateDir());
    const int result = app ? app->Run() : 1;
    HarwShutDown();
    return result;
}
