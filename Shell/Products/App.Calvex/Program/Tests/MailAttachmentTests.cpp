// The PDF attachments of an e-mail message, read from a message the mail
// layer wrote, as the main window's mail mode takes them: which count, the
// chooser, the saved temporary files, and a message that changes or goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <QTreeWidget>

#include "TestSupport/AppTestSupport.h"
#include "Mapi/MessageFile.h"
#include "MainUi/OpenDialog/MailAttachmentHolder.h"
#include "Office/MailMessage.h"
#include "OxObj/Exception.h"
#include "OxObj/Messages.h"
#include "MainUi/OpenDialog/PDFAttachmentsDialog.h"
#include "TestSupport/ProgramResourceModules.h"
#include "SharedToolset/DispatchCalls.h"
#include "Tesk/App.h"
#include "Tesk/Controls.h"
#include "Tesk/QtAccess.h"
#include "Win/CodePages.h"

namespace fs = std::filesystem;
using OxObj::CUnicodeString;

namespace {

// Reads in binary so the bytes compare exactly. A missing file gives an empty text, not an error.
std::string Read(const CUnicodeString& path) {
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The chooser answers as the test says and records what it was shown.
class CScriptedHolder final : public CMailAttachmentHolder {
public:
    // The position of an attachment in the message, as in CPdfAttachments, not a row of the
    // chooser; -1 stands for cancelling.
    int answer = -1;
    // Runs after the list was recorded and before the answer is returned, so a test can alter the
    // message while the chooser counts as open.
    std::function<void()> whileShown;
    // One copy of the offered list per call, so its size tells how often the chooser was shown.
    std::vector<CPdfAttachments> shown;

protected:
    int ChooseAttachment(const CPdfAttachments& attachments, HWND) override {
        shown.push_back(attachments);
        if (whileShown) {
            whileShown();
        }
        return answer;
    }
};

// Message builds a real message file from names and contents and returns the collection a holder
// takes; ErrorOf turns a raised check error into its name. All files lie in one temporary folder
// per test, and a second Message call in the same test overwrites those of the first.
class MailAttachmentTest : public ::testing::Test {
protected:
    // A message file with the attachments (name shown, contents), as the
    // mail layer writes it; its attachments collection.
    Com::CComPtr<IDispatch> Message(const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<std::string> paths, names;
        for (size_t i = 0; i < files.size(); i++) {
            // The files on disk are numbered, so two attachments shown under one name do not
            // overwrite each other.
            paths.push_back(folder.Path() + "/part" + std::to_string(i));
            std::ofstream(paths.back(), std::ios::binary) << files[i].second;
            names.push_back(files[i].first);
        }
        // The descriptions keep raw pointers into paths and names. They are filled in a second
        // loop because a growing vector moves its strings, which would leave earlier pointers
        // dangling.
        std::vector<MapiFileDesc> descriptions(files.size());
        for (size_t i = 0; i < files.size(); i++) {
            descriptions[i] = {};
            // All bits set is the Simple MAPI value for an attachment without a position in the
            // message text.
            descriptions[i].nPosition = static_cast<unsigned long>(-1);
            descriptions[i].lpszPathName = paths[i].data();
            descriptions[i].lpszFileName = names[i].data();
        }
        MapiMessage message{};
        // The message holds only a pointer to this text, so it must live until BuildMessageFile
        // has returned.
        std::string subject = "Papers for the board";
        message.lpszSubject = subject.data();
        message.nFileCount = static_cast<unsigned long>(files.size());
        message.lpFiles = descriptions.data();
        unsigned long result = 0;
        messagePath = folder.Path() + "/message.eml";
        std::ofstream(messagePath, std::ios::binary) << Mapi::BuildMessageFile(message, "=_part_boundary", result);
        EXPECT_EQ(result, 0u);
        Com::CComPtr<IDispatch> opened;
        EXPECT_EQ(Office::OpenMailMessage(Win::Utf8ToUtf16(messagePath), opened), S_OK);
        return DispatchCalls::GetObject(opened, u"Attachments");
    }
    // The name of the check error the action raised, or empty.
    template <class TAction>
    std::u16string ErrorOf(TAction action, CUnicodeString* text = nullptr) {
        try {
            action();
        } catch (OxObj::CCheckException* exception) {
            // Name and text are copied first, because Delete releases the exception they come
            // from.
            const std::u16string name = exception->GetError().GetName();
            if (text != nullptr) {
                *text = exception->GetErrorText();
            }
            exception->Delete();
            return name;
        }
        // An action that raises nothing gives an empty name, so a test that expects an error fails
        // here too.
        return {};
    }

    AppTest::CTempFolder folder;
    std::string messagePath;
};

TEST_F(MailAttachmentTest, OnlyPdfNamesCountTwoOfOneNameStayTwoAndAChosenFileIsSavedOnce) {
    Com::CComPtr<IDispatch> attachments = Message({{"notes.txt", "notes"},
                                                   {"REPORT.PDF", "%PDF first"},
                                                   {"scan.pdf.zip", "zip"},
                                                   {"REPORT.PDF", "%PDF second"},
                                                   {"archive/2024/Minutes.pdf", "%PDF minutes"}});
    CScriptedHolder holder;
    holder.SetAttachments(attachments);
    // Positions 2, 4 and 5 count: the ending is compared without regard to case, and
    // "scan.pdf.zip" ends in .zip.
    EXPECT_EQ(holder.GetPdfCount(), 3);

    // Position 4 is the second REPORT.PDF; the name alone could not tell it from the one at
    // position 2.
    holder.answer = 4;
    const CUnicodeString second = holder.GetAttachmentFile(false, nullptr);
    ASSERT_EQ(holder.shown.size(), 1u);
    ASSERT_EQ(holder.shown[0].size(), 3u);
    // Index counts from 1 over all attachments of the message, so the first PDF has 2 because
    // notes.txt comes before it.
    EXPECT_EQ(holder.shown[0][0].Index, 2);
    EXPECT_EQ(holder.shown[0][1].Index, 4);
    EXPECT_EQ(holder.shown[0][1].Name.ToUtf8(), "REPORT.PDF");
    // A name with folders is only its file name.
    EXPECT_EQ(holder.shown[0][2].Name.ToUtf8(), "Minutes.pdf");
    EXPECT_EQ(Read(second), "%PDF second");
    EXPECT_EQ(holder.GetAttachmentName().ToUtf8(), "REPORT.PDF");

    // The same choice again gives the same file, not saved anew.
    std::ofstream(second.ToUtf8(), std::ios::binary) << "kept";
    // The saved file now reads "kept". Saving again would bring back "%PDF second", so the
    // contents show whether the file was reused.
    EXPECT_EQ(holder.GetAttachmentFile(false, nullptr), second);
    EXPECT_EQ(Read(second), "kept");
    // Another choice replaces the file.
    holder.answer = 5;
    const CUnicodeString minutes = holder.GetAttachmentFile(false, nullptr);
    EXPECT_NE(minutes, second);
    EXPECT_EQ(Read(minutes), "%PDF minutes");
    EXPECT_EQ(holder.GetAttachmentName().ToUtf8(), "Minutes.pdf");
    // The holder keeps one saved file at a time: the earlier one is removed when another choice
    // takes its place.
    EXPECT_FALSE(fs::exists(second.ToUtf8()));
}

TEST_F(MailAttachmentTest, ASinglePdfOpensAtOnceAndTheOpenCommandStillOffersTheChooser) {
    Com::CComPtr<IDispatch> attachments = Message({{"agenda.odt", "odt"}, {"offer.pdf", "%PDF offer"}});
    CScriptedHolder holder;
    holder.SetAttachments(attachments);
    // The scripted answer is still -1 here, so the file can only come from skipping the chooser
    // for a single PDF.
    const CUnicodeString offer = holder.GetAttachmentFile(false, nullptr);
    EXPECT_TRUE(holder.shown.empty());
    EXPECT_EQ(Read(offer), "%PDF offer");
    // Forced, the chooser shows the one entry; cancelling changes nothing.
    holder.answer = -1;
    // Cancelling returns an empty path, yet the file saved before and its name stay valid.
    EXPECT_TRUE(holder.GetAttachmentFile(true, nullptr).IsEmpty());
    ASSERT_EQ(holder.shown.size(), 1u);
    EXPECT_EQ(holder.shown[0].size(), 1u);
    EXPECT_TRUE(fs::exists(offer.ToUtf8()));
    EXPECT_EQ(holder.GetAttachmentName().ToUtf8(), "offer.pdf");
}

TEST_F(MailAttachmentTest, AMessageWithoutPdfsOneThatChangesAndOneThatIsGoneAreRefusedWithTheirReasons) {
    {
        CScriptedHolder holder;
        Com::CComPtr<IDispatch> attachments = Message({{"notes.txt", "notes"}, {"scan.pdf.zip", "zip"}});
        // With no PDF among the attachments the refusal comes from SetAttachments itself, before a
        // file is ever asked for.
        EXPECT_EQ(ErrorOf([&] { holder.SetAttachments(attachments); }), u"ERR_CV_INVALID_MAIL");
    }
    {
        // Attachments disappear while the chooser is open.
        CScriptedHolder holder;
        Com::CComPtr<IDispatch> attachments = Message({{"a.pdf", "%PDF a"}, {"b.pdf", "%PDF b"}});
        holder.SetAttachments(attachments);
        holder.answer = 2;
        // Removes b.pdf after the list with two entries was recorded. The answer 2 then refers to
        // an attachment that no longer exists, and the holder must notice this instead of saving
        // something else.
        holder.whileShown = [&] { DispatchCalls::Call(attachments, u"Remove", {DispatchCalls::Long(2)}); };
        EXPECT_EQ(ErrorOf([&] { holder.GetAttachmentFile(false, nullptr); }), u"ERR_CV_CHANGED_MAIL");
    }
    {
        // The message is deleted in the mail program after the window opened.
        CScriptedHolder holder;
        Com::CComPtr<IDispatch> attachments = Message({{"a.pdf", "%PDF a"}});
        holder.SetAttachments(attachments);
        // The collection was taken while the file existed; only the later access finds it gone.
        fs::remove(messagePath);
        CUnicodeString text;
        EXPECT_EQ(ErrorOf([&] { holder.GetAttachmentFile(true, nullptr); }, &text), u"ERR_CV_CLOSE_ATTACHMENT");
        EXPECT_NE(text.ToUtf8().find("The message has been moved or deleted."), std::string::npos) << text.ToUtf8();
        // The first failure changes the holder's state: the same call now reports that there is no
        // valid mail, and no longer the lost message. In neither call does the chooser appear,
        // although it was forced.
        EXPECT_EQ(ErrorOf([&] { holder.GetAttachmentFile(true, nullptr); }), u"ERR_CV_INVALID_MAIL");
        EXPECT_TRUE(holder.shown.empty());
    }
}

class AttachmentChooserTest : public AppTest::CProgramResourceModulesTest {};

TEST_F(AttachmentChooserTest, TheListShowsTheNamesInOrderAndOpenTakesTheMarkedAttachment) {
    // Qt needs its application object before the first widget is made.
    Tesk::EnsureApplication();
    // The names are out of order and the positions have a gap, so sorting and the link from row to
    // position can both be checked.
    const CPdfAttachments attachments = {{2, u"zeta.pdf"}, {4, u"Alpha.pdf"}, {5, u"beta.pdf"}};
    CPDFAttachmentsDialog dialog(attachments);
    ASSERT_TRUE(dialog.Create(nullptr));
    Tesk::CListCtrl list;
    // The wrapper only borrows the dialog's list control, and the Detach below gives it back
    // before the window is destroyed.
    list.Attach(dialog.GetDlgItem(CPDFAttachmentsDialog::ListId));
    ASSERT_EQ(list.GetItemCount(), 3);
    // Each entry shows the PDF picture of the resource modules beside its name.
    HIMAGELIST pictures = list.GetImageList(Tesk::LVSIL_SMALL);
    ASSERT_NE(pictures, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(pictures), 1);
    int width = 0, height = 0;
    ASSERT_TRUE(ImageList_GetIconSize(pictures, &width, &height));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    auto* view = qobject_cast<QTreeWidget*>(Tesk::GetWidget(list.GetSafeHwnd()));
    ASSERT_NE(view, nullptr);
    // The image list alone does not prove that a row shows the picture, so the Qt item behind the
    // control is checked as well.
    EXPECT_FALSE(view->topLevelItem(0)->icon(0).isNull());
    const char* names[] = {"Alpha.pdf", "beta.pdf", "zeta.pdf"};
    const int indexes[] = {4, 5, 2};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(Win::Utf16ToUtf8(list.GetItemText(i, 0)), names[i]);
        // The item data carries the position in the message, which keeps the link after sorting:
        // row 0 is Alpha.pdf with 4, row 2 is zeta.pdf with 2.
        EXPECT_EQ(list.GetItemData(i), indexes[i]);
    }
    // The first entry is marked at the start; without a mark Open takes nothing.
    EXPECT_EQ(list.GetNextSelectedItem(), 0);
    // Clearing the initial mark leaves Open with nothing to take, and the chosen index stays -1.
    // The list is used again afterwards, so it must outlast this OnOK.
    list.SetItemSelected(0, false);
    dialog.OnOK();
    EXPECT_EQ(dialog.GetChosenIndex(), -1);
    // Open takes the marked one.
    list.SetItemSelected(2, true);
    dialog.OnOK();
    EXPECT_EQ(dialog.GetChosenIndex(), 2);
    list.Detach();
    // OnOK may already have closed the window, so it is destroyed only if it still exists.
    if (dialog.IsWindow()) {
        dialog.DestroyWindow();
    }
}

} // namespace
