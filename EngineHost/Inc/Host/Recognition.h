// The recognition session ("RecognizerSession") and the objects the library
// hands it: recognition blocks with their images, lines, separators, drop
// capitals and textures, and the recognition callback.
#pragma once

#include "Host/Layout.h"
#include "Host/Params.h"
#include "Host/Text.h"
#include "Win/Types.h"

class ITextureRegionDescription;

// A counted array the library builds for the recogniser.
template <class T>
class IArray : public virtual OxObj::IObject {
public:
    virtual int GetCount() const = 0;  // slot 0
    virtual T* GetItem(int index) = 0; // slot 1
};

// An empty zone of a text line (the library hands none).
class IVerticalSeparatorZone : public virtual OxObj::IObject {
public:
    virtual OxObj::CRect GetRect() const = 0; // slot 0
};

// One text line of a recognition block. Attribute 0x1: a split piece of a line.
class ITextLineDescription : public IBinaryAttributes {
public:
    virtual int GetBottom() const = 0;                           // slot 2
    virtual int GetTop() const = 0;                              // slot 3
    virtual int GetOuterTop() const = 0;                         // slot 4
    virtual int GetOuterBottom() const = 0;                      // slot 5
    virtual int GetLeftLimit() const = 0;                        // slot 6: 0 = the block's left
    virtual int GetRightLimit() const = 0;                       // slot 7: 32767 = the block's right
    virtual int GetReserved() const = 0;                         // slot 8: always 0
    virtual int GetHeight() const = 0;                           // slot 9
    virtual IArray<IVerticalSeparatorZone>* GetEmptyZones() = 0; // slot 10
};

// A separator inside a recognition block: kind 0 table grid line, 1 solid, 2 dotted.
class ISeparatorDescription : public IBinaryAttributes {
public:
    virtual int GetKind() const = 0;         // slot 2
    virtual Image::IRegion* GetRegion() = 0; // slot 3
    virtual int GetThickness() const = 0;    // slot 4
};

// A drop capital: attribute 0x1 a word the page supplied, 0x2 inverted.
class IDropCapDescription : public IBinaryAttributes {
public:
    virtual Image::IRegion* GetOuterRegion() = 0; // slot 2
    virtual Image::IRegion* GetInnerRegion() = 0; // slot 3
    virtual int GetLineIndex() const = 0;         // slot 4
};

// Receives the rows of IRecognizerImage::ReadImage.
class IImageRowReceiver : public virtual OxObj::IObject {
public:
    virtual void Begin(int width, int height, int format) = 0; // slot 0
    // slot 1: one row: 4 x (pairs + 1) bytes black-and-white, width bytes
    // grey, 3 x width bytes colour.
    virtual void ReceiveRow(const void* data, int byteCount) = 0;
};

// Image formats of IRecognizerImage::ReadImage.
enum TRecognizerImageFormat { RIF_FormatBlackWhite = 0, RIF_FormatGray = 0x1, RIF_FormatRGB = 0x2 };

// The image of a recognition block. Attributes 0x1 grey available, 0x2
// colour available, 0x4 inverted.
class IRecognizerImage : public IBinaryAttributes {
public:
    virtual int GetWidth() const = 0;                                                                         // slot 2
    virtual int GetHeight() const = 0;                                                                        // slot 3
    virtual int GetResolution() const = 0;                                                                    // slot 4
    virtual OxObj::rational GetSkew() const = 0;                                                              // slot 5
    virtual int GetRotation() const = 0;                                                                      // slot 6
    virtual int GetHorizontalResolution() const = 0;                                                          // slot 7
    virtual int GetVerticalResolution() const = 0;                                                            // slot 8
    virtual void ReadImage(int setting, IImageRowReceiver* receiver, int format, int extra, DWORD color) = 0; // slot 9
};

