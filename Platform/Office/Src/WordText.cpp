/*
 * Holds a document's text as a CStory and exposes it to Automation through range and selection
 * objects. The story reads its file on first use, turning line ends into paragraph marks, and
 * edits by the ranges go through its Replace. Positions count UTF-16 units from 0, and the text
 * ends with a paragraph mark that edits leave in place. A range has its own start and end, while
 * the selection's ends live in the story, so Replace can move them along with the text.
 */
#include "WordText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <stdlib.h>

#include "Office/OfficeInterfaces.h"
#include "Office/OfficeObject.h"
#include "Printer/VirtualPrinter.h"
#include "Win/CodePages.h"

namespace Office::Detail {

namespace {

// Binary mode keeps the line ends as they are for AsParagraphs. Reaching the end is normal; only
// bad() means a read error.
bool ReadBytes(const std::string& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Line ends (CR LF, LF or CR) as paragraph marks, a leading byte-order mark
// dropped, and one paragraph mark at the end.
std::u16string AsParagraphs(const std::u16string& read) {
    std::u16string text;
    text.reserve(read.size() + 1);
    for (size_t i = 0; i < read.size(); i++) {
        const char16_t c = read[i];
        if (c == 0xFEFF && i == 0) {
            continue;
        }
        // The CR of a CR LF pair is dropped and its LF becomes the mark, so the pair counts once:
        // "a\r\nb" gives "a\rb\r". Empty input gives a single mark.
        if (c == u'\r' && i + 1 < read.size() && read[i + 1] == u'\n') {
            continue;
        }
        text += c == u'\n' ? u'\r' : c;
    }
    if (text.empty() || text.back() != u'\r') {
        text += u'\r';
    }
    return text;
}

class CRange final : public COfficeObject {
public:
    CRange(std::shared_ptr<CStory> story, IDispatch* document, LONG start, LONG end)
        : story(std::move(story)), document(document), start(start), end(std::max(start, end)) {
        AddInterface(IID_WordRange);
        // field must be bound to the data member, hence the this-> in the calls below: a plain
        // start would name the constructor's parameter, which is gone when the callback runs.
        const auto position = [this](const char16_t* name, LONG& field) {
            AddProperty(
                    name, [&field](VARIANT* result) { return ReturnLong(result, field); },
                    [this, &field](const VARIANT& value) {
                        // The end never lies before the start: with 5 to 8, setting Start to 10
                        // gives 10 to 10, and setting End to 3 gives 5 to 5.
                        field = std::max<LONG>(0, LongOf(&value));
                        this->end = std::max(this->start, this->end);
                        return S_OK;
                    });
        };
        position(u"Start", this->start);
        position(u"End", this->end);
        AddProperty(
                u"Text",
                [this](VARIANT* result) {
                    const std::u16string* text = nullptr;
                    const HRESULT hr = this->story->Text(text);
                    if (FAILED(hr)) {
                        return hr;
                    }
                    // Limited by the full size, not by Clamp, so a read can include the final
                    // paragraph mark: 0 to 10 in "abc\r" returns all four characters.
                    const auto from = static_cast<size_t>(std::min<LONG>(this->start, static_cast<LONG>(text->size())));
                    const auto to = static_cast<size_t>(std::min<LONG>(this->end, static_cast<LONG>(text->size())));
                    return ReturnText(result, text->substr(from, to - from));
                },
                [this](const VARIANT& value) { return Put(TextOf(&value)); });
        AddProperty(u"Parent", [this](VARIANT* result) { return ReturnObject(result, this->document.Get()); });
        AddProperty(u"Document", [this](VARIANT* result) { return ReturnObject(result, this->document.Get()); });
        AddProperty(u"Application", [this](VARIANT* result) {
            return Com::InvokeByName(this->document, u"Application", DISPATCH_PROPERTYGET, {}, result);
        });
        // The file's text in place of the range's (at the range when it is
        // empty); the range then holds what came in.
        AddMethod(u"InsertFile", [this](const CArguments& arguments, VARIANT*) {
            if (arguments.empty() || IsMissing(arguments[0])) {
                return Fail(DISP_E_PARAMNOTOPTIONAL, u"The file name is missing.");
            }
            std::u16string text;
            // The file is read before the story is touched, so a failed read changes nothing.
            const HRESULT hr = ReadFileText(TextOf(arguments[0]), text);
            return FAILED(hr) ? hr : Put(text);
        });
    }

private:
    // Afterwards the range covers the new text: putting "XYZ" over 1 to 3 in "abcd\r" gives
    // "aXYZd\r" and the range 1 to 4. On failure the range stays as it was.
    HRESULT Put(const std::u16string& text) {
        LONG newEnd = 0;
        const HRESULT hr = story->Replace(start, end, text, &newEnd);
        if (SUCCEEDED(hr)) {
            start = story->Clamp(start);
            end = newEnd;
        }
        return hr;
    }

    std::shared_ptr<CStory> story;
    Com::CComPtr<IDispatch> document;
    LONG start, end;
};

class CSelection final : public COfficeObject {
public:
    CSelection(std::shared_ptr<CStory> story, IDispatch* document) : story(std::move(story)), document(document) {
        const auto position = [this](const char16_t* name, LONG CStory::*field) {
            AddProperty(
                    name, [this, field](VARIANT* result) { return ReturnLong(result, (*this->story).*field); },
                    [this, field](const VARIANT& value) {
                        (*this->story).*field = std::max<LONG>(0, LongOf(&value));
                        return Normalize();
                    });
        };
        position(u"Start", &CStory::SelectionStart);
        position(u"End", &CStory::SelectionEnd);
        AddProperty(
                u"StartIsActive", [this](VARIANT* result) { return ReturnBool(result, this->story->StartIsActive); },
                [this](const VARIANT& value) {
                    this->story->StartIsActive = BoolOf(&value);
                    return S_OK;
                });
        AddMethod(u"SetRange", [this](const CArguments& arguments, VARIANT*) {
            if (arguments.size() < 2) {
                return Fail(DISP_E_PARAMNOTOPTIONAL, u"The start and the end are needed.");
            }
            this->story->SelectionStart = std::max<LONG>(0, LongOf(arguments[0]));
            this->story->SelectionEnd = std::max<LONG>(0, LongOf(arguments[1]));
            return Normalize();
        });
        AddProperty(u"Range", [this](VARIANT* result) {
            // The range takes the ends as they are now and does not follow later moves of the
            // selection.
            return ReturnObject(result, MakeRange(this->story, this->document, this->story->SelectionStart,
                                                  this->story->SelectionEnd)
                                                .Get());
        });
        // What the selection lies in: this word processor edits no e-mail
        // message, headers or tables, so every question is answered "no".
        AddMethod(u"Information", [](const CArguments&, VARIANT* result) { return ReturnLong(result, 0); });
        AddProperty(u"Document", [this](VARIANT* result) { return ReturnObject(result, this->document.Get()); });
        AddProperty(u"Application", [this](VARIANT* result) {
            return Com::InvokeByName(this->document, u"Application", DISPATCH_PROPERTYGET, {}, result);
        });
    }

private:
    // Both ends inside the text, the start not after the end.
    HRESULT Normalize() {
        // The text has to be loaded first, because Clamp answers 0 for a story that is not loaded.
        // In "abc\r", 2 to 99 becomes 2 to 3, and 3 to 1 becomes 3 to 3.
        const std::u16string* text = nullptr;
        const HRESULT hr = story->Text(text);
        if (FAILED(hr)) {
            return hr;
        }
        story->SelectionStart = story->Clamp(story->SelectionStart);
        story->SelectionEnd = std::max(story->SelectionStart, story->Clamp(story->SelectionEnd));
        return S_OK;
    }

    std::shared_ptr<CStory> story;
    Com::CComPtr<IDispatch> document;
};

} // namespace

std::u16string Lower(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return text;
}

// An empty path tells the caller that no folder was made. The error is tested before mkdtemp,
// since without a temporary directory the pattern would be relative to the current one. mkdtemp
// writes the final name into pattern itself.
CScratchFolder::CScratchFolder() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "calvex-text-XXXXXX").string();
    if (!error && ::mkdtemp(pattern.data()) != nullptr) {
        path = pattern;
    }
}

