// The printer: the user's default queue of the CUPS spooler, reached through libcups.
#pragma once

#include <string>

namespace kelvaro {

// Sends one printing run, a code page 437 stream with CR LF line ends and form feeds, as one
// job to the default queue that libcups' own conventions name (CUPS_SERVER, LPDEST, PRINTER,
// lpoptions, then the server's default). A raw queue gets the bytes as they are; any other
// queue gets them as UTF-8 plain text with options that fit 80 columns and 66 lines on a page,
// without the line ends after the last form feed, which would make a blank page of their own.
// Throws Fault 25 when there is no server, no default queue or the job is refused, and Fault 24
// when the server does not answer in time. No single wait lasts longer than the time-out, and
// the whole run, connecting, sending and the answers together, ends within about ten seconds
// however slowly a server answers. The job is sent from a process of its own, so nothing libcups
// does can hang or end the program.
void SubmitPrintJob(const std::string& cp437Stream);

// The stream as the queues with a driver receive it: UTF-8 text, its line ends and form feeds
// kept, without the line ends after the last form feed.
std::string StreamAsUtf8(const std::string& cp437Stream);

// The time-out of every wait on the spooler: connecting, and every answer (3000 ms by default).
void SetSpoolerTimeoutMilliseconds(int milliseconds);
int SpoolerTimeoutMilliseconds();

}  // namespace kelvaro
