// HTML help: a help "file" is a folder of HTML pages (the folder of the file's
// name without its extension, or the path itself when it is a folder); the
// contents are its index.html and a topic "Section/Page" is Section/Page.html.
// Pages are opened in the desktop's browser.
#pragma once

#include "Tesk/WinUser.h"

#include <string>
#include <vector>

namespace Tesk {

class CHtmlHelp {
public:
    CHtmlHelp() = default;
    void SetHelpFile(const std::u16string& path) { m_helpFile = path; }
    const std::u16string& GetHelpFile() const { return m_helpFile; }

    // Opens the contents page; false (last error set) when the help folder or
    // page is missing or the browser could not be started; the problem is
    // shown to the user in a message box over the owner.
    bool OpenContents(HWND owner);
    // Opens a topic: a relative path of names without ".." (the extension
    // ".html" is added when it has none).
    bool OpenTopic(HWND owner, const std::u16string& topic);

    // The page a topic names (empty topic: the contents), UTF-8; empty when
    // the topic is not a safe relative path.
    std::string GetTopicPath(const std::u16string& topic) const;

private:
    bool OpenPage(HWND owner, const std::u16string& topic);
    std::u16string m_helpFile;
};

// Starts a program found on PATH with the arguments (no shell is involved)
// and does not wait for it. False when it cannot be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);
// The program that opens help pages, "xdg-open" unless replaced (tests).
void SetDocumentOpener(const std::string& program);
const std::string& GetDocumentOpener();

} // namespace Tesk
