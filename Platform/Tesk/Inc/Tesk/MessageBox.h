// Message boxes with an optional check mark ("don't show this again").
#pragma once

#include "Tesk/WinUser.h"

#include <string>

namespace Tesk {

class CMessageBox {
public:
    // The style takes the MB_ button, icon and default-button flags.
    CMessageBox(HWND parent, const std::u16string& text, const std::u16string& caption, UINT style);
    virtual ~CMessageBox();

    // Shows a check mark below the text, ticked or not.
    void SetCheckMark(const std::u16string& text, bool checked);
    bool HasCheckMark() const { return m_hasCheckMark; }
    const std::u16string& GetCheckMarkText() const { return m_checkText; }
    // The state of the check mark (as the user left it after DoModal).
    bool IsChecked() const { return m_checked; }
    void SetHelpTopic(const std::u16string& topic) { m_helpTopic = topic; }
    const std::u16string& GetHelpTopic() const { return m_helpTopic; }

    // The identifiers of the box's buttons, in order, and the default one.
    int GetButtonCount() const;
    int GetButtonId(int index) const;
    int GetDefaultButtonId() const;

    // Shows the box modally and returns the identifier of the pressed button.
    // Without a display nobody can answer: the caption and text go to standard
    // error and the default button is returned at once.
    virtual int DoModal();

    // Called when the box's window goes away, with the check mark's state.
    virtual void OnDestroyed(bool checked);

    const std::u16string& GetText() const { return m_text; }
    const std::u16string& GetCaption() const { return m_caption; }
    UINT GetStyle() const { return m_style; }
    HWND GetOwner() const { return m_parent; }

private:
    HWND m_parent;
    std::u16string m_text;
    std::u16string m_caption;
    UINT m_style;
    bool m_hasCheckMark = false;
    bool m_checked = false;
    std::u16string m_checkText;
    std::u16string m_helpTopic;
};

// A message box with the application title as caption when caption is empty.
int TeskMessageBox(HWND parent, const std::u16string& text, const std::u16string& caption, UINT style);

} // namespace Tesk
