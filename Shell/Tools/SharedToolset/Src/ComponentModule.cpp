#include "SharedToolset/ComponentModule.h"

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"
#include "OxObj/ResourceInfo.h"
#include "OxObj/Setup.h"
#include "SharedToolset/ComSupport.h"
#include "SharedToolset/FileLog.h"
#include "Win/ModuleFiles.h"
#include "Win/ResourceData.h"

namespace SharedToolset {

using OxObj::CUnicodeString;

namespace {

const OxObj::CError ERR_CV_NO_LANGUAGES(u"ERR_CV_NO_LANGUAGES", 0,
                                        u"No resource modules. Please reinstal Zentu PDF Calvex 3.0 to fix this "
                                        u"problem.");
const OxObj::CMessage MSG_CV_PRODUCT_NAME(u"MSG_CV_PRODUCT_NAME", 0, u"Zentu PDF Calvex 3.0");
const OxObj::CSetup<bool> WriteLog(u"Software\\Zentu\\PDFCalvex\\3.00\\Debug", u"WriteLog", false,
                                   OxObj::ST_UserAbsolute);
const OxObj::CSetup<int> userInterfaceLanguage(u"Oxbel Objects", u"InterfaceLanguage", -1, OxObj::ST_User);
const OxObj::CSetup<int> machineInterfaceLanguage(u"Oxbel Objects", u"InterfaceLanguage", -1, OxObj::ST_Machine);
constexpr int englishLanguage = 0;

// The language-neutral resource module this library added at its start
// (null when the program around it had added it).
HINSTANCE sharedResources = nullptr;

void SelectInterfaceLanguage() {
    int language = userInterfaceLanguage.Get();
    if (language == -1) {
        language = machineInterfaceLanguage.Get();
    }
    if (language == -1 || OxObj::FindLanguageIndex(language) < 0) {
        if (OxObj::FindLanguageIndex(englishLanguage) >= 0) {
            language = englishLanguage;
        } else if (OxObj::NumberOfLanguages() < 1) {
            OxObj::GenerateCheck(ERR_CV_NO_LANGUAGES);
        } else {
            language = OxObj::GetLanguageCode(0);
        }
    }
    GetTraceLog() << CUnicodeString::Format(u"\r\n\r\nIU = %d\r\n\r\n", language) << u"\r\n";
    if (OxObj::FindLanguageIndex(language) < 0) {
        OxObj::GenerateCheck(ERR_CV_NO_LANGUAGES);
    }
    OxObj::SetCurrentLanguageCode(language);
}

} // namespace

void StartComponentModule() {
    InstallComErrorInfoOperations();
    OxObj::SetApplicationName(u"Zentu PDF Calvex 3.0");
    OxObj::FileSystem::SetRelativeApplicationDataPath(u"Zentu\\PDFCalvex\\3.00");
    if (WriteLog.Get() && !IsTraceLogOpen()) {
        OpenTraceLog(GetTraceLogPath(OxObj::GetModuleInstance(), false));
    }
    const CUnicodeString folder =
            OxObj::FileSystem::GetDrivePath(OxObj::FileSystem::GetModuleFileNameW(OxObj::GetModuleInstance()));
    const CUnicodeString shared =
            OxObj::FileSystem::MergePath(folder, CUnicodeString::FromUtf8(Win::ModuleFileName("Res.Shared.Calvex")));
    if (OxObj::FileSystem::Exists(shared)) {
        // A program that loads the library (the main program's registration
        // run) may have added the module itself: then it stays that
        // program's, and the module end leaves it in place.
        const bool hostsModule = ::GetModuleHandleW(shared.Ptr()) != nullptr;
        const HINSTANCE added = OxObj::AddResourceModule(shared);
        sharedResources = hostsModule ? nullptr : added;
    }
    OxObj::AddResourcePrefix(folder.Ptr(), u"Res.Calvex");
    OxObj::SetApplicationName(MSG_CV_PRODUCT_NAME.UnicodeStr());
    OxObj::SetDebugFlags(0x80);
    SelectInterfaceLanguage();
}

void EndComponentModule() {
    // The base library frees the modules it loaded by name when its last
    // user goes; the next object's start adds the shared module anew.
    if (sharedResources != nullptr) {
        OxObj::RemoveResourceModule(sharedResources);
        sharedResources = nullptr;
    }
    if (IsTraceLogOpen()) {
        CloseTraceLog();
    }
}

} // namespace SharedToolset
