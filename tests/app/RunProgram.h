#pragma once
// Runs one of the shipped programs as a user would, from a shell command line, and keeps what it
// printed on either stream with its exit status.

#include <stdio.h>
#include <sys/wait.h>

#include <string>

namespace nomfare::testing {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not exit normally (a crash)
    std::string output;
};

// `command` is given to the shell as it is; quote paths that may hold spaces.
inline ProgramRun RunProgram(const std::string& command) {
    ProgramRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, got);
    const int raw = ::pclose(pipe);
    if (raw != -1 && WIFEXITED(raw))
        run.status = WEXITSTATUS(raw);
    return run;
}

inline std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace nomfare::testing
