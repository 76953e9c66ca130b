// Simple MAPI over the mail tools: the message file keeps every text in
// UTF-8, and the module hands the file to the configured sendmail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "Mapi/MessageFile.h"
#include "Win/ModuleFiles.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the CRLF line ends that the checks look for. A file that cannot be opened
// reads as an empty string, so a later search fails as an ordinary expectation.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test a folder of its own with one real attachment in it. The strings that a message
// points to belong to the test body, because the MAPI structures hold bare char pointers.
class MapiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run side by side apart. Tests within one process
        // share the path, so TearDown has to empty it for the next one.
        folder = fs::temp_directory_path() / ("calvex-mapi-" + std::to_string(getpid()));
        fs::create_directories(folder);
        attachment = (folder / "Überblick.pdf").string();
        // The temporary stream closes at the end of the statement, so the 13 bytes are on disk
        // before a test reads them.
        std::ofstream(attachment, std::ios::binary) << "%PDF-1.4 body";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Copies pointers only: subject, note and file must outlive the returned message. The file
    // count is fixed at 1, so file must not be null, while subject and note may be. Recipients and
    // originator start out as none.
    MapiMessage Message(char* subject, char* note, MapiFileDesc* file) {
        MapiMessage message{};
        message.lpszSubject = subject;
        message.lpszNoteText = note;
        message.nFileCount = 1;
        message.lpFiles = file;
        return message;
    }

    fs::path folder;
    std::string attachment;
};

TEST_F(MapiTest, MessageFileKeepsNamesAndTextsInUtf8) {
    std::string subject = "Bericht für Zoë";
    std::string note = "Grüße\nund bis bald";
    std::string shown = "Überblick.pdf";
    MapiFileDesc file{0, 0, static_cast<unsigned long>(-1), attachment.data(), shown.data(), nullptr};
    MapiMessage message = Message(subject.data(), note.data(), &file);
    // Starts at a value other than success, so a builder that never writes its result is noticed.
    unsigned long result = 1;
    const std::string text = Mapi::BuildMessageFile(message, "=_b", result);
    EXPECT_EQ(result, SUCCESS_SUCCESS);
    EXPECT_NE(text.find("Subject: " + Mapi::EncodeHeaderWord(subject)), std::string::npos);
    EXPECT_EQ(Mapi::EncodeHeaderWord("Plain"), "Plain");
    // The word is the bytes 66 C3 BC 72: the first three give "ZsO8" and the last gives "cg==".
    EXPECT_EQ(Mapi::EncodeHeaderWord("für"), "=?UTF-8?B?ZsO8cg==?=");
    // Ü is C3 9C in UTF-8, and each of these bytes is percent-encoded in the name.
    EXPECT_NE(text.find("filename*=UTF-8''%C3%9Cberblick.pdf"), std::string::npos) << text;
    // The note goes out as quoted-printable, where ü becomes =C3=BC and ß becomes =C3=9F, and its
    // bare line feed becomes CRLF.
    EXPECT_NE(text.find("Gr=C3=BC=C3=9Fe\r\nund bis bald"), std::string::npos) << text;
    // "%PDF-1.4 body" in base64.
    EXPECT_NE(text.find("JVBERi0xLjQgYm9keQ=="), std::string::npos);
    // The closing delimiter is the boundary "=_b" with two hyphens on either side.
    EXPECT_NE(text.find("--=_b--\r\n"), std::string::npos);
}

TEST_F(MapiTest, RecipientsShareOneToHeaderAndAnAddressCannotStartAHeader) {
    std::string shown = "Überblick.pdf";
    MapiFileDesc file{0, 0, static_cast<unsigned long>(-1), attachment.data(), shown.data(), nullptr};
    MapiMessage message = Message(nullptr, nullptr, &file);
    std::string ann = "ann@example.org";
    std::string bob = "SMTP:bob@example.org";
    std::string bobName = "Bob Müller";
    MapiRecipDesc recipients[] = {{0, MAPI_TO, nullptr, ann.data(), 0, nullptr},
                                  {0, MAPI_TO, bobName.data(), bob.data(), 0, nullptr}};
    message.nRecipCount = 2;
    message.lpRecips = recipients;
    unsigned long result = 1;
    const std::string text = Mapi::BuildMessageFile(message, "=_b", result);
    EXPECT_EQ(result, SUCCESS_SUCCESS);
    // A recipient without a name appears as the bare address; one with a name gets the encoded
    // name and angle brackets, and the "SMTP:" prefix is dropped.
    EXPECT_NE(text.find("\r\nTo: ann@example.org, " + Mapi::EncodeHeaderWord(bobName) + " <bob@example.org>\r\n"),
              std::string::npos)
            << text.substr(0, 300);
    // Looks for a second header after the first. Without the first, npos + 1 wraps to 0 and this
    // check would still pass, so it needs the expectation above.
    EXPECT_EQ(text.find("\r\nTo:", text.find("\r\nTo:") + 1), std::string::npos);

    std::string injected = "ann@example.org\r\nBcc: eve@example.org";
    std::string empty;
    // The message points to the recipients array, so changing an element is enough to change the
    // next build. The empty address is a valid pointer to an empty text, not a null pointer.
    for (std::string* address : {&injected, &empty}) {
        recipients[0].lpszAddress = address->data();
        EXPECT_TRUE(Mapi::BuildMessageFile(message, "=_b", result).empty());
        EXPECT_EQ(result, MAPI_E_INVALID_RECIPS);
    }
    // With the good address back in place, only the originator can cause the next refusal.
    recipients[0].lpszAddress = ann.data();
    MapiRecipDesc originator{0, MAPI_ORIG, nullptr, injected.data(), 0, nullptr};
    message.lpOriginator = &originator;
    EXPECT_TRUE(Mapi::BuildMessageFile(message, "=_b", result).empty());
    EXPECT_EQ(result, MAPI_E_INVALID_RECIPS);
}

