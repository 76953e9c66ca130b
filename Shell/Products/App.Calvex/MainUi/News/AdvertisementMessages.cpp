#include "MainUi/News/AdvertisementMessages.h"

#include <algorithm>

#include "OxObj/Array.h"
#include "OxObj/Setup.h"
#include "MainUi/News/WebLinks.h"

namespace {

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

} // namespace

std::vector<OxbelUI::CAdvertisementMessage> GetOfferedMessages(const OxbelUI::CAdvertisementStore& store,
                                                               const std::vector<int>& workedIds) {
    std::vector<OxbelUI::CAdvertisementMessage> offered;
    for (const OxbelUI::CAdvertisementMessage& message : store.Messages) {
        if (!Contains(store.IdsToDelete, message.Id) && !Contains(workedIds, message.Id)) {
            offered.push_back(message);
        }
    }
    return offered;
}

void MergeAdvertisementStore(OxbelUI::CAdvertisementStore& store, const OxbelUI::CAdvertisementStore& downloaded) {
    // A message or deletion known already (a service that sends it again) is kept once.
    for (const OxbelUI::CAdvertisementMessage& message : downloaded.Messages) {
        if (std::none_of(store.Messages.begin(), store.Messages.end(),
                         [&](const OxbelUI::CAdvertisementMessage& known) { return known.Id == message.Id; })) {
            store.Messages.push_back(message);
        }
    }
    for (int id : downloaded.IdsToDelete) {
        if (!Contains(store.IdsToDelete, id)) {
            store.IdsToDelete.push_back(id);
        }
    }
    store.LastMessageId = std::max(store.LastMessageId, downloaded.LastMessageId);
    store.LastDeletedId = std::max(store.LastDeletedId, downloaded.LastDeletedId);
}

bool IsValidMessageId(const OxbelUI::CAdvertisementStore& store, int id) {
    if (Contains(store.IdsToDelete, id)) {
        return false;
    }
    return std::any_of(store.Messages.begin(), store.Messages.end(),
                       [id](const OxbelUI::CAdvertisementMessage& message) { return message.Id == id; });
}

// The setting's array text form is the base library's.
OxObj::CUnicodeString FormatWorkedIds(const std::vector<int>& ids) {
    OxObj::CArray<OxObj::CUnicodeString> items;
    for (int id : ids) {
        items.Add(OxObj::CUnicodeString::Format(u"%d", id));
    }
    return OxObj::JoinSetupArrayText(items);
}

std::vector<int> ParseWorkedIds(const OxObj::CUnicodeString& text) {
    OxObj::CArray<OxObj::CUnicodeString> items;
    if (!OxObj::SplitSetupArrayText(text, items)) {
        return {};
    }
    std::vector<int> ids;
    for (int i = 0; i < items.GetSize(); ++i) {
        OxObj::CUnicodeString item = items[i];
        item.Trim();
        int id = 0;
        bool digits = !item.IsEmpty();
        for (int k = 0; k < item.GetLength() && digits; ++k) {
            digits = (item[k] >= u'0' && item[k] <= u'9') || (k == 0 && item[k] == u'-' && item.GetLength() > 1);
        }
        if (!digits || !item.Value(id)) {
            return {};
        }
        ids.push_back(id);
    }
    return ids;
}

OxObj::CUnicodeString GetOpenableLink(const OxbelUI::CAdvertisementMessage& message) {
    return IsWebAddress(message.Link) ? message.Link : OxObj::CUnicodeString();
}
