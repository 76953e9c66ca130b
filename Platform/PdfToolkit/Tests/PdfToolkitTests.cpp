/*
 * These tests drive the PXCp_ calls through real files. Each test draws its input PDFs into the
 * folder of its fixture, opens them through document handles, changes and writes them, and then
 * has separate command-line programs inspect the result, so the library is not judged by its own
 * reading. A handle is created first, then read (with a password step for an encrypted file),
 * changed and written. Handles live in local variables of the test bodies, which end before the
 * fixture counts the documents still alive.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>

#include "FileSizeLimit.h"
#include "PdfTestFiles.h"
#include "PdfToolkit/PdfToolkit.h"
#include "TestFolder.h"
#include "Win/CodePages.h"

using namespace PdfTestFiles;

namespace {

// The result is a temporary: U(path).c_str() stays valid until the end of the call it is passed
// to, and must not be kept longer.
std::u16string U(const std::string& text) { return Win::Utf8ToUtf16(text); }

// A document handle ended with the test.
struct CDoc {
    // A constructor cannot use ASSERT_EQ, which returns from the function on failure. The handle
    // is already 0 here, since its initializer runs before this body.
    CDoc() { EXPECT_EQ(PXCp_CreateDocument(&handle), 0); }
    // A failed ASSERT leaves a test early, and the destructor still frees the handle then, so
    // TearDown does not report a second failure.
    ~CDoc() { PXCp_Delete(handle); }
    PXCPDocument handle = 0;
};

// Reads in one step, or in three when the file is encrypted: read, check the password, finish. The
// first code that stops the sequence is returned, so a caller compares with 0 for a document ready
// to use.
PXCPResult Read(CDoc& doc, const std::string& path, const std::string& password = {}) {
    PXCPResult result = PXCp_ReadDocumentW(doc.handle, U(path).c_str(), 0);
    if (result == PS_ERR_DocEncrypted) {
        // The length counts bytes, not letters. With no password given, an empty one of length 0
        // is tried.
        result = PXCp_CheckPassword(doc.handle, password.data(), static_cast<std::int32_t>(password.size()));
        if (result < 0) {
            return result;
        }
        // An accepted password does not complete the reading; the pages become available after
        // this call.
        result = PXCp_FinishReadDocument(doc.handle, 0);
    }
    return result;
}

// Starts from -1, so a failed call gives a count that no test expects. EXPECT is used because
// ASSERT needs a function returning void.
int Pages(CDoc& doc) {
    std::int32_t count = -1;
    EXPECT_EQ(PXCp_GetPagesCount(doc.handle, &count), 0);
    return count;
}

PXCPResult Write(CDoc& doc, const std::string& path) { return PXCp_WriteDocumentW(doc.handle, U(path).c_str(), 2, 1); }

// Writes source with the passwords and the permission mask.
void WriteProtected(const std::string& source, const std::string& target, const std::string& open,
                    const std::string& owner, std::uint32_t mask) {
    // A failed ASSERT here leaves this helper alone, and the calling test goes on. The handle is
    // freed on return, before the caller opens the target.
    CDoc doc;
    ASSERT_EQ(Read(doc, source), 0);
    // Either password is enough to switch security on; the other may be empty. The permissions are
    // set afterwards in both cases.
    ASSERT_EQ(PXCp_EnableSecurity(doc.handle, !open.empty() || !owner.empty(), open.c_str(), owner.c_str()), 0);
    ASSERT_EQ(PXCp_SetPermissions(doc.handle, 128, mask), 0);
    ASSERT_EQ(Write(doc, target), 0);
}

class PdfToolkit : public ::testing::Test {
protected:
    // Every page carries a word of its own, so the text extracted from a result shows which pages
    // arrived and in what order.
    void SetUp() override {
        WritePdf(folder / "two.pdf", {"Alpha page", "Beta page"});
        WritePdf(folder / "one.pdf", {"Gamma page"});
    }
    // Runs after the test body's documents are destroyed, so a count above 0 means a handle was
    // leaked. The leading :: reaches the namespace, because plain PdfToolkit names the fixture
    // class here.
    void TearDown() override { EXPECT_EQ(::PdfToolkit::LiveDocumentCount(), 0); }
    CTestFolder folder;
};

} // namespace

TEST_F(PdfToolkit, InsertedPagesFollowTheTargetsAndTheWriteChecksClean) {
    CDoc target;
    ASSERT_EQ(Read(target, folder / "two.pdf"), 0);
    {
        CDoc source;
        ASSERT_EQ(Read(source, folder / "one.pdf"), 0);
        // The first two values are the first and last page, counted from 0 and both included: one
        // page gives 0 and 0.
        const PXCPPageRange range{0, Pages(source) - 1, -1, 0};
        ASSERT_EQ(PXCp_InsertPagesTo(source.handle, target.handle, &range, 1, 0), 0);
    } // the source is gone before the write: its pages' data must still reach the file
    EXPECT_EQ(Pages(target), 3);
    ASSERT_EQ(Write(target, folder / "joined.pdf"), 0);
    EXPECT_TRUE(PassesCheck(folder / "joined.pdf"));
    const std::string text = TextOf(folder / "joined.pdf");
    EXPECT_LT(text.find("Alpha"), text.find("Beta"));
    EXPECT_LT(text.find("Beta"), text.find("Gamma"));
}

// A file is read whole: its pages copied into another document keep their
// data even when the file is rewritten in place (same file, other content)
// before that document is written.
TEST_F(PdfToolkit, CopiedPagesKeepTheirDataWhenTheirFileIsRewrittenInPlace) {
    // The picture is 400 pixels wide here and 300 in other.pdf, so the width found at the end
    // tells whose data was written.
    WritePdfWithPicture(folder / "pictured.pdf", "Gamma page", 400, 300, 4.0);
    CDoc target;
    ASSERT_EQ(Read(target, folder / "two.pdf"), 0);
    CDoc source;
    ASSERT_EQ(Read(source, folder / "pictured.pdf"), 0);
    const PXCPPageRange range{0, 0, -1, 0};
    ASSERT_EQ(PXCp_InsertPagesTo(source.handle, target.handle, &range, 1, 0), 0);
    WritePdfWithPicture(folder / "other.pdf", "Delta page with a longer text than the first had", 300, 500, 3.0);
    {
        // Truncating and refilling the existing file keeps it the same file on disk, where a
        // rename would put another in its place. A document still reading from it would now get
        // the other content.
        std::ifstream other(folder / "other.pdf", std::ios::binary);
        std::ofstream(folder / "pictured.pdf", std::ios::binary | std::ios::trunc) << other.rdbuf();
    }
    ASSERT_EQ(Write(target, folder / "joined.pdf"), 0);
    EXPECT_TRUE(PassesCheck(folder / "joined.pdf"));
    const std::string text = TextOf(folder / "joined.pdf");
    EXPECT_NE(text.find("Gamma"), std::string::npos) << text;
    EXPECT_EQ(text.find("Delta"), std::string::npos) << text;
    const std::vector<CListedPicture> pictures = Pictures(folder / "joined.pdf");
    // Must hold before the element is used, hence ASSERT: indexing an empty list would be
    // undefined.
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].Width, 400);
}

TEST_F(PdfToolkit, AnEmptyDocumentTakesTheSourcesPages) {
    CDoc target;
    // A created document needs no read before it takes pages; it starts with none.
    EXPECT_EQ(Pages(target), 0);
    CDoc source;
    ASSERT_EQ(Read(source, folder / "two.pdf"), 0);
    const PXCPPageRange range{0, 1, -1, 0};
    ASSERT_EQ(PXCp_InsertPagesTo(source.handle, target.handle, &range, 1, 0), 0);
    ASSERT_EQ(Write(target, folder / "new.pdf"), 0);
    EXPECT_EQ(InfoField(folder / "new.pdf", "Pages"), "2");
    // The source has pages 0 and 1, so a range ending at 2 reaches one past the last and is
    // refused.
    const PXCPPageRange outside{0, 2, -1, 0};
    EXPECT_EQ(PXCp_InsertPagesTo(source.handle, target.handle, &outside, 1, 0), DPro_Err_WrongPageNumber);
}

TEST_F(PdfToolkit, BothPasswordsAndTheRestrictionsReachTheFile) {
    // Printing and extracting allowed, editing, annotating and forms not.
    WriteProtected(folder / "two.pdf", folder / "locked.pdf", "open pass", "owner pass",
                   PXCP_PermPrint | PXCP_PermPrintHigh | PXCP_PermExtract | PXCP_PermAccessibility);
    EXPECT_TRUE(RequiresPassword(folder / "locked.pdf"));
    EXPECT_TRUE(PassesCheck(folder / "locked.pdf", "open pass"));
    const std::string shown = ShowEncryption(folder / "locked.pdf", "open pass");
    // R is the revision of the PDF security handler; 6 is the one with AES-256 and UTF-8
    // passwords. The whole answer is streamed after each check so that a failure shows it.
    EXPECT_NE(shown.find("R = 6"), std::string::npos) << shown;
    EXPECT_NE(shown.find("print high resolution: allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("extract for any purpose: allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("modify annotations: not allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("modify other: not allowed"), std::string::npos) << shown;
    EXPECT_NE(TextOf(folder / "locked.pdf", "open pass").find("Beta"), std::string::npos);
    // The owner password opens it too.
    EXPECT_TRUE(PassesCheck(folder / "locked.pdf", "owner pass"));
}

TEST_F(PdfToolkit, AReadAsksForThePasswordAndTellsAWrongOne) {
    // The bytes C3 A9 are one letter in UTF-8, so this password has six letters but seven bytes,
    // the length passed below.
    WriteProtected(folder / "two.pdf", folder / "locked.pdf", "s\xC3\xA9same", "", 0xB3C);
    CDoc doc;
    // From here the handle waits for a password. Finishing early, an empty password and a wrong
    // one each give their own code, and none of these attempts spoils the handle: the right
    // password is still accepted afterwards.
    ASSERT_EQ(PXCp_ReadDocumentW(doc.handle, U(folder / "locked.pdf").c_str(), 0), PS_ERR_DocEncrypted);
    EXPECT_EQ(PXCp_GetPagesCount(doc.handle, nullptr), PXC_ERR_INV_ARG);
    EXPECT_EQ(PXCp_FinishReadDocument(doc.handle, 0), PS_ERR_DocNotRead);
    EXPECT_EQ(PXCp_CheckPassword(doc.handle, "", 0), PS_ERR_NoPassword);
    EXPECT_EQ(PXCp_CheckPassword(doc.handle, "wrong", 5), PS_ERR_WrongPassword);
    // A UTF-8 password with a letter outside ASCII opens it as written.
    EXPECT_EQ(PXCp_CheckPassword(doc.handle, "s\xC3\xA9same", 7), 0);
    EXPECT_EQ(PXCp_FinishReadDocument(doc.handle, 0), 0);
    EXPECT_EQ(Pages(doc), 2);
}

TEST_F(PdfToolkit, AFileWithoutEncryptionNeedsNoPassword) {
    CDoc doc;
    EXPECT_EQ(PXCp_ReadDocumentW(doc.handle, U(folder / "two.pdf").c_str(), 0), 0);
    // This document is fully read and waits for no password, so even a check of one is refused.
    EXPECT_EQ(PXCp_CheckPassword(doc.handle, "x", 1), PS_ERR_DocNotRead);
}

TEST_F(PdfToolkit, EmptyPasswordsWriteAFileWithoutEncryption) {
    WriteProtected(folder / "two.pdf", folder / "locked.pdf", "pw", "", 0xB3C);
    CDoc doc;
    ASSERT_EQ(Read(doc, folder / "locked.pdf", "pw"), 0);
    ASSERT_EQ(PXCp_EnableSecurity(doc.handle, false, "", ""), 0);
    // Permissions are set although security is off: they must not bring encryption back into the
    // written file.
    ASSERT_EQ(PXCp_SetPermissions(doc.handle, 128, 0xB3C), 0);
    ASSERT_EQ(Write(doc, folder / "open.pdf"), 0);
    EXPECT_FALSE(RequiresPassword(folder / "open.pdf"));
    EXPECT_EQ(InfoField(folder / "open.pdf", "Encrypted"), "no");
}

TEST_F(PdfToolkit, AnEncryptedFileWrittenBackKeepsItsPasswords) {
    WriteProtected(folder / "two.pdf", folder / "locked.pdf", "pw", "owner", 0xB3C);
    CDoc doc;
    ASSERT_EQ(Read(doc, folder / "locked.pdf", "pw"), 0);
    // The turn marks the file as newly written: its angles change from 0, 0 to 90, 0. No security
    // call is made, so the encryption has to come from the file that was read, which is also the
    // file written over.
    ASSERT_EQ(PXCp_PageSetRotate(doc.handle, 0, 90), 0);
    ASSERT_EQ(Write(doc, folder / "locked.pdf"), 0);
    EXPECT_TRUE(RequiresPassword(folder / "locked.pdf"));
    EXPECT_EQ(Rotations(folder / "locked.pdf", "pw"), (std::vector<int>{90, 0}));
}

TEST_F(PdfToolkit, PasswordsThatCannotBeWrittenAsTheyStandAreRefused) {
    CDoc doc;
    // The standard takes at most 127 bytes of a password. 128 is therefore refused rather than
    // cut, and 127 is the longest accepted.
    const std::string tooLong(128, 'a');
    EXPECT_EQ(PXCp_EnableSecurity(doc.handle, true, tooLong.c_str(), ""), PXC_ERR_INV_ARG);
    // E9 opens a three-byte UTF-8 sequence, but the letter t after it is no continuation byte.
    EXPECT_EQ(PXCp_EnableSecurity(doc.handle, true, "\xE9t\xE9", ""), PXC_ERR_INV_ARG); // not UTF-8
    EXPECT_EQ(PXCp_EnableSecurity(doc.handle, true, std::string(127, 'a').c_str(), ""), 0);
}

TEST_F(PdfToolkit, RotationReadsInheritedAnglesAndRejectsBadPages) {
    CDoc doc;
    ASSERT_EQ(Read(doc, folder / "two.pdf"), 0);
    std::int32_t angle = -1;
    EXPECT_EQ(PXCp_PageGetRotate(doc.handle, 1, &angle), 0);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(PXCp_PageSetRotate(doc.handle, 1, 270), 0);
    EXPECT_EQ(PXCp_PageGetRotate(doc.handle, 1, &angle), 0);
    EXPECT_EQ(angle, 270);
    // Pages count from 0, so in a two-page file 2 and -1 are the nearest numbers outside on either
    // side.
    EXPECT_EQ(PXCp_PageGetRotate(doc.handle, 2, &angle), DPro_Err_WrongPageNumber);
    EXPECT_EQ(PXCp_PageSetRotate(doc.handle, -1, 90), DPro_Err_WrongPageNumber);
}

TEST_F(PdfToolkit, BadFilesGiveTheirCodes) {
    { std::ofstream(folder / "text.pdf") << "this is no PDF at all"; }
    CDoc doc;
    EXPECT_EQ(PXCp_ReadDocumentW(doc.handle, U(folder / "missing.pdf").c_str(), 0), PS_ERR_IONOTINITALIZED);
    // The same handle is used again after the missing file: a failed read leaves it able to try
    // another.
    const PXCPResult damaged = PXCp_ReadDocumentW(doc.handle, U(folder / "text.pdf").c_str(), 0);
    EXPECT_LT(damaged, 0);
    // The upper 16 bits are compared, whatever the lower ones say. The cast comes first because
    // shifting the negative value would typically carry the sign down: 0x820F0001 would give
    // 0xFFFF820F instead of 0x820F.
    EXPECT_EQ(static_cast<std::uint32_t>(damaged) >> 16, 0x820Fu);
    EXPECT_EQ(PXCp_Delete(0xFFFFFFF0u), PXC_ERR_INV_ARG);
}

// A file whose trailer was rebuilt on reading (its /Size key damaged) is
// written as a sound file: it reads without repair.
TEST_F(PdfToolkit, AFileWithADamagedTrailerIsWrittenSound) {
    WritePdfWithDamagedSizeKey(folder / "damaged.pdf");
    // Makes sure the input really is damaged; otherwise the passing check of the written file
    // would prove nothing.
    ASSERT_FALSE(PassesCheck(folder / "damaged.pdf"));
    CDoc doc;
    ASSERT_EQ(Read(doc, folder / "damaged.pdf"), 0);
    ASSERT_EQ(Write(doc, folder / "written.pdf"), 0);
    EXPECT_TRUE(PassesCheck(folder / "written.pdf"));
    EXPECT_EQ(InfoField(folder / "written.pdf", "Pages"), "1");
}

TEST_F(PdfToolkit, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
    WritePdf(folder / "target.pdf", {"Old content"});
    CDoc doc;
    ASSERT_EQ(Read(doc, folder / "two.pdf"), 0);
    ASSERT_EQ(PXCp_SetDocumentInfo(doc.handle, u"Title", u"New"), 0);
    // Without write permission on the folder no new file can be made or renamed in it, although
    // the target itself could still be opened for writing. This makes a write that goes through a
    // temporary file fail.
    chmod(folder.Path().c_str(), 0500);
    const PXCPResult result = Write(doc, folder / "target.pdf");
    // Restored before any check, so that the folder can be used and emptied again whatever the
    // result.
    chmod(folder.Path().c_str(), 0700);
    // Root is not bound by the permission bits and its write may succeed, so the failure is
    // expected of other users. The search for a leftover file holds for both.
    if (geteuid() != 0) {
        EXPECT_EQ(result, PS_ERR_IONOTINITALIZED);
        EXPECT_NE(TextOf(folder / "target.pdf").find("Old content"), std::string::npos);
    }
    std::string listing;
    // The -A option lists names that begin with a dot, as the temporary file's does; plain ls
    // would hide it.
    PdfTestFiles::Run({"ls", "-A", folder.Path()}, &listing);
    EXPECT_EQ(listing.find(".target.pdf."), std::string::npos) << listing;
}

TEST_F(PdfToolkit, AWriteOntoAFullDiskIsRefusedWithItsReason) {
    // A file-size limit below the new file's size fails the write as a full disk does.
    WritePdf(folder / "target.pdf", {"Old content"});
    const std::string before = TextOf(folder / "target.pdf");
    CDoc doc;
    ASSERT_EQ(Read(doc, folder / "two.pdf"), 0);
    PXCPResult result = 0;
    {
        // The limit ends with this block: the checks and the second write below need to write more
        // than 200 bytes.
        const CFileSizeLimit limit(200);
        result = Write(doc, folder / "target.pdf");
    }
    EXPECT_EQ(result, PS_ERR_IONOTINITALIZED);
    // Read before the next write, because a successful one empties the message. The ending is the
    // system's text for EFBIG.
    EXPECT_EQ(::PdfToolkit::LastWriteError(), folder / "target.pdf" + " cannot be written: File too large");
    EXPECT_EQ(TextOf(folder / "target.pdf"), before);
    std::string listing;
    PdfTestFiles::Run({"ls", "-A", folder.Path()}, &listing);
    EXPECT_EQ(listing.find(".target.pdf."), std::string::npos) << listing;
    // The document survives the failed write and can be written again without a new read.
    EXPECT_EQ(Write(doc, folder / "target.pdf"), 0);
    EXPECT_EQ(::PdfToolkit::LastWriteError(), "");
    EXPECT_EQ(InfoField(folder / "target.pdf", "Pages"), "2");
}

TEST_F(PdfToolkit, AKilledWriterLeavesTheOldFileWhole) {
    // A writer process is killed while it writes over the file: afterwards
    // the file is either the old one or the new one, and whole either way.
    std::vector<std::string> many;
    // 400 pages keep the writer busy long enough for a kill to land inside its work, and the count
    // tells the new file from the old one with 1 page.
    for (int i = 0; i < 400; i++) {
        many.push_back("Page " + std::to_string(i));
    }
    WritePdf(folder / "big.pdf", many);
    WritePdf(folder / "target.pdf", {"Old content"});
    // The delays of 0, 2 and 20 milliseconds aim at different stages. Once a round has completed
    // the replacement, later rounds write over the 400-page file, so 1 or 400 remains the right
    // answer.
    for (int delayMicroseconds : {0, 2000, 20000}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PXCPDocument handle = 0;
            PXCp_CreateDocument(&handle);
            PXCp_ReadDocumentW(handle, U(folder / "big.pdf").c_str(), 0);
            PXCp_WriteDocumentW(handle, U(folder / "target.pdf").c_str(), 2, 1);
            // Ends the child without running destructors or the rest of the test program, which
            // would remove the folder the parent still uses.
            _exit(0);
        }
        usleep(static_cast<useconds_t>(delayMicroseconds));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the writer is gone, so the file is checked at rest. If the child had already
        // finished, the kill changes nothing and this collects its exit status.
        waitpid(child, &status, 0);
        EXPECT_TRUE(PassesCheck(folder / "target.pdf"));
        const std::string pages = InfoField(folder / "target.pdf", "Pages");
        EXPECT_TRUE(pages == "1" || pages == "400") << pages;
    }
}

TEST_F(PdfToolkit, DocumentInformationIsWritten) {
    CDoc doc;
    ASSERT_EQ(Read(doc, folder / "one.pdf"), 0);
    // The title goes in as UTF-16 and pdfinfo gives it back as UTF-8, so each accented letter is
    // one unit here and two bytes in the check.
    ASSERT_EQ(PXCp_SetDocumentInfo(doc.handle, u"Title", u"Quarterly r\u00E9sum\u00E9"), 0);
    ASSERT_EQ(PXCp_SetDocumentInfo(doc.handle, u"Author", u"Ann Example"), 0);
    // A slash begins a new name in PDF, so it cannot stand inside a key as written. The refusal
    // leaves the two entries set before it intact.
    EXPECT_EQ(PXCp_SetDocumentInfo(doc.handle, u"Bad/Key", u"x"), PXC_ERR_INV_ARG);
    ASSERT_EQ(Write(doc, folder / "info.pdf"), 0);
    EXPECT_EQ(InfoField(folder / "info.pdf", "Title"), "Quarterly r\xC3\xA9sum\xC3\xA9");
    EXPECT_EQ(InfoField(folder / "info.pdf", "Author"), "Ann Example");
}
