// Scripted stand-ins for the host's text recogniser and barcode reader, for
// tests that must fix what is recognised. They live in the test-only library
// EngineHostTesting and take the names "RecognizerSession" and
// "BarcodeRecognizerSession" only while a CScriptedSessionsScope is alive;
// outside it those names create the real sessions.
#pragma once

#include <string>
#include <vector>

#include "Host/Recognition.h"
#include "OxObj/Geometry.h"
#include "OxObj/UnicodeString.h"

namespace EngineHost {

// The scripted text recogniser reads no pixels. Each entry is one line of
// text at a rectangle in page-image coordinates; a block receives, top to
// bottom, the entries whose rectangle's centre lies in the block's bounding
// rectangle (mapped to the page), split into words at spaces with the
// characters spread evenly over the rectangle. A block without entries is
// recognised as empty (state 2). Without a script, Recognize raises the
// check error ERR_HOST_NO_RECOGNIZER.
struct CScriptedLine {
    OxObj::CRect Rect;
    OxObj::CUnicodeString Text;
    int Confidence = 100;
};
void SetRecognizerScript(const std::vector<CScriptedLine>& lines);
void ClearRecognizerScript();

// The scripted barcode reader: the i-th barcode text of a run gets the i-th
// reading of the script (none when the script is shorter). Without a script,
// Run raises ERR_HOST_NO_RECOGNIZER.
struct CScriptedBarcode {
    OxObj::CUnicodeString Text;
    int Quality = 100;
    int Values[3] = {0, 0, 0};
};
void SetBarcodeScript(const std::vector<CScriptedBarcode>& readings);
void ClearBarcodeScript();

// The readings the scripted recogniser's RecognizeLetter gives for any
// letter image (best first). Without a script it raises ERR_HOST_NO_RECOGNIZER.
void SetLetterScript(const std::vector<CLetterVariant>& variants);

// The words of the scripted recogniser's dictionary: IsDictionaryWord answers
// from them, and a recognised word among them is marked a dictionary word
// (type 0, variant attribute 0x10), any other a word outside it (type 1).
// Without a dictionary IsDictionaryWord answers -1 and words keep type 0.
void SetDictionaryScript(const std::vector<std::u16string>& words);

// The number of textured zones each block the scripted recogniser read
// carried (GetTextureRegions), in reading order; cleared with the scripts.
std::vector<int> RecognizedBlockTextureCounts();

// Clears every script.
void ClearScripts();

// While alive, "RecognizerSession" and "BarcodeRecognizerSession" create the
// scripted sessions; its end gives the names back to the real sessions and
// clears the scripts. Scopes do not nest (a second one is an internal error).
class CScriptedSessionsScope {
public:
    CScriptedSessionsScope();
    ~CScriptedSessionsScope();
    CScriptedSessionsScope(const CScriptedSessionsScope&) = delete;
    CScriptedSessionsScope& operator=(const CScriptedSessionsScope&) = delete;
};

} // namespace EngineHost
