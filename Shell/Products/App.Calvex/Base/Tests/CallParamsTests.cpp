/*
 * Checks the request objects that carry a call's parameters, and the stored PDF creation options.
 * Fake office objects stand in for the real ones and expose a reference count, which shows whether
 * requests take and release their references evenly. Names and failures are also looked up in the
 * log text. The options test goes through the real settings storage and therefore clears its
 * values before and after.
 */
#include <gtest/gtest.h>

#include "TestSupport/AppTestSupport.h"
#include "Base/Application/CallParams.h"
#include "TestSupport/OfficeObjectFake.h"
#include "OxObj/Setup.h"
#include "OxObj/Messages.h"
#include "OxObj/Setup.h"
#include "Base/Application/StartupMessages.h"

using OxObj::CUnicodeString;

using CallParamsTest = AppTest::CTracedTest;

TEST_F(CallParamsTest, FreshRequestsHoldNothing) {
    CCallParams run;
    EXPECT_EQ(run.RunMode, CCallParams::RM_None);
    EXPECT_EQ(run.TargetIndex, 0);
    CPDFCCallParams pdf;
    EXPECT_EQ(pdf.Kind, CPDFCCallParams::K_None);
    EXPECT_EQ(pdf.SubKind, CPDFCCallParams::SK_Create);
    EXPECT_EQ(pdf.GetSourceObject(), nullptr);
    EXPECT_FALSE(pdf.HasSourceObject());
}

// The kinds are written as plain numbers, so a changed enumeration value fails here. An object
// whose interface is not among the known kinds, such as a Word range, must raise an internal
// error.
TEST_F(CallParamsTest, SourceObjectIsRecordedUnderItsKind) {
    struct Case {
        const IID* iid;
        int kind;
    };
    for (Case c : {Case{&IID_WordDocument, 1}, Case{&IID_ExcelWorksheet, 2}, Case{&IID_PowerPointPresentation, 3},
                   Case{&IID_DiagramDocument, 4}}) {
        COfficeObjectFake document(*c.iid, u"/docs/Report.any");
        {
            // The inner block ends the request's life before the count is checked; 1 is the fake's
            // own starting reference.
            CPDFCCallParams request;
            request.SetSourceObject(&document);
            EXPECT_EQ(request.Kind, c.kind);
            EXPECT_TRUE(request.HasSourceObject());
            if (c.kind != 2) {
                EXPECT_EQ(std::u16string(request.GetSourceName().View()), u"/docs/Report.any");
            }
        }
        EXPECT_EQ(document.references, 1u) << c.kind;
    }
    COfficeObjectFake unknownKind(IID_WordRange, u"x");
    CPDFCCallParams request;
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { request.SetSourceObject(&unknownKind); }));
}

// The chart has only the workbook as its parent, so the source name must be the workbook's path
// and not "Chart1". The final count shows that the reference taken to reach the workbook was given
// back.
TEST_F(CallParamsTest, ChartWithoutWorksheetIsNamedAfterItsWorkbook) {
    COfficeObjectFake workbook(IID_ExcelWorkbook, u"/docs/Budget.xlsx");
    COfficeObjectFake chart(IID_ExcelChart, u"Chart1");
    chart.parent = &workbook;
    CPDFCCallParams request;
    request.SetSourceObject(&chart);
    EXPECT_EQ(request.Kind, CPDFCCallParams::K_Spreadsheet);
    EXPECT_EQ(std::u16string(request.GetSourceName().View()), u"/docs/Budget.xlsx");
    EXPECT_NE(LogText().find(u"Source File: /docs/Budget.xlsx\r\n"), std::u16string::npos);
    EXPECT_EQ(workbook.references, 1u);
}

