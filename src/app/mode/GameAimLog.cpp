/*
 * Logs, at intervals, where on the screen a shot would hit each object that can currently be shot.
 * GameAimLogExec casts a grid of player shot rays and notes the object behind the nearest shape of
 * each ray, using a table from ShootableShapes that leads from collision shape to object ID.
 * GameAimPick reduces the grid to one point per object, and GameAimLine turns the points into a
 * single log line. Object ID and GAME_AIM_NONE share the grid cells, so an object carrying that
 * value would count as no hit.
 */
#include "mode/GameAimLog.h"

#include "AppServices.h"
#include "BaseObject.h"
#include "KalvretNativeData.h"
#include "ObjectHitInfoAdapter.h"
#include "ObjectManager.h"
#include "PxError.h"
#include "Resolution.h"
#include "collision/collision_server.h"
#include "collision/gun_collision.h"
#include "mode/player.h"
#include "mode/playermgr.h"

#include <cstdlib>
#include <map>
#include <unordered_map>

namespace {

// Sets the cost: 1920 by 1080 gives a step of 60 pixels and 32 by 18 points, 576 rays for one
// line.
constexpr PxSint32 kGridCols = 32;   // grid points across the display
constexpr PxSint32 kCameraSlot = 5, kEnvSlot = 5;   // the players' aim

// The shootable shape of each awake object not beaten, by its object ID.
std::unordered_map<const Collision*, PxUint32> ShootableShapes()
{
    std::unordered_map<const Collision*, PxUint32> shapes;
    const Kalvret::NativeData::ObjectManager* mgr = Kalvret::NativeData::Resource::g_pObjMgr;
    if (!mgr || !GunCollisionManager::exists()) return shapes;
    // Objects know their hit states and the gun collision manager knows which states are valid, so
    // the two lists are joined on the state pointer. A state must appear in both to give a shape.
    std::unordered_map<const HitState*, PxUint32> states;
    std::vector<const Kalvret::NativeData::ObjectHitInfoAdapter*> views;
    for (const auto& [id, obj] : mgr->GetAwakeObjectList()) {
        if (obj->IsBeaten()) continue;
        // Emptied for each object, so that views of the previous one cannot be credited to this
        // ID.
        views.clear();
        obj->CollectHitInfos(&views);
        for (const auto* view : views)
            if (const HitState* s = view->GetHitState()) states.emplace(s, id);
    }
    for (const HitState* s : GunCollisionManager::instance()->GetValidStates()) {
        const auto it = states.find(s);
        if (it != states.end() && s->getCollisionEntry()) shapes.emplace(s->getCollisionEntry()->collision, it->second);
    }
    return shapes;
}

}  // namespace

// Takes hits row by row, at least cols * rows of them. The mean of an object's cells may fall in a
// hole or on something in front, so the object's own cell nearest to the mean is chosen. With
// cells at columns 2 and 6 of row 3 the mean is column 4; both are equally near and the first,
// column 2, wins. At step 60 that gives 150, 210.
std::vector<GameAimPoint> GameAimPick(const std::vector<PxUint32>& hits, PxSint32 cols, PxSint32 rows, PxSint32 step)
{
    struct Sum {
        double x = 0, y = 0;
        PxUint32 n = 0;
    };
    // Ordered by ID, which also fixes the order of the points in the log line.
    std::map<PxUint32, Sum> sums;
    const auto at = [&](PxSint32 c, PxSint32 r) { return hits[size_t(r) * size_t(cols) + size_t(c)]; };
    for (PxSint32 r = 0; r < rows; ++r) {
        for (PxSint32 c = 0; c < cols; ++c) {
            if (at(c, r) == GAME_AIM_NONE) continue;
            Sum& s = sums[at(c, r)];
            s.x += c;
            s.y += r;
            ++s.n;
        }
    }
    std::vector<GameAimPoint> points;
    for (const auto& [id, s] : sums) {
        const double mx = s.x / s.n, my = s.y / s.n;
        PxSint32 bc = 0, br = 0;
        double best = -1;
        for (PxSint32 r = 0; r < rows; ++r) {
            for (PxSint32 c = 0; c < cols; ++c) {
                if (at(c, r) != id) continue;
                const double d = (c - mx) * (c - mx) + (r - my) * (r - my);
                if (best < 0 || d < best) {
                    best = d;
                    bc = c;
                    br = r;
                }
            }
        }
        points.push_back({id, bc * step + step / 2, br * step + step / 2});
    }
    return points;
}

// One object gives "aims 12:150,210"; without points the line is just "aims".
std::string GameAimLine(const std::vector<GameAimPoint>& points)
{
    std::string line = "aims";
    for (const GameAimPoint& p : points)
        line += " " + std::to_string(p.id) + ":" + std::to_string(p.x) + "," + std::to_string(p.y);
    return line;
}

void GameAimLogExec()
{
    static const PxBool on = AppEnvSwitch(std::getenv("SHOOTER_AIM_LOG"));
    static PxUint32 frame = 0;
    // The first call with the switch on logs, then one in GAME_AIM_LOG_PERIOD. The switch is read
    // from the environment once, at the first call.
    if (!on || frame++ % GAME_AIM_LOG_PERIOD != 0) return;
    const auto shapes = ShootableShapes();
    std::vector<GameAimPoint> points;
    if (!shapes.empty() && CollisionServer::exists()) {
        PxUint32 w = 0, h = 0;
        GetResolution(&w, &h);
        // At least 1, since a display narrower than 32 pixels would otherwise divide by zero
        // below.
        const PxSint32 step = std::max<PxSint32>(1, PxSint32(w) / kGridCols);
        const PxSint32 cols = PxSint32(w) / step, rows = PxSint32(h) / step;
        const PxFloat32 range = PlMgr_GetPlayerWeapnParam(0).range;
        std::vector<PxUint32> hits(size_t(cols) * size_t(rows), GAME_AIM_NONE);
        for (PxSint32 r = 0; r < rows; ++r) {
            for (PxSint32 c = 0; c < cols; ++c) {
                PlayerShotRayResult ray;
                const PxFloat32 gx = PxFloat32(c * step + step / 2) / PxFloat32(w);
                const PxFloat32 gy = PxFloat32(r * step + step / 2) / PxFloat32(h);
                // Without a ray the whole pass is dropped and no line is written.
                if (!PlayerShotRay(kEnvSlot, kCameraSlot, gx, gy, &ray)) return;
                SAPCollisionSegment seg = {ray.eye, PxVector(ray.eye.x + ray.dir.x * range, ray.eye.y + ray.dir.y * range,
                                                             ray.eye.z + ray.dir.z * range, 1.0f)};
                // The nearest shape, as a shot takes it, nothing recorded.
                SCollisionCondition cond{};
                cond.method = 0;
                cond.usage = ~0u;
                Collision* shape = nullptr;
                if (!CollisionServer::instance()->CheckCollision(&seg, &cond, nullptr, &shape)) continue;
                const auto it = shapes.find(shape);
                // When the nearest shape belongs to no shootable object the cell stays empty, so
                // an object hidden behind it is not credited.
                if (it != shapes.end()) hits[size_t(r) * size_t(cols) + size_t(c)] = it->second;
            }
        }
        points = GameAimPick(hits, cols, rows, step);
    }
    PxLogPrint("%s", GameAimLine(points).c_str());
}
