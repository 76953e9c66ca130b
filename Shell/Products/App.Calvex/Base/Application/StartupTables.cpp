// The main program's shared objects by name.
#include "Base/Application/RegisteredNames.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/StartupSettings.h"

#include "Tesk/Clipboard.h"

using OxObj::CRect;
using OxObj::CUnicodeString;

// Defines the program's shared constants: messages and errors, settings bound to the registry, and
// names registered with Windows. One message list is expanded twice, first into objects and then
// into a table of pointers to them, so the two agree. Objects in this file are built from top to
// bottom before the main routine, which matters where one uses another. The settings appear again
// in two hand-kept lists, one for walking through them all and one for dropping cached values.
#define CALVEX_DEFINE_MESSAGE(name, parameters) const OxObj::CMessage name(u## #name, parameters);
// The name serves as both identifier and text: ERR_CV_BAD_SOURCE_FILE becomes an object whose name
// string is u"ERR_CV_BAD_SOURCE_FILE". Renaming a row therefore changes the text as well.
#define CALVEX_DEFINE_ERROR(name, parameters) const OxObj::CError name(u## #name, parameters);
CALVEX_STARTUP_MESSAGES(CALVEX_DEFINE_MESSAGE, CALVEX_DEFINE_ERROR)
#undef CALVEX_DEFINE_MESSAGE
#undef CALVEX_DEFINE_ERROR

const CStartupMessageRow* GetStartupMessages(int& count) {
#define CALVEX_MESSAGE_ROW(name, parameters) {&name, false},
// An error is a different type from a message, so its row points to the message inside it and the
// flag keeps the difference.
#define CALVEX_ERROR_ROW(name, parameters) {&name.GetMessageW(), true},
    // Static, because callers receive a pointer to the rows; the table must outlive the call.
    static const CStartupMessageRow rows[] = {CALVEX_STARTUP_MESSAGES(CALVEX_MESSAGE_ROW, CALVEX_ERROR_ROW)};
#undef CALVEX_MESSAGE_ROW
#undef CALVEX_ERROR_ROW
    count = static_cast<int>(sizeof(rows) / sizeof(rows[0]));
    return rows;
}

const WCHAR* const ProductRegistryKey = u"Software\\Zentu\\PDFCalvex\\3.00";
// Written out in full because the logging settings use it as an absolute key. It repeats the
// product key, so a change to one must be made in both.
const WCHAR* const ProductDebugKey = u"Software\\Zentu\\PDFCalvex\\3.00\\Debug";

