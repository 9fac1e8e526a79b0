/* Preloaded into the sanitizer build's tests: dlclose keeps every module
   loaded. The GL driver is unloaded when the last display closes; its blocks
   then look leaked (nothing maps its data any more) and a report's frames in
   it have no module to name. Kept loaded, its blocks stay reachable through
   its own data, and a leak of ours is still reported by name. */
#include <stddef.h>

int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
