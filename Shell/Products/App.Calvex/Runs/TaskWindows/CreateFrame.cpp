#include "Runs/TaskWindows/CreateFrame.h"

#include "Base/Support/EnvironmentTexts.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "Printer/PrintQueue.h"
#include "Win/CodePages.h"
#include "Win/PrivateFolder.h"
#include "Runs/PrintProcessor/PrintProcessor.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"
#include "Runs/TaskWindows/TaskFiles.h"
#include "Runs/TaskWindows/TaskRequest.h"

using OxObj::CUnicodeString;

namespace {

constexpr int createHeaderIcon = 121;

// Whether the file is a job of the printer queue that the program was handed:
// those are kept in a private folder, where no output belongs.
bool IsPrintedJob(const CUnicodeString& file) {
    std::string failure;
    const std::string folder = Win::PrivateFolder(Printer::PrintedJobsFolderName, 0, failure);
    return !folder.empty() && Win::Utf16ToUtf8(OxObj::FileSystem::GetDrivePath(file).Ptr()).rfind(folder, 0) == 0;
}

// The office document of the window's request for the print processor, released at the end.
class CHeldDocument {
public:
    explicit CHeldDocument(IDispatch* document) : document(document) {}
    ~CHeldDocument() {
        if (document != nullptr) {
            document->Release();
        }
    }
    CHeldDocument(const CHeldDocument&) = delete;
    CHeldDocument& operator=(const CHeldDocument&) = delete;
    IDispatch* Get() const { return document; }

private:
    IDispatch* document;
};

} // namespace

CCreateFrame::CCreateFrame() : CSourceFrame(u"IDD_CV_CREATE", createHeaderIcon, PPM_Bates) {}

void CCreateFrame::UpdateTexts() {
    if (source.IsEmpty()) {
        SetDlgItemText(IDOK, MSG_CV_PRINT_OPEN_DIALOG_CAPTION.UnicodeStr().Ptr());
        return;
    }
    CUnicodeString candidate = source;
    if (!IsFolderWritable(OxObj::FileSystem::GetDrivePath(source)) || IsPrintedJob(source)) {
        candidate = OxObj::FileSystem::MergePath(CShellSettings::GetDefaultDocumentsFolder(),
                                                 OxObj::FileSystem::GetNameExt(source));
    }
    CSaveOptionsPane& savePane = printPane.GetSavePane();
    if (!savePane.IsChosenByUser()) {
        savePane.SetSourceFile(candidate);
    }
    SetDlgItemText(IDOK, GetOkText().Ptr());
    ShowSourceInCaption(source);
}

void CCreateFrame::OnOK() {
    if (source.IsEmpty()) {
        StartTask();
        return;
    }
    RunOkStep([this] { return RunCreate(); });
}

bool CCreateFrame::RunCreate() {
    ShowWindow(SW_HIDE);
    CPrintProcessor processor;
    CPrintRequest request = MakePrintRequest(printPane);
    request.SourceName = source;
    const CUnicodeString output = request.OutputPath;
    CheckOutputFolder(output);
    CHeldDocument document(GetSourceObject());
    bool done = false;
    CUnicodeString errorText;
    if (GetShellSettings().EnableBatesStamping) {
        // The Bates numbers go into an unprotected copy in a private folder;
        // the pass then writes the output with the chosen security.
        CheckDifferentPasswords(request);
        GetCurrentBatesProfile();
        CPrivateTempFolder folder;
        CPrintRequest printed = request;
        printed.OpenPassword = OxObj::CString();
        printed.PermissionsPassword = OxObj::CString();
        printed.OutputPath = folder.NewFile(OxObj::FileSystem::GetNameExt(output));
        done = processor.Process(printed, document.Get());
        errorText = processor.GetErrorText();
        if (!done && errorText.IsEmpty()) {
            return true; // not saved by the user's choice: the window closes
        }
        if (done) {
            done = ApplyBatesPass(printed.OutputPath, request, output, errorText);
        }
    } else {
        done = processor.Process(request, document.Get());
        errorText = processor.GetErrorText();
        if (!done && errorText.IsEmpty()) {
            return true;
        }
    }
    if (!done) {
        ShowPrintFailure(source, errorText);
        return false;
    }
    OpenFile(output);
    return true;
}
