// The running-object table of this process: objects published by class id so
// that other code in the process can reach the running instance. The table is
// not shared with other processes.
#pragma once

#include "Com/Unknown.h"

constexpr DWORD ACTIVEOBJECT_STRONG = 0x0;
constexpr DWORD ACTIVEOBJECT_WEAK = 0x1;

// Publishes object for clsid; a strong entry holds a reference until revoked,
// a weak one does not (the object must revoke it before it goes). The newest
// entry of a class is the one GetActiveObject finds.
HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* cookie);
// CO_E_OBJNOTREG for an unknown cookie.
HRESULT RevokeActiveObject(DWORD cookie, void* reserved);
// The running object of clsid with one reference; MK_E_UNAVAILABLE when none.
HRESULT GetActiveObject(REFCLSID clsid, void* reserved, IUnknown** object);
