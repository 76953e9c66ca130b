// The proxy of an object in another process, reached over a connection of
// this thread's apartment.
#pragma once

#include "Com/Dispatch.h"

namespace Com {

class CServerApartment;

// A new proxy (one reference) of the object id that the other side of the
// connection owns; null when out of memory. Its calls are made on the
// apartment's thread; from another thread they fail with RPC_E_WRONG_THREAD.
IDispatch* CreateRemoteObject(CServerApartment& apartment, int connectionId, DWORD id);

// Whether object is a proxy of that connection, and the id it stands for.
bool IsRemoteObjectOf(IDispatch* object, const CServerApartment& apartment, int connectionId, DWORD& id);

} // namespace Com
