#include "Base/Controls/Popups/OxbelMessageBox.h"

#include "OxObj/Module.h"
#include "OxObj/RegistryKey.h"
#include "Base/Application/StartupMessages.h"
#include "Tesk/App.h"
#include "Win/Registry.h"

namespace {

constexpr const WCHAR* marksSection = u"Shell\\OxbelMessageBox";

} // namespace

COxbelMessageBox::COxbelMessageBox(HWND parent, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString& caption,
                                   UINT style)
    : CMessageBox(parent, text.Ptr(), caption.IsEmpty() ? Tesk::TeskGetAppTitle() : caption.Ptr(),
                  style & ~MB_DONT_SHOW_AGAIN),
      withMark((style & MB_DONT_SHOW_AGAIN) != 0), suppressed(marksSection, text, false, OxObj::ST_User) {}

bool COxbelMessageBox::IsSuppressed() const {
    bool value = false;
    return OxObj::CSetupTextForm<bool>::Parse(suppressed.GetString(), value) && value;
}

void COxbelMessageBox::OnDestroyed(bool checked) {
    if (withMark) {
        suppressed.Set(checked);
    }
}

int ShowMessageBoxWithMark(HWND parent, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString& caption,
                           UINT style, const OxObj::CUnicodeString& helpTopic) {
    COxbelMessageBox box(parent, text, caption, style);
    box.SetHelpTopic(helpTopic.Ptr());
    if (box.HasMark()) {
        box.SetCheckMark(MSG_SH_DONT_SHOW_AGAIN.UnicodeStr().Ptr(), box.IsSuppressed());
    }
    if (box.IsSuppressed()) {
        return box.GetDefaultButtonId();
    }
    return box.DoModal();
}

void ResetMessageBoxMarks() {
    const OxObj::CUnicodeString keyPath = OxObj::JoinRegistryPath(OxObj::GetUserRegistrySection(), marksSection);
    OxObj::CRegistryKey key;
    // A key that does not open holds no marks to reset.
    if (!key.Open(HKEY_CURRENT_USER, keyPath.Ptr(), OxObj::CRegistryKey::AM_Read)) {
        return;
    }
    OxObj::CArray<OxObj::CUnicodeString> names;
    key.GetStringValueNames(names);
    key.Close();
    for (const OxObj::CUnicodeString& name : names) {
        OxObj::CSetup<bool>(marksSection, name, false, OxObj::ST_User).Set(false);
    }
}
