// The module entry of LA.so and its start-up registrations: the creatable
// names "DocumentAnalyzer" and "ImagePreprocessingData", the error objects and
// language ids, and the check of the base library's version.
#include "Manager/DocumentAnalyzerImpl.h"
#include "Src/Images/ImagePreprocessingData.h"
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

// In the load order: the settings, the analyzer's name, the error objects and
// language ids, the preprocessing data's name, the version check.
const CSettingsStartup settingsStartup;
const OxObj::CRegisterCreateObject<CDocumentAnalyzerImpl> documentAnalyzerRegistration(u"DocumentAnalyzer");
const CStartupObjects startupObjects;
const OxObj::CRegisterCreateObject<CImagePreprocessingData> preprocessingDataRegistration(u"ImagePreprocessingData");
const COxbelObjectsVersionCheck versionCheck;

} // namespace
