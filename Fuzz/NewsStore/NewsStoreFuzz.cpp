// A news file, as the news service or a damaged download may give it: read
// into a store, merged into a known store, its offered messages and their
// links taken as a click would take them, saved and read again; the ids of
// its messages kept in their settings text and read back.
//
// Faults: a crash or sanitizer report; an internal error or the memory
// exception (a file that is no news document is the reader's named error, not
// a failure); a saved store that cannot be read back or reads back otherwise;
// a link offered to be opened that is no web address; ids that read back
// otherwise from their settings text.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "MainUi/News/AdvertisementMessages.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"

using OxbelUI::CAdvertisementMessage;
using OxbelUI::CAdvertisementStore;

namespace {

bool SameMessage(const CAdvertisementMessage& first, const CAdvertisementMessage& second) {
    return first.Id == second.Id && first.Read == second.Read && first.Once == second.Once &&
           first.Shown == second.Shown && first.Expires == second.Expires && first.Heading == second.Heading &&
           first.Link == second.Link && first.Body == second.Body;
}

bool SameStore(const CAdvertisementStore& first, const CAdvertisementStore& second) {
    if (first.LastMessageId != second.LastMessageId || first.LastDeletedId != second.LastDeletedId ||
        first.IdsToDelete != second.IdsToDelete || first.Messages.size() != second.Messages.size()) {
        return false;
    }
    for (std::size_t i = 0; i < first.Messages.size(); i++) {
        if (!SameMessage(first.Messages[i], second.Messages[i])) {
            return false;
        }
    }
    return true;
}

// Whether the text starts with the http or https scheme (in any case, as
// schemes are read).
bool IsHttpAddress(const std::string& text) {
    std::string scheme = text.substr(0, text.find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https";
}

// What the program does with a store it read: merges it into the known one
// (here one holding its first message) and offers what is left.
void UseStore(const CAdvertisementStore& store) {
    CAdvertisementStore known;
    if (!store.Messages.empty()) {
        known.Messages.push_back(store.Messages.front());
    }
    MergeAdvertisementStore(known, store);
    FUZZ_CHECK(known.Messages.size() <= store.Messages.size() + 1, "a merge made messages of none");
    std::vector<int> ids;
    for (const CAdvertisementMessage& message : GetOfferedMessages(known, {})) {
        FUZZ_CHECK(IsValidMessageId(known, message.Id), "an offered message has no valid id");
        const OxObj::CUnicodeString link = GetOpenableLink(message);
        FUZZ_CHECK(link.IsEmpty() || IsHttpAddress(link.ToUtf8()), "a link that is no web address is offered");
        ids.push_back(message.Id);
    }
    FUZZ_CHECK(ParseWorkedIds(FormatWorkedIds(ids)) == ids, "the worked ids read back otherwise");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        // The program's own thread, past its start-up: errors are thrown.
        OxObj::EndStaticPart();
        return true;
    }();
    (void)started;
    const OxObj::CUnicodeString path = OxObj::CUnicodeString::FromUtf8(WriteFuzzInput("news.xml", data, size));
    try {
        OxObj::CPtr<OxbelUI::IXMLAdvertisementProcessor> processor =
                OxObj::CreateObject<OxbelUI::IXMLAdvertisementProcessor>(OxbelUI::XMLAdvertisementProcessorClassName);
        CAdvertisementStore store;
        try {
            processor->Load(path, store);
        } catch (OxObj::CCheckException* refused) {
            refused->Delete();
            return 0;
        }
        UseStore(store);
        const OxObj::CUnicodeString saved = OxObj::CUnicodeString::FromUtf8(FuzzFolder() + "/saved.xml");
        processor->Save(saved, store);
        CAdvertisementStore again;
        processor->Load(saved, again);
        FUZZ_CHECK(SameStore(store, again), "a saved news store reads back otherwise");
    } catch (OxObj::CInternalError* error) {
        error->Delete();
        FUZZ_CHECK(false, "a news file raised an internal error");
    } catch (OxObj::CMemoryException* exception) {
        exception->Delete();
        FUZZ_CHECK(false, "a news file exhausted memory");
    } catch (OxObj::CCheckException* exception) {
        exception->Delete();
        FUZZ_CHECK(false, "a saved news store cannot be read back");
    }
    return 0;
}
