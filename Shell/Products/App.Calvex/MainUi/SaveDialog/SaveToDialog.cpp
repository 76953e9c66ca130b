/*
 * Turns a target or a format code into the save dialog's type list, and the user's choice into a
 * format code and an output path. The lists are built from two tables into one shared context;
 * formats are identified by code, while the dialog selects them by position in the current list.
 * As long as the dialog is up the selection is read from its control, and OnFileNameOK records the
 * code and the path for the time after. One function decides on extensions for the type change,
 * the confirmation and GetOutputFileName.
 */
#include "MainUi/SaveDialog/SaveToDialog.h"

#include "Options/Settings/ExportOptions.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "Base/Application/StartupMessages.h"

namespace {

const char* const sourceName = "Ui\\SaveToDialog";

// The code of writing into an open word-processor document.
constexpr int activeDocumentCode = 22;

// Code is the key of a row. Filter and extension do not identify it: codes 6, 20 and 21 share
// "*.pdf".
struct COutputFormat {
    int Code;
    const OxObj::CMessage* Description;
    const char16_t* Filter;
    const char16_t* Extension;
};

// A filter may hold several patterns separated by semicolons, while the extension is the single
// one that gets appended, written without its dot. For code 14 a name ending in ".htm" is
// accepted, but a name without an extension gets ".html".
const COutputFormat outputFormats[] = {
        {1, &MSG_CV_DOC_FORMAT_DESCRIPTION, u"*.doc", u"doc"},
        {3, &MSG_CV_DOCX_FORMAT_DESCRIPTION, u"*.docx", u"docx"},
        {4, &MSG_CV_XLS_FORMAT_DESCRIPTION, u"*.xls", u"xls"},
        {5, &MSG_CV_XLSX_FORMAT_DESCRIPTION, u"*.xlsx", u"xlsx"},
        {6, &MSG_CV_PDF_FORMAT_DESCRIPTION, u"*.pdf", u"pdf"},
        {20, &MSG_CV_PDFA_FORMAT_DESCRIPTION, u"*.pdf", u"pdf"},
        {0, &MSG_CV_RTF_FORMAT_DESCRIPTION, u"*.rtf", u"rtf"},
        {10, &MSG_CV_TXT_FORMAT_DESCRIPTION, u"*.txt", u"txt"},
        {14, &MSG_CV_HTML_FORMAT_DESCRIPTION, u"*.htm;*.html", u"html"},
        {21, &MSG_CV_PDFI_FORMAT_DESCRIPTION, u"*.pdf", u"pdf"},
        {activeDocumentCode, &MSG_CV_DOC_FORMAT_DESCRIPTION, u"*.doc", u"doc"},
};

Tesk::CFileDialogFormat MakeFormat(int code) {
    for (const COutputFormat& format : outputFormats) {
        if (format.Code == code) {
            return {code, std::u16string(format.Description->GetText().View()), format.Filter, format.Extension};
        }
    }
    // Each code in targetCodes has a row in outputFormats, so this is reached only when the two
    // tables fall out of step.
    OX_INTERNAL_ERROR();
    return {};
}

// The codes of each target's list, -1 ending a list; index 0 is all targets.
const int targetCodes[][10] = {
        {1, 3, 4, 5, 6, 20, 0, 10, 14, -1}, // all targets
        {1, 3, -1},                         // word-processor document
        {0, -1},                            // rich text
        {4, 5, -1},                         // spreadsheet
        {10, -1},                           // plain text
        {14, -1},                           // HTML
        {activeDocumentCode, -1},           // open word-processor document
        {6, -1},                            // searchable PDF
        {20, -1},                           // PDF/A
        {21, -1},                           // PDF with an added text layer
};

void Fill(Tesk::CFileDialogContext& context, const int* codes) {
    context.Formats.clear();
    // The end mark is negative because 0 is a real code, rich text. Unused slots of a row are 0 as
    // well, so a row without its -1 would run on into them. The first row already fills its ten
    // slots; one more code there needs a wider array.
    for (; *codes >= 0; ++codes) {
        context.Formats.push_back(MakeFormat(*codes));
    }
}

// There is a single context for the process: filling it for one target changes the list for
// everybody who holds a reference to it.
Tesk::CFileDialogContext& SharedFormats() {
    static Tesk::CFileDialogContext context;
    return context;
}

} // namespace

