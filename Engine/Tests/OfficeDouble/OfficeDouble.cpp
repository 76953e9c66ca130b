// A stand-in for LibreOffice's converter, for the tests of the kept
// converter. Started without --convert-to it is an instance: it listens on a
// local socket named after its profile (as the real one does) and converts
// what it is handed. Started with --convert-to it hands the document to the
// instance of its profile and waits for it, or converts it itself when no
// instance listens. Its "conversion" writes a compound file's signature and
// then the source.
//
// It notes each start in $OFFICE_DOUBLE_NOTES/starts, one line each:
// "instance PID", "client PID served" or "client PID alone". Behaviour:
//   OFFICE_DOUBLE_INSTANCE=quit   an instance ends at once (cannot be kept)
//   OFFICE_DOUBLE_DIE_AT=N        an instance dies on its N-th document
//   OFFICE_DOUBLE_LISTEN_AFTER=MS an instance listens only after MS
//                                 milliseconds (the real one takes seconds)
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

void Note(const std::string& line) {
    std::ofstream(Env("OFFICE_DOUBLE_NOTES") + "/starts", std::ios::app) << line << "\n";
}

// An abstract socket: nothing of it is left on disk.
sockaddr_un AddressOf(const std::string& profile) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name =
            "calvex-office-double-SingleOfficeIPC_" + std::to_string(std::hash<std::string>{}(profile));
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    return address;
}

socklen_t LengthOf(const std::string& profile) {
    const std::string name =
            "calvex-office-double-SingleOfficeIPC_" + std::to_string(std::hash<std::string>{}(profile));
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

bool Convert(const std::string& extension, const std::string& outFolder, const std::string& source) {
    std::ifstream in(source, std::ios::binary);
    const std::string stem = source.substr(source.rfind('/') + 1, source.rfind('.') - source.rfind('/') - 1);
    std::ofstream out(outFolder + "/" + stem + "." + extension, std::ios::binary);
    out << "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" << in.rdbuf();
    return static_cast<bool>(out);
}

int Serve(const std::string& profile) {
    if (Env("OFFICE_DOUBLE_INSTANCE") == "quit") {
        return 0;
    }
    const int dieAt = std::atoi(Env("OFFICE_DOUBLE_DIE_AT").c_str());
    usleep(static_cast<useconds_t>(std::atoi(Env("OFFICE_DOUBLE_LISTEN_AFTER").c_str())) * 1000);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = AddressOf(profile);
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), LengthOf(profile)) != 0 ||
        listen(listener, 4) != 0) {
        return 2;
    }
    for (int served = 1;; served++) {
        const int connection = accept(listener, nullptr, nullptr);
        if (connection < 0) {
            continue;
        }
        std::string request;
        char byte = 0;
        while (read(connection, &byte, 1) == 1 && byte != '\n') {
            request += byte;
        }
        if (served == dieAt) {
            raise(SIGKILL);
        }
        std::istringstream fields(request);
        std::string extension, outFolder, source;
        std::getline(fields, extension, '\t');
        std::getline(fields, outFolder, '\t');
        std::getline(fields, source, '\t');
        const char* answer = Convert(extension, outFolder, source) ? "done\n" : "failed\n";
        if (write(connection, answer, std::strlen(answer)) < 0) {
            // The client is gone.
        }
        close(connection);
    }
}

int HandOn(const std::string& profile, const std::string& extension, const std::string& outFolder,
           const std::string& source) {
    const int connection = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = AddressOf(profile);
    if (connect(connection, reinterpret_cast<const sockaddr*>(&address), LengthOf(profile)) != 0) {
        Note("client " + std::to_string(getpid()) + " alone");
        return Convert(extension, outFolder, source) ? 0 : 1;
    }
    Note("client " + std::to_string(getpid()) + " served");
    const std::string request = extension + "\t" + outFolder + "\t" + source + "\n";
    if (write(connection, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
        return 1;
    }
    char answer[16] = {};
    const ssize_t got = read(connection, answer, sizeof answer - 1);
    return got > 0 && std::strcmp(answer, "done\n") == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string profile, extension, outFolder, source;
    for (int i = 1; i < argc; i++) {
        const std::string argument = argv[i];
        if (argument.rfind("-env:UserInstallation=", 0) == 0) {
            profile = argument.substr(std::strlen("-env:UserInstallation="));
        } else if (argument == "--convert-to" && i + 1 < argc) {
            extension = argv[++i];
        } else if (argument == "--outdir" && i + 1 < argc) {
            outFolder = argv[++i];
        } else if (argument.rfind("-", 0) != 0) {
            source = argument;
        }
    }
    if (profile.empty()) {
        return 2;
    }
    if (extension.empty()) {
        Note("instance " + std::to_string(getpid()));
        return Serve(profile);
    }
    return HandOn(profile, extension.substr(0, extension.find(':')), outFolder, source);
}
