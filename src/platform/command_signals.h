// The signals of a command-line command, which holds no terminal: those that end it remove the
// temporary files of its saves (and a directory made for them) and then end it as they would
// have; a reader that went away (SIGPIPE) and the file-size limit (SIGXFSZ) come back as write
// errors, which the command says and its exit status reports.
#pragma once

namespace kelvaro {

void InstallCommandSignals();

}  // namespace kelvaro
