// The windows of the mail program: explorers (folder views, each with its
// selected messages) and inspectors (one message each). Every window has
// command bars of its own and the events Activate and Close; the two
// collections tell of a new window by NewExplorer and NewInspector.
#pragma once

#include <vector>

#include "CommandBars.h"

namespace Office::Detail {

class CMailWindowList;

class CMailWindow final : public COfficeObject {
public:
    CMailWindow(CMailWindowList* list, bool explorer);

    // Fires Activate (folder views only).
    void Activate();
    // Fires Close, then leaves its collection.
    void Close();
    void Detach() { list = nullptr; }

    bool Explorer;
    Com::CComPtr<CCommandBars> CommandBars = Make<CCommandBars>();
    // A folder view's selected messages; a message window's one message.
    std::vector<Com::CComPtr<IDispatch>> Items;

private:
    CMailWindowList* list;
};

class CMailWindowList final : public COfficeObject {
public:
    explicit CMailWindowList(bool explorers);
    ~CMailWindowList() override;

    // A new window in the collection, announced to the collection's sinks.
    CMailWindow* Open(IDispatch* item);
    void Remove(CMailWindow* window);
    // Drops every window without events (the program has ended).
    void Clear();

    bool Explorers;
    std::vector<Com::CComPtr<CMailWindow>> Windows;
};

} // namespace Office::Detail
