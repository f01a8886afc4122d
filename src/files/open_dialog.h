// The open dialog: the bank files of a directory in a pick list, the path field, and the
// picked file read into the current bank.
#pragma once

#include <cstddef>
#include <string>

#include "vocabulary/screens.h"

namespace kelvaro {

// Ends only once a bank file is open: in the utility menu, or in the printing options when
// the print-only flag is set.
Screen RunOpenDialog();

// Opens the bank file of a DOS path as the open dialog opens a picked file, its directory
// becoming the current path; the utility menu follows. A fault ends in the main menu.
Screen RunOpenBankFile(const std::string& dosPath);

// The bank files the dialog lists: the names that match the mask, of every kind of entry but
// plain directories (the directory reader's attribute letters).
constexpr const char* kBankFileMask = "*.#*";
constexpr const char* kBankFileKinds = "AHSRVOL";

// Room on the open dialog's path line, from its column to the frame.
constexpr std::size_t kPathLineWidth = 36;

// The path as the path line shows it: unchanged when it fits, otherwise the drive, "..." and
// as many of the last directories as fit ("C:\...\BANKS\"), or the path's last characters
// when even the last directory is too long.
std::string PathForDisplay(const std::string& path, std::size_t width = kPathLineWidth);

}  // namespace kelvaro
