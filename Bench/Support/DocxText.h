// The text of a DOCX's body, for the benchmarks that compare what the main
// program wrote with a reference text.
#pragma once

#include <fcntl.h>
#include <spawn.h>

#include <filesystem>
#include <string>
#include <utility>

#include "Support/ProcessTree.h"

namespace BenchProcess {

// The body of a DOCX as it stands (word/document.xml), written into the
// folder on the way; empty when the file does not open.
inline std::string DocxBody(const std::filesystem::path& docx, const std::filesystem::path& folder) {
    const std::filesystem::path xml = folder / "document.xml";
    const pid_t child = [&] {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, xml.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const char* arguments[] = {"unzip", "-p", docx.c_str(), "word/document.xml", nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "unzip", &actions, nullptr, const_cast<char**>(arguments), environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }();
    if (Wait(child) != 0) {
        return std::string();
    }
    return ReadWhole(xml.string());
}

// The text of a DOCX's body: the runs' texts (the w:t elements alone, so that
// the numbers of a drawing's anchor, its offsets and sizes, never join the
// text), a paragraph end a line end, a tab or a break a space, the few
// entities its writer uses as their characters ("&amp;" last, so that
// "&amp;lt;" stays "&lt;").
inline std::string DocxText(const std::filesystem::path& docx, const std::filesystem::path& folder) {
    const std::string body = DocxBody(docx, folder);
    std::string text;
    bool inRunText = false;
    for (size_t i = 0; i < body.size(); i++) {
        if (body[i] != '<') {
            if (inRunText) {
                text += body[i];
            }
            continue;
        }
        const size_t end = body.find('>', i);
        if (end == std::string::npos) {
            break;
        }
        const std::string tag = body.substr(i, end + 1 - i);
        if (tag == "</w:p>") {
            text += '\n';
        } else if (tag.rfind("<w:tab", 0) == 0 || tag.rfind("<w:br", 0) == 0) {
            text += ' ';
        }
        if (tag == "</w:t>") {
            inRunText = false;
        } else if ((tag == "<w:t>" || tag.rfind("<w:t ", 0) == 0) && tag.back() == '>' && tag[tag.size() - 2] != '/') {
            inRunText = true;
        }
        i = end;
    }
    for (const auto& [entity, character] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                            {"&gt;", ">"},
                                            {"&quot;", "\""},
                                            {"&apos;", "'"},
                                            {"&amp;", "&"}}) {
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
            text.replace(at, entity.size(), character);
        }
    }
    return text;
}

} // namespace BenchProcess
