// The page, its layout, block list, separators and own objects.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "Host/Layout.h"
#include "Host/MarkedAreas.h"

namespace EngineHost {

// An ordered list of objects that keeps a CPtr to each entry, so an object stays alive while it is
// listed. GetItem hands out the plain pointer, which the list goes on owning.
class CObjectCollection : public IObjectCollection {
public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    OxObj::IObject* GetItem(int index) override;
    void Add(OxObj::IObject* item) override;

private:
    std::vector<OxObj::CPtr<OxObj::IObject>> items;
};

class CPageObjectSource : public IPageObjectSource {
public:
    OxObj::CRect GetPageRect() const override { return pageRect; }
    // The index into lists is the only thing that tells the four kinds apart: 0 rasters, 1
    // shadings, 2 drawings, 3 text blocks. Code that fills or reads the array by index has to keep
    // this order.
    IObjectCollection* GetRasters() override { return lists[0].Get(); }
    IObjectCollection* GetShadings() override { return lists[1].Get(); }
    IObjectCollection* GetDrawings() override { return lists[2].Get(); }
    IObjectCollection* GetTextBlocks() override { return lists[3].Get(); }
    int GetResolution() const override { return resolution; }
    bool IsEmpty() const override;
    IObjectCollection* GetAnnotations() override { return annotations.Get(); }
    // The rectangle and its resolution are set together, because the coordinates mean little
    // without the dpi. Until this call the resolution is 0.
    void SetPage(const OxObj::CRect& rect, int dpi) {
        pageRect = rect;
        resolution = dpi;
    }

private:
    OxObj::CRect pageRect;
    int resolution = 0;
    // The collections are created with the source, so the getters have an object to return even
    // before anything has been added. An empty kind is a collection with a count of 0, not a null
    // pointer.
    OxObj::CPtr<CObjectCollection> lists[4] = {OxObj::CPtr<CObjectCollection>(new CObjectCollection),
                                               OxObj::CPtr<CObjectCollection>(new CObjectCollection),
                                               OxObj::CPtr<CObjectCollection>(new CObjectCollection),
                                               OxObj::CPtr<CObjectCollection>(new CObjectCollection)};
    // Annotations sit outside the array and are reached only through their own getter, so a loop
    // over lists does not visit them.
    OxObj::CPtr<CObjectCollection> annotations{new CObjectCollection};
};

// The blocks of a layout in a fixed order; a block is addressed by its position. Inserting or
// removing shifts the positions behind it, so an index kept across such a call may name another
// block.
class CLABlockList : public ILABlockList {
public:
    int GetCount() const override { return static_cast<int>(blocks.size()); }
    ILABlock* GetItem(int index) override;
    void InsertAt(int index, ILABlock* block) override;
    void RemoveAt(int index) override;
    // Drops the list's references only. A block that someone else still holds through a CPtr lives
    // on.
    void RemoveAll() override { blocks.clear(); }
    int IndexOf(const ILABlock* block) const override;

private:
    std::vector<OxObj::CPtr<ILABlock>> blocks;
};

class CExtendedLayoutInfo : public IExtendedLayoutInfo {
public:
    OxObj::IObject* GetStoredObject() override { return stored.Get(); }
    // Replaces the former object and releases the reference to it, so a plain pointer taken
    // earlier from GetStoredObject may no longer be valid.
    void SetStoredObject(OxObj::IObject* object) override { stored = object; }
    void SetSplitPosition(int32_t x) override { splitPosition = x; }
    int32_t GetSplitPosition() const override { return splitPosition; }

private:
    OxObj::CPtr<OxObj::IObject> stored;
    // Starts at -1, which keeps a new object distinct from one whose split is at x = 0.
    int32_t splitPosition = -1;
};

class CLayoutSeparator : public CBinaryAttributesImpl<ILayoutSeparator> {
public:
    int GetOrientation() const override { return horizontal; }
    void SetOrientation(int value) override;
    int IsDotted() const override { return dotted; }
    void SetDotted(int value) override;
    OxObj::CRect GetRect() const override { return rect; }
    void SetRect(const OxObj::CRect& value) override { rect = value; }
    int GetThickness() const override { return thickness; }
    void SetThickness(int pixels) override;

private:
    // A new separator is horizontal, solid and one pixel thick, with a default rectangle, until
    // the setters say otherwise.
    int horizontal = 1;
    int dotted = 0;
    OxObj::CRect rect;
    int thickness = 1;
};

class CSeparatorCollection : public ISeparatorCollection {
public:
    int GetCount() const override { return static_cast<int>(separators.size()); }
    ILayoutSeparator* GetItem(int index) override;
    int Add() override;
    void RemoveAt(int index) override;
    // Releases the separators and leaves the collection itself in place, so a pointer to the
    // collection stays usable.
    void RemoveAll() override { separators.clear(); }

private:
    std::vector<OxObj::CPtr<ILayoutSeparator>> separators;
};

// Implements two unrelated interfaces on one object: code that holds an IPageLayout gets at the
// marked areas by casting to IMarkedAreas.
class CPageLayout : public IPageLayout, public IMarkedAreas {
public:
    OxObj::CSize GetSize() const override { return size; }
    void SetSize(int width, int height) override;
    ILABlockList* GetBlocks() override { return blocks.Get(); }
    OxObj::CRect GetEffectiveRect() const override { return effectiveRect; }
    void SetEffectiveRect(const OxObj::CRect& rect) override { effectiveRect = rect; }
    // Only counts: three calls on a new layout make GetRunCount return 3.
    void EndOfRun() override { runCount++; }
    // Takes no argument, so it can raise the flag but not clear it.
    void CompleteSeparators() override { separatorsComplete = true; }
    // Returned as a plain IObject; a caller that wants the split position or the stored object has
    // to cast it to IExtendedLayoutInfo.
    OxObj::IObject* GetExtendedInfo() override { return extendedInfo.Get(); }
    int GetResolution() const override { return resolution; }
    ISeparatorCollection* GetSeparators() override { return separators.Get(); }
    void SetResolution(int dpi) override { resolution = dpi; }
    int GetRunCount() const override { return runCount; }
    bool AreSeparatorsComplete() const override { return separatorsComplete; }
    bool GetPageLevels(int& black, int& white) const override;
    void SetPageLevels(int black, int white) override;
    IPageObjectSource* GetPageObjects() override { return pageObjects.Get(); }
    void SetPageObjects(IPageObjectSource* objects) override { pageObjects = objects; }
    // Gives out the layout's own vector, so callers change it in place. Adding areas may move the
    // elements and invalidate references to them.
    std::vector<CMarkedArea>& GetMarkedAreas() override { return markedAreas; }

private:
    OxObj::CPtr<IPageObjectSource> pageObjects;
    std::vector<CMarkedArea> markedAreas;
    OxObj::CSize size;
    int resolution = 0;
    OxObj::CRect effectiveRect;
    // The block list, separators and extended info are made with the layout and have no setters
    // here. Callers change their contents, not the objects.
    OxObj::CPtr<CLABlockList> blocks{new CLABlockList};
    OxObj::CPtr<CSeparatorCollection> separators{new CSeparatorCollection};
    OxObj::CPtr<CExtendedLayoutInfo> extendedInfo{new CExtendedLayoutInfo};
    int runCount = 0;
    bool separatorsComplete = false;
    // The defaults 0 and 255 look like any real pair of levels, so whether levels were given needs
    // a flag of its own.
    bool hasLevels = false;
    int blackLevel = 0;
    int whiteLevel = 255;
};

// Ties a page's image to its layout and objects. The image may be dropped to save memory and
// rebuilt through a TImageSource, while the layout and objects stay.
class CAnalysisPage : public IAnalysisPage {
public:
    using TImageSource = std::function<OxObj::CPtr<IAnalysisPage>()>;

