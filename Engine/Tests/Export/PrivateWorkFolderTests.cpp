// The sweep of the work folders that runs left behind: only a folder whose
// run has ended (its lock is free) and that is old enough not to belong to a
// run that is just starting goes; a live run's folder, a young one and a
// symbolic link stay.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Export/PrivateWorkFolder.h"
#include "ScopedEnvironment.h"
#include "TestPdf.h"

namespace EngineTesting {

namespace {

namespace fs = std::filesystem;

// Sets the time an entry (not what a link names) was last changed an hour back.
void MakeOld(const std::string& path) {
    const timespec old[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The work folder and lock file a run that was killed leaves: nobody holds the lock.
void LeaveFolder(const std::string& folder, bool old) {
    fs::create_directories(folder + "/profile");
    std::ofstream(folder + "/profile/lu1.tmp") << "left";
    std::ofstream(folder + ".lock") << "";
    if (old) {
        MakeOld(folder);
        MakeOld(folder + ".lock");
    }
}

} // namespace

TEST(PrivateWorkFolder, TheSweepRemovesOnlyOldFoldersOfEndedRuns) {
    CScratchFolder scratch;
    chmod(scratch.Path().c_str(), 0700);
    const CScopedEnvironment runtime("XDG_RUNTIME_DIR", scratch.Path());
    // A live run's folder, made old: its lock is held while the run lives.
    Engine::Export::CPrivateWorkFolder live("live.docx");
    const std::string root = fs::path(live.Path()).parent_path().string();
    ASSERT_EQ(root, scratch.File("calvex-convert"));
    MakeOld(live.Path());
    MakeOld(live.Path() + ".lock");

    LeaveFolder(root + "/run.dead01", true);
    LeaveFolder(root + "/run.young1", false);
    // A lock whose folder went already, and a folder whose lock never came.
    std::ofstream(root + "/run.gone01.lock") << "";
    MakeOld(root + "/run.gone01.lock");
    fs::create_directory(root + "/run.nolock");
    MakeOld(root + "/run.nolock");
    // A link of the folder's name to a folder elsewhere, and a folder of another name.
    fs::create_directories(scratch.File("elsewhere/kept"));
    fs::create_directory_symlink(scratch.File("elsewhere"), root + "/run.link01");
    MakeOld(root + "/run.link01");
    fs::create_directory(root + "/other");
    MakeOld(root + "/other");

    Engine::Export::CPrivateWorkFolder::RemoveStaleFolders(root);

    for (const char* gone : {"run.dead01", "run.dead01.lock", "run.gone01.lock", "run.nolock"}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/" + gone))) << gone;
    }
    for (const std::string& kept : {live.Path(), live.Path() + ".lock", root + "/run.young1/profile/lu1.tmp",
                                    root + "/run.young1.lock", root + "/other", scratch.File("elsewhere/kept")}) {
        EXPECT_TRUE(fs::exists(kept)) << kept;
    }
    EXPECT_TRUE(fs::is_symlink(root + "/run.link01"));
    // The live run's lock is still its own: nobody else can take it.
    const int descriptor = open((live.Path() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    EXPECT_NE(flock(descriptor, LOCK_EX | LOCK_NB), 0);
    close(descriptor);
}

} // namespace EngineTesting
