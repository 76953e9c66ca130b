/*
 * Puts the add-in's buttons on the office program's toolbars, listens for their clicks and keeps
 * the toolbars' placement in the settings. CreateButtons readies the toolbars first, then finds a
 * place for each button, sets its properties and attaches a listener. A click comes back through
 * that listener to the callback with the button's Parameter text. Placement is restored when a
 * toolbar is created and saved when the program reports an update. SetCommandBars must come first,
 * and only while no buttons or toolbar names are held.
 */
#include "MSOControls.h"

#include "AddinTools.h"
#include "ButtonFaces.h"
#include "EventSink.h"
#include "Office/OfficeInterfaces.h"
#include "OxObj/Exception.h"
#include "OxObj/Setup.h"
#include "SharedToolset/ComSupport.h"
#include "SharedToolset/FileLog.h"

using namespace AddinTools;

// ---- toolbar placement ----

namespace {

// The names under which positions are kept in the settings; the entry with a null name ends the
// table, since its value 0 is also that of Left.
const OxObj::CEnumItem positionNames[] = {{0, u"Left"},     {1, u"Top"},         {2, u"Right"},         {3, u"Bottom"},
                                          {4, u"Floating"}, {5, u"msoBarPopup"}, {6, u"msoBarMenuBar"}, {0, nullptr}};
constexpr LONG FloatingPosition = 4;

// Reads the property first, so applying a placement the bar already has writes nothing.
void PutIfChanged(IDispatch* bar, const WCHAR* name, LONG value) {
    if (LongOf(Get(bar, name)) != value) {
        Com::CVariant written(Long(value));
        Put(bar, name, written);
    }
}

} // namespace

// Clears the given flags and sets their fields back to the defaults, so a field without its flag
// does not carry a stale value.
void MSOCmdBarData::Reset(DWORD bits) {
    Properties &= ~bits;
    if (bits & CBD_Position) {
        Position = 1;
    }
    if (bits & CBD_RowIndex) {
        RowIndex = 0;
    }
    if (bits & CBD_TopLeft) {
        TopLeft = {0, 0};
    }
    if (bits & CBD_Size) {
        Size = {0, 0};
    }
    if (bits & CBD_IsVisible) {
        IsVisible = true;
    }
}

// Replaces all earlier content. A docked bar gets no size: Size stays at 0 by 0 with its flag
// clear, because width and height are read only for a floating bar.
void MSOCmdBarData::ReadFromBar(IDispatch* bar) {
    if (bar == nullptr) {
        OX_INTERNAL_ERROR();
    }
    *this = MSOCmdBarData();
    Position = LongOf(Get(bar, u"Position"));
    RowIndex = LongOf(Get(bar, u"RowIndex"));
    IsVisible = BoolOf(Get(bar, u"Visible"));
    DWORD mask = CBD_Position | CBD_RowIndex | CBD_IsVisible;
    if (Position == FloatingPosition) {
        Size = {static_cast<int>(LongOf(Get(bar, u"Width"))), static_cast<int>(LongOf(Get(bar, u"Height")))};
        mask |= CBD_Size;
    }
    TopLeft = {static_cast<int>(LongOf(Get(bar, u"Left"))), static_cast<int>(LongOf(Get(bar, u"Top")))};
    mask |= CBD_TopLeft;
    Properties = mask;
}

// Applies what is both asked for in bits and flagged in Properties. The position goes first
// because the size step depends on it.
void MSOCmdBarData::ApplyToBar(IDispatch* bar, DWORD bits) const {
    if ((bits & CBD_Position) && (Properties & CBD_Position)) {
        PutIfChanged(bar, u"Position", Position);
    }
    if (bits & CBD_IsVisible) {
        const bool visible = BoolOf(Get(bar, u"Visible"));
        // Visibility differs from the other fields: with no stored value the bar is shown, not
        // left as it is.
        const bool wanted = (Properties & CBD_IsVisible) ? IsVisible : true;
        if (visible != wanted) {
            Com::CVariant written(Bool(wanted));
            Put(bar, u"Visible", written);
        }
    }
    if ((bits & CBD_RowIndex) && (Properties & CBD_RowIndex)) {
        PutIfChanged(bar, u"RowIndex", RowIndex);
    }
    if ((bits & CBD_TopLeft) && (Properties & CBD_TopLeft)) {
        PutIfChanged(bar, u"Left", TopLeft.x);
        PutIfChanged(bar, u"Top", TopLeft.y);
    }
    // Asks the bar for its present position instead of trusting the stored one, so a bar that did
    // not become floating keeps its size.
    if ((bits & CBD_Size) && (Properties & CBD_Size) && LongOf(Get(bar, u"Position")) == FloatingPosition) {
        PutIfChanged(bar, u"Width", Size.cx);
        PutIfChanged(bar, u"Height", Size.cy);
    }
}

