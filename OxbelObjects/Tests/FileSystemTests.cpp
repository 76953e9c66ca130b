// Path operations, folders, application-data folders and temporary files.
#include <fstream>

#include "InternalErrorProbe.h"
#include "OxObj/File.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Module.h"
#include "StorageTestSupport.h"
#include "Win/Errors.h"

using namespace OxObj;
using namespace OxObj::FileSystem;

namespace {

// Tests that work on the disk use this fixture and name their files through Scratch. Those that
// mostly take path texts apart are plain TESTs.
class FileSystemTest : public StorageTest::CStorageTest {};

TEST(PathPieces, PathTypes) {
    struct Case {
        const char16_t* path;
        TPathType type;
    };
    // The leading characters decide. Two equal separators, of either kind, start a network path,
    // but a mixed pair such as "\/x" is only rooted. A drive letter counts as absolute only when a
    // separator follows the colon; "D:file" depends on the drive's current folder.
    const Case cases[] = {
            {u"dir\\file", PT_Relative},     {u"\\dir", PT_Rooted},
            {u"/usr/lib", PT_Rooted},        {u"\\\\server\\share", PT_Network},
            {u"//server", PT_Network},       {u"\\/x", PT_Rooted},
            {u"D:", PT_DriveRelative},       {u"D:file", PT_DriveRelative},
            {u"D:\\file", PT_DriveAbsolute}, {u"", PT_Relative},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPathType(CUnicodeString(c.path)), c.type) << CUnicodeString(c.path).ToUtf8();
    }
}

