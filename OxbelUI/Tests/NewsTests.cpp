// The news store read from and written to XML files, the files refused
// (malformed, oversized, carrying a document type), and the order in which
// the finder offers messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "OxObj/Exception.h"
#include "OxbelUI/News.h"

namespace {

using namespace OxbelUI;

// The temporary stream is destroyed at the end of its statement, which closes the file before the
// path is handed to a reader. Binary mode keeps the bytes exactly as given.
std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = ::testing::TempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Load reports a refusal by throwing a CCheckException pointer, which the handler has to free with
// Delete. Any other exception passes through and fails the running test instead of counting as a
// refusal.
bool Refused(IXMLAdvertisementProcessor& processor, const std::string& path, CAdvertisementStore& store) {
    try {
        processor.Load(OxObj::CUnicodeString::FromUtf8(path), store);
    } catch (OxObj::CCheckException* exception) {
        exception->Delete();
        return true;
    }
    return false;
}

// Each optional part appears on one message and is absent from the other (once, read, link), so
// both the parsed value and the default can be checked. The umlaut and the &amp; cover decoding.
const char* const twoMessages =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<advertisement><messages id=\"12\">"
        "<message id=\"11\" once=\"1\"><heading>Größer</heading><link>https://a.example/x</link>"
        "<body>First &amp; best</body></message>"
        "<message id=\"12\" read=\"1\"><heading>Two</heading><body>Second</body></message>"
        "</messages><messages_to_delete id=\"4\"><message id=\"3\"/><message id=\"4\"/></messages_to_delete>"
        "</advertisement>";

// Loads, saves and loads again into a fresh store, so the second round of checks rests on the
// saved file alone. The sizes are asserted before Messages is indexed, since indexing past the end
// would be undefined.
TEST(NewsProcessorTest, AStoreReadsAndWritesBackTheSame) {
    OxObj::CPtr<IXMLAdvertisementProcessor> processor =
            OxObj::CreateObject<IXMLAdvertisementProcessor>(XMLAdvertisementProcessorClassName);
    CAdvertisementStore store;
    ASSERT_FALSE(Refused(*processor, WriteFile("news.xml", twoMessages), store));
    EXPECT_EQ(store.LastMessageId, 12);
    EXPECT_EQ(store.LastDeletedId, 4);
    EXPECT_EQ(store.IdsToDelete, (std::vector<int>{3, 4}));
    ASSERT_EQ(store.Messages.size(), 2u);
    EXPECT_EQ(store.Messages[0].Heading, OxObj::CUnicodeString(u"Größer"));
    EXPECT_EQ(store.Messages[0].Body, OxObj::CUnicodeString(u"First & best"));
    EXPECT_EQ(store.Messages[0].Link, OxObj::CUnicodeString(u"https://a.example/x"));
    EXPECT_TRUE(store.Messages[0].Once);
    EXPECT_EQ(store.Messages[1].Read, 1);
    EXPECT_TRUE(store.Messages[1].Link.IsEmpty());

    const std::string saved = ::testing::TempDir() + "/saved.xml";
    // Saving has to escape these angle brackets; written raw, they would come back as a b element
    // inside the body and not as its text.
    store.Messages[1].Body = u"<b>kept as text</b>";
    processor->Save(OxObj::CUnicodeString::FromUtf8(saved), store);
    CAdvertisementStore again;
    ASSERT_FALSE(Refused(*processor, saved, again));
    EXPECT_EQ(again.LastMessageId, 12);
    EXPECT_EQ(again.IdsToDelete, store.IdsToDelete);
    ASSERT_EQ(again.Messages.size(), 2u);
    EXPECT_EQ(again.Messages[1].Body, OxObj::CUnicodeString(u"<b>kept as text</b>"));
    EXPECT_EQ(again.Messages[0].Heading, store.Messages[0].Heading);

    // The default document of a first run: an empty store.
    CAdvertisementStore empty;
    ASSERT_FALSE(Refused(*processor,
                         WriteFile("default.xml", "<advertisement><messages id=\"0\"/>"
                                                  "<messages_to_delete id=\"0\"/></advertisement>"),
                         empty));
    EXPECT_TRUE(empty.Messages.empty());
}

TEST(NewsProcessorTest, MalformedOversizedAndTypedDocumentsAreRefused) {
    OxObj::CPtr<IXMLAdvertisementProcessor> processor =
            OxObj::CreateObject<IXMLAdvertisementProcessor>(XMLAdvertisementProcessorClassName);
    // The file really exists, so the entity case below cannot be refused merely because its target
    // is missing.
    const std::string secret = WriteFile("secret.txt", "top secret");
    // The body alone is MaxNewsFileSize characters long, so the tags push the file over that size
    // while the XML stays well formed.
    const std::string big = std::string("<advertisement><messages id=\"1\"><message id=\"1\"><body>") +
                            std::string(MaxNewsFileSize, 'x') +
                            "</body></message></messages><messages_to_delete id=\"0\"/></advertisement>";
    // The last document type declares entities that its content never uses, so the declaration
    // alone has to be enough for a refusal.
    const std::string cases[] = {
            "<advertisement><messages id=\"1\">",                                // cut off
            "not xml",                                                           // no XML at all
            "<other><messages id=\"0\"/><messages_to_delete id=\"0\"/></other>", // another root
            "<advertisement><messages id=\"x1\"/><messages_to_delete id=\"0\"/></advertisement>",
            "<!DOCTYPE advertisement [<!ENTITY s SYSTEM \"file://" + secret +
                    "\">]><advertisement><messages id=\"1\"><message id=\"1\"><body>&s;</body></message>"
                    "</messages><messages_to_delete id=\"0\"/></advertisement>",
            "<!DOCTYPE advertisement [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
            "<advertisement><messages id=\"0\"/><messages_to_delete id=\"0\"/></advertisement>",
            big,
    };
    int index = 0;
    for (const std::string& bytes : cases) {
        CAdvertisementStore store;
        // None of the documents contains 99, so a load that stored anything here before failing
        // would show.
        store.LastMessageId = 99;
        // The running index gives every case its own file, bad0.xml to bad6.xml. The message is
        // cut to 80 characters because the oversized case would flood the output.
        EXPECT_TRUE(Refused(*processor, WriteFile("bad" + std::to_string(index++) + ".xml", bytes), store))
                << bytes.substr(0, 80);
        EXPECT_EQ(store.LastMessageId, 99); // the store is left as it was
    }
    // No test here writes missing.xml: a file that cannot be opened is refused in the same way as
    // bad content.
    CAdvertisementStore store;
    EXPECT_TRUE(Refused(*processor, ::testing::TempDir() + "/missing.xml", store));
}

TEST(NewsFinderTest, OffersUnreadMessagesOnceUntilReset) {
    OxObj::CPtr<INewAdvertisementMessageFinder> finder =
            OxObj::CreateObject<INewAdvertisementMessageFinder>(NewAdvertisementMessageFinderClassName);
    EXPECT_FALSE(finder->HasNewMessage());
    CAdvertisementMessage first, read, last;
    first.Id = 1;
    read.Id = 2;
    read.Read = 1;
    last.Id = 3;
    finder->SetMessages({first, read, last});
    // The count covers the whole list, including the message already read.
    EXPECT_EQ(finder->GetMessageCount(), 3);
    ASSERT_TRUE(finder->HasNewMessage());
    // Message 2 has Read set and is passed over, so the offers go from 1 straight to 3.
    EXPECT_EQ(finder->GetNextMessage().Id, 1);
    EXPECT_EQ(finder->GetNextMessage().Id, 3);
    EXPECT_FALSE(finder->HasNewMessage());
    EXPECT_EQ(finder->GetShownIds(), (std::vector<int>{1, 3}));
    // A new list after a download: the shown ones stay shown until a reset.
    finder->SetMessages({first, last});
    EXPECT_FALSE(finder->HasNewMessage());
    // Reset forgets the shown ids but keeps the messages, so they are on offer again without
    // another SetMessages.
    finder->Reset();
    EXPECT_TRUE(finder->HasNewMessage());
    EXPECT_TRUE(finder->GetShownIds().empty());
}

} // namespace