TEST_F(MapiTest, MissingAttachmentIsRefused) {
    std::string path = (folder / "absent.pdf").string();
    MapiFileDesc file{0, 0, 0, path.data(), nullptr, nullptr};
    MapiMessage message = Message(nullptr, nullptr, &file);
    // Starts as success, so the error code must come from the call. The message has no recipients,
    // but the first test shows that this alone does not stop a build.
    unsigned long result = 0;
    EXPECT_TRUE(Mapi::BuildMessageFile(message, "=_b", result).empty());
    EXPECT_EQ(result, MAPI_E_ATTACHMENT_NOT_FOUND);
}

TEST_F(MapiTest, ModuleHandsTheMessageToTheConfiguredSendmail) {
    const std::string capture = (folder / "sent.eml").string();
    const std::string standIn = (folder / "sendmail").string();
    std::ofstream(standIn) << "#!/bin/sh\n[ \"$1 $2\" = \"-t -i\" ] || exit 3\ncat > \"" << capture << "\"\n";
    // Needed once only: writing the script anew below truncates the same file and keeps its mode.
    chmod(standIn.c_str(), 0700);
    setenv("CALVEX_SENDMAIL", standIn.c_str(), 1);
    HMODULE module = Win::LoadLibraryPath(Win::GetProgramFolder() + "/" + Win::ModuleFileName("MAPI32"));
    ASSERT_NE(module, nullptr);
    auto logon = reinterpret_cast<LPMAPILOGON>(Win::GetProcAddress(module, "MAPILogon"));
    auto send = reinterpret_cast<LPMAPISENDMAIL>(Win::GetProcAddress(module, "MAPISendMail"));
    auto logoff = reinterpret_cast<LPMAPILOGOFF>(Win::GetProcAddress(module, "MAPILogoff"));
    auto kept = reinterpret_cast<LPMAPIKEPTMESSAGE>(Win::GetProcAddress(module, "MAPIKeptMessage"));
    ASSERT_TRUE(logon && send && logoff && kept);
    LHANDLE session = 0;
    ASSERT_EQ(logon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &session), SUCCESS_SUCCESS);
    std::string subject = "Übersicht";
    std::string shown = "Überblick.pdf";
    MapiFileDesc file{0, 0, static_cast<unsigned long>(-1), attachment.data(), shown.data(), nullptr};
    MapiMessage message = Message(subject.data(), nullptr, &file);
    std::string address = "ann@example.org";
    MapiRecipDesc recipient{0, MAPI_TO, nullptr, address.data(), 0, nullptr};
    message.nRecipCount = 1;
    message.lpRecips = &recipient;
    EXPECT_EQ(send(session, 0, &message, MAPI_DIALOG, 0), SUCCESS_SUCCESS);
    EXPECT_EQ(kept(), std::string());
    EXPECT_NE(ReadAll(capture).find("filename*=UTF-8''%C3%9Cberblick.pdf"), std::string::npos);
    EXPECT_NE(ReadAll(capture).find("\r\nTo: ann@example.org\r\n"), std::string::npos);

    // A sendmail that fails, or a message without a recipient that sendmail
    // would refuse, is a failure, not a sent mail; the message is kept in the
    // documents folder, and the module names the file.
    const std::string documents = (folder / "Documents").string();
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    std::ofstream(standIn) << "#!/bin/sh\nexit 1\n";
    EXPECT_EQ(send(session, 0, &message, MAPI_DIALOG, 0), MAPI_E_FAILURE);
    const std::string failed = kept();
    // This script would report success and leave a marker, so a missing marker shows that the
    // module refused the message before starting sendmail.
    std::ofstream(standIn) << "#!/bin/sh\ntouch \"" << capture << ".ran\"\nexit 0\n";
    message.nRecipCount = 0;
    message.lpRecips = nullptr;
    EXPECT_EQ(send(session, 0, &message, MAPI_DIALOG, 0), MAPI_E_UNKNOWN_RECIPIENT);
    const std::string unaddressed = kept();
    EXPECT_FALSE(fs::exists(capture + ".ran"));
    unsetenv("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(logoff(session, 0, 0, 0), SUCCESS_SUCCESS);
    // Checked after logoff, so the kept files have to outlast the session.
    for (const std::string& path : {failed, unaddressed}) {
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(documents));
        EXPECT_EQ(fs::path(path).extension(), ".eml");
        EXPECT_NE(ReadAll(path).find("Date: "), std::string::npos) << path;
    }
    // A second kept message must not overwrite the first.
    EXPECT_NE(failed, unaddressed);
    unsetenv("CALVEX_SENDMAIL");
    // Comes last, since the function pointers above lead into the module.
    Win::FreeLibrary(module);
}

} // namespace
