#include "Exporter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "BlankPages.h"
#include "BatchPage.h"
#include "DocumentBuilder.h"
#include "DocxWriter.h"
#include "EngineSettings.h"
#include "ExportErrors.h"
#include "ExportParamsImpl.h"
#include "ExportProgress.h"
#include "FodpWriter.h"
#include "HtmlWriter.h"
#include "OfficeConverter.h"
#include "PagesInOrder.h"
#include "PrivateWorkFolder.h"
#include "OxObj/Exception.h"
#include "Pdf/PdfOverlayWriter.h"
#include "RtfWriter.h"
#include "Pdf/SearchablePdfWriter.h"
#include "TextWriter.h"
#include "Win/TerminationCleanup.h"
#include "XlsxWriter.h"

namespace Engine::Export {

namespace {

enum TFormat {
    F_Rtf = 0,
    F_Doc = 1,
    F_Docx = 3,
    F_Xls = 4,
    F_Xlsx = 5,
    F_Pdf = 6,
    F_UnicodeText = 8,
    F_Latin1Text = 9,
    F_Text = 10,
    F_Html = 14,
    F_PlainHtml = 15,
    F_Ppt = 16,
    F_Pptx = 17,
    F_PdfA = 20,
    F_PdfWithText = 21,
    F_WordDocument = 22,
    // Not a format of the caller's: the flat presentation the converter
    // makes the presentations of.
    F_FlatPresentation = 1000
};

// The converter's target of each office format: the format its source is
// written in, and the converter's export filter.
struct COfficeTarget {
    int Format;
    const char* Extension;
    int SourceFormat;
    const char* SourceExtension;
    const char* OutputFilter;
};
const COfficeTarget officeTargets[] = {
        {F_Doc, "doc", F_Docx, ".docx", ""},
        {F_Xls, "xls", F_Xlsx, ".xlsx", ""},
        // Presentations are made from a flat presentation of the pages, one
        // slide a page.
        {F_Ppt, "ppt", F_FlatPresentation, ".fodp", "MS PowerPoint 97"},
        {F_Pptx, "pptx", F_FlatPresentation, ".fodp", "Impress MS PowerPoint 2007 XML"},
};

const COfficeTarget* OfficeTargetOf(int format) {
    for (const COfficeTarget& target : officeTargets) {
        if (target.Format == format) {
            return &target;
        }
    }
    return nullptr;
}

bool IsWordDocument(int format) {
    return format == F_Rtf || format == F_WordDocument || format == F_Docx || format == F_Html || format == F_PlainHtml;
}

bool Exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

// A built document page is its text and its pictures compressed (PNG), not
// its page image: the builders may hold this many pages a worker, built
// ahead of the page handed on.
const int builtPagesAheadPerWorker = 2;

// The document of every page; false when the caller stopped. A page's build
// reads its image, which a page the batch has let go of renders again: with
// several recognition workers, as many pages are built at once, each kept
// from the page cache while it is read.
bool BuildDocument(const std::vector<IBatchPage*>& pages, const CDocumentBuilder::COptions& builderOptions,
                   CExportProgress& progress, CDocument& document) {
    const CDocumentBuilder builder(builderOptions);
    const int workers = RecognitionWorkers();
    CBlankPages<CDocPage> blankPages;
    return ForPagesInOrder<CDocPage>(
            pages.size(), workers, builtPagesAheadPerWorker * workers,
            [&](size_t i) {
                return blankPages.MadeOf(pages[i], [&] {
                    CDocPage page;
                    {
                        const CPageInWork reading(pages[i]);
                        page = builder.Build(pages[i]);
                    }
                    LetConvertedPageGo(pages[i]);
                    return page;
                });
            },
            [&](size_t, CDocPage& page) {
                document.Pages.push_back(std::move(page));
                return progress.Step();
            });
}

std::u16string TitleOf(const std::string& path) {
    const OxObj::CUnicodeString title = OxObj::CUnicodeString::FromUtf8(std::filesystem::path(path).stem().string());
    return std::u16string(title.Ptr(), title.Length());
}

// The HTML document and its pictures in the folder beside it; the pictures
// are in place before the document is.
void WriteHtml(const CDocument& document, const CExportOptions& options, const std::string& target, CAtomicFile& file) {
    const std::string folderName = CHtmlWriter::PicturesFolderOf(target);
    std::vector<CHtmlPicture> pictures;
    const std::string html = CHtmlWriter::Write(document, options, TitleOf(target), folderName, pictures);
    if (!pictures.empty()) {
        const std::filesystem::path folder = std::filesystem::path(target).parent_path() / folderName;
        std::error_code error;
        std::filesystem::create_directory(folder, error);
        if (!std::filesystem::is_directory(folder)) {
            RaiseExportError(ERR_ENGINE_EXPORT_WRITE_FAILED, OxObj::CUnicodeString::FromUtf8(folder.string()),
                             OxObj::CUnicodeString::FromUtf8(error.message()));
        }
        for (const CHtmlPicture& picture : pictures) {
            CAtomicFile pictureFile((folder / picture.Name).string());
            pictureFile.Write(picture.Png);
            pictureFile.Commit();
        }
    }
    file.Write(html);
}

// Writes the format's file to path; false when stopped.
bool WriteFormat(int format, const std::vector<IBatchPage*>& pages, const CExportOptions& options,
                 const std::string& path, const std::string& title, CExportProgress& progress, CAtomicFile& file) {
    if (format == F_Pdf || format == F_PdfA) {
        return CSearchablePdfWriter::Write(pages, options, file, progress);
    }
    if (format == F_PdfWithText) {
        return CPdfOverlayWriter::Write(pages, options, file, progress);
    }
    // The word-processor and HTML documents keep the text's faces and, with
    // the layout kept, what stands out of the text flow where it stands.
    const bool wordDocument = IsWordDocument(format);
    // A slide places every item where it stands on the page.
    const bool slides = format == F_FlatPresentation;
    CDocumentBuilder::COptions builderOptions;
    builderOptions.KeepPictures = options.KeepPictures;
    builderOptions.KeepLayout = slides || (wordDocument && options.KeepLayout);
    builderOptions.FindFaces = wordDocument || slides;
    CDocument document;
    if (!BuildDocument(pages, builderOptions, progress, document)) {
        return false;
    }
    switch (format) {
    case F_Rtf:
    case F_WordDocument:
        file.Write(CRtfWriter::Write(document, options));
        break;
    case F_Docx:
        CDocxWriter::Write(document, options).Write(path, title);
        break;
    case F_Xlsx:
        CXlsxWriter::Write(document, options).Write(path, title);
        break;
    case F_FlatPresentation:
        file.Write(CFodpWriter::Write(document));
        break;
    case F_UnicodeText:
    case F_Latin1Text:
    case F_Text:
        file.Write(CTextWriter::Write(document, options, format));
        break;
    default: // F_Html, F_PlainHtml
        WriteHtml(document, options, title, file);
        break;
    }
    return true;
}

// An office format: its source written first, then converted, both in a
// private work folder; the result is copied into the target only once it is
// whole, so that the user's folder never holds the conversion's files.
bool WriteOfficeFormat(const COfficeTarget& target, const std::vector<IBatchPage*>& pages, IExportParams* params,
                       const std::string& resultPath, CExportProgress& progress) {
    const CPrivateWorkFolder work(resultPath);
    // The source gets a short name of its own, whatever the length of the
    // result's name: the converter adds to it.
    const std::string sourcePath = work.Path() + "/source" + target.SourceExtension;
    {
        CAtomicFile source(sourcePath);
        CExportOptions options = CExportOptions::For(target.SourceFormat, params);
        options.FramesOfOwnWidth = target.Format == F_Doc;
        if (!WriteFormat(target.SourceFormat, pages, options, source.TemporaryPath(), resultPath, progress, source)) {
            return false;
        }
        source.Commit();
    }
    std::string produced;
    if (!COfficeConverter::Convert(sourcePath, target.Extension, target.OutputFilter, work.Path(), resultPath, progress,
                                   produced)) {
        return false;
    }
    std::ifstream in(produced, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        RaiseExportError(ERR_ENGINE_EXPORT_CONVERTER_FAILED, OxObj::CUnicodeString::FromUtf8(resultPath),
                         OxObj::CUnicodeString::FromUtf8("the result file cannot be read"));
    }
    CAtomicFile file(resultPath);
    file.Write(bytes.str());
    file.Commit();
    return true;
}

} // namespace

bool CExporter::IsKnownFormat(int format) {
    switch (format) {
    case F_Rtf:
    case F_Doc:
    case F_Docx:
    case F_Xls:
    case F_Xlsx:
    case F_Pdf:
    case F_UnicodeText:
    case F_Latin1Text:
    case F_Text:
    case F_Html:
    case F_PlainHtml:
    case F_Ppt:
    case F_Pptx:
    case F_PdfA:
    case F_PdfWithText:
    case F_WordDocument:
        return true;
    default:
        return false;
    }
}

bool CExporter::MeasuresWords(int format) {
    const COfficeTarget* office = OfficeTargetOf(format);
    const int written = office != nullptr ? office->SourceFormat : format;
    return IsWordDocument(written) || written == F_FlatPresentation;
}

void CExporter::PrepareFor(int format) {
    if (OfficeTargetOf(format) != nullptr) {
        COfficeConverter::StartKeptConverter();
    }
}

DWORD CExporter::Export(int format, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pageArray,
                        const OxObj::CUnicodeString& path, IBatchExportCallback* callback) {
    if (callback == nullptr || path.IsEmpty() || pageArray.Size() == 0) {
        OX_INTERNAL_ERROR();
        return BR_Failed;
    }
    if (!IsKnownFormat(format)) {
        RaiseExportError(ERR_ENGINE_EXPORT_FORMAT_UNKNOWN, OxObj::CUnicodeString::FromUtf8(std::to_string(format)));
    }
    std::vector<IBatchPage*> pages;
    for (const OxObj::CPtr<IBatchPage>& page : pageArray) {
        if (page.IsNull()) {
            OX_INTERNAL_ERROR();
            return BR_Failed;
        }
        pages.push_back(page.Get());
    }
    const std::string target = path.ToUtf8();
    const COfficeTarget* office = OfficeTargetOf(format);
    if (office != nullptr && COfficeConverter::Find().empty()) {
        // Known before any work is done.
        RaiseExportError(ERR_ENGINE_EXPORT_CONVERTER_MISSING,
                         OxObj::CUnicodeString::FromUtf8(std::string(".") + office->Extension));
    }
    if (Exists(target) && !callback->MayOverwrite()) {
        RaiseExportError(ERR_ENGINE_EXPORT_NOT_REPLACED, path);
    }
    // One step per page, and one for the converter.
    CExportProgress progress(callback, static_cast<int>(pages.size()) + (office != nullptr ? 1 : 0));
    if (office != nullptr) {
        if (!WriteOfficeFormat(*office, pages, params, target, progress)) {
            return BR_Failed | BR_Incomplete;
        }
    } else {
        CAtomicFile file(target);
        if (!WriteFormat(format, pages, CExportOptions::For(format, params), file.TemporaryPath(), target, progress,
                         file)) {
            return BR_Failed | BR_Incomplete;
        }
        file.Commit();
    }
    callback->OnProgress(100);
    return 0;
}

} // namespace Engine::Export