void MSOCmdBarData::Save(const CUnicodeString& section) {
    // The complement names the fields that have no flag, so they are written as defaults and the
    // set flags stay untouched.
    Reset(~Properties);
    OxObj::CSetup<DWORD>(section, u"Properties", 0).Set(Properties);
    OxObj::CSetupEnum(section, u"Position", 1, positionNames).Set(Position);
    OxObj::CSetup<int>(section, u"RowIndex", 0).Set(RowIndex);
    OxObj::CSetup<OxObj::CSize>(section, u"Size", OxObj::CSize(0, 0)).Set(Size);
    OxObj::CSetup<OxObj::CPoint>(section, u"TopLeft", OxObj::CPoint(0, 0)).Set(TopLeft);
    OxObj::CSetup<bool>(section, u"IsVisible", true).Set(IsVisible);
}

void MSOCmdBarData::Load(const CUnicodeString& section) {
    *this = MSOCmdBarData();
    // A section that was never saved gives 0, so all the fields keep their defaults. Bits above
    // the lowest five are dropped.
    Properties = OxObj::CSetup<DWORD>(section, u"Properties", 0).Get() & 0x1F;
    if (Properties & CBD_Position) {
        Position = OxObj::CSetupEnum(section, u"Position", 1, positionNames).Get();
    }
    if (Properties & CBD_RowIndex) {
        RowIndex = OxObj::CSetup<int>(section, u"RowIndex", 0).Get();
    }
    if (Properties & CBD_Size) {
        Size = OxObj::CSetup<OxObj::CSize>(section, u"Size", OxObj::CSize(0, 0)).Get();
    }
    if (Properties & CBD_TopLeft) {
        TopLeft = OxObj::CSetup<OxObj::CPoint>(section, u"TopLeft", OxObj::CPoint(0, 0)).Get();
    }
    if (Properties & CBD_IsVisible) {
        IsVisible = OxObj::CSetup<bool>(section, u"IsVisible", true).Get();
    }
}

void SaveToolbarData(IDispatch* bar, const CUnicodeString& section) {
    MSOCmdBarData data;
    data.ReadFromBar(bar);
    data.Save(section);
}

void RestoreToolbarData(IDispatch* bar, const CUnicodeString& section) {
    MSOCmdBarData data;
    data.Load(section);
    // With nothing stored, Properties is 0 and the only step that can act is visibility: the bar
    // is shown and keeps its place.
    data.ApplyToBar(bar, 0x1F);
}

// ---- toolbars ----

CMSOToolbarsCollection::CMSOToolbarsCollection(const CUnicodeString& placementSection, bool save)
    : placementSection(placementSection), save(save),
      sink(std::make_unique<CEventSink>(Office::IID_CommandBarsEvents, [this](DISPID id, DISPPARAMS*) {
          // Of the events of the command bars only id 1 leads to a save. The handler keeps a plain
          // pointer to this collection, so the sink must not outlive it connected.
          if (id == 1) {
              OnUpdate();
          }
      })) {}

CMSOToolbarsCollection::~CMSOToolbarsCollection() {
    // Disconnected before the names go, so no update event walks the list while the collection is
    // being taken down.
    sink->Disconnect();
    names.clear();
}

// Each toolbar has its own subsection: section "Bars" and toolbar "Main" give "Bars\Main".
CUnicodeString CMSOToolbarsCollection::sectionOf(const CUnicodeString& name) const {
    return CUnicodeString::Format(u"%s\\%s", placementSection.Ptr(), name.Ptr());
}

// Switching to other command bars while toolbar names are held is an internal error, since the
// names belong to the old ones. A null pointer is accepted and just ends the event connection.
void CMSOToolbarsCollection::SetCommandBars(IDispatch* bars) {
    if (!names.empty()) {
        OX_INTERNAL_ERROR();
    }
    sink->Disconnect();
    commandBars = bars;
    if (bars != nullptr) {
        try {
            sink->Connect(bars);
        } catch (OxObj::CException* exception) {
            exception->Delete(); // placement is then not saved
        }
    }
}

