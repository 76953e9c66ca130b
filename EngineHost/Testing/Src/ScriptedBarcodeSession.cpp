/*
 * Plays the barcode script into the caller's texts without looking at an image. Run copies the
 * script under the lock, then gives reading i to text i: character records spread over the block's
 * rectangle, then the values, then a callback that may end the run.
 */
#include "ScriptedBarcodeSession.h"

#include "OxObj/Exception.h"
#include "Scripts.h"

namespace EngineHost {

using OxObj::CRect;

void CScriptedBarcodeSession::Run(Barcodes::IBarcodeText** texts, int count,
                                  Barcodes::IBarcodeRecognizerCallback* callback) {
    // A copy keeps the lock out of the calls to texts and callback below; the mutex is not
    // recursive, so a callback that set a script would otherwise deadlock.
    std::vector<CScriptedBarcode> readings;
    {
        std::lock_guard<std::mutex> guard(CScripts::Get().lock);
        if (!CScripts::Get().barcodes) {
            OxObj::GenerateCheck(ERR_HOST_NO_RECOGNIZER, u"barcode reader");
        }
        readings = *CScripts::Get().barcodes;
    }
    if (count < 0 || (count > 0 && texts == nullptr)) {
        OX_INTERNAL_ERROR();
    }
    // Texts beyond the script's end get neither characters nor a callback.
    for (int i = 0; i < count && i < static_cast<int>(readings.size()); i++) {
        Barcodes::IBarcodeText* text = texts[i];
        if (text == nullptr || text->GetBlock() == nullptr) {
            OX_INTERNAL_ERROR_AT("Object.h", 252);
        }
        const CRect rect = text->GetBlock()->GetRect();
        const CScriptedBarcode& reading = readings[i];
        const int length = reading.Text.Length();
        for (int c = 0; c < length; c++) {
            const CRect charRect = CharacterRect(rect, c, length);
            text->AppendChar({static_cast<WORD>(reading.Text[c]), static_cast<int16_t>(reading.Quality), charRect.left,
                              charRect.top, charRect.right, charRect.bottom, 0});
        }
        // A zero in the script means "not reported": the setter is not called at all.
        if (reading.Values[0] != 0) {
            text->SetValue1(reading.Values[0]);
        }
        if (reading.Values[1] != 0) {
            text->SetValue2(reading.Values[1]);
        }
        if (reading.Values[2] != 0) {
            text->SetValue3(reading.Values[2]);
        }
        if (callback != nullptr && !callback->OnBarcode(i, rect, 0)) {
            break;
        }
    }
}

} // namespace EngineHost
