// The news store's bookkeeping: which messages are still offered, the merge
// of a download, the stored form of clicked once-only ids, and which links a
// click may open.
#include <gtest/gtest.h>

#include "MainUi/News/AdvertisementMessages.h"

namespace {

using OxbelUI::CAdvertisementMessage;
using OxbelUI::CAdvertisementStore;

CAdvertisementMessage Message(int id, const char16_t* link = u"") {
    CAdvertisementMessage message;
    message.Id = id;
    message.Link = link;
    return message;
}

std::vector<int> Ids(const std::vector<CAdvertisementMessage>& messages) {
    std::vector<int> ids;
    for (const CAdvertisementMessage& message : messages) {
        ids.push_back(message.Id);
    }
    return ids;
}

TEST(NewsMessagesTest, DeletedAndWorkedMessagesAreNoLongerOfferedAndDownloadsMerge) {
    CAdvertisementStore store;
    store.LastMessageId = 5;
    store.LastDeletedId = 2;
    store.Messages = {Message(1), Message(2), Message(4), Message(5)};
    store.IdsToDelete = {2};
    EXPECT_EQ(Ids(GetOfferedMessages(store, {4})), (std::vector<int>{1, 5}));
    EXPECT_TRUE(IsValidMessageId(store, 1));
    EXPECT_FALSE(IsValidMessageId(store, 2)); // to be deleted
    EXPECT_FALSE(IsValidMessageId(store, 3)); // unknown

    CAdvertisementStore downloaded;
    downloaded.LastMessageId = 7;
    downloaded.LastDeletedId = 1;
    downloaded.Messages = {Message(6), Message(7)};
    downloaded.IdsToDelete = {5};
    MergeAdvertisementStore(store, downloaded);
    EXPECT_EQ(store.LastMessageId, 7);
    EXPECT_EQ(store.LastDeletedId, 2);
    EXPECT_EQ(Ids(GetOfferedMessages(store, {4})), (std::vector<int>{1, 6, 7}));

    // The same download again (a service that ignores the ids it is told) adds nothing.
    MergeAdvertisementStore(store, downloaded);
    EXPECT_EQ(Ids(store.Messages), (std::vector<int>{1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(store.IdsToDelete, (std::vector<int>{2, 5}));
}

TEST(NewsMessagesTest, WorkedIdsTextForm) {
    EXPECT_EQ(FormatWorkedIds({}), OxObj::CUnicodeString());
    EXPECT_EQ(FormatWorkedIds({3, 17, -2}), OxObj::CUnicodeString(u"3,17,-2"));
    struct Case {
        const char16_t* Text;
        std::vector<int> Ids;
    } cases[] = {
            {u"", {}},           {u"3,17,-2", {3, 17, -2}},
            {u" 3 , 4", {3, 4}}, {u"1\\2,3", {12, 3}}, // a backslash takes the next character as it is
            {u"1,x,3", {}},                            // one bad item empties the whole list
            {u"1,,3", {}},       {u"1\\,2", {}},       // an escaped comma stays inside the item
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseWorkedIds(c.Text), c.Ids) << OxObj::CUnicodeString(c.Text).ToUtf8();
    }
}

TEST(NewsMessagesTest, AClickOpensOnlyWebAddresses) {
    EXPECT_EQ(GetOpenableLink(Message(1, u"https://a.example/offer")),
              OxObj::CUnicodeString(u"https://a.example/offer"));
    for (const char16_t* link : {u"", u"file:///etc/passwd", u"/usr/bin/xterm", u"smb://host/share", u"javascript:x"}) {
        EXPECT_TRUE(GetOpenableLink(Message(1, link)).IsEmpty()) << OxObj::CUnicodeString(link).ToUtf8();
    }
}

} // namespace
