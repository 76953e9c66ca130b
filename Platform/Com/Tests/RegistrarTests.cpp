/*
 * Runs registration scripts through the registrar and checks the outcome in the registry, through
 * the ProgID lookup calls and in the error text. The fixture gives each test its own registrar
 * with MODULE already defined, and the tests on class registration share one script and one key
 * path. Registration comes first where a test checks removal, since unregistering walks the same
 * script to decide which keys go. The later tests use small scripts under HKCU to pin down
 * replacement and error reporting.
 */
#include <gtest/gtest.h>

#include "ComTestFolders.h"
#include "Com/ErrorInfo.h"
#include "Com/Registration.h"
#include "Com/Runtime.h"
#include "Win/Registry.h"

namespace {

// The shape of the main program's class registration.
const char16_t ClassScript[] = uR"(
HKCR
{
    PDFCalvex3.CalvexIntegration.1 = s 'CalvexIntegration Class'
    {
        CLSID = s '{CB102396-1553-44aa-8F59-4746B11BFA63}'
    }
    PDFCalvex3.CalvexIntegration = s 'CalvexIntegration Class'
    {
        CLSID = s '{CB102396-1553-44aa-8F59-4746B11BFA63}'
        CurVer = s 'PDFCalvex3.CalvexIntegration.1'
    }
    NoRemove CLSID
    {
        ForceRemove {CB102396-1553-44aa-8F59-4746B11BFA63} = s 'CalvexIntegration Class'
        {
            ProgID = s 'PDFCalvex3.CalvexIntegration.1'
            VersionIndependentProgID = s 'PDFCalvex3.CalvexIntegration'
            ForceRemove 'Programmable'
            LocalServer32 = s '%MODULE% -Automation'
            val ThreadingModel = s 'Apartment'
            val Flags = d '0x10'
        }
    }
}
)";

// The script spells this GUID with 44aa and this path with 44AA, so the lookups below also depend
// on the difference in case not mattering.
const std::u16string ClassKey = u"CLSID\\{CB102396-1553-44AA-8F59-4746B11BFA63}";

// Any failure to open counts as absent, so a false result does not tell a missing key from one
// that can't be read.
bool KeyExists(HKEY root, const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

class RegistrarTest : public ::testing::Test {
protected:
    // Declared before the registrar, so it is constructed first and destroyed last.
    CComTestFolders folders;
    Com::CRegistrar registrar;

    // ClassScript uses %MODULE%, and a name with no replacement makes RegisterScript fail, as the
    // %UNKNOWN% case below shows.
    void SetUp() override { registrar.AddReplacement(u"MODULE", u"/opt/calvex/Calvex"); }
};

TEST_F(RegistrarTest, RegistersClassAndFindsItByProgID) {
    ASSERT_EQ(registrar.RegisterScript(ClassScript), S_OK);
    std::u16string value;
    // The empty value name reads the key's default value, which is what a key line with "= s"
    // sets; "val" lines create named values instead.
    EXPECT_TRUE(Win::RegGetString(HKEY_CLASSES_ROOT, ClassKey + u"\\LocalServer32", u"", value));
    EXPECT_EQ(value, u"/opt/calvex/Calvex -Automation");
    EXPECT_TRUE(Win::RegGetString(HKEY_CLASSES_ROOT, ClassKey, u"ThreadingModel", value));
    EXPECT_EQ(value, u"Apartment");
    // size goes in as the buffer's capacity and comes back as the bytes stored, so it must be set
    // before the query.
    DWORD flags = 0, size = sizeof(flags), type = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, ClassKey.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, u"Flags", nullptr, &type, reinterpret_cast<BYTE*>(&flags), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_DWORD);
    // The script's '0x10' has to be read as hexadecimal, giving 16.
    EXPECT_EQ(flags, 0x10u);
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, ClassKey + u"\\Programmable"));

    CLSID clsid = GUID_NULL;
    const CLSID expected = Com::MakeGuid("{CB102396-1553-44aa-8F59-4746B11BFA63}");
    EXPECT_EQ(CLSIDFromProgID(u"PDFCalvex3.CalvexIntegration.1", &clsid), S_OK);
    EXPECT_TRUE(clsid == expected);
    // Reset so that the second lookup can't pass on the result left by the first.
    clsid = GUID_NULL;
    EXPECT_EQ(CLSIDFromProgID(u"PDFCalvex3.CalvexIntegration", &clsid), S_OK);
    EXPECT_TRUE(clsid == expected);
    EXPECT_EQ(CLSIDFromProgID(u"PDFCalvex3.Nothing.1", &clsid), CO_E_CLASSSTRING);

    LPOLESTR progId = nullptr;
    // Must stop the test on failure, because the string built below needs a valid pointer.
    ASSERT_EQ(ProgIDFromCLSID(expected, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"PDFCalvex3.CalvexIntegration.1");
    // The string returned by ProgIDFromCLSID belongs to the caller and is released with the COM
    // task allocator.
    CoTaskMemFree(progId);
}

