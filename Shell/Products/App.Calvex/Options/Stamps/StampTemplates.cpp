#include "Options/Stamps/StampTemplates.h"

#include "OxObj/Exception.h"
#include "OxObj/ResourceInfo.h"
#include "OxObj/Setup.h"
#include "Base/Application/StartupMessages.h"
#include "Win/Locale.h"
#include "Win/RegistryWriteBatch.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <locale>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using OxObj::CUnicodeString;

const WCHAR* const StampsSection = u"Stamps";
const WCHAR* const BatesSection = u"Bates";
const WCHAR* const BatesNumbersSection = u"Bates Numbers";

namespace {

// A Bates task whose numbers would not fit the counter: the profile's next
// number must be set lower before its documents can be numbered.
const OxObj::CError ERR_CV_BATES_COUNTER_FULL(u"ERR_CV_BATES_COUNTER_FULL", 0,
                                              u"The Bates numbers of this document would run past the largest number "
                                              u"the counter can hold (9223372036854775807). Set a smaller start "
                                              u"number in the Bates stamping profile.");

// A stored counter below 0 (a settings file edited by hand, or a counter an
// earlier version wrapped): no Bates number is below 0.
const OxObj::CError ERR_CV_BATES_COUNTER_NEGATIVE(u"ERR_CV_BATES_COUNTER_NEGATIVE", 2,
                                                  u"The Bates stamping profile '%0' holds the next number %1, below 0. "
                                                  u"Set a new start number in the Bates stamping profile.");

const WCHAR* const PositionNames[] = {u"BP_TopLeft",     u"BP_TopCenter",  u"BP_TopRight",     u"BP_CenterLeft",
                                      u"BP_CenterRight", u"BP_BottomLeft", u"BP_BottomCenter", u"BP_BottomRight"};
constexpr int PositionCount = 8;

// The stored text of a 64-bit number; anything but a decimal number reads
// as the default.
int64_t ReadInt64(const CUnicodeString& section, const CUnicodeString& key, int64_t defaultValue) {
    const std::string text = OxObj::CSetup<CUnicodeString>(section, key, CUnicodeString(u"")).Get().ToUtf8();
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (!text.empty() && error == std::errc::result_out_of_range && at == end) {
        // A decimal number past the 64-bit range reads as the end it passed,
        // so that the counter's range checks refuse it rather than start the
        // count again at the default.
        return text[0] == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    if (text.empty() || error != std::errc() || at != end) {
        return defaultValue;
    }
    return value;
}

void WriteInt64(const CUnicodeString& section, const CUnicodeString& key, int64_t value) {
    OxObj::CSetup<CUnicodeString>(section, key, CUnicodeString(u""))
            .Set(CUnicodeString::FromUtf8(std::to_string(value)));
}

CUnicodeString CounterKey(const CUnicodeString& identificator) { return u"_" + identificator; }

// The counters of all programs of the user are taken under one file lock, so
// that two runs that end together never read the same number.
std::string CounterLockPath() {
    const char* folder = std::getenv("CALVEX_REGISTRY_DIR");
    if (folder && *folder) {
        return std::string(folder) + "/bates-numbers.lock";
    }
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.config";
    }
    base += "/Zentu";
    ::mkdir(base.c_str(), 0700);
    return base + "/bates-numbers.lock";
}

class CCounterLock {
public:
    CCounterLock() {
        fd = ::open(CounterLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            OxObj::GenerateCheck(OxObj::ERR_CANT_WRITE_TO_REGISTRY);
        }
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd);
                OxObj::GenerateCheck(OxObj::ERR_CANT_WRITE_TO_REGISTRY);
            }
        }
    }
    ~CCounterLock() {
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
    CCounterLock(const CCounterLock&) = delete;
    CCounterLock& operator=(const CCounterLock&) = delete;

private:
    int fd = -1;
};

int64_t Power10(int exponent) {
    int64_t value = 1;
    for (int i = 0; i < exponent; i++) {
        value *= 10;
    }
    return value;
}

