// The program on the real terminal backend, its spooler given a second for each wait and two
// for a whole printing run instead of three and ten: the end-to-end tests of a print server
// that never finishes its answer see the program meet the job's bound without waiting it out.
#include <chrono>

#include "driver_main.h"
#include "platform/spooler.h"
#include "platform/terminal.h"

namespace {

using std::chrono::milliseconds;

class QuickSpoolerTerminal : public kelvaro::TerminalPlatform {
 public:
  void print(const std::string& stream) override {
    present();  // the printing notice shows while the spooler takes the job
    kelvaro::SubmitPrintJob(stream, {.wait = milliseconds(1000), .job = milliseconds(2000)});
  }
};

}  // namespace

int main() {
  return kelvaro::drivers::RunOnTerminal<QuickSpoolerTerminal>();
}
