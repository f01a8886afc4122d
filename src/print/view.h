// The on-screen view: the bank as a ruled table, fifteen channels a page.
#pragma once

#include "vocabulary/screens.h"

namespace kelvaro {

// Every page until the last, each until Enter; the utility menu follows.
Screen RunViewBank();

}  // namespace kelvaro
