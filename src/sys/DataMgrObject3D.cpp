// 3-D object hooks of the data-bank manager over DvObject3D.
#include "DataMgrObject3D.h"
#include "DataMgrHooks.h"
#include "DvModel.h"
#include "DvObject3D.h"
#include "DvTexture.h"

namespace {

// A container that failed before it was registered is not the manager's.
DvObject3D* Checked(DvObject3D* o)
{
    if (!o->CheckError()) return o;
    if (o->_getManageStatus() == DvContainer::_STAT_FREE) delete o;
    else o->Destroy();
    return nullptr;
}

// The manager hands the made objects of the model and texture kinds.
DvObject3D* CreateObject3D(void* model, void* texture)
{
    if (!model) return nullptr;
    return Checked(new DvObject3D(static_cast<DvModel*>(model), static_cast<DvTexture*>(texture)));
}

DvObject3D* DuplicateObject3D(DvObject3D* source)
{
    if (!source) return nullptr;
    return Checked(new DvObject3D(source));
}

// Containers are released through the object manager, never deleted here.
void DestroyObject3D(DvObject3D* object)
{
    if (object) object->Destroy();
}

}  // namespace

void DataMgr_RegistObject3DHooks()
{
    DataMgrEngineHooks hooks = DataMgr_GetEngineHooks();
    hooks.CreateObject3D = &CreateObject3D;
    hooks.DuplicateObject3D = &DuplicateObject3D;
    hooks.DestroyObject3D = &DestroyObject3D;
    DataMgr_SetEngineHooks(&hooks);
}