// One pass over the text, each field found after the one before: a text of
// many fields costs time in its length, not in its length times its fields.
CUnicodeString ReplaceAllFields(const CUnicodeString& text, const CUnicodeString& name, const CUnicodeString& value) {
    std::u16string result;
    const std::u16string_view all(text.Ptr(), static_cast<size_t>(text.GetLength()));
    const std::u16string_view replacement(value.Ptr(), static_cast<size_t>(value.GetLength()));
    int from = 0;
    int start = 0;
    CUnicodeString format;
    CUnicodeString locale;
    while (int length = FindStampFieldFrom(text, name, from, start, format, locale)) {
        result.append(all.substr(from, start - from));
        result.append(replacement);
        from = start + (length < 0 ? -length : length);
    }
    if (from == 0) {
        return text;
    }
    result.append(all.substr(from));
    return CUnicodeString(result.data(), static_cast<int>(result.size()));
}

// The conversions the stamp fields offer: the calendar and clock fields of
// the standard formatter, each optionally with "#" (no leading zeros, the
// long date for "x").
bool IsOfferedConversion(char c) {
    static const std::string offered = "aAbBcdHIjmMpSUwWxXyYzZ%";
    return offered.find(c) != std::string::npos;
}

// The locale of the interface language ("de_DE" while the program speaks
// German); empty before a language is chosen or for one without a locale.
std::string InterfaceLocaleName() {
    const int language = OxObj::GetCurrentLanguageCode();
    if (language < 0 || language > 69) {
        return std::string();
    }
    const WORD id = OxObj::GetSystemLanguageIdFromInterfaceCode(language);
    return id == 0 ? std::string() : Win::LocaleNameFromLanguageId(id);
}

// Whether the text has the shape of a system locale's name: a language,
// then optionally "_" and a territory, "." and a character set, "@" and a
// modifier ("de_DE.UTF-8@euro", "C"). Another text from a template is no
// system locale and is passed over without a look-up.
bool IsLocaleNameShape(const std::string& name) {
    const auto letters = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto word = [&](char c) { return letters(c) || (c >= '0' && c <= '9') || c == '-' || c == '_'; };
    if (name.empty() || name.size() > 64 || !letters(name[0])) {
        return false;
    }
    char part = 0; // the separator of the part being read: 0 the language
    for (const char c : name) {
        if (c == '_' && part == 0) {
            part = '_';
        } else if (c == '.' && (part == 0 || part == '_')) {
            part = '.';
        } else if (c == '@' && part != '@') {
            part = '@';
        } else if (part == 0 || part == '_' ? !letters(c) : !word(c)) {
            return false;
        }
    }
    return true;
}

// The system's locale of that name, when it has one (the empty name: the
// user's environment's). Loading a locale reads its files (a few hundred
// microseconds), and every stamp of every page asks for one: the answers are
// kept, for a handful of names, by name.
std::optional<std::locale> SystemLocale(const std::string& name) {
    if (!name.empty() && !IsLocaleNameShape(name)) {
        return std::nullopt;
    }
    static std::mutex lock;
    static std::map<std::string, std::optional<std::locale>> known;
    const std::size_t namesKept = 64;
    std::lock_guard<std::mutex> guard(lock);
    const auto found = known.find(name);
    if (found != known.end()) {
        return found->second;
    }
    std::optional<std::locale> locale;
    try {
        locale = std::locale(name);
    } catch (const std::runtime_error&) {
    }
    if (known.size() >= namesKept) {
        known.clear();
    }
    known.emplace(name, locale);
    return locale;
}

// The named locale; without a name (or one the system lacks) the interface
// language's, then the user's environment's.
std::locale LocaleNamed(const std::string& name) {
    for (const std::string& base : {name, InterfaceLocaleName()}) {
        if (base.empty()) {
            continue;
        }
        // The UTF-8 form first: the text is kept as UTF-8, and a plain
        // "fr_FR" of the system may spell its month names in Latin-1.
        const size_t at = base.find('@');
        const std::string modifier = at == std::string::npos ? std::string() : base.substr(at);
        const std::string place = base.substr(0, std::min(at, base.find('.')));
        for (const std::string& candidate : {place + ".UTF-8" + modifier, place + ".utf8" + modifier, base}) {
            if (std::optional<std::locale> locale = SystemLocale(candidate)) {
                return *locale;
            }
        }
    }
    return SystemLocale(std::string()).value_or(std::locale::classic());
}

