/*
 * Switches the word processor's CustomizationContext to the add-in's template for the life of one
 * object and puts the old value back at the end. The old value is read before the new one is
 * written, as it could not be recovered afterwards.
 */
#include "CustomizationContext.h"

#include "AddinTools.h"
#include "OxObj/Exception.h"
#include "SharedToolset/ComSupport.h"
#include "TemplateAddIn.h"

using namespace AddinTools;

namespace WordTools {

CCustomizationContext::CCustomizationContext(CTemplateAddIn& owner) : templateAddIn(owner) {
    Com::CComPtr<IDispatch> target = owner.GetTemplate();
    Com::CComPtr<IDispatch> second = owner.GetTemplate();
    Com::CComPtr<IDispatch> host = second.IsNull() ? Com::CComPtr<IDispatch>() : GetObject(second, u"Application");
    if (target.IsNull() || host.IsNull()) {
        OX_INTERNAL_ERROR();
        return;
    }
    previous = GetObject(host, u"CustomizationContext");
    Com::CVariant context = Owned(Object(target));
    Put(host, u"CustomizationContext", context);
    application = host;
}

CCustomizationContext::~CCustomizationContext() {
    try {
        // Done before the old context returns. A CException here is only reported, so the context
        // is still put back.
        if (templateAddIn.IsLoaded()) {
            templateAddIn.MarkSaved();
        }
    } catch (OxObj::CException* exception) {
        HandleComException(exception);
    }
    if (!previous.IsNull() && !application.IsNull()) {
        Com::CVariant context = Owned(Object(previous));
        PutDispatchProperty(application, u"CustomizationContext", context);
    }
}

} // namespace WordTools
