/*
 * Models the mail program's windows as two lists, one of folder views and one of message windows.
 * CMailWindowList::Open makes a window, puts it into the list and then tells the listeners;
 * CMailWindow::Close tells its listeners first and leaves the list afterwards. A list holds
 * references to its windows, and a window points back with a plain pointer that Detach clears. A
 * cleared pointer means that the window is closed, so a window a caller still holds does not reach
 * for a list that is gone.
 */
#include "MailWindows.h"

#include "Office/OfficeInterfaces.h"

namespace Office::Detail {

namespace {

// The selected messages of a folder view.
class CSelection final : public COfficeObject {
public:
    explicit CSelection(std::vector<Com::CComPtr<IDispatch>> items) : items(std::move(items)) {
        AddProperty(u"Count",
                    [this](VARIANT* result) { return ReturnLong(result, static_cast<LONG>(this->items.size())); });
        AddMethod(u"Item", [this](const CArguments& arguments, VARIANT* result) {
            const LONG index = arguments.empty() ? 0 : LongOf(arguments[0]);
            if (index < 1 || static_cast<size_t>(index) > this->items.size()) {
                return Fail(E_INVALIDARG, u"There is no selected item at that index.");
            }
            return ReturnObject(result, this->items[static_cast<size_t>(index - 1)].Get());
        });
    }

private:
    // Holds references, so the selected items stay alive even if the view's own selection is
    // cleared.
    std::vector<Com::CComPtr<IDispatch>> items;
};

} // namespace

CMailWindow::CMailWindow(CMailWindowList* list, bool explorer) : Explorer(explorer), list(list) {
    // The kind is fixed for the window's life: it decides the interfaces, the events and which
    // members exist at all. A message window has no Selection and a folder view no CurrentItem.
    AddInterface(explorer ? IID_OutlookExplorer : IID_OutlookInspector);
    AddEventInterface(explorer ? IID_OutlookExplorerEvents : IID_OutlookInspectorEvents);
    AddProperty(u"CommandBars", [this](VARIANT* result) { return ReturnObject(result, CommandBars.Get()); });
    AddMethod(u"Close", [this](const CArguments&, VARIANT*) {
        Close();
        return S_OK;
    });
    AddMethod(u"Activate", [this](const CArguments&, VARIANT*) {
        Activate();
        return S_OK;
    });
    if (explorer) {
        // A copy: the selection a caller holds stays as it was read.
        AddProperty(u"Selection",
                    [this](VARIANT* result) { return ReturnObject(result, Make<CSelection>(Items).Get()); });
        AddMethod(u"AddToSelection", [this](const CArguments& arguments, VARIANT*) {
            IDispatch* item = arguments.empty() ? nullptr : DispatchOf(arguments[0]);
            if (item == nullptr) {
                return Fail(E_INVALIDARG, u"There is no item to select.");
            }
            Items.emplace_back(item);
            return S_OK;
        });
        AddMethod(u"ClearSelection", [this](const CArguments&, VARIANT*) {
            Items.clear();
            return S_OK;
        });
    } else {
        AddProperty(u"CurrentItem", [this](VARIANT* result) {
            // An empty window answers with a null object and not with an error.
            return ReturnObject(result, Items.empty() ? nullptr : Items.front().Get());
        });
    }
}

void CMailWindow::Activate() {
    // A window that has left its list no longer fires events.
    if (Explorer && list != nullptr) {
        FireEvent(IID_OutlookExplorerEvents, DISPID_OutlookActivate, {});
    }
}

void CMailWindow::Close() {
    if (list == nullptr) {
        return;
    }
    // The list may hold the last reference; without this one, Remove could destroy the window
    // while Close is still running.
    Com::CComPtr<IDispatch> keep(this);
    FireEvent(Explorer ? IID_OutlookExplorerEvents : IID_OutlookInspectorEvents, DISPID_OutlookClose, {});
    // Looked at again because a listener may have ended the program or closed the window during
    // the event, which clears the pointer.
    if (list != nullptr) {
        list->Remove(this);
    }
}

CMailWindowList::CMailWindowList(bool explorers) : Explorers(explorers) {
    AddInterface(explorers ? IID_OutlookExplorers : IID_OutlookInspectors);
    AddEventInterface(explorers ? IID_OutlookExplorersEvents : IID_OutlookInspectorsEvents);
    AddProperty(u"Count", [this](VARIANT* result) { return ReturnLong(result, static_cast<LONG>(Windows.size())); });
    AddMethod(u"Item", [this](const CArguments& arguments, VARIANT* result) {
        const LONG index = arguments.empty() ? 0 : LongOf(arguments[0]);
        if (index < 1 || static_cast<size_t>(index) > Windows.size()) {
            return Fail(E_INVALIDARG, u"There is no window at that index.");
        }
        return ReturnObject(result, Windows[static_cast<size_t>(index - 1)].Get());
    });
    // Explorers.Add(folder, mode) and Inspectors.Add(item).
    AddMethod(u"Add", [this](const CArguments& arguments, VARIANT* result) {
        // The argument is ignored for folder views, since their first one is a folder and not an
        // item to show.
        IDispatch* item = Explorers || arguments.empty() ? nullptr : DispatchOf(arguments[0]);
        if (!Explorers && item == nullptr) {
            return Fail(E_INVALIDARG, u"A message window needs an item.");
        }
        return ReturnObject(result, Open(item));
    });
}

// Windows held by callers can outlive the list, so their pointers to it are cleared here.
CMailWindowList::~CMailWindowList() { Clear(); }

CMailWindow* CMailWindowList::Open(IDispatch* item) {
    auto window = Make<CMailWindow>(this, Explorers);
    if (item != nullptr) {
        // Stored before the announcement, so that a listener can read CurrentItem of the new
        // window at once.
        window->Items.emplace_back(item);
    }
    Windows.push_back(window);
    VARIANT argument;
    argument.vt = VT_DISPATCH;
    // The variant borrows the pointer without a reference, and for that reason it is not cleared
    // afterwards.
    argument.pdispVal = window.Get();
    FireEvent(Explorers ? IID_OutlookExplorersEvents : IID_OutlookInspectorsEvents, DISPID_OutlookNewWindow,
              {argument});
    return window.Get();
}

void CMailWindowList::Remove(CMailWindow* window) {
    for (auto i = Windows.begin(); i != Windows.end(); ++i) {
        if (i->Get() == window) {
            // Detached before the erase, which may release the last reference. The loop ends right
            // after it, as the iterator is no longer valid.
            window->Detach();
            Windows.erase(i);
            return;
        }
    }
}

void CMailWindowList::Clear() {
    for (const auto& window : Windows) {
        window->Detach();
    }
    Windows.clear();
}

} // namespace Office::Detail
