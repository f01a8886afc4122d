#include "kit/state.h"

#include <stdexcept>

namespace kelvaro::kit {
namespace {

KitState gState;
Platform* gPlatform = nullptr;

}  // namespace

KitState& State() {
  return gState;
}

void AttachPlatform(Platform& platform) {
  gPlatform = &platform;
  gState = KitState{};
}

Platform& Host() {
  if (gPlatform == nullptr) throw std::logic_error("the kit has no platform attached");
  return *gPlatform;
}

VideoMemory& Video() {
  return Host().video();
}

}  // namespace kelvaro::kit
