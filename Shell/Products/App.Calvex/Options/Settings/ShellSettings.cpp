/*
 * Holds the shell's settings as plain fields: Load fills them from the setup values and Store
 * writes them back, so a changed field is not kept until Store runs. The constructor registers the
 * object in a file-level pointer that GetShellSettings hands out, so the object must be built
 * before the first such call. ResetToDefaults works the other way round: it writes the defaults to
 * the settings and then calls Load so that the fields follow. Load also replaces values that
 * cannot be used, such as a language without resources or an empty open folder.
 */
#include "Options/Settings/ShellSettings.h"

#include "Base/Controls/Popups/OxbelMessageBox.h"

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/RegistryKey.h"
#include "OxObj/ResourceInfo.h"
#include "OxObj/Setup.h"
#include "Base/Application/StartupSettings.h"
#include "Win/Registry.h"
#include "Win/RegistryWriteBatch.h"

using OxObj::CUnicodeString;
namespace Settings = StartupSettings;

namespace {

// Does not own the object; the constructor sets it and the destructor clears it.
CShellSettings* instance = nullptr;

// The machine part's choices: the advertising switch at the product key
// and the language the installation chose.
const OxObj::CSetup<bool> receiveAdvertising(u"", u"ReceiveAdvertising", true, OxObj::ST_Machine);
// Here -1 means that no language was chosen. It is consulted only when the user's own setting is
// -1 too.
const OxObj::CSetup<int> machineInterfaceLanguage(u"Oxbel Objects", u"InterfaceLanguage", -1, OxObj::ST_Machine);
// The names of every Bates template, for the context-menu extension.
OxObj::CSetupArray<OxObj::CArray<CUnicodeString>> batesNames(u"", u"BatesNames");

const int englishLanguage = 0;

} // namespace

// The pointer is set only when it was null, so a second object never displaces the first.
CShellSettings::CShellSettings() {
    if (instance != nullptr) {
        OX_INTERNAL_ERROR();
        return;
    }
    instance = this;
}

CShellSettings::~CShellSettings() {
    if (instance != this) {
        OX_INTERNAL_ERROR();
        return;
    }
    instance = nullptr;
}

// Code that may run before the settings object is built or after it is gone has to ask
// HasShellSettings first.
CShellSettings& GetShellSettings() {
    if (instance == nullptr) {
        OX_INTERNAL_ERROR();
    }
    return *instance;
}

bool HasShellSettings() { return instance != nullptr; }

void CShellSettings::Load() {
    ReceiveAdvertising = receiveAdvertising.Get();
    InterfaceLanguage = Settings::InterfaceLanguage.Get();
    // Not a stored value; each load starts with no change pending.
    LanguageChangePending = false;
    CurrentStampTemplate = Settings::CurrentStampTemplate.Get();
    LoadStampTemplates(StampTemplates, StampsSection);
    EnableBatesStamping = Settings::EnableBatesStamping.Get();
    CurrentBatesTemplate = Settings::CurrentBatesTemplate.Get();
    // The templates must be loaded before the switch is narrowed below. A stored true with an
    // empty list becomes false in the field, and the next Store writes that false.
    LoadBatesTemplates(BatesTemplates, BatesSection);
    // Stamping needs a template to stamp with.
    EnableBatesStamping = EnableBatesStamping && !BatesTemplates.IsEmpty();
    BatesMargins = Settings::BatesMargins.Get();
    FrameRect = Settings::FrameRect.Get();
    FrameCmdShow = Settings::FrameCmdShow.Get();
    BatchViewInverse = Settings::BatchViewInverse.Get();
    ShowOpenImagePreview = Settings::ShowOpenImagePreview.Get();
    MRURecognitionLanguages = Settings::MRURecognitionLanguages.Get();
    LastRecognitionLanguageID = Settings::LastRecognitionLanguageID.Get();
    TransformOpenPath = Settings::TransformOpenPath.Get();
    ShowTips = Settings::ShowZENTUTips.Get();
    MergeRect = Settings::MergeRect.Get();
    CreateRect = Settings::CreateRect.Get();
    // Written straight to the settings, as no field holds it, and only when it is still set.
    if (Settings::FirstRun.Get()) {
        Settings::FirstRun.Set(false);
    }
    CheckInterfaceLanguage();
    // Passes false because loading needs only a folder name to start from, not a folder made for
    // results.
    if (TransformOpenPath.IsEmpty()) {
        TransformOpenPath = GetDefaultDocumentsFolder(false);
    }
}

// Tries the user's language, then the machine's, then English, then the first one available. If
// the user has -1 and the machine names a language without resources, the machine's choice is
// dropped and English is tried next.
void CShellSettings::CheckInterfaceLanguage() {
    if (InterfaceLanguage == -1) {
        InterfaceLanguage = machineInterfaceLanguage.Get();
    }
    if (InterfaceLanguage != -1 && OxObj::FindLanguageIndex(InterfaceLanguage) >= 0) {
        return;
    }
    if (OxObj::FindLanguageIndex(englishLanguage) >= 0) {
        InterfaceLanguage = englishLanguage;
    } else if (OxObj::NumberOfLanguages() == 0) {
        // This case has to come before the last one, since with no languages there is no index 0
        // to ask for.
        InterfaceLanguage = -1;
    } else {
        InterfaceLanguage = OxObj::GetLanguageCode(0);
    }
}

