// For as long as it lives, the word processor puts what is customized (the
// buttons' captions and tooltips) into the template, not into the user's
// normal template; at its end the template counts as saved.
#pragma once

#include "Com/Com.h"

namespace WordTools {

class CTemplateAddIn;

class CCustomizationContext {
public:
    // A template add-in without a template or program is an internal error.
    explicit CCustomizationContext(CTemplateAddIn& templateAddIn);
    ~CCustomizationContext();
    CCustomizationContext(const CCustomizationContext&) = delete;
    CCustomizationContext& operator=(const CCustomizationContext&) = delete;

private:
    Com::CComPtr<IDispatch> application;
    Com::CComPtr<IDispatch> previous;
    CTemplateAddIn& templateAddIn;
};

} // namespace WordTools
