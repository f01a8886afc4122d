/*
 * Holds the single KitState shared by the kit; ResetKit must attach a platform before Host or
 * Video is called, or Host throws.
 */
#include "kit/state.h"

#include <stdexcept>

namespace kelvaro::kit {
namespace {

KitState gState;

}  // namespace

KitState& State() {
  return gState;
}

void ResetKit(Platform& platform) {
  gState = KitState{};
  gState.platform = &platform;
}

Platform& Host() {
  if (gState.platform == nullptr) throw std::logic_error("the kit has no platform attached");
  return *gState.platform;
}

VideoMemory& Video() {
  return Host().video();
}

}  // namespace kelvaro::kit
