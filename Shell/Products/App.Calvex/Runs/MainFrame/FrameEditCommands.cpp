// The main window's Copy command and its recognition-language box.
#include <algorithm>
#include <iterator>

#include "Base/Controls/Bound/ControlNotifications.h"
#include "TaskProcessor/Source/LanguageMRUListSupport.h"
#include "OxObj/Exception.h"
#include "TaskProcessor/Include/TaskProcessor.h"
#include "Runs/MainFrame/TransformFrame.h"

namespace {

constexpr const char* sourceName = "Ui\\TransformFrame";

// The language box as the language support shows the current choice in it:
// its text, which selects the matching item or shows as free text.
class CLanguageComboText final : public ILanguageTextControl {
public:
    explicit CLanguageComboText(Tesk::CWindow& control) : control(control) {}
    void Reserved0() override {}
    void Reserved1() override {}
    // A drop-down list takes no typing: there is nothing to make read-only.
    void SetReadOnly(bool) override {}
    void SetText(const OxObj::CUnicodeString& text) override { control.SetWindowText(std::u16string(text.View())); }

private:
    Tesk::CWindow& control;
};

// The selected area kinds that Copy takes: text and tables as text, pictures as pictures.
constexpr int copiedKinds[] = {OxbelUI::AK_Text, OxbelUI::AK_Table, OxbelUI::AK_Picture};

} // namespace

void CTransformFrame::OnCopy() {
    OxbelUI::IBoxImageView* view = GetBoxView();
    OxObj::CArray<OxObj::CPtr<OxbelUI::IViewArea>> areas;
    if (view != nullptr) {
        view->GetSelectedAreas(areas);
    }
    if (areas.Size() != 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 466);
        return;
    }
    const int kind = areas[0]->GetKind();
    if (kind == OxbelUI::AK_Picture) {
        OxObj::CArray<OxObj::CRect> rects;
        areas[0]->GetRects(rects);
        taskProcessor->CopyImage(rects);
        return;
    }
    const int block = SelectedBlock(kind);
    if (block < 0) {
        return; // an area of no block (a redacted area or a stamp) has no text
    }
    convertPane.SaveData();
    const CExportSettings settings = convertPane.GetSettings();
    taskProcessor->CopyText(m_hWnd, settings, block);
}

void CTransformFrame::OnUpdateCopy(Tesk::CCmdUI* state) {
    OxbelUI::IBoxImageView* view = HasCurrentPage() ? GetBoxView() : nullptr;
    OxObj::CArray<OxObj::CPtr<OxbelUI::IViewArea>> areas;
    if (view != nullptr) {
        view->GetSelectedAreas(areas);
    }
    const bool copied = areas.Size() == 1 && std::find(std::begin(copiedKinds), std::end(copiedKinds),
                                                       areas[0]->GetKind()) != std::end(copiedKinds);
    state->Enable(copied);
}

void CTransformFrame::OnUpdateLanguages(Tesk::CCmdUI* state) {
    Tesk::CWindow* control = state->GetControl();
    ILanguageMRUListSupport* support = taskProcessor->GetLanguageSupport();
    if (control != nullptr && support != nullptr) {
        CLanguageComboText text(*control);
        support->ShowCurrentText(&text);
    }
    state->Enable(HasCurrentPage());
}

void CTransformFrame::OnGetLanguageList(NMHDR* header, LRESULT*) {
    ILanguageMRUListSupport* support = taskProcessor->GetLanguageSupport();
    if (support == nullptr) {
        return;
    }
    CLanguageComboItems items;
    support->GetComboItems(items);
    auto* record = reinterpret_cast<NMCTLGETLIST*>(header);
    record->Labels.Empty();
    record->Values.Empty();
    for (int i = 0; i < items.Texts.Size() && i < items.Keys.Size(); ++i) {
        record->Labels.Add(items.Texts[i]);
        record->Values.Add(items.Keys[i]);
    }
}

void CTransformFrame::OnSelectLanguage(NMHDR* header, LRESULT*) {
    if (ILanguageMRUListSupport* support = taskProcessor->GetLanguageSupport()) {
        support->OnItemSelected(&reinterpret_cast<NMCTLSELECT*>(header)->Value, m_hWnd);
    }
}
