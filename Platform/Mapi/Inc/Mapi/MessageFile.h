// The RFC 5322 form of a Simple MAPI message: UTF-8 throughout (headers as
// RFC 2047 encoded words, attachment names as RFC 2231 parameters), the note
// as quoted-printable text and each attachment in base64.
#pragma once

#include <string>

#include "Mapi/Mapi.h"

namespace Mapi {

// The message text; MAPI_E_ATTACHMENT_NOT_FOUND in result when an
// attachment cannot be read, MAPI_E_INVALID_MESSAGE for a record without
// its arrays, MAPI_E_INVALID_RECIPS for an address that is empty or holds a
// line break (it would start a header of its own). All recipients share one
// To: header. boundary separates the parts (it must not occur in the message).
std::string BuildMessageFile(const MapiMessage& message, const std::string& boundary, unsigned long& result);

// The sender of a message that names none: $EMAIL, else user@host.
std::string DefaultSender();

// A header value as one or more encoded words when it is not plain ASCII.
std::string EncodeHeaderWord(const std::string& text);

} // namespace Mapi
