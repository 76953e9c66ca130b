// The module entry of LA.so and its start-up registrations: the creatable
// names "DocumentAnalyzer" and "ImagePreprocessingData", the error objects and
// language ids, and the check of the base library's version.
#include "DocumentAnalyzerImpl.h"
#include "ImagePreprocessingData.h"
#include "LASettings.h"
#include "LAStartup.h"
#include "OxObj/Module.h"

OXOBJ_MODULE(nullptr, nullptr)

namespace {

// The version of the base library this module is built for.
constexpr int requiredOxbelObjectsVersion = 904;

// Refuses the load under another base library: inside the static part the
// internal error sets the error flag, and the module entry then fails.
struct CVersionCheck {
	CVersionCheck()
	{
		if (OxObj::GetOxbelObjectsVersion() != requiredOxbelObjectsVersion)
			OX_INTERNAL_ERROR_AT("OxbelObjStatic", 117);
	}
};

struct CStartupObjects {
	CStartupObjects() { BuildLAStartupObjects(); }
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
const CVersionCheck versionCheck;

} // namespace