namespace StartupSettings {

namespace {
// Must stay above WriteInstallLog and WriteLog, which receive it while they are being built.
const CUnicodeString productDebugKey(ProductDebugKey);
}

using namespace OxObj;

// Each definition gives section, value name, default and scope. Section and value names are the
// stored form: renaming one makes existing users fall back to the default. This setting has a
// section of its own, apart from the main window's "Transform".
CCacheSetup<int> InterfaceLanguage(u"Oxbel Objects", u"InterfaceLanguage", -1, ST_User);
CCacheSetup<CRect> FrameRect(u"Transform", u"FrameRect", CRect(0, 0, 0, 0), ST_User);
CCacheSetup<int> FrameCmdShow(u"Transform", u"FrameCmdShow", 3, ST_User);
CCacheSetup<bool> BatchViewInverse(u"Transform", u"BatchViewInverse", true, ST_User);
CCacheSetup<bool> ShowOpenImagePreview(u"Transform", u"ShowOpenImagePreview", true, ST_User);
// A list setting uses the array form of the cached type, with an empty list as its default.
CCacheSetupArray<CStringList> MRURecognitionLanguages(u"Transform", u"MRURecognitionLanguages", CStringList(), ST_User);
CCacheSetup<CUnicodeString> LastRecognitionLanguageID(u"Transform", u"LastRecognitionLanguageID", CUnicodeString(),
                                                      ST_User);
CCacheSetup<bool> FirstRun(u"Transform", u"FirstRun", true, ST_User);
CCacheSetup<bool> ShowZENTUTips(u"Transform", u"ShowZENTUTips", true, ST_User);
CCacheSetup<CUnicodeString> TransformOpenPath(u"Transform", u"TransformOpenPath", CUnicodeString(), ST_User);
CCacheSetup<CRect> MergeRect(u"Print", u"MergeRect", CRect(0, 0, 0, 0), ST_User);
CCacheSetup<CRect> CreateRect(u"Print", u"CreateRect", CRect(0, 0, 0, 0), ST_User);
CCacheSetup<int> CurrentStampTemplate(u"Stamps", u"CurrentStampTemplate", -1, ST_User);
CCacheSetup<int> CurrentBatesTemplate(u"Bates", u"CurrentBatesTemplate", -1, ST_User);
CCacheSetup<bool> EnableBatesStamping(u"Bates", u"EnableBatesStamping", false, ST_User);
CCacheSetup<int> BatesMargins(u"Bates", u"BatesMargins", 3, ST_User);
// This delay and the next are plain CSetup objects, not cached ones, so InvalidateCaches has
// nothing to drop for them.
CSetup<int> ApplicationLoadDelay(u"Settings", u"ApplicationLoadDelay", 3000, ST_User);
CSetup<int> ApplicationStartUpDelay(u"Settings", u"ApplicationStartUpDelay", 10, ST_User);
// Here "Debug" is a section under the product key, in contrast to the two logging switches below,
// which pass a full key.
CCacheSetup<int> AdvertisementDownloadTimeout(u"Debug", u"AdvertisementDownloadTimeout", 1, ST_User);
CCacheSetup<int> SuccessAdvInterval(u"Debug", u"SuccessAdvInterval", 0, ST_User);
CCacheSetup<int> UnsuccessAdvInterval(u"Debug", u"UnsuccessAdvInterval", 0, ST_User);
// The install log switch is read from the machine part and the general log switch from the user
// part, so setting one does not affect the other.
CSetup<bool> WriteInstallLog(productDebugKey, u"WriteInstallLog", false, ST_MachineAbsolute);
CSetup<bool> WriteLog(productDebugKey, u"WriteLog", false, ST_UserAbsolute);

// Gives callers one view of settings with different value types through their common base. The
// order follows the definitions above, and a new setting must be added by hand or it will be
// missing from the walk.
const CSetupBase* const* GetAll(int& count) {
    static const CSetupBase* const all[] = {&InterfaceLanguage,
                                            &FrameRect,
                                            &FrameCmdShow,
                                            &BatchViewInverse,
                                            &ShowOpenImagePreview,
                                            &MRURecognitionLanguages,
                                            &LastRecognitionLanguageID,
                                            &FirstRun,
                                            &ShowZENTUTips,
                                            &TransformOpenPath,
                                            &MergeRect,
                                            &CreateRect,
                                            &CurrentStampTemplate,
                                            &CurrentBatesTemplate,
                                            &EnableBatesStamping,
                                            &BatesMargins,
                                            &ApplicationLoadDelay,
                                            &ApplicationStartUpDelay,
                                            &AdvertisementDownloadTimeout,
                                            &SuccessAdvInterval,
                                            &UnsuccessAdvInterval,
                                            &WriteInstallLog,
                                            &WriteLog};
    // Derived from the array, so the count follows when an entry is added.
    count = static_cast<int>(sizeof(all) / sizeof(all[0]));
    return all;
}

// Covers the cached settings only, which are the entries of GetAll without the two delays and the
// two logging switches. A new cached setting belongs here too, or a read after this call could
// still return its old value.
void InvalidateCaches() {
    InterfaceLanguage.Invalidate();
    FrameRect.Invalidate();
    FrameCmdShow.Invalidate();
    BatchViewInverse.Invalidate();
    ShowOpenImagePreview.Invalidate();
    MRURecognitionLanguages.Invalidate();
    LastRecognitionLanguageID.Invalidate();
    FirstRun.Invalidate();
    ShowZENTUTips.Invalidate();
    TransformOpenPath.Invalidate();
    MergeRect.Invalidate();
    CreateRect.Invalidate();
    CurrentStampTemplate.Invalidate();
    CurrentBatesTemplate.Invalidate();
    EnableBatesStamping.Invalidate();
    BatesMargins.Invalidate();
    AdvertisementDownloadTimeout.Invalidate();
    SuccessAdvInterval.Invalidate();
    UnsuccessAdvInterval.Invalidate();
}

} // namespace StartupSettings

// These three texts are the Windows shell's own names for file transfer formats. They must stay as
// they are, or data exchanged with other programs would no longer match.
const WCHAR* const ClipboardFormatFileContents = u"FileContents";
const WCHAR* const ClipboardFormatFileGroupDescriptor = u"FileGroupDescriptor";
const WCHAR* const ClipboardFormatFileGroupDescriptorW = u"FileGroupDescriptorW";
// Windows returns the same number for the same name in every program of the session, and 0 on
// failure. The names above are plain constants and so are ready when these calls run.
const UINT FileContentsFormat = RegisterClipboardFormatW(ClipboardFormatFileContents);
const UINT FileGroupDescriptorFormat = RegisterClipboardFormatW(ClipboardFormatFileGroupDescriptor);
const UINT FileGroupDescriptorWFormat = RegisterClipboardFormatW(ClipboardFormatFileGroupDescriptorW);
// Other source files register this name while their own statics are being built. That works in
// whatever order the files start, because a pointer to a literal needs no start-up code.
const WCHAR* const BannerChangedMessageName = u"{1f55fa85-32ee-4bec-9f4c-92ba3b4f6a96}";
const WCHAR* const DownloadFinishedMessageName = u"{E04426EE-41DE-49ce-BF56-B30F17949E35}";
const WCHAR* const TaskProcessorClassName = u"TaskProcessorClass";
const WCHAR* const EngineClassName = u"EngineClass";
const WCHAR* const AutomaticLanguageId = u"{0DFF7B99-FF45-4485-98D5-9467602989FB}";
const WCHAR* const LanguageListSeparator = u";";
// Two numbers fill the places: 6 and 1 give "Win6.1".
const WCHAR* const SystemVersionFormat = u"Win%0.%1";
const WCHAR* const MapiLibraryName = u"MAPI32.DLL";