std::string PutTime(const std::locale& locale, const struct tm& time, const char* pattern) {
    std::ostringstream out;
    out.imbue(locale);
    const std::string text(pattern);
    std::use_facet<std::time_put<char>>(locale).put(out, out, ' ', &time, text.data(), text.data() + text.size());
    return out.str();
}

std::string WithoutLeadingZero(std::string text) {
    if (text.size() > 1 && text[0] == '0') {
        text.erase(0, 1);
    }
    return text;
}

// "BatesMargins": the page margin of Bates stamps in tenths of an inch.
int BatesMarginsSetting() { return OxObj::CSetup<int>(BatesSection, u"BatesMargins", 3).Get(); }

} // namespace

int GetMaxBatesDigits() { return std::numeric_limits<int64_t>::digits10 + 1 - 1; }

int64_t GetMaxBatesNumber() {
    static const int64_t largest = Power10(GetMaxBatesDigits()) - 1;
    return largest;
}

CUnicodeString NormalizeTemplateName(const CUnicodeString& typed) {
    CUnicodeString name = typed;
    name.Trim();
    return name;
}

// ---------------------------------------------------------------- stamps

CStampTemplate::CStampTemplate(const CUnicodeString& name_)
    : name(name_), text(MSG_CV_STAMP_DBLCLK.UnicodeStr()), color(0x00907001), fontName(u"Times New Roman"), size(16),
      attributes(SA_Border) {}

void CStampTemplate::Load(const CUnicodeString& section) {
    text = OxObj::CSetup<CUnicodeString>(section, name + u"_Text", CUnicodeString(u" ")).Get();
    fontName = OxObj::CSetup<CUnicodeString>(section, name + u"_Font", CUnicodeString(u"Times New Roman")).Get();
    size = OxObj::CSetup<int>(section, name + u"_Size", 8).Get();
    attributes = static_cast<DWORD>(OxObj::CSetup<int>(section, name + u"_Attr", 0).Get());
    color = OxObj::CSetupColor(section, name + u"_Color", 0).Get();
}

void CStampTemplate::Store(const CUnicodeString& section) const {
    OxObj::CSetup<CUnicodeString>(section, name + u"_Text", CUnicodeString(u" ")).Set(text);
    OxObj::CSetup<CUnicodeString>(section, name + u"_Font", CUnicodeString(u"Times New Roman")).Set(fontName);
    OxObj::CSetup<int>(section, name + u"_Size", 8).Set(size);
    OxObj::CSetup<int>(section, name + u"_Attr", 0).Set(static_cast<int>(attributes));
    OxObj::CSetupColor(section, name + u"_Color", 0).Set(color);
}

void CStampTemplate::ApplyStyleTo(CStampBlock& block) const {
    block.Rects.Empty();
    block.Rects.Add(CStampRect());
    block.Text = text;
    block.Color = color;
    block.FontName = fontName;
    block.Size = size;
    block.Attributes = attributes;
}

void CStampTemplate::ApplyTo(CStampBlock& block) const {
    ApplyStyleTo(block);
    block.Text = ExpandDateFields(block.Text, true);
}

void CStampTemplate::CopyFrom(const ITextTemplate& other) {
    name = other.GetName();
    text = other.GetText();
    color = other.GetColor();
    fontName = other.GetFontName();
    size = other.GetSize();
    attributes = other.GetAttributes();
}

// ---------------------------------------------------------------- Bates

CBatesTemplate::CBatesTemplate(const CUnicodeString& name_) : CStampTemplate(name_) {
    CStampTemplate::SetText(MSG_CV_BATES_SAMPLE.UnicodeStr());
}

