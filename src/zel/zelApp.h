// How game parts load and play their UI-player layouts: files from the data
// tree's "zel" directory, played one frame at a time at a draw priority.
#pragma once
#include "zelDecoder.h"

// Draw priorities: most layouts, and those that must lie on top.
enum : int { ZELAPP_PRIORITY_NORMAL = 65505, ZELAPP_PRIORITY_TOP = 65525 };

// "../fs/zel/" + name (255 characters at most in all). The decoder belongs to
// the caller (zelApp_Destroy). Failure prints "Coundn't load zel : <path>";
// release: null; debug: the program stops.
zel::Decoder* zelApp_Load(const char* name);
// Deletes a non-null decoder; answers its argument.
zel::Decoder* zelApp_Destroy(zel::Decoder* decoder);
// One frame of the decoder at priority; draw false (or the renderer's draw
// flag off) advances it without queuing bitmaps. Null: false. Answers whether
// it has ended.
bool zelApp_PlayEx(zel::Decoder* decoder, bool draw, int priority);
// zelApp_PlayEx drawing only when no frames are being caught up.
bool zelApp_Play(zel::Decoder* decoder, int priority);
