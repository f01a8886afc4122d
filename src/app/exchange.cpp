#include "app/exchange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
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

// The disk error of a fault the commands meet themselves, as the drives number theirs.
constexpr FaultNumber kUnidentified = 51;

// The name of a CSV file in messages: before a colon, and as the file read.
std::string CsvName(const std::string& path) {
  return path == "-" ? "standard input" : QuotedIfNeeded(path);
}
std::string CsvFileRead(const std::string& path) {
  return path == "-" ? "standard input" : Quoted(path);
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

// Reads the CSV of a file or, for "-", of standard input: a regular file there is refused by
// its size before it is read, as a named one is, and a pipe as soon as it brings more than the
// largest file, which is all it is ever given room for.
std::string ReadCsv(const std::string& path, std::FILE* in) {
  if (path != "-") return ReadHostFile(path);
  constexpr std::size_t kLargestCsv = 64 * 1024 * 1024;
  std::string bytes;
  struct stat status;
  const int descriptor = fileno(in);
  if (descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    const off_t offset = lseek(descriptor, 0, SEEK_CUR);
    const off_t left = status.st_size - (offset > 0 ? offset : 0);
    if (left > static_cast<off_t>(kLargestCsv)) throw Fault(kUnidentified, "file too large");
    if (left > 0) bytes.reserve(static_cast<std::size_t>(left));
  }
  std::array<char, 65536> buffer;
  for (;;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
    if (bytes.size() + got > kLargestCsv) throw Fault(kUnidentified, "file too large");
    bytes.append(buffer.data(), got);
    if (got < buffer.size()) break;
  }
  if (std::ferror(in) != 0) throw Fault(kUnidentified, std::strerror(errno != 0 ? errno : EIO));
  return bytes;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Writes an export: to standard output for an empty name or /dev/stdout, straight into a pipe,
// terminal or other device, and into a file as a save writes it.
int WriteExport(const std::string& path, const std::string& csv, std::FILE* out, std::FILE* err) {
  if (path.empty() || path == "/dev/stdout") {
    return WriteStream(out, err, csv) ? kExitFine : kExitRefused;
  }
  struct stat status;
  if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    std::size_t written = 0;
    int error = fd < 0 ? errno : 0;
    while (error == 0 && written < csv.size()) {
      const ssize_t result = write(fd, csv.data() + written, csv.size() - written);
      if (result < 0 && errno != EINTR) error = errno;
      if (result > 0) written += static_cast<std::size_t>(result);
    }
    if (fd >= 0 && close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return kExitFine;
    Say(err, "cannot write " + Quoted(path) + ": " + std::strerror(error));
    return kExitRefused;
  }
  try {
    WriteHostFile(path, csv);
  } catch (const Fault& fault) {
    Say(err, "cannot write " + Quoted(path) + ": " + fault.what());
    return kExitRefused;
  }
  return kExitFine;
}

namespace {

// Reads the CSV of an import; says why not.
bool ReadImportCsv(const CommandLine& command, std::FILE* in, std::FILE* err, std::string& bytes) {
  try {
    bytes = ReadCsv(command.csvFile, in);
  } catch (const Fault& fault) {
    Say(err, "cannot read " + CsvFileRead(command.csvFile) + ": " + fault.what());
    return false;
  }
  return true;
}

void SayNotices(const CommandLine& command, const std::vector<std::string>& notices,
                std::FILE* err) {
  for (const std::string& notice : notices) Say(err, CsvName(command.csvFile) + ": " + notice);
}

int RunMerge(const CommandLine& command, std::FILE* in, std::FILE* err) {
  BankRecord bank;
  auto row = std::make_unique<BankRow>();
  if (!ReadBank(command.bankFile, bank, *row, err)) return kExitRefused;
  std::string bytes;
  if (!ReadImportCsv(command, in, err, bytes)) return kExitRefused;
  MergeReport report;
  try {
    report = MergeCsv(bytes, bank, *row,
                      MergeNames{QuotedIfNeeded(command.bankFile), CsvName(command.csvFile)});
  } catch (const CsvError& error) {
    Say(err, CsvName(command.csvFile) + ": " + error.what());
    return kExitRefused;
  }
  for (const std::string& line : report.lines) Say(err, line);
  if (report.refused) return kExitRefused;
  if (report.changed == 0) return kExitFine;
  try {
    WriteHostFile(command.bankFile, WriteBankFile(bank, *row));
  } catch (const Fault& fault) {
    Say(err, "cannot write " + Quoted(command.bankFile) + ": " + fault.what());
    return kExitRefused;
  }
  return kExitFine;
}

int RunImportInto(const CommandLine& command, std::FILE* in, std::FILE* err) {
  struct stat status;
  const int found = stat(command.into.c_str(), &status) == 0 ? 0 : errno;
  if (found != 0 || !S_ISDIR(status.st_mode)) {
    Say(err, "cannot write into " + Quoted(command.into) + ": " +
                 (found != 0 ? std::strerror(found) : "not a directory"));
    return kExitRefused;
  }
  std::string bytes;
  if (!ReadImportCsv(command, in, err, bytes)) return kExitRefused;
  std::vector<NamedBank> banks;
  std::vector<std::string> notices;
  try {
    banks = ImportCsvBanks(bytes, command.bankSize, DescriptionOfName(command.csvFile), &notices,
                           command.format, command.firstChannel.value_or(1));
  } catch (const CsvError& error) {
    Say(err, CsvName(command.csvFile) + ": " + error.what());
    return kExitRefused;
  }
  SayNotices(command, notices, err);
  std::string directory = command.into;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  // All or none: every bank file is written in full beside its target before any takes its
  // name.
  std::vector<PendingHostFile> files;
  std::string where;
  try {
    for (const NamedBank& bank : banks) {
      where = directory + "/" + bank.fileName;
      struct stat existing;
      if (!command.force && lstat(where.c_str(), &existing) == 0) {
        throw Fault(kUnidentified, "exists already; --force replaces it");
      }
      files.emplace_back(where, WriteBankFile(bank.header, *bank.row),
                         command.force ? Existing::Replace : Existing::Keep);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      where = directory + "/" + banks[i].fileName;
      files[i].commit();
    }
  } catch (const Fault& fault) {
    Say(err, "cannot write " + Quoted(where) + ": " + fault.what());
    return kExitRefused;
  }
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

int RunExport(const CommandLine& command, std::FILE* out, std::FILE* err) {
  for (const std::string& bankFile : command.bankFiles) {
    if (!command.csvFile.empty() && command.csvFile != "/dev/stdout" &&
        SameFile(bankFile, command.csvFile)) {
      Say(err, Quoted(command.csvFile) + " is the bank file " + Quoted(bankFile) +
                   " itself: the export would replace it");
      std::fputs(kTryHelp, err);
      return kExitWrongCommandLine;
    }
  }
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
          Say(err, Quoted(command.bankFiles[earlier]) + " and " + Quoted(path) +
                       " have one name: a CSV of several banks names each by its file's name");
          return kExitRefused;
        }
      }
      if (!ReadBank(path, banks[i].header, *banks[i].row, err)) return kExitRefused;
      list.push_back(&banks[i]);
    }
    try {
      csv = ExportCsv(list);
    } catch (const CsvError& error) {
      Say(err, error.what());
      return kExitRefused;
    }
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
}

int RunImport(const CommandLine& command, std::FILE* in, std::FILE* err) {
  if (!command.into.empty()) return RunImportInto(command, in, err);
  if (command.merge) return RunMerge(command, in, err);
  struct stat status;
  if (!command.force && lstat(command.bankFile.c_str(), &status) == 0) {
    Say(err, Quoted(command.bankFile) + " exists already; --force replaces it");
    return kExitRefused;
  }
  std::string bytes;
  if (!ReadImportCsv(command, in, err, bytes)) return kExitRefused;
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
  try {
    ImportCsv(bytes, options, bank, *row, &notices);
  } catch (const CsvError& error) {
    Say(err, CsvName(command.csvFile) + ": " + error.what());
    return kExitRefused;
  }
  SayNotices(command, notices, err);
  try {
    WriteHostFile(command.bankFile, WriteBankFile(bank, *row),
                  command.force ? Existing::Replace : Existing::Keep);
  } catch (const Fault& fault) {
    Say(err, "cannot write " + Quoted(command.bankFile) + ": " + fault.what());
    return kExitRefused;
  }
  return kExitFine;
}

}  // namespace kelvaro