// One recognition block (a text block or a table cell) as the library
// offers it. Kind 1 text, 2 cell.
class IRecognizerBlock : public IBinaryAttributes {
public:
    virtual IRecognizerImage* GetImage() = 0;                             // slot 2
    virtual Image::IRegion* GetRegion() = 0;                              // slot 3: block-image coordinates
    virtual int GetPreprocessingValue() const = 0;                        // slot 4
    virtual DWORD GetSessionParamsHandle() const = 0;                     // slot 5
    virtual IArray<ITextLineDescription>* GetTextLines() = 0;             // slot 6
    virtual IArray<IDropCapDescription>* GetDropCaps() = 0;               // slot 7
    virtual IArray<ISeparatorDescription>* GetHorizontalSeparators() = 0; // slot 8
    virtual IArray<ISeparatorDescription>* GetVerticalSeparators() = 0;   // slot 9
    virtual IArray<ITextureRegionDescription>* GetTextureRegions() = 0;   // slot 10
    virtual IRecognizerText* GetRecognizedText() = 0;                     // slot 11: the text to fill
    virtual int GetKind() const = 0;                                      // slot 12
    virtual bool RegionToPage(Image::IRegion* region) const = 0;          // slot 13
    virtual bool RectToPage(OxObj::CRect& rect) const = 0;                // slot 14
    virtual bool PointToPage(OxObj::CPoint& point) const = 0;             // slot 15
    virtual bool RegionFromPage(Image::IRegion* region) const = 0;        // slot 16
    virtual bool RectFromPage(OxObj::CRect& rect) const = 0;              // slot 17
    virtual bool PointFromPage(OxObj::CPoint& point) const = 0;           // slot 18
};

// Implemented by the library: the recogniser reports each block.
class IRecognizerCallback : public virtual OxObj::IObject {
public:
    // slot 0: false stops the recognition.
    virtual bool OnBlockRecognized(int step, int percent, int index, IRecognizerText* text) = 0;
    // slot 1: index -1 is the page.
    virtual void OnMessage(int code, const OxObj::CUnicodeString& text, int index) = 0;
};

// One reading of a single letter.
struct CLetterVariant {
    WCHAR Code;
    int Confidence;
    int Third;
};

// Bits of IRecognizerSession::Recognize.
enum TRecognizeResult : DWORD {
    RR_Stopped = 0x1,   // the callback asked to stop
    RR_Incomplete = 0x2 // some block could not be recognised
};

// "RecognizerSession". The library's PassRecognizerSessionValue uses
// TranslateValue (slot 6), Flush (slot 9) and ReleaseParams (slot 3).
class IRecognizerSession : public IBinaryAttributes {
public:
    virtual DWORD Install(IRecognizerParams* params) = 0;    // slot 2: a handle; 0 = failure
    virtual void ReleaseParams(DWORD handle, int count) = 0; // slot 3
    // slot 4: recognises the blocks into their recognised texts; TRecognizeResult bits.
    virtual DWORD Recognize(IRecognizerBlock** blocks, int count, IRecognizerCallback* callback, HWND mainWindow,
                            IPageObjectSource* objects) = 0;
    // slot 5: the readings of one letter image, best first.
    virtual void RecognizeLetter(Image::IImage* image, DWORD flags, OxObj::CArray<CLetterVariant>& variants) = 0;
    virtual DWORD TranslateValue(DWORD value) = 0;    // slot 6: a session value to a handle
    virtual int GetInstalledCount() const = 0;        // slot 7
    virtual bool IsInstalled(DWORD handle) const = 0; // slot 8
    virtual void Flush() = 0;                         // slot 9
    // slot 10: whether the word is one of the dictionaries of the languages
    // installed under the handle: 1 it is, 0 it is not, -1 when there is no
    // dictionary to ask (a recogniser without one, an unknown handle).
    virtual int IsDictionaryWord(DWORD handle, const OxObj::CUnicodeString& word) {
        (void)handle;
        (void)word;
        return -1;
    }
};

// "TypographicRecognizerInfo": what a recognised character code can stand
// for in text.
class IRecognizerInfo : public virtual OxObj::IObject {
public:
    // slot 0: the strings the code stands for (none for 0 and U+FFFD): the
    // character itself, and for a ligature also its letters ("fi" for U+FB01).
    virtual void GetCharStrings(int textType, DWORD flags, WCHAR code,
                                OxObj::CArray<OxObj::CUnicodeString>& strings) const = 0;
};
