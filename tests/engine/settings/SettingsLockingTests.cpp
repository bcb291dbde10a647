/*
 * Checks that modify() serialises its read, change and write across threads and across processes
 * through a lock file beside the settings file, so concurrent writers never lose each other's
 * keys. Each writer adds kRoundsPerWriter keys of its own, one modify() per key, and a final read
 * counts every key that is missing or holds the wrong value. Further tests show that a writer
 * waits while another descriptor holds the lock file, and that a change may call write() and
 * read() on the same object without deadlock.
 */
#include "engine/settings/SettingsFile.h"
#include "platform/os/FileLock.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace skinthunder {
namespace {

// With 8 threads this makes 200 keys, and with 4 processes 100 keys, all of which must survive.
constexpr int kRoundsPerWriter = 25;

// Each writer adds its own keys one modify() at a time; a lost update would lose keys.
bool addKeys(const SettingsFile& file, const std::string& writer) {
    bool ok = true;
    for (int round = 0; round < kRoundsPerWriter; ++round)
        ok = file.modify([&](SettingsData& data) {
                 data.get("Plugin").get(writer + "-" + std::to_string(round)) = std::to_string(round);
             }) && ok;
    return ok;
}

int countMissingKeys(const SettingsFile& file, const std::vector<std::string>& writers) {
    SettingsData data;
    EXPECT_TRUE(file.read(data));
    int missing = 0;
    for (const std::string& writer : writers)
        for (int round = 0; round < kRoundsPerWriter; ++round) {
            // Without a Plugin section every key counts as missing instead of dereferencing null.
            const SettingsSection* plugin = data.find("Plugin");
            const SettingsEntry* entry = plugin ? plugin->find(writer + "-" + std::to_string(round)) : nullptr;
            if (!entry || entry->value != std::to_string(round))
                ++missing;
        }
    return missing;
}

class SettingsLockingTest : public ::testing::Test {
protected:
    test::TempDir dir;
    SettingsFile file{dir.file("Skinthunder.conf")};
};

TEST_F(SettingsLockingTest, ConcurrentModifyFromThreadsLosesNothing) {
    // This first modify() creates the file before the writers start.
    ASSERT_TRUE(file.modify([](SettingsData& data) { data.get("Plugin").get("random") = "1"; }));
    std::vector<std::string> writers;
    std::vector<std::future<bool>> results;
    for (int t = 0; t < 8; ++t) {
        writers.push_back("thread" + std::to_string(t));
        results.push_back(std::async(std::launch::async, addKeys, std::cref(file), writers.back()));
    }
    for (auto& result : results)
        EXPECT_TRUE(result.get());
    EXPECT_EQ(countMissingKeys(file, writers), 0);
}

TEST_F(SettingsLockingTest, ConcurrentModifyFromProcessesLosesNothing) {
    // Separate processes share no mutex: only the lock file keeps them apart.
    std::vector<std::string> writers;
    std::vector<pid_t> children;
    for (int p = 0; p < 4; ++p) {
        writers.push_back("process" + std::to_string(p));
        // Each child runs in its own copy of the process memory, so no in-process mutex is shared
        // with it. _exit skips the test framework's teardown in the child and hands the result to
        // the parent through the exit status.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(addKeys(file, writers.back()) ? 0 : 1);
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(countMissingKeys(file, writers), 0);
}

TEST_F(SettingsLockingTest, WritersWaitForAnotherProcessHoldingTheLockFile) {
    // A separate open file description stands in for another plug-in instance.
    auto other = std::make_unique<os::FileLock>(file.lockFilePath());
    ASSERT_TRUE(other->locked());
    auto writer = std::async(std::launch::async, [&] {
        return file.modify([](SettingsData& data) { data.get("Plugin").get("random") = "1"; });
    });
    // Still running after 100 ms shows the writer is waiting for the lock and has not failed.
    // Releasing the other lock then lets it finish and write its key.
    EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    other.reset();
    EXPECT_TRUE(writer.get());
    SettingsData data;
    ASSERT_TRUE(file.read(data));
    EXPECT_EQ(data.get("Plugin").get("random"), "1");
}

TEST_F(SettingsLockingTest, ChangeMayUseTheSameFileWithoutDeadlock) {
    // The inner write() and read() succeed inside the change, so the lock held by modify() does
    // not block plain calls on the same object.
    ASSERT_TRUE(file.modify([&](SettingsData& data) {
        SettingsData inner;
        inner.get("Inner").get("k") = "v";
        EXPECT_TRUE(file.write(inner));
        SettingsData reread;
        EXPECT_TRUE(file.read(reread));
        EXPECT_TRUE(reread.has("Inner"));
        data.get("Outer").get("k") = "w";
    }));
    // The outer write merges into what the inner write left: the data it read lacked
    // "Inner", so that section goes, and "Outer" is appended.
    SettingsData data;
    ASSERT_TRUE(file.read(data));
    EXPECT_FALSE(data.has("Inner"));
    EXPECT_EQ(data.get("Outer").get("k"), "w");
}

}  // namespace
}  // namespace skinthunder
