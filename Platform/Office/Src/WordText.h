// The text of a word-processor document: its characters (paragraphs ended by
// a carriage return, as the word processor counts them), the user's
// selection in it, and the range and selection objects over them.
#pragma once

#include <memory>
#include <string>

#include "Com/ComPtr.h"
#include "Com/Dispatch.h"

namespace Office::Detail {

// The text with its ASCII letters in lower case (names, file extensions).
std::u16string Lower(std::u16string text);

// A folder of its own under the temporary folder, removed with the object;
// the path is empty when none could be made.
struct CScratchFolder {
    CScratchFolder();
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;
    std::string path;
};

// The text of a file as the word processor reads it: a text file as it
// stands, any other document through the office suite's text export; line
// ends become paragraph marks and the text ends with one. S_OK, or a failure
// with error information.
HRESULT ReadFileText(const std::u16string& path, std::u16string& text);

class CStory {
public:
    // The text is read from the file when it is first needed.
    explicit CStory(std::u16string path) : path(std::move(path)) {}

    // The whole text (read now when it was not yet).
    HRESULT Text(const std::u16string*& text);
    // Replaces the characters from start to end (clamped to the text, the
    // final paragraph mark kept) with the new ones; the selection moves with
    // the text after the replaced part.
    HRESULT Replace(LONG start, LONG end, const std::u16string& with, LONG* newEnd);
    // A position clamped to the text: 0 up to the place before the final paragraph mark.
    LONG Clamp(LONG position) const;

    LONG SelectionStart = 0;
    LONG SelectionEnd = 0;
    bool StartIsActive = false;

private:
    std::u16string path;
    std::u16string text;
    bool loaded = false;
};

// A range of the document's text from start to end; its parent is the document.
Com::CComPtr<IDispatch> MakeRange(std::shared_ptr<CStory> story, IDispatch* document, LONG start, LONG end);
// The selection of the document.
Com::CComPtr<IDispatch> MakeSelection(std::shared_ptr<CStory> story, IDispatch* document);

} // namespace Office::Detail
