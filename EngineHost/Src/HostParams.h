// The parameter objects of the host.
#pragma once

#include <vector>

#include "Host/Params.h"
#include "OxObj/Exception.h"

namespace EngineHost {

// An attribute-word parameter object that copies from its own class (the
// language list and paint items share their immutable entries).
template <class Interface, class Self>
class CAttributeParams : public CBinaryAttributesImpl<Interface>, public IParamsCopy {
public:
    // Assigns the whole object as a Self, attribute word included. Members that are CPtr are
    // copied as pointers, so source and copy then share what they point to, and a class that must
    // not share has to override this. Null fails the cast like a foreign class does.
    void CopyFrom(const OxObj::IObject* other) override {
        auto* source = dynamic_cast<const Self*>(other);
        if (source == nullptr) {
            OX_INTERNAL_ERROR(); // an object of another class
        }
        *static_cast<Self*>(this) = *source;
    }
};

// The second template argument has to be the class itself, since CopyFrom casts to it. These four
// classes add no fields: their state is the attribute word of the base.
class CPageFlagsParams : public CAttributeParams<IPageFlagsParams, CPageFlagsParams> {};
class CTableParams : public CAttributeParams<ITableParams, CTableParams> {};
class CPageAnalysisParams : public CAttributeParams<IPageAnalysisParams, CPageAnalysisParams> {};
class CPageSynthesisParams : public CAttributeParams<IPageSynthesisParams, CPageSynthesisParams> {};

// Has no setters, so one entry can belong to several lists at once. To change a language's mode, a
// new entry is added.
class CLanguageParams : public ILanguageParams {
public:
    CLanguageParams(WORD id, int mode, const OxObj::CUnicodeSet& alphabet) : id(id), mode(mode), alphabet(alphabet) {}
    WORD GetLanguageId() const override { return id; }
    int GetMode() const override { return mode; }
    const OxObj::CUnicodeSet& GetAlphabet() const override { return alphabet; }

private:
    WORD id;
    int mode;
    OxObj::CUnicodeSet alphabet;
};

// Copying a list copies the vector of pointers: the new list can grow or be cleared alone, while
// the entries are shared.
class CLanguageList : public ILanguageList {
public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    ILanguageParams* GetItem(int index) override;
    void Add(WORD languageId, int mode, const OxObj::CUnicodeSet& alphabet) override;
    void Clear() override { items.clear(); }

private:
    std::vector<OxObj::CPtr<ILanguageParams>> items;
};

class CRecognizerParams : public CAttributeParams<IRecognizerParams, CRecognizerParams> {
public:
    int GetTextType() const override { return textType; }
    // The code and the mask are independent values; setting one does not adjust the other.
    void SetTextType(int code) override { textType = code; }
    DWORD GetTextTypeMask() const override { return textTypeMask; }
    void SetTextTypeMask(DWORD mask) override { textTypeMask = mask; }
    ILanguageList* GetLanguages() override { return languages.Get(); }
    int GetFurtherCode() const override { return furtherCode; }
    void SetFurtherCode(int code) override { furtherCode = code; }
    int GetVerticalTextMode() const override { return verticalTextMode; }
    void SetVerticalTextMode(int mode) override { verticalTextMode = mode; }
    // The copy gets a language list of its own.
    void CopyFrom(const OxObj::IObject* other) override {
        // Must come first: the assignment makes languages point to the source's list, which the
        // next line then duplicates.
        CAttributeParams::CopyFrom(other);
        // Without this step both objects would share one list. With it, clearing the copy of a
        // list of two languages leaves two in the source.
        languages = OxObj::CPtr<CLanguageList>(new CLanguageList(*languages));
    }

private:
    int textType = 0;
    DWORD textTypeMask = 1;
    OxObj::CPtr<CLanguageList> languages{new CLanguageList};
    int furtherCode = 0;
    int verticalTextMode = 0;
};

class CBarcodeParameters : public CAttributeParams<IBarcodeParameters, CBarcodeParameters> {
public:
    DWORD GetTypeMask() const override { return typeMask; }
    void SetTypeMask(DWORD mask) override { typeMask = mask; }
    int GetSetting() const override { return setting; }
    void SetSetting(int value) override { setting = value; }

private:
    // All 32 bits are set, so a new object leaves no type bit out.
    DWORD typeMask = 0xFFFFFFFF;
    int setting = 10;
};

// Not built on CAttributeParams, because a plain assignment would make source and copy share the
// four sub-objects. Both CopyFrom overloads create new ones instead.
class CPageProcessingParams : public IPageProcessingParams, public IParamsCopy {
public:
    CPageProcessingParams();
    IPageFlagsParams* GetPageFlags() override { return pageFlags.Get(); }
    ITableParams* GetTableParams() override { return tableParams.Get(); }
    IRecognizerParams* GetRecognizerParams() override { return recognizerParams.Get(); }
    IBarcodeParameters* GetBarcodeParameters() override { return barcodeParameters.Get(); }
    void SetSubObject(int index, OxObj::IObject* object) override;
    void CopyFrom(const IPageProcessingParams* other) override;
    void CopyFrom(const OxObj::IObject* other) override;

private:
    // Held by interface, since SetSubObject may put in any object of the right interface. Copying
    // is stricter: it works only if the sub-objects are of the host's own classes.
    OxObj::CPtr<IPageFlagsParams> pageFlags;
    OxObj::CPtr<ITableParams> tableParams;
    OxObj::CPtr<IRecognizerParams> recognizerParams;
    OxObj::CPtr<IBarcodeParameters> barcodeParameters;
};

// The four setters for rotation, image mode, inversion and preparation mode refuse a value out of
// range before storing it, so these fields hold valid codes from the default 0 onwards.
class CBlockPreprocessingParams : public CAttributeParams<IBlockPreprocessingParams, CBlockPreprocessingParams> {
public:
    int GetRotation() const override { return rotation; }
    void SetRotation(int code) override;
    int GetImageMode() const override { return imageMode; }
    void SetImageMode(int mode) override;
    int GetInversion() const override { return inversion; }
    void SetInversion(int kind) override;
    void SetPreparationMode(int mode) override;
    DWORD GetFirstRepaintValue() const override { return firstRepaint; }
    DWORD GetSecondRepaintValue() const override { return secondRepaint; }
    int GetPreparationMode() const override { return preparationMode; }
    // The two values are set as a pair and are not checked, unlike the codes above.
    void SetRepaintValues(DWORD first, DWORD second) override {
        firstRepaint = first;
        secondRepaint = second;
    }

private:
    int rotation = 0;
    int imageMode = 0;
    int inversion = 0;
    int preparationMode = 0;
    DWORD firstRepaint = 0;
    DWORD secondRepaint = 0;
};

// The inherited CopyFrom copies the region as a pointer, so a copied description refers to the
// same region object as its source until SetRegion or a load gives it another.
class CTextureRegionDescription : public CAttributeParams<ITextureRegionDescription, CTextureRegionDescription> {
public:
    // The attribute word, the three measures and the region's rectangles (a count,
    // then left, top, right and bottom of each; no region stores a count of 0 and
    // loads as an empty region). A damaged count is ERR_BAD_ARCHIVE.
    void Serialize(OxObj::CArchive& archive) override;
    int GetFirstMeasure() const override { return measures[0]; }
    void SetFirstMeasure(int value) override { measures[0] = value; }
    Image::IRegion* GetRegion() override { return region.Get(); }
    // Keeps the object passed in, not a copy. Null is allowed and means no region.
    void SetRegion(Image::IRegion* value) override { region = value; }
    int GetSecondMeasure() const override { return measures[1]; }
    void SetSecondMeasure(int value) override { measures[1] = value; }
    int GetThirdMeasure() const override { return measures[2]; }
    void SetThirdMeasure(int value) override { measures[2] = value; }

private:
    // The array order is also the order in the archive, so swapping entries would change the
    // meaning of stored data.
    int measures[3] = {0, 0, 0};
    OxObj::CPtr<Image::IRegion> region;
};

// Its rectangle is held by value, so the inherited CopyFrom gives a fully separate copy.
class CCharParams : public CAttributeParams<ICharParams, CCharParams> {
public:
    OxObj::CRect GetRect() const override { return rect; }
    void SetRect(const OxObj::CRect& value) override { rect = value; }

private:
    OxObj::CRect rect;
};

// Copying duplicates the two vectors but shares the regions in them. Adding a paint item to the
// copy leaves the source's list alone; changing a region shows in both.
class CEnhancementParams : public CAttributeParams<IEnhancementParams, CEnhancementParams> {
public:
    int GetWhiteLevel() const override { return white; }
    // The levels are stored as given, with no range check and no test that white is above black.
    void SetWhiteLevel(int value) override { white = value; }
    int GetBlackLevel() const override { return black; }
    void SetBlackLevel(int value) override { black = value; }
    int GetColorMode() const override { return colorMode; }
    void SetColorMode(int mode) override;
    int GetPassThroughValue() const override { return passThrough; }
    void SetPassThroughValue(int value) override { passThrough = value; }
    int GetPaintItemCount() const override { return static_cast<int>(items.size()); }
    const CEnhancementPaintItem* GetPaintItem(int index) const override;
    Image::IRegion* GetRegion() override { return region.Get(); }
    void SetRegion(Image::IRegion* value) override { region = value; }
    // The only way the item list changes besides copying; there is no call to remove an item. Null
    // areas are refused, so each item has a region.
    void AddPaintItem(Image::IRegion* area, BYTE flags, DWORD color) override;

private:
    // The default levels span the full range of 0 to 255.
    int white = 255;
    int black = 0;
    int colorMode = 0;
    int passThrough = 0;
    OxObj::CPtr<Image::IRegion> region;
    // Runs parallel to items: entry i holds the reference to the region that items[i] names. Both
    // must grow together, as AddPaintItem does.
    std::vector<OxObj::CPtr<Image::IRegion>> areas;
    std::vector<CEnhancementPaintItem> items;
};

} // namespace EngineHost
