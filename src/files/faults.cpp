#include "files/faults.h"

#include <array>

#include "kit/state.h"
#include "kit/wind_rez.h"
#include "vocabulary/windows.h"

namespace kelvaro {
namespace {

// One text per message; both printer faults show the same one.
constexpr const char* kPrinterNotResponding = "PRINTER NOT RESPONDING";
constexpr const char* kUnidentifiedDiskFault = "DISK ERROR:  UN-IDENTIFIED DISK ERROR";

struct FaultText {
  FaultNumber number;
  const char* message;
};

// The disk faults with a message of their own.
constexpr std::array<FaultText, 3> kDiskFaultTexts = {{
    {kDiskNotReady, "DISK ERROR:  DISK NOT READY"},
    {kDriveNotAvailable, "DISK ERROR:  DISK NOT AVAILABLE"},
    {kPathNotFound, "DISK ERROR:  PATH NOT FOUND"},
}};
constexpr const char* kPressAnyKey = " Press any key..";

// The windows each restart removes, in order: the printing options with the printing notice,
// the open dialog with its file list, the save dialog.
constexpr std::array<int, 3> kPrintingWindows = {window::kPrintingNotice, window::kPrintingScreen,
                                                 window::kPrintingOptions};
constexpr std::array<int, 3> kOpenDialogWindows = {window::kFileListFrame, window::kFileList,
                                                   window::kOpenDialog};

constexpr int kCentred = 100;
constexpr int kBlinkingWhiteOnRed = 207;
constexpr int kSingleFrame = 1;

}  // namespace

bool IsPrinterFault(FaultNumber number) {
  return number == kPrinterTimeOut || number == kPrinterDeviceFault;
}

std::string FaultMessage(FaultNumber number) {
  if (IsPrinterFault(number)) return kPrinterNotResponding;
  for (const FaultText& text : kDiskFaultTexts) {
    if (text.number == number) return text.message;
  }
  return kUnidentifiedDiskFault;
}

void ShowFaultMessage(FaultNumber number) {
  kit::Host().beep();
  kit::GETANS(FaultMessage(number) + kPressAnyKey, "", kCentred, kCentred, kBlinkingWhiteOnRed,
              kSingleFrame);
}

// Whatever failed is abandoned; the windows of the dialog that failed are removed and that
// dialog starts again.
Screen RunFaultRecovery(const Fault& fault) {
  ShowFaultMessage(fault.number);
  if (dynamic_cast<const SaveFault*>(&fault) != nullptr) {
    kit::CLOSWIND(window::kSave, 1);
    return Screen::UtilityMenu;
  }
  if (dynamic_cast<const StartFileFault*>(&fault) != nullptr) return Screen::ReturnToMainMenu;
  if (IsPrinterFault(fault.number)) {
    for (int window : kPrintingWindows) kit::CLOSWIND(window, 1);
    return Screen::PrintBank;
  }
  for (int window : kOpenDialogWindows) kit::CLOSWIND(window, 1);
  return Screen::OpenDialog;
}

}  // namespace kelvaro