    IPageLayout* GetLayout() override { return layout.Get(); }
    IPageObjectSource* GetOwnObjects() override { return ownObjects.Get(); }
    // A released image is made again here, once, by its source.
    Image::IImageDocument* GetImageDocument() override;
    void ReplaceImage(Image::IImage* image, int rotationCode, DWORD mode) override;
    void SetImageDocument(Image::IImageDocument* value) override;
    // Hands the same source to the page and the layout, so GetOwnObjects and the layout's
    // GetPageObjects agree. Calling SetPageObjects on the layout directly changes only the
    // layout's side.
    void SetOwnObjects(IPageObjectSource* objects) override {
        ownObjects = objects;
        layout->SetPageObjects(objects);
    }
    int GetRotationCode() const override { return rotationCode; }
    DWORD GetImageMode() const override { return imageMode; }

    // See ReleasePageImage (EngineHost.h).
    void ReleaseImage(TImageSource source);
    bool IsImageReleased() const;
    int GetReplacementCount() const { return replacements; }

private:
    // Sets the document; the layout takes its size and resolution.
    void Adopt(Image::IImageDocument* value);

    // Made with the page and never null, which SetOwnObjects relies on. A new image updates this
    // same layout, so pointers from GetLayout stay good for the life of the page.
    OxObj::CPtr<CPageLayout> layout{new CPageLayout};
    OxObj::CPtr<IPageObjectSource> ownObjects;
    // Guards document and source: a page's image may be let go by one thread
    // (the batch's page cache) and asked for by another.
    mutable std::mutex imageLock;
    OxObj::CPtr<Image::IImageDocument> document;
    TImageSource source; // set while the image is released
    int rotationCode = 0;
    DWORD imageMode = 0;
    int replacements = 0;
};

} // namespace EngineHost
