// Writes a stored mail message that carries files as its attachments, for the
// tests that hand a message to the mail program.
#pragma once

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Mapi/MessageFile.h"

namespace MessageFileTest {

// Writes the message to stored with the files (path, name) attached and the
// subject when given; returns the message builder's result (0: written).
inline unsigned long WriteMessageFile(const std::string& stored,
                                      const std::vector<std::pair<std::string, std::string>>& attached,
                                      const std::string& boundary, const char* subject = nullptr) {
    std::vector<std::string> paths, names;
    for (const auto& [path, name] : attached) {
        paths.push_back(path);
        names.push_back(name);
    }
    std::vector<MapiFileDesc> files(attached.size());
    for (size_t i = 0; i < files.size(); i++) {
        files[i].nPosition = static_cast<unsigned long>(-1);
        files[i].lpszPathName = paths[i].data();
        files[i].lpszFileName = names[i].data();
    }
    std::string subjectText = subject == nullptr ? std::string() : std::string(subject);
    MapiMessage message{};
    message.lpszSubject = subject == nullptr ? nullptr : subjectText.data();
    message.nFileCount = static_cast<unsigned long>(files.size());
    message.lpFiles = files.data();
    unsigned long result = 0;
    std::ofstream(stored, std::ios::binary) << Mapi::BuildMessageFile(message, boundary, result);
    return result;
}

} // namespace MessageFileTest
