/*
 * Loads template files as add-ins and puts their toolbars among the program's command bars.
 * CWordAddIns owns the list of loaded templates; Add reads a file into it, and Templates looks up
 * the same list through a callback. A client gets a small add-in object whose Delete calls back
 * into Unload, which takes the toolbars out again. The application and command bar pointers are
 * not counted, so Detach has to run before their targets go away.
 */
#include "WordTemplates.h"

#include <fstream>
#include <string>

#include "CommandBars.h"
#include "Com/HResults.h"
#include "Win/CodePages.h"

namespace Office::Detail {

namespace {

// The lines of a template file: its toolbars, each with its buttons' tags.
struct CTemplateToolbar {
    std::u16string Name;
    std::vector<std::u16string> Tags;
};

// Fails only when the file cannot be opened. A line that is neither kind is skipped, and so is a
// button before the first toolbar, as it has no owner. The prefixes are 8 and 7 characters long
// with their space: "toolbar Cite" gives the name "Cite".
bool ReadTemplate(const std::u16string& path, std::vector<CTemplateToolbar>& toolbars) {
    std::ifstream file(Win::Utf16ToUtf8(path));
    if (!file) {
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        // getline leaves the CR of a CR LF line end, which would otherwise become part of the name
        // or tag.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.rfind("toolbar ", 0) == 0) {
            toolbars.push_back({Win::Utf8ToUtf16(line.substr(8)), {}});
        } else if (line.rfind("button ", 0) == 0 && !toolbars.empty()) {
            toolbars.back().Tags.push_back(Win::Utf8ToUtf16(line.substr(7)));
        }
    }
    return true;
}

// An installed template add-in (AddIns.Item): Delete unloads it.
class CWordAddIn final : public COfficeObject {
public:
    // The path is copied, so FullName and Name still answer after Delete. Name is the part behind
    // the last slash: "/a/b.dot" gives "b.dot".
    CWordAddIn(std::u16string path, std::function<void()> unload) : path(std::move(path)) {
        AddProperty(u"FullName", [this](VARIANT* result) { return ReturnText(result, this->path); });
        AddProperty(u"Name", [this](VARIANT* result) {
            const size_t slash = this->path.find_last_of(u'/');
            return ReturnText(result, slash == std::u16string::npos ? this->path : this->path.substr(slash + 1));
        });
        AddProperty(u"Installed", [](VARIANT* result) { return ReturnBool(result, true); });
        AddMethod(u"Delete", [unload](const CArguments&, VARIANT*) {
            unload();
            return S_OK;
        });
    }

private:
    std::u16string path;
};

// The program's Templates: those its template add-ins loaded.
class CWordTemplates final : public COfficeObject {
public:
    explicit CWordTemplates(std::function<CWordTemplate*(const VARIANT*)> find) {
        AddMethod(u"Item", [find](const CArguments& arguments, VARIANT* result) {
            CWordTemplate* found = arguments.empty() ? nullptr : find(arguments[0]);
            if (found == nullptr) {
                return Fail(E_INVALIDARG, u"There is no template of that name.");
            }
            return ReturnObject(result, found);
        });
    }
};

} // namespace

// The application is held uncounted; after Detach the Application property returns a null object.
CWordTemplate::CWordTemplate(IDispatch* application, std::u16string path)
    : Path(std::move(path)), application(application) {
    AddProperty(u"FullName", [this](VARIANT* result) { return ReturnText(result, Path); });
    AddFlag(u"Saved", Saved);
    AddProperty(u"Application", [this](VARIANT* result) { return ReturnObject(result, this->application); });
}