// ReceiveAdvertising is left out because it comes from the machine part. The batch object covers
// the writes made while it lives, so it has to stay ahead of the first Set.
void CShellSettings::Store() const {
    // Every setting of the program is stored in one write of the settings file.
    Win::CRegistryWriteBatch oneWrite;
    Settings::InterfaceLanguage.Set(InterfaceLanguage);
    Settings::CurrentStampTemplate.Set(CurrentStampTemplate);
    StoreStampTemplates(StampTemplates, StampsSection);
    Settings::EnableBatesStamping.Set(EnableBatesStamping);
    Settings::CurrentBatesTemplate.Set(CurrentBatesTemplate);
    StoreBatesTemplates(BatesTemplates, BatesSection);
    Settings::BatesMargins.Set(BatesMargins);
    StoreBatesNames();
    Settings::FrameRect.Set(FrameRect);
    Settings::FrameCmdShow.Set(FrameCmdShow);
    Settings::BatchViewInverse.Set(BatchViewInverse);
    Settings::ShowOpenImagePreview.Set(ShowOpenImagePreview);
    Settings::MRURecognitionLanguages.Set(MRURecognitionLanguages);
    Settings::LastRecognitionLanguageID.Set(LastRecognitionLanguageID);
    Settings::TransformOpenPath.Set(TransformOpenPath);
    Settings::ShowZENTUTips.Set(ShowTips);
    Settings::MergeRect.Set(MergeRect);
    Settings::CreateRect.Set(CreateRect);
}

// The whole list is built anew from the templates in their current order, so renamed or removed
// ones leave no old name behind.
void CShellSettings::StoreBatesNames() const {
    OxObj::CArray<CUnicodeString> names;
    for (const OxObj::CPtr<CBatesTemplate>& item : BatesTemplates) {
        names.Add(item->GetName());
    }
    batesNames.Set(names);
}

void CShellSettings::ResetToDefaults() {
    Win::CRegistryWriteBatch oneWrite;
    Settings::InterfaceLanguage.SetDefault();
    Settings::CurrentStampTemplate.SetDefault();
    // The closing Load reads the template lists from the settings again. Writing the lists in
    // memory first keeps templates that were changed since the last Store.
    StoreStampTemplates(StampTemplates, StampsSection);
    Settings::EnableBatesStamping.SetDefault();
    Settings::CurrentBatesTemplate.SetDefault();
    Settings::BatesMargins.SetDefault();
    StoreBatesTemplates(BatesTemplates, BatesSection);
    Settings::FrameRect.SetDefault();
    Settings::FrameCmdShow.SetDefault();
    Settings::BatchViewInverse.SetDefault();
    Settings::ShowOpenImagePreview.SetDefault();
    Settings::MRURecognitionLanguages.Set(OxObj::CArray<CUnicodeString>());
    Settings::LastRecognitionLanguageID.SetDefault();
    Settings::TransformOpenPath.SetDefault();
    Settings::ShowZENTUTips.SetDefault();
    // The task windows keep their places: only their cached copies go.
    Settings::MergeRect.Invalidate();
    Settings::CreateRect.Invalidate();
    ResetMessageBoxMarks();
    // Has to come last: it brings the new defaults into the fields, which would otherwise put the
    // old values back at the next Store.
    Load();
}

// With documents at C:\Windows\Personal and the system folder at C:\Windows, the parent equals the
// system folder and the desktop is returned. With documents at C:\Users\Name\Documents the
// documents folder itself is returned.
CUnicodeString CShellSettings::GetDefaultDocumentsFolder(bool forResults) {
    // Where it cannot be made the name still stands, and writing into it
    // reports the folder.
    CUnicodeString documents = OxObj::FileSystem::GetSpecialFolder(OxObj::FileSystem::SF_Personal, forResults);
    // An empty answer to the first request leads to a second one without the forResults argument.
    if (documents.IsEmpty()) {
        documents = OxObj::FileSystem::GetSpecialFolder(OxObj::FileSystem::SF_Personal);
    }
    CUnicodeString parent = documents;
    // The path type is tested first, so only a drive path loses its last component. The cut is
    // made on a copy, which leaves the documents path whole for the final return.
    if (OxObj::FileSystem::GetPathType(documents) == OxObj::FileSystem::PT_DriveAbsolute &&
        OxObj::FileSystem::RemoveLastComponent(parent)) {
        const CUnicodeString windows = OxObj::FileSystem::GetSpecialFolder(OxObj::FileSystem::SF_Windows);
        // An empty system folder is no basis for a comparison, so the documents folder stands in
        // that case.
        if (!windows.IsEmpty() && OxObj::FileSystem::CmpNames(parent, windows) == 0) {
            return OxObj::FileSystem::GetSpecialFolder(OxObj::FileSystem::SF_DesktopFolder);
        }
    }
    return documents;
}
