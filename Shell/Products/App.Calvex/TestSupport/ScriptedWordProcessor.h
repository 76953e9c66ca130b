// A word processor scripted through the office layer's objects, for the
// tests of handing results to it.
#pragma once

#include <string>
#include <vector>

#include "Office/OfficeInterfaces.h"
#include "Office/OfficeObject.h"
#include "Win/CodePages.h"

// The application, one document with one window, and the range where the
// user's cursor was; what the hand-over does to them is recorded.
class CScripted final : public Office::COfficeObject {
public:
    CScripted() = default;
};

// Wires the scripted objects together and keeps the state they answer from. The handlers capture
// this object or its fields by address and read them at call time, so a test can change a flag
// between calls, but the object must stay in place and outlive every use of its parts.
struct CScriptedWord {
    CScriptedWord() {
        // Ties a readable and writable property to a field: the program's writes land in the
        // field, where the test can check them, and a value set by the test is what the program
        // reads.
        const auto flag = [](CScripted& object, const char16_t* name, bool& field) {
            object.AddProperty(
                    name, [&field](VARIANT* result) { return Office::ReturnBool(result, field); },
                    [&field](const VARIANT& value) {
                        field = Office::BoolOf(&value);
                        return S_OK;
                    });
        };
        flag(*application, u"ScreenUpdating", screenUpdating);
        flag(*application, u"FocusInMailHeader", focusInMailHeader);
        flag(*options, u"ConfirmConversions", confirmConversions);
        flag(*document, u"Saved", saved);
        flag(*window, u"Visible", visible);
        application->AddInterface(Office::IID_WordApplication);
        application->AddProperty(u"Options",
                                 [this](VARIANT* result) { return Office::ReturnObject(result, options.Get()); });
        application->AddProperty(u"Selection",
                                 [this](VARIANT* result) { return Office::ReturnObject(result, selection.Get()); });
        application->AddMethod(u"Activate", [this](const Office::CArguments&, VARIANT*) {
            calls.push_back("activate program");
            return S_OK;
        });
        selection->AddMethod(u"Information", [this](const Office::CArguments& arguments, VARIANT* result) {
            // Answers -1 only for argument 37 while selectionInMail is set; any other argument, or
            // a cleared flag, gives 0.
            return Office::ReturnLong(result, Office::LongOf(arguments[0]) == 37 && selectionInMail ? -1 : 0);
        });
        document->AddInterface(Office::IID_WordDocument);
        document->AddProperty(u"Application",
                              [this](VARIANT* result) { return Office::ReturnObject(result, application.Get()); });
        document->AddProperty(u"Windows",
                              [this](VARIANT* result) { return Office::ReturnObject(result, windows.Get()); });
        windows->AddProperty(u"Count", [](VARIANT* result) { return Office::ReturnLong(result, 1); });
        // The index is ignored, since the count above is fixed at 1 and there is one window to
        // return.
        windows->AddMethod(u"Item", [this](const Office::CArguments&, VARIANT* result) {
            return Office::ReturnObject(result, window.Get());
        });
        window->AddMethod(u"Activate", [this](const Office::CArguments&, VARIANT*) {
            // Both Activate methods write to the same list as InsertFile, so a test can check the
            // order of the calls as well as their number.
            calls.push_back("activate window");
            return S_OK;
        });
        range->AddProperty(u"Application",
                           [this](VARIANT* result) { return Office::ReturnObject(result, application.Get()); });
        range->AddProperty(u"Parent", [this](VARIANT* result) {
            // With parentIsDocument cleared the range's parent is the window, an object without
            // the document interface.
            return Office::ReturnObject(result, parentIsDocument ? document.Get() : window.Get());
        });
        // Records the settings in force at the moment of insertion, not those restored later. With
        // the third argument false, screen updating off and conversions not confirmed, a file
        // a.rtf is recorded as "insert a.rtf silently still". A missing third argument counts as
        // true and gives "asking".
        range->AddMethod(u"InsertFile", [this](const Office::CArguments& arguments, VARIANT*) {
            calls.push_back("insert " + Win::Utf16ToUtf8(Office::TextOf(arguments[0])) +
                            (Office::BoolOf(arguments[2], true) ? " asking" : " silently") +
                            (screenUpdating ? " updating" : " still") + (confirmConversions ? " confirming" : ""));
            return S_OK;
        });
    }

    bool screenUpdating = true, focusInMailHeader = false, confirmConversions = true, saved = true, visible = false;
    bool selectionInMail = false, parentIsDocument = true;
    std::vector<std::string> calls;
    // These are created by their initializers before the constructor's body runs, so the body can
    // add members to each of them at once.
    Com::CComPtr<CScripted> application = Office::Make<CScripted>(), options = Office::Make<CScripted>(),
                            selection = Office::Make<CScripted>(), document = Office::Make<CScripted>(),
                            windows = Office::Make<CScripted>(), window = Office::Make<CScripted>(),
                            range = Office::Make<CScripted>();
};
