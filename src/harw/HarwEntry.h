// The program's start-up and shutdown around its frame loop: the cabinet and
// the middleware stand-ins installed, the command line read, the resolution
// chosen and the application object made with its window and GL context.
#pragma once
#include <string>

class MyApp;

// The application ready to run (myapp), or null when its window or GL context
// could not be made (the message is printed). stateDir: the simulated
// cabinet's state directory (empty: the program cannot tell where it is).
MyApp* HarwStartUp(int argc, char** argv, const std::string& stateDir);
// Undoes HarwStartUp, after the application's run.
void HarwShutDown();
