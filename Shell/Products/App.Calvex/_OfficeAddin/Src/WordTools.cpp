/*
 * Works out one state for the word processor by asking a fixed row of questions and stopping at
 * the first that fits: no documents, envelope, mail item, embedded, and otherwise an ordinary
 * document. A COM failure on the way is reported and ends as WS_Indeterminate. The helpers can
 * also be called alone.
 */
#include "WordTools.h"

#include "AddinTools.h"
#include "MSOControls.h"
#include "Office/OfficeInterfaces.h"
#include "OxObj/Exception.h"
#include "SharedToolset/ComSupport.h"

using namespace AddinTools;

namespace WordTools {

TWordState GetWordState(IDispatch* application) {
    if (application == nullptr) {
        OX_INTERNAL_ERROR();
        return WS_Indeterminate;
    }
    try {
        Com::CComPtr<IDispatch> documents = GetObject(application, u"Documents");
        if (documents.IsNull()) {
            OxObj::ThrowCOMException(E_POINTER, nullptr);
        }
        if (LongOf(Get(documents, u"Count")) == 0) {
            return WS_NoDocuments;
        }
        // This and the mail item are tested before embedding because the first match wins: a
        // document that edits a mail item is WS_MailItem even if it is hosted elsewhere too.
        if (IsEnvelopeVisible(application)) {
            return WS_Envelope;
        }
        if (!GetMailItemAttachments(application).IsNull()) {
            return WS_MailItem;
        }
        return IsActiveDocumentEmbedded(application) ? WS_Embedded : WS_Document;
    } catch (OxObj::CCOMException* exception) {
        HandleComException(exception);
        return WS_Indeterminate;
    }
}

bool IsEnvelopeVisible(IDispatch* application) {
    try {
        Com::CComPtr<IDispatch> bars = GetObject(application, u"CommandBars");
        if (bars.IsNull()) {
            return false;
        }
        Com::CVariant bar = Call(bars, u"Item", {Text(u"Envelope")});
        return bar.vt == VT_DISPATCH && bar.pdispVal != nullptr && BoolOf(Get(bar.pdispVal, u"Visible"));
    } catch (OxObj::CCOMException* exception) {
        HandleComException(exception);
        return false;
    }
}

Com::CComPtr<IDispatch> GetMailItemAttachments(IDispatch* application) {
    void* word = QueryInterfaceOrNull(application, Office::IID_WordApplication);
    if (word == nullptr) {
        OX_INTERNAL_ERROR();
        return {};
    }
    Com::CComPtr<IDispatch> typed(static_cast<IDispatch*>(word));
    // The smart pointer holds a reference of its own, so the one the query returned is given back.
    typed->Release();
    return MSOTools::GetCurrentItemAttachments(GetObject(typed, u"ActiveDocument"));
}

bool IsActiveDocumentEmbedded(IDispatch* application) {
    Com::CComPtr<IDispatch> document;
    try {
        document = GetObject(application, u"ActiveDocument");
    } catch (OxObj::CCOMException* exception) {
        // Dropped without a report: having no active document is an ordinary answer here.
        exception->Delete();
        return false;
    }
    return !document.IsNull() && IsDocumentHosted(document);
}

} // namespace WordTools
