// The news store's bookkeeping: the messages that may still be offered, the
// merge of a downloaded store into the known one, and the text form in which
// the ids of clicked once-only messages are kept.
#pragma once

#include <vector>

#include "OxObj/UnicodeString.h"
#include "OxbelUI/News.h"

// The messages of the store, in store order, that are neither to be deleted
// nor among the worked ids.
std::vector<OxbelUI::CAdvertisementMessage> GetOfferedMessages(const OxbelUI::CAdvertisementStore& store,
                                                               const std::vector<int>& workedIds);

// Appends the downloaded messages and ids to delete that the store does not
// hold yet; the last ids become the larger of both.
void MergeAdvertisementStore(OxbelUI::CAdvertisementStore& store, const OxbelUI::CAdvertisementStore& downloaded);

// Whether the id belongs to a message of the store and is not to be deleted.
bool IsValidMessageId(const OxbelUI::CAdvertisementStore& store, int id);

// The ids joined by ","; each item has a backslash before every "," and
// backslash in it. Reading takes a backslash's next character literally; an
// item that is no decimal integer makes the whole list empty.
OxObj::CUnicodeString FormatWorkedIds(const std::vector<int>& ids);
std::vector<int> ParseWorkedIds(const OxObj::CUnicodeString& text);

// What a click on a message opens: its link when it is an absolute http or
// https address; anything else is ignored (an empty answer).
OxObj::CUnicodeString GetOpenableLink(const OxbelUI::CAdvertisementMessage& message);