void CMSOToolbarsCollection::CreateToolbars(const std::vector<CUnicodeString>& list, bool temporary) {
    TOOLSET_TRACE_SCOPE(u"CMSOToolbarsCollection::CreateToolbars");
    if (commandBars.IsNull()) {
        OX_INTERNAL_ERROR();
    }
    for (const CUnicodeString& name : list) {
        Com::CVariant bar = Call(commandBars, u"Add", {Text(name), Missing(), Missing(), Bool(temporary)});
        if (bar.vt != VT_DISPATCH || bar.pdispVal == nullptr) {
            OX_INTERNAL_ERROR();
        }
        // Restored before the name joins the list: updates raised by these changes save only
        // listed toolbars, so a half-restored placement does not overwrite the stored one.
        RestoreToolbarData(bar.pdispVal, sectionOf(name));
        names.push_back(name);
    }
    TOOLSET_TRACE_SUCCESS();
}

// Takes over toolbars that already exist, without changing their placement. A name whose lookup
// fails with a COM error makes the result false, but the remaining names are still tried.
bool CMSOToolbarsCollection::AttachToolbars(const std::vector<CUnicodeString>& list) {
    TOOLSET_TRACE_SCOPE(u"CMSOToolbarsCollection::AttachToolbars");
    if (commandBars.IsNull()) {
        OX_INTERNAL_ERROR();
    }
    bool result = true;
    for (const CUnicodeString& name : list) {
        try {
            Com::CVariant bar = Call(commandBars, u"Item", {Text(name)});
            result = result && bar.vt == VT_DISPATCH && bar.pdispVal != nullptr;
            names.push_back(name);
        } catch (OxObj::CCOMException* exception) {
            exception->Delete();
            result = false;
        }
    }
    TOOLSET_TRACE_SUCCESS();
    return result;
}

Com::CComPtr<IDispatch> CMSOToolbarsCollection::FindToolbar(const CUnicodeString& name) const {
    try {
        const LONG count = LongOf(Get(commandBars, u"Count"));
        // The items count from 1, and the search runs from the last to the first, so of several
        // toolbars with one name the last is found.
        for (LONG i = count; i >= 1; i--) {
            Com::CVariant bar = Call(commandBars, u"Item", {Long(i)});
            if (bar.vt == VT_DISPATCH && bar.pdispVal != nullptr &&
                TextOf(Get(bar.pdispVal, u"Name")).Compare(name.Ptr()) == 0) {
                return Com::CComPtr<IDispatch>(bar.pdispVal);
            }
        }
    } catch (OxObj::CCOMException* exception) {
        HandleComException(exception);
    }
    return {};
}

// Answers only for toolbars this collection created or attached; another toolbar gives null even
// when the program has it.
Com::CComPtr<IDispatch> CMSOToolbarsCollection::GetToolbar(const CUnicodeString& name) const {
    if (commandBars.IsNull()) {
        OX_INTERNAL_ERROR();
    }
    if (std::none_of(names.begin(), names.end(), [&](const CUnicodeString& n) { return n.Compare(name.Ptr()) == 0; })) {
        return {};
    }
    return FindToolbar(name);
}

void CMSOToolbarsCollection::SaveToolbarsData() {
    for (const CUnicodeString& name : names) {
        // A toolbar that can no longer be found is skipped, so its last saved placement stays in
        // the settings.
        if (Com::CComPtr<IDispatch> bar = GetToolbar(name)) {
            SaveToolbarData(bar, sectionOf(name));
        }
    }
}

// Runs inside an event of the office program, so failures are reported here and not thrown back
// into it. Without save, placement is still restored by CreateToolbars but not written on updates.
void CMSOToolbarsCollection::OnUpdate() {
    if (!save) {
        return;
    }
    try {
        SaveToolbarsData();
    } catch (...) {
        ReportCurrentException();
    }
}

void CMSOToolbarsCollection::SetToolbarsProtection(bool on) {
    if (commandBars.IsNull()) {
        OX_INTERNAL_ERROR();
    }
    for (const CUnicodeString& name : names) {
        if (Com::CComPtr<IDispatch> bar = GetToolbar(name)) {
            Com::CVariant protection(Long(on ? 1 : 0));
            Put(bar, u"Protection", protection);
        }
    }
}

