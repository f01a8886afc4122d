// The real binary's command line with no terminal anywhere: standard input from /dev/null,
// standard output and error into pipes, no TERM and a locale that is not UTF-8.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_output.h"
#include "support/temp_dir.h"

namespace kelvaro {
namespace {

using testing::Outcome;

// The program started as name (its argv[0]; the program's path when there is none), with the
// environment's extra settings.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& directory, const char* name = nullptr,
                   const std::vector<std::string>& settings = {}) {
  // The parent keeps the read ends of both pipes for CollectOutput and the child gets the write
  // ends as its descriptors 1 and 2.
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the child in the order they were added, before the program starts:
  // /dev/null becomes descriptor 0, then the pipes take 1 and 2, then the read ends are closed.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);
  // Relative names in arguments, settings and scripts resolve in directory. The program is started
  // after this change of directory, so a relative program path would be looked up there too.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  // Only a null name falls back to the program's path: an empty string is passed on as an empty
  // argv[0]. The file that is run is program either way.
  std::vector<std::string> argumentTexts = {name != nullptr ? name : program};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  // The pointers lead into the strings of argumentTexts, so that vector must neither change nor go
  // away before posix_spawn has returned. The same holds for envp and environment below.
  std::vector<char*> argv;
  for (std::string& argument : argumentTexts) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::string path = "PATH=/usr/bin:/bin";
  std::string home = "HOME=" + directory;
  std::string lang = "LANG=C";
  // Scripts from RunShell reach the binary through this variable, which spares them the quoting of
  // its path.
  std::string binary = std::string("KELVARO=") + KELVARO_BINARY;
  std::vector<std::string> environment = {path, home, lang, binary};
  // Settings are added, not merged: one that repeats PATH, HOME, LANG or KELVARO would leave both
  // entries in the environment.
  environment.insert(environment.end(), settings.begin(), settings.end());
  std::vector<char*> envp;
  for (std::string& setting : environment) envp.push_back(setting.data());
  envp.push_back(nullptr);
  pid_t child = -1;
  // posix_spawn returns the error number itself, or 0. On an error child holds no usable process
  // id, hence the -1 passed to CollectOutput below.
  const int spawned =
      posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // A pipe reports its end only when no process holds a write end. If the parent kept these two,
  // reading the child's output would not come to an end even after the child had exited.
  close(outPipe[1]);
  close(errPipe[1]);
  return testing::CollectOutput(spawned == 0 ? child : -1, outPipe[0], errPipe[0]);
}

Outcome RunBinary(const std::vector<std::string>& arguments, const std::string& directory) {
  return RunProgram(KELVARO_BINARY, arguments, directory);
}

// A shell command line, with the binary as $KELVARO.
Outcome RunShell(const std::string& script, const std::string& directory) {
  // The status is the shell's, so for a pipeline it is that of the last command. Standard error
  // gathers the messages of every command in the script that does not redirect its own, which is
  // why tests check it as well.
  return RunProgram("/bin/sh", {"-c", script}, directory);
}

// The binary with standard output (1) or standard error (2) into a pipe whose reader has gone,
// the other one read as usual.
Outcome RunIntoAClosedPipe(int stream, const std::vector<std::string>& arguments,
                           const std::string& directory) {
  // The read end of closed is closed before the child starts, so there is no moment at which a
  // write could still succeed: the first one already finds no reader.
  int closed[2];
  int open[2];
  if (pipe(closed) != 0 || pipe(open) != 0) return {};
  ::close(closed[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, closed[1], stream);
  // 3 - stream is the other of the two outputs: 2 when stream is 1, and 1 when stream is 2.
  posix_spawn_file_actions_adddup2(&actions, open[1], 3 - stream);
  posix_spawn_file_actions_addclose(&actions, open[0]);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::vector<std::string> texts = {KELVARO_BINARY};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::string path = "PATH=/usr/bin:/bin";
  std::string lang = "LANG=C";
  // Only these two variables are set here; unlike RunProgram, this passes neither HOME nor
  // KELVARO.
  char* envp[] = {path.data(), lang.data(), nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, KELVARO_BINARY, &actions, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  ::close(closed[1]);
  ::close(open[1]);
  // The other end of a pipe that gives nothing, so that the output collector reads one stream.
  int none[2];
  if (pipe(none) != 0) return {};
  ::close(none[1]);
  // The empty pipe stands in for the stream under test, in CollectOutput's order of output, then
  // error. With stream 1, out is therefore empty and err holds what the binary said; with stream 2
  // it is the reverse.
  Outcome outcome = stream == 1
                        ? testing::CollectOutput(spawned == 0 ? child : -1, none[0], open[0])
                        : testing::CollectOutput(spawned == 0 ? child : -1, open[0], none[0]);
  return outcome;
}

// Runs the binary inside a temporary directory, so tests can use bare file names both in arguments
// and with Write and Read. GoogleTest builds a new fixture for each test, so no files carry over
// from one to the next.
class CommandLineBinary : public ::testing::Test {
 protected:
  Outcome Run(const std::vector<std::string>& arguments) {
    return RunBinary(arguments, directory.path());
  }
  // Binary mode keeps the \r\n and \x1a of bank files as given. The stream is a temporary that
  // closes at the end of the statement, so the bytes are in the file before a following Run. An
  // existing file is replaced.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(directory.file(name), std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, so a missing output shows up as a
  // failed comparison.
  std::string Read(const std::string& name) const {
    std::ifstream in(directory.file(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  testing::TempDir directory;
};

TEST_F(CommandLineBinary, HelpAndVersionNeedNoTerminal) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the start, so this tests for a prefix; text after it
  // is free to change.
  EXPECT_EQ(help.out.rfind("Usage: kelvaro [FILE]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("kelvaro import CSVFILE BANKFILE"), std::string::npos);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.find('\033'), std::string::npos) << "nothing for a terminal";

  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kelvaro " KELVARO_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

TEST_F(CommandLineBinary, AWrongCommandLineExitsWith2) {
  // An unknown long option, an unknown short one, an import with one name instead of two, two
  // files without a command, and --force given to export.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--frobnicate"},
                                                    {"-q"},
                                                    {"import", "a.csv"},
                                                    {"a.#1", "b.#2"},
                                                    {"export", "A.#1", "--force"}}) {
    const Outcome wrong = Run(arguments);
    EXPECT_EQ(wrong.status, 2) << arguments.front();
    EXPECT_EQ(wrong.out, "");
    const std::size_t firstLine = wrong.err.find('\n');
    // This must stop the test: without a newline, npos + 1 wraps to 0 and the comparison below
    // would look at the whole text.
    ASSERT_NE(firstLine, std::string::npos) << wrong.err;
    EXPECT_EQ(wrong.err.rfind("kelvaro: ", 0), 0u) << wrong.err;
    EXPECT_EQ(wrong.err.substr(firstLine + 1), "Try 'kelvaro --help'.\n");
  }
}

// getopt_long's messages name the program kelvaro, whatever name it was started by.
TEST_F(CommandLineBinary, AWrongCommandLineNamesKelvaroWhateverTheProgramsName) {
  for (const char* name : {"scanner", "/usr/local/bin/kv", "", "kelvaro"}) {
    const Outcome unknown =
        RunProgram(KELVARO_BINARY, {"import", "--bogus"}, directory.path(), name);
    EXPECT_EQ(unknown.status, 2) << name;
    EXPECT_EQ(unknown.err, "kelvaro: unrecognized option '--bogus'\nTry 'kelvaro --help'.\n")
        << name;
    // --f is a prefix of three long options, so getopt_long cannot choose. The expected text
    // includes the order in which it lists them, so reordering or adding options that start with f
    // changes it.
    const Outcome ambiguous =
        RunProgram(KELVARO_BINARY, {"--f", "import", "a.csv", "A.#1"}, directory.path(), name);
    EXPECT_EQ(ambiguous.err,
              "kelvaro: option '--f' is ambiguous; possibilities: '--first-channel' '--force' "
              "'--format'\n"
              "Try 'kelvaro --help'.\n")
        << name;
  }
}

TEST_F(CommandLineBinary, WithPosixlyCorrectAnOptionAfterAnOperandIsAnOperand) {
  Write("POLICE.#3",
        "3,\"Police\"\r\n1,1\r\n1\r\n154.135,\"FM \",\"CITY           \"\r\n"
        "\"DISPATCH            \",\"MAIN                     \"\r\n\x1a");
  // Run has no way to pass settings, so the two cases with this variable call RunProgram directly.
  const std::vector<std::string> posix = {"POSIXLY_CORRECT=1"};
  // The CSV file named after the bank file, as an operand.
  const Outcome late = RunProgram(KELVARO_BINARY, {"export", "POLICE.#3", "--output=all.csv"},
                                  directory.path(), nullptr, posix);
  EXPECT_EQ(late.status, 0) << late.err;
  EXPECT_EQ(Read("--output=all.csv"), Run({"export", "POLICE.#3"}).out);
  EXPECT_FALSE(std::filesystem::exists(directory.file("all.csv")));
  // With the option ahead of the operand it is an option again, and the CSV lands in all.csv.
  const Outcome early = RunProgram(KELVARO_BINARY, {"export", "--output=all.csv", "POLICE.#3"},
                                   directory.path(), nullptr, posix);
  EXPECT_EQ(early.status, 0) << early.err;
  EXPECT_EQ(Read("all.csv"), Run({"export", "POLICE.#3", "--output=-"}).out);
}

TEST_F(CommandLineBinary, ExportAndImportRunWithoutATerminal) {
  const std::string bank =
      "3,\"Police\"\r\n2,1\r\n1\r\n154.135,\"FM \",\"CITY           \"\r\n"
      "\"DISPATCH            \",\"MAIN                     "
      "\"\r\n2,\"\",\"\",\"\",\"\",\"\"\r\n\x1a";
  Write("POLICE.#3", bank);
  const Outcome exported = Run({"export", "POLICE.#3"});
  EXPECT_EQ(exported.status, 0) << exported.err;
  // Skips the header line and compares all the rest, which also shows that the empty channel 2
  // gives no row and that the padding of the names is dropped.
  EXPECT_EQ(exported.out.substr(exported.out.find("\r\n") + 2),
            "1,DISPATCH,154.135000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,CITY | MAIN,,,,,FM,CITY,"
            "MAIN\r\n");
  Write("police.csv", exported.out);

  // The options supply what the CSV rows do not carry: the description, and a range of two
  // channels, so that the empty channel 2 comes back and the bank matches byte for byte.
  const Outcome imported = Run({"import", "police.csv", "BACK.#3", "--description=Police",
                                "--first-channel=1", "--channels=2"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out + imported.err, "");
  EXPECT_EQ(Read("BACK.#3"), bank);

  Write("bad.csv", "Location,Frequency\n1,146.52\n1,147\n");
  const Outcome refused = Run({"import", "bad.csv", "BAD.#3"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "kelvaro: bad.csv: line 3, column 1 (Location): channel 1 is on line 2 already\n");
  EXPECT_FALSE(std::filesystem::exists(directory.file("BAD.#3")));
}

TEST_F(CommandLineBinary, HelpAndVersionSayWhenTheyCannotBeWritten) {
  // Every write to /dev/full fails with ENOSPC, and >&- starts the binary with descriptor 1
  // closed, so writing gives EBADF. Both need the shell's redirections.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\"$KELVARO\" --help >/dev/full", "kelvaro: write error: No space left on device\n"},
      {"\"$KELVARO\" --version >/dev/full", "kelvaro: write error: No space left on device\n"},
      {"\"$KELVARO\" --help >&-", "kelvaro: write error: Bad file descriptor\n"},
      {"\"$KELVARO\" --version >&-", "kelvaro: write error: Bad file descriptor\n"},
  };
  for (const auto& [script, message] : cases) {
    const Outcome outcome = RunShell(script, directory.path());
    EXPECT_EQ(outcome.status, 1) << script;
    EXPECT_EQ(outcome.err, message) << script;
  }
}

TEST_F(CommandLineBinary, ExportsToPipesAndStandardOutputAndImportsFromStandardInput) {
  const std::string bank =
      "3,\"Police\"\r\n2,1\r\n1\r\n154.135,\"FM \",\"CITY           \"\r\n"
      "\"DISPATCH            \",\"MAIN                     "
      "\"\r\n2,\"\",\"\",\"\",\"\",\"\"\r\n\x1a";
  Write("POLICE.#3", bank);
  const Outcome plain = Run({"export", "POLICE.#3"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Opening a FIFO waits for its other end, so one side runs in the background; the two scripts
  // try both orders. They end with wait, whose status is 0, so there the checks of out and err
  // carry the test.
  for (const char* script :
       {"\"$KELVARO\" export POLICE.#3 | cat", "\"$KELVARO\" export POLICE.#3 /dev/stdout | cat",
        "\"$KELVARO\" export POLICE.#3 /dev/stdout >out.csv && cat out.csv",
        "\"$KELVARO\" export POLICE.#3 --output=/dev/stdout | head -c 1000000",
        "\"$KELVARO\" export POLICE.#3 /dev/fd/3 3>&1 | cat",
        "\"$KELVARO\" export POLICE.#3 /dev/fd/1 | cat",
        "rm -f own.fifo && mkfifo own.fifo && { cat own.fifo & \"$KELVARO\" export POLICE.#3 "
        "own.fifo; wait; }",
        "rm -f own.fifo && mkfifo own.fifo && { \"$KELVARO\" export POLICE.#3 own.fifo & "
        "cat own.fifo; wait; }"}) {
    const Outcome outcome = RunShell(script, directory.path());
    EXPECT_EQ(outcome.status, 0) << script << outcome.err;
    EXPECT_EQ(outcome.err, "") << script;
    // Scripts with --output are compared with --output=-, the others with the plain export, so
    // each form is held against its own standard output.
    const std::string expected = std::string(script).find("--output") == std::string::npos
                                     ? plain.out
                                     : Run({"export", "POLICE.#3", "--output=-"}).out;
    EXPECT_EQ(outcome.out, expected) << script;
  }
  Write("police.csv", plain.out);
  const Outcome imported = RunShell(
      "cat police.csv | \"$KELVARO\" import - BACK.#3 --description=Police --first-channel=1 "
      "--channels=2",
      directory.path());
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(Read("BACK.#3"), bank);
}

// A reader that went away and a file-size limit are write errors the command says, not an end
// in the middle of its work: nothing is left half-written.
TEST_F(CommandLineBinary, AClosedPipeAndAFileSizeLimitAreWriteErrors) {
  const std::string bank =
      "3,\"Police\"\r\n2,1\r\n1\r\n154.135,\"FM \",\"CITY           \"\r\n"
      "\"DISPATCH            \",\"MAIN                     "
      "\"\r\n2,\"\",\"\",\"\",\"\",\"\"\r\n\x1a";
  Write("POLICE.#3", bank);
  const Outcome noReader = RunIntoAClosedPipe(1, {"export", "POLICE.#3"}, directory.path());
  EXPECT_EQ(noReader.status, 1);
  // By default SIGPIPE would end the process without a word; the message and status 1 show that
  // the write's error came back to the command instead.
  EXPECT_EQ(noReader.err, "kelvaro: write error: Broken pipe\n");

  // The notice of a cut name goes nowhere; the import goes on all the same.
  Write("long.csv", "Location,Name,Frequency\n1,A name longer than twenty,154.135\n");
  const Outcome noErrorReader =
      RunIntoAClosedPipe(2, {"import", "long.csv", "--into=banks"}, directory.path());
  EXPECT_EQ(noErrorReader.status, 0);
  // These are the first 20 characters of the name in long.csv.
  EXPECT_NE(Read("banks/BANK0.#0").find("A name longer than t"), std::string::npos);

  const std::vector<std::pair<std::string, std::string>> limited = {
      {"import long.csv NEW.#1", "kelvaro: cannot write 'NEW.#1': File too large\n"},
      {"import long.csv --into=more", "kelvaro: cannot write 'more/BANK0.#0': File too large\n"},
  };
  for (const auto& [command, message] : limited) {
    // With a limit of 0 no regular file can grow, while pipes are not affected. The order of
    // redirections matters: standard error goes to the pipe first, then standard output to
    // /dev/null. The message thus arrives in out, after grep has removed the notice of the cut
    // name.
    const Outcome outcome = RunShell("ulimit -f 0; \"$KELVARO\" " + command +
                                         " 2>&1 >/dev/null | "
                                         "grep -v 'is stored as'",
                                     directory.path());
    EXPECT_EQ(outcome.out, message) << command;
  }
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
    names.insert(entry.path().filename().string());
  }
  // The exact set shows that the failed imports left neither NEW.#1, nor the directory more, nor a
  // temporary file; banks comes from the import that succeeded above.
  EXPECT_EQ(names, (std::set<std::string>{"POLICE.#3", "banks", "long.csv"}));
}

// The SDR listener's lists through a pipe, as a user pipes them in: SDR++'s bookmarks (a JSON
// object of lists, frequencies in hertz as SDR++ writes its numbers) come to the hertz. A pipe
// that brings more than any file may hold is refused once it has.
TEST_F(CommandLineBinary, ListsComeThroughAPipeAndAnEndlessPipeIsRefused) {
  // 118305000.0 hertz must come out as 118.305 in the bank below.
  Write("fm.json",
        "{\"lists\": {\"Airband\": {\"bookmarks\": {\"Tower\": {\"bandwidth\": 8000.0, "
        "\"frequency\": 118305000.0, \"mode\": 2}}, \"showOnWaterfall\": true}}}");
  const Outcome imported =
      RunShell("cat fm.json | \"$KELVARO\" import - AIR.#1 --format=sdrpp", directory.path());
  EXPECT_EQ(imported.status, 0) << imported.err;
  // A field that is not read is only a notice: the import still ends with status 0.
  EXPECT_EQ(imported.err, "kelvaro: standard input: fields not read: bandwidth\n");
  EXPECT_EQ(Read("AIR.#1"),
            "1,\"standard input\"\r\n1,1\r\n1\r\n118.305,\"AM \",\"Airband        \"\r\n"
            "\"Tower               \",\"                         \"\r\n\x1a");
  // The input is finite, so the test ends even if the binary were to read all of it. The status is
  // the binary's, as it is the last command of the pipeline.
  const Outcome endless =
      RunShell("head -c 80000000 /dev/zero | \"$KELVARO\" import - ZERO.#1", directory.path());
  EXPECT_EQ(endless.status, 1);
  EXPECT_EQ(endless.err, "kelvaro: cannot read standard input: file too large\n");
  EXPECT_FALSE(std::filesystem::exists(directory.file("ZERO.#1")));
}

}  // namespace
}  // namespace kelvaro
