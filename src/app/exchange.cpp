#include "app/exchange.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/command_banks.h"
#include "bank/bank.h"
#include "files/bankfile.h"
#include "files/chirp_csv.h"
#include "files/quoting.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/host_files.h"

namespace kelvaro {

namespace {

// What stops a command, in its own words: said by the command's one catch, exit status 1.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The name of a CSV file in messages: before a colon.
std::string CsvName(const std::string& path) {
  return path == "-" ? "standard input" : QuotedIfNeeded(path);
}

// The CSV file's name without its directory and extension, as a bank description.
std::string DescriptionOfName(std::string_view path) {
  if (path == "-") return "standard input";
  std::string_view name = path;
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  if (const std::size_t slash = name.find_last_of('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  if (const std::size_t dot = name.find_last_of('.'); dot != std::string_view::npos && dot > 0) {
    name = name.substr(0, dot);
  }
  return Cp437FromUtf8(name).substr(0, kBankDescriptionWidth);
}

// Standard input refused, for why.
[[noreturn]] void RefuseStandardInput(const std::string& why) {
  throw Refusal("cannot read standard input: " + why);
}

// Reads the CSV of a file or, for "-", of standard input: a regular file there is refused by
// its size before it is read, as a named one is, and a pipe as soon as it brings more than the
// largest file, which is all it is ever given room for.
std::string ReadCsv(const std::string& path, std::FILE* in) {
  if (path != "-") return ReadHostFile(path);
  constexpr auto kLargestCsv = static_cast<std::size_t>(kLargestReadFile);
  std::string bytes;
  struct stat status;
  const int descriptor = fileno(in);
  if (descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    const off_t offset = lseek(descriptor, 0, SEEK_CUR);
    const off_t left = status.st_size - (offset > 0 ? offset : 0);
    if (left > static_cast<off_t>(kLargestCsv)) RefuseStandardInput(kFileTooLarge);
    if (left > 0) bytes.reserve(static_cast<std::size_t>(left));
  }
  std::array<char, 65536> buffer;
  for (;;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
    if (bytes.size() + got > kLargestCsv) RefuseStandardInput(kFileTooLarge);
    bytes.append(buffer.data(), got);
    if (got < buffer.size()) break;
  }
  if (std::ferror(in) != 0) RefuseStandardInput(std::strerror(errno != 0 ? errno : EIO));
  return bytes;
}

// A fault of a file, with its name; and after an undo that failed, where every file stands.
void SayFault(std::FILE* err, const HostFileFault& fault) {
  const char* doing = fault.doing == HostFileFault::Doing::Read            ? "cannot read "
                      : fault.doing == HostFileFault::Doing::MakeDirectory ? "cannot write into "
                                                                           : "cannot write ";
  Say(err, doing + Quoted(fault.path) + ": " + fault.what());
  if (fault.stranded.empty()) return;
  Say(err, "putting the old bank files back failed too (" + fault.undoFailure +
               "); nothing more is removed:");
  for (const HostFileFault::Stranded& file : fault.stranded) {
    Say(err, Quoted(file.path) + (file.holdsNew ? " holds the new bank" : " holds the old bank"));
  }
}

// The one catch of a command: whatever stops it is said here, and its exit status is 1. A
// fault of the CSV is said after the CSV's name, when it is given one.
template <typename Command>
int Refusing(std::FILE* err, const std::string& csvName, Command command) {
  try {
    return command();
  } catch (const HostFileFault& fault) {
    SayFault(err, fault);
  } catch (const CsvError& error) {
    Say(err, csvName.empty() ? std::string(error.what()) : csvName + ": " + error.what());
  } catch (const Refusal& refusal) {
    Say(err, refusal.what());
  }
  return kExitRefused;
}

void SayNotices(const CommandLine& command, const std::vector<std::string>& notices,
                std::FILE* err) {
  for (const std::string& notice : notices) Say(err, CsvName(command.csvFile) + ": " + notice);
}

// A dry run checks every file it would write as the import would, and writes none.
Writing WritingOf(const CommandLine& command) {
  return command.dryRun ? Writing::DryRun : Writing::Real;
}

int RunMerge(const CommandLine& command, std::FILE* in, std::FILE* err) {
  BankRecord bank;
  auto row = std::make_unique<BankRow>();
  if (!ReadBank(command.bankFile, bank, *row, err)) return kExitRefused;
  const std::string bytes = ReadCsv(command.csvFile, in);
  const MergeReport report = MergeCsv(
      bytes, bank, *row, MergeNames{QuotedIfNeeded(command.bankFile), CsvName(command.csvFile)});
  for (const std::string& line : report.lines) Say(err, line);
  if (report.refused) return kExitRefused;
  if (report.changed == 0) return kExitFine;
  HostFileSet file(WritingOf(command));
  file.add(command.bankFile, WriteBankFile(bank, *row));
  file.commit();
  return kExitFine;
}

int RunImportInto(const CommandLine& command, std::FILE* in, std::FILE* err) {
  const std::string bytes = ReadCsv(command.csvFile, in);
  std::vector<std::string> notices;
  const std::vector<NamedBank> banks =
      ImportCsvBanks(bytes, command.bankSize, DescriptionOfName(command.csvFile), &notices,
                     command.format, command.firstChannel.value_or(1));
  SayNotices(command, notices, err);
  std::string directory = command.into;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  // All or none: every bank file is written in full beside its target before any takes its
  // name, and a directory made for them goes again with them.
  HostFileSet files(WritingOf(command));
  files.makeDirectory(directory);
  for (const NamedBank& bank : banks) {
    const std::string where = directory + "/" + bank.fileName;
    struct stat existing;
    if (!command.force && lstat(where.c_str(), &existing) == 0) {
      throw Refusal("cannot write " + Quoted(where) + ": exists already; --force replaces it");
    }
    files.add(where, WriteBankFile(bank.header, *bank.row),
              command.force ? Existing::Replace : Existing::Keep);
  }
  files.commit();
  return kExitFine;
}

int RunImportOne(const CommandLine& command, std::FILE* in, std::FILE* err) {
  struct stat status;
  if (!command.force && lstat(command.bankFile.c_str(), &status) == 0) {
    throw Refusal(Quoted(command.bankFile) + " exists already; --force replaces it");
  }
  const std::string bytes = ReadCsv(command.csvFile, in);
  ImportOptions options;
  options.bankNumber = command.bankNumber;
  options.description = command.description ? Cp437FromUtf8(*command.description)
                                            : DescriptionOfName(command.csvFile);
  options.firstChannel = command.firstChannel;
  options.channelCount = command.channelCount;
  options.format = command.format;
  BankRecord bank;
  auto row = std::make_unique<BankRow>();
  std::vector<std::string> notices;
  ImportCsv(bytes, options, bank, *row, &notices);
  SayNotices(command, notices, err);
  HostFileSet file(WritingOf(command));
  file.add(command.bankFile, WriteBankFile(bank, *row),
           command.force ? Existing::Replace : Existing::Keep);
  file.commit();
  return kExitFine;
}

}  // namespace

void Say(std::FILE* err, const std::string& line) {
  std::fprintf(err, "kelvaro: %s\n", line.c_str());
}

bool WriteStream(std::FILE* out, std::FILE* err, std::string_view bytes) {
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
                       std::fflush(out) == 0 && std::ferror(out) == 0;
  if (written) return true;
  const int error = errno;
  Say(err, error != 0 ? std::string("write error: ") + std::strerror(error) : "write error");
  return false;
}

bool WouldReplaceBankFile(const std::string& output, const std::string& bankFile,
                          const char* writing, std::FILE* err) {
  struct stat first;
  struct stat second;
  const bool same = stat(output.c_str(), &first) == 0 && stat(bankFile.c_str(), &second) == 0 &&
                    first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  if (!same) return false;
  Say(err, Quoted(output) + " is the bank file " + Quoted(bankFile) + " itself: the " + writing +
               " would replace it");
  std::fputs(kTryHelp, err);
  return true;
}

int WriteExport(const std::string& path, const std::string& bytes, std::FILE* out, std::FILE* err) {
  if (path.empty() || path == "/dev/stdout") {
    return WriteStream(out, err, bytes) ? kExitFine : kExitRefused;
  }
  return Refusing(err, "", [&] {
    WriteHostOutput(path, bytes);
    return kExitFine;
  });
}

int RunExport(const CommandLine& command, std::FILE* out, std::FILE* err) {
  for (const std::string& bankFile : command.bankFiles) {
    if (!command.csvFile.empty() && command.csvFile != "/dev/stdout" &&
        WouldReplaceBankFile(command.csvFile, bankFile, "export", err)) {
      return kExitWrongCommandLine;
    }
  }
  return Refusing(err, "", [&] {
    std::string csv;
    if (!command.severalBanks) {
      BankRecord bank;
      auto row = std::make_unique<BankRow>();
      if (!ReadBank(command.bankFile, bank, *row, err)) return kExitRefused;
      csv = ExportCsv(bank, *row);
    } else {
      std::vector<NamedBank> banks(command.bankFiles.size());
      std::vector<const NamedBank*> list;
      for (std::size_t i = 0; i < banks.size(); ++i) {
        const std::string& path = command.bankFiles[i];
        banks[i].fileName = path.substr(path.find_last_of('/') + 1);
        // The CSV names each bank by its file's name, and names match without regard to case.
        for (std::size_t earlier = 0; earlier < i; ++earlier) {
          if (EqualsIgnoringAsciiCase(banks[earlier].fileName, banks[i].fileName)) {
            throw Refusal(Quoted(command.bankFiles[earlier]) + " and " + Quoted(path) +
                          " have one name: a CSV of several banks names each by its file's name");
          }
        }
        if (!ReadBank(path, banks[i].header, *banks[i].row, err)) return kExitRefused;
        list.push_back(&banks[i]);
      }
      csv = ExportCsv(list);
      for (const NamedBank& bank : banks) {
        bool any = false;
        for (const ChannelRecord& record : *bank.row) any = any || !record.frequency.empty();
        if (!any) {
          Say(err, Quoted(bank.fileName) +
                       " holds no channel with a frequency: the CSV has no row "
                       "of it");
        }
      }
    }
    return WriteExport(command.csvFile, csv, out, err);
  });
}

int RunImport(const CommandLine& command, std::FILE* in, std::FILE* err) {
  return Refusing(err, CsvName(command.csvFile), [&] {
    if (!command.into.empty()) return RunImportInto(command, in, err);
    if (command.merge) return RunMerge(command, in, err);
    return RunImportOne(command, in, err);
  });
}

}  // namespace kelvaro
