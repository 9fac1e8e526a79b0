// Task tree: construction, linking, kill, search, and the five passes.
#include "VlTask.h"
#include "PxError.h"

// Builds a tree of tasks from linked sibling chains and walks it once per pass. The constructors
// append a task to the system's top-level chain or to its parent's children; RunPass and RunDraw
// recurse down these chains and call the hooks around the children. Condition bits steer the
// walks: hooks may set them, and a killed task stays linked until a cleanup pass deletes it with
// its subtree. The Exec methods show the running pass in _mt_system_status and return it to
// STATUS_Over afterwards.
PxSint32 VlTask::_mt_task_number = 0;

// ---- [construction] ---------------------------------------------------------

VlTask::VlTask(VlTaskSystem* system)
    : _mt_id(0), _mt_condition(0), _mt_signalcode(0), _mt_child(nullptr), _mt_next(nullptr),
      _mt_prev(nullptr), _mt_parent(nullptr), _mt_system(system)
{
    SetTag(PX_TAG('T', 'A', 'S', 'K'));
    ++_mt_task_number;
    if (!system) {
        PxErrorPrint("task system must not be 0.");
        Sleep();
        return;
    }
    // Counted up before use, so the first task of a system gets id 1 and 0 is left for tasks that
    // were never linked.
    _mt_id = ++system->_mt_task_id;
    if (!system->_mt_root) {
        system->_mt_root = this;
        return;
    }
    VlTask* last = system->_mt_root;
    while (last->_mt_next) last = last->_mt_next;
    last->_mt_next = this;
    _mt_prev = last;
}

VlTask::VlTask(VlTask* parent)
    : _mt_id(0), _mt_condition(0), _mt_signalcode(0), _mt_child(nullptr), _mt_next(nullptr),
      _mt_prev(nullptr), _mt_parent(parent), _mt_system(nullptr)
{
    SetTag(PX_TAG('T', 'A', 'S', 'K'));
    ++_mt_task_number;
    if (!parent) {
        PxErrorPrint("task parent must not be 0.");
        Sleep();
        return;
    }
    _mt_system = parent->_mt_system;
    if (!_mt_system) {
        // The parent itself was never linked; so is its child.
        Sleep();
        _mt_parent = nullptr;
        return;
    }
    // Precondition: no child is created while a cleanup pass runs, as that pass deletes subtrees
    // while it walks them.
    PX_ASSERT(_mt_system->_mt_system_status != VlTaskSystem::STATUS_CleanUp);
    _mt_id = ++_mt_system->_mt_task_id;
    if (!parent->_mt_child) {
        parent->_mt_child = this;
        _mt_prev = parent;
        return;
    }
    VlTask* last = parent->_mt_child;
    while (last->_mt_next) last = last->_mt_next;
    last->_mt_next = this;
    _mt_prev = last;
}

// A direct delete takes the whole subtree along: each child is marked through its virtual Kill if
// it was not yet, then deleted, and the task unlinks itself last. After Delete both jobs are
// already done, so the DELETING bit ends the destructor early.
VlTask::~VlTask()
{
    --_mt_task_number;
    if (_mt_condition & VL_TASK_DELETING) {
        PX_ASSERT(_mt_child == 0);
        return;
    }
    for (VlTask* child = _mt_child; child;) {
        VlTask* next = child->_mt_next;
        if (!child->CheckKill()) child->Kill();
        delete child;
        child = next;
    }
    Unlink();
}

void VlTask::Unlink()
{
    if (!_mt_system) return;  // never linked
    VlTask* prev = _mt_prev;
    if (prev) {
        // With children A and B under P, A's prev is P and P's first child is A, so removing A
        // makes B the first child. B's prev is A, whose first child is not B, so removing B
        // changes A's next instead.
        if (prev->_mt_child == this) prev->_mt_child = _mt_next;
        else prev->_mt_next = _mt_next;
    } else if (_mt_system->_mt_root == this) {
        _mt_system->_mt_root = _mt_next;
    }
    if (_mt_next) _mt_next->_mt_prev = prev;
    _mt_prev = _mt_next = nullptr;
}

// ---- [kill and search] ------------------------------------------------------

VlTask* VlTask::Kill()
{
    _mt_condition |= VL_TASK_KILLED;
    return this;
}