TEST_F(RegistrarTest, UnregisterKeepsNoRemoveKeysAndForeignEntries) {
    ASSERT_EQ(registrar.RegisterScript(ClassScript), S_OK);
    // Another class under CLSID and a value someone else added to our ProgID.
    Win::RegSetString(HKEY_CLASSES_ROOT, u"CLSID\\{00000000-0000-0000-0000-000000000001}", u"", u"Other");
    // Extra is a sub-key the script doesn't name, placed under a key that it does.
    Win::RegSetString(HKEY_CLASSES_ROOT, u"PDFCalvex3.CalvexIntegration\\Extra", u"", u"kept");

    ASSERT_EQ(registrar.UnregisterScript(ClassScript), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ClassKey));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"PDFCalvex3.CalvexIntegration.1"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"CLSID\\{00000000-0000-0000-0000-000000000001}"));
    // A plain key that still has a sub-key of someone else stays.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"PDFCalvex3.CalvexIntegration\\Extra"));
    // CurVer is named in the script, so it goes even though its parent has to stay for Extra.
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u"PDFCalvex3.CalvexIntegration\\CurVer"));

    // Removing what is already gone is not an error.
    EXPECT_EQ(registrar.UnregisterScript(ClassScript), S_OK);
}

TEST_F(RegistrarTest, ForceRemoveDropsOldSubKeysOnRegistration) {
    // The script never mentions InprocServer32, so it can only disappear if ForceRemove clears the
    // whole class key before it is written again.
    Win::RegSetString(HKEY_CLASSES_ROOT, ClassKey + u"\\InprocServer32", u"", u"/old/module.so");
    ASSERT_EQ(registrar.RegisterScript(ClassScript), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ClassKey + u"\\InprocServer32"));
}

TEST_F(RegistrarTest, ReplacementValueIsNeverReadAsScript) {
    // A value that would close the quote and add a key if it were pasted in.
    registrar.AddReplacement(u"NAME", u"x' }\n Injected = s 'y");
    // Two things are expanded here: %NAME% becomes the stored text unchanged, and %% becomes a
    // single percent sign, so "100%%" ends as "100%".
    const char16_t script[] = u"HKCU { NoRemove Software { 'Calvex Test' = s '%NAME% 100%%' } }";
    ASSERT_EQ(registrar.RegisterScript(script), S_OK);
    std::u16string value;
    EXPECT_TRUE(Win::RegGetString(HKEY_CURRENT_USER, u"Software\\Calvex Test", u"", value));
    EXPECT_EQ(value, u"x' }\n Injected = s 'y 100%");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Injected"));
}

TEST_F(RegistrarTest, BadScriptsWriteNothingAndSayWhere) {
    struct Case {
        const char16_t* script;
        const char16_t* message;
    };
    const Case cases[] = {
            {u"HKXX { A }", u"line 1: unknown root key 'HKXX'"},
            {u"HKCU {\n A = s 'open }", u"line 2: a quoted text is not closed"},
            {u"HKCU { A = q 'x' }", u"line 1: unknown value type 'q'"},
            {u"HKCU { A = s '%UNKNOWN%' }", u"line 1: unknown replacement %UNKNOWN%"},
            {u"HKCU { A { val B = d 'twelve' } }", u"line 1: 'twelve' is not a number"},
            {u"HKCU { A {\n\n B }", u"line 3: a block is not closed with '}'"},
            {u"HKCU { val A = s 'x' }", u"line 1: a value needs a key around it"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(registrar.RegisterScript(c.script), DISP_E_EXCEPTION);
        std::u16string description = Com::TakeErrorDescription();
        // Searches for the message within the description, so other text around it is allowed.
        EXPECT_NE(description.find(c.message), std::u16string::npos)
                << std::string(description.begin(), description.end());
    }
    // Several scripts name A before the faulty part, as in the one with 'twelve', so a key written
    // while still parsing would show up here.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"A"));
}

} // namespace
