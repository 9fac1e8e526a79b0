// The math layer's place in the framework's system start.
#pragma once

// Registers the math layer's set-up with the framework, so that its system
// start seeds the generators (ZtInitMath). Called before the application's
// Create.
void _ztSetFrameworkHooks();
