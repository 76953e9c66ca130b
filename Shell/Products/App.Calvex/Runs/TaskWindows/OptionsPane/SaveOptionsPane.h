// The "Save As" section of the print pane: the output file, proposed from
// the source (beside it, with ".pdf", made unique) until the user chooses
// one with "Change...". In append mode the output is an existing PDF.
#pragma once

#include "Base/Controls/Layout/DialogPane.h"
#include "OxObj/UnicodeString.h"
#include "Tesk/ToolTip.h"

class CSaveOptionsPane : public CLocateDialogPane {
public:
    static constexpr int OutputTextId = 1153;
    static constexpr int ChangeLinkId = 1154;

    explicit CSaveOptionsPane(bool appendMode);

    bool CreatePane(HWND parent) override { return Create(parent); }
    // The base becomes the path's folder and name without extension.
    void SetSourceFile(const OxObj::CUnicodeString& path);
    // Append mode: base + ".pdf"; otherwise the first free name of base + ".pdf".
    void UpdateOutputPath();
    OxObj::CUnicodeString GetOutputPath() const { return outputPath; }
    bool IsChosenByUser() const { return chosenByUser; }
    // The output the user chose in a file dialog.
    void SetChosenOutput(const OxObj::CUnicodeString& path);
    // "Change...": the append dialog or the PDF save dialog; Cancel changes nothing.
    void ChooseOutputFile();

    bool OnInitDialog(HWND focus) override;
    void DoUpdateUI() override;

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;

private:
    OxObj::CUnicodeString basePath;
    OxObj::CUnicodeString outputPath;
    bool chosenByUser = false;
    bool appendMode;
    Tesk::CToolTipCtrl toolTip;
    std::u16string shownPath;
};
