// Services of the main program's environment.
#include "Base/Support/EnvironmentTexts.h"

#include <string>

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "SharedToolset/FileSystemTools.h"
#include "Base/Application/RegisteredNames.h"
#include "Win/Country.h"
#include "Win/Errors.h"

namespace {

// Reads the last error when called, so callers use it straight after the failed call, before
// another system call can change it. The caller passes its own line, so the report points to the
// failure and not to this helper.
void InternalLastError(int line) {
    OxObj::GenerateInternalError(OxObj::IET_AssertLastError, u"", u"", __FILE__, line, GetLastError());
}

// A text of a system call that is asked for its length first, then for the
// text; false when either call fails.
template <class TCall>
bool ReadSystemText(TCall call, OxObj::CUnicodeString& text) {
    // Both system calls used here count the closing zero, so "DE" needs a length of 3. The buffer
    // holds that zero too, and c_str() below ends the text at it. The text is assigned only on
    // success and otherwise stays as the caller gave it.
    const int length = call(nullptr, 0);
    if (length <= 0) {
        return false;
    }
    std::u16string buffer(static_cast<size_t>(length), u'\0');
    if (call(buffer.data(), length) == 0) {
        return false;
    }
    text = OxObj::CUnicodeString(buffer.c_str());
    return true;
}

} // namespace

OxObj::CUnicodeString GetUserCountryCode() {
    OxObj::CUnicodeString country;
    const GEOID nation = GetUserGeoID(GEOCLASS_NATION);
    // The locale is asked only when no nation is set. A nation whose code cannot be read does not
    // fall back to it: the error is reported and the country stays empty.
    if (nation != GEOID_NOT_AVAILABLE) {
        auto iso2 = [nation](LPWSTR data, int size) { return GetGeoInfoW(nation, GEO_ISO2, data, size, 0); };
        if (!ReadSystemText(iso2, country)) {
            InternalLastError(__LINE__);
        }
        return country;
    }
    auto abbreviation = [](LPWSTR data, int size) {
        return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVCTRYNAME, data, size);
    };
    if (!ReadSystemText(abbreviation, country)) {
        InternalLastError(__LINE__);
    }
    return country;
}

OxObj::CUnicodeString GetSystemVersionText() {
    OSVERSIONINFOEXW version;
    if (!GetOSVersion(version)) {
        InternalLastError(__LINE__);
        return OxObj::CUnicodeString();
    }
    // Version 10.0 is put into the format as the texts "10" and "0".
    return OxObj::CUnicodeString::SubstParam(
            SystemVersionFormat, OxObj::CUnicodeString::Format(u"%u", static_cast<unsigned>(version.dwMajorVersion)),
            OxObj::CUnicodeString::Format(u"%u", static_cast<unsigned>(version.dwMinorVersion)));
}

// Tries a real temporary file. NormalizePath changes its argument, hence the copy of the folder. A
// probe that cannot be deleted also answers false when that raises one of the caught exceptions.
bool IsFolderWritable(const OxObj::CUnicodeString& folder) {
    try {
        OxObj::CUnicodeString path = folder;
        OxObj::FileSystem::NormalizePath(path);
        OxObj::CUnicodeString probe = OxObj::TempFile::NewInDir(path, OxObj::CUnicodeString());
        OxObj::TempFile::Delete(probe);
        return true;
    } catch (OxObj::CCheckException* exception) {
        exception->Delete();
        return false;
    } catch (OxObj::CFileException* exception) {
        // A folder that cannot take a file answers false, whatever the system's reason.
        exception->Delete();
        return false;
    }
}
