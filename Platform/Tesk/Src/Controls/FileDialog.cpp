/*
 * Runs Qt's file dialog and folder picker as modal windows driven by the program's own message
 * loop instead of QDialog::exec. DoModal sets the dialog up from flags and context, ties Qt's
 * signals to the virtual On... handlers, shows it and pumps messages until the finished signal
 * sets a local flag. Meanwhile m_shown points at the dialog on DoModal's stack; the accessors for
 * name, format, folder and window work through it and give an empty answer, -1, null or false when
 * it is null. Acceptance fills m_paths and writes format, folder and name back to the context.
 */
#include "Tesk/FileDialog.h"

#include "Tesk/MessageLoop.h"

#include "InterfaceLanguage.h"
#include "WindowRegistry.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>

#include <functional>

namespace Tesk {

namespace {

// The file dialog asks its owner before it accepts a name.
class CTeskFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    std::function<bool()> AcceptTest;

    // Returning early leaves the dialog open: finished is not sent, so the loop in DoModal goes
    // on. The test comes before Qt's own checks, so a name it passes can still be turned down
    // there, for example at the overwrite question.
    void accept() override {
        if (AcceptTest && !AcceptTest()) {
            return;
        }
        QFileDialog::accept();
    }
};

// Pumps messages until the dialog's flag is set or the base loop ends by itself. The optional idle
// handler runs only for an idle count of 0; higher counts go to the base loop alone.
class CDialogLoop : public CMessageLoop {
public:
    explicit CDialogLoop(const bool& done, std::function<void()> idle = {}) : m_done(done), m_idle(std::move(idle)) {}
    bool Continue() override { return CMessageLoop::Continue() && !m_done; }
    bool OnIdle(LONG idleCount) override {
        if (idleCount == 0 && m_idle) {
            Detail::CallGuarded(m_idle);
        }
        return CMessageLoop::OnIdle(idleCount);
    }

private:
    // A reference, because the finished handler changes the caller's variable while the loop runs;
    // that variable must outlive the loop.
    const bool& m_done;
    std::function<void()> m_idle;
};

// The dialog's own window handle, registered on first use.
HWND HostOf(QFileDialog& dialog) {
    HWND host = Detail::HandleOf(&dialog);
    if (host == nullptr) {
        Detail::CWindowRecord record;
        record.ClassName = u"#32770";
        host = Detail::RegisterWindow(&dialog, record);
    }
    return host;
}

// "Description (*.pdf *.xps)" from a format's description and its patterns;
// patterns the description names already at its end ("PDF document
// (*.pdf)") give way to the format's own, so they show once.
QString FilterOf(const CFileDialogFormat& format) {
    QString patterns = Detail::ToQString(format.Filter);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString description = Detail::ToQString(format.Description).trimmed();
    const qsizetype open = description.lastIndexOf(QLatin1Char('('));
    // With "PDF document (*.pdf)" the bracket is at 13 and the star at 14, so the description
    // becomes "PDF document". Without a star, as in "Text (plain)", the bracket is an ordinary
    // remark and stays; a bracket at 0 stays too, since cutting there would leave no description.
    if (open > 0 && description.endsWith(QLatin1Char(')')) && description.indexOf(QLatin1Char('*'), open) > open) {
        description = description.left(open).trimmed();
    }
    return description + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
}

std::vector<std::u16string> PathsOf(const QStringList& files) {
    std::vector<std::u16string> paths;
    for (const QString& file : files) {
        paths.push_back(Detail::FromQString(file));
    }
    return paths;
}

} // namespace

// The context and the child template are kept as pointers and used only in DoModal, so the caller
// must keep them alive until it returns.
CFileDialog::CFileDialog(bool open, HWND parent, DWORD flags, CFileDialogContext* context, const std::u16string& title,
                         const CDialogTemplate* childTemplate)
    : m_open(open), m_parent(parent), m_flags(flags), m_context(context), m_title(title),
      m_childTemplate(childTemplate) {}

CFileDialog::~CFileDialog() { delete m_childPane; }

// While the dialog runs this is the item last highlighted, or the first selected file once the
// accept test has run; after a cancel it is empty.
std::u16string CFileDialog::GetPathName() const { return m_paths.empty() ? std::u16string() : m_paths.front(); }