CWordAddIns::CWordAddIns(IDispatch* application, CCommandBars* commandBars)
    : application(application), commandBars(commandBars) {
    templates = Com::CComPtr<IDispatch>(
            Make<CWordTemplates>([this](const VARIANT* key) { return Find(TextOf(key)); }).Get());
    AddProperty(u"Count", [this](VARIANT* result) { return ReturnLong(result, static_cast<LONG>(loaded.size())); });
    // Add(FileName, Install): loads the template file as an installed add-in.
    AddMethod(u"Add", [this](const CArguments& arguments, VARIANT* result) {
        if (arguments.empty() || IsMissing(arguments[0])) {
            return Fail(DISP_E_PARAMNOTOPTIONAL, u"The file name is missing.");
        }
        return Load(TextOf(arguments[0]), result);
    });
    AddMethod(u"Item", [this](const CArguments& arguments, VARIANT* result) {
        CWordTemplate* found = arguments.empty() ? nullptr : Find(TextOf(arguments[0]));
        if (found == nullptr) {
            return Fail(E_INVALIDARG, u"There is no add-in of that name.");
        }
        return ReturnAddIn(found, result);
    });
}

CWordAddIns::~CWordAddIns() { Detach(); }

// A client may still hold templates, so each one drops its application pointer before the list
// lets go of it. Afterwards Load refuses and Unload finds nothing. A second call, such as the
// destructor's, does no harm.
void CWordAddIns::Detach() {
    for (const auto& item : loaded) {
        item->Detach();
    }
    loaded.clear();
    application = nullptr;
    commandBars = nullptr;
}

CWordTemplate* CWordAddIns::Find(const std::u16string& path) const {
    for (const auto& item : loaded) {
        if (item->Path == path) {
            return item.Get();
        }
    }
    return nullptr;
}

HRESULT CWordAddIns::Load(const std::u16string& path, VARIANT* result) {
    if (commandBars == nullptr) {
        return Fail(E_FAIL, u"The program has ended.");
    }
    std::vector<CTemplateToolbar> toolbars;
    // Adding a path that is already loaded reads nothing and makes no second set of toolbars; it
    // just returns another add-in object for the same template.
    if (Find(path) == nullptr) {
        if (!ReadTemplate(path, toolbars)) {
            return Fail(E_FAIL, u"The template cannot be opened: " + path);
        }
        auto item = Make<CWordTemplate>(application, path);
        for (const CTemplateToolbar& toolbar : toolbars) {
            auto bar = Make<CCommandBar>(commandBars, toolbar.Name, false);
            for (const std::u16string& tag : toolbar.Tags) {
                auto button = Make<CCommandBarButton>(bar.Get());
                button->Tag = tag;
                button->Caption = tag;
                bar->Buttons.push_back(button);
            }
            // The bar is held twice: by the command bars for display, and by the template so that
            // Unload knows which ones to remove.
            commandBars->Bars.push_back(bar);
            item->Toolbars.push_back(bar);
        }
        loaded.push_back(item);
    }
    return ReturnAddIn(Find(path), result);
}

// item must not be null. The callback holds counted references to this list and to the template,
// so Delete works even when the client has released both. The add-in is not stored in the list,
// which avoids a reference cycle.
HRESULT CWordAddIns::ReturnAddIn(CWordTemplate* item, VARIANT* result) {
    Com::CComPtr<CWordTemplate> keep(item);
    Com::CComPtr<CWordAddIns> self(this);
    return ReturnObject(result, Make<CWordAddIn>(item->Path, [self, keep] { self->Unload(keep.Get()); }).Get());
}

// Matches the object, not the path: after a delete and a fresh Add of the same file, a second
// Delete on the old add-in leaves the new template alone.
void CWordAddIns::Unload(CWordTemplate* item) {
    for (auto i = loaded.begin(); i != loaded.end(); ++i) {
        if (i->Get() != item) {
            continue;
        }
        if (commandBars != nullptr) {
            for (const auto& bar : item->Toolbars) {
                commandBars->Remove(bar.Get());
            }
        }
        item->Toolbars.clear();
        item->Detach();
        // The caller's reference keeps item alive past this point. The iterator is invalid after
        // the erase, hence the return.
        loaded.erase(i);
        return;
    }
}

} // namespace Office::Detail
