// The add-in's buttons and toolbars in an office program's command bars:
// button descriptions and their looks, the toolbars with the placement the
// user gave them (kept in the registry), and the click of a button handed
// to the add-in with the button's Parameter.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Com/Com.h"
#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "OxObj/UnicodeString.h"

using OxObj::CUnicodeString;

struct CMSOButtonView {
    LONG Style = 3;
    const void* ImageList = nullptr; // the faces (a CButtonFaces); not owned
    LONG ImageIndex = -1;
    CUnicodeString Caption;
    CUnicodeString Description;
    CUnicodeString TooltipText;
    bool BeginGroup = false;
};

struct CMSOButtonLocation {
    CUnicodeString ToolbarName;
    std::vector<LONG> PopupIds;
    CUnicodeString BeforeTag;
    LONG BeforeId = -1;
    bool After = false;
    LONG Index = -1;
};

struct CMSOButtonInfo {
    CUnicodeString Tag;
    CUnicodeString Parameter;
    CMSOButtonView View;
    CMSOButtonLocation Location;
};

class IControlsEventsCallback {
public:
    virtual void OnClick(const CUnicodeString& parameter) = 0;

protected:
    ~IControlsEventsCallback() = default;
};

// An event sink of one outgoing interface, connected to one source.
class CEventSink;

// The placement of a toolbar as it is stored.
enum TCmdBarDataProperty {
    CBD_Position = 0x1,
    CBD_RowIndex = 0x2,
    CBD_TopLeft = 0x4,
    CBD_Size = 0x8,
    CBD_IsVisible = 0x10
};

struct MSOCmdBarData {
    LONG Position = 1;
    LONG RowIndex = 0;
    OxObj::CSize Size{0, 0};
    OxObj::CPoint TopLeft{0, 0};
    bool IsVisible = true;
    DWORD Properties = 0;

    void Reset(DWORD bits);
    void ReadFromBar(IDispatch* bar);
    void ApplyToBar(IDispatch* bar, DWORD bits) const;
    void Save(const CUnicodeString& section);
    void Load(const CUnicodeString& section);
};

void SaveToolbarData(IDispatch* bar, const CUnicodeString& section);
void RestoreToolbarData(IDispatch* bar, const CUnicodeString& section);

class CMSOToolbarsCollection {
public:
    CMSOToolbarsCollection(const CUnicodeString& placementSection, bool save);
    ~CMSOToolbarsCollection();
    CMSOToolbarsCollection(const CMSOToolbarsCollection&) = delete;
    CMSOToolbarsCollection& operator=(const CMSOToolbarsCollection&) = delete;

    void SetCommandBars(IDispatch* commandBars);
    void CreateToolbars(const std::vector<CUnicodeString>& names, bool temporary);
    bool AttachToolbars(const std::vector<CUnicodeString>& names);
    Com::CComPtr<IDispatch> FindToolbar(const CUnicodeString& name) const;
    Com::CComPtr<IDispatch> GetToolbar(const CUnicodeString& name) const;
    void SaveToolbarsData();
    void SetToolbarsProtection(bool on);
    void DeleteToolbars();
    void OnUpdate();
    void ForgetToolbars() { names.clear(); }
    const std::vector<CUnicodeString>& Names() const { return names; }

private:
    CUnicodeString sectionOf(const CUnicodeString& name) const;

    CUnicodeString placementSection;
    bool save;
    Com::CComPtr<IDispatch> commandBars;
    std::vector<CUnicodeString> names;
    std::unique_ptr<CEventSink> sink;
};

class CMSOControlsCollection {
public:
    CMSOControlsCollection(const CUnicodeString& progId, const CUnicodeString& placementSection, bool save);
    ~CMSOControlsCollection();
    CMSOControlsCollection(const CMSOControlsCollection&) = delete;
    CMSOControlsCollection& operator=(const CMSOControlsCollection&) = delete;

    void SetCommandBars(IDispatch* commandBars);
    void SetCallback(IControlsEventsCallback* receiver) { callback = receiver; }
    void CreateButtons(const std::vector<CMSOButtonInfo>& descriptions, bool temporary);
    Com::CComPtr<IDispatch> GetControl(const CMSOButtonInfo& description);
    bool HasButton(const CMSOButtonInfo& description) const;
    void RemoveButton(const CMSOButtonInfo& description);
    void DeleteButtons();
    void DetachButtons();
    // Takes the click handling of buttons that are in the command bars
    // already (a template's), found by their tags; false when one is missing.
    bool AttachToButtons(const std::vector<CMSOButtonInfo>& descriptions);
    CMSOToolbarsCollection& Toolbars() { return toolbars; }

private:
    struct CEntry;
    void setUpButton(IDispatch* button, const CMSOButtonInfo& description);
    void attachListener(IDispatch* button);
    void click(IDispatch* control);
    void deleteEntry(size_t index);

    CUnicodeString progId;
    CMSOToolbarsCollection toolbars;
    Com::CComPtr<IDispatch> commandBars;
    std::vector<std::unique_ptr<CEntry>> entries;
    IControlsEventsCallback* callback = nullptr;
};

namespace MSOTools {

// (bar, position); position -1 when the location is not found.
std::pair<Com::CComPtr<IDispatch>, LONG> FindButtonLocation(IDispatch* commandBars, const CMSOButtonLocation& location);
Com::CComPtr<IDispatch> FindPopupBar(IDispatch* bar, const std::vector<LONG>& ids);
LONG GetControlIndexById(IDispatch* bar, LONG id);
LONG GetControlIndexByTag(IDispatch* bar, const CUnicodeString& tag);
Com::CComPtr<IDispatch> FindBarControlByTag(IDispatch* bar, const CUnicodeString& tag, bool recursive);
Com::CComPtr<IDispatch> FindControlByTag(IDispatch* commandBars, const CUnicodeString& tag);
LONG ClampButtonPosition(IDispatch* bar, LONG index, bool after);
void SetMSOButtonView(IDispatch* button, const CMSOButtonView& view);
// Whether the button takes a face through its "Picture" property.
bool HasPictureProperty(IDispatch* button);
// Gives the button the face of the index (faces: a CButtonFaces) through its
// "Picture"; false when it has no such property or the face cannot be set.
bool SetMSOButtonImage(IDispatch* button, const void* faces, LONG index);
// Shows or hides the toolbars of the names in the command bars; a name whose
// toolbar fails is reported and the next one done.
void SetToolbarsVisible(IDispatch* commandBars, const std::vector<CUnicodeString>& names, bool visible);

enum TToolbarVisibility { TV_Visible = 0, TV_Hidden = 1, TV_NotFound = 2 };
// A failure of the program counts as not found.
TToolbarVisibility GetToolbarVisibility(IDispatch* commandBars, const CUnicodeString& name);

// The mail program's attachments collection of a mail item, or null.
Com::CComPtr<IDispatch> GetItemAttachments(IDispatch* item);
// The attachments of the current item of the window a document is shown in
// (the mail program's, while the document edits a message), or null.
Com::CComPtr<IDispatch> GetCurrentItemAttachments(IDispatch* document);

} // namespace MSOTools
