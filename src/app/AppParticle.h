// The particle runtime's place in the program: at start-up the particle
// manager is made and handed to the factory, which reads its property table;
// the level runtime's effect seams (hit effects, effects by name of the
// action tables and of broken objects) and the release preload are filled.
// At exit all is undone. The game manager steps and draws the manager.
#pragma once

// dataRoot: the data tree holding effect/property.tbl (default "../fs/").
void AppParticleInit(const char* dataRoot = nullptr);
void AppParticleExit();
