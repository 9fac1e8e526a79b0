// Script task manager: creation by ID, the per-frame pass and deferred kills.
#include "BriVMTaskManager.h"

#include "KalvretAssert.h"

BriVMTaskManager::~BriVMTaskManager()
{
    // The running list alone is walked: a reserved task stays in it until AcceptKill, so deleting
    // through the reserve list as well would free the same pointer twice.
    for (auto& entry : BriVMTaskIDMap_) delete entry.second;
}

// Tasks that already exist keep the scopes they were given at creation.
void BriVMTaskManager::SetBaseVariableManager(BriVMVariableManager* pBaseGlbVarMgr, BriVMVariableManager* pBaseObjVarMgr)
{
    pBaseGlbVarMgr_ = pBaseGlbVarMgr;
    pBaseObjVarMgr_ = pBaseObjVarMgr;
}

BriVMTaskManager::TaskList::iterator BriVMTaskManager::findBriVMTask(TaskList& list, PxUint32 TaskID)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->first == TaskID) return it;
    }
    return list.end();
}

void BriVMTaskManager::AddBriVMTaskFromFile(PxUint32 TaskID, const std::string& ScriptFileName)
{
    KALVRET_LOG("Task ID = %u FileName = %s", TaskID, ScriptFileName.c_str());
    // A task reserved for deletion is still in the running list, so its ID cannot be reused until
    // AcceptKill has run.
    if (findBriVMTask(BriVMTaskIDMap_, TaskID) != BriVMTaskIDMap_.end()) {
        KALVRET_LOG("%s", "!!!!! Already Exist Task !!!!! Do not create brindole task.");
        return;
    }
    BriVMTask* task = new BriVMTask;
    BriVMTaskIDMap_.push_front({TaskID, task});   // owned before the load can stop
    task->CreateFromFile(ScriptFileName);
    task->SetGlobalVarMgr(pBaseGlbVarMgr_);
    task->SetObjectVarMgr(pBaseObjVarMgr_);
}

// Runs each task once and removes those whose Update returns 0. Natives called from a task may add
// or kill tasks meanwhile; additions go to the front and kills are only reserved, so the iterator
// stays valid. A task reserved by an earlier one still runs in this pass.
void BriVMTaskManager::Update()
{
    IsUpdate_ = true;
    for (auto it = BriVMTaskIDMap_.begin(); it != BriVMTaskIDMap_.end();) {
        if (it->second->Update() != 0) {
            ++it;
            continue;
        }
        // A task can be reserved and then end by itself in the same pass. Its reservation must go
        // before the delete, or AcceptKill would delete the dangling pointer again.
        const auto reserved = findBriVMTask(DeleteBriVMTaskIDMap_, it->first);
        if (reserved != DeleteBriVMTaskIDMap_.end()) {
            KALVRET_LOG("Unregister Delay delete : TaskID = %u; ptr = %p", it->first, static_cast<void*>(it->second));
            DeleteBriVMTaskIDMap_.erase(reserved);
        }
        delete it->second;
        it = BriVMTaskIDMap_.erase(it);
    }
    // Cleared before AcceptKill, so a kill requested from here on takes effect at once instead of
    // being reserved.
    IsUpdate_ = false;
    AcceptKill();
}

// Copies the ID and pointer but leaves the running entry in place. Entering an ID only once
// matters because AcceptKill deletes every entry it finds.
void BriVMTaskManager::ReserveDelete(TaskList::iterator entry)
{
    if (findBriVMTask(DeleteBriVMTaskIDMap_, entry->first) == DeleteBriVMTaskIDMap_.end()) {
        KALVRET_LOG("Reserve Delay delete : TaskID = %u; ptr = %p", entry->first, static_cast<void*>(entry->second));
        DeleteBriVMTaskIDMap_.push_front(*entry);
    } else {
        KALVRET_LOG("Already Reserve Delay delete : TaskID = %u; ptr = %p", entry->first,
                    static_cast<void*>(entry->second));
    }
}

void BriVMTaskManager::KillBriVMTask(PxUint32 TaskID)
{
    const auto entry = findBriVMTask(BriVMTaskIDMap_, TaskID);
    if (entry == BriVMTaskIDMap_.end()) {
        KALVRET_LOG("Not Found : TaskID = %u", TaskID);
        return;
    }
    KALVRET_LOG("Accept TaskID = %u", TaskID);
    // The task may be the one executing right now, so deleting it here would destroy it under its
    // own Update and invalidate the iterator of the pass.
    if (IsUpdate_) {
        ReserveDelete(entry);
        return;
    }
    KALVRET_LOG("Delete : TaskID = %u; ptr = %p", entry->first, static_cast<void*>(entry->second));
    delete entry->second;
    BriVMTaskIDMap_.erase(entry);
}

void BriVMTaskManager::KillAllBriVMTask()
{
    KALVRET_LOG("AliveTask = %zu", BriVMTaskIDMap_.size());
    if (IsUpdate_) {
        // Includes the task that made the call; tasks already reserved are skipped inside
        // ReserveDelete.
        for (auto it = BriVMTaskIDMap_.begin(); it != BriVMTaskIDMap_.end(); ++it) ReserveDelete(it);
        return;
    }
    for (auto& entry : BriVMTaskIDMap_) {
        KALVRET_LOG("Delete : TaskID = %u; ptr = %p", entry.first, static_cast<void*>(entry.second));
        delete entry.second;
    }
    BriVMTaskIDMap_.clear();
}

// Update calls this once its loop is over. Called during a pass it would delete tasks that are
// still running.
void BriVMTaskManager::AcceptKill()
{
    if (DeleteBriVMTaskIDMap_.empty()) return;
    for (auto& entry : DeleteBriVMTaskIDMap_) {
        KALVRET_LOG("Delay delete : TaskID = %u; ptr = %p", entry.first, static_cast<void*>(entry.second));
        delete entry.second;
        // Looked up by ID, since the reserve list holds copies and no iterators into the running
        // list. Dropping the entry here keeps the next pass from reaching a deleted task.
        const auto running = findBriVMTask(BriVMTaskIDMap_, entry.first);
        if (running != BriVMTaskIDMap_.end()) BriVMTaskIDMap_.erase(running);
    }
    DeleteBriVMTaskIDMap_.clear();
}

// Returns null for an unknown ID. The manager keeps ownership, and the pointer is good only until
// the task ends or is killed; a reserved task is still returned.
BriVMTask* BriVMTaskManager::GetBriVMTask(PxUint32 TaskID)
{
    const auto entry = findBriVMTask(BriVMTaskIDMap_, TaskID);
    return entry == BriVMTaskIDMap_.end() ? nullptr : entry->second;
}
