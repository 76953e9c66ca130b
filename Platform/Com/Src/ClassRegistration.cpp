/*
 * Translates between ProgIDs and class identifiers through the HKEY_CLASSES_ROOT registry tree.
 * CLSIDFromProgID reads the name's CLSID subkey and follows CurVer links while that is missing.
 * ProgIDFromCLSID reads the name under the class's own key and returns it in task memory that the
 * caller frees.
 */
#include "Com/Registration.h"

#include <cstring>

#include "Com/Runtime.h"
#include "Win/Registry.h"

namespace {

// A version-independent ProgID may lead to its current version, which has the
// CLSID; more steps than this mean a loop.
constexpr int MaxCurVerSteps = 4;

} // namespace

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (progId == nullptr || clsid == nullptr) {
        return E_INVALIDARG;
    }
    std::u16string name = progId;
    // A leading brace marks the text form of an identifier, which needs no registry lookup.
    if (!name.empty() && name[0] == u'{') {
        return CLSIDFromString(progId, clsid);
    }
    if (name.empty() || name.find(u'\\') != std::u16string::npos) {
        return CO_E_CLASSSTRING;
    }
    // Looks up at most five names: the given one and four reached through CurVer.
    for (int step = 0; step <= MaxCurVerSteps; ++step) {
        std::u16string text;
        if (Win::RegGetString(HKEY_CLASSES_ROOT, name + u"\\CLSID", u"", text)) {
            // The first CLSID value found decides; if it cannot be parsed, CurVer is not tried.
            return Com::GuidFromString(text, *clsid) ? S_OK : CO_E_CLASSSTRING;
        }
        std::u16string current;
        if (!Win::RegGetString(HKEY_CLASSES_ROOT, name + u"\\CurVer", u"", current) || current.empty() ||
            current == name || current.find(u'\\') != std::u16string::npos) {
            break;
        }
        name = current;
    }
    return CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
    if (progId == nullptr) {
        return E_INVALIDARG;
    }
    *progId = nullptr;
    std::u16string text;
    if (!Win::RegGetString(HKEY_CLASSES_ROOT, u"CLSID\\" + Com::GuidToString(clsid) + u"\\ProgID", u"", text) ||
        text.empty()) {
        return REGDB_E_CLASSNOTREG;
    }
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (copy == nullptr) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(OLECHAR));
    *progId = copy;
    return S_OK;
}
