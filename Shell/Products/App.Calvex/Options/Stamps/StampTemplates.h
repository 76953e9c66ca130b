// Stamp and Bates templates as the settings keep them: a named text with its
// font, size, attributes and colour, stored in a section under the template's
// name ("<name>_Text", "_Font", "_Size", "_Attr", "_Color"), the names of a
// section's templates in its list value ("StampNames" or "BatesNames"). A
// Bates template adds its place on the page, its digit count, whether the
// number grows page by page and the identificator of its number counter
// (section "Bates Numbers", key "_" + identificator).
#pragma once

#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

#include <cstdint>
#include <functional>

// Attribute bits of a stamp.
enum TStampAttribute : DWORD {
    SA_Bold = 0x1,
    SA_Italic = 0x2,
    SA_Underline = 0x4,
    SA_Border = 0x8,
    SA_Bates = 0x10,
};

// The eight places of a Bates stamp on its page (no centre).
enum TBatesPosition {
    BP_TopLeft,
    BP_TopCenter,
    BP_TopRight,
    BP_CenterLeft,
    BP_CenterRight,
    BP_BottomLeft,
    BP_BottomCenter,
    BP_BottomRight,
};

// A rectangle in page pixels, right and bottom exclusive.
struct CStampRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const CStampRect&) const = default;
};

// A stamp on one page: its formatted text and its rectangles, with the size
// and resolution of the page it lies on.
struct CStampBlock {
    OxObj::CUnicodeString Text;
    OxObj::CUnicodeString FontName;
    int Size = 0;
    DWORD Color = 0;
    DWORD Attributes = 0;
    OxObj::CArray<CStampRect> Rects;
    int PageWidth = 0;
    int PageHeight = 0;
    int Resolution = 0;
    // The size in page pixels the block's text takes (when given, a Bates
    // stamp is placed at that size).
    std::function<void(const CStampBlock&, int& width, int& height)> Measure;
};

class ITextTemplate : public virtual OxObj::IObject {
public:
    virtual const OxObj::CUnicodeString& GetName() const = 0;
    virtual void SetName(const OxObj::CUnicodeString& name) = 0;
    virtual const OxObj::CUnicodeString& GetText() const = 0;
    virtual void SetText(const OxObj::CUnicodeString& text) = 0;
    virtual DWORD GetColor() const = 0;
    virtual void SetColor(DWORD color) = 0;
    virtual const OxObj::CUnicodeString& GetFontName() const = 0;
    virtual void SetFontName(const OxObj::CUnicodeString& font) = 0;
    virtual int GetSize() const = 0;
    virtual void SetSize(int size) = 0;
    virtual DWORD GetAttributes() const = 0;
    virtual void SetAttributes(DWORD attributes) = 0;
    // The template's values from the section, under its name.
    virtual void Load(const OxObj::CUnicodeString& section) = 0;
    virtual void Store(const OxObj::CUnicodeString& section) const = 0;
};

class IStampTemplate : public ITextTemplate {
public:
    // Style and text of the template on the block, date fields expanded.
    virtual void ApplyTo(CStampBlock& block) const = 0;
};

class IBatesTemplate : public ITextTemplate {
public:
    virtual const OxObj::CUnicodeString& GetIdentificator() const = 0;
    // The stamp of one page (pages count from 1) numbered from number (-1:
    // the counter's next number), placed on the page by the position.
    virtual void ApplyToPage(CStampBlock& block, int page, int64_t number) = 0;
    // Takes the numbers of a document of pageCount pages from the counter and
    // returns the first; the counter is read and moved on in one step.
    virtual int64_t TakeNumbers(int pageCount) = 0;
    // Gives back the numbers TakeNumbers(pageCount) returned first for, when
    // no stamp was written with them: the counter goes back to first unless
    // a later run has taken numbers after them (a gap, never a number twice).
    virtual void ReturnNumbers(int64_t first, int pageCount) = 0;
};

class CStampTemplate : public virtual IStampTemplate, public OxObj::CObject {
public:
    explicit CStampTemplate(const OxObj::CUnicodeString& name = OxObj::CUnicodeString());

    const OxObj::CUnicodeString& GetName() const override { return name; }
    void SetName(const OxObj::CUnicodeString& value) override { name = value; }
    const OxObj::CUnicodeString& GetText() const override { return text; }
    void SetText(const OxObj::CUnicodeString& value) override { text = value; }
    DWORD GetColor() const override { return color; }
    void SetColor(DWORD value) override { color = value; }
    const OxObj::CUnicodeString& GetFontName() const override { return fontName; }
    void SetFontName(const OxObj::CUnicodeString& value) override { fontName = value; }
    int GetSize() const override { return size; }
    void SetSize(int value) override { size = value; }
    DWORD GetAttributes() const override { return attributes; }
    void SetAttributes(DWORD value) override { attributes = value; }
    void Load(const OxObj::CUnicodeString& section) override;
    void Store(const OxObj::CUnicodeString& section) const override;
    void ApplyTo(CStampBlock& block) const override;

    // Style and text unchanged, one empty rectangle.
    void ApplyStyleTo(CStampBlock& block) const;
    // Name, text, colour, font name, size and attributes of the other template.
    void CopyFrom(const ITextTemplate& other);

private:
    OxObj::CUnicodeString name;
    OxObj::CUnicodeString text;
    DWORD color = 0;
    OxObj::CUnicodeString fontName;
    int size = 0;
    DWORD attributes = 0;
};

class CBatesTemplate : public CStampTemplate, public IBatesTemplate {
public:
    explicit CBatesTemplate(const OxObj::CUnicodeString& name = OxObj::CUnicodeString());

