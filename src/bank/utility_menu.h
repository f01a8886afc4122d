// The utility menu: the hub of the bank in memory, to which every operation on it returns.
#pragma once

#include "vocabulary/screens.h"

namespace kelvaro {

Screen RunUtilityMenu();

}  // namespace kelvaro
