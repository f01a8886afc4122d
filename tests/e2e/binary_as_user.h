// The real binary run by the tmpfs's ordinary user with no terminal, as users run its command
// line from a shell.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/child_output.h"
#include "support/user_tmpfs.h"

namespace kelvaro::e2e {

// The binary run in directory as the tmpfs's user, with standard input from /dev/null, HOME
// there, PATH, LANG=C and the settings given.
inline testing::Outcome RunAsTmpfsUser(const std::string& directory,
                                       const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& settings = {}) {
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
  const uid_t user = testing::UserTmpfs::User();
  const gid_t group = testing::UserTmpfs::Group();
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    // Opened before the user changes, so that the user need not reach the build directory
    // (a clone in a private directory): only the binary itself must be executable.
    const int binary = open(KELVARO_BINARY, O_RDONLY | O_CLOEXEC);
    const int input = open("/dev/null", O_RDONLY);
    if (input < 0 || dup2(input, 0) < 0 || dup2(outPipe[1], 1) < 0 || dup2(errPipe[1], 2) < 0) {
      _exit(126);
    }
    close(outPipe[0]);
    close(errPipe[0]);
    if (geteuid() == 0 && (setgroups(1, &group) != 0 || setgid(group) != 0 || setuid(user) != 0)) {
      _exit(126);
    }
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<std::string> texts = {KELVARO_BINARY};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = {"PATH=/usr/bin:/bin", "HOME=" + directory, "LANG=C"};
    variables.insert(variables.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    if (binary >= 0) fexecve(binary, argv.data(), envp.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  return testing::CollectOutput(child, outPipe[0], errPipe[0]);
}

}  // namespace kelvaro::e2e
