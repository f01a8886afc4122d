// The terminal's terminfo entry, read through libtinfo: the one place that asks it for a
// capability.
#pragma once

#include <string>

namespace kelvaro {

// Reads the entry of the terminal type for the terminal on the descriptor. Returns an empty
// text, or why the type cannot be used ("is not known here").
std::string LoadTerminfo(const char* terminalType, int descriptor);
// Lets the entry go; its capabilities read as absent afterwards.
void ReleaseTerminfo();

// A string capability without its padding ("$<5>"); empty when the terminal lacks it.
std::string Capability(const char* name);
// A numeric capability; -1 when the terminal lacks it.
int NumericCapability(const char* name);
bool FlagCapability(const char* name);
// A string capability with its parameters filled in; empty when the capability is.
std::string Parameterised(const std::string& capability, int first, int second = 0);

}  // namespace kelvaro
