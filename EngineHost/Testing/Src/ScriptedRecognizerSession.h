// The scripted text recogniser (see EngineHostTesting/ScriptedSessions.h).
#pragma once

#include <set>

#include "Host/Recognition.h"

namespace EngineHost {

// Handles belong to one session object, while the scripts are shared by all of them through
// CScripts.
class CScriptedRecognizerSession : public CBinaryAttributesImpl<IRecognizerSession> {
public:
    DWORD Install(IRecognizerParams* params) override;
    void ReleaseParams(DWORD handle, int count) override;
    DWORD Recognize(IRecognizerBlock** blocks, int count, IRecognizerCallback* callback, HWND mainWindow,
                    IPageObjectSource* objects) override;
    void RecognizeLetter(Image::IImage* image, DWORD flags, OxObj::CArray<CLetterVariant>& variants) override;
    DWORD TranslateValue(DWORD value) override;
    int GetInstalledCount() const override { return static_cast<int>(installed.size()); }
    bool IsInstalled(DWORD handle) const override { return installed.count(handle) != 0; }
    void Flush() override {}
    int IsDictionaryWord(DWORD handle, const OxObj::CUnicodeString& word) override;

private:
    // Call without the script lock held, and only after a line script is known to be set.
    void FillBlock(IRecognizerBlock* block);
    static void MarkDictionaryWords(IRecognizerText& text);

    // Handles given out and not yet released.
    std::set<DWORD> installed;
    // Starts at 1 because 0 is the answer for null parameters and a zero value; released handles
    // are not given out again.
    DWORD nextHandle = 1;
};

} // namespace EngineHost
