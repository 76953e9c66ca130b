// The stored mail message: the input is the message file, opened as the
// mail program opens it, and its attachments are read and listed.
//
// Faults: a crash or sanitizer report; memory far beyond the input's size
// (the fuzzer's limit); a message that opens without its attachments
// collection, or with more attachments than it has bytes.
#include <string>

#include "Com/Com.h"
#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "Office/MailMessage.h"
#include "Win/CodePages.h"

namespace {

bool Property(IDispatch* object, const char16_t* name, VARIANT& value) {
    return SUCCEEDED(Com::InvokeByName(object, name, DISPATCH_PROPERTYGET, {}, &value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // In the harness's private folder, removed when the run ends.
    const std::string path = WriteFuzzInput("message.eml", data, size);
    Com::CComPtr<IDispatch> message;
    if (FAILED(Office::OpenMailMessage(Win::Utf8ToUtf16(path), message))) {
        Com::TakeErrorDescription();
        return 0;
    }
    Com::CVariant attachments;
    FUZZ_CHECK(Property(message.Get(), u"Attachments", attachments) && attachments.vt == VT_DISPATCH,
               "an opened message has no attachments collection");
    Com::CVariant count;
    FUZZ_CHECK(Property(attachments.pdispVal, u"Count", count), "the attachments cannot be counted");
    FUZZ_CHECK(count.lVal >= 0 && static_cast<std::size_t>(count.lVal) <= size, "more attachments than bytes");
    for (LONG i = 1; i <= count.lVal; i++) {
        Com::CVariant index(Com::MakeVariantI4(i));
        Com::CVariant item;
        FUZZ_CHECK(SUCCEEDED(Com::InvokeByName(attachments.pdispVal, u"Item", DISPATCH_METHOD, {index}, &item)) &&
                           item.vt == VT_DISPATCH,
                   "a counted attachment cannot be reached");
        Com::CVariant name;
        FUZZ_CHECK(Property(item.pdispVal, u"FileName", name), "an attachment has no name");
    }
    return 0;
}
