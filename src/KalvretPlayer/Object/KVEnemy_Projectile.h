// The steps the grenade and the rocket share: the launch (target check and
// the arc's start velocity), the retirement of a projectile that has nothing
// to fly at, a flight frame and the arrival, the explosion effect at the
// projectile, and a projectile shot down in flight as its holders handle it.
#pragma once
#include "MUMath.h"

namespace Kalvret::NativeData {

class BaseObject;
class KVEnemyObject;

// A dead target player at launch is swapped for the other (targets other
// than 0 and 1 stay).
void ProjectileCheckTarget(KVEnemyObject* shooter);
// A launch needs the shooter, the holder to return to and a running stage to
// aim in: then the target is checked and true returned. Otherwise the
// projectile is retired to holder's node bone, shooter cleared (its flight
// then does nothing) and false returned.
bool ProjectileLaunchReady(BaseObject* projectile, KVEnemyObject*& shooter, BaseObject* holder, int bone);
// The velocity that covers the way to the shooter's target aim point in N
// frames horizontally with gravity g applied before each move: straight-line
// velocity plus N x g / 2 upwards. The route player must be running.
MUVECTOR ProjectileLaunchVelocity(BaseObject* projectile, KVEnemyObject* shooter, int N, float g, float* pLength = nullptr);
// Scale 1, hidden, collision detached, and back on holder's node bone (or,
// without a holder, in the empty state): it damages nobody.
void ProjectileRetire(BaseObject* projectile, BaseObject* holder, int bone);
// What a projectile does on arrival: damages the shooter's present target
// with the attack name, and is back on holder's node bone, its hit collision
// detached when asked (the rocket stays shootable in its launcher).
struct ProjectileArrival {
    const char* attack;
    BaseObject* holder;
    int         bone;
    bool        detachHit;
};
// One flight frame, with restFrame the frames left: the mesh shown; while
// frames are left one is counted, the scale grows by addScale and true is
// returned for the kind's own move. Otherwise the arrival (the explosion
// only when restFrame is exactly 0, which then becomes -1) and false.
bool ProjectileFlightFrame(BaseObject* projectile, KVEnemyObject* shooter, int& restFrame, float addScale,
                           const ProjectileArrival& arrival);
// The named effect at the projectile mesh's world matrix.
void ProjectileEffect(BaseObject* projectile, const char* name);
// Shot down in flight by player pid: the explosion effect, a blast around it
// on pid's behalf, then retired to holder's node bone.
void ProjectileShotDown(BaseObject* projectile, BaseObject* holder, int bone, int pid);

}  // namespace Kalvret::NativeData
