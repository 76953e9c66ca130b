/*
 * Builds an office program's toolbars as automation objects whose constructors register lambdas
 * that work directly on the C++ fields, so add-ins and host code see the same state. Counted
 * references run downwards, from the collection to its bars and from a bar to its buttons. The
 * links back up are plain pointers, which Detach clears before an owner lets go of a child. A
 * write to a bar's visibility or placement travels up through Changed to the collection's update
 * event, while a click is fired by the button itself.
 */
#include "CommandBars.h"

#include "Com/HResults.h"
#include "Office/OfficeInterfaces.h"

namespace Office::Detail {

namespace {

// The one control type offered here: buttons report it, searches compare with it, and adding a
// control of another type is refused.
constexpr LONG ButtonType = 1;

// A property of the object held in a field, written back through the hook.
template <class T, class F>
void AddLongField(COfficeObject& object, const std::u16string& name, T& field, F changed) {
    // Both lambdas hold a reference to the field, so it must live as long as the object; here it
    // is a member of that object. The setter stores before it calls the hook, so an event sink
    // already reads the new value.
    object.AddProperty(
            name, [&field](VARIANT* result) { return ReturnLong(result, static_cast<LONG>(field)); },
            [&field, changed](const VARIANT& value) {
                field = static_cast<T>(LongOf(&value));
                changed();
                return S_OK;
            });
}

// Has no hook: changing a text such as a caption raises no update event.
void AddTextField(COfficeObject& object, const std::u16string& name, std::u16string& field) {
    object.AddProperty(
            name, [&field](VARIANT* result) { return ReturnText(result, field); },
            [&field](const VARIANT& value) {
                field = TextOf(&value);
                return S_OK;
            });
}

void AddBoolField(COfficeObject& object, const std::u16string& name, bool& field, std::function<void()> changed) {
    object.AddProperty(
            name, [&field](VARIANT* result) { return ReturnBool(result, field); },
            [&field, changed](const VARIANT& value) {
                field = BoolOf(&value);
                changed();
                return S_OK;
            });
}

// FindControl's conditions: a missing Type, Id or Tag matches any control.
bool Matches(const CCommandBarButton& button, const CArguments& arguments) {
    // The arguments are Type, Id, Tag and Visible, in that order. A caller may pass fewer, and a
    // position beyond the list gives null instead of reading past its end.
    const auto argument = [&](size_t i) { return i < arguments.size() ? arguments[i] : nullptr; };
    if (!IsMissing(argument(0)) && LongOf(argument(0)) != ButtonType) {
        return false;
    }
    if (!IsMissing(argument(1)) && LongOf(argument(1)) != 1) {
        return false; // every control of an add-in has the custom Id 1
    }
    if (!IsMissing(argument(2)) && TextOf(argument(2)) != button.Tag) {
        return false;
    }
    // Only a Visible of true narrows the search; false accepts shown and hidden buttons alike.
    if (!IsMissing(argument(3)) && BoolOf(argument(3)) && !button.Visible) {
        return false;
    }
    return true;
}

// The largest face a button shows.
constexpr LONG faceLimit = 256;

// Returns 0 when the picture does not answer or answers with another type, which the range check
// in ReadFace then refuses like any bad size.
LONG PictureSize(IDispatch* picture, DISPID member) {
    Com::CVariant value;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (FAILED(picture->Invoke(member, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr)) ||
        (value.vt != VT_I4 && value.vt != VT_INT)) {
        return 0;
    }
    return value.lVal;
}

// Reads a picture object's pixels; false for no picture or one of another kind.
bool ReadFace(IDispatch* picture, CButtonFace& face) {
    // Cleared first, so a refused picture also removes the face the button had before.
    face = CButtonFace();
    if (picture == nullptr) {
        return false;
    }
    const LONG width = PictureSize(picture, PM_Width);
    const LONG height = PictureSize(picture, PM_Height);
    Com::CVariant pixels;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The order matters. The limits come first, so width * height is at most 65536 and cannot
    // overflow; the element type and the single dimension are checked before the bounds and data
    // are read. A 16 by 16 picture must bring exactly 256 elements.
    if (width <= 0 || height <= 0 || width > faceLimit || height > faceLimit ||
        FAILED(picture->Invoke(PM_Pixels, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &pixels, nullptr, nullptr)) ||
        pixels.vt != (VT_ARRAY | VT_UI4) || pixels.parray == nullptr || SafeArrayGetDim(pixels.parray) != 1 ||
        pixels.parray->rgsabound[0].cElements != static_cast<ULONG>(width * height)) {
        return false;
    }
    const auto* values = static_cast<const std::uint32_t*>(pixels.parray->pvData);
    face.Width = width;
    face.Height = height;
    // Copied, because the variant releases its array when the function returns.
    face.Pixels.assign(values, values + width * height);
    return true;
}

// Returns the first match in bar order as a borrowed pointer, with no reference added, or null.
CCommandBarButton* FindIn(const std::vector<Com::CComPtr<CCommandBarButton>>& buttons, const CArguments& arguments) {
    for (const auto& button : buttons) {
        if (Matches(*button, arguments)) {
            return button.Get();
        }
    }
    return nullptr;
}

} // namespace

// The bar is held as a plain pointer because it already owns the button; counted references both
// ways would keep the two alive forever.
CCommandBarButton::CCommandBarButton(CCommandBar* bar) : bar(bar) {
    AddInterface(IID_CommandBarControl);
    AddInterface(IID_CommandBarButton);
    AddEventInterface(IID_CommandBarButtonEvents);
    AddTextField(*this, u"Tag", Tag);
    AddTextField(*this, u"Parameter", Parameter);
    AddTextField(*this, u"Caption", Caption);
    AddTextField(*this, u"DescriptionText", Description);
    AddTextField(*this, u"TooltipText", Tooltip);
    AddTextField(*this, u"OnAction", OnAction);
    AddLongField(*this, u"Style", Style, [] {});
    AddBoolField(*this, u"BeginGroup", BeginGroup, [] {});
    AddBoolField(*this, u"Visible", Visible, [] {});
    AddProperty(u"Type", [](VARIANT* result) { return ReturnLong(result, ButtonType); });
    AddProperty(u"Id", [](VARIANT* result) { return ReturnLong(result, 1); });
    AddProperty(u"Index", [this](VARIANT* result) { return ReturnLong(result, Index()); });
    // The face is the picture's own pixels; anything else is refused.
    const CSetter face = [this](const VARIANT& value) {
        HasFace = ReadFace(DispatchOf(&value), Face);
        return HasFace ? S_OK : Fail(E_INVALIDARG, u"The value is no picture.");
    };
    AddProperty(
            u"Picture", [](VARIANT*) { return S_OK; }, face);
    AddProperty(
            u"Mask", [](VARIANT*) { return S_OK; }, [](const VARIANT&) { return S_OK; });
    AddMethod(u"PasteFace", [this](const CArguments&, VARIANT*) {
        // Only the flag is set: the clipboard is not read and Face is left alone.
        HasFace = true;
        return S_OK;
    });
    AddMethod(u"Execute", [this](const CArguments&, VARIANT*) {
        Click();
        return S_OK;
    });
    AddMethod(u"Delete", [this](const CArguments&, VARIANT*) {
        // The pointer is null once the button or its bar has been removed, so a second Delete
        // fails here. The "this->" is needed because the constructor's parameter has the same name
        // as the member.
        if (this->bar == nullptr) {
            return Fail(E_FAIL, u"The control has been deleted.");
        }
        this->bar->Remove(this);
        return S_OK;
    });
}

// The variants borrow the button and the local flag without adding references, so they are not
// cleared. What a sink writes into the flag is not read afterwards.
void CCommandBarButton::Click() {
    VARIANT_BOOL cancel = 0;
    VARIANT control;
    control.vt = VT_DISPATCH;
    control.pdispVal = this;
    VARIANT cancelDefault;
    cancelDefault.vt = VT_BYREF | VT_BOOL;
    cancelDefault.pboolVal = &cancel;
    // A sink may delete this very button, which drops the bar's reference; this one keeps the
    // object alive until the event has returned.
    Com::CComPtr<IDispatch> keep(this);
    FireEvent(IID_CommandBarButtonEvents, 1, {control, cancelDefault});
}

// Counts from 1, as the collection's Item does; 0 means that the button is in no bar.
LONG CCommandBarButton::Index() const {
    if (bar == nullptr) {
        return 0;
    }
    for (size_t i = 0; i < bar->Buttons.size(); i++) {
        if (bar->Buttons[i].Get() == this) {
            return static_cast<LONG>(i + 1);
        }
    }
    return 0;
}

CCommandBar::CCommandBar(CCommandBars* bars, std::u16string name, bool builtIn)
    : Name(std::move(name)), BuiltIn(builtIn), bars(bars) {
    AddInterface(IID_CommandBar);
    AddProperty(u"Name", [this](VARIANT* result) { return ReturnText(result, Name); });
    AddProperty(u"NameLocal", [this](VARIANT* result) { return ReturnText(result, Name); });
    AddProperty(u"BuiltIn", [this](VARIANT* result) { return ReturnBool(result, BuiltIn); });
    AddProperty(u"Index", [this](VARIANT* result) { return ReturnLong(result, Index()); });
    // Shared by the properties whose change raises the update event. Protection is given an empty
    // hook, so writing it stays silent.
    const auto changed = [this] { Changed(); };
    AddBoolField(*this, u"Visible", Visible, changed);
    AddLongField(*this, u"Position", Position, changed);
    AddLongField(*this, u"RowIndex", RowIndex, changed);
    AddLongField(*this, u"Left", Left, changed);
    AddLongField(*this, u"Top", Top, changed);
    AddLongField(*this, u"Width", Width, changed);
    AddLongField(*this, u"Height", Height, changed);
    AddLongField(*this, u"Protection", Protection, [] {});
    // The controls collection is the bar's own view of its buttons.
    AddProperty(u"Controls", [this](VARIANT* result) {
        // Every read of Controls makes a new object. Its counted reference keeps the bar alive
        // while a caller holds the collection, and there is no cycle because the bar does not
        // remember it.
        class CControls final : public COfficeObject {
        public:
            explicit CControls(CCommandBar* bar) : bar(bar) {
                AddProperty(u"Count", [this](VARIANT* result) {
                    return ReturnLong(result, static_cast<LONG>(this->bar->Buttons.size()));
                });
                AddMethod(u"Item", [this](const CArguments& arguments, VARIANT* result) {
                    // Without an argument the index becomes 0, which the range check refuses.
                    const LONG index = arguments.empty() ? 0 : LongOf(arguments[0]);
                    if (index < 1 || static_cast<size_t>(index) > this->bar->Buttons.size()) {
                        return Fail(E_INVALIDARG, u"There is no control at that index.");
                    }
                    return ReturnObject(result, this->bar->Buttons[static_cast<size_t>(index - 1)].Get());
                });
                // Add(Type, Id, Parameter, Before, Temporary): only buttons.
                AddMethod(u"Add", [this](const CArguments& arguments, VARIANT* result) {
                    if (!arguments.empty() && !IsMissing(arguments[0]) && LongOf(arguments[0]) != ButtonType) {
                        return Fail(E_INVALIDARG, u"Only buttons can be added.");
                    }
                    auto& buttons = this->bar->Buttons;
                    size_t at = buttons.size();
                    if (arguments.size() > 3 && !IsMissing(arguments[3])) {
                        const LONG before = LongOf(arguments[3]);
                        // Before counts from 1 and may be one past the last button, which appends.
                        // With three buttons, 1 inserts at the front, 4 gives offset 3, the end,
                        // and 5 is refused.
                        if (before < 1 || static_cast<size_t>(before) > buttons.size() + 1) {
                            return Fail(E_INVALIDARG, u"The position is outside the bar.");
                        }
                        at = static_cast<size_t>(before - 1);
                    }
                    auto button = Make<CCommandBarButton>(this->bar);
                    buttons.insert(buttons.begin() + static_cast<std::ptrdiff_t>(at), button);
                    return ReturnObject(result, button.Get());
                });
            }

        private:
            Com::CComPtr<CCommandBar> bar;
        };
        auto controls = Make<CControls>(this);
        return ReturnObject(result, controls.Get());
    });
    AddMethod(u"FindControl", [this](const CArguments& arguments, VARIANT* result) {
        return ReturnObject(result, FindIn(Buttons, arguments));
    });
    AddMethod(u"Delete", [this](const CArguments&, VARIANT*) {
        // Refuses the built-in bars and a bar that has already left its collection.
        if (this->bars == nullptr || BuiltIn) {
            return Fail(E_FAIL, u"The bar cannot be deleted.");
        }
        this->bars->Remove(this);
        return S_OK;
    });
}

// An add-in may hold the bar or its buttons longer than the collection lives. After this their
// Index is 0, their Delete fails and changes to the bar raise no event, but the bar keeps its list
// of buttons.
void CCommandBar::Detach() {
    for (const auto& button : Buttons) {
        button->Detach();
    }
    bars = nullptr;
}

// Tags need not be unique: the first button wins, and an empty tag finds the first button that has
// none. The pointer is borrowed.
CCommandBarButton* CCommandBar::Find(const std::u16string& tag) const {
    for (const auto& button : Buttons) {
        if (button->Tag == tag) {
            return button.Get();
        }
    }
    return nullptr;
}

void CCommandBar::Remove(CCommandBarButton* button) {
    for (auto i = Buttons.begin(); i != Buttons.end(); ++i) {
        if (i->Get() == button) {
            // Must come before the erase, which may release the last reference to the button. The
            // loop ends right after it because the erase invalidates the iterator. A button of
            // another bar is ignored.
            button->Detach();
            Buttons.erase(i);
            return;
        }
    }
}

LONG CCommandBar::Index() const {
    if (bars == nullptr) {
        return 0;
    }
    for (size_t i = 0; i < bars->Bars.size(); i++) {
        if (bars->Bars[i].Get() == this) {
            return static_cast<LONG>(i + 1);
        }
    }
    return 0;
}

void CCommandBar::Changed() {
    // A detached bar still takes new values but has no collection to tell.
    if (bars != nullptr) {
        bars->Update();
    }
}

CCommandBars::CCommandBars() {
    AddInterface(IID_CommandBars);
    AddEventInterface(IID_CommandBarsEvents);
    // These two come first, so they have the indexes 1 and 2, and they cannot be deleted.
    for (const char16_t* name : {u"Standard", u"Formatting"}) {
        auto bar = Make<CCommandBar>(this, name, true);
        // Set on the field rather than through the property, so no event is fired while the
        // collection is still being built.
        bar->Visible = true;
        Bars.push_back(bar);
    }
    AddProperty(u"Count", [this](VARIANT* result) { return ReturnLong(result, static_cast<LONG>(Bars.size())); });
    AddMethod(u"Item", [this](const CArguments& arguments, VARIANT* result) {
        if (arguments.empty()) {
            return E_INVALIDARG;
        }
        const VARIANT* key = arguments[0];
        // A string selects by exact name, anything else by number from 1, so "Standard" and 1 give
        // the same bar. Add does not check for duplicate names, and the first bar of a name is the
        // one found.
        if (key->vt == VT_BSTR) {
            const std::u16string name = TextOf(key);
            for (const auto& bar : Bars) {
                if (bar->Name == name) {
                    return ReturnObject(result, bar.Get());
                }
            }
            return Fail(E_INVALIDARG, u"There is no command bar of that name.");
        }
        const LONG index = LongOf(key);
        if (index < 1 || static_cast<size_t>(index) > Bars.size()) {
            return Fail(E_INVALIDARG, u"There is no command bar at that index.");
        }
        return ReturnObject(result, Bars[static_cast<size_t>(index - 1)].Get());
    });
    // Add(Name, Position, MenuBar, Temporary): a new bar, hidden until shown.
    AddMethod(u"Add", [this](const CArguments& arguments, VARIANT* result) {
        auto bar = Make<CCommandBar>(this, arguments.empty() ? std::u16string() : TextOf(arguments[0]), false);
        if (arguments.size() > 1 && !IsMissing(arguments[1])) {
            // Written straight to the field, so adding a bar raises no update event.
            bar->Position = LongOf(arguments[1]);
        }
        Bars.push_back(bar);
        return ReturnObject(result, bar.Get());
    });
    AddMethod(u"FindControl", [this](const CArguments& arguments, VARIANT* result) {
        // Searches hidden bars too, since the Visible condition looks at the button's own flag and
        // not at its bar's.
        for (const auto& bar : Bars) {
            if (CCommandBarButton* button = FindIn(bar->Buttons, arguments)) {
                return ReturnObject(result, button);
            }
        }
        return ReturnObject(result, nullptr);
    });
}

// Bars that are still referenced elsewhere would otherwise keep a pointer to the destroyed
// collection.
CCommandBars::~CCommandBars() {
    for (const auto& bar : Bars) {
        bar->Detach();
    }
}

void CCommandBars::Update() {
    // Keeps the collection alive if a sink releases the last other reference. A sink that writes a
    // bar's placement comes back here through Changed, so the event can nest.
    Com::CComPtr<IDispatch> keep(this);
    FireEvent(IID_CommandBarsEvents, 1, {});
}

void CCommandBars::Remove(CCommandBar* bar) {
    for (auto i = Bars.begin(); i != Bars.end(); ++i) {
        if (i->Get() == bar) {
            // Detached while the list's reference still holds the bar, since the erase may free
            // it.
            bar->Detach();
            Bars.erase(i);
            return;
        }
    }
}

// Goes through the bars in order, so of equal tags the one in the earliest bar wins. The pointer
// is borrowed and may end with the button's removal.
CCommandBarButton* CCommandBars::FindButton(const std::u16string& tag) const {
    for (const auto& bar : Bars) {
        if (CCommandBarButton* button = bar->Find(tag)) {
            return button;
        }
    }
    return nullptr;
}

} // namespace Office::Detail
