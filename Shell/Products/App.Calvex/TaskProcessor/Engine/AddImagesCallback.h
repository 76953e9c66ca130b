// The callback of the add-images stage: progress by files, open errors as
// log lines, the files' passwords from the caller's list, every page taken.
#pragma once

#include <set>
#include <string>

#include "TaskProcessor/Engine/CallbackBase.h"
#include "Engine/Callbacks.h"
#include "OxObj/AnsiString.h"
#include "OxObj/Array.h"
#include "OxObj/Messages.h"

class CAddImagesCallback : public CCallbackBase, public IBatchAddImagesCallback, public OxObj::CObject {
public:
    // passwords: empty, or one per file (internal error otherwise).
    CAddImagesCallback(IProcessContext* context, const OxObj::CArray<OxObj::CUnicodeString>& files,
                       const OxObj::CArray<OxObj::CString>& passwords);

    OxObj::CUnicodeString GetStageTitle() const override;
    int GetStageIcon() const override { return 2; }

    void Pump() override { CommonPump(); }
    bool Continue() override { return CommonContinue(); }
    void Reserved() override {}
    void Wake() override { CommonWake(); }
    void OnProgress(int filesDone, int filesLeft) override;
    void OnError(const OxObj::CUnicodeString& path, int reserved, const OxObj::CUnicodeString& text) override;
    // A file's stored password is given once: when the engine asks again the
    // password was wrong, and the answer is PA_NoAnswer with an error line.
    int RequestPassword(const OxObj::CUnicodeString& path, OxObj::CString& password) override;
    void ChoosePages(const OxObj::CUnicodeString& path, int reserved, int pageCount,
                     OxObj::CDynamicBitSet& pages) override;

    int GetPasswordBudget() const { return budget; }

private:
    OxObj::CArray<OxObj::CUnicodeString> files;
    OxObj::CArray<OxObj::CString> passwords;
    int budget;
    std::set<int> answered;
};

// The error line of a stored password the file refused (%0 the file).
extern const OxObj::CError ERR_CV_WRONG_STORED_PASSWORD;
