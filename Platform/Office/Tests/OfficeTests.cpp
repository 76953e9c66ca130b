/*
 * Drives the office host the way an automation client does: programs are created by their
 * registered identifiers or taken from the host, and their members are called by name through
 * IDispatch. Each test makes its own host, because the host's lifetime decides which class entries
 * stand in the registry. The document tests follow text positions through inserting, clamping and
 * templates, where a paragraph mark counts as one character. The last test connects the print
 * add-in to the word processor and hands it a fake printer that records the files it is given.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ComTestFolders.h"
#include "Com/Com.h"
#include "DispatchFake.h"
#include "Office/OfficeHost.h"
#include "Office/OfficeInterfaces.h"
#include "Win/Registry.h"
#include "Win/CodePages.h"

namespace {

// Hosts, documents and interface pointers are locals of the test bodies, so they are gone before
// TearDown ends COM.
class OfficeHostTests : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
    CComTestFolders folders;
};

// IsRunning is asked after the creation through COM, which ties the object made from the class
// identifier to this very host and its spreadsheet program.
TEST_F(OfficeHostTests, ProgramsAreCreatedByTheirIdentifiers) {
    Office::COfficeHost host;
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"Excel.Application", &clsid), S_OK);
    Com::CComPtr<IDispatch> excel;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&excel)),
              S_OK);
    EXPECT_TRUE(host.IsRunning(Office::OP_Spreadsheet));
}

TEST_F(OfficeHostTests, WhatAKilledHostLeftIsRemovedByTheNextHostsEnd) {
    // The keys a running host writes.
    std::u16string progId, opens, value;
    {
        // The values are taken from a live host rather than written out here, so that the entries
        // put back below are exactly the ones a host recognises as its own.
        Office::COfficeHost host;
        ASSERT_TRUE(Win::RegGetString(HKEY_CLASSES_ROOT, u"Word.Application\\CLSID", u"", progId));
        ASSERT_TRUE(Win::RegGetString(HKEY_CLASSES_ROOT, u"Word.Document.12\\shell\\open\\command", u"", opens));
    }
    // An orderly end removes the entry. Without this check the later ones could not tell a
    // leftover from an entry that was never removed.
    ASSERT_FALSE(Win::RegGetString(HKEY_CLASSES_ROOT, u"Word.Application\\CLSID", u"", value));
    // A host killed while it ran leaves them behind.
    Win::RegSetString(HKEY_CLASSES_ROOT, u"Word.Application\\CLSID", u"", progId);
    Win::RegSetString(HKEY_CLASSES_ROOT, u".docx", u"", u"Word.Document.12");
    Win::RegSetString(HKEY_CLASSES_ROOT, u"Word.Document.12\\shell\\open\\command", u"", opens);
    { Office::COfficeHost host; }
    // The next host took them as its own and removed them at its end.
    EXPECT_FALSE(Win::RegGetString(HKEY_CLASSES_ROOT, u"Word.Application\\CLSID", u"", value));
    // The extension's entry goes only because it points to the host's own document class; the same
    // key with another class is kept further down.
    EXPECT_FALSE(Win::RegGetString(HKEY_CLASSES_ROOT, u".docx", u"", value));
    EXPECT_FALSE(Win::RegGetString(HKEY_CLASSES_ROOT, u"Word.Document.12\\shell\\open\\command", u"", value));
    // A class another program registered stays.
    Win::RegSetString(HKEY_CLASSES_ROOT, u".docx", u"", u"Writer.Document");
    { Office::COfficeHost host; }
    EXPECT_TRUE(Win::RegGetString(HKEY_CLASSES_ROOT, u".docx", u"", value));
    EXPECT_EQ(value, u"Writer.Document");
    // The host leaves this entry alone, so the test has to remove what it wrote itself.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, u".docx");
}

// Calls a member by name and gives its value.
Com::CVariant Member(IDispatch* object, const char16_t* name, std::vector<VARIANT> arguments = {},
                     WORD kind = DISPATCH_METHOD | DISPATCH_PROPERTYGET) {
    // Expects success, so calls that are meant to fail go to InvokeByName directly. The check is
    // an EXPECT because an ASSERT cannot be used in a function that returns a value.
    Com::CVariant value;
    EXPECT_EQ(Com::InvokeByName(object, name, kind, arguments, &value), S_OK) << Win::Utf16ToUtf8(name);
    // The arguments are taken over from the caller: the vector holds the same strings the caller
    // made, and they are freed here. Pass freshly made variants and do not use or clear them
    // afterwards.
    for (VARIANT& argument : arguments) {
        VariantClear(&argument);
    }
    return value;
}

// The fallback text matches no expected document, so a missing text appears as such in the failed
// comparison.
std::u16string TextOf(IDispatch* document) {
    const Com::CVariant content = Member(document, u"Content");
    const Com::CVariant text = Member(content.pdispVal, u"Text");
    return text.vt == VT_BSTR ? Com::BStrToString(text.bstrVal) : u"<none>";
}

TEST_F(OfficeHostTests, TheWordProcessorInsertsAFileAtTheCursorAndMovesTheCursorBehindIt) {
    Office::COfficeHost host;
    const std::string letter = folders.Root() + "/letter.txt";
    std::ofstream(letter) << "Dear Sir,\nThe crane arrives.\n";
    const std::string offer = folders.Root() + "/offer.txt";
    // The file begins with a byte order mark, which must not reach the document, and its
    // two-character line end becomes one paragraph mark. What goes in is 11 characters long, the
    // euro sign counting as one.
    std::ofstream(offer) << "\xEF\xBB\xBFOffer \xE2\x82\xAC 12\r\n";
    Com::CComPtr<IDispatch> word = host.Application(Office::OP_WordProcessor);
    const Com::CVariant documents = Member(word, u"Documents");
    const Com::CVariant document =
            Member(documents.pdispVal, u"Open", {Com::MakeVariantBStr(Win::Utf8ToUtf16(letter))});
    ASSERT_EQ(document.vt, VT_DISPATCH);
    EXPECT_EQ(TextOf(document.pdispVal), u"Dear Sir,\rThe crane arrives.\r");

    // The cursor before "The"; the file's paragraphs go in there.
    const Com::CVariant selection = Member(word, u"Selection");
    ASSERT_EQ(selection.vt, VT_DISPATCH);
    // "Dear Sir," has 9 characters and its paragraph mark is the tenth, so position 10 is just
    // before "The".
    Member(selection.pdispVal, u"SetRange", {Com::MakeVariantI4(10), Com::MakeVariantI4(10)});
    const Com::CVariant range = Member(document.pdispVal, u"Range", {Com::MakeVariantI4(10), Com::MakeVariantI4(10)});
    Member(range.pdispVal, u"InsertFile", {Com::MakeVariantBStr(Win::Utf8ToUtf16(offer))});
    EXPECT_EQ(TextOf(document.pdispVal), u"Dear Sir,\rOffer \u20AC 12\rThe crane arrives.\r");
    // 10 + 11 = 21: a selection standing at the place of insertion moves behind the new text,
    // while the range grows from its start at 10 to the same end.
    EXPECT_EQ(Member(selection.pdispVal, u"Start").lVal, 21) << "the cursor stays before \"The\"";
    EXPECT_EQ(Member(range.pdispVal, u"End").lVal, 21) << "the range holds what came in";
    const Com::CVariant parent = Member(range.pdispVal, u"Parent");
    // The same pointer is expected, not just an equal document, so a caller can compare the two
    // directly.
    EXPECT_EQ(parent.pdispVal, document.pdispVal);

    // A file that is not there changes nothing; positions past the text
    // stay before its last paragraph mark.
    Com::CVariant failed;
    EXPECT_TRUE(FAILED(Com::InvokeByName(range.pdispVal, u"InsertFile", DISPATCH_METHOD,
                                         {Com::CVariant(Com::MakeVariantBStr(u"/nowhere/absent.rtf"))}, &failed)));
    // The text now has 40 characters, with its last paragraph mark at 39. Both 500 and 900 are
    // clamped to 39, which leaves an empty range, and setting its text inserts there without
    // replacing anything.
    const Com::CVariant past = Member(document.pdispVal, u"Range", {Com::MakeVariantI4(500), Com::MakeVariantI4(900)});
    Member(past.pdispVal, u"Text", {Com::MakeVariantBStr(u" Yours")}, DISPATCH_PROPERTYPUT);
    // Also shows that the failed insertion above left the text alone.
    EXPECT_EQ(TextOf(document.pdispVal), u"Dear Sir,\rOffer \u20AC 12\rThe crane arrives. Yours\r");
}

TEST_F(OfficeHostTests, ANewDocumentFromATemplateIsUntitledAndKeepsItsTextWhenTheTemplateGoes) {
    Office::COfficeHost host;
    const std::string result = folders.Root() + "/sendto1.tmp";
    std::ofstream(result) << "Converted offer\n";
    Com::CComPtr<IDispatch> word = host.Application(Office::OP_WordProcessor);
    const Com::CVariant documents = Member(word, u"Documents");
    const Com::CVariant added = Member(documents.pdispVal, u"Add",
                                       {Com::MakeVariantBStr(Win::Utf8ToUtf16(result)), Com::MakeVariantBool(false)});
    ASSERT_EQ(added.vt, VT_DISPATCH);
    // A story reads its file when its text is first needed. Removing the template before the first
    // look at the text shows that Add had already read it.
    std::filesystem::remove(result);
    EXPECT_EQ(TextOf(added.pdispVal), u"Converted offer\r");
    // A file of its own it has not: saving asks for a name.
    EXPECT_EQ(Com::BStrToString(Member(added.pdispVal, u"FullName").bstrVal), u"Document1");
    EXPECT_EQ(Com::BStrToString(Member(added.pdispVal, u"Path").bstrVal), u"");
    // Nothing is found under the template's name among the running objects.
    IRunningObjectTable* table = nullptr;
    ASSERT_EQ(GetRunningObjectTable(0, &table), S_OK);
    Com::CComPtr<IMoniker> name;
    ASSERT_EQ(CreateFileMoniker(Win::Utf8ToUtf16(result).c_str(), &name), S_OK);
    // S_FALSE means that no object is registered under this file name, so a client looking for the
    // template's path does not come upon the untitled document.
    EXPECT_EQ(table->IsRunning(name), S_FALSE);
    // Without a template a blank one; a template that is not there is refused.
    const Com::CVariant blank = Member(documents.pdispVal, u"Add");
    EXPECT_EQ(Com::BStrToString(Member(blank.pdispVal, u"Name").bstrVal), u"Document2");
    // Even a blank document holds its final paragraph mark.
    EXPECT_EQ(TextOf(blank.pdispVal), u"\r");
    Com::CVariant refused;
    // The path is that of the template removed above, so the file is absent by now.
    EXPECT_TRUE(FAILED(Com::InvokeByName(documents.pdispVal, u"Add", DISPATCH_METHOD,
                                         {Com::CVariant(Com::MakeVariantBStr(Win::Utf8ToUtf16(result)))}, &refused)));
    // The two documents are the one from the template and the blank one; the refused call added
    // none.
    EXPECT_EQ(Member(documents.pdispVal, u"Count").lVal, 2);
}

// A printer object of another process as its proxy stands here: an
// IDispatch that is no object of this layer, with or without the member that
// starts a job.
class CRemotePrinterFake final : public ComTest::CDispatchFake {
public:
    explicit CRemotePrinterFake(bool printsFiles) : printsFiles(printsFiles) {}
    // Answers for a single name only, compared with its exact case. The number given out here is
    // the one Invoke checks for.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (!printsFiles || count != 1 || std::u16string(names[0]) != u"PrintFile") {
            return DISP_E_UNKNOWNNAME;
        }
        ids[0] = 1;
        return S_OK;
    }
    // Takes exactly one argument, a string. A call in another form is refused and leaves no
    // record, so the test sees a wrong argument as a missing job.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id != 1 || parameters->cArgs != 1 || parameters->rgvarg[0].vt != VT_BSTR) {
            return DISP_E_MEMBERNOTFOUND;
        }
        // Stores a copy, since the string belongs to the caller and may be freed after the call.
        printedFiles.push_back(parameters->rgvarg[0].bstrVal);
        return S_OK;
    }

    bool printsFiles;
    std::vector<std::u16string> printedFiles;
};

TEST_F(OfficeHostTests, ThePrintAddinStartsTheJobOnAPrinterOfAnotherProcessByItsMember) {
    Office::COfficeHost host;
    const std::string file = folders.Root() + "/letter.docx";
    // The content is no real document. Opening works all the same, because the text is read only
    // when something asks for it.
    std::ofstream(file) << "not read here";
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"Word.Application", &clsid), S_OK);
    Com::CComPtr<IDispatch> word;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&word)),
              S_OK);
    Com::CVariant documents;
    ASSERT_EQ(Com::InvokeByName(word, u"Documents", DISPATCH_PROPERTYGET, {}, &documents), S_OK);
    // Widens the path byte by byte, which is right for ASCII characters only; the expected value
    // below is made in the same way.
    VARIANT name = Com::MakeVariantBStr(std::u16string(file.begin(), file.end()));
    Com::CVariant document;
    ASSERT_EQ(Com::InvokeByName(documents.pdispVal, u"Open", DISPATCH_METHOD, {name}, &document), S_OK);
    // InvokeByName leaves its arguments to the caller, unlike Member, so the string is freed here.
    VariantClear(&name);
    ASSERT_EQ(CLSIDFromProgID(Office::PdfPrintAddinProgId, &clsid), S_OK);
    Office::IPdfPrintAddin* addin = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, Office::IID_IPdfPrintAddin,
                               reinterpret_cast<void**>(&addin)),
              S_OK);
    // The add-in is given its program before the first Print and disconnected before its last
    // reference is released.
    ASSERT_EQ(addin->Connect(word), S_OK);

    CRemotePrinterFake printer(true);
    EXPECT_EQ(addin->Print(HKEY_CURRENT_USER, nullptr, document.pdispVal, &printer), 0);
    // Exactly one job is expected, carrying the path the document was opened from.
    EXPECT_EQ(printer.printedFiles, std::vector<std::u16string>{std::u16string(file.begin(), file.end())});

    // An object that cannot start a job is no printer.
    CRemotePrinterFake other(false);
    // Print returns 0 for a started job and a negative number for a failure. A printer without the
    // member and a null printer must both end in the latter.
    EXPECT_LT(addin->Print(HKEY_CURRENT_USER, nullptr, document.pdispVal, &other), 0);
    EXPECT_LT(addin->Print(HKEY_CURRENT_USER, nullptr, document.pdispVal, nullptr), 0);
    addin->Disconnect();
    addin->Release();
}

} // namespace
