// The 3-D objects of the data banks: each model entry of a bank gets a
// DvObject3D over its model and texture, and callers take duplicates of it.
#pragma once

// Registers the 3-D object hooks (other hooks are kept). Run once at
// start-up before the data-bank manager is made.
void DataMgr_RegistObject3DHooks();
