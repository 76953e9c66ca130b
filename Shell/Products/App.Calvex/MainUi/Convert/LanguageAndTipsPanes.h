// Two sections of the conversion pane: the recognition languages under "PDF
// Document Languages" (a combo box the main window's language support fills
// and answers through its command update) and the news banner under the tips.
#pragma once

#include "MainUi/News/AdvertisementManager.h"
#include "Base/Controls/Combos/ControlledCombo.h"
#include "Base/Controls/Layout/DynamicControlSet.h"
#include "MainUi/Convert/ExportOptionPanes.h"
#include "OxbelUI/Banner.h"
#include "Tesk/ToolTip.h"

// The window that answers the questions of a pane's controls: the top of
// the pane's parents (the main window), as a command target; null when it is none.
Tesk::CCmdTarget* GetPaneCommandTarget(HWND pane);

class CLanguageOptionsPane : public CTransDialogPane {
public:
    static constexpr int ComboId = 1127;

    CLanguageOptionsPane();
    CControlledCombo& GetCombo() { return combo; }
    const Tesk::CToolTipCtrl& GetToolTip() const { return toolTip; }

    bool OnInitDialog(HWND focus) override;
    void DoUpdateUI() override;

private:
    CControlledCombo combo;
    Tesk::CToolTipCtrl toolTip;
};

class CTipsOptionsPane : public CTransDialogPane {
public:
    CTipsOptionsPane();
    ~CTipsOptionsPane() override;

    // Shows the banner's first message when its window exists.
    void StartBanner();
    OxbelUI::IBannerPane& GetBanner() { return *banner; }
    CBannerPaneCallbackImpl& GetCallback() { return callback; }
    // Places the banner at the top, as high as its message needs.
    void LayoutBanner();

    bool OnInitDialog(HWND focus) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CBannerPaneCallbackImpl callback;
    OxObj::CPtr<OxbelUI::IBannerPane> banner;
};
