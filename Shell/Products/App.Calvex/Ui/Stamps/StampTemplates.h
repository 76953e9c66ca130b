// Stamp and Bates templates as the settings keep them: a named text with its
// font, size, attributes and colour, stored in a section under the template's
// name ("<name>_Text", "_Font", "_Size", "_Attr", "_Color"), the names of a
// section's templates in its list value ("StampNames" or "BatesNames").
#pragma once

#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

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

class IStampTemplate : public ITextTemplate {};
class IBatesTemplate : public ITextTemplate {};

// The one template class of both lists.
template <class I>
class CTextTemplate : public I, public OxObj::CObject {
public:
    explicit CTextTemplate(const OxObj::CUnicodeString& name_ = OxObj::CUnicodeString()) : name(name_) {}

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

using CStampTemplate = CTextTemplate<IStampTemplate>;
using CBatesTemplate = CTextTemplate<IBatesTemplate>;

using CStampTemplates = OxObj::CArray<OxObj::CPtr<IStampTemplate>>;
using CBatesTemplates = OxObj::CArray<OxObj::CPtr<IBatesTemplate>>;

extern const WCHAR* const StampsSection;
extern const WCHAR* const BatesSection;

// Empties the array and makes one template per name of the section's list.
void LoadStampTemplates(CStampTemplates& templates, const OxObj::CUnicodeString& section);
// Writes the list of names, then each template's values.
void StoreStampTemplates(const CStampTemplates& templates, const OxObj::CUnicodeString& section);
void LoadBatesTemplates(CBatesTemplates& templates, const OxObj::CUnicodeString& section);
void StoreBatesTemplates(const CBatesTemplates& templates, const OxObj::CUnicodeString& section);