void CMSOToolbarsCollection::DeleteToolbars() {
    // The names are taken out of the list first, so updates raised by the deletions find nothing
    // to save.
    const std::vector<CUnicodeString> moved = std::move(names);
    names.clear();
    for (const CUnicodeString& name : moved) {
        Com::CVariant bar = Call(commandBars, u"Item", {Text(name)});
        if (bar.vt != VT_DISPATCH || bar.pdispVal == nullptr) {
            continue;
        }
        Com::CComPtr<IDispatch> controls = GetObject(bar.pdispVal, u"Controls");
        if (controls.IsNull()) {
            OxObj::ThrowCOMException(E_POINTER, nullptr);
        }
        // Only an empty toolbar is deleted; one that still holds controls, such as buttons put
        // there by someone else, stays. The add-in's own buttons must therefore be gone before
        // this runs.
        if (LongOf(Get(controls, u"Count")) <= 0) {
            Call(bar.pdispVal, u"Delete");
        }
    }
}

// ---- buttons ----

struct CMSOControlsCollection::CEntry {
    CUnicodeString Tag;
    std::unique_ptr<CEventSink> Listener;
    Com::CComPtr<IDispatch> Button;
};

CMSOControlsCollection::CMSOControlsCollection(const CUnicodeString& progId, const CUnicodeString& placementSection,
                                               bool save)
    : progId(progId), toolbars(placementSection, save) {}

CMSOControlsCollection::~CMSOControlsCollection() { entries.clear(); }

// The entries hold buttons and listeners of the old command bars, so they must be removed or
// detached before the change.
void CMSOControlsCollection::SetCommandBars(IDispatch* bars) {
    if (!entries.empty()) {
        OX_INTERNAL_ERROR();
    }
    commandBars = bars;
    toolbars.SetCommandBars(bars);
}

void CMSOControlsCollection::CreateButtons(const std::vector<CMSOButtonInfo>& descriptions, bool temporary) {
    TOOLSET_TRACE_SCOPE(u"CMSOControlsCollection::CreateButtons");
    if (commandBars.IsNull()) {
        OX_INTERNAL_ERROR();
    }
    // Each toolbar is looked up once, however many buttons name it: buttons on A, A and B give two
    // lookups. Missing toolbars go to create and custom ones to own. Built-in ones go to neither,
    // so their placement is not saved and they are not deleted.
    std::vector<CUnicodeString> seen, create, own;
    for (const CMSOButtonInfo& description : descriptions) {
        const CUnicodeString& name = description.Location.ToolbarName;
        if (std::any_of(seen.begin(), seen.end(),
                        [&](const CUnicodeString& n) { return n.Compare(name.Ptr()) == 0; })) {
            continue;
        }
        seen.push_back(name);
        Com::CComPtr<IDispatch> bar = toolbars.FindToolbar(name);
        if (bar.IsNull()) {
            create.push_back(name);
        } else if (!BoolOf(Get(bar, u"BuiltIn"))) {
            own.push_back(name);
        }
    }
    toolbars.CreateToolbars(create, temporary);
    toolbars.AttachToolbars(own);
    for (const CMSOButtonInfo& description : descriptions) {
        // Looked up button by button, after the earlier ones were added, so a description may name
        // an earlier button of the same list in BeforeTag.
        const auto [bar, position] = MSOTools::FindButtonLocation(commandBars, description.Location);
        // A button without a place is logged and left out; the others are still created.
        if (position == -1) {
            GetTraceLog().Printf(u"Can't create button %s. Location not found.\r\n", description.Tag.Ptr());
            continue;
        }
        Com::CComPtr<IDispatch> controls = GetObject(bar, u"Controls");
        Com::CVariant control =
                Call(controls, u"Add", {Long(1), Missing(), Missing(), Long(position), Bool(temporary)});
        if (control.vt != VT_DISPATCH || control.pdispVal == nullptr) {
            OX_INTERNAL_ERROR();
        }
        Com::CComPtr<IDispatch> button(
                static_cast<IDispatch*>(QueryInterfaceOrNull(control.pdispVal, Office::IID_CommandBarButton)));
        if (button.IsNull()) {
            OX_INTERNAL_ERROR();
        }
        button->Release(); // QueryInterfaceOrNull's reference; the smart pointer holds its own
        // Must come before attachListener, which reads the Tag back from the button to name the
        // entry.
        setUpButton(button, description);
        attachListener(button);
    }
    TOOLSET_TRACE_SUCCESS();
}