void VlTask::KillChild()
{
    for (VlTask* child = _mt_child; child; child = child->_mt_next) child->Kill();
}

void VlTask::KillFamily()
{
    for (VlTask* child = _mt_child; child; child = child->_mt_next) {
        child->KillFamily();
        child->Kill();
    }
}

namespace {

VlTask* FindIn(VlTask* task, PxUint32 id, PxBool withKilled)
{
    for (; task; task = task->GetNext()) {
        // Only the match itself is tested for a kill; the walk still descends into killed tasks,
        // so an unmarked child below one is found.
        if (task->GetId() == id) return (withKilled || !task->CheckKill()) ? task : nullptr;
        if (VlTask* found = FindIn(task->GetChild(), id, withKilled)) return found;
    }
    return nullptr;
}

}  // namespace

VlTask* VlTask::Search(PxUint32 id, VlTask* node) const
{
    if (node) {
        if (node->_mt_id == id) return node->CheckKill() ? nullptr : node;
        return FindIn(node->_mt_child, id, PX_FALSE);
    }
    return _mt_system ? FindIn(_mt_system->_mt_root, id, PX_FALSE) : nullptr;
}

VlTask* VlTask::CheckExist(PxUint32 id, VlTask* node) const
{
    if (node) {
        if (node->_mt_id == id) return node;
        return FindIn(node->_mt_child, id, PX_TRUE);
    }
    return _mt_system ? FindIn(_mt_system->_mt_root, id, PX_TRUE) : nullptr;
}

// Asks the task before its children and stops at the first refusal. The next ExecCleanUp starts
// over from the top, so QueryDestroy can be called many times on one task.
PxBool VlTask::QuerySubtree()
{
    if (!QueryDestroy()) return PX_FALSE;
    for (VlTask* child = _mt_child; child; child = child->_mt_next) {
        if (!child->QuerySubtree()) return PX_FALSE;
    }
    return PX_TRUE;
}

void VlTask::Delete()
{
    // Each child's Delete unlinks it, which moves _mt_child on to the next one and so ends the
    // loop.
    while (VlTask* child = _mt_child) {
        if (!child->CheckKill()) child->Kill();
        child->Delete();
    }
    PX_ASSERT(_mt_child == 0);
    Unlink();
    _mt_condition |= VL_TASK_DELETING;
    delete this;
}

// ---- [draw] -----------------------------------------------------------------

namespace {

template <typename Hook>
void DrawBracketed(VlTask* task, PxUint32 mode, Hook hook)
{
    // Only the 0x8000 bit is saved and put back, so a kill made inside the hook stays in force.
    const PxUint32 saved = task->GetCondition() & VL_TASK_DRAW_MODE;
    task->ResetCondition(VL_TASK_DRAW_MODE);
    task->SetCondition(mode);
    hook();
    task->ResetCondition(VL_TASK_DRAW_MODE);
    task->SetCondition(saved);
}

}  // namespace

void VlTask::DrawEntryOne(PxUint32 mode)
{
    if (_mt_system) _mt_system->RunDraw(this, mode, false);
}

// ---- [passes] ---------------------------------------------------------------

VlTaskSystem::VlTaskSystem() : _mt_task_id(0), _mt_root(nullptr), _mt_task_counter(0), _mt_system_status(STATUS_Over) {}

VlTaskSystem::~VlTaskSystem()
{
    for (VlTask* task = _mt_root; task;) {
        VlTask* next = task->_mt_next;
        if (!task->CheckKill()) task->Kill();
        delete task;
        task = next;
    }
}

void VlTaskSystem::RunPass(VlTask* first, Pass pass)
{
    PxUint32 ownSkip, childSkip;
    switch (pass) {
    case Pass::Pre: ownSkip = VL_TASK_STOP_PRE; childSkip = VL_TASK_STOP_CH_PRE; break;
    case Pass::Main: ownSkip = VL_TASK_STOP_MAIN; childSkip = VL_TASK_STOP_CH_MAIN; break;
    default: ownSkip = VL_TASK_STOP_POST; childSkip = VL_TASK_STOP_CH_POST; break;
    }
    for (VlTask* t = first; t; t = t->_mt_next) {
        ++_mt_task_counter;
        if (t->CheckKill()) continue;
        // Decided once, before the hooks: a task that stops its own pass inside the first hook
        // still gets the closing one.
        const bool own = !(t->_mt_condition & ownSkip);
        if (own) {
            switch (pass) {
            case Pass::Pre: t->Pre(); break;
            case Pass::Main: t->Main(); break;
            default: t->Post(); break;
            }
        }
        // Tested again here because the hook just run may have killed the task or stopped its
        // children.
        if (t->_mt_child && !(t->_mt_condition & (VL_TASK_KILLED | childSkip))) RunPass(t->_mt_child, pass);
        if (own && !t->CheckKill()) {
            switch (pass) {
            case Pass::Pre: t->PreOut(); break;
            case Pass::Main: t->MainOut(); break;
            default: t->PostOut(); break;
            }
        }
    }
}

