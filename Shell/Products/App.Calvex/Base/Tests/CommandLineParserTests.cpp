/*
 * Checks how a command line becomes switches, file names and a run mode. The text is split into
 * arguments, a parser takes them once, and the tests then compare its flags, joined file names and
 * run predicates with tables of expected values. Queries depend on that single parse: asking
 * earlier, or parsing again, is expected to raise an internal error. A last group works in a
 * temporary current folder, because whether an argument names an existing file changes how it is
 * read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport/AppTestSupport.h"
#include "Base/Application/CommandLineParser.h"
#include "OxObj/CommandLine.h"

using OxObj::CArray;
using OxObj::CUnicodeString;

namespace {

// Splits the text first and parses the pieces second, as the parser takes an argument array. The
// program name is not among the parsed arguments, so index 0 is the first word after "Calvex".
CCommandLineParser Parsed(const char16_t* commandLine) {
    CArray<CUnicodeString> arguments;
    OxObj::ParseCommandLine(commandLine, arguments);
    CCommandLineParser parser;
    parser.Parse(arguments);
    return parser;
}

std::u16string JoinedFileNames(const CCommandLineParser& parser) {
    std::u16string joined;
    for (const CUnicodeString& name : parser.GetFileNames()) {
        // The separator goes in before a name unless nothing has been joined yet, so two names
        // give "a.pdf|b.pdf" and no names give an empty string.
        joined += (joined.empty() ? u"" : u"|") + std::u16string(name.View());
    }
    return joined;
}

} // namespace

TEST(CommandLineParserTest, SwitchRulesTable) {
    struct Case {
        const char16_t* commandLine;
        // A bit mask that adds up over the switches. Parsing alone gives 0x1, Install adds 0x2,
        // Deinstall 0x4, Automation 0x8 and a file name 0x10; -multiSR adds both 0x20 and 0x40, so
        // with -Automation the sum is 0x69.
        DWORD flags;
        // Names are taken before the first switch or after -file. A word behind another switch is
        // not one: "-Install a.pdf" yields no name, and "-file a.pdf -S prof -file b.pdf" yields
        // a.pdf and b.pdf. Duplicates are kept.
        const char16_t* fileNames;
        // Holds when the install or deinstall switch stands alone; an extra word, a file name or a
        // second switch makes it false even though the flag bit stays set.
        bool registration;
        // Language, options file and run switches leave this true, whereas file names, -out,
        // -send, -scan, -multiSR and -Install turn it false.
        bool automation;
        // One switch is reported when several are given: "-S p -T -E -M" gives M. Null means that
        // none was found.
        const char16_t* runSwitch;
    };
    const Case cases[] = {
            {u"Calvex", 0x1, u"", false, false, nullptr},
            {u"Calvex -Install", 0x3, u"", true, false, nullptr},
            {u"Calvex /deinstall", 0x5, u"", true, false, nullptr},
            {u"Calvex -Install a.pdf", 0x3, u"", false, false, nullptr},
            {u"Calvex a.pdf -Install", 0x13, u"a.pdf", false, false, nullptr},
            {u"Calvex -Install -Deinstall", 0x7, u"", false, false, nullptr},
            {u"Calvex -Automation", 0x9, u"", false, true, nullptr},
            {u"Calvex -Automation -T -C -lang German French", 0x9, u"", false, true, u"C"},
            {u"Calvex a.pdf -Automation", 0x19, u"a.pdf", false, false, nullptr},
            {u"Calvex -Automation -out x.pdf", 0x89, u"", false, false, nullptr},
            {u"Calvex -Automation -send mail", 0x109, u"", false, false, nullptr},
            {u"Calvex -Automation -scan s1", 0x29, u"", false, false, nullptr},
            {u"Calvex -Automation -multiSR s2", 0x69, u"", false, false, nullptr},
            {u"Calvex -Automation -optionsFile o.xml -OK", 0x9, u"", false, true, nullptr},
            {u"Calvex -Automation -Install", 0xB, u"", false, false, nullptr},
            {u"Calvex -file a.pdf b.pdf -T", 0x11, u"a.pdf|b.pdf", false, false, u"T"},
            {u"Calvex -file -T", 0x1, u"", false, false, u"T"},
            {u"Calvex -file a.pdf -S prof -file b.pdf", 0x11, u"a.pdf|b.pdf", false, false, u"S"},
            {u"Calvex a.pdf -file a.pdf", 0x11, u"a.pdf|a.pdf", false, false, nullptr},
            {u"Calvex x.pdf y.pdf -E -M -A", 0x11, u"x.pdf|y.pdf", false, false, u"A"},
            {u"Calvex -S p -T -E -M", 0x1, u"", false, false, u"M"},
            {u"Calvex \"my file.pdf\" -lang -C", 0x11, u"my file.pdf", false, false, u"C"},
    };
    for (const Case& c : cases) {
        CCommandLineParser parser = Parsed(c.commandLine);
        std::string label = CUnicodeString(c.commandLine).ToUtf8();
        EXPECT_EQ(parser.GetParseFlags(), c.flags) << label;
        EXPECT_EQ(JoinedFileNames(parser), std::u16string(c.fileNames)) << label;
        EXPECT_EQ(parser.IsRegistrationRun(), c.registration) << label;
        EXPECT_EQ(parser.IsAutomationRun(), c.automation) << label;
        const WCHAR* runSwitch = FindRunModeSwitch(parser);
        // Null is shown as "-", so a missing switch stays distinct from an empty one and no string
        // is built from a null pointer.
        EXPECT_EQ(runSwitch == nullptr ? std::u16string(u"-") : std::u16string(runSwitch),
                  c.runSwitch == nullptr ? std::u16string(u"-") : std::u16string(c.runSwitch))
                << label;
    }
}

TEST(CommandLineParserTest, SwitchValues) {
    CCommandLineParser parser = Parsed(u"Calvex -S Profile1 -T -out -C");
    EXPECT_EQ(std::u16string(parser.GetSwitchValue(u"S").View()), u"Profile1");
    // The word after -out is itself a switch, so the value is empty and not "-C".
    EXPECT_EQ(std::u16string(parser.GetSwitchValue(u"out").View()), u"");
    // The arguments are -S, Profile1, -T, -out and -C, which puts -T at index 2; a search from 3
    // has already passed it.
    EXPECT_EQ(parser.FindSwitch(u"T", 0), 2);
    EXPECT_EQ(parser.FindSwitch(u"T", 3), -1);
    // A start equal to the argument count is allowed and finds nothing.
    EXPECT_EQ(parser.FindSwitch(u"T", parser.GetArguments().Size()), -1);
    // Index 4 is the last argument, with nothing behind it to serve as a value.
    EXPECT_EQ(std::u16string(parser.GetArgumentValue(4).View()), u"");
}

TEST(CommandLineParserTest, MisuseIsAnInternalError) {
    CCommandLineParser unparsed;
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { unparsed.IsAutomationRun(); }));
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { unparsed.IsRegistrationRun(); }));
    CCommandLineParser parser = Parsed(u"Calvex -T");
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { parser.Parse(CArray<CUnicodeString>()); }));
    // Asking install or deinstall is valid only for a registration run, and -T is not one.
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { parser.IsInstall(); }));
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { parser.FindSwitch(u"T", -1); }));
    // There is one argument here, so 1 would be the last legal start and 2 is past it.
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { parser.FindSwitch(u"T", 2); }));
    // The value of an absent switch is an error, whereas a present switch without a value gives an
    // empty string.
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { parser.GetSwitchValue(u"S"); }));
    CCommandLineParser install = Parsed(u"Calvex -Install");
    EXPECT_TRUE(install.IsInstall());
}

// "/" begins a switch and every absolute path: a path stays a file name.
TEST(CommandLineParserTest, AbsolutePathsAreFileNamesNotSwitches) {
    const CCommandLineParser parser = Parsed(u"Calvex /home/user/a.pdf /tmp/b.pdf -S");
    EXPECT_EQ(JoinedFileNames(parser), u"/home/user/a.pdf|/tmp/b.pdf");
    EXPECT_TRUE(parser.HasSwitch(u"S"));
    EXPECT_EQ(JoinedFileNames(Parsed(u"Calvex /Install")), u"");
    EXPECT_TRUE(Parsed(u"Calvex /Install").IsRegistrationRun());
}

// "--" ends the switches, and an argument that names an existing file is a file
// name whatever it begins with: the shell's wildcard gives "-Deinstall.pdf" as it
// stands, and it must neither open the window nor unregister the program.
TEST(CommandLineParserTest, NamesAfterDoubleDashAndExistingFilesAreFileNames) {
    const AppTest::CTempFolder temp;
    const std::filesystem::path folder = temp.Path();
    const std::filesystem::path oldFolder = std::filesystem::current_path();
    // Relative names are looked up in the current folder, which belongs to the whole process; it
    // is put back at the end of the test.
    std::filesystem::current_path(folder);
    for (const char* name : {"-Deinstall.pdf", "-S", "a.pdf"}) {
        // The temporary stream closes at the end of the statement, so the file exists before any
        // parsing starts.
        std::ofstream(folder / name) << "%PDF-1.4\n";
    }
    struct Case {
        const char16_t* commandLine;
        const char16_t* fileNames;
        bool registration;
        const char16_t* runSwitch;
    };
    // With a file called "-S" present, "a.pdf -S -C" reads -S as a name, while -C names no file
    // and stays a switch. "-Deinstall" also stays a switch, since the file on disk is
    // "-Deinstall.pdf". A trailing "--" is enough to stop "-Deinstall --" from being a
    // registration run.
    const Case cases[] = {
            {u"Calvex -Deinstall.pdf a.pdf", u"-Deinstall.pdf|a.pdf", false, nullptr},
            {u"Calvex a.pdf -S -C", u"a.pdf|-S", false, u"C"},
            {u"Calvex a.pdf -- -M -Install b.pdf", u"a.pdf|-M|-Install|b.pdf", false, nullptr},
            {u"Calvex -- -Deinstall", u"-Deinstall", false, nullptr},
            {u"Calvex -Deinstall --", u"", false, nullptr},
            {u"Calvex -Deinstall", u"", true, nullptr},
            {u"Calvex -C --", u"", false, u"C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.commandLine, c.commandLine + std::char_traits<char16_t>::length(c.commandLine)));
        const CCommandLineParser parser = Parsed(c.commandLine);
        EXPECT_EQ(JoinedFileNames(parser), c.fileNames);
        EXPECT_EQ(parser.IsRegistrationRun(), c.registration);
        const WCHAR* runSwitch = FindRunModeSwitch(parser);
        EXPECT_EQ(runSwitch ? std::u16string(runSwitch) : std::u16string(), c.runSwitch ? c.runSwitch : u"");
    }
    // Restored before the temporary folder object goes out of scope and before later tests use
    // relative paths.
    std::filesystem::current_path(oldFolder);
}
