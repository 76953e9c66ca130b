// The engine host library EngineHost.so: the real host objects of the
// layout library, registered with the base library's factory when the
// library is loaded, and the scripts of its recogniser test doubles.
#pragma once

#include <string>
#include <vector>

#include "Host/EngineHost.h"
#include "OxObj/UnicodeString.h"

namespace EngineHost {

// Registers every name of HostNames with the factory. Runs once when
// EngineHost.so is loaded (a static object of the library); calling it again
// does nothing. UnregisterEngineHostObjects withdraws them (at unload).
void RegisterEngineHostObjects();
void UnregisterEngineHostObjects();

// A page over an image document, its layout sized and set to the image's resolution.
OxObj::CPtr<IAnalysisPage> CreatePage(Image::IImageDocument* document);
// A page over an image file (see IImageServices::LoadDocument).
OxObj::CPtr<IAnalysisPage> CreatePageFromFile(const OxObj::CUnicodeString& path);

// Pictures for tests and tools: rows of '#' (black), '+' (mid grey, 128)
// and '.' (white), all of one length.
using TPicture = std::vector<std::string>;
// A page document of the colour kind drawn from the picture (written through
// the image's row writer).
OxObj::CPtr<Image::IImageDocument> DrawDocument(int colorKind, const TPicture& picture, int resolution = 300);
// The picture of an image (read through its row reader): '#' for luma
// below 64, '+' below 192, '.' else.
TPicture PictureOf(Image::IImage* image);
// The picture of a document's grey or colour image, else of its
// black-and-white image.
TPicture PictureOf(Image::IImageDocument* document);

// The scripted text recogniser behind "RecognizerSession" (until the engine
// brings a real one): it reads no pixels. Each entry is one line of text at
// a rectangle in page-image coordinates; a block receives, top to bottom,
// the entries whose rectangle's centre lies in the block's bounding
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

// The scripted barcode reader behind "BarcodeRecognizerSession": the i-th
// barcode text of a run gets the i-th reading of the script (none when the
// script is shorter). Without a script, Run raises ERR_HOST_NO_RECOGNIZER.
struct CScriptedBarcode {
    OxObj::CUnicodeString Text;
    int Quality = 100;
    int Values[3] = {0, 0, 0};
};
void SetBarcodeScript(const std::vector<CScriptedBarcode>& readings);
void ClearBarcodeScript();

// The readings the scripted session's RecognizeLetter gives for any letter
// image (best first). Without a script it raises ERR_HOST_NO_RECOGNIZER.
void SetLetterScript(const std::vector<CLetterVariant>& variants);

// Clears every script: the state every test starts from.
void ResetHostState();

} // namespace EngineHost
