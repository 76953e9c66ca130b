// The word processor's template add-ins: a template file loaded as an
// installed add-in (AddIns.Add) brings its toolbars into the program's
// command bars and is one of its Templates until the add-in is deleted.
//
// A template file of this word processor is a text file of lines:
//   toolbar <name>   a toolbar of the template (hidden until shown)
//   button <tag>     a button of the toolbar above, found by its tag
// Empty lines and lines starting with '#' are skipped.
#pragma once

#include <string>
#include <vector>

#include "Office/OfficeObject.h"

namespace Office::Detail {

class CCommandBars;
class CCommandBar;

// One loaded template (Templates.Item): its file, whether it is saved, the program.
class CWordTemplate final : public COfficeObject {
public:
    CWordTemplate(IDispatch* application, std::u16string path);
    void Detach() { application = nullptr; }

    std::u16string Path;
    bool Saved = true;
    std::vector<Com::CComPtr<CCommandBar>> Toolbars;

private:
    IDispatch* application;
};

// The program's AddIns, and the Templates they load.
class CWordAddIns final : public COfficeObject {
public:
    CWordAddIns(IDispatch* application, CCommandBars* commandBars);
    ~CWordAddIns() override;
    // The program ends: nothing is given out any more.
    void Detach();
    IDispatch* Templates() { return templates.Get(); }

private:
    HRESULT Load(const std::u16string& path, VARIANT* result);
    void Unload(CWordTemplate* loaded);
    HRESULT ReturnAddIn(CWordTemplate* item, VARIANT* result);
    CWordTemplate* Find(const std::u16string& path) const;

    IDispatch* application;
    CCommandBars* commandBars;
    std::vector<Com::CComPtr<CWordTemplate>> loaded;
    Com::CComPtr<IDispatch> templates;
};

} // namespace Office::Detail
