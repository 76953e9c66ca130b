// The command bars of an office program: the bars collection with its
// OnUpdate event, bars, their controls and buttons with their Click event.
#pragma once

#include <string>
#include <vector>

#include "Office/OfficeHost.h"
#include "Office/OfficeObject.h"

namespace Office::Detail {

class CCommandBar;
class CCommandBars;

class CCommandBarButton final : public COfficeObject {
public:
    explicit CCommandBarButton(CCommandBar* bar);

    // Fires Click (the control and CancelDefault).
    void Click();
    void Detach() { bar = nullptr; }
    LONG Index() const;

    std::u16string Tag, Parameter, Caption, Description, Tooltip, OnAction;
    LONG Style = 0;
    bool BeginGroup = false;
    bool Visible = true;
    bool HasFace = false;
    CButtonFace Face;

private:
    CCommandBar* bar;
};

class CCommandBar final : public COfficeObject {
public:
    CCommandBar(CCommandBars* bars, std::u16string name, bool builtIn);

    void Detach();
    CCommandBarButton* Find(const std::u16string& tag) const;
    void Remove(CCommandBarButton* button);
    LONG Index() const;

    std::u16string Name;
    bool BuiltIn;
    bool Visible = false;
    LONG Position = 1, RowIndex = 0, Left = 0, Top = 0, Width = 200, Height = 26, Protection = 0;
    std::vector<Com::CComPtr<CCommandBarButton>> Buttons;

private:
    void Changed();
    CCommandBars* bars;
};

class CCommandBars final : public COfficeObject {
public:
    CCommandBars();
    ~CCommandBars() override;

    // Fires OnUpdate, as the program does when the user moves or shows a bar.
    void Update();
    void Remove(CCommandBar* bar);
    CCommandBarButton* FindButton(const std::u16string& tag) const;

    std::vector<Com::CComPtr<CCommandBar>> Bars;
};

} // namespace Office::Detail
