// One environment variable set for the life of the object and put back as
// it was afterwards; for tests of code that reads the environment.
#pragma once

#include <cstdlib>
#include <string>

class CScopedEnvironment {
public:
    CScopedEnvironment(const char* name, const std::string& value) : name(name) {
        const char* old = std::getenv(name);
        hadValue = old != nullptr;
        saved = old ? old : "";
        setenv(name, value.c_str(), 1);
    }
    ~CScopedEnvironment() {
        if (hadValue) {
            setenv(name.c_str(), saved.c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

    // The value the variable had before, empty when it had none.
    const std::string& Saved() const { return saved; }

private:
    std::string name;
    bool hadValue = false;
    std::string saved;
};
