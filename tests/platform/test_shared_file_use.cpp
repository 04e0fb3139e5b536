// The downloaded file shared by concurrent uses: only the last use deletes it.
#include "platform/shared_file_use.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

using vx::platform::SharedFileUse;
using vx::test::TempDir;

namespace {

bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

} // namespace

TEST(SharedFileUse, OnlyTheLastUseDeletesTheFileAndItsLock) {
    TempDir dir;
    const std::string file = dir.file("1-1-2012.grf"), lock = dir.file(".1-1-2012.grf.lock");
    auto first = std::make_unique<SharedFileUse>(file);
    ASSERT_TRUE(first->guarded());
    std::ofstream(file) << "template";
    {
        SharedFileUse second(file); // a job that downloaded the same name meanwhile
        first.reset();
        EXPECT_TRUE(exists(file)); // still in use
        EXPECT_TRUE(exists(lock));
    }
    EXPECT_FALSE(exists(file));
    EXPECT_FALSE(exists(lock));

    // A use after the last one ended starts afresh.
    {
        SharedFileUse again(file);
        std::ofstream(file) << "template";
    }
    EXPECT_FALSE(exists(file));
    EXPECT_FALSE(exists(lock));
}

TEST(SharedFileUse, WithoutALockTheUseDeletesAsBefore) {
    TempDir dir;
    const std::string file = dir.file(std::string(250, 'n') + ".grf"); // no room for the lock's name
    {
        SharedFileUse use(file);
        EXPECT_FALSE(use.guarded());
        std::ofstream(file) << "template";
    }
    EXPECT_FALSE(exists(file));
}

// The clean-up of cached templates leaves a file some job still uses.
TEST(SharedFileUse, RemoveUnusedFileLeavesAFileInUse) {
    TempDir dir;
    const std::string file = dir.file("0-0-7.grf");
    std::error_code error;
    {
        SharedFileUse use(file);
        std::ofstream(file) << "template";
        EXPECT_FALSE(vx::platform::RemoveUnusedFile(file, error));
        EXPECT_FALSE(error);
        EXPECT_TRUE(exists(file));
    }
    std::ofstream(file) << "left by a job that crashed";
    EXPECT_TRUE(vx::platform::RemoveUnusedFile(file, error)) << error.message();
    EXPECT_FALSE(exists(file));
    EXPECT_FALSE(exists(dir.file(".0-0-7.grf.lock")));
}
