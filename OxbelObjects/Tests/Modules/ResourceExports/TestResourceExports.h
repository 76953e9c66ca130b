// The exports of a resource module over a small message table, for the
// test modules: each module defines testMessages (sorted by name as
// unsigned 16-bit code units) and includes this header once.
#pragma once

#define TEST_RESOURCE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct CTestMessage {
    const char16_t* name;
    const char16_t* text;
};

// Defined by the module.
extern const CTestMessage testMessages[];
extern const int testMessageCount;

// String ids are positions in the table plus this base.
constexpr int firstTestMessageId = 100;

int CompareNames(const char16_t* a, const char16_t* b) {
    for (;; a++, b++) {
        if (*a != *b) {
            return *a < *b ? -1 : 1;
        }
        if (*a == 0) {
            return 0;
        }
    }
}

} // namespace

TEST_RESOURCE_EXPORT int GetResourceID(const char16_t* name) {
    for (int i = 0; i < testMessageCount; i++) {
        if (CompareNames(name, testMessages[i].name) == 0) {
            return firstTestMessageId + i;
        }
    }
    return 0;
}

TEST_RESOURCE_EXPORT int NumberOfMessages() { return testMessageCount; }

TEST_RESOURCE_EXPORT const char16_t* GetMessageName(int index) { return testMessages[index].name; }

TEST_RESOURCE_EXPORT int GetMessageSystemVersion() { return 200; }

TEST_RESOURCE_EXPORT const char16_t* OxGetStringResource(unsigned id) {
    unsigned position = id - firstTestMessageId;
    if (id < static_cast<unsigned>(firstTestMessageId) || position >= static_cast<unsigned>(testMessageCount)) {
        return nullptr;
    }
    return testMessages[position].text;
}
