/*
 * Runs one program to completion with posix_spawn. Its stdin comes from /dev/null, and its stdout
 * and stderr go to files in a temporary folder that are read back after it ends. The child's
 * environment is this process's, with the locale forced and the caller's variables laid over it.
 */
#include "support/process.h"

#include "support/temp_dir.h"

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vx::test {

ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& given) {
    // The program speaks English, the language of the texts the tests compare, whatever the
    // machine's; a test that wants another language sets LC_ALL or LANG itself.
    std::vector<std::string> extraEnv{"LC_ALL=C.UTF-8", "LANGUAGE="};
    // Caller entries follow the defaults, so a caller's LC_ALL wins by the later-wins rule below.
    extraEnv.insert(extraEnv.end(), given.begin(), given.end());
    // The folder and both output files are removed on return, after they have been read.
    TempDir dir;
    const std::string outPath = dir.file("out"), errPath = dir.file("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // The extra variables replace inherited ones of the same name; later extras win.
    std::vector<std::string> env;
    // A name is the text before the first '='; an entry without '=' is all name.
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    auto overridden = [&](const std::string& entry) {
        for (const auto& extra : extraEnv)
            if (nameOf(extra) == nameOf(entry)) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!overridden(*e)) env.emplace_back(*e);
    // For example, extras {"LC_ALL=C.UTF-8", "LANGUAGE=", "LC_ALL=de_DE"} add "LANGUAGE=" and
    // "LC_ALL=de_DE", after the inherited variables.
    for (size_t i = 0; i < extraEnv.size(); ++i) {
        bool laterSameName = false;
        for (size_t j = i + 1; j < extraEnv.size(); ++j)
            laterSameName |= nameOf(extraEnv[j]) == nameOf(extraEnv[i]);
        if (!laterSameName) env.push_back(extraEnv[i]);
    }
    std::vector<char*> envp, args;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // posix_spawn takes non-const char*, so the arguments are copied out of the const vector.
    std::vector<std::string> argvCopy = argv;
    for (auto& a : argvCopy)
        args.push_back(a.data());
    args.push_back(nullptr);

    ProcessResult result;
    pid_t pid = 0;
    // When spawning fails, exitCode stays -1 and peakKiB stays 0.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0) {
        int status = 0;
        struct rusage usage {};
        // wait4 also reports resource use; on Linux ru_maxrss is in KiB.
        wait4(pid, &status, 0, &usage);
        result.peakKiB = usage.ru_maxrss;
        // A child killed by a signal reports 128 plus the signal, e.g. SIGKILL (9) gives 137, as
        // shells do.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

} // namespace vx::test