void CBatesTemplate::Load(const CUnicodeString& section) {
    CStampTemplate::Load(section);
    const CUnicodeString& name = GetName();
    const CUnicodeString positionName =
            OxObj::CSetup<CUnicodeString>(section, name + u"_Position", CUnicodeString(u"BP_TopCenter")).Get();
    position = BP_TopCenter;
    for (int i = 0; i < PositionCount; i++) {
        if (positionName == PositionNames[i]) {
            position = i;
        }
    }
    identificator = OxObj::CSetup<CUnicodeString>(section, name + u"_Identificator", CUnicodeString(u"")).Get();
    incrementOnEachPage = OxObj::CSetup<bool>(section, name + u"_IncrementOnEachPage", true).Get();
    digitCount = std::clamp(OxObj::CSetup<int>(section, name + u"_DigitsInNumber", 0).Get(), 0, GetMaxBatesDigits());
    cachedNumber = -1;
}

void CBatesTemplate::Store(const CUnicodeString& section) const {
    CStampTemplate::Store(section);
    const CUnicodeString& name = GetName();
    if (position < 0 || position >= PositionCount) {
        OX_INTERNAL_ERROR();
    }
    OxObj::CSetup<CUnicodeString>(section, name + u"_Position", CUnicodeString(u"BP_TopCenter"))
            .Set(PositionNames[position]);
    OxObj::CSetup<CUnicodeString>(section, name + u"_Identificator", CUnicodeString(u"")).Set(identificator);
    OxObj::CSetup<bool>(section, name + u"_IncrementOnEachPage", true).Set(incrementOnEachPage);
    OxObj::CSetup<int>(section, name + u"_DigitsInNumber", 0).Set(digitCount);
}

void CBatesTemplate::CreateIdentificator() {
    std::random_device device;
    std::mt19937_64 generator((static_cast<uint64_t>(device()) << 32) ^ device());
    const uint64_t high = generator();
    const uint64_t low = generator();
    char buffer[128];
    const int written =
            std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(high >> 32),
                          static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>((high & 0x0FFF) | 0x4000),
                          static_cast<unsigned>(((low >> 48) & 0x3FFF) | 0x8000),
                          static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    if (written != 38) {
        OX_INTERNAL_ERROR();
    }
    identificator = CUnicodeString::FromUtf8(buffer);
    cachedNumber = -1;
}

int64_t CBatesTemplate::ReadNextNumber() {
    cachedNumber = ReadInt64(BatesNumbersSection, CounterKey(identificator), 1);
    return cachedNumber;
}

int64_t CBatesTemplate::GetNextNumber() { return cachedNumber == -1 ? ReadNextNumber() : cachedNumber; }

void CBatesTemplate::WriteNextNumber(int64_t number) const {
    CCounterLock lock;
    WriteInt64(BatesNumbersSection, CounterKey(identificator), number);
}

int64_t CBatesTemplate::NumberAfter(int64_t first, int pageCount) const {
    const int64_t taken = incrementOnEachPage ? std::max(pageCount, 0) : 1;
    // The counter itself is not wrapped: a full counter stops the task and
    // keeps its value, and only the printed number runs modulo 10^18.
    if (first > std::numeric_limits<int64_t>::max() - taken) {
        OxObj::GenerateCheck(ERR_CV_BATES_COUNTER_FULL);
    }
    return first + taken;
}

int64_t CBatesTemplate::TakeNumbers(int pageCount) {
    if (pageCount < 0) {
        OX_INTERNAL_ERROR();
    }
    CCounterLock lock;
    const int64_t first = ReadNextNumber();
    if (first < 0) {
        OxObj::GenerateCheck(ERR_CV_BATES_COUNTER_NEGATIVE, GetName(), CUnicodeString::FromUtf8(std::to_string(first)));
    }
    WriteInt64(BatesNumbersSection, CounterKey(identificator), NumberAfter(first, pageCount));
    return first;
}

void CBatesTemplate::ReturnNumbers(int64_t first, int pageCount) {
    CCounterLock lock;
    if (ReadNextNumber() == NumberAfter(first, pageCount)) {
        WriteInt64(BatesNumbersSection, CounterKey(identificator), first);
        cachedNumber = first;
    }
}

