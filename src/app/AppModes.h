// The game's main modes: their creators and the power-on phases are given to
// the mode controller and the JVS connect mode at start-up.
#pragma once

void AppRegisterModes();
