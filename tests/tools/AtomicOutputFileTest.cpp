// Output files appear complete or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "tests/tools/TempFolder.h"
#include "tools/common/AtomicOutputFile.h"
#include "tools/common/ToolError.h"

// Exercises output that is streamed to a temporary file and reaches its target name only through
// Commit, first for single files and then for a set that commits together. The tests look at the
// target's content before and after, and count the folder's entries to show that no temporary file
// stays behind.
TEST(AtomicOutputFile, AbandonedFileLeavesNothingBehind) {
    CTempFolder folder;
    const std::string target = folder.File("song.wav");
    try {
        CAtomicOutputFile file(target);
        file.Stream() << "RIFF half a header";
        EXPECT_TRUE(std::filesystem::exists(file.TemporaryPath()));
        EXPECT_FALSE(std::filesystem::exists(target));
        // Unwinding destroys the file before the handler runs, so its destructor has to clean up
        // without a Commit.
        throw std::runtime_error("render failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(folder.EntryCount(), 0);
}

TEST(AtomicOutputFile, CommitRenamesOverAnExistingTarget) {
    CTempFolder folder;
    const std::string target = folder.Write("song.wav", "an older render");
    {
        CAtomicOutputFile file(target);
        file.Stream() << "the new render";
        // Streaming alone must not touch the target; the old content stays readable until Commit.
        EXPECT_EQ(ReadWholeFile(target), "an older render");
        file.Commit();
    }
    EXPECT_EQ(ReadWholeFile(target), "the new render");
    EXPECT_EQ(folder.EntryCount(), 1);
}

TEST(AtomicOutputFile, UncreatableFileIsAnErrorNamingIt) {
    CTempFolder folder;
    const std::string target = folder.File("no-such-folder/song.wav");
    try {
        CAtomicOutputFile file(target);
        FAIL() << "created a file in a missing folder";
    } catch (const CToolError& error) {
        // rfind with position 0 matches only at the start, so this tests a prefix and leaves the
        // rest of the message open.
        EXPECT_EQ(std::string(error.what()).rfind(target + ": cannot create", 0), 0u) << error.what();
    }
}

TEST(AtomicOutputFile, ASetWithOneFailedWriteChangesNoFileAndLeavesNoPart) {
    CTempFolder folder;
    const std::string mix = folder.Write("mix.wav", "the old mix");
    const std::string stem = folder.Write("stem.wav", "the old stem");
    {
        CAtomicOutputSet set;
        set.Add(mix).Stream() << "a new mix";
        CAtomicOutputFile& failing = set.Add(stem);
        failing.Stream() << "half a stem";
        // Only the second file fails. The first is healthy, so renaming files one by one without
        // checking them all beforehand would already have replaced the mix.
        failing.Stream().setstate(std::ios::badbit);  // as a full disk leaves it
        try {
            set.Commit();
            FAIL() << "committed a set with a failed write";
        } catch (const CToolError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(stem + ": cannot write", 0), 0u) << error.what();
        }
    }
    EXPECT_EQ(ReadWholeFile(mix), "the old mix");
    EXPECT_EQ(ReadWholeFile(stem), "the old stem");
    // Just the two old files remain, so both temporary files are gone.
    EXPECT_EQ(folder.EntryCount(), 2);
}
