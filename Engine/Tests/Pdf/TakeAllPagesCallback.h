// The add-images callback of tests and benchmarks: every page of every file is
// taken, no password is known, and an engine error goes to the given report
// (ignored when there is none).
#pragma once

#include <string>

#include "Engine/Batch.h"
#include "OxObj/Object.h"

namespace EngineTesting {

class CTakeAllPagesCallback : public IBatchAddImagesCallback, public OxObj::CObject {
public:
    using TErrorReport = void (*)(const std::string& text);
    explicit CTakeAllPagesCallback(TErrorReport report = nullptr) : report(report) {}

    void Pump() override {}
    bool Continue() override { return true; }
    void Reserved() override {}
    void Wake() override {}
    void OnProgress(int, int) override {}
    void OnError(const OxObj::CUnicodeString&, int, const OxObj::CUnicodeString& text) override {
        if (report) {
            report(text.ToUtf8());
        }
    }
    int RequestPassword(const OxObj::CUnicodeString&, OxObj::CString&) override { return PA_NoAnswer; }
    void ChoosePages(const OxObj::CUnicodeString&, int, int count, OxObj::CDynamicBitSet& pages) override {
        for (int i = 0; i < count; i++) {
            pages.Set(i);
        }
    }

private:
    TErrorReport report;
};

} // namespace EngineTesting
