// The scripts and the scope that lends the host's session names to the
// scripted sessions.
#include <typeinfo>

#include "EngineHost/EngineHost.h"
#include "OxObj/Exception.h"
#include "ScriptedBarcodeSession.h"
#include "ScriptedRecognizerSession.h"
#include "Scripts.h"

namespace EngineHost {

// GenerateCheck's second argument names what is missing, such as "text recogniser", for the %0.
const OxObj::CError ERR_HOST_NO_RECOGNIZER(u"ERR_HOST_NO_RECOGNIZER", 1, u"No %0 is available in this engine host.");

namespace {

const WCHAR* const recognizerName = u"RecognizerSession";
const WCHAR* const barcodeName = u"BarcodeRecognizerSession";

// Not covered by the script lock, so scopes must not be created or ended from several threads at
// once.
bool scopeAlive = false;

template <class T>
OxObj::CPtr<OxObj::IObject> CreateScripted() {
    return OxObj::CPtr<OxObj::IObject>(static_cast<OxObj::IObject*>(new T));
}

// Gives the name to T: the class registered under it (the real session) is
// withdrawn first, as the factory keeps one class per name.
template <class T>
void LendName(const WCHAR* name) {
    // Unregistering goes by type, not by name, so an object is created just to learn the class
    // behind the name. Null means there is nothing to withdraw.
    if (OxObj::CPtr<OxObj::IObject> current = OxObj::DoCreateObject(name); !current.IsNull()) {
        OxObj::UnregisterCreateObjectFunction(typeid(*current));
    }
    OxObj::RegisterCreateObjectFunction(&CreateScripted<T>, typeid(T), name);
}

// The scripted class must leave first, since the factory keeps one class per name; then the host
// registers its own class again.
template <class T>
void ReturnName(const WCHAR* name) {
    OxObj::UnregisterCreateObjectFunction(typeid(T));
    RegisterEngineHostObject(name);
}

} // namespace

// The one instance is built on first use and shared by all sessions and script functions; callers
// take its lock before touching the members.
CScripts& CScripts::Get() {
    static CScripts scripts;
    return scripts;
}

// Count must be above 0. Each right edge is computed like the next left edge, so neighbours leave
// no gap and the last one ends at the rectangle's right: width 10 in 3 parts gives edges 0, 3, 6,
// 10. The product is 64-bit so that wide rectangles with long texts do not overflow.
OxObj::CRect CharacterRect(const OxObj::CRect& rect, int index, int count) {
    const int64_t width = rect.Width();
    return OxObj::CRect(rect.left + static_cast<int>(width * index / count), rect.top,
                        rect.left + static_cast<int>(width * (index + 1) / count), rect.bottom);
}

// An empty list is still a script: blocks are then read as empty and no error is raised.
void SetRecognizerScript(const std::vector<CScriptedLine>& lines) {
    std::lock_guard<std::mutex> guard(CScripts::Get().lock);
    CScripts::Get().lines = lines;
}

// Duplicates collapse in the set. An empty list is still a dictionary, so IsDictionaryWord then
// answers 0 instead of -1.
void SetDictionaryScript(const std::vector<std::u16string>& words) {
    std::lock_guard<std::mutex> guard(CScripts::Get().lock);
    CScripts::Get().dictionary = std::set<std::u16string>(words.begin(), words.end());
}

// The texture counts stay; ClearScripts is what empties them.
void ClearRecognizerScript() {
    std::lock_guard<std::mutex> guard(CScripts::Get().lock);
    CScripts::Get().lines.reset();
}

void SetBarcodeScript(const std::vector<CScriptedBarcode>& readings) {
    std::lock_guard<std::mutex> guard(CScripts::Get().lock);
    CScripts::Get().barcodes = readings;
}

void ClearBarcodeScript() {
    std::lock_guard<std::mutex> guard(CScripts::Get().lock);
    CScripts::Get().barcodes.reset();
}

void SetLetterScript(const std::vector<CLetterVariant>& variants) {
    std::lock_guard<std::mutex> guard(CScripts::Get().lock);
    CScripts::Get().letters = variants;
}

std::vector<int> RecognizedBlockTextureCounts() {
    std::lock_guard<std::mutex> guard(CScripts::Get().lock);
    return CScripts::Get().textureCounts;
}

void ClearScripts() {
    std::lock_guard<std::mutex> guard(CScripts::Get().lock);
    CScripts::Get().textureCounts.clear();
    CScripts::Get().lines.reset();
    CScripts::Get().barcodes.reset();
    CScripts::Get().letters.reset();
    CScripts::Get().dictionary.reset();
}

CScriptedSessionsScope::CScriptedSessionsScope() {
    // Tested before a name is touched, so a refused second scope leaves the first one's
    // registrations and scripts alone.
    if (scopeAlive) {
        OX_INTERNAL_ERROR(); // scopes do not nest
    }
    LendName<CScriptedRecognizerSession>(recognizerName);
    LendName<CScriptedBarcodeSession>(barcodeName);
    scopeAlive = true;
}

// A scripted session still held after this finds no script, and its Recognize or Run raises
// ERR_HOST_NO_RECOGNIZER.
CScriptedSessionsScope::~CScriptedSessionsScope() {
    ReturnName<CScriptedRecognizerSession>(recognizerName);
    ReturnName<CScriptedBarcodeSession>(barcodeName);
    ClearScripts();
    scopeAlive = false;
}

} // namespace EngineHost
