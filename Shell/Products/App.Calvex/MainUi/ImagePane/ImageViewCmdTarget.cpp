/*
 * Holds the pointer to the attached page view and turns zoom commands and zoom box notifications
 * into calls on it. One table supplies both the scales offered in the list and the scale that a
 * command applies. Attach must come before any handler that acts on the view, because those
 * handlers reach it through GetImageView, which throws when there is none.
 */
#include "MainUi/ImagePane/ImageViewCmdTarget.h"

#include "Base/Controls/Bound/ControlNotifications.h"
#include "OxObj/Exception.h"

// OnGetScales adds the rows in this order, so moving a row moves its list entry; the last three
// rows carry the command numbers that ScaleForCommand looks up.
const CImageViewCmdTarget::CZoomRow CImageViewCmdTarget::ZoomTable[10] = {
        {0, OxbelUI::SK_Percent, 800},  {0, OxbelUI::SK_Percent, 400},    {0, OxbelUI::SK_Percent, 200},
        {0, OxbelUI::SK_Percent, 150},  {0, OxbelUI::SK_Percent, 100},    {0, OxbelUI::SK_Percent, 75},
        {0, OxbelUI::SK_Percent, 50},   {40018, OxbelUI::SK_FitWidth, 0}, {40019, OxbelUI::SK_FitHeight, 0},
        {40036, OxbelUI::SK_FitPage, 0}};

namespace {

OxObj::CPtr<OxbelUI::IScale> NewScale(int kind, int value) {
    OxObj::CPtr<OxbelUI::IScale> scale = OxObj::CreateObject<OxbelUI::IScale>(OxbelUI::ScaleClassName);
    if (scale.IsNull()) {
        OX_INTERNAL_ERROR();
        return scale;
    }
    scale->Set(kind, value);
    return scale;
}

} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CImageViewCmdTarget, Tesk::CCmdTarget)
    ON_NOTIFY(CTLN_SETSCALE, 0, OnSetScale)
    ON_NOTIFY(CTLN_GETSCALES, 0, OnGetScales)
    ON_NOTIFY(OxbelUI::VN_FITNEXT, 0, OnNextFit)
    ON_NOTIFY(OxbelUI::VN_ZOOMOUT, 0, OnZoomOutNotify)
    ON_UPDATE_COMMAND_UI(40020, OnUpdateScaleControl)
END_MESSAGE_MAP()
// clang-format on

OxbelUI::IImageView* CImageViewCmdTarget::GetImageView() const {
    if (imageView == nullptr) {
        OxObj::ThrowUserException();
    }
    return imageView;
}

void CImageViewCmdTarget::Attach(OxObj::IObject* view) {
    if (imageView != nullptr || view == nullptr) {
        OX_INTERNAL_ERROR_AT("Ui\\ImagePane\\ImageViewCmdTarget", 66);
        return;
    }
    // A failed cast leaves the pointer null, so HasView stays false and a later Attach is still
    // accepted.
    imageView = dynamic_cast<OxbelUI::IImageView*>(view);
    if (imageView == nullptr) {
        OX_INTERNAL_ERROR_AT("Ui\\ImagePane\\ImageViewCmdTarget", 66);
        return;
    }
    imageView->SetScale(*NewScale(OxbelUI::SK_FitPage, 100));
}

void CImageViewCmdTarget::Detach() {
    if (imageView == nullptr) {
        OX_INTERNAL_ERROR_AT("Ui\\ImagePane\\ImageViewCmdTarget", 77);
        return;
    }
    // The pointer is borrowed, so it is dropped here without a release.
    imageView = nullptr;
}

OxObj::CPtr<OxbelUI::IScale> CImageViewCmdTarget::ScaleForCommand(int commandId) {
    for (const CZoomRow& row : ZoomTable) {
        // Percentage rows carry 0 because they have no command, so 0 must not match; 40018 finds
        // the fit-to-width row and gives SK_FitWidth with value 0.
        if (row.CommandId != 0 && row.CommandId == commandId) {
            return NewScale(row.Kind, row.Value);
        }
    }
    OX_INTERNAL_ERROR_AT("Ui\\ImagePane\\ImageViewCmdTarget", 122);
    return NewScale(OxbelUI::SK_Percent, -1);
}

void CImageViewCmdTarget::OnSetScale(NMHDR* header, LRESULT* result) {
    auto* notify = reinterpret_cast<NMCTLSETSCALE*>(header);
    if (!notify->Scale.IsNull()) {
        GetImageView()->SetScale(*notify->Scale);
    }
    *result = 0;
}

void CImageViewCmdTarget::OnGetScales(NMHDR* header, LRESULT* result) {
    auto* notify = reinterpret_cast<NMCTLGETSCALES*>(header);
    for (const CZoomRow& row : ZoomTable) {
        notify->Scales.Add(NewScale(row.Kind, row.Value));
    }
    *result = 0;
}

void CImageViewCmdTarget::OnNextFit(NMHDR*, LRESULT* result) {
    GetImageView()->HandleNotification263();
    *result = 0;
}

void CImageViewCmdTarget::OnZoomOutNotify(NMHDR*, LRESULT* result) {
    GetImageView()->ZoomOut();
    *result = 0;
}

void CImageViewCmdTarget::OnUpdateScaleControl(Tesk::CCmdUI* cmdUI) { GetImageView()->UpdateScaleControl(cmdUI); }
