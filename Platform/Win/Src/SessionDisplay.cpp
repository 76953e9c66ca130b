/*
 * Hands the display settings of a desktop session to processes started without them.
 * RecordSessionDisplay writes the known environment variables, one NAME=value line each, to a file
 * in a private folder, and LoadSessionDisplay sets them from that file in its own process. Both
 * find the file through DisplayFile and share one list of variables, so a name added there is both
 * recorded and accepted.
 */
#include "Win/SessionDisplay.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "Win/PrivateFolder.h"
#include "Win/ReplacementFile.h"

namespace Win {

namespace {

// The variables a window needs to reach the session's display and desktop.
const char* const displayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_SESSION_TYPE",
                                        "DBUS_SESSION_BUS_ADDRESS"};

bool IsDisplayVariable(const std::string& name) {
    for (const char* known : displayVariables) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

// Empty when the private folder cannot be had; both callers then give up without an error.
std::string DisplayFile() {
    std::string failure;
    const std::string folder = PrivateFolder("calvex-session", 0, failure);
    return folder.empty() ? std::string() : folder + "/display";
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

} // namespace

void RecordSessionDisplay() {
    // A process without a display leaves the recorded file alone, so it cannot overwrite the
    // settings of a real session.
    if (!HasDisplay()) {
        return;
    }
    std::string text;
    for (const char* name : displayVariables) {
        const char* value = std::getenv(name);
        // A line break in a value would split its entry in two when read back, so such a variable
        // is left out.
        if (value != nullptr && *value != '\0' && std::string(value).find('\n') == std::string::npos) {
            text += std::string(name) + "=" + value + "\n";
        }
    }
    const std::string file = DisplayFile();
    if (file.empty()) {
        return;
    }
    // The private folder is the user's alone; the file is as well.
    CReplacementFile out(file);
    // If a write fails, no commit follows and an earlier record stays as it was.
    if (out.Ready() && out.Write(text.data(), text.size())) {
        out.Commit();
    }
}

bool LoadSessionDisplay() {
    const std::string file = DisplayFile();
    std::ifstream in(file);
    if (file.empty() || !in) {
        return false;
    }
    bool display = false;
    for (std::string line; std::getline(in, line);) {
        // Only the first equals sign separates: "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/x" keeps
        // "unix:path=/run/x" as its value. Lines with unlisted names are skipped, so the file
        // cannot set other variables.
        const size_t equals = line.find('=');
        if (equals == std::string::npos || !IsDisplayVariable(line.substr(0, equals))) {
            continue;
        }
        const std::string name = line.substr(0, equals);
        // Replaces a value the process already has; variables missing from the file keep theirs.
        setenv(name.c_str(), line.c_str() + equals + 1, 1);
        display = display || name == "DISPLAY" || name == "WAYLAND_DISPLAY";
    }
    return display;
}

} // namespace Win