CScratchFolder::~CScratchFolder() {
    if (!path.empty()) {
        // The overload with an error code is used so that a failed removal does not throw out of
        // the destructor.
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
}

// A .txt file, in upper or lower case, is read directly as UTF-8; other files are first converted
// to UTF-8 text in a scratch folder. That folder is deleted at the end of its block, so the bytes
// must be read inside it. text is set only on success.
HRESULT ReadFileText(const std::u16string& path, std::u16string& text) {
    const std::filesystem::path file(Win::Utf16ToUtf8(path));
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(file, error)) {
        return Fail(DISP_E_EXCEPTION, u"The file could not be found: " + path);
    }
    std::string bytes;
    if (Lower(file.extension().u16string()) == u".txt") {
        if (!ReadBytes(file.string(), bytes)) {
            return Fail(DISP_E_EXCEPTION, u"The file could not be read: " + path);
        }
    } else {
        CScratchFolder folder;
        if (folder.path.empty()) {
            return Fail(DISP_E_EXCEPTION, u"No temporary folder can be made to read " + path);
        }
        const std::string target = folder.path + "/text.txt";
        std::u16string reason;
        if (FAILED(Printer::ConvertDocument(path, "txt:Text (encoded):UTF8", Win::Utf8ToUtf16(target), reason)) ||
            !ReadBytes(target, bytes)) {
            return Fail(DISP_E_EXCEPTION, u"The file could not be read: " + path + u" (" + reason + u")");
        }
    }
    text = AsParagraphs(Win::Utf8ToUtf16(bytes));
    return S_OK;
}

