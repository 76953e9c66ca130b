// The objects a born-digital page brings of its own: raster and shading
// images, vector drawings with their graphics state, text blocks of text
// runs, annotations. They reach the library through IPageObjectSource.
//
// Slot 0 of every object is its kind; the library's calls name the other
// operations from 1 on, which are their slots here.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "OxObj/Object.h"
#include "OxObj/Rational.h"
#include "OxObj/UnicodeString.h"

namespace Image {
class IImage;
}
class IObjectCollection;

enum TPageObjectKind {
    POK_Raster = 0,
    POK_Shading = 1,
    POK_Drawing = 2,
    POK_TextBlock = 3,
    POK_TextRun = 4,
    POK_Annotation = 5,
    POK_GraphicsState = 6,
    POK_RunAttributes = 7
};

// A description the host fills: 32-bit values, named by their position from
// 1 in the calls (value n is Values[n - 1]).
struct CPageObjectDescription {
    int32_t Values[16];
};

// One character of a text run (9 values).
struct CPageCharRecord {
    int32_t Unused;
    int32_t Code;  // UTF-16
    int32_t Flags; // 0x2: the code stands for an unknown character (U+FFFD)
    int32_t OriginX;
    int32_t OriginY;
    int32_t Left;
    int32_t Top;
    int32_t Right;
    int32_t Bottom;
};
static_assert(sizeof(CPageCharRecord) == 36);

// One element of a drawing's path: type 0 move, 1 line, 2-4 curves ending at
// the third pair, 5 rectangle, 6 close; three pairs of coordinates.
struct CPathElement {
    int32_t Type;
    int32_t Points[6];
};
static_assert(sizeof(CPathElement) == 28);

class IPageObject : public virtual OxObj::IObject {
public:
    virtual int GetObjectKind() const = 0; // slot 0: TPageObjectKind
};

// A raster or shading image.
class IPageImageObject : public IPageObject {
public:
    virtual Image::IImage* GetImage() = 0;    // slot 1: its pixels, null when the host gives none
    virtual int GetResolution() const = 0;    // slot 2
    virtual OxObj::CRect GetRect() const = 0; // slot 3: page-image pixels
};

class IPageAnnotation : public IPageObject {
public:
    virtual OxObj::CRect GetRect() const = 0; // slot 1
    virtual int GetType() const = 0;          // slot 2
};

class IPageGraphicsState : public IPageObject {
public:
    virtual OxObj::rational GetLineWidth() const = 0; // slot 1: pixels
    virtual void
    GetStrokeDescription(CPageObjectDescription& out) const = 0; // slot 2: value 11 the colour (24 bits, -1 none)
    virtual void GetFillDescription(CPageObjectDescription& out) const = 0; // slot 3: value 11 the colour
};

class IPageDrawing : public IPageObject {
public:
    virtual DWORD GetPaintFlags() const = 0;                               // slot 1: 0x1 stroke, 0x2/0x4 fill
    virtual int GetPathElementCount() const = 0;                           // slot 2
    virtual OxObj::CRect GetRect() const = 0;                              // slot 3
    virtual IPageGraphicsState* GetGraphicsState() = 0;                    // slot 4: may be null
    virtual void GetPath(OxObj::CArray<CPathElement>& elements) const = 0; // slot 5: replaces the array's content
};

// The attributes of a text run. Kind 4: unusable; 7: without size.
class IPageRunAttributes : public IPageObject {
public:
    virtual OxObj::CUnicodeString GetFontName() const = 0;              // slot 1
    virtual int GetKind() const = 0;                                    // slot 2
    virtual OxObj::rational GetFontSize() const = 0;                    // slot 3
    virtual DWORD GetFlags() const = 0;                                 // slot 4
    virtual void GetDescription(CPageObjectDescription& out) const = 0; // slot 5: value 11 the mode value
};

class IPageTextRun : public IPageObject {
public:
    virtual OxObj::CRect GetRect() const = 0;        // slot 1
    virtual IPageRunAttributes* GetAttributes() = 0; // slot 2
    // slot 3: value 1 the run mode (3 a bare rectangle), values 6/7 the font
    // size as numerator/denominator, value 12 the direction (0-4).
    virtual void GetDescription(CPageObjectDescription& out) const = 0;
    // slot 4: values 7/8 the ascent as numerator/denominator.
    virtual void GetMetrics(CPageObjectDescription& out) const = 0;
    virtual OxObj::CUnicodeString GetText() const = 0;               // slot 5
    virtual int GetCharCount() const = 0;                            // slot 6
    virtual void GetChar(int index, CPageCharRecord& out) const = 0; // slot 7
    virtual int GetRunId() const = 0;                                // slot 8
};

class IPageTextBlock : public IPageObject {
public:
    virtual OxObj::CRect GetRect() const = 0; // slot 1
    virtual IObjectCollection* GetRuns() = 0; // slot 2: IPageTextRun items
};
