// Counts how often a file is put in place by rename (as every checked writer
// puts a whole file in place) while the object lives: it watches the file's
// folder for entries moved in under the file's name.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string>

class CRenameCounter {
public:
    explicit CRenameCounter(const std::string& path) {
        const size_t slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
        name = slash == std::string::npos ? path : path.substr(slash + 1);
        descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (descriptor >= 0) {
            inotify_add_watch(descriptor, folder.c_str(), IN_MOVED_TO);
        }
    }
    ~CRenameCounter() {
        if (descriptor >= 0) {
            close(descriptor);
        }
    }
    CRenameCounter(const CRenameCounter&) = delete;
    CRenameCounter& operator=(const CRenameCounter&) = delete;

    bool Watching() const { return descriptor >= 0; }

    // The renames onto the file so far.
    int Count() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = read(descriptor, buffer, sizeof buffer);
            if (length <= 0) {
                return count;
            }
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name == event->name) {
                    count++;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    std::string name;
    int descriptor = -1;
    int count = 0;
};