TEST_F(CallParamsTest, UnreadableNameIsABadSourceFile) {
    COfficeObjectFake document(IID_WordDocument, u"ignored");
    document.failFullName = true;
    CPDFCCallParams request;
    request.SetSourceObject(&document);
    try {
        request.GetSourceName();
        ADD_FAILURE() << "a name was given";
    } catch (OxObj::CCheckException* exception) {
        // Comparing addresses checks that this very error object was raised, not just one with an
        // equal text.
        EXPECT_EQ(&exception->GetError(), &ERR_CV_BAD_SOURCE_FILE);
        // The exception is caught by pointer, so the handler has to delete it.
        exception->Delete();
    }
    // The log must hold the source line even with no name to show, followed up by a record of the
    // failing method.
    EXPECT_NE(LogText().find(u"Source File: \r\n"), std::u16string::npos);
    EXPECT_NE(LogText().find(u"FAILED : CPDFCCallParams::GetSourceName."), std::u16string::npos);
}

TEST_F(CallParamsTest, CopiesHoldTheirOwnReferences) {
    COfficeObjectFake first(IID_WordDocument, u"a"), second(IID_PowerPointPresentation, u"b");
    COfficeObjectFake attachments(IID_OutlookAttachments, u""), otherAttachments(IID_OutlookAttachments, u"");
    {
        CPDFCCallParams a, b;
        a.SetSourceObject(&first);
        a.Names.Add(CUnicodeString(u"a.doc"));
        b.SetSourceObject(&second);
        b.Names.Add(CUnicodeString(u"old"));
        // Assignment has to release what b held and replace its names rather than add to them. The
        // counts show it: second falls back to 1, while first reaches 3, one of its own plus one
        // each for a and b.
        b = a;
        EXPECT_EQ(second.references, 1u);
        EXPECT_EQ(first.references, 3u);
        EXPECT_EQ(b.Kind, CPDFCCallParams::K_WordDocument);
        ASSERT_EQ(b.Names.Size(), 1);
        EXPECT_EQ(std::u16string(b.Names[0].View()), u"a.doc");

        CCallParams run, copy;
        run.SetMailAttachments(&attachments);
        copy.SetMailAttachments(&otherAttachments);
        copy = run;
        // The mail attachments of CCallParams follow the same rule as the source object: the old
        // ones are released and the new ones shared.
        EXPECT_EQ(otherAttachments.references, 1u);
        EXPECT_EQ(attachments.references, 3u);
    }
    // Once all the holders are gone, only the fakes' own references remain.
    EXPECT_EQ(first.references, 1u);
    EXPECT_EQ(attachments.references, 1u);
}

TEST_F(CallParamsTest, CreationOptionsAreStoredInTheGivenSection) {
    // The registry outlives the test: start with nothing stored and leave nothing behind.
    struct CStoredOptionsRemover {
        CStoredOptionsRemover() { Remove(); }
        ~CStoredOptionsRemover() { Remove(); }
        static void Remove() {
            for (const char16_t* name : {u"Size", u"Flags"}) {
                OxObj::CSetup<CUnicodeString>(CUnicodeString(u"CreatePDF"), CUnicodeString(name), CUnicodeString())
                        .RemoveValue();
            }
        }
    } remover;
    CPDFCreationOptions options;
    options.Load(CUnicodeString(u"CreatePDF"));
    // With nothing stored, Load gives the defaults: size option 1 and no flags.
    EXPECT_EQ(options.SizeOption, 1);
    EXPECT_EQ(options.Flags, 0);
    options.SizeOption = 2;
    options.Flags = 5;
    options.Store(CUnicodeString(u"CreatePDF"));
    // A second object does the loading, so the values can only have come from the storage.
    CPDFCreationOptions loaded;
    loaded.Load(CUnicodeString(u"CreatePDF"));
    EXPECT_EQ(loaded.SizeOption, 2);
    EXPECT_EQ(loaded.Flags, 5);
    // The size option is stored as a word and not as its number: 2 is written as "pdfadocument".
    // Changing that word would make settings stored earlier unreadable under the new one.
    EXPECT_EQ(std::u16string(OxObj::CSetup<CUnicodeString>(CUnicodeString(u"CreatePDF"), CUnicodeString(u"Size"),
                                                           CUnicodeString())
                                     .Get()
                                     .View()),
              u"pdfadocument");
}
