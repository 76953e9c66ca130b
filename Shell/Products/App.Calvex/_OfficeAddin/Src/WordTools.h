// What the word processor shows: no document, an ordinary document, an
// e-mail envelope, an e-mail message in the mail program's window, or a
// document embedded in another container.
#pragma once

#include "Com/Com.h"

namespace WordTools {

enum TWordState {
    WS_NoDocuments = 0,
    WS_Document = 1,
    WS_Envelope = 2,
    WS_MailItem = 3,
    WS_Embedded = 4,
    // Not determined yet, or the program failed while it was asked.
    WS_Indeterminate = 5,
};

// The kind of the program's active document; a null application is an internal error.
TWordState GetWordState(IDispatch* application);
// Whether the command bar "Envelope" shows (a failure counts as not).
bool IsEnvelopeVisible(IDispatch* application);
// The attachments of the mail item the active document edits, or null.
Com::CComPtr<IDispatch> GetMailItemAttachments(IDispatch* application);
// Whether the active document sits in another container (none counts as not).
bool IsActiveDocumentEmbedded(IDispatch* application);

} // namespace WordTools