TEST(PathPieces, SplitAndMerge) {
    struct Case {
        const char16_t* path;
        const char16_t* drive;
        const char16_t* directory;
        const char16_t* name;
        const char16_t* extension;
    };
    // The extension starts at the last dot and keeps it, so "archive.tar.gz" splits into
    // "archive.tar" and ".gz", and "name." has the extension ".". The drive keeps its colon and
    // the directory its closing separator.
    const Case cases[] = {
            {u"D:\\dir\\name.ext", u"D:", u"\\dir\\", u"name", u".ext"},
            {u"/home/user/archive.tar.gz", u"", u"/home/user/", u"archive.tar", u".gz"},
            {u"name.", u"", u"", u"name", u"."},
            {u"noext", u"", u"", u"noext", u""},
            {u"", u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        CUnicodeString drive, directory, name, extension;
        CUnicodeString path(c.path);
        Split(path, drive, directory, name, extension);
        EXPECT_EQ(drive, c.drive);
        EXPECT_EQ(directory, c.directory);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(extension, c.extension);
        EXPECT_EQ(GetNameExt(path), CUnicodeString(c.name) + c.extension);
        // The four pieces lose nothing: put together again they give the path letter for letter,
        // which is why the dot of "name." has to be kept.
        EXPECT_EQ(Merge(drive, directory, name, extension), path);
    }
    CUnicodeString path(u"/a/b/report.pdf");
    // The new extension is given without its dot, and the call supplies it.
    ReplaceExt(path, CUnicodeString(u"docx"));
    EXPECT_EQ(path, u"/a/b/report.docx");
    EXPECT_EQ(GetDrivePath(path), u"/a/b/");
}

TEST(PathPieces, SeparatorsParentsAndRoots) {
    struct Separator {
        const char16_t* path;
        const char16_t* result;
    };
    // A path with no separator of its own gets this system's.
    const Separator separators[] = {{u"", u"/"}, {u"a/b", u"a/b/"}, {u"a\\b\\", u"a\\b\\"}, {u"abc", u"abc/"}};
    for (const Separator& c : separators) {
        CUnicodeString path(c.path);
        // A path that already ends in a separator stays as it is, so a repeated call adds nothing.
        // An empty path becomes "/", which names the root and no longer an empty place.
        AddTrailingSeparator(path);
        EXPECT_EQ(path, c.result);
    }
    struct Parent {
        const char16_t* path;
        bool cut;
        const char16_t* result;
    };
    // The last component goes together with a separator behind it, so "/a/b/" becomes "/a". A
    // component directly under the root is not cut, nor is a lone name or a bare server: the call
    // returns false and leaves the path unchanged.
    const Parent parents[] = {
            {u"/a/b/c", true, u"/a/b"},  {u"/a/b/", true, u"/a"},         {u"/a", false, u"/a"},
            {u"D:\\a", false, u"D:\\a"}, {u"D:\\a\\b", true, u"D:\\a"},   {u"name", false, u"name"},
            {u"", false, u""},           {u"\\\\srv", false, u"\\\\srv"},
    };
    for (const Parent& c : parents) {
        CUnicodeString path(c.path);
        EXPECT_EQ(RemoveLastComponent(path), c.cut) << CUnicodeString(c.path).ToUtf8();
        EXPECT_EQ(path, c.result);
    }
    // The root of a network path is the server with its share. It ends in a separator even when
    // the path stops at the share, as in the next case.
    EXPECT_EQ(GetRoot(CUnicodeString(u"\\\\srv\\share\\dir\\f")), u"\\\\srv\\share\\");
    EXPECT_EQ(GetRoot(CUnicodeString(u"\\\\srv\\share")), u"\\\\srv\\share\\");
    EXPECT_EQ(GetRoot(CUnicodeString(u"D:\\x\\y")), u"D:\\");
}

TEST(PathPieces, Combining) {
    // Only the name and extension of the second path are used, so its "sub" folder is dropped.
    // That sets it apart from CombinePath, which would keep it. Blanks around the folder are cut
    // off too, as the next case shows.
    EXPECT_EQ(MergePath(CUnicodeString(u"D:\\dir"), CUnicodeString(u"sub\\name.ext")), u"D:\\dir\\name.ext");
    EXPECT_EQ(MergePath(CUnicodeString(u" /tmp/x "), CUnicodeString(u"f.txt")), u"/tmp/x/f.txt");
    struct Case {
        const char16_t* base;
        const char16_t* path;
        const char16_t* result;
    };
    // The kind of the second path decides. A relative one is added to the base with the base's own
    // separator, a rooted one keeps only the drive of the base ("D:\base" and "\x" give "D:\x"),
    // and a network path replaces the base entirely.
    const Case cases[] = {
            {u"D:\\base", u"x", u"D:\\base\\x"},
            {u"D:\\base", u"\\x", u"D:\\x"},
            {u"D:\\base", u"\\\\srv\\s\\x", u"\\\\srv\\s\\x"},
            {u"/base/", u"x", u"/base/x"},
            {u"/base/", u"/x", u"/x"},
            {u"", u"x", u"x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombinePath(CUnicodeString(c.base), CUnicodeString(c.path)), c.result)
                << CUnicodeString(c.base).ToUtf8() << " + " << CUnicodeString(c.path).ToUtf8();
    }
    // Here "/b" is taken as a piece to append, not as a path from the root, and the two separators
    // that meet become one. CombinePath would return "/b".
    EXPECT_EQ(JoinPath(CUnicodeString(u"/a/"), CUnicodeString(u"/b")), u"/a/b");
}

TEST(PathPieces, RelativePathCombinesBackToThePath) {
    struct Case {
        const char16_t* folder;
        const char16_t* path;
        const char16_t* result;
    };
    // The components both paths share are dropped, each folder component left over becomes "..",
    // and the rest of the path follows. From "/home/u/docs" to "/tmp/x.pdf" nothing is shared,
    // which gives three steps up and then "tmp/x.pdf". Doubled separators count as one, and a path
    // equal to the folder gives ".".
    const Case cases[] = {
            {u"D:\\base", u"D:\\base\\sub\\x.pdf", u"sub\\x.pdf"},
            {u"D:\\base\\", u"D:\\base\\x", u"x"},
            {u"D:\\base\\a", u"D:\\base\\b\\x", u"..\\b\\x"},
            {u"D:\\base", u"D:\\base", u"."},
            {u"/home/u/docs", u"/home/u/docs/a/b.pdf", u"a/b.pdf"},
            {u"/home/u/docs", u"/tmp/x.pdf", u"../../../tmp/x.pdf"},
            {u"/a//b/", u"/a/b/c", u"c"},
            {u"\\\\srv\\share\\a", u"\\\\srv\\share\\b\\c", u"..\\b\\c"},
            {u"/home/U", u"/home/u/x", u"../u/x"}, // names are case-sensitive
            // Relative paths and paths under another root stay as they are.
            {u"/home/u", u"sub/x", u"sub/x"},
            {u"D:\\base", u"E:\\x", u"E:\\x"},
            {u"\\\\srv\\share\\a", u"\\\\other\\share\\a", u"\\\\other\\share\\a"},
            {u"docs", u"/x", u"/x"},
            {u"/home/u", u"", u""},
    };
    for (const Case& c : cases) {
        CUnicodeString folder(c.folder);
        CUnicodeString path(c.path);
        CUnicodeString relative = RelativePath(folder, path);
        EXPECT_EQ(relative, c.result) << folder.ToUtf8() << " : " << path.ToUtf8();
        // The way back is tried only where both paths start at a plain root. CmpNames is used
        // because the combined path may still hold "..", as in "/home/u/docs/../../../tmp/x.pdf",
        // and so differs from the original as text.
        if (GetPathType(path) == PT_Rooted && GetPathType(folder) == PT_Rooted) {
            EXPECT_EQ(CmpNames(CombinePath(folder, relative), path), 0) << relative.ToUtf8();
        }
    }
}

TEST(FileNames, CheckNameTable) {
    // The longest name allowed. The limit applies to the last component alone: with a folder in
    // front the name still passes, and with one more character it fails.
    const CUnicodeString longest(u'n', 255);
    struct Case {
        CUnicodeString name;
        bool valid;
    };
    // A path has to end in the name of a file, so a bare drive, a closing separator, "." and ".."
    // are refused along with blanks and forbidden characters. Blanks within a name are allowed.
    const Case cases[] = {
            {u"report.pdf", true},
            {u"/home/u/My Documents/report 2.pdf", true},
            {u"D:\\dir\\report.pdf", true},
            {u"D:report.pdf", true},
            {u"\\\\srv\\share\\report.pdf", true},
            {u"/home/u/" + longest, true},
            {u"", false},
            {u"   ", false},
            {u"/home/u/" + longest + u"x", false},
            {CUnicodeString(u'a', 4096), false},
            {u"re?port.pdf", false},
            {u"a*b.pdf", false},
            {u"x<y>.pdf", false},
            {u"say \"hi\".pdf", false},
            {u"a|b", false},
            {u"tab\tname.pdf", false},
            {u"10:30.pdf", false}, // a colon only names a drive
            {u"D:", false},
            {u"/home/u/", false},
            {u"/home/u/..", false},
            {u".", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckName(c.name), c.valid) << c.name.ToUtf8();
    }
}

TEST_F(FileSystemTest, CmpNamesComparesFullPathsByCase) {
    // Only this folder is made. Neither "sub" nor "a.pdf" exists, so the comparisons that follow
    // show that names are resolved without the files being there.
    CreateDir(Scratch("dir"));
    CUnicodeString file = Scratch("dir/a.pdf");
    EXPECT_EQ(CmpNames(file, Scratch("dir/./sub/../a.pdf")), 0);
    EXPECT_EQ(CmpNames(file, Scratch("dir\\a.pdf")), 0);
    EXPECT_EQ(CmpNames(Scratch("dir/"), Scratch("dir")), 0);
    EXPECT_NE(CmpNames(file, Scratch("dir/A.pdf")), 0);
    // The sign gives an order as well as a difference, so both directions are checked.
    EXPECT_LT(CmpNames(Scratch("dir/a.pdf"), Scratch("dir/b.pdf")), 0);
    EXPECT_GT(CmpNames(Scratch("dir/b.pdf"), Scratch("dir/a.pdf")), 0);
    // A relative name is taken from the working folder.
    CUnicodeString workingFolder(u".");
    // Turns "." into the full path of the working folder, whatever folder the tests were started
    // from.
    NormalizePath(workingFolder);
    EXPECT_EQ(CmpNames(CUnicodeString(u"x.pdf"), JoinPath(workingFolder, CUnicodeString(u"x.pdf"))), 0);
}

TEST_F(FileSystemTest, FoldersAndListings) {
    CUnicodeString deep = Scratch("a/b/c");
    // Makes the missing parents "a" and "a/b" as well.
    CreateDir(deep);
    EXPECT_TRUE(AccessDir(deep));
    EXPECT_TRUE(AccessDir(deep + u"/"));
    // Creating a folder that is already there is an error carrying its path, not a quiet success,
    // so callers that accept an existing folder have to check for it first.
    auto existing = StorageTest::ProbeFileError([&] { CreateDir(deep); });
    EXPECT_EQ(existing.code, ERROR_ALREADY_EXISTS);
    EXPECT_EQ(existing.fileName, std::u16string(deep.View()));

    CArray<CFileInfo> entries;
    GetFilesInDir(deep, entries);
    ASSERT_EQ(entries.Size(), 2); // the dot entries of an empty folder
    CArray<CUnicodeString> names;
    GetFileNamesInDir(deep, names);
    EXPECT_EQ(names.Size(), 0);

    CFile::WriteANSIText(deep + u"/one.txt", CUnicodeString(u"1"), 65001);
    CreateDir(deep + u"/inner");
    // The folder "inner" made just before is left out, because this list holds the names of files
    // only.
    GetFileNamesInDir(deep, names);
    ASSERT_EQ(names.Size(), 1);
    EXPECT_EQ(names[0], u"one.txt");
    // The array still held two entries from the earlier call. A size of 0 shows that the list is
    // replaced, not added to, and that the pattern also filters the dot entries.
    GetFilesInDir(deep, entries, CUnicodeString(u"*.pdf"));
    EXPECT_EQ(entries.Size(), 0);

    EXPECT_TRUE(Exists(deep + u"/one.txt"));
    EXPECT_TRUE(AccessFile(deep + u"/one.txt", AccessExists));
    EXPECT_TRUE(AccessFile(deep + u"/one.txt", 0x40));
    EXPECT_FALSE(AccessFile(deep + u"/none.txt", 0x40));
    EXPECT_FALSE(AccessDir(deep + u"/one.txt"));
    EXPECT_FALSE(Exists(CUnicodeString()));
    // A mode of 0x1 is refused as an internal error even though the file exists, whereas
    // AccessExists and 0x40 get an answer. The source and line compared next are those the error
    // itself carries.
    auto noShare = StringsTest::ProbeInternalError([&] { AccessFile(deep + u"/one.txt", 0x1); });
    EXPECT_EQ(noShare.source, u"FileSystem");
    EXPECT_EQ(noShare.line, 124);

    Remove(deep + u"/one.txt");
    EXPECT_FALSE(Exists(deep + u"/one.txt"));
    auto missing = StorageTest::ProbeFileError([&] { Remove(deep + u"/one.txt"); });
    EXPECT_EQ(missing.code, ERROR_FILE_NOT_FOUND);
    // A folder that is not there raises an error, while a folder without matches gives an empty
    // list; callers can tell the two apart.
    auto listing = StorageTest::ProbeFileError([&] { GetFilesInDir(Scratch("absent"), entries); });
    EXPECT_EQ(listing.code, ERROR_PATH_NOT_FOUND);
}

TEST_F(FileSystemTest, NormalizeAndCanonicalize) {
    CreateDir(Scratch("Mixed/Case"));
    CUnicodeString path = CUnicodeString(u"  ") + Scratch("Mixed/./Case/../Case") + u" ";
    NormalizePath(path);
    EXPECT_EQ(path, Scratch("Mixed/Case"));
    // Blanks alone end up as an empty path and do not turn into the working folder, as "." does.
    CUnicodeString empty(u"   ");
    NormalizePath(empty);
    EXPECT_TRUE(empty.IsEmpty());
    // Names compare by case here, so an existing path is already spelled as
    // on disk; the walk keeps the separators of the input and the missing tail.
    CUnicodeString mixed = Scratch("Mixed") + u"\\Case/new";
    EXPECT_EQ(CanonicalizePath(mixed), mixed);
    // The folder exists, so it is taken whole and gets a closing separator. In the next case
    // "file.txt" was never made, and the folder before it is returned.
    EXPECT_EQ(GetPath(Scratch("Mixed")), Scratch("Mixed/"));
    EXPECT_EQ(GetPath(Scratch("Mixed/file.txt")), Scratch("Mixed/"));
}

TEST_F(FileSystemTest, SpecialAndApplicationDataFolders) {
    // Set before the first request, so that the folders made here land in the scratch folder and
    // not in the user's own data.
    setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
    CUnicodeString local = GetSpecialFolder(SF_LocalApplicationData, true);
    EXPECT_FALSE(local.IsEmpty());
    // The closing separator is part of the result, which is why the relative path can be appended
    // below without one.
    EXPECT_EQ(local.Last(), u'/');
    // A folder with no mapping and a number outside the known ones both raise an internal error;
    // neither comes back as an empty path.
    EXPECT_TRUE(StringsTest::ProbeInternalError([] { GetSpecialFolder(SF_Unmapped); }).raised);
    EXPECT_TRUE(StringsTest::ProbeInternalError([] { GetSpecialFolder(static_cast<TSpecialFolder>(43)); }).raised);

    SetRelativeApplicationDataPath(CUnicodeString(u"Zentu/Test"));
    CUnicodeString folder = GetApplicationDataPath(ADPT_Local);
    EXPECT_EQ(folder, local + u"Zentu/Test");
    EXPECT_TRUE(AccessDir(folder)); // created on the first request
    auto badType =
            StringsTest::ProbeInternalError([] { GetApplicationDataPath(static_cast<TApplicationDataPathType>(3)); });
    EXPECT_EQ(badType.line, 1453);
    // The checks above are all EXPECTs and go on after a failure, so this line is still reached
    // and later tests do not inherit the scratch folder.
    unsetenv("XDG_DATA_HOME");
}

TEST_F(FileSystemTest, TemporaryFilesLiveUntilClean) {
    // Has to come before the first New, which takes its folder from here. NewInDir is given its
    // folder directly.
    TempFile::SetTemporaryDir(CUnicodeString::FromUtf8(scratch));
    CUnicodeString first = TempFile::New(CUnicodeString(u"p3d"));
    CUnicodeString second = TempFile::New(CUnicodeString(u"sa2"));
    CUnicodeString kept = TempFile::NewInDir(Scratch(""), CUnicodeString());
    EXPECT_NE(first, second);
    EXPECT_EQ(GetNameExt(first).Left(3), u"p3d");
    EXPECT_EQ(GetDrivePath(first), Scratch(""));
    EXPECT_TRUE(Exists(first));
    // The answer comes from a record of the files handed out, not from the disk. A file leaves
    // that record when it is deleted or made permanent, even if it still exists.
    EXPECT_TRUE(TempFile::IsTempFile(first));
    EXPECT_FALSE(TempFile::IsTempFile(Scratch("other")));

    TempFile::Delete(second);
    EXPECT_FALSE(Exists(second));
    EXPECT_FALSE(TempFile::IsTempFile(second));
    CUnicodeString permanent = Scratch("result.pdf");
    // Moves the file to its new name and takes it off the record, so the Clean below leaves it
    // alone.
    TempFile::MakePermanent(kept, permanent);
    EXPECT_TRUE(Exists(permanent));
    EXPECT_FALSE(TempFile::IsTempFile(kept));

    ASSERT_TRUE(Initialize(u"Software\\Zentu\\FsTest", u"Software\\Zentu\\FsTest"));
    // The files were made before Initialize, yet Clean still removes those on record, leaving a
    // count of 0.
    Clean();
    EXPECT_FALSE(Exists(first)); // removed by Clean
    EXPECT_TRUE(Exists(permanent));
    EXPECT_EQ(TempFile::Count(), 0);
    // The file exists but is no longer on record, so deleting it as a temporary one is an internal
    // error.
    EXPECT_TRUE(StringsTest::ProbeInternalError([&] { TempFile::Delete(permanent); }).raised);
}

TEST_F(FileSystemTest, KeepTempFilesLeavesThemOnDisk) {
    TempFile::SetTemporaryDir(CUnicodeString::FromUtf8(scratch));
    CUnicodeString file = TempFile::New(CUnicodeString(u"kep"));
    // Added to the flags already set, so that the others keep their values.
    SetDebugFlags(GetDebugFlags() | DF_KeepTempFiles);
    // Empties the record but, with the flag set, leaves the files. The two checks after it look at
    // each half separately.
    TempFile::Terminate();
    EXPECT_TRUE(Exists(file));
    EXPECT_FALSE(TempFile::IsTempFile(file));
}

} // namespace