// Writes what ties the button to this add-in: Tag finds it again, and Parameter is the text that
// click hands to the callback.
void CMSOControlsCollection::setUpButton(IDispatch* button, const CMSOButtonInfo& description) {
    Com::CVariant tag = Owned(Text(description.Tag));
    Put(button, u"Tag", tag);
    Com::CVariant parameter = Owned(Text(description.Parameter));
    Put(button, u"Parameter", parameter);
    // The form "!<ProgID>" names the COM add-in behind the button, so the office program can load
    // it on a click. A progId of "Sample.Addin" gives "!<Sample.Addin>".
    Com::CVariant action = Owned(Text(CUnicodeString::Format(u"!<%s>", progId.Ptr())));
    Put(button, u"OnAction", action);
    MSOTools::SetMSOButtonView(button, description.View);
}

// The entry joins the list only once its listener is connected, so a failed connection, which is
// logged and thrown on, leaves no entry behind.
void CMSOControlsCollection::attachListener(IDispatch* button) {
    if (button == nullptr) {
        OX_INTERNAL_ERROR();
    }
    const CUnicodeString tag = TextOf(Get(button, u"Tag"));
    auto entry = std::make_unique<CEntry>();
    entry->Tag = tag;
    entry->Listener =
            std::make_unique<CEventSink>(Office::IID_CommandBarButtonEvents, [this](DISPID id, DISPPARAMS* parameters) {
                // Events of another shape than Click with its two arguments are ignored, which
                // makes the two argument reads below valid.
                if (id != 1 || parameters == nullptr || parameters->cArgs != 2) {
                    return;
                }
                // Click(Ctrl, CancelDefault), last argument first.
                VARIANT& cancel = parameters->rgvarg[0];
                // Set before the click is handed on, so the program's default action is cancelled
                // whatever the callback does.
                if (cancel.vt == (VT_BYREF | VT_BOOL) && cancel.pboolVal) {
                    *cancel.pboolVal = VARIANT_TRUE;
                }
                const VARIANT& control = parameters->rgvarg[1];
                click(control.vt == VT_DISPATCH ? control.pdispVal : nullptr);
            });
    try {
        entry->Listener->Connect(button);
    } catch (OxObj::CException*) {
        GetTraceLog().Printf(u"Can't attach listener for %s", tag.Ptr());
        GetTraceLog() << u"\r\n";
        throw;
    }
    entry->Button = button;
    entries.push_back(std::move(entry));
}

// Takes the text from the control that the event hands over, so no entry has to be searched.
// Called from within the program's event, it reports failures and lets none out.
void CMSOControlsCollection::click(IDispatch* control) {
    TOOLSET_TRACE_SCOPE(u"CButtonEventsListener::click");
    try {
        if (control != nullptr && callback != nullptr) {
            callback->OnClick(TextOf(Get(control, u"Parameter")));
        }
        TOOLSET_TRACE_SUCCESS();
    } catch (...) {
        ReportCurrentException();
    }
}

// Finds the button anew and brings its entry up to date. Null means either that no entry has this
// tag or that the button is gone from the bars.
Com::CComPtr<IDispatch> CMSOControlsCollection::GetControl(const CMSOButtonInfo& description) {
    if (commandBars.IsNull()) {
        OX_INTERNAL_ERROR();
    }
    for (const auto& entry : entries) {
        if (entry->Tag.Compare(description.Tag.Ptr()) == 0) {
            Com::CComPtr<IDispatch> control = MSOTools::FindControlByTag(commandBars, entry->Tag);
            // The program may now show another control under this tag. The listener then moves to
            // it; if none is found, the entry stays with a null button, and a later call can
            // connect it again.
            if (control.Get() != entry->Button.Get()) {
                entry->Listener->Disconnect();
                entry->Button = control;
                if (!control.IsNull()) {
                    entry->Listener->Connect(control);
                }
            }
            return control;
        }
    }
    return {};
}

// Tells whether an entry exists, not whether the button is still on a toolbar; GetControl finds
// that out.
bool CMSOControlsCollection::HasButton(const CMSOButtonInfo& description) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const auto& entry) { return entry->Tag.Compare(description.Tag.Ptr()) == 0; });
}

void CMSOControlsCollection::deleteEntry(size_t index) {
    // The listener goes with its entry: a click arriving meanwhile does nothing.
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
}

