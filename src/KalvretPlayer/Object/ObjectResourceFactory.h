// The object kinds' factory: one stage object record to a level object by
// its type id. Generic objects come from the table of BaseNoAutoObject
// parameters, the kinds with classes of their own from one table of types
// and classes; a type that names nothing stops the debug build and is
// logged and skipped in release.
#pragma once
#include "KalvretDataInterface.h"

#include <string>

namespace Kalvret::NativeData {

class BaseObject;

// The parameters a generic type passes to BaseNoAutoObject.
struct GenericObjectParam {
    int ModelBank, ModelID, MotionEntryPoint, ColBank, ColID;
    const char* AdtFile;   // without the common directory; empty: no table
    int category, CirecleShadowType;
    bool UseFlash;
    int MatBank, MatID;
};

enum class ObjectTypeKind { None, Generic, OwnClass };

ObjectTypeKind GetObjectTypeKind(int type);
// The generic parameters of type; false for other types.
bool GetGenericObjectParam(int type, GenericObjectParam* out);
// The action-table path as the objects load it: "../fs/kalvret/object/" + name.
std::string GetObjectAdtPath(const char* name);

// The factory's creator (registered with ObjectFactorySetCreateFunc).
// Null for a type with no kind: the debug build stops on the framework
// assertion "false"; release logs it.
BaseObject* CreateKalvretObject(const IObjectData* pObjData);
// Also registers the soldiers' weapon object with the weapon states and the
// soldier kinds' answer to the object natives' "alive".
void KalvretRegisterObjectFactory();

}  // namespace Kalvret::NativeData
