// The objects the main program shares by name, built before the main
// routine: its messages and errors, its settings bound to registry values,
// and the names of its registered messages, clipboard formats and classes.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/Messages.h"
#include "OxObj/Setup.h"
#include "Base/Support/SetupRect.h"
#include "Base/Application/StartupMessageList.h"

// ---- messages and errors ----

#define CALVEX_DECLARE_MESSAGE(name, parameters) extern const OxObj::CMessage name;
#define CALVEX_DECLARE_ERROR(name, parameters) extern const OxObj::CError name;
CALVEX_STARTUP_MESSAGES(CALVEX_DECLARE_MESSAGE, CALVEX_DECLARE_ERROR)
#undef CALVEX_DECLARE_MESSAGE
#undef CALVEX_DECLARE_ERROR

// One row per message object of the program, in declaration order.
struct CStartupMessageRow {
    const OxObj::CMessage* Message;
    bool IsError;
};
const CStartupMessageRow* GetStartupMessages(int& count);

// ---- settings ----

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

// ---- registered names and shared constants ----

extern const WCHAR* const ClipboardFormatFileContents;
extern const WCHAR* const ClipboardFormatFileGroupDescriptor;
extern const WCHAR* const ClipboardFormatFileGroupDescriptorW;
// The numbers of the three clipboard formats, registered once at start-up.
extern const UINT FileContentsFormat;
extern const UINT FileGroupDescriptorFormat;
extern const UINT FileGroupDescriptorWFormat;
// Posted by the news banner's callback when the banner's content changes.
extern const WCHAR* const BannerChangedMessageName;
// Posted by the downloader to its owner: 1 finished, 0 failed.
extern const WCHAR* const DownloadFinishedMessageName;
extern const WCHAR* const TaskProcessorClassName;
extern const WCHAR* const EngineClassName;
// The automatic-language entry of the recognition-language lists.
extern const WCHAR* const AutomaticLanguageId;
extern const WCHAR* const LanguageListSeparator;
extern const WCHAR* const SystemVersionFormat;
extern const WCHAR* const MapiLibraryName;
