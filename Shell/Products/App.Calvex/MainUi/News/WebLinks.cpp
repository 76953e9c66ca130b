#include "MainUi/News/WebLinks.h"

#include "Base/Support/EnvironmentTexts.h"
#include "OxObj/Exception.h"
#include "OxObj/ResourceInfo.h"
#include "OxObj/Setup.h"
#include "SharedToolset/UrlText.h"
#include "Win/Errors.h"
#include "Win/Types.h"

namespace {

// The two outside endpoints of the maker, as settings of the product.
OxObj::CSetup<OxObj::CUnicodeString> webPagesBase(u"Links", u"WebPagesAddress",
                                                  OxObj::CUnicodeString(u"https://www.zentu.com/redirect"),
                                                  OxObj::ST_Machine);
OxObj::CSetup<OxObj::CUnicodeString>
        newsServiceAddress(u"Links", u"NewsAddress", OxObj::CUnicodeString(u"https://news.zentu.com/calvex/news.xml"),
                           OxObj::ST_Machine);

const WCHAR* const productValue = u"PDFCalvex";

OxObj::CUnicodeString Pair(const WCHAR* key, const OxObj::CUnicodeString& value, bool escaped) {
    return OxObj::CUnicodeString(key) + u"=" + (escaped ? EscapeUrlText(value) : value);
}

OxObj::CUnicodeString AddStandardFields(const OxObj::CUnicodeString& base) {
    OxObj::CUnicodeString address = AddQueryField(base, Pair(u"Product", productValue, false));
    address = AddQueryField(address, Pair(u"Version", GetProgramVersion(), true));
    // Before an interface language is chosen (the program's first moments) no language is sent.
    const int interfaceLanguage = OxObj::GetCurrentLanguageCode();
    const WORD language = interfaceLanguage >= 0 ? OxObj::GetSystemLanguageIdFromInterfaceCode(interfaceLanguage) : 0;
    address = AddQueryField(address, Pair(u"Language", OxObj::CUnicodeString::Format(u"%d", int(language)), true));
    address = AddQueryField(address, Pair(u"Region", GetUserCountryCode(), true));
    return AddQueryField(address, Pair(u"Platform", GetSystemVersionText(), true));
}

bool IsHostCharacter(WCHAR c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

// The characters an address may not carry outside percent escapes.
bool IsForbidden(WCHAR c) {
    return c <= 0x20 || c == 0x7F || c == u'"' || c == u'<' || c == u'>' || c == u'\\' || c == u'`' || c == u'{' ||
           c == u'}' || c == u'|' || c == u'^';
}

} // namespace

OxObj::CUnicodeString GetLinkTargetName(int kind) {
    switch (kind) {
    case ILK_Feedback:
        return u"Feedback";
    case ILK_Home:
        return u"ZentuHome";
    case ILK_Support:
        return u"Support";
    default:
        OX_INTERNAL_ERROR();
        return {};
    }
}

const OxObj::CUnicodeString& GetProgramVersion() {
    static const OxObj::CUnicodeString version(u"9.0.102.46");
    return version;
}

OxObj::CUnicodeString AddQueryField(const OxObj::CUnicodeString& address, const OxObj::CUnicodeString& pair) {
    if (pair.IsEmpty()) {
        return address;
    }
    if (address.IsEmpty()) {
        return pair;
    }
    const int question = address.ReverseFind(u'?');
    if (question < 0) {
        return address + u"?" + pair;
    }
    if (question == address.GetLength() - 1) {
        return address + pair;
    }
    return JoinQuery(address, pair);
}

OxObj::CUnicodeString BuildLinkQuery(const OxObj::CUnicodeString& base, const OxObj::CUnicodeString& target) {
    OxObj::CUnicodeString address = AddStandardFields(base);
    if (!target.IsEmpty()) {
        address = AddQueryField(address, Pair(u"Target", target, true));
    }
    return address;
}

OxObj::CUnicodeString BuildInternetLink(int kind) {
    return BuildLinkQuery(webPagesBase.Get(), GetLinkTargetName(kind));
}

OxObj::CUnicodeString BuildNewsAddress(int lastMessageId, int lastDeletedId) {
    OxObj::CUnicodeString address = AddStandardFields(newsServiceAddress.Get());
    address = AddQueryField(address, Pair(u"LastId", OxObj::CUnicodeString::Format(u"%d", lastMessageId), false));
    return AddQueryField(address, Pair(u"LastDeleteId", OxObj::CUnicodeString::Format(u"%d", lastDeletedId), false));
}

bool IsWebAddress(const OxObj::CUnicodeString& address) {
    const std::u16string_view text = address.View();
    size_t start = 0;
    const OxObj::CUnicodeString lower = [&] {
        OxObj::CUnicodeString copy = address;
        copy.MakeLower();
        return copy;
    }();
    if (lower.View().substr(0, 7) == u"http://") {
        start = 7;
    } else if (lower.View().substr(0, 8) == u"https://") {
        start = 8;
    } else {
        return false;
    }
    for (WCHAR c : text) {
        if (IsForbidden(c)) {
            return false;
        }
    }
    const size_t end = text.find_first_of(u"/?#", start);
    const std::u16string_view authority = text.substr(start, end == std::u16string_view::npos ? end : end - start);
    // No user part: "https://trusted.example@other.example/" names the second host.
    if (authority.empty() || authority.find(u'@') != std::u16string_view::npos) {
        return false;
    }
    std::u16string_view host = authority;
    const size_t colon = authority.rfind(u':');
    if (colon != std::u16string_view::npos) {
        const std::u16string_view port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5) {
            return false;
        }
        for (WCHAR c : port) {
            if (c < u'0' || c > u'9') {
                return false;
            }
        }
        host = authority.substr(0, colon);
    }
    if (host.empty() || host.front() == u'.' || host.front() == u'-') {
        return false;
    }
    for (WCHAR c : host) {
        if (!IsHostCharacter(c)) {
            return false;
        }
    }
    return true;
}

void OpenWebAddress(const OxObj::CUnicodeString& address) {
    if (address.IsEmpty()) {
        OX_INTERNAL_ERROR();
        return;
    }
    if (!IsWebAddress(address)) {
        OxObj::GenerateCheckLastError(ERROR_NO_ASSOCIATION);
        return;
    }
    ShellOpen(address);
}

void OpenInternetLink(int kind) { OpenWebAddress(BuildInternetLink(kind)); }
