/*
 * Saves and restores the stamp and Bates templates in the program's settings. A section holds one
 * array with the template names, and each template keeps its fields under keys made of its name
 * and a suffix, such as "Draft_Text" for a template "Draft". Loading therefore reads the names
 * first and then each template by its name. Both kinds share the same code and differ in the
 * interface and the list name.
 */
#include "StampTemplates.h"

#include "OxObj/Setup.h"

using OxObj::CUnicodeString;

const WCHAR* const StampsSection = u"Stamps";
const WCHAR* const BatesSection = u"Bates";

// The name must be set before, since it forms the keys. A missing value gives an empty string or
// 0, so loading does not fail on an incomplete template.
template <class I>
void CTextTemplate<I>::Load(const CUnicodeString& section) {
    text = OxObj::CSetup<CUnicodeString>(section, name + u"_Text", CUnicodeString()).Get();
    fontName = OxObj::CSetup<CUnicodeString>(section, name + u"_Font", CUnicodeString()).Get();
    size = OxObj::CSetup<int>(section, name + u"_Size", 0).Get();
    attributes = OxObj::CSetup<DWORD>(section, name + u"_Attr", 0).Get();
    color = OxObj::CSetupColor(section, name + u"_Color", 0).Get();
}

template <class I>
void CTextTemplate<I>::Store(const CUnicodeString& section) const {
    OxObj::CSetup<CUnicodeString>(section, name + u"_Text", CUnicodeString()).Set(text);
    OxObj::CSetup<CUnicodeString>(section, name + u"_Font", CUnicodeString()).Set(fontName);
    OxObj::CSetup<int>(section, name + u"_Size", 0).Set(size);
    OxObj::CSetup<DWORD>(section, name + u"_Attr", 0).Set(attributes);
    OxObj::CSetupColor(section, name + u"_Color", 0).Set(color);
}

template <class I>
void CTextTemplate<I>::CopyFrom(const ITextTemplate& other) {
    // The name is copied too, so a copy stored in the same section writes to the same keys as its
    // source.
    name = other.GetName();
    text = other.GetText();
    color = other.GetColor();
    fontName = other.GetFontName();
    size = other.GetSize();
    attributes = other.GetAttributes();
}

// The member bodies are in this source file, so the two kinds in use are instantiated here for
// other files to link with.
template class CTextTemplate<IStampTemplate>;
template class CTextTemplate<IBatesTemplate>;

namespace {

template <class I>
void LoadTemplates(OxObj::CArray<OxObj::CPtr<I>>& templates, const CUnicodeString& section, const WCHAR* listName) {
    // Loading replaces the list; templates not yet stored are dropped.
    templates.Empty();
    const OxObj::CArray<CUnicodeString> names =
            OxObj::CSetupArray<OxObj::CArray<CUnicodeString>>(section, listName).Get();
    for (const CUnicodeString& name : names) {
        OxObj::CPtr<I> made(new CTextTemplate<I>(name));
        made->Load(section);
        templates.Add(made);
    }
}

template <class I>
void StoreTemplates(const OxObj::CArray<OxObj::CPtr<I>>& templates, const CUnicodeString& section,
                    const WCHAR* listName) {
    OxObj::CArray<CUnicodeString> names;
    for (const OxObj::CPtr<I>& item : templates) {
        names.Add(item->GetName());
    }
    // The array keeps the order of the list, which loading restores. Names must differ, or two
    // templates would write to the same keys.
    OxObj::CSetupArray<OxObj::CArray<CUnicodeString>>(section, listName).Set(names);
    for (const OxObj::CPtr<I>& item : templates) {
        item->Store(section);
    }
}

} // namespace

void LoadStampTemplates(CStampTemplates& templates, const CUnicodeString& section) {
    LoadTemplates(templates, section, u"StampNames");
}

void StoreStampTemplates(const CStampTemplates& templates, const CUnicodeString& section) {
    StoreTemplates(templates, section, u"StampNames");
}

void LoadBatesTemplates(CBatesTemplates& templates, const CUnicodeString& section) {
    LoadTemplates(templates, section, u"BatesNames");
}

void StoreBatesTemplates(const CBatesTemplates& templates, const CUnicodeString& section) {
    StoreTemplates(templates, section, u"BatesNames");
}
