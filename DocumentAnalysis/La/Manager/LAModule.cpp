// The module entry of LA.so and its start-up registrations: the creatable
// names "DocumentAnalyzer" and "ImagePreprocessingData", the error objects and
// language ids, the separator stages of the object extraction, and the check of
// the base library's version.
#include "Manager/DocumentAnalyzerImpl.h"
#include "Src/Images/ImagePreprocessingData.h"
#include "Src/Separators/SeparatorStages.h"
#include "Src/Session/LASettings.h"
#include "Src/Objects/ImageObjectClassifier.h"
#include "Src/Session/LAStartup.h"
#include "OxObj/Module.h"
#include "Src/Session/OxbelObjectsVersionCheck.h"

OXOBJ_MODULE(nullptr, nullptr)

namespace {

struct CStartupObjects {
    CStartupObjects() {
        BuildLAStartupObjects();
        RegisterGeneralImageObjectClassifiers();
    }
};

struct CSettingsStartup {
    CSettingsStartup() { BuildLASettings(); }
};

struct CSeparatorStagesStartup {
    CSeparatorStagesStartup() { ConnectSeparatorStages(); }
};

// In the load order: the settings, the analyzer's name, the error objects and
// language ids, the preprocessing data's name, the separator stages, the version check.
const CSettingsStartup settingsStartup;
const OxObj::CRegisterCreateObject<CDocumentAnalyzerImpl> documentAnalyzerRegistration(u"DocumentAnalyzer");
const CStartupObjects startupObjects;
const OxObj::CRegisterCreateObject<CImagePreprocessingData> preprocessingDataRegistration(u"ImagePreprocessingData");
const CSeparatorStagesStartup separatorStagesStartup;
const COxbelObjectsVersionCheck versionCheck;

} // namespace
