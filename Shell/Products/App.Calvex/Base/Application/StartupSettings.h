// The main program's settings bound to registry values, built before the main
// routine, under the product key.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/Setup.h"
#include "Base/Support/SetupRect.h"

// The product key; every section below is under it.
extern const WCHAR* const ProductRegistryKey;
// The key of the two logging switches, read as it stands.
extern const WCHAR* const ProductDebugKey;

namespace StartupSettings {

using CStringList = OxObj::CArray<OxObj::CUnicodeString>;

extern OxObj::CCacheSetup<int> InterfaceLanguage;
extern OxObj::CCacheSetup<OxObj::CRect> FrameRect;
extern OxObj::CCacheSetup<int> FrameCmdShow;
extern OxObj::CCacheSetup<bool> BatchViewInverse;
extern OxObj::CCacheSetup<bool> ShowOpenImagePreview;
extern OxObj::CCacheSetupArray<CStringList> MRURecognitionLanguages;
extern OxObj::CCacheSetup<OxObj::CUnicodeString> LastRecognitionLanguageID;
extern OxObj::CCacheSetup<bool> FirstRun;
extern OxObj::CCacheSetup<bool> ShowZENTUTips;
extern OxObj::CCacheSetup<OxObj::CUnicodeString> TransformOpenPath;
extern OxObj::CCacheSetup<OxObj::CRect> MergeRect;
extern OxObj::CCacheSetup<OxObj::CRect> CreateRect;
extern OxObj::CCacheSetup<int> CurrentStampTemplate;
extern OxObj::CCacheSetup<int> CurrentBatesTemplate;
extern OxObj::CCacheSetup<bool> EnableBatesStamping;
extern OxObj::CCacheSetup<int> BatesMargins;
extern OxObj::CSetup<int> ApplicationLoadDelay;
extern OxObj::CSetup<int> ApplicationStartUpDelay;
extern OxObj::CCacheSetup<int> AdvertisementDownloadTimeout;
extern OxObj::CCacheSetup<int> SuccessAdvInterval;
extern OxObj::CCacheSetup<int> UnsuccessAdvInterval;
extern OxObj::CSetup<bool> WriteInstallLog;
extern OxObj::CSetup<bool> WriteLog;

// Every setting above, in table order.
const OxObj::CSetupBase* const* GetAll(int& count);
// Forgets every cached value, so the next reads go to the registry (tests).
void InvalidateCaches();

} // namespace StartupSettings
