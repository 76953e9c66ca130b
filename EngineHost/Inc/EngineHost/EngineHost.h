// The engine host library EngineHost.so: the real host objects of the
// layout library, registered with the base library's factory when the
// library is loaded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Host/HostInterfaces.h"
#include "OxObj/UnicodeString.h"

namespace EngineHost {

// Registers every name of HostNames with the factory. Runs once when
// EngineHost.so is loaded (a static object of the library); calling it again
// does nothing. UnregisterEngineHostObjects withdraws them (at unload).
void RegisterEngineHostObjects();
void UnregisterEngineHostObjects();
// Registers the host's own class for one of its names again, after a test
// lent the name to another class (EngineHostTesting); an unknown name is an
// internal error.
void RegisterEngineHostObject(const WCHAR* name);

// The most pixels a page image may have, a page read from an image file or
// rendered from a PDF: an A2 sheet at 300 dpi is 4961 x 7016, 34.8 million.
// A larger image (a poster, a file that claims a sheet of metres) would take
// several bytes a pixel in each of its copies.
inline constexpr long long MaxPagePixels = 40'000'000;

// A page over an image document, its layout sized and set to the image's resolution.
OxObj::CPtr<IAnalysisPage> CreatePage(Image::IImageDocument* document);
// A page over an image file (see IImageServices::LoadDocument).
OxObj::CPtr<IAnalysisPage> CreatePageFromFile(const OxObj::CUnicodeString& path);

// Lets go of the image of a page made by CreatePage, and of the pixels of
// its own rasters, while its layout, own objects and results stay: the
// page's next GetImageDocument takes its image, and the rasters their pixels,
// from the page source makes (which must give the same pixels, and raises its
// own errors); until then the rasters give none (as for a host that gives
// none). A page of another kind, or one released already, is left as it is.
// The caller makes sure no one is reading the old image.
void ReleasePageImage(IAnalysisPage* page, std::function<OxObj::CPtr<IAnalysisPage>()> source);
// Whether the page's image is released and not made again yet.
bool IsPageImageReleased(IAnalysisPage* page);
// How many times the page's image was replaced (IAnalysisPage::ReplaceImage)
// since CreatePage; -1 for a page of another kind.
int CountImageReplacements(IAnalysisPage* page);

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

// Drops the process state the host keeps for the calling thread (its
// initialised text recognisers): the state every test starts from.
void ResetHostState();
// The Lingotab language id of a recognition language's data name ("eng",
// "deu", "chi_sim"); 0 for a name the text recogniser does not know.
WORD LanguageIdOfRecognitionData(const std::string& name);

// Marks unreadable (character flag 0x2) the own text of every font on the
// page whose words are junk: of a font's words (at least eight of three
// letters or more) at most a fifth are words of the languages' dictionaries,
// while at least half of a dozen of them, read from the page image, are.
// The font's text is then recognised from the image like a scan's. Uses the
// calling thread's text recogniser for the parameters' languages; returns
// the number of fonts marked (0 for a page without own text).
int MarkJunkFonts(IAnalysisPage* page, IRecognizerParams* params);
// Marks unreadable (character flag 0x2) each line of the own text of a page
// whose text lies over a scan (a picture under four fifths of the page) or
// is not drawn at all (a layer over drawn shapes of letters) when
// a word of the line disagrees with the line read from the page image under
// it (an earlier recognition's layer of another page, or read badly); the
// lines that agree keep their text. Returns the number of text runs marked;
// 0 when the layer agrees, when the page has no scan under its text or fewer
// than three words.
int MarkTextLayerOffTheInk(IAnalysisPage* page, IRecognizerParams* params);

// The number of initialised text recognisers the calling thread holds (one
// per language set it recognised in).
int CountRecognizerInstances();
// The number of text recognisers the process has initialised so far, on any
// thread (a thread that takes over an ended thread's adds none).
long CountRecognizerStarts();
// The number of images the calling thread's text recognisers were handed to
// read since its host state was last reset (a block read whole is one; each
// part read again alone, one more).
long CountRecognizerReadings();

// A word read inside a picture, its rectangle in page pixels.
struct CPictureWord {
    OxObj::CRect Rect;
    std::u16string Text;
    bool Turned = false; // set up or down the picture
};
// The words the recogniser reads surely inside rect of the image (a chart's
// labels, its scale, its key), in the params' languages: upright words, and
// words set up or down the picture (an axis's title) read with the picture
// turned, whole where they stand across its left or right edge. A shape the
// recogniser is unsure of (a photograph's texture, the edge of a drawing)
// gives no word.
std::vector<CPictureWord> ReadPictureWords(Image::IImage* image, const OxObj::CRect& rect, IRecognizerParams* params);
// Whether the text is a word a picture's label holds: letters or figures
// (not both), with a sign or a mark of punctuation at its ends ("34%",
// "(1900)", "£5", "wool,"), two letters at the least; read turned, three
// letters or figures at the least. Pieces of strokes read as letters are
// none ("“v", "l0", "|").
bool IsLabelWord(const std::u16string& text, bool turned);

} // namespace EngineHost
