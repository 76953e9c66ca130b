// A word-processor template loaded as an installed add-in of the program:
// its toolbars come into the program with it and go when it is unloaded.
#pragma once

#include "Com/Com.h"
#include "OxObj/UnicodeString.h"

namespace WordTools {

class CTemplateAddIn {
public:
    CTemplateAddIn() = default;
    // Unloads a loaded template; a failure is reported.
    ~CTemplateAddIn();
    CTemplateAddIn(const CTemplateAddIn&) = delete;
    CTemplateAddIn& operator=(const CTemplateAddIn&) = delete;

    // Loaded already, a null application or a second one is an internal
    // error; a failure of the program is thrown and leaves it not loaded.
    void Load(IDispatch* application, const OxObj::CUnicodeString& path);
    // The calls below are internal errors while nothing is loaded.
    void Unload();
    // The template counts as saved: the program asks nothing when it ends.
    void MarkSaved();
    Com::CComPtr<IDispatch> GetTemplate() const;
    Com::CComPtr<IDispatch> GetAddIn() const;
    bool IsLoaded() const { return !path.IsEmpty(); }

private:
    Com::CComPtr<IDispatch> Item(const WCHAR* collection) const;

    OxObj::CUnicodeString path;
    Com::CComPtr<IDispatch> application;
};

} // namespace WordTools