void CBatesTemplate::ApplyToPage(CStampBlock& block, int page, int64_t number) {
    ApplyTo(block);
    if (number == -1) {
        number = GetNextNumber();
    }
    const int64_t modulus = GetMaxBatesNumber() + 1;
    const int64_t step = incrementOnEachPage ? page - 1 : 0;
    const int64_t printed = ((number % modulus) + step % modulus) % modulus;
    block.Text = ExpandPageNumberField(ExpandBatesNumberField(block.Text, printed, digitCount), page);
    block.Attributes |= SA_Bates;
    if (block.Rects.Size() != 1 || block.PageWidth <= 0 || block.PageHeight <= 0) {
        OX_INTERNAL_ERROR();
    }
    if (block.Measure) {
        int width = 0;
        int height = 0;
        block.Measure(block, width, height);
        block.Rects[0] = CStampRect{0, 0, width, height};
    }
    block.Rects[0] = PlaceBatesRect(block.Rects[0], position, block.PageWidth, block.PageHeight, block.Resolution,
                                    BatesMarginsSetting());
}

void CBatesTemplate::CopyFrom(const CBatesTemplate& other) {
    CopyKeepingIdentificator(other);
    identificator = other.identificator;
}

void CBatesTemplate::CopyKeepingIdentificator(const CBatesTemplate& other) {
    CStampTemplate::CopyFrom(static_cast<const IStampTemplate&>(other));
    position = other.position;
    incrementOnEachPage = other.incrementOnEachPage;
    digitCount = other.digitCount;
    cachedNumber = other.cachedNumber;
}

CStampRect PlaceBatesRect(const CStampRect& rect, int position, int width, int height, int resolution, int margins) {
    if (position < 0 || position >= PositionCount) {
        OX_INTERNAL_ERROR();
    }
    // Counted in 64 bits: a margin setting edited to billions of tenths of an
    // inch is cut to the quarter page, not wrapped to a negative margin.
    const int margin = static_cast<int>(
            std::min<int64_t>(int64_t{std::max(0, margins)} * resolution / 10, std::min(width, height) / 4));
    const CStampRect area{margin, margin, width - margin, height - margin};
    const int w = std::min(rect.Width(), area.Width());
    const int h = std::min(rect.Height(), area.Height());
    const int across = position == BP_TopLeft || position == BP_CenterLeft || position == BP_BottomLeft ? 0
                       : position == BP_TopCenter || position == BP_BottomCenter                        ? 1
                                                                                                        : 2;
    const int down = position <= BP_TopRight ? 0 : position <= BP_CenterRight ? 1 : 2;
    int left = across == 0 ? area.Left : across == 1 ? (area.Left + area.Right) / 2 - w / 2 : area.Right - w;
    int top = down == 0 ? area.Top : down == 1 ? (area.Top + area.Bottom) / 2 - h / 2 : area.Bottom - h;
    left = std::max(left, area.Left);
    top = std::max(top, area.Top);
    return CStampRect{left, top, left + w, top + h};
}

// ---------------------------------------------------------------- fields

int FindStampField(const CUnicodeString& text, const CUnicodeString& name, int& start, CUnicodeString& format,
                   CUnicodeString& locale) {
    return FindStampFieldFrom(text, name, 0, start, format, locale);
}

namespace {

// FindStampFieldFrom on a view of the text; format and locale view into it.
int FindFieldIn(std::u16string_view text, std::u16string_view name, size_t from, size_t& start,
                std::u16string_view& format, std::u16string_view& locale) {
    format = {};
    locale = {};
    std::u16string opening(u"<");
    opening += name;
    const size_t at = text.find(opening, from);
    if (at == std::u16string_view::npos) {
        return 0;
    }
    const size_t close = text.find(u"/>", at);
    if (close == std::u16string_view::npos) {
        return 0;
    }
    start = at;
    const int length = static_cast<int>(close + 2 - at);
    const size_t afterName = at + 1 + name.size();
    if (afterName == close) {
        return length;
    }
    const char16_t next = text[afterName];
    if (next == u' ') {
        format = text.substr(afterName + 1, close - afterName - 1);
        return length;
    }
    if (next == u'=') {
        size_t end = afterName + 1;
        while (end < close && text[end] != u' ') {
            end++;
        }
        locale = text.substr(afterName + 1, end - afterName - 1);
        if (end + 1 < close) {
            format = text.substr(end + 1, close - end - 1);
        }
        return length;
    }
    return -length;
}

CUnicodeString TextOf(std::u16string_view text) { return CUnicodeString(text.data(), static_cast<int>(text.size())); }

} // namespace

