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

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class MapiTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("calvex-mapi-" + std::to_string(getpid()));
        fs::create_directories(folder);
        attachment = (folder / "Überblick.pdf").string();
        std::ofstream(attachment, std::ios::binary) << "%PDF-1.4 body";
    }
    void TearDown() override { fs::remove_all(folder); }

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
    unsigned long result = 1;
    const std::string text = Mapi::BuildMessageFile(message, "=_b", result);
    EXPECT_EQ(result, SUCCESS_SUCCESS);
    EXPECT_NE(text.find("Subject: " + Mapi::EncodeHeaderWord(subject)), std::string::npos);
    EXPECT_EQ(Mapi::EncodeHeaderWord("Plain"), "Plain");
    EXPECT_EQ(Mapi::EncodeHeaderWord("für"), "=?UTF-8?B?ZsO8cg==?=");
    EXPECT_NE(text.find("filename*=UTF-8''%C3%9Cberblick.pdf"), std::string::npos) << text;
    EXPECT_NE(text.find("Gr=C3=BC=C3=9Fe\r\nund bis bald"), std::string::npos) << text;
    // "%PDF-1.4 body" in base64.
    EXPECT_NE(text.find("JVBERi0xLjQgYm9keQ=="), std::string::npos);
    EXPECT_NE(text.find("--=_b--\r\n"), std::string::npos);
}

TEST_F(MapiTest, MissingAttachmentIsRefused) {
    std::string path = (folder / "absent.pdf").string();
    MapiFileDesc file{0, 0, 0, path.data(), nullptr, nullptr};
    MapiMessage message = Message(nullptr, nullptr, &file);
    unsigned long result = 0;
    EXPECT_TRUE(Mapi::BuildMessageFile(message, "=_b", result).empty());
    EXPECT_EQ(result, MAPI_E_ATTACHMENT_NOT_FOUND);
}

TEST_F(MapiTest, ModuleHandsTheMessageToTheConfiguredSendmail) {
    const std::string capture = (folder / "sent.eml").string();
    const std::string standIn = (folder / "sendmail").string();
    std::ofstream(standIn) << "#!/bin/sh\n[ \"$1 $2\" = \"-t -i\" ] || exit 3\ncat > \"" << capture << "\"\n";
    chmod(standIn.c_str(), 0700);
    setenv("CALVEX_SENDMAIL", standIn.c_str(), 1);
    HMODULE module = Win::LoadLibraryPath(Win::GetProgramFolder() + "/" + Win::ModuleFileName("MAPI32"));
    ASSERT_NE(module, nullptr);
    auto logon = reinterpret_cast<LPMAPILOGON>(Win::GetProcAddress(module, "MAPILogon"));
    auto send = reinterpret_cast<LPMAPISENDMAIL>(Win::GetProcAddress(module, "MAPISendMail"));
    auto logoff = reinterpret_cast<LPMAPILOGOFF>(Win::GetProcAddress(module, "MAPILogoff"));
    ASSERT_TRUE(logon && send && logoff);
    LHANDLE session = 0;
    ASSERT_EQ(logon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &session), SUCCESS_SUCCESS);
    std::string subject = "Übersicht";
    std::string shown = "Überblick.pdf";
    MapiFileDesc file{0, 0, static_cast<unsigned long>(-1), attachment.data(), shown.data(), nullptr};
    MapiMessage message = Message(subject.data(), nullptr, &file);
    EXPECT_EQ(send(session, 0, &message, MAPI_DIALOG, 0), SUCCESS_SUCCESS);
    EXPECT_EQ(logoff(session, 0, 0, 0), SUCCESS_SUCCESS);
    EXPECT_NE(ReadAll(capture).find("filename*=UTF-8''%C3%9Cberblick.pdf"), std::string::npos);
    // A sendmail that fails is a failure, not a sent mail; the message is kept in the documents folder.
    std::ofstream(standIn) << "#!/bin/sh\nexit 1\n";
    const std::string documents = (folder / "Documents").string();
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    EXPECT_EQ(send(session, 0, &message, MAPI_DIALOG, 0), MAPI_E_FAILURE);
    unsetenv("XDG_DOCUMENTS_DIR");
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(documents)) {
        kept += entry.path().extension() == ".eml" &&
                ReadAll(entry.path().string()).find("Date: ") != std::string::npos;
    }
    EXPECT_EQ(kept, 1);
    unsetenv("CALVEX_SENDMAIL");
    Win::FreeLibrary(module);
}

} // namespace
