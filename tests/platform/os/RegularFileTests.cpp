/*
 * Tests RegularFile and checkRegularFile on a regular file, an empty file, a symlink, a folder,
 * FIFOs reached directly and through a link, device nodes, a symlink loop, a missing path, a path
 * through a file, and an empty path. Both must agree on the errno and the size for every case.
 * PipeTrap's releasedAReader, checked at the end, shows no open blocked on a FIFO. The second test
 * covers readAt, which succeeds only when every requested byte is read, and release, which hands
 * the descriptor to the caller.
 */
#include "platform/os/RegularFile.h"

#include "tests/support/PipeTrap.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace skinthunder::os {
namespace {

TEST(RegularFile, OpensOnlyRegularFilesAndNeverWaitsOnAPipe) {
    test::TempDir dir;
    // Ten bytes, the size expected for the file and for the link to it.
    std::ofstream(dir.file("file.wav"), std::ios::binary) << "0123456789";
    std::ofstream(dir.file("empty.wav"), std::ios::binary).flush();
    ASSERT_EQ(::mkdir(dir.file("folder.wav").c_str(), 0700), 0);
    // The FIFO here is reached both directly and through "pipelink.wav".
    test::PipeTrap pipe(dir.file("pipe.wav"));
    ASSERT_TRUE(pipe.ok());
    ASSERT_EQ(::symlink("file.wav", dir.file("link.wav").c_str()), 0);
    ASSERT_EQ(::symlink("pipe.wav", dir.file("pipelink.wav").c_str()), 0);
    // Two links pointing at each other, so resolving either one fails with ELOOP.
    ASSERT_EQ(::symlink("loop-b", dir.file("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", dir.file("loop-b").c_str()), 0);

    struct Case {
        std::string path;
        int error;
        std::int64_t size;
    };
    // Size is expected to be 0 whenever opening fails.
    const Case cases[] = {
        {dir.file("file.wav"), 0, 10},
        {dir.file("empty.wav"), 0, 0},
        {dir.file("link.wav"), 0, 10},
        {dir.file("folder.wav"), EISDIR, 0},
        {pipe.path(), EINVAL, 0},
        {dir.file("pipelink.wav"), EINVAL, 0},
        {"/dev/null", EINVAL, 0},
        {"/dev/zero", EINVAL, 0},
        {dir.file("loop-a"), ELOOP, 0},
        {dir.file("absent.wav"), ENOENT, 0},
        {dir.file("file.wav/inside"), ENOTDIR, 0},
        {"", ENOENT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const RegularFile file(c.path);
        EXPECT_EQ(file.error(), c.error);
        EXPECT_EQ(file.isOpen(), c.error == 0);
        EXPECT_EQ(file.size(), c.size);
        // Starts at -1 so the check shows that checkRegularFile writes the size only on success.
        std::int64_t size = -1;
        EXPECT_EQ(checkRegularFile(c.path, &size), c.error);
        EXPECT_EQ(size, c.error == 0 ? c.size : -1);
    }
    EXPECT_FALSE(pipe.releasedAReader()) << "nothing waited for a writer";
}

TEST(RegularFile, ReadsExactlyWhatItIsAskedForOrFails) {
    test::TempDir dir;
    std::ofstream(dir.file("data"), std::ios::binary) << "abcdefghij";
    RegularFile file(dir.file("data"));
    ASSERT_TRUE(file.isOpen());
    char buffer[8] = {};
    ASSERT_TRUE(file.readAt(3, buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "defg");
    EXPECT_TRUE(file.readAt(0, buffer, 0));
    // Bytes 8 to 11 are asked for but the file has only 10, so a short read counts as failure.
    EXPECT_FALSE(file.readAt(8, buffer, 4)) << "the file ends first";
    EXPECT_FALSE(file.readAt(-1, buffer, 1));
    EXPECT_FALSE(file.readAt(100, buffer, 1));

    // The descriptor can be handed on; the object no longer reads or closes it.
    const int fd = file.release();
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(file.readAt(0, buffer, 1));
    // The descriptor still reads at offset 8 after release, so the object did not close it.
    EXPECT_EQ(::pread(fd, buffer, 2, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), "ij");
    ::close(fd);
}

}  // namespace
}  // namespace skinthunder::os
