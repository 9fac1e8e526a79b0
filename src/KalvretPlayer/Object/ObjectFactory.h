// The object factory's entry as the object manager sees it. The factory of
// the object kinds registers its creator at start-up; tests register their own.
#pragma once
#include "KalvretDataInterface.h"

namespace Kalvret::NativeData {

class BaseObject;

// A new object for the record (owned by the caller), or null when the record's
// type has no kind.
typedef BaseObject* (*ObjectCreateFunc)(const IObjectData* record);
void ObjectFactorySetCreateFunc(ObjectCreateFunc func);   // null unregisters

namespace ObjectResourceFactory_Tool {
// Null while no factory is registered.
BaseObject* CreateObject(const IObjectData* record);
}  // namespace ObjectResourceFactory_Tool

}  // namespace Kalvret::NativeData
