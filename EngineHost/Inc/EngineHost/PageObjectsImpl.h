// The host's records of a page's own objects: plain values set by whoever
// reads the born-digital page, read by the library through the interfaces of
// Host/PageObjects.h.
#pragma once

#include <string>
#include <vector>

#include "Host/Image.h"
#include "Host/Layout.h"
#include "Host/PageObjects.h"
#include "OxObj/Exception.h"

namespace EngineHost {

// Readers of a born-digital page fill in the public fields directly, and the getters hand those
// values on, so nothing recomputes a rectangle or checks that fields agree. GetObjectKind tells
// which kind of object stands behind a common pointer. The objects form a small tree: a text block
// holds a collection of runs, a run holds its attributes, and a drawing holds its graphics state,
// each through a CPtr. Getters for these give out the held object itself, so a change made through
// it shows in its owner.
class CPageImageObject : public IPageImageObject {
public:
    // The kind is settled here and has no setter, so a shading cannot later become a raster.
    explicit CPageImageObject(bool shading = false) : kind(shading ? POK_Shading : POK_Raster) {}
    int GetObjectKind() const override { return kind; }
    Image::IImage* GetImage() override { return image.Get(); }
    int GetResolution() const override { return resolution; }
    OxObj::CRect GetRect() const override { return rect; }

    OxObj::CPtr<Image::IImage> image;
    int resolution = 0;         // of its pixels across the page
    // GetResolution answers only the value across: with 300 across and 150 down it still gives
    // 300, so code that needs the other one must read this field.
    int verticalResolution = 0; // down the page (0: as across)
    OxObj::CRect rect;

private:
    int kind;
};

class CPageAnnotation : public IPageAnnotation {
public:
    int GetObjectKind() const override { return POK_Annotation; }
    OxObj::CRect GetRect() const override { return rect; }
    int GetType() const override { return type; }

    OxObj::CRect rect;
    int type = 0;
};

class CPageGraphicsState : public IPageGraphicsState {
public:
    int GetObjectKind() const override { return POK_GraphicsState; }
    OxObj::rational GetLineWidth() const override { return lineWidth; }
    void GetStrokeDescription(CPageObjectDescription& out) const override { out = stroke; }
    void GetFillDescription(CPageObjectDescription& out) const override { out = fill; }

    OxObj::rational lineWidth{1};
    CPageObjectDescription stroke{};
    CPageObjectDescription fill{};
};

class CPageDrawing : public IPageDrawing {
public:
    int GetObjectKind() const override { return POK_Drawing; }
    DWORD GetPaintFlags() const override { return paintFlags; }
    int GetPathElementCount() const override { return static_cast<int>(path.size()); }
    OxObj::CRect GetRect() const override { return rect; }
    IPageGraphicsState* GetGraphicsState() override { return state.Get(); }
    // The array is emptied first, so one array can be reused for several drawings, and an empty
    // path leaves it empty.
    void GetPath(OxObj::CArray<CPathElement>& elements) const override {
        elements.DeleteAll();
        for (const CPathElement& element : path) {
            elements.Add(element);
        }
    }

    DWORD paintFlags = 0;
    // Kept apart from path: whoever changes the path must set this as well.
    OxObj::CRect rect;
    OxObj::CPtr<IPageGraphicsState> state;
    std::vector<CPathElement> path;
};

// The interface's getters cover every field except drawnInvisible, which can be read only through
// this class.
class CPageRunAttributes : public IPageRunAttributes {
public:
    int GetObjectKind() const override { return POK_RunAttributes; }
    OxObj::CUnicodeString GetFontName() const override { return fontName; }
    int GetKind() const override { return kind; }
    OxObj::rational GetFontSize() const override { return fontSize; }
    DWORD GetFlags() const override { return flags; }
    void GetDescription(CPageObjectDescription& out) const override { out = description; }

    OxObj::CUnicodeString fontName;
    int kind = 0;
    OxObj::rational fontSize;
    DWORD flags = 0;
    CPageObjectDescription description{};
    // The run is not drawn: a text layer over the page's ink (of a scan, or
    // of drawn shapes), whose words the ink has to bear out.
    bool drawnInvisible = false;
};

class CPageTextRun : public IPageTextRun {
public:
    int GetObjectKind() const override { return POK_TextRun; }
    OxObj::CRect GetRect() const override { return rect; }
    IPageRunAttributes* GetAttributes() override { return attributes.Get(); }
    void GetDescription(CPageObjectDescription& out) const override { out = description; }
    void GetMetrics(CPageObjectDescription& out) const override { out = metrics; }
    // Each record gives exactly one UTF-16 unit, so position i of the text belongs to the record
    // GetChar(i) gives, and the length equals GetCharCount.
    OxObj::CUnicodeString GetText() const override {
        std::u16string text;
        for (const CPageCharRecord& record : chars) {
            text.push_back(static_cast<WCHAR>(record.Code));
        }
        return OxObj::CUnicodeString(text.c_str(), static_cast<int>(text.size()));
    }
    int GetCharCount() const override { return static_cast<int>(chars.size()); }
    // Valid indexes run from 0 to GetCharCount() - 1: a run of three characters takes 0 to 2, an
    // empty run none. The check has to come first because the vector's own indexing does not test
    // its bounds.
    void GetChar(int index, CPageCharRecord& out) const override {
        if (index < 0 || index >= GetCharCount()) {
            OX_INTERNAL_ERROR();
        }
        out = chars[index];
    }
    int GetRunId() const override { return runId; }

    OxObj::CRect rect;
    // Every run starts with an attributes object of its own, so GetAttributes has one to give
    // before a reader sets any.
    OxObj::CPtr<IPageRunAttributes> attributes{new CPageRunAttributes};
    CPageObjectDescription description{};
    CPageObjectDescription metrics{};
    std::vector<CPageCharRecord> chars;
    int runId = 0;
};

class CPageTextBlock : public IPageTextBlock {
public:
    CPageTextBlock();
    int GetObjectKind() const override { return POK_TextBlock; }
    OxObj::CRect GetRect() const override { return rect; }
    IObjectCollection* GetRuns() override { return runs.Get(); }

    OxObj::CRect rect;
    OxObj::CPtr<IObjectCollection> runs;
};

} // namespace EngineHost
