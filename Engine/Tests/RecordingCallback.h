// An add-images callback for tests: records the errors the batch reports,
// answers passwords from a list and chooses every page.
#pragma once

#include <string>
#include <vector>

#include "Engine/Engine.h"
#include "OxObj/BitSet.h"

namespace EngineTesting {

// Records what the batch tells and answers passwords from a list.
class CRecordingCallback : public IBatchAddImagesCallback, public OxObj::CObject {
public:
    void Pump() override {}
    bool Continue() override { return continues-- > 0; }
    void Reserved() override {}
    void Wake() override {}
    void OnProgress(int, int) override {}
    void OnError(const OxObj::CUnicodeString&, int, const OxObj::CUnicodeString& text) override {
        errors.push_back(text.ToUtf8());
    }
    int continues = 1000; // answers of Continue that are true
    int RequestPassword(const OxObj::CUnicodeString&, OxObj::CString& password) override {
        if (questions >= static_cast<int>(passwords.size())) {
            return PA_NoAnswer;
        }
        password = passwords[questions++].c_str();
        return PA_Given;
    }
    void ChoosePages(const OxObj::CUnicodeString&, int, int count, OxObj::CDynamicBitSet& pages) override {
        for (int i = 0; i < count; i++) {
            pages.Set(i);
        }
    }

    std::vector<std::string> passwords;
    int questions = 0;
    std::vector<std::string> errors;
};

// Adds the file to the batch through the callback; the batch's answer.
inline DWORD AddFile(IBatch& batch, const std::string& path, CRecordingCallback& callback,
                     OxObj::CArray<OxObj::CPtr<IBatchPage>>& added) {
    OxObj::CArray<OxObj::CUnicodeString> paths;
    paths.Add(OxObj::CUnicodeString::FromUtf8(path));
    return batch.AddImages(paths, added, &callback);
}

} // namespace EngineTesting
