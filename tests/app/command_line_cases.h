// Cases of the command line's parser: the arguments, the action they give, and what the
// command line then holds, in a few words, or its problem.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace kelvaro::testing {

// The arguments after "kelvaro"; a byte that is not printable ASCII is written as \x and two
// hex digits, so the test listing stays text.
inline void PrintArguments(const std::vector<std::string>& arguments, std::ostream* out) {
  *out << "kelvaro";
  for (const std::string& argument : arguments) {
    *out << " ";
    for (const char c : argument) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x20 && byte < 0x7F) {
        *out << c;
      } else {
        constexpr char kHex[] = "0123456789ABCDEF";
        *out << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
      }
    }
  }
}

// What the options and operands of a command line set, in a few words.
inline std::string Told(const CommandLine& command) {
  using Action = CommandLine::Action;
  std::string told;
  const auto add = [&](const std::string& word) { told += (told.empty() ? "" : " ") + word; };
  switch (command.action) {
    case Action::Find: {
      const FindOptions& find = command.find;
      add("query=" + find.query);
      if (find.text) add("text");
      constexpr const char* kFieldNames[] = {"description", "location", "other", "mode"};
      for (TextField field : find.fields) add(std::string("field=") + kFieldNames[int(field)]);
      if (find.withinHertz != 0) add("within=" + std::to_string(find.withinHertz));
      if (find.format == FindFormat::Csv) add("csv");
      for (const std::string& bankFile : find.bankFiles) add("bank=" + bankFile);
      return told;
    }
    case Action::List: {
      constexpr const char* kOrderNames[] = {"channel", "frequency", "description"};
      add(std::string("sort=") + kOrderNames[int(command.list.order)]);
      if (command.list.all) add("all");
      for (const std::string& bankFile : command.list.bankFiles) add("bank=" + bankFile);
      return told;
    }
    case Action::Print: {
      const PrintOptions& print = command.print;
      add(print.printout == Printout::Cards ? "cards=" + std::to_string(print.channelsPerCard)
                                            : "report");
      if (print.output) add("output=" + *print.output);
      if (print.raw) add("raw");
      add("bank=" + print.bankFile);
      return told;
    }
    default:
      break;
  }
  if (command.description) add("description=" + *command.description);
  if (command.firstChannel) add("first-channel=" + std::to_string(*command.firstChannel));
  if (command.channelCount) add("channels=" + std::to_string(*command.channelCount));
  if (command.noMouse) add("no-mouse");
  if (command.force) add("force");
  if (command.merge) add("merge");
  if (command.format) add("format=" + std::string(ImportFormatName(*command.format)));
  if (!command.into.empty()) add("into=" + command.into);
  if (command.bankSize != 100) add("bank-size=" + std::to_string(command.bankSize));
  if (!command.csvFile.empty()) add("csv=" + command.csvFile);
  for (const std::string& bankFile : command.bankFiles) add("bank=" + bankFile);
  if (command.bankFiles.empty() && !command.bankFile.empty()) add("bank=" + command.bankFile);
  return told;
}

struct ToldCase {
  std::vector<std::string> arguments;
  CommandLine::Action action;
  std::string told;  // what Told gives; for Action::Wrong, the message
};
inline void PrintTo(const ToldCase& test, std::ostream* out) {
  PrintArguments(test.arguments, out);
}

// The case's action, and what Told gives or the problem.
inline void ExpectTold(const ToldCase& test) {
  const CommandLine command = ParseCommandLine(test.arguments);
  EXPECT_EQ(command.action, test.action);
  if (command.action == CommandLine::Action::Wrong) {
    EXPECT_EQ(command.problem, "kelvaro: " + test.told + "\n");
  } else {
    EXPECT_EQ(Told(command), test.told);
  }
}

}  // namespace kelvaro::testing
