/*
 * Supplies the file dialogs of the print windows and decides which names they accept. Two contexts
 * live as long as the process and carry the filter list, selection and start folder from one
 * dialog to the next: one for printable sources, one shared by the save and append dialogs for PDF
 * files. The source filters are rebuilt each time an open dialog is constructed, from what can be
 * printed at that moment. Each OnFileNameOK has the last word on a name, and false refuses it.
 */
#include "Runs/TaskWindows/Dialogs/PrintFileDialogs.h"

#include "Runs/PrintProcessor/MergeHolder.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "Runs/PrintProcessor/PrintProcessor.h"
#include "Base/Application/StartupMessages.h"

using OxObj::CUnicodeString;

namespace {

constexpr DWORD openFlags =
        Tesk::OFN_EXPLORER | Tesk::OFN_ENABLESIZING | Tesk::OFN_FILEMUSTEXIST | Tesk::OFN_HIDEREADONLY;
// The save dialog's overwrite question is its own (after the extension is added).
constexpr DWORD saveFlags =
        Tesk::OFN_EXPLORER | Tesk::OFN_ENABLESIZING | Tesk::OFN_PATHMUSTEXIST | Tesk::OFN_HIDEREADONLY;
constexpr UINT exclamationIcon = 0x30;
constexpr UINT yesNoQuestion = 0x24;
constexpr int answerYes = 6;

// The identifiers of the two filters that are always there.
constexpr int pdfFilterCode = 10;
constexpr int allFormatsFilterCode = 11;

// One file type of the open dialog. Code identifies the filter across rebuilds, so it must be
// unique and differ from 10 and 11. Patterns may hold several masks separated by semicolons, while
// TestExtension is the single extension that decides whether the type is offered.
struct CPrintableFilter {
    int Code;
    const OxObj::CMessage* Description;
    const WCHAR* Patterns;
    const WCHAR* DefaultExtension;
    const WCHAR* TestExtension;
};

// The order here is the order in the dialog and is independent of the codes: text files have code
// 7 but come last.
const CPrintableFilter printableFilters[] = {
        {0, &MSG_CV_DOC_FORMAT_DESCRIPTION, u"*.doc", u"doc", u"doc"},
        {1, &MSG_CV_DOCX_FORMAT_DESCRIPTION, u"*.docx", u"docx", u"docx"},
        {2, &MSG_CV_RTF_FORMAT_DESCRIPTION, u"*.rtf", u"rtf", u"rtf"},
        {3, &MSG_CV_XLS_FORMAT_DESCRIPTION, u"*.xls", u"xls", u"xls"},
        {4, &MSG_CV_XLSX_FORMAT_DESCRIPTION, u"*.xlsx", u"xlsx", u"xlsx"},
        {5, &MSG_CV_PPT_FORMAT_DESCRIPTION, u"*.ppt", u"ppt", u"ppt"},
        {6, &MSG_CV_PPTX_FORMAT_DESCRIPTION, u"*.pptx", u"pptx", u"pptx"},
        {8, &MSG_CV_HTML_FORMAT_DESCRIPTION, u"*.htm;*.html", u"html", u"htm"},
        {9, &MSG_CV_VISIO_FORMAT_DESCRIPTION, u"*.vsd", u"vsd", u"vsd"},
        {7, &MSG_CV_TXT_FORMAT_DESCRIPTION, u"*.txt", u"txt", u"txt"},
};

// Returns a copy, so the text does not depend on the lifetime of the string that UnicodeStr gives.
std::u16string Text(const OxObj::CMessage& message) { return message.UnicodeStr().Ptr(); }

bool IsPdfName(const CUnicodeString& path) { return OxObj::FileSystem::GetExt(path).CompareNoCase(u".pdf") == 0; }

} // namespace

Tesk::CFileDialogContext& GetPrintableFilesContext() {
    static Tesk::CFileDialogContext context;
    return context;
}

Tesk::CFileDialogContext& GetPdfFilesContext() {
    static Tesk::CFileDialogContext context = [] {
        Tesk::CFileDialogContext pdf;
        pdf.Formats.push_back({0, Text(MSG_CV_PDF_DESCRIPTION), u"*.pdf", u"pdf"});
        return pdf;
    }();
    return context;
}

