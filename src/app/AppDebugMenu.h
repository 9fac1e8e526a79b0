// Debug configuration: the debug menu's registrations with the managers that
// lie below it (their item functions, the frame-rate graph), made at start-up
// right after the menu and taken back before it goes.
#pragma once

void AppRegisterDebugMenus();
void AppUnregisterDebugMenus();
