/*
 * Shows a message box described by platform style bits as a QMessageBox, or, in a headless
 * program, writes its text to standard error and answers the default button. ButtonsOf turns the
 * style into the button list that the count, the identifiers, the default and the widget are all
 * taken from. CreateMessageBoxWidget stores each identifier as a property on its button; DoModal
 * pumps messages until the box is finished and reads the clicked button's property back. The check
 * mark's state travels from m_checked to the widget and back before OnDestroyed gets it.
 */
#include "Tesk/MessageBox.h"

#include "Tesk/App.h"
#include "Tesk/MessageLoop.h"

#include "Tesk/QtAccess.h"

#include "InterfaceLanguage.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <memory>
#include <vector>

namespace Tesk {

namespace {

// A button of a box: its identifier and Qt's standard text for it, which
// Qt's translations give in the interface language.
struct CButtonKind {
    int Id;
    // The key for the translation lookup, so it has to match Qt's source text exactly, ampersand
    // included.
    const char* Text;
};

// The context of Qt's standard button texts in its translation catalogue.
const char standardButtonContext[] = "QPlatformTheme";

// The order here is the one the default-button bits count in. A type without a case gets a single
// OK, so the list is never empty, which GetDefaultButtonId needs for its fallback to entry 0.
std::vector<CButtonKind> ButtonsOf(UINT style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

// The identifier a box button answers, kept on the button.
const char buttonIdProperty[] = "teskButtonId";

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
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fputc('\n', stderr);
    // Flushed at once, so that the message is out even if the program ends right after it.
    std::fflush(stderr);
}

class CBoxLoop : public CMessageLoop {
public:
    // The flag is held by reference and must outlive the loop; the finished handler in DoModal
    // sets it.
    explicit CBoxLoop(const bool& done) : m_done(done) {}
    bool Continue() override { return CMessageLoop::Continue() && !m_done; }

private:
    const bool& m_done;
};

} // namespace

CMessageBox::CMessageBox(HWND parent, const std::u16string& text, const std::u16string& caption, UINT style)
    : m_parent(parent), m_text(text), m_caption(caption), m_style(style) {}

CMessageBox::~CMessageBox() = default;

void CMessageBox::SetCheckMark(const std::u16string& text, bool checked) {
    m_hasCheckMark = true;
    m_checkText = text;
    m_checked = checked;
}

int CMessageBox::GetButtonCount() const { return static_cast<int>(ButtonsOf(m_style).size()); }

// An index outside the list gives 0, which is no button's identifier.
int CMessageBox::GetButtonId(int index) const {
    const auto buttons = ButtonsOf(m_style);
    return index >= 0 && index < static_cast<int>(buttons.size()) ? buttons[static_cast<size_t>(index)].Id : 0;
}

int CMessageBox::GetDefaultButtonId() const {
    const auto buttons = ButtonsOf(m_style);
    // The bits hold the button's position from 0: MB_YESNO with MB_DEFBUTTON2 (0x100) gives 1, so
    // IDNO; with MB_DEFBUTTON3 (0x200) it gives 2, beyond the two buttons, so IDYES.
    const size_t index = (m_style & MB_DEFMASK) >> 8;
    // A default beyond the buttons falls back to the first, as on the platform.
    return buttons[index < buttons.size() ? index : 0].Id;
}

// Returns the box without showing it; DoModal takes ownership of the result and relies on its
// being a QMessageBox.
QWidget* CreateMessageBoxWidget(const CMessageBox& box) {
    EnsureApplication();
    Detail::FollowInterfaceLanguage();
    const std::u16string caption = box.GetCaption().empty() ? TeskGetAppTitle() : box.GetCaption();
    auto* widget =
            new QMessageBox(IconOf(box.GetStyle()), Detail::ToQString(caption),
                            Detail::ToQString(box.GetText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                            QMessageBox::NoButton, Detail::WidgetOf(box.GetOwner()));
    const auto kinds = ButtonsOf(box.GetStyle());
    const int defaultId = box.GetDefaultButtonId();
    for (const CButtonKind& kind : kinds) {
        // The role does not decide the answer, but Qt uses it to find a button for Escape: in a
        // Yes/No box No is the only reject button and so is taken. Abort/Retry/Ignore has none,
        // and Escape does nothing there.
        QPushButton* button = widget->addButton(QCoreApplication::translate(standardButtonContext, kind.Text),
                                                kind.Id == IDCANCEL || kind.Id == IDNO ? QMessageBox::RejectRole
                                                                                       : QMessageBox::AcceptRole);
        button->setProperty(buttonIdProperty, kind.Id);
        if (kind.Id == defaultId) {
            widget->setDefaultButton(button);
        }
        // Escape answers Cancel, or OK when it is the only button.
        if (kind.Id == IDCANCEL || kinds.size() == 1) {
            widget->setEscapeButton(button);
        }
    }
    if (box.HasCheckMark()) {
        auto* check = new QCheckBox(Detail::ToQString(box.GetCheckMarkText()));
        check->setChecked(box.IsChecked());
        widget->setCheckBox(check);
    }
    return widget;
}

int CMessageBox::DoModal() {
    EnsureApplication();
    const std::u16string caption = m_caption.empty() ? TeskGetAppTitle() : m_caption;
    // No widget is made here, yet OnDestroyed is still called, with the check mark as it was set,
    // so overrides see the same sequence in both modes.
    if (IsHeadless()) {
        EchoToStandardError(caption, m_text);
        OnDestroyed(m_checked);
        return GetDefaultButtonId();
    }
    // Deleting the box here is correct even when it has a parent widget, since a Qt child takes
    // itself off its parent's list.
    std::unique_ptr<QMessageBox> box(static_cast<QMessageBox*>(CreateMessageBoxWidget(*this)));
    box->setWindowModality(Qt::ApplicationModal);
    bool done = false;
    QObject::connect(box.get(), &QDialog::finished, [&done](int) { done = true; });
    box->show();
    CBoxLoop loop(done);
    loop.DoMessageLoop();
    // The default stands when the loop ended without a button, for example because the program is
    // quitting. Escape counts as a click on the escape button.
    int answer = GetDefaultButtonId();
    if (box->clickedButton() != nullptr) {
        answer = box->clickedButton()->property(buttonIdProperty).toInt();
    }
    // The mark is taken over whichever button was clicked, Cancel included.
    if (m_hasCheckMark && box->checkBox() != nullptr) {
        m_checked = box->checkBox()->isChecked();
    }
    OnDestroyed(m_checked);
    return answer;
}

// Runs just before DoModal returns; a box that was shown still exists at that point.
void CMessageBox::OnDestroyed(bool checked) {}

int TeskMessageBox(HWND parent, const std::u16string& text, const std::u16string& caption, UINT style) {
    CMessageBox box(parent, text, caption, style);
    return box.DoModal();
}

} // namespace Tesk