// At least one file type must be printable; otherwise the context is left as it was.
void RebuildPrintableFilesContext(bool severalFiles) {
    if (!IsAnyFileTypePrintable()) {
        OX_INTERNAL_ERROR();
        return;
    }
    Tesk::CFileDialogContext& context = GetPrintableFilesContext();
    // The choice is remembered by code, because an index would point to another type once filters
    // appear or drop out between two dialogs.
    int remembered = -1;
    if (context.SelectedIndex >= 0 && context.SelectedIndex < static_cast<int>(context.Formats.size())) {
        remembered = context.Formats[static_cast<size_t>(context.SelectedIndex)].Code;
    }
    context.Formats.clear();
    std::u16string allPatterns;
    auto add = [&](int code, const OxObj::CMessage& description, const std::u16string& patterns,
                   const std::u16string& extension) {
        context.Formats.push_back({code, Text(description), patterns, extension});
        // Collects the masks for the last filter: after Word's first two types it holds
        // "*.doc;*.docx".
        allPatterns += (allPatterns.empty() ? u"" : u";") + patterns;
    };
    for (const CPrintableFilter& filter : printableFilters) {
        if (IsExtensionPrintable(filter.TestExtension)) {
            add(filter.Code, *filter.Description, filter.Patterns, filter.DefaultExtension);
        }
    }
    if (severalFiles) {
        add(pdfFilterCode, MSG_CV_PDF_DESCRIPTION, u"*.pdf", u"pdf");
    }
    // Added directly and not through add, which would append the collected masks to themselves.
    context.Formats.push_back({allFormatsFilterCode, Text(MSG_CV_COMMON_FORMAT_DESCRIPTION), allPatterns, u""});
    // The filter for all formats is the default when the remembered one is gone. For example, code
    // 10 remembered from a dialog for several files is not found when a single file is asked for.
    context.SelectedIndex = static_cast<int>(context.Formats.size()) - 1;
    for (size_t i = 0; i < context.Formats.size(); i++) {
        if (context.Formats[i].Code == remembered) {
            context.SelectedIndex = static_cast<int>(i);
        }
    }
}

// Affects the next save or append dialog, as both use this context. An empty path leaves the
// earlier name and folder in place.
void SetInitialPdfPath(const CUnicodeString& path) {
    if (path.IsEmpty()) {
        return;
    }
    Tesk::CFileDialogContext& context = GetPdfFilesContext();
    context.InitialName = OxObj::FileSystem::GetNameExt(path).Ptr();
    context.InitialFolder = OxObj::FileSystem::GetDrivePath(path).Ptr();
}

// The comma expression rebuilds the filters before the base class receives the context.
CPrintOpenFileDialog::CPrintOpenFileDialog(HWND parent, bool severalFiles)
    : CFileDialogExt(true, parent, severalFiles ? openFlags | Tesk::OFN_ALLOWMULTISELECT : openFlags,
                     (RebuildPrintableFilesContext(severalFiles), &GetPrintableFilesContext()),
                     Text(severalFiles ? MSG_CV_ADD_DIALOG_CAPTION : MSG_CV_PRINT_OPEN_DIALOG_CAPTION)),
      severalFiles(severalFiles) {}

bool CPrintOpenFileDialog::OnFileNameOK() {
    for (const std::u16string& path : GetPathNames()) {
        const CUnicodeString file(path.c_str());
        // A PDF passes without being printable only when several files may be chosen. The first
        // unsupported file refuses the whole selection.
        if ((severalFiles && IsPdfName(file)) || IsFilePrintable(file)) {
            continue;
        }
        OxObj::MessageBoxW(MSG_CV_FORMAT_NOT_SUPPORTED, exclamationIcon);
        return false;
    }
    return true;
}

CPrintSaveFileDialog::CPrintSaveFileDialog(HWND parent)
    : CFileDialogExt(false, parent, saveFlags, &GetPdfFilesContext(), u"") {}

bool CPrintSaveFileDialog::OnFileNameOK() {
    acceptedName = CUnicodeString(GetPathName().c_str());
    // The comparison is exact: "report.PDF" becomes "report.PDF.pdf".
    if (!(OxObj::FileSystem::GetExt(acceptedName) == CUnicodeString(u".pdf"))) {
        acceptedName += u".pdf";
    }
    // Asked about the name with its extension: for a typed "report" the question concerns
    // "report.pdf", the file that would be replaced.
    if (OxObj::FileSystem::Exists(acceptedName) &&
        OxObj::MessageBoxW(MSG_CV_OUTPUT_DIALOG_OVERWRITE_CONFIRM.SubstParam(acceptedName), yesNoQuestion) !=
                answerYes) {
        // A refused name must not stay behind as the accepted one.
        acceptedName = CUnicodeString();
        return false;
    }
    return true;
}

CAppendSaveFileDialog::CAppendSaveFileDialog(HWND parent)
    : CFileDialogExt(true, parent, openFlags, &GetPdfFilesContext(), Text(MSG_CV_SAVE_AS_APPEND)) {}

bool CAppendSaveFileDialog::OnFileNameOK() {
    // 0 accepts the target and 1 refuses it without a message from here; other results are
    // reported as a file that cannot be opened.
    switch (CheckAppendTargetPassword(CUnicodeString(GetPathName().c_str()), nullptr)) {
    case 0:
        return true;
    case 1:
        return false;
    default:
        OxObj::MessageBoxW(ERR_CV_CANT_OPEN_FILE.GetMessageW(), 0);
        return false;
    }
}