// loaded is set only after a successful read, so a failed one is tried again at the next call. The
// pointer refers to the story's own string, whose content changes with Replace.
HRESULT CStory::Text(const std::u16string*& result) {
    if (!loaded) {
        std::u16string read;
        const HRESULT hr = path.empty() ? S_OK : ReadFileText(path, read);
        if (FAILED(hr)) {
            return hr;
        }
        text = read.empty() ? std::u16string(u"\r") : read;
        loaded = true;
    }
    result = &text;
    return S_OK;
}

// The highest position is the one before the final paragraph mark: 3 in "abc\r".
LONG CStory::Clamp(LONG position) const {
    const LONG last = loaded ? static_cast<LONG>(text.size()) - 1 : 0;
    return std::clamp<LONG>(position, 0, std::max<LONG>(0, last));
}

HRESULT CStory::Replace(LONG start, LONG end, const std::u16string& with, LONG* newEnd) {
    const std::u16string* current = nullptr;
    const HRESULT hr = Text(current);
    if (FAILED(hr)) {
        return hr;
    }
    // Clamped only after Text has loaded the story. As to stops before the final mark, the
    // replacement cannot remove it.
    const LONG from = Clamp(start);
    const LONG to = std::max(from, Clamp(end));
    text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), with);
    const LONG shift = static_cast<LONG>(with.size()) - (to - from);
    // Positions at or behind the replaced part shift, those inside it fall back to its start.
    // Replacing 2 to 4 with "XYZ" gives a shift of 1, so 5 becomes 6 and 3 becomes 2. With an
    // empty range, a position at the insertion point moves behind the new text.
    const auto moved = [&](LONG& position) {
        if (position >= to) {
            position += shift;
        } else if (position > from) {
            position = from;
        }
    };
    moved(SelectionStart);
    moved(SelectionEnd);
    if (newEnd != nullptr) {
        *newEnd = from + static_cast<LONG>(with.size());
    }
    return S_OK;
}

Com::CComPtr<IDispatch> MakeRange(std::shared_ptr<CStory> story, IDispatch* document, LONG start, LONG end) {
    return Com::CComPtr<IDispatch>(Make<CRange>(std::move(story), document, start, end).Get());
}

// Selection objects made for the same story show the same ends, and each shares ownership of the
// story.
Com::CComPtr<IDispatch> MakeSelection(std::shared_ptr<CStory> story, IDispatch* document) {
    return Com::CComPtr<IDispatch>(Make<CSelection>(std::move(story), document).Get());
}

} // namespace Office::Detail
