// What the game manager calls of the shadows, fog, sky scattering, blob
// shadows and surround particles: their creation with the game mode's task,
// the light direction fed to the shadow maps each frame, the shadow casters'
// draws into the shadow-map passes, and their end. Start-up registers their
// facades with the lighting code and the mesh manager (GameAtmosphere_Register).
#pragma once
#include "PxTypes.h"

class VlTask;
class CMeshManager;

// Start-up: the shadow, fog and scattering peers of the lighting code and the
// mesh manager's lighting seam (light scenes, scattering, shadow bits, blob shadows).
void GameAtmosphere_Register();
// The game manager makes these in its own order, after the mesh manager:
// the shadow maps (map 0 on, camera-offset clip, light-space warp; the map
// size is set before) and the scattering manager;
void GameAtmosphere_CreateShadowAndSky(VlTask* parent);
// the surround particle field (invisible) and the blob shadows.
void GameAtmosphere_CreateSurround(VlTask* parent);
// All of them at once, for a tool: 1024-pixel shadow maps, shadows and sky,
// fog, the surround field and the blob shadows.
void GameAtmosphere_Create(VlTask* parent);
// The surround particles and the blob shadows; the task managers end with their parent.
void GameAtmosphere_Delete();
// Game manager's Main: the shadow maps follow the character scene's parallel lights.
void GameAtmosphere_FeedLight();
// Game manager's Draw, after the game pass's meshes: for each enabled shadow
// map, the casters into its pass (background, characters, category 4).
void GameAtmosphere_DrawShadowCasters(CMeshManager* meshes);