int FindStampFieldFrom(const CUnicodeString& text, const CUnicodeString& name, int from, int& start,
                       CUnicodeString& format, CUnicodeString& locale) {
    std::u16string_view formatView;
    std::u16string_view localeView;
    size_t at = 0;
    const int length = FindFieldIn(std::u16string_view(text.Ptr(), static_cast<size_t>(text.GetLength())),
                                   std::u16string_view(name.Ptr(), static_cast<size_t>(name.GetLength())),
                                   static_cast<size_t>(std::max(from, 0)), at, formatView, localeView);
    format = TextOf(formatView);
    locale = TextOf(localeView);
    if (length != 0) {
        start = static_cast<int>(at);
    }
    return length;
}

CUnicodeString FormatTime(const CUnicodeString& format, const struct tm& time, const CUnicodeString& localeName) {
    const std::string pattern = format.ToUtf8();
    if (pattern.size() < 2 || pattern.find('%') == std::string::npos) {
        return CUnicodeString();
    }
    const std::locale locale = LocaleNamed(localeName.ToUtf8());
    std::string result;
    for (size_t i = 0; i < pattern.size(); i++) {
        if (pattern[i] != '%') {
            result += pattern[i];
            continue;
        }
        bool noZeros = false;
        if (i + 1 < pattern.size() && pattern[i + 1] == '#') {
            noZeros = true;
            i++;
        }
        if (i + 1 >= pattern.size() || !IsOfferedConversion(pattern[i + 1])) {
            return CUnicodeString();
        }
        const char conversion = pattern[++i];
        const char plain[] = {'%', conversion, 0};
        if (noZeros && conversion == 'x') {
            // The long date: weekday, month name, day and year.
            result += PutTime(locale, time, "%A, %B ") + std::to_string(time.tm_mday) + PutTime(locale, time, ", %Y");
        } else if (noZeros) {
            result += WithoutLeadingZero(PutTime(locale, time, plain));
        } else {
            result += PutTime(locale, time, plain);
        }
        if (result.size() > 256) {
            return CUnicodeString();
        }
    }
    return CUnicodeString::FromUtf8(result);
}

CUnicodeString FormatCurrentTime(const CUnicodeString& format, const CUnicodeString& locale) {
    const std::time_t now = std::time(nullptr);
    struct tm fields {};
    localtime_r(&now, &fields);
    return FormatTime(format, fields, locale);
}

CUnicodeString ExpandDateFields(const CUnicodeString& source, bool stopAtMalformed) {
    struct CDateField {
        const WCHAR* name;
        const WCHAR* defaultFormat;
        bool formatHonoured;
    };
    static const CDateField fields[] = {
            {u"date", u"%#x", true},    {u"d", u"%x", false},   {u"t12", u"%#I:%M %p", false},
            {u"t24", u"%#H:%M", false}, {u"time", u"%X", true},
    };
    const CUnicodeString invalid = MSG_CV_STAMP_INVALID_FORMAT.UnicodeStr();
    std::u16string text(source.Ptr(), static_cast<size_t>(source.GetLength()));
    for (const CDateField& field : fields) {
        // Each tag is replaced and the text searched again, so that a tag a
        // value forms with the text before it is expanded too. Such a tag
        // starts at most the name's length before the value: the text before
        // that is final and goes to done, the rest stays in the buffer from
        // pos on, the value written into the room the read text left. So
        // the expansion stays linear in the text, also with a hundred
        // thousand fields, and gives what searching the whole text again
        // after every tag gives.
        const std::u16string_view name(field.name);
        std::u16string done;
        std::u16string buffer = std::move(text);
        size_t pos = 0;
        size_t start = 0;
        std::u16string_view format;
        std::u16string_view locale;
        while (int length = FindFieldIn(std::u16string_view(buffer).substr(pos), name, 0, start, format, locale)) {
            CUnicodeString value;
            if (length < 0) {
                if (stopAtMalformed) {
                    break;
                }
                length = -length;
                value = invalid;
            } else {
                const CUnicodeString used =
                        format.empty() || !field.formatHonoured ? CUnicodeString(field.defaultFormat) : TextOf(format);
                value = FormatCurrentTime(used, TextOf(locale));
                if (value.IsEmpty()) {
                    value = invalid;
                }
            }
            // The name's length of text before the tag is read again, from
            // done when the tag starts closer than that to pos.
            const size_t kept = std::min(start, name.size());
            const size_t taken = std::min(done.size(), name.size() - kept);
            std::u16string before = done.substr(done.size() - taken);
            done.resize(done.size() - taken);
            done.append(buffer, pos, start - kept);
            before.append(buffer, pos + start - kept, kept);
            before.append(value.Ptr(), static_cast<size_t>(value.GetLength()));
            size_t after = pos + start + static_cast<size_t>(length);
            if (before.size() > after) {
                // No room before the unread text: it moves behind a room as long as itself.
                std::u16string grown(before.size() + buffer.size() - after, u' ');
                grown.append(buffer, after, std::u16string::npos);
                after = grown.size() - (buffer.size() - after);
                buffer = std::move(grown);
            }
            pos = after - before.size();
            std::copy(before.begin(), before.end(), buffer.begin() + static_cast<std::ptrdiff_t>(pos));
        }
        done.append(buffer, pos, std::u16string::npos);
        text = std::move(done);
    }
    return TextOf(text);
}

