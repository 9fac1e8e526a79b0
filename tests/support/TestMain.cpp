// The test programs' main. Before the cases run it opens the program's own
// directory (build/<config>/tests) on descriptor SHOOTER_TEST_DIR_FD, left
// open across exec: the tests' path definitions name the source and build
// trees through it ("/proc/self/fd/N/.."), so their objects do not depend on
// where the repository lies and the compiler cache serves them to any clone,
// whatever directory a case moves to. The cases start in that directory
// too, wherever the program was started from, so that the files they write
// (pictures to look at, logs) land in the build tree as under ctest.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        std::perror("test main: /proc/self/exe");
        return 1;
    }
    exe[n] = '\0';
    if (char* slash = std::strrchr(exe, '/')) *slash = '\0';
    const int fd = open(exe, O_RDONLY | O_DIRECTORY);
    if (fd < 0 || (fd != SHOOTER_TEST_DIR_FD && dup2(fd, SHOOTER_TEST_DIR_FD) < 0)) {
        std::perror("test main: the program's directory");
        return 1;
    }
    if (fd != SHOOTER_TEST_DIR_FD) close(fd);
    if (chdir(exe) != 0) {
        std::perror("test main: the program's directory");
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
