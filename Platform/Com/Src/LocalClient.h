// The client side of local servers: reaching (or starting) the server of a
// class and the IDispatch proxy of an object in it.
#pragma once

#include "Com/Unknown.h"

namespace Com {

// A class factory whose CreateInstance creates the object in the local server.
HRESULT GetRemoteClassFactory(REFCLSID clsid, REFIID iid, void** object);

// Creates an object of clsid in its local server and returns its proxy asked
// for iid (IID_IUnknown or IID_IDispatch).
HRESULT CreateRemoteInstance(REFCLSID clsid, REFIID iid, void** object);

// Collects the exit status of server processes this process started that have
// ended.
void ReapServerProcesses();

} // namespace Com
