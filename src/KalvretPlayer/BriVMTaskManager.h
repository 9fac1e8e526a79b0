// BriVMTaskManager: a set of script tasks sharing one object scope and the
// global scope, identified by caller-chosen IDs and run once per frame.
// Kills requested while the tasks run (from inside a native) are deferred to
// the end of the pass, so a task may kill itself or its siblings.
#pragma once
#include "BriVMTask.h"

#include <list>
#include <string>
#include <utility>

class BriVMTaskManager {
public:
    typedef std::list<std::pair<PxUint32, BriVMTask*>> TaskList;

    BriVMTaskManager() = default;
    ~BriVMTaskManager();
    BriVMTaskManager(const BriVMTaskManager&) = delete;
    BriVMTaskManager& operator=(const BriVMTaskManager&) = delete;

    // Scopes for tasks created from now on; neither is owned.
    void SetBaseVariableManager(BriVMVariableManager* pBaseGlbVarMgr, BriVMVariableManager* pBaseObjVarMgr);
    // Refused (logged) when the ID is running or reserved for deletion. The
    // new task goes to the front: it first runs in the next pass.
    void AddBriVMTaskFromFile(PxUint32 TaskID, const std::string& ScriptFileName);
    void Update();
    void KillBriVMTask(PxUint32 TaskID);
    void KillAllBriVMTask();
    void AcceptKill();
    BriVMTask* GetBriVMTask(PxUint32 TaskID);
    static TaskList::iterator findBriVMTask(TaskList& list, PxUint32 TaskID);

    size_t GetTaskNum() const { return BriVMTaskIDMap_.size(); }

private:
    void ReserveDelete(TaskList::iterator entry);

    TaskList BriVMTaskIDMap_;            // running tasks, in run order; owned
    TaskList DeleteBriVMTaskIDMap_;      // deletions deferred during a pass
    BriVMVariableManager* pBaseGlbVarMgr_ = nullptr;
    BriVMVariableManager* pBaseObjVarMgr_ = nullptr;
    bool IsUpdate_ = false;              // re-entrancy guard, not a lock
};