int CFileDialog::DoModal() {
    EnsureApplication();
    Detail::FollowInterfaceLanguage();
    CTeskFileDialog dialog(Detail::WidgetOf(m_parent), Detail::ToQString(m_title));
    // Qt's own widgets are required: the name box is looked up by its object name and the panes
    // are put into the dialog's grid layout.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (m_open) {
        // Multiple selection is tested first and demands existing files even without
        // OFN_FILEMUSTEXIST.
        dialog.setFileMode((m_flags & OFN_ALLOWMULTISELECT) != 0 ? QFileDialog::ExistingFiles
                           : (m_flags & OFN_FILEMUSTEXIST) != 0  ? QFileDialog::ExistingFile
                                                                 : QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, (m_flags & OFN_OVERWRITEPROMPT) == 0);
    }
    QStringList filters;
    if (m_context != nullptr) {
        // Entry i of filters belongs to entry i of Formats; the index lookups below rely on this
        // shared order.
        for (const CFileDialogFormat& format : m_context->Formats) {
            filters << FilterOf(format);
        }
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // An index out of range is pulled to the nearest format: with three formats 7 becomes
            // 2 and -1 becomes 0.
            const int selected = std::clamp(m_context->SelectedIndex, 0, static_cast<int>(filters.size()) - 1);
            dialog.selectNameFilter(filters[selected]);
            m_selectedFormat = selected;
            dialog.setDefaultSuffix(
                    Detail::ToQString(m_context->Formats[static_cast<size_t>(selected)].DefaultExtension));
        }
        if (!m_context->InitialFolder.empty()) {
            dialog.setDirectory(Detail::ToQString(m_context->InitialFolder));
        }
        // The folder is set before the name, because a bare name is looked up in the dialog's
        // current folder.
        if (!m_context->InitialName.empty()) {
            dialog.selectFile(Detail::ToQString(m_context->InitialName));
        }
    }
    if (m_childTemplate != nullptr) {
        // The child pane sits below the dialog's own controls.
        delete m_childPane;
        m_childPane = new CDialog(*m_childTemplate);
        auto* layout = qobject_cast<QGridLayout*>(dialog.layout());
        // The pane is created under a window handle, so the Qt dialog has to be registered first.
        HWND host = HostOf(dialog);
        if (layout != nullptr && m_childPane->Create(host)) {
            QWidget* pane = Detail::WidgetOf(m_childPane->GetSafeHwnd());
            pane->setMinimumSize(pane->size());
            // Row numbers start at 0, so rowCount is the first free row; the pane spans the full
            // width there.
            layout->addWidget(pane, layout->rowCount(), 0, 1, layout->columnCount());
            pane->show();
        }
    }
    // The handlers are connected only now, so that filling in the initial filter, folder and name
    // does not call them. The path is stored before the call, so OnFileNameChange can read it with
    // GetPathName.
    QObject::connect(&dialog, &QFileDialog::currentChanged, [this](const QString& path) {
        m_paths = {Detail::FromQString(path)};
        Detail::CallGuarded([this] { OnFileNameChange(); });
    });
    // A name typed into the name box is a change of the file name as well.
    if (auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        // Typing does not touch m_paths; a handler gets the typed text from GetFileNameText.
        QObject::connect(box, &QLineEdit::textChanged,
                         [this](const QString&) { Detail::CallGuarded([this] { OnFileNameChange(); }); });
    }
    QObject::connect(&dialog, &QFileDialog::directoryEntered,
                     [this](const QString&) { Detail::CallGuarded([this] { OnFolderChange(); }); });
    QObject::connect(&dialog, &QFileDialog::filterSelected, [this, &dialog, filters](const QString& filter) {
        // The index and the default suffix are updated before OnTypeChange, which therefore sees
        // the new format. A text not in the list gives -1 and leaves the suffix alone.
        m_selectedFormat = static_cast<int>(filters.indexOf(filter));
        if (m_context != nullptr && m_selectedFormat >= 0) {
            dialog.setDefaultSuffix(
                    Detail::ToQString(m_context->Formats[static_cast<size_t>(m_selectedFormat)].DefaultExtension));
        }
        Detail::CallGuarded([this] { OnTypeChange(); });
    });
    // The whole selection is stored first, so that OnFileNameOK can judge it through GetPathName.
    dialog.AcceptTest = [this, &dialog] {
        m_paths = PathsOf(dialog.selectedFiles());
        bool accepted = true;
        Detail::CallGuarded([&] { accepted = OnFileNameOK(); });
        return accepted;
    };
    bool done = false;
    QObject::connect(&dialog, &QDialog::finished, [&done](int) { done = true; });
    dialog.setWindowModality(Qt::ApplicationModal);
    // Set before show, so that OnInitDone can already use the accessors and PlaceSidePane; cleared
    // after the loop, because the dialog ends with this function.
    m_shown = &dialog;
    dialog.show();
    Detail::CallGuarded([this] { OnInitDone(); });
    CDialogLoop loop(done, [this] { OnIdleUpdate(); });
    loop.DoMessageLoop();
    m_shown = nullptr;

    // The pane's window is a child of the dialog, so it is destroyed while the dialog still
    // exists. The CDialog object itself stays until the next run or the destructor.
    if (m_childPane != nullptr && m_childPane->IsWindow()) {
        m_childPane->DestroyWindow();
    }
    // A loop that ended without an answer also counts as a cancel. Highlighting may have filled
    // m_paths, hence the clearing; the context stays as it was.
    if (dialog.result() != QDialog::Accepted) {
        m_paths.clear();
        return IDCANCEL;
    }
    m_paths = PathsOf(dialog.selectedFiles());
    if (m_context != nullptr && !m_paths.empty()) {
        // The first file stands for all: "/home/docs/a.pdf" gives the folder "/home/docs" and the
        // name "a.pdf".
        const QFileInfo chosen(Detail::ToQString(m_paths.front()));
        m_context->SelectedIndex = m_selectedFormat;
        m_context->InitialFolder = Detail::FromQString(chosen.absolutePath());
        m_context->InitialName = Detail::FromQString(chosen.fileName());
    }
    return IDOK;
}

