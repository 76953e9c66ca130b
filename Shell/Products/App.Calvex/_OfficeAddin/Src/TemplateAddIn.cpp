/*
 * Puts a template file into the word processor's AddIns collection by late-bound calls and later
 * finds it there, or in Templates, by its path. Load stores the path after Add has succeeded, and
 * a stored path is what counts as loaded. The getters, MarkSaved and Unload go through Item, which
 * needs both the path and the program.
 */
#include "TemplateAddIn.h"

#include "AddinTools.h"
#include "OxObj/Exception.h"
#include "SharedToolset/ComSupport.h"

using namespace AddinTools;

namespace WordTools {

CTemplateAddIn::~CTemplateAddIn() {
    if (!IsLoaded()) {
        return;
    }
    try {
        Unload();
    } catch (OxObj::CException* exception) {
        HandleComException(exception);
    }
}

void CTemplateAddIn::Load(IDispatch* host, const OxObj::CUnicodeString& file) {
    if (IsLoaded() || host == nullptr || !application.IsNull()) {
        OX_INTERNAL_ERROR();
        return;
    }
    application = host;
    Com::CComPtr<IDispatch> addIns = GetObject(application, u"AddIns");
    if (addIns.IsNull()) {
        OxObj::ThrowCOMException(E_POINTER, nullptr);
    }
    Com::CVariant added = Call(addIns, u"Add", {Text(file), Bool(true)});
    path = file;
}

Com::CComPtr<IDispatch> CTemplateAddIn::Item(const WCHAR* collection) const {
    if (!IsLoaded()) {
        OX_INTERNAL_ERROR();
        return {};
    }
    Com::CComPtr<IDispatch> items = GetObject(application, collection);
    if (items.IsNull()) {
        OxObj::ThrowCOMException(E_POINTER, nullptr);
    }
    Com::CVariant item = Call(items, u"Item", {Text(path)});
    // A result that is no object becomes a null pointer, which MarkSaved and Unload test for.
    return item.vt == VT_DISPATCH ? Com::CComPtr<IDispatch>(item.pdispVal) : Com::CComPtr<IDispatch>();
}

Com::CComPtr<IDispatch> CTemplateAddIn::GetAddIn() const { return Item(u"AddIns"); }

Com::CComPtr<IDispatch> CTemplateAddIn::GetTemplate() const { return Item(u"Templates"); }

void CTemplateAddIn::MarkSaved() {
    if (Com::CComPtr<IDispatch> loaded = GetTemplate(); !loaded.IsNull()) {
        Com::CVariant saved(Bool(true));
        Put(loaded, u"Saved", saved);
    }
}

void CTemplateAddIn::Unload() {
    // The lookup comes before the fields are cleared, since Item needs them, and Delete comes
    // last, so its failure leaves nothing loaded.
    Com::CComPtr<IDispatch> addIn = GetAddIn();
    application.Release();
    path.Empty();
    if (!addIn.IsNull()) {
        Call(addIn, u"Delete");
    }
}

} // namespace WordTools
