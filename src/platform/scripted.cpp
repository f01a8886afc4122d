/*
 * Plays a queue of prepared input events to the program and records what it does in return. The
 * script methods append to one queue and return the platform so calls can be chained; nextInput()
 * takes events from its front. File calls go through to the drives, while print jobs stay in
 * memory.
 */
#include "platform/scripted.h"

#include "platform/cp437.h"

namespace kelvaro {

ScriptedPlatform::ScriptedPlatform(const std::string& directory)
    : ScriptedPlatform(directory, directory) {}

ScriptedPlatform::ScriptedPlatform(const std::string& home, const std::string& workingDirectory)
    : drives_(home, workingDirectory) {}

ScriptedPlatform& ScriptedPlatform::type(const std::string& text) {
  // Converted first, so a character that takes several UTF-8 bytes becomes one key event.
  for (char c : Utf8ToCp437(text))
    script_.push_back(InputEvent::Key(static_cast<unsigned char>(c)));
  return *this;
}

ScriptedPlatform& ScriptedPlatform::press(KeyCode code, int times) {
  for (int i = 0; i < times; ++i) script_.push_back(InputEvent::Key(code));
  return *this;
}

ScriptedPlatform& ScriptedPlatform::mouse(const InputEvent& event) {
  script_.push_back(event);
  return *this;
}

void ScriptedPlatform::present() {
  ++presents;
}

// Presents before looking at the queue, so the call that ends the run is counted in presents too.
InputEvent ScriptedPlatform::nextInput() {
  present();
  if (script_.empty()) throw ScriptEnded{};
  InputEvent event = script_.front();
  script_.pop_front();
  return event;
}

std::vector<DirectoryEntry> ScriptedPlatform::listDirectory(const std::string& pattern,
                                                            int attributeMask) {
  return drives_.listDirectory(pattern, attributeMask);
}

std::vector<std::string> ScriptedPlatform::listNames(const std::string& pattern,
                                                     int attributeMask) {
  return drives_.listNames(pattern, attributeMask);
}

std::string ScriptedPlatform::readFile(const std::string& dosPath) {
  return drives_.readFile(dosPath);
}

void ScriptedPlatform::writeFile(const std::string& dosPath, const std::string& bytes) {
  if (writeFault) {
    // Copied and cleared before the throw, so one write fails, leaving the drives untouched, and
    // the next goes through.
    FaultNumber number = *writeFault;
    writeFault.reset();
    throw Fault(number, "injected write fault");
  }
  drives_.writeFile(dosPath, bytes);
}

void ScriptedPlatform::print(const std::string& stream) {
  if (printerFault) {
    FaultNumber number = *printerFault;
    printerFault.reset();
    throw Fault(number, "injected printer fault");
  }
  // Both lists grow together: screensAtPrint[i] belongs to printJobs[i], and a faulted job enters
  // neither.
  printJobs.push_back(stream);
  screensAtPrint.push_back(video());
}

std::string ScriptedPlatform::row(int rowNumber) const {
  return Cp437ToUtf8(video().rowText(rowNumber));
}

std::string ScriptedPlatform::text(int rowNumber, int column, int length) const {
  // Cut while one byte is one column, then converted: column 3, length 4 takes bytes 2 to 5.
  return Cp437ToUtf8(video().rowText(rowNumber).substr(column - 1, length));
}

std::string ScriptedPlatform::screenDump() const {
  std::string dump;
  for (int r = 1; r <= kScreenRows; ++r) {
    dump += (r < 10 ? " " : "") + std::to_string(r) + "|" + row(r) + "|\n";
  }
  return dump;
}

}  // namespace kelvaro