Tesk::CFileDialogContext& GetSaveFormats(int target) {
    Tesk::CFileDialogContext& context = SharedFormats();
    if (target == -1) {
        // Every single-target list has at most two types: a longer list is the full one.
        if (context.Formats.size() <= 2) {
            Fill(context, targetCodes[0]);
        }
    } else if (target >= 0 && target <= 8) {
        // Row 0 is the list of all targets, so each target's own list lies one row further: target
        // 2 uses row 3 with the codes 4 and 5.
        Fill(context, targetCodes[target + 1]);
    } else {
        OX_INTERNAL_ERROR_AT(sourceName, 85);
    }
    return context;
}

int SetSaveDialogFile(Tesk::CFileDialogContext& formats, const OxObj::CUnicodeString& path, int code) {
    // An empty path leaves the name and folder of the previous use in place.
    if (!path.IsEmpty()) {
        formats.InitialName = std::u16string(OxObj::FileSystem::GetNameExt(path).View());
        formats.InitialFolder = std::u16string(OxObj::FileSystem::GetDrivePath(path).View());
    }
    for (size_t i = 0; i < formats.Formats.size(); ++i) {
        if (formats.Formats[i].Code == code) {
            formats.SelectedIndex = static_cast<int>(i);
            return formats.SelectedIndex;
        }
    }
    // A code outside the list leaves SelectedIndex alone and yields the list's size, one past the
    // last valid position: with the codes 4 and 5, code 5 returns 1 and code 6 returns 2.
    return static_cast<int>(formats.Formats.size());
}

OxObj::CUnicodeString ApplyFormatExtension(const OxObj::CUnicodeString& path, const Tesk::CFileDialogFormat& format,
                                           bool replaceExtension) {
    OxObj::CUnicodeString formatExtension;
    if (!format.DefaultExtension.empty()) {
        formatExtension = OxObj::CUnicodeString(u".") + OxObj::CUnicodeString(format.DefaultExtension);
    }
    OxObj::CUnicodeString extension = OxObj::FileSystem::GetExt(path);
    // A name that ends in a bare dot is treated as having no extension.
    if (extension == u".") {
        extension.Empty();
    }
    if (!extension.IsEmpty()) {
        std::u16string_view filter = format.Filter;
        // Each pattern is cut at its last dot and compared without regard to case. With
        // "*.htm;*.html" the name "page.HTM" matches the first pattern and the path is returned
        // unchanged.
        while (!filter.empty()) {
            const size_t end = filter.find(u';');
            const std::u16string_view pattern = filter.substr(0, end);
            const size_t dot = pattern.rfind(u'.');
            if (dot != std::u16string_view::npos &&
                OxObj::CUnicodeString(pattern.substr(dot)).CompareNoCase(extension) == 0) {
                return path;
            }
            filter = end == std::u16string_view::npos ? std::u16string_view() : filter.substr(end + 1);
        }
    }
    // The extension does not belong to the format: for "a.txt" and the extension "doc" the result
    // is "a.doc" when replacing and "a.txt.doc" otherwise.
    OxObj::CUnicodeString result = OxObj::FileSystem::GetDrivePath(path) + OxObj::FileSystem::GetName(path);
    if (!replaceExtension) {
        result += extension;
    }
    result += formatExtension;
    return result;
}

int GetSaveFormatsTarget(int code, bool singleFormat) {
    const int target = CExportSettings::GetTargetIndex(code);
    if (singleFormat) {
        return target;
    }
    // A code that only its own target's list holds (the PDF with an added
    // text layer) is named and offered with that list.
    for (const int* codes = targetCodes[0]; *codes >= 0; ++codes) {
        if (*codes == code) {
            return -1;
        }
    }
    // The full list does not hold this code either, yet it is offered with that list.
    return code == activeDocumentCode ? -1 : target;
}

