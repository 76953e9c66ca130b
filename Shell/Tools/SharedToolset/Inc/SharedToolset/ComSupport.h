// Where the system's exceptions meet COM: exceptions become HRESULTs with
// their text as the thread's error information and a line in the trace log;
// small helpers for interface queries and automation properties.
#pragma once

#include <exception>

#include "Com/Com.h"
#include "Com/OleSite.h"
#include "OxObj/UnicodeString.h"

namespace OxObj {
class CException;
}

// Lets the base library hold and read COM error information (the COM
// exception's reference and text). Every module that links both calls it
// once at start-up; calling it again changes nothing.
void InstallComErrorInfoOperations();

// The HRESULT of an exception, without side effects: E_ABORT for the silent
// cancel, E_UNEXPECTED for internal errors, a COM exception's own code, a
// file or last-error exception's code as HRESULT (negative codes as they
// are, 0 gives E_FAIL), E_FAIL otherwise.
HRESULT ExceptionToHResult(const OxObj::CException* exception);

// ExceptionToHResult, with the text as error information and the trace line
// "COM Exception #%X : %s\r\n" or "Exception : %s\r\n"; a memory exception
// gives E_OUTOFMEMORY without either. Never throws (E_UNEXPECTED instead).
HRESULT ComExceptionToHResult(OxObj::CException* exception);
// The same, and deletes the exception.
HRESULT HandleComException(OxObj::CException* exception);
// A standard exception's text as error information; E_UNEXPECTED, no log line.
HRESULT HandleStdException(const std::exception& exception);

// Makes the text the thread's COM error information; nothing for an empty
// text, failures are ignored.
void SetErrorInfoText(const OxObj::CUnicodeString& text);
inline void SetComErrorText(const OxObj::CUnicodeString& text) { SetErrorInfoText(text); }

// Throws a COM exception of the code with the thread's current error
// information, which the exception takes over.
[[noreturn]] void ThrowComErrorWithInfo(HRESULT hr);

// Asks object for an interface: null for E_NOINTERFACE, a COM exception for
// any other failure; a null object is an internal error.
void* QueryInterfaceOrNull(IUnknown* object, REFIID iid);

// Reads and writes automation properties by name; the HRESULT of the call.
HRESULT GetDispatchProperty(IDispatch* object, const OxObj::CUnicodeString& name, VARIANT& value);
// Objects, references and arrays are put by reference first, then by value.
HRESULT PutDispatchProperty(IDispatch* object, const OxObj::CUnicodeString& name, const VARIANT& value);

// Sets a boolean property of an automation object and restores its previous
// value when released.
class CDispatchPropertyGuard {
public:
    CDispatchPropertyGuard();
    ~CDispatchPropertyGuard();
    CDispatchPropertyGuard(const CDispatchPropertyGuard&) = delete;
    CDispatchPropertyGuard& operator=(const CDispatchPropertyGuard&) = delete;

    // Saves the property and sets it; failures throw CCOMException. A guard
    // that holds an object already is an internal error.
    void Set(IDispatch* object, const OxObj::CUnicodeString& name, bool value);
    // Writes the saved value back and lets the object go; a guard that holds
    // nothing is an internal error.
    HRESULT Restore();
    bool IsHolding() const { return object != nullptr; }

private:
    OxObj::CUnicodeString name;
    Com::CVariant saved;
    IDispatch* object = nullptr;
};

// Lets every process bring its window to the front, before a call asks the
// main program to show something. A window library without the permission
// call is an internal error.
void AllowAnyForegroundWindow();

// The client site of an embedded object (one reference), or null when it
// is not embedded or anything fails; a null object is an internal error.
IOleClientSite* GetOleClientSite(IUnknown* object);
// The frame window of the container that holds the object in place (one
// reference), or null.
IOleInPlaceFrame* GetInPlaceFrame(IUnknown* object);
// Whether the object is embedded in a container (it has a client site).
bool IsDocumentHosted(IUnknown* object);

// The body of every COM boundary: catches what the call raised and turns it
// into the HRESULT. Use as
//   try { ...; return S_OK; } TOOLSET_COM_BOUNDARY_CATCH
#define TOOLSET_COM_BOUNDARY_CATCH                                                                                     \
    catch (::OxObj::CException * comBoundaryException) {                                                               \
        return HandleComException(comBoundaryException);                                                               \
    }                                                                                                                  \
    catch (const std::exception& comBoundaryStdException) {                                                            \
        return HandleStdException(comBoundaryStdException);                                                            \
    }                                                                                                                  \
    catch (...) {                                                                                                      \
        return E_UNEXPECTED;                                                                                           \
    }
