// The HRESULTs of COM and OLE Automation beyond the common ones of Win/Errors.h.
#pragma once

#include "Win/Errors.h"

using SCODE = LONG;

constexpr HRESULT Hr(DWORD value) { return static_cast<HRESULT>(value); }

// IDispatch
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = Hr(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = Hr(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = Hr(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = Hr(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = Hr(0x80020006u);
constexpr HRESULT DISP_E_NONAMEDARGS = Hr(0x80020007u);
constexpr HRESULT DISP_E_BADVARTYPE = Hr(0x80020008u);
constexpr HRESULT DISP_E_EXCEPTION = Hr(0x80020009u);
constexpr HRESULT DISP_E_OVERFLOW = Hr(0x8002000Au);
constexpr HRESULT DISP_E_BADINDEX = Hr(0x8002000Bu);
constexpr HRESULT DISP_E_ARRAYISLOCKED = Hr(0x8002000Du);
constexpr HRESULT DISP_E_BADPARAMCOUNT = Hr(0x8002000Eu);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = Hr(0x8002000Fu);

// Class objects and registration
constexpr HRESULT CLASS_E_NOAGGREGATION = Hr(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = Hr(0x80040111u);
constexpr HRESULT REGDB_E_READREGDB = Hr(0x80040150u);
constexpr HRESULT REGDB_E_WRITEREGDB = Hr(0x80040151u);
constexpr HRESULT REGDB_E_KEYMISSING = Hr(0x80040152u);
constexpr HRESULT REGDB_E_CLASSNOTREG = Hr(0x80040154u);

// Connection points
constexpr HRESULT CONNECT_E_NOCONNECTION = Hr(0x80040200u);
constexpr HRESULT CONNECT_E_ADVISELIMIT = Hr(0x80040201u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = Hr(0x80040202u);

// The COM runtime
constexpr HRESULT MK_E_UNAVAILABLE = Hr(0x800401E3u);
constexpr HRESULT MK_S_MONIKERALREADYREGISTERED = 0x000401E7;
constexpr HRESULT CO_E_NOTINITIALIZED = Hr(0x800401F0u);
constexpr HRESULT CO_E_CLASSSTRING = Hr(0x800401F3u);
constexpr HRESULT CO_E_DLLNOTFOUND = Hr(0x800401F8u);
constexpr HRESULT CO_E_ERRORINDLL = Hr(0x800401F9u);
constexpr HRESULT CO_E_OBJNOTREG = Hr(0x800401FBu);
constexpr HRESULT CO_E_OBJISREG = Hr(0x800401FCu);
constexpr HRESULT CO_E_OBJNOTCONNECTED = Hr(0x800401FDu);
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = Hr(0x80080005u);
// The local server is ending (its class revoked): a new one serves the creation.
constexpr HRESULT CO_E_SERVER_STOPPING = Hr(0x80004028u);

// Calls between processes
constexpr HRESULT RPC_E_SERVER_DIED = Hr(0x80010007u);
constexpr HRESULT RPC_E_INVALID_DATAPACKET = Hr(0x80010009u);
// An argument the call cannot carry to the other process (a by-reference
// value, an unsupported type).
constexpr HRESULT RPC_E_CLIENT_CANTMARSHAL_DATA = Hr(0x8001000Bu);
// A result the server cannot carry back.
constexpr HRESULT RPC_E_SERVER_CANTMARSHAL_DATA = Hr(0x8001000Du);
constexpr HRESULT RPC_E_CHANGED_MODE = Hr(0x80010106u);
constexpr HRESULT RPC_E_DISCONNECTED = Hr(0x80010108u);
constexpr HRESULT RPC_E_WRONG_THREAD = Hr(0x8001010Eu);
// A reference to an object that the connection does not hold (released, or
// never given out on it).
constexpr HRESULT RPC_E_INVALID_OBJECT = Hr(0x80010114u);
