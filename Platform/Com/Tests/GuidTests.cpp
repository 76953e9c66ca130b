/*
 * Checks the text form of GUIDs in both directions: formatting through GuidToString and
 * StringFromGUID2, parsing through GuidFromString, CLSIDFromString and MakeGuid. One constant,
 * ErrorInfoIid, serves as the expected value for both the formatting test and the table of
 * accepted and refused texts.
 */
#include <gtest/gtest.h>

#include "Com/Guid.h"
#include "Com/HResults.h"

namespace {

const GUID ErrorInfoIid = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

TEST(Guid, FormatsBracedUpperCase) {
    EXPECT_EQ(Com::GuidToString(ErrorInfoIid), u"{1CF2B120-547D-101B-8E65-08002B2BD119}");
    OLECHAR buffer[39];
    // The text has 38 characters and the terminator makes 39, which is also the count returned.
    // With room for 38 the call returns 0.
    EXPECT_EQ(StringFromGUID2(ErrorInfoIid, buffer, 39), 39);
    EXPECT_EQ(std::u16string(buffer), u"{1CF2B120-547D-101B-8E65-08002B2BD119}");
    EXPECT_EQ(StringFromGUID2(ErrorInfoIid, buffer, 38), 0);
}

TEST(Guid, ParsesOnlyTheBracedForm) {
    struct Case {
        const char16_t* text;
        bool valid;
    };
    const Case cases[] = {
            {u"{1CF2B120-547D-101B-8E65-08002B2BD119}", true},  {u"{1cf2b120-547d-101b-8e65-08002b2bd119}", true},
            {u"{1Cf2B120-547d-101B-8e65-08002B2bD119}", true},  {u"1CF2B120-547D-101B-8E65-08002B2BD119", false},
            {u"{1CF2B120-547D-101B-8E65-08002B2BD11}", false},  {u"{1CF2B120-547D-101B-8E65-08002B2BD1190}", false},
            {u"{1CF2B120+547D-101B-8E65-08002B2BD119}", false}, {u"{1CF2B12G-547D-101B-8E65-08002B2BD119}", false},
            {u"{1CF2B120-547D-101B-8E65-08002B2BD119", false},  {u"", false},
    };
    for (const Case& c : cases) {
        // Reset for each case, so a match cannot be left over from the previous one.
        GUID parsed = GUID_NULL;
        EXPECT_EQ(Com::GuidFromString(c.text, parsed), c.valid)
                << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        if (c.valid) {
            EXPECT_TRUE(parsed == ErrorInfoIid);
        }
        CLSID clsid = GUID_NULL;
        EXPECT_EQ(CLSIDFromString(c.text, &clsid), c.valid ? S_OK : CO_E_CLASSSTRING);
    }
}

TEST(Guid, MakeGuidRoundTrips) {
    GUID guid = Com::MakeGuid("{CB102396-1553-44aa-8F59-4746B11BFA63}");
    EXPECT_EQ(Com::GuidToString(guid), u"{CB102396-1553-44AA-8F59-4746B11BFA63}");
    // Malformed text yields GUID_NULL, not an error.
    EXPECT_TRUE(Com::MakeGuid("not a guid") == GUID_NULL);
}

} // namespace
