// The mail program of this system, as far as the main program reads it: a
// message stored as an RFC 5322 message file (the form the mail layer
// writes) and its attachments collection with the members the mail
// program's object model gives ("Application", "Count", "Item", "Remove";
// an attachment's "FileName", "DisplayName", "Index", "SaveAsFile"). A
// message whose file has gone (moved or deleted) no longer answers. The
// program reads and saves attachments; it sends nothing through these
// objects (a "Send" is refused with a clear error).
#pragma once

#include <string>

#include "Com/ComPtr.h"
#include "Com/Dispatch.h"

namespace Office {

// The message of the file: an object with "Subject", "Attachments" and
// "Send"; S_OK, or a failure with error information when the file cannot
// be read or is no message.
HRESULT OpenMailMessage(const std::u16string& path, Com::CComPtr<IDispatch>& message);

} // namespace Office
