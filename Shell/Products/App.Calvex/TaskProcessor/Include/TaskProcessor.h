// The task processor's public face: one task as its callers describe it
// (CTaskDescription), the output format codes with their extensions, and the
// interface ITaskProcessor through which the main window, the silent run and
// the quick-task windows drive the engine. The task processor is created by
// the class name TaskProcessorClassName.
#pragma once

#include "Com/Dispatch.h"
#include "OxObj/AnsiString.h"
#include "OxObj/Array.h"
#include "OxObj/BitSet.h"
#include "OxObj/Geometry.h"
#include "OxObj/Object.h"
#include "OxObj/UnicodeString.h"
#include "Tesk/WinUser.h"

class CExportSettings;
class IBatesTemplate;
class IBatchPage;
class IBatchView;
class IOverViewBase;
class IPagesChangesNotificationCallback;
class ILanguageMRUListSupport;

// Output format codes (the engine's export formats).
enum TOutputFormat {
    OF_Rtf = 0,
    OF_Doc = 1,
    OF_Docx = 3,
    OF_Xls = 4,
    OF_Xlsx = 5,
    OF_Pdf = 6,
    OF_ClipboardText = 8,
    OF_ClipboardUnicodeText = 9,
    OF_Txt = 10,
    OF_Html = 14,
    OF_HtmlPlain = 15,
    OF_Ppt = 16,
    OF_Pptx = 17,
    OF_PdfA = 20,
    OF_PdfWithText = 21,
    OF_WordDocument = 22
};

// Whether a format code writes a PDF file (6, 20, 21).
bool IsPdfFormat(int formatCode);
// The extension of a format's results (".docx"); empty for 22, whose
// results keep the name they are given. A code outside the table is an
// internal error.
OxObj::CUnicodeString GetFormatExtension(int formatCode);
// Gives the name the extension of the format, in place; 22 leaves it as it
// is. A code outside the table is an internal error and the name stays.
void ReplaceExtension(OxObj::CUnicodeString& name, int formatCode);

// One run of ITaskProcessor::RunTask.
class CTaskDescription {
public:
    CTaskDescription(int formatCode, CExportSettings* exportSettings, const OxObj::CUnicodeString& outputPath,
                     const OxObj::CDynamicBitSet& selectedPages);
    ~CTaskDescription() = default;

    // The passwords are empty or one per file; internal error otherwise.
    void CheckPasswords() const;

    // Pages to convert when no files are given: page n is bit n-1; none: all pages.
    OxObj::CDynamicBitSet SelectedPages;
    // A file name, an existing folder, or empty (beside the source).
    OxObj::CUnicodeString OutputPath;
    CExportSettings* ExportSettings; // not owned
    int FormatCode;
    bool OverwriteExisting = false;
    // Log the result line, bind it to the file and open the result.
    bool ReportResult = true;
    // Each source file gets a top-level log group.
    bool LogFileNames = true;
    // Source files; empty converts the pages already open.
    OxObj::CArray<OxObj::CUnicodeString> Files;
    OxObj::CArray<OxObj::CString> Passwords;
    IBatesTemplate* BatesTemplate = nullptr; // not owned; PDF formats only
    // The word-processor range the result goes into (not owned; format 22
    // with a temporary path); the result opens as a new document when the
    // range cannot take it.
    IDispatch* WordRange = nullptr;
    // The source document of the open pages (format 21 rebuilds it).
    OxObj::CUnicodeString SourceName;
    bool Recognize = true;
    // Out: the written result, set after a successful export.
    OxObj::CUnicodeString ResultPath;
    // Out: every written result, in the order of the files.
    OxObj::CArray<OxObj::CUnicodeString> ResultPaths;
    // Out: how many files gave no result (their failure is logged); a task
    // that failed as a whole counts one.
    int FailedFiles = 0;
    // Out: an error was logged for a page or a file (a page left blank or
    // left out); the results were written without it.
    bool ErrorsLogged = false;
    // Out: the error lines of the task's log, one a line, each after the
    // top-level line it was logged under (its file's name, or the stage of
    // several files); empty when none was logged.
    OxObj::CUnicodeString ErrorText;
};

// The clipboard format of a copied picture's resolution: {16, 0, resolution,
// resolution} as four 32-bit numbers.
inline constexpr const WCHAR* ImageInfoClipboardFormat = u"LexomarImageInfo";

class ITaskProcessor : public virtual OxObj::IObject {
public:
    virtual bool OpenFiles(HWND parent, const OxObj::CArray<OxObj::CUnicodeString>& files,
                           const OxObj::CArray<OxObj::CString>& passwords) = 0;     // 0
    virtual void NewDocument() = 0;                                                 // 1
    virtual bool IsProcessing() = 0;                                                // 2
    virtual void StopProcessing() = 0;                                              // 3
    virtual void SetPageView(IOverViewBase* view) = 0;                              // 4
    virtual OxObj::IObject* SetImageView(IBatchView* view) = 0;                     // 5
    virtual void SetPagesListener(IPagesChangesNotificationCallback* listener) = 0; // 6
    virtual int GetPageCount() = 0;                                                 // 7
    virtual int GetCurrentPageIndex() = 0;                                          // 8
    virtual void SelectPageByIndex(int index) = 0;                                  // 9
    virtual void ReleaseCurrentPage() = 0;                                          // 10
    virtual IBatchPage* GetCurrentPage() = 0;                                       // 11
    virtual OxObj::IObject* QueryCurrentPageUndo() = 0;                             // 12
    virtual ILanguageMRUListSupport* GetLanguageSupport() = 0;                      // 13
    virtual void StoreRecognitionLanguages() = 0;                                   // 14
    virtual void ResetLanguageSupport() = 0;                                        // 15
    // 16: runs one conversion, export or Bates task; true when it was not stopped.
    virtual bool RunTask(HWND parent, CTaskDescription& task) = 0;
    virtual void RecognizePages(HWND parent, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) = 0;         // 17
    virtual void DeleteAreasOfPages(HWND parent, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) = 0;     // 18
    virtual void RecognizeCurrentPage() = 0;                                                                   // 19
    virtual void ShowTableStructure(int block) = 0;                                                            // 20
    virtual bool OnIdle(const OxObj::CUnicodeString& text) = 0;                                                // 21
    virtual bool ForwardBatchOperation51() = 0;                                                                // 22
    virtual void RotatePages(HWND parent, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, bool left) = 0; // 23
    // 24: puts the text of one block of the current page's layout on the
    // clipboard, as the text export with the settings writes it (a
    // born-digital page's own words inside it, else its recognised text).
    // False when it gives no text (the clipboard keeps what it held); no
    // current page is an internal error.
    virtual bool CopyText(HWND parent, const CExportSettings& settings, int block) = 0;
    // 25: puts the current page's image inside the rectangles (page-image
    // pixels; white between them, cut to their bounds) on the clipboard as a
    // picture with its resolution. False when nothing could be copied (the
    // failure is reported as a warning).
    virtual bool CopyImage(const OxObj::CArray<OxObj::CRect>& rects) = 0;
};

// Keeps the task processor's classes ("TaskProcessorClass", "EngineClass")
// in a program that creates them by name only.
void LinkTaskProcessorClasses();