std::u16string CFileDialog::GetFileNameText() const {
    if (m_shown == nullptr) {
        return {};
    }
    auto* box = static_cast<QFileDialog*>(m_shown)->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return box != nullptr ? Detail::FromQString(box->text()) : std::u16string();
}

// Setting a different text sends textChanged and so calls OnFileNameChange, even from within that
// handler; setting the same text does not.
void CFileDialog::SetFileNameText(const std::u16string& text) {
    if (m_shown == nullptr) {
        return;
    }
    if (auto* box = static_cast<QFileDialog*>(m_shown)->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        box->setText(Detail::ToQString(text));
    }
}

int CFileDialog::GetCurrentFormatIndex() const {
    if (m_shown == nullptr) {
        return -1;
    }
    auto* dialog = static_cast<QFileDialog*>(m_shown);
    return static_cast<int>(dialog->nameFilters().indexOf(dialog->selectedNameFilter()));
}

std::u16string CFileDialog::GetFolderPath() const {
    if (m_shown == nullptr) {
        return {};
    }
    return Detail::FromQString(static_cast<QFileDialog*>(m_shown)->directory().absolutePath());
}

// Registers the dialog if it has no handle yet, so this works without a child template too.
HWND CFileDialog::GetDialogWindow() const {
    return m_shown != nullptr ? HostOf(*static_cast<QFileDialog*>(m_shown)) : nullptr;
}

// Adds a column at the right of the grid, over all its rows. The pane must already be a child of
// the running dialog, that is, created with GetDialogWindow as its parent.
bool CFileDialog::PlaceSidePane(HWND pane) {
    QWidget* widget = Detail::WidgetOf(pane);
    if (m_shown == nullptr || widget == nullptr || widget->parentWidget() != static_cast<QFileDialog*>(m_shown)) {
        return false;
    }
    auto* dialog = static_cast<QFileDialog*>(m_shown);
    auto* layout = qobject_cast<QGridLayout*>(dialog->layout());
    if (layout == nullptr) {
        return false;
    }
    // Taken before the layout can resize the pane. The dialog grows by this much, so 600 pixels
    // with a pane of 200 become 800 and the other controls keep their room.
    const int width = widget->width();
    widget->setMinimumSize(widget->size());
    layout->addWidget(widget, 0, layout->columnCount(), layout->rowCount(), 1);
    widget->show();
    dialog->resize(dialog->width() + width, dialog->height());
    return true;
}

void CFileDialog::OnIdleUpdate() {}

void CFileDialog::OnInitDone() {}

void CFileDialog::OnFileNameChange() {}

void CFileDialog::OnFolderChange() {}

// An override that returns false keeps the dialog open.
bool CFileDialog::OnFileNameOK() { return true; }

void CFileDialog::OnTypeChange() {}

CBrowseForFolderDialog::CBrowseForFolderDialog(HWND parent, const std::u16string& title,
                                               const std::u16string& initialFolder)
    : m_parent(parent), m_title(title), m_folder(initialFolder) {}

CBrowseForFolderDialog::~CBrowseForFolderDialog() = default;

int CBrowseForFolderDialog::DoModal() {
    EnsureApplication();
    Detail::FollowInterfaceLanguage();
    QFileDialog dialog(Detail::WidgetOf(m_parent), Detail::ToQString(m_title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!m_folder.empty()) {
        dialog.setDirectory(Detail::ToQString(m_folder));
    }
    // One positive measure is enough; a 0 for the other sets no minimum in that direction.
    if (m_minSize.cx > 0 || m_minSize.cy > 0) {
        dialog.setMinimumSize(static_cast<int>(m_minSize.cx), static_cast<int>(m_minSize.cy));
    }
    bool done = false;
    QObject::connect(&dialog, &QDialog::finished, [&done](int) { done = true; });
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    CDialogLoop loop(done);
    loop.DoMessageLoop();
    // m_folder changes only on acceptance, so after a cancel it still holds the former folder.
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return IDCANCEL;
    }
    m_folder = Detail::FromQString(dialog.selectedFiles().front());
    return IDOK;
}

} // namespace Tesk
