#pragma once

// A second program on the same files: a forked copy of the test process that runs one function
// and ends with its result as its exit status, never returning into the test. POSIX only.

#include <functional>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zarvo::test
{

class ForkedChild
{
public:
    enum class User
    {
        same,
        // Tests may run as root, whose permissions open every file: such a child becomes
        // "nobody" first, so that a file or folder it may not write stops it as it stops a
        // user. Otherwise the child stays who the test is, whom permissions already stop.
        unprivileged
    };

    // The exit status of a child that could not become another user.
    static constexpr int couldNotChangeUser = 99;

    explicit ForkedChild (const std::function<int()>& body, User user = User::same)
    {
        // Looked up before the fork: the child must not take the name service's locks.
        const auto* nobody = user == User::unprivileged && geteuid() == 0 ? getpwnam ("nobody") : nullptr;
        const auto dropToNobody = user == User::unprivileged && geteuid() == 0;
        const auto uid = nobody != nullptr ? nobody->pw_uid : 0;
        const auto gid = nobody != nullptr ? nobody->pw_gid : 0;

        pid = fork();

        if (pid == 0)
        {
            if (dropToNobody && (nobody == nullptr || setgroups (0, nullptr) != 0 || setgid (gid) != 0 || setuid (uid) != 0))
                _exit (couldNotChangeUser);

            _exit (body());
        }
    }

    ~ForkedChild()
    {
        if (pid > 0)
            kill();
    }

    bool started() const noexcept { return pid > 0; }

    // The child's exit status once it ends; -1 when a signal ended it.
    int wait()
    {
        int status = 0;
        const auto reaped = pid > 0 && waitpid (pid, &status, 0) == pid;
        pid = -1;
        return reaped && WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    // Ends the child where it stands, as a crash or a kill -9 would.
    void kill()
    {
        if (pid <= 0)
            return;

        ::kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
        pid = -1;
    }

    ForkedChild (const ForkedChild&) = delete;
    ForkedChild& operator= (const ForkedChild&) = delete;

private:
    pid_t pid = -1;
};

// One-byte messages between the test and its child; an end that closes its side wakes the other.
class ChildSignal
{
public:
    ChildSignal() { (void) ::pipe (fds); }
    ~ChildSignal()
    {
        for (auto fd : fds)
            if (fd >= 0)
                close (fd);
    }

    void send() const
    {
        const char byte = 1;
        (void) ::write (fds[1], &byte, 1);
    }

    // Waits for a byte, or for every sending side to close (false then).
    bool receive() const
    {
        char byte = 0;
        return ::read (fds[0], &byte, 1) == 1;
    }

    // This process will send nothing more: a receiver waiting for it gives up once every
    // sending side is closed.
    void closeSending()
    {
        if (fds[1] >= 0)
            close (fds[1]);
        fds[1] = -1;
    }

    ChildSignal (const ChildSignal&) = delete;
    ChildSignal& operator= (const ChildSignal&) = delete;

private:
    int fds[2] = { -1, -1 };
};

} // namespace zarvo::test