    // The stamp-template side answers both interfaces.
    const OxObj::CUnicodeString& GetName() const override { return CStampTemplate::GetName(); }
    void SetName(const OxObj::CUnicodeString& value) override { CStampTemplate::SetName(value); }
    const OxObj::CUnicodeString& GetText() const override { return CStampTemplate::GetText(); }
    void SetText(const OxObj::CUnicodeString& value) override { CStampTemplate::SetText(value); }
    DWORD GetColor() const override { return CStampTemplate::GetColor(); }
    void SetColor(DWORD value) override { CStampTemplate::SetColor(value); }
    const OxObj::CUnicodeString& GetFontName() const override { return CStampTemplate::GetFontName(); }
    void SetFontName(const OxObj::CUnicodeString& value) override { CStampTemplate::SetFontName(value); }
    int GetSize() const override { return CStampTemplate::GetSize(); }
    void SetSize(int value) override { CStampTemplate::SetSize(value); }
    DWORD GetAttributes() const override { return CStampTemplate::GetAttributes(); }
    void SetAttributes(DWORD value) override { CStampTemplate::SetAttributes(value); }
    void Load(const OxObj::CUnicodeString& section) override;
    void Store(const OxObj::CUnicodeString& section) const override;

    const OxObj::CUnicodeString& GetIdentificator() const override { return identificator; }
    void ApplyToPage(CStampBlock& block, int page, int64_t number) override;
    int64_t TakeNumbers(int pageCount) override;
    void ReturnNumbers(int64_t first, int pageCount) override;

    int GetPosition() const { return position; }
    void SetPosition(int value) { position = value; }
    bool GetIncrementOnEachPage() const { return incrementOnEachPage; }
    void SetIncrementOnEachPage(bool value) { incrementOnEachPage = value; }
    int GetDigitCount() const { return digitCount; }
    void SetDigitCount(int value) { digitCount = value; }

    // A new counter identificator; the cached number is unread again.
    void CreateIdentificator();
    int64_t ReadNextNumber();
    int64_t GetNextNumber();
    void WriteNextNumber(int64_t number) const;

    // Everything, or everything but the identificator.
    void CopyFrom(const CBatesTemplate& other);
    void CopyKeepingIdentificator(const CBatesTemplate& other);

private:
    // The counter after the numbers of a document of pageCount pages from first.
    int64_t NumberAfter(int64_t first, int pageCount) const;

    int position = BP_TopCenter;
    bool incrementOnEachPage = true;
    int digitCount = 4;
    OxObj::CUnicodeString identificator;
    int64_t cachedNumber = -1;
};

using CStampTemplates = OxObj::CArray<OxObj::CPtr<IStampTemplate>>;
using CBatesTemplates = OxObj::CArray<OxObj::CPtr<CBatesTemplate>>;

extern const WCHAR* const StampsSection;
extern const WCHAR* const BatesSection;
extern const WCHAR* const BatesNumbersSection;

// The most stamp templates the list holds.
constexpr int MaxStampTemplates = 20;
// The largest digit count and number of a Bates number (numbers print modulo 10^18).
int GetMaxBatesDigits();
int64_t GetMaxBatesNumber();

// Empties the array and makes one template per name of the section's list.
void LoadStampTemplates(CStampTemplates& templates, const OxObj::CUnicodeString& section);
// Writes each template's values, then the list of names.
void StoreStampTemplates(const CStampTemplates& templates, const OxObj::CUnicodeString& section);
void LoadBatesTemplates(CBatesTemplates& templates, const OxObj::CUnicodeString& section);
void StoreBatesTemplates(const CBatesTemplates& templates, const OxObj::CUnicodeString& section);

// A template name as the user typed it, trimmed once at entry so that the
// list and the keys always agree.
OxObj::CUnicodeString NormalizeTemplateName(const OxObj::CUnicodeString& typed);

// The field "<name[=locale][ format]/>" at or after nothing: the tag's length,
// minus its length when it is malformed, or 0 when there is none.
int FindStampField(const OxObj::CUnicodeString& text, const OxObj::CUnicodeString& name, int& start,
                   OxObj::CUnicodeString& format, OxObj::CUnicodeString& locale);
// The same, for the first field at or after from.
int FindStampFieldFrom(const OxObj::CUnicodeString& text, const OxObj::CUnicodeString& name, int from, int& start,
                       OxObj::CUnicodeString& format, OxObj::CUnicodeString& locale);
// The text with its date and time fields replaced by the current time.
OxObj::CUnicodeString ExpandDateFields(const OxObj::CUnicodeString& text, bool stopAtMalformed);
OxObj::CUnicodeString ExpandBatesNumberField(const OxObj::CUnicodeString& text, int64_t number, int digitCount);
OxObj::CUnicodeString ExpandPageNumberField(const OxObj::CUnicodeString& text, int page);
// The current time in the format and locale (empty locale: the user's), or
// an empty string for a format with a conversion the stamps do not offer.
OxObj::CUnicodeString FormatCurrentTime(const OxObj::CUnicodeString& format,
                                        const OxObj::CUnicodeString& locale = OxObj::CUnicodeString());
// The same for a given time (the tests and the preview use it).
OxObj::CUnicodeString FormatTime(const OxObj::CUnicodeString& format, const struct tm& time,
                                 const OxObj::CUnicodeString& locale);

// The Bates stamp's rectangle placed on a page of width x height pixels at the
// resolution, margins in tenths of an inch.
CStampRect PlaceBatesRect(const CStampRect& rect, int position, int width, int height, int resolution, int margins);