void CMSOControlsCollection::RemoveButton(const CMSOButtonInfo& description) {
    for (size_t i = 0; i < entries.size(); i++) {
        if (entries[i]->Tag.Compare(description.Tag.Ptr()) == 0) {
            // Fetched while the entry still exists, as GetControl searches the entries.
            Com::CComPtr<IDispatch> control = GetControl(description);
            // Dropped before the Delete call, so events raised by the deletion no longer reach
            // this collection. The return below matters too, as the indexes have shifted.
            deleteEntry(i);
            if (!control.IsNull()) {
                Call(control, u"Delete", {Missing()});
            }
            return;
        }
    }
}

void CMSOControlsCollection::DeleteButtons() {
    while (!entries.empty()) {
        CMSOButtonInfo first;
        first.Tag = entries.front()->Tag;
        // The front entry's own tag always matches, so each pass removes one entry and the loop
        // ends.
        RemoveButton(first);
    }
    // Comes last because DeleteToolbars keeps a toolbar that still has controls.
    toolbars.DeleteToolbars();
}

// Takes over buttons that are already on the toolbars and writes their properties anew. It stops
// with false at the first one missing; those handled before it stay attached.
bool CMSOControlsCollection::AttachToButtons(const std::vector<CMSOButtonInfo>& descriptions) {
    TOOLSET_TRACE_SCOPE(u"CMSOControlsCollection::AttachToButtons");
    if (commandBars.IsNull()) {
        OX_INTERNAL_ERROR();
    }
    for (const CMSOButtonInfo& description : descriptions) {
        Com::CComPtr<IDispatch> control = MSOTools::FindControlByTag(commandBars, description.Tag);
        if (control.IsNull()) {
            GetTraceLog().Printf(u"Can't find button %s.\r\n", description.Tag.Ptr());
            return false;
        }
        // Skipping known buttons lets this be called again without a second listener, which would
        // report each click twice.
        if (HasButton(description)) {
            continue;
        }
        setUpButton(control, description);
        attachListener(control);
    }
    TOOLSET_TRACE_SUCCESS();
    return true;
}

// Ends the listening but leaves the buttons where they are, unlike DeleteButtons.
void CMSOControlsCollection::DetachButtons() {
    while (!entries.empty()) {
        deleteEntry(0);
    }
    toolbars.ForgetToolbars();
}

// ---- locations and looks ----

