/*
 * Shows modal message boxes with Win32 styles and answers on top of QMessageBox. The style bits
 * select the buttons, the icon and the default; DoModal shows the box, runs a message loop until
 * it is finished and turns the clicked button back into its id. In a headless process the text
 * goes to standard error and the default button is the answer. Both ways hand the state of the
 * check mark to OnDestroyed before they return.
 */
#include "Tesk/MessageBox.h"

#include "Tesk/App.h"
#include "Tesk/MessageLoop.h"

#include "WindowRegistry.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <vector>

namespace Tesk {

namespace {

struct CButtonKind {
    int Id;
    const char16_t* Text;
};

// The order is that in which the buttons are added and in which the default button is counted. The
// list is never empty, which GetDefaultButtonId relies on.
std::vector<CButtonKind> ButtonsOf(UINT style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO:
        return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    default:
        return {{IDOK, u"OK"}};
    }
}

QMessageBox::Icon IconOf(UINT style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

void EchoToStandardError(const std::u16string& caption, const std::u16string& text) {
    QString line = Detail::ToQString(caption);
    if (!line.isEmpty()) {
        line += QStringLiteral(": ");
    }
    line += Detail::ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Written as UTF-8 bytes, so the output does not depend on the C locale.
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Ends when the box is finished or when the base loop itself wants to stop. It holds a reference
// to the flag, which must outlive the loop.
class CBoxLoop : public CMessageLoop {
public:
    explicit CBoxLoop(const bool& done) : m_done(done) {}
    bool Continue() override { return CMessageLoop::Continue() && !m_done; }

private:
    const bool& m_done;
};

} // namespace

CMessageBox::CMessageBox(HWND parent, const std::u16string& text, const std::u16string& caption, UINT style)
    : m_parent(parent), m_text(text), m_caption(caption), m_style(style) {}

CMessageBox::~CMessageBox() = default;

// Only stores the values; it has to be called before DoModal, which creates the check box from
// them and later updates m_checked.
void CMessageBox::SetCheckMark(const std::u16string& text, bool checked) {
    m_hasCheckMark = true;
    m_checkText = text;
    m_checked = checked;
}

int CMessageBox::GetButtonCount() const { return static_cast<int>(ButtonsOf(m_style).size()); }

// Returns 0 for an index outside the buttons.
int CMessageBox::GetButtonId(int index) const {
    const auto buttons = ButtonsOf(m_style);
    return index >= 0 && index < static_cast<int>(buttons.size()) ? buttons[static_cast<size_t>(index)].Id : 0;
}

int CMessageBox::GetDefaultButtonId() const {
    const auto buttons = ButtonsOf(m_style);
    // The default's number sits in the second byte: MB_DEFBUTTON2 is 0x100, which gives index 1,
    // the second button.
    const size_t index = (m_style & MB_DEFMASK) >> 8;
    // A default beyond the buttons falls back to the first, as on the platform.
    return buttons[index < buttons.size() ? index : 0].Id;
}

int CMessageBox::DoModal() {
    EnsureApplication();
    const std::u16string caption = m_caption.empty() ? TeskGetAppTitle() : m_caption;
    if (IsHeadless()) {
        EchoToStandardError(caption, m_text);
        OnDestroyed(m_checked);
        return GetDefaultButtonId();
    }
    QMessageBox box(IconOf(m_style), Detail::ToQString(caption),
                    Detail::ToQString(m_text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    QMessageBox::NoButton, Detail::WidgetOf(m_parent));
    const auto kinds = ButtonsOf(m_style);
    // Runs parallel to kinds: the same index is the same button in both, which the loops below
    // depend on.
    std::vector<QPushButton*> buttons;
    for (const CButtonKind& kind : kinds) {
        buttons.push_back(box.addButton(Detail::ToQString(kind.Text), kind.Id == IDCANCEL || kind.Id == IDNO
                                                                              ? QMessageBox::RejectRole
                                                                              : QMessageBox::AcceptRole));
    }
    const int defaultId = GetDefaultButtonId();
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i].Id == defaultId) {
            box.setDefaultButton(buttons[i]);
        }
        // Escape answers Cancel, or OK when it is the only button.
        if (kinds[i].Id == IDCANCEL || kinds.size() == 1) {
            box.setEscapeButton(buttons[i]);
        }
    }
    if (m_hasCheckMark) {
        auto* check = new QCheckBox(Detail::ToQString(m_checkText));
        check->setChecked(m_checked);
        // The box takes ownership of the check box, so it is not deleted here.
        box.setCheckBox(check);
    }
    box.setWindowModality(Qt::ApplicationModal);
    // Set by the finished signal, which is connected before the box is shown so that no end can be
    // missed.
    bool done = false;
    QObject::connect(&box, &QDialog::finished, [&done](int) { done = true; });
    // Returns at once; the loop below does the waiting.
    box.show();
    CBoxLoop loop(done);
    loop.DoMessageLoop();
    // Stays the answer when the loop ends without a click on one of the buttons.
    int answer = defaultId;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (box.clickedButton() == buttons[i]) {
            answer = kinds[i].Id;
        }
    }
    // Read while the box still exists, as the check box is destroyed with it.
    if (m_hasCheckMark && box.checkBox() != nullptr) {
        m_checked = box.checkBox()->isChecked();
    }
    OnDestroyed(m_checked);
    return answer;
}

// Runs once for each DoModal, with the state the user left; in a headless process it gets the
// state given to SetCheckMark.
void CMessageBox::OnDestroyed(bool checked) {}

int TeskMessageBox(HWND parent, const std::u16string& text, const std::u16string& caption, UINT style) {
    CMessageBox box(parent, text, caption, style);
    return box.DoModal();
}

} // namespace Tesk
