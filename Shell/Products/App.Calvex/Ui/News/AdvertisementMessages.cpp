/*
 * Decides which advertisement messages are offered and turns the ids of those already worked into
 * one line of text and back. Merging only appends, so a withdrawn message stays in the store;
 * GetOfferedMessages and IsValidMessageId filter it out by its id whenever they are asked. Worked
 * ids are kept apart from the store and passed in by the caller.
 */
#include "AdvertisementMessages.h"

#include <algorithm>

#include "WebLinks.h"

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

// Duplicates are not removed, so a message present in both stores is offered twice. The last ids
// are maxima, so merging an older download never moves them back.
void MergeAdvertisementStore(OxbelUI::CAdvertisementStore& store, const OxbelUI::CAdvertisementStore& downloaded) {
    store.Messages.insert(store.Messages.end(), downloaded.Messages.begin(), downloaded.Messages.end());
    store.IdsToDelete.insert(store.IdsToDelete.end(), downloaded.IdsToDelete.begin(), downloaded.IdsToDelete.end());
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

OxObj::CUnicodeString FormatWorkedIds(const std::vector<int>& ids) {
    OxObj::CUnicodeString text;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) {
            text += u",";
        }
        OxObj::CUnicodeString item = OxObj::CUnicodeString::Format(u"%d", ids[i]);
        item.Trim();
        for (int j = 0; j < item.GetLength(); ++j) {
            const WCHAR c = item[j];
            if (c == u',' || c == u'\\') {
                text += u'\\';
            }
            text += c;
        }
    }
    return text;
}

// All or nothing: "5, -12" gives 5 and -12, but "5,x" or "5," gives an empty list, the same result
// as empty text.
std::vector<int> ParseWorkedIds(const OxObj::CUnicodeString& text) {
    std::vector<OxObj::CUnicodeString> items;
    if (!text.IsEmpty()) {
        OxObj::CUnicodeString item;
        for (int i = 0; i < text.GetLength(); ++i) {
            const WCHAR c = text[i];
            // A backslash takes the next character literally, so an escaped comma does not split;
            // at the very end it stands for itself.
            if (c == u'\\' && i + 1 < text.GetLength()) {
                item += text[++i];
            } else if (c == u',') {
                items.push_back(item);
                item.Empty();
            } else {
                item += c;
            }
        }
        items.push_back(item);
    }
    std::vector<int> ids;
    for (OxObj::CUnicodeString& item : items) {
        item.Trim();
        int id = 0;
        bool digits = !item.IsEmpty();
        for (int i = 0; i < item.GetLength() && digits; ++i) {
            // A minus counts only as the first character and only with something after it.
            digits = (item[i] >= u'0' && item[i] <= u'9') || (i == 0 && item[i] == u'-' && item.GetLength() > 1);
        }
        if (!digits || !item.Value(id)) {
            return {};
        }
        ids.push_back(id);
    }
    return ids;
}

// An empty result means there is nothing to open; callers get the link only if it passes as a web
// address.
OxObj::CUnicodeString GetOpenableLink(const OxbelUI::CAdvertisementMessage& message) {
    return IsWebAddress(message.Link) ? message.Link : OxObj::CUnicodeString();
}