namespace MSOTools {

// Tries the neighbour by tag, then the neighbour by id, then the fixed index. A position of -1
// with a null bar means that the toolbar, a menu on the way or all three ways failed.
std::pair<Com::CComPtr<IDispatch>, LONG> FindButtonLocation(IDispatch* bars, const CMSOButtonLocation& location) {
    if (bars == nullptr) {
        OX_INTERNAL_ERROR();
    }
    Com::CComPtr<IDispatch> bar;
    try {
        Com::CVariant found = Call(bars, u"Item", {Text(location.ToolbarName)});
        if (found.vt == VT_DISPATCH) {
            bar = found.pdispVal;
        }
    } catch (OxObj::CCOMException* exception) {
        // A missing toolbar is an expected case here, so the exception is dropped without a report
        // and the null bar gives the answer.
        exception->Delete();
    }
    if (bar.IsNull()) {
        return {nullptr, -1};
    }
    Com::CComPtr<IDispatch> sub = FindPopupBar(bar, location.PopupIds);
    if (sub.IsNull()) {
        return {nullptr, -1};
    }
    bool after = location.After;
    LONG index = -1;
    if (!location.BeforeTag.IsEmpty()) {
        index = GetControlIndexByTag(sub, location.BeforeTag);
    }
    if (index == -1 && location.BeforeId != 0) {
        index = GetControlIndexById(sub, location.BeforeId);
    }
    if (index == -1) {
        if (location.Index == -1) {
            return {nullptr, -1};
        }
        index = location.Index;
        // After refers to a neighbour and has no meaning for a fixed index. A neighbour at 3 with
        // After set gives 4, while a fixed Index of 3 gives 3.
        after = false;
    }
    return {sub, ClampButtonPosition(sub, index, after)};
}

// Goes down one menu level per id, each searched only in the bar reached so far. An empty list
// returns the bar itself, and a level that is missing or not a popup gives null.
Com::CComPtr<IDispatch> FindPopupBar(IDispatch* bar, const std::vector<LONG>& ids) {
    Com::CComPtr<IDispatch> current(bar);
    for (LONG id : ids) {
        Com::CVariant control = Call(current, u"FindControl", {Long(10), Long(id), Missing(), Missing(), Bool(false)});
        if (control.vt != VT_DISPATCH || control.pdispVal == nullptr) {
            return {};
        }
        void* popup = QueryInterfaceOrNull(control.pdispVal, Office::IID_CommandBarPopup);
        if (popup == nullptr) {
            return {};
        }
        // The query only tests the type, so its reference is given back at once; the variant still
        // holds the control for the next line.
        static_cast<IDispatch*>(popup)->Release();
        current = GetObject(control.pdispVal, u"CommandBar");
    }
    return current;
}

// A failed search is reported and gives -1, which lets FindButtonLocation go on to the fixed
// index. The final false keeps the search out of submenus.
LONG GetControlIndexById(IDispatch* bar, LONG id) {
    try {
        Com::CVariant control = Call(bar, u"FindControl", {Missing(), Long(id), Missing(), Missing(), Bool(false)});
        if (control.vt == VT_DISPATCH && control.pdispVal != nullptr) {
            return LongOf(Get(control.pdispVal, u"Index"));
        }
    } catch (OxObj::CException* exception) {
        HandleComException(exception);
    }
    return -1;
}

Com::CComPtr<IDispatch> FindBarControlByTag(IDispatch* bar, const CUnicodeString& tag, bool recursive) {
    try {
        Com::CVariant control =
                Call(bar, u"FindControl", {Missing(), Missing(), Text(tag), Missing(), Bool(recursive)});
        if (control.vt == VT_DISPATCH) {
            return Com::CComPtr<IDispatch>(control.pdispVal);
        }
    } catch (OxObj::CCOMException* exception) {
        HandleComException(exception);
    }
    return {};
}

LONG GetControlIndexByTag(IDispatch* bar, const CUnicodeString& tag) {
    // Not recursive, because Index counts within the control's own bar: the index of a button in a
    // submenu would mean nothing for this one.
    Com::CComPtr<IDispatch> control = FindBarControlByTag(bar, tag, false);
    return control.IsNull() ? -1 : LongOf(Get(control, u"Index"));
}

// Searches all the command bars at once, where FindBarControlByTag stays with one. A COM failure
// is reported and looks the same as no match.
Com::CComPtr<IDispatch> FindControlByTag(IDispatch* bars, const CUnicodeString& tag) {
    try {
        Com::CVariant control = Call(bars, u"FindControl", {Missing(), Missing(), Text(tag), Missing()});
        if (control.vt == VT_DISPATCH) {
            return Com::CComPtr<IDispatch>(control.pdispVal);
        }
    } catch (OxObj::CCOMException* exception) {
        HandleComException(exception);
    }
    return {};
}

LONG ClampButtonPosition(IDispatch* bar, LONG index, bool after) {
    Com::CComPtr<IDispatch> controls = GetObject(bar, u"Controls");
    if (controls.IsNull()) {
        OX_INTERNAL_ERROR();
    }
    const LONG count = LongOf(Get(controls, u"Count"));
    const LONG position = after ? index + 1 : index;
    // Positions run from 1 to one past the last control. With 5 controls, index 5 with after gives
    // 6, index 9 is cut to 6 and index 0 is raised to 1; an empty bar gives 1.
    return std::clamp<LONG>(position, 1, count + 1);
}

// Writes the texts, the group mark and the face, and the style last, because the style depends on
// whether the face could be set.
void SetMSOButtonView(IDispatch* button, const CMSOButtonView& view) {
    TOOLSET_TRACE_SCOPE(u"MSOTools::SetMSOButtonView");
    if (button == nullptr) {
        OX_INTERNAL_ERROR();
    }
    const struct {
        const WCHAR* name;
        const CUnicodeString& text;
    } texts[] = {
            {u"Caption", view.Caption}, {u"DescriptionText", view.Description}, {u"TooltipText", view.TooltipText}};
    for (const auto& text : texts) {
        Com::CVariant value = Owned(Text(text.text));
        Put(button, text.name, value);
    }
    Com::CVariant group(Bool(view.BeginGroup));
    Put(button, u"BeginGroup", group);
    // A face asked for and not set leaves the button its caption alone.
    LONG style = view.Style;
    if (view.ImageIndex != -1 && view.ImageList != nullptr &&
        !SetMSOButtonImage(button, view.ImageList, view.ImageIndex)) {
        // Clears the lowest bit of the style and keeps the rest: 3 becomes 2.
        style &= ~1L;
    }
    Com::CVariant written(Long(style));
    Put(button, u"Style", written);
    TOOLSET_TRACE_SUCCESS();
}

// Only asks for the name's id and reads nothing, so a button without the property gives false and
// no exception.
bool HasPictureProperty(IDispatch* button) {
    if (button == nullptr) {
        OX_INTERNAL_ERROR();
    }
    std::u16string name = u"Picture";
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    return SUCCEEDED(button->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
}

// The untyped pointer must be to a CButtonFaces. False comes back for an index without a face, a
// button without the property or a refused write, and the caller then adjusts the style.
bool SetMSOButtonImage(IDispatch* button, const void* faces, LONG index) {
    TOOLSET_TRACE_SCOPE(u"MSOTools::SetMSOButtonImage");
    // The office programs of this system take every face through "Picture";
    // a button without it keeps its caption alone.
    const Com::CComPtr<IDispatch> picture = static_cast<const CButtonFaces*>(faces)->Picture(index);
    if (picture.IsNull() || !HasPictureProperty(button)) {
        return false;
    }
    try {
        Com::CVariant value(Object(picture.Get()));
        Put(button, u"Picture", value);
    } catch (OxObj::CCOMException* exception) {
        HandleComException(exception);
        return false;
    }
    TOOLSET_TRACE_SUCCESS();
    return true;
}

// Each name is handled on its own: a toolbar that is missing or refuses the change is reported,
// and the next ones are still set.
void SetToolbarsVisible(IDispatch* bars, const std::vector<CUnicodeString>& names, bool visible) {
    for (const CUnicodeString& name : names) {
        try {
            Com::CVariant bar = Call(bars, u"Item", {Text(name)});
            if (bar.vt == VT_DISPATCH && bar.pdispVal != nullptr) {
                Com::CVariant value(Bool(visible));
                Put(bar.pdispVal, u"Visible", value);
            }
        } catch (OxObj::CCOMException* exception) {
            HandleComException(exception);
        }
    }
}

TToolbarVisibility GetToolbarVisibility(IDispatch* bars, const CUnicodeString& name) {
    try {
        Com::CVariant bar = Call(bars, u"Item", {Text(name)});
        if (bar.vt != VT_DISPATCH || bar.pdispVal == nullptr) {
            return TV_NotFound;
        }
        return BoolOf(Get(bar.pdispVal, u"Visible")) ? TV_Visible : TV_Hidden;
    } catch (OxObj::CCOMException* exception) {
        // A failed lookup is reported and counts as not found, so callers need no handling for COM
        // errors.
        HandleComException(exception);
        return TV_NotFound;
    }
}

Com::CComPtr<IDispatch> GetItemAttachments(IDispatch* item) {
    Com::CVariant attachments;
    // Items without attachments are expected, so the property is read through TryGet, whose result
    // code is tested here along with the value's type.
    if (item == nullptr || FAILED(TryGet(item, u"Attachments", attachments)) || attachments.vt != VT_DISPATCH ||
        attachments.pdispVal == nullptr) {
        return {};
    }
    void* collection = QueryInterfaceOrNull(attachments.pdispVal, Office::IID_OutlookAttachments);
    Com::CComPtr<IDispatch> typed(static_cast<IDispatch*>(collection));
    if (collection != nullptr) {
        // The smart pointer has taken its own reference, so the one from the query is given back.
        // If the query found nothing, the null pointer is returned.
        typed->Release();
    }
    return typed;
}

// Goes from the document to the in-place frame that hosts it, and from there to the frame's
// CurrentItem. A document that is not hosted so, or a frame without an item, gives null and no
// error.
Com::CComPtr<IDispatch> GetCurrentItemAttachments(IDispatch* document) {
    if (document == nullptr) {
        return {};
    }
    Com::CComPtr<IOleInPlaceFrame> frame;
    // Attach takes over the reference that comes with the frame and adds none.
    frame.Attach(GetInPlaceFrame(document));
    if (frame.IsNull()) {
        return {};
    }
    Com::CComPtr<IDispatch> dispatch;
    if (FAILED(frame.QueryInterface(IID_IDispatch, dispatch)) || dispatch.IsNull()) {
        return {};
    }
    Com::CVariant item;
    if (FAILED(TryGet(dispatch, u"CurrentItem", item)) || item.vt != VT_DISPATCH) {
        return {};
    }
    return GetItemAttachments(item.pdispVal);
}

} // namespace MSOTools