CUnicodeString ExpandBatesNumberField(const CUnicodeString& text, int64_t number, int digitCount) {
    std::string digits = std::to_string(number);
    if (static_cast<int>(digits.size()) < digitCount) {
        digits.insert(0, digitCount - digits.size(), '0');
    }
    return ReplaceAllFields(text, u"n", CUnicodeString::FromUtf8(digits));
}

CUnicodeString ExpandPageNumberField(const CUnicodeString& text, int page) {
    return ReplaceAllFields(text, u"p", CUnicodeString::FromUtf8(std::to_string(page)));
}

// ---------------------------------------------------------------- lists

namespace {

template <class T, class I>
void LoadTemplates(OxObj::CArray<OxObj::CPtr<I>>& templates, const CUnicodeString& section, const WCHAR* listName) {
    templates.Empty();
    const OxObj::CArray<CUnicodeString> names =
            OxObj::CSetupArray<OxObj::CArray<CUnicodeString>>(section, listName).Get();
    for (const CUnicodeString& name : names) {
        OxObj::CPtr<T> made(new T(name));
        made->Load(section);
        templates.Add(OxObj::CPtr<I>(made.Get()));
    }
}

template <class I>
void StoreTemplates(const OxObj::CArray<OxObj::CPtr<I>>& templates, const CUnicodeString& section,
                    const WCHAR* listName) {
    // The templates' many values go to the settings file in one write.
    Win::CRegistryWriteBatch oneWrite;
    OxObj::CArray<CUnicodeString> names;
    for (const OxObj::CPtr<I>& item : templates) {
        if (!item) {
            OX_INTERNAL_ERROR();
        }
        // The list value trims its items: the keys must be written under
        // the same name, so a name is trimmed before anything is stored.
        item->SetName(NormalizeTemplateName(item->GetName()));
        item->Store(section);
        names.Add(item->GetName());
    }
    OxObj::CSetupArray<OxObj::CArray<CUnicodeString>>(section, listName).Set(names);
}

} // namespace

void LoadStampTemplates(CStampTemplates& templates, const CUnicodeString& section) {
    LoadTemplates<CStampTemplate>(templates, section, u"StampNames");
}

void StoreStampTemplates(const CStampTemplates& templates, const CUnicodeString& section) {
    StoreTemplates(templates, section, u"StampNames");
}

void LoadBatesTemplates(CBatesTemplates& templates, const CUnicodeString& section) {
    LoadTemplates<CBatesTemplate>(templates, section, u"BatesNames");
}

void StoreBatesTemplates(const CBatesTemplates& templates, const CUnicodeString& section) {
    StoreTemplates(templates, section, u"BatesNames");
}