void VlTaskSystem::RunDraw(VlTask* first, PxUint32 mode, bool siblings)
{
    for (VlTask* t = first; t; t = siblings ? t->_mt_next : nullptr) {
        ++_mt_task_counter;
        if (t->CheckKill()) continue;
        // A bit shared by mode and condition skips the task's own hooks but not its children: with
        // mode 0x8000, children of a task under StopDraw still draw.
        const bool drawn = (mode & t->_mt_condition) == 0;
        if (drawn) DrawBracketed(t, mode, [t] { t->Draw(); });
        if (t->_mt_child && !(t->_mt_condition & (VL_TASK_KILLED | VL_TASK_STOP_CH_DRAW))) {
            RunDraw(t->_mt_child, mode, true);
        }
        if (drawn && !t->CheckKill()) DrawBracketed(t, mode, [t] { t->DrawOut(); });
    }
}

void VlTaskSystem::RunCleanUp(VlTask* first)
{
    for (VlTask* t = first; t;) {
        ++_mt_task_counter;
        VlTask* next = t->_mt_next;
        if (t->CheckKill()) {
            // A refusing task stays with its whole subtree; killed tasks below it are not cleaned
            // up on their own.
            if (t->QuerySubtree()) delete t;
        } else if (t->_mt_child) {
            RunCleanUp(t->_mt_child);
        }
        t = next;
    }
}

void VlTaskSystem::RunCleanUp2(VlTask* first)
{
    for (VlTask* t = first; t;) {
        VlTask* next = t->_mt_next;
        if (t->CheckKill()) t->Delete();
        else if (t->_mt_child) RunCleanUp2(t->_mt_child);
        t = next;
    }
}

void VlTaskSystem::ExecPre()
{
    if (!_mt_root) return;
    _mt_system_status = STATUS_Pre;
    // Counts the tasks visited, killed and stopped ones included, but not those below a killed
    // task.
    _mt_task_counter = 0;
    RunPass(_mt_root, Pass::Pre);
    _mt_system_status = STATUS_Over;
}

void VlTaskSystem::ExecMain()
{
    if (!_mt_root) return;
    _mt_system_status = STATUS_Main;
    _mt_task_counter = 0;
    RunPass(_mt_root, Pass::Main);
    _mt_system_status = STATUS_Over;
}

void VlTaskSystem::ExecDraw()
{
    if (!_mt_root) return;
    _mt_system_status = STATUS_Draw;
    _mt_task_counter = 0;
    RunDraw(_mt_root, VL_TASK_DRAW_MODE, true);
    _mt_system_status = STATUS_Over;
}

void VlTaskSystem::ExecPost()
{
    if (!_mt_root) return;
    _mt_system_status = STATUS_Post;
    _mt_task_counter = 0;
    RunPass(_mt_root, Pass::Post);
    _mt_system_status = STATUS_Over;
}

void VlTaskSystem::ExecCleanUp()
{
    if (!_mt_root) return;
    _mt_system_status = STATUS_CleanUp;
    _mt_task_counter = 0;
    RunCleanUp(_mt_root);
    _mt_system_status = STATUS_Over;
}

void VlTaskSystem::ExecCleanUp2()
{
    if (!_mt_root) return;
    _mt_system_status = STATUS_CleanUp;
    RunCleanUp2(_mt_root);
    _mt_system_status = STATUS_Over;
}

// Marks top-level tasks only: the passes do not enter a killed task, and cleanup deletes its
// subtree with it.
void VlTaskSystem::KillAllTask()
{
    for (VlTask* t = _mt_root; t; t = t->_mt_next) t->Kill();
}
