// Work done in a child process that runs as another user, for tests of what users who may and
// may not reach a file see. The test itself runs as root.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace kelvaro::testing {

// The users and groups the tests give files to: a user with a second group, and a stranger.
constexpr uid_t kUser = 4242;
constexpr gid_t kGroup = 4242;
constexpr gid_t kOtherGroupOfUser = 4545;
constexpr uid_t kStranger = 4343;
constexpr gid_t kStrangersGroup = 4646;

// What the work reports, done in a child with the user, group and groups given (root when
// user is 0): empty when all is well. A child that cannot change its user, or that does not
// end normally, says so in the report.
inline std::string ReportAs(uid_t user, gid_t group, const std::vector<gid_t>& groups,
                            const std::function<std::string()>& work) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no child";
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string report;
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(group) != 0 ||
        ::setuid(user) != 0) {
      report = "cannot change the user";
    } else {
      report = work();
    }
    if (::write(pipeFds[1], report.data(), report.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += "the child failed";
  return report;
}

}  // namespace kelvaro::testing
