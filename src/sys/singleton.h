// _singleton<T>: the holder of the game's single managers (the player-damage
// table, the collision server, the gun-collision manager, the particle
// factory): one static owning pointer. instance() makes the object on first
// use and then calls its onCreated; create() replaces it without onCreated;
// exists() asks without making one; destroy() deletes it. Game thread only.
#pragma once

template <class T>
class _singleton {
public:
    virtual ~_singleton() = default;
    // Called once by instance() after it made the object; returns it.
    virtual T* onCreated() { return static_cast<T*>(this); }

    // A new object, deleting the one held before.
    static T* create()
    {
        T* previous = sm_pInstance;
        sm_pInstance = new T();
        delete previous;
        return sm_pInstance;
    }
    static T* instance()
    {
        if (!sm_pInstance) create()->onCreated();
        return sm_pInstance;
    }
    // Whether an object is held; never makes one (for clean-ups that may run
    // after the game destroyed the manager).
    static bool exists() { return sm_pInstance != nullptr; }
    static void destroy()
    {
        delete sm_pInstance;
        sm_pInstance = nullptr;
    }

private:
    static inline T* sm_pInstance = nullptr;
};