OxObj::CUnicodeString GetOutputFileName(const Tesk::CFileDialogContext& formats, const OxObj::CUnicodeString& path,
                                        int code, bool replaceExtension) {
    for (const Tesk::CFileDialogFormat& format : formats.Formats) {
        if (format.Code == code) {
            return ApplyFormatExtension(path, format, replaceExtension);
        }
    }
    // Writing into an open document can do without a file name, so this code ends quietly in an
    // empty text; any other code has to be in the given list.
    if (code != activeDocumentCode) {
        OX_INTERNAL_ERROR_AT(sourceName, 204);
    }
    return {};
}

// Both calls return the same shared context, so the member formats and the pointer given to the
// base class refer to one object.
CSaveToDialog::CSaveToDialog(HWND parent, int target)
    : CFileDialogExt(false, parent, 0x888804, &GetSaveFormats(target),
                     std::u16string(MSG_CV_OUTPUT_DIALOG_SINGLE.GetText().View())),
      formats(GetSaveFormats(target)) {}

int CSaveToDialog::GetSelectedFormatIndex() const {
    // The context's SelectedIndex answers only before the dialog is up and after it has closed.
    if (IsUp()) {
        const int index = GetCurrentFormatIndex();
        if (index < 0) {
            OX_INTERNAL_ERROR_AT(sourceName, 161);
            return 0;
        }
        return index;
    }
    return formats.SelectedIndex;
}

const Tesk::CFileDialogFormat& CSaveToDialog::SelectedFormat() const {
    const int index = GetSelectedFormatIndex();
    if (index < 0 || index >= static_cast<int>(formats.Formats.size())) {
        OX_INTERNAL_ERROR();
        // Static, so that the returned reference outlives the call.
        static const Tesk::CFileDialogFormat none;
        return none;
    }
    return formats.Formats[static_cast<size_t>(index)];
}

// After closing, the stored code is used, because the shared list may have been refilled for
// another target by then.
int CSaveToDialog::GetSelectedFormatCode() const { return IsUp() ? SelectedFormat().Code : chosenFormatCode; }

void CSaveToDialog::OnTypeChange() {
    CFileDialogExt::OnTypeChange();
    const OxObj::CUnicodeString name(GetFileNameText());
    // A name that is not valid, or has nothing before its extension, is left as typed.
    if (!OxObj::FileSystem::CheckName(name) || OxObj::FileSystem::GetName(name).IsEmpty()) {
        return;
    }
    const OxObj::CUnicodeString extension = OxObj::FileSystem::GetExt(name);
    if (extension.IsEmpty() || extension == u".") {
        return; // a name without an extension is left as typed
    }
    // Here the old extension is replaced, so that changing the type to PDF turns "a.doc" into
    // "a.pdf".
    SetFileNameText(std::u16string(ApplyFormatExtension(name, SelectedFormat(), true).View()));
}

bool CSaveToDialog::OnFileNameOK() {
    const Tesk::CFileDialogFormat& format = SelectedFormat();
    chosenFormatCode = format.Code;
    const std::u16string chosen = GetPathName();
    // Here an unknown extension is kept and the format's own appended: "a.v2" saved as "doc"
    // becomes "a.v2.doc".
    outputPath = ApplyFormatExtension(OxObj::CUnicodeString(chosen), format, false);
    // The question is asked about the completed path, which can differ from the name in the
    // dialog. After a No the code and path set above are simply set anew by the next confirmation.
    if (OxObj::FileSystem::Exists(outputPath)) {
        const int answer = OxObj::MessageBoxW(MSG_CV_OUTPUT_DIALOG_OVERWRITE_CONFIRM.GetText(outputPath),
                                              MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES) {
            return false;
        }
    }
    return CFileDialogExt::OnFileNameOK();
}
