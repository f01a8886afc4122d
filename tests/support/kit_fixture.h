// A test platform with the kit attached and set up as the program sets it up.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kit/state.h"
#include "kit/wind_rez.h"
#include "kit/winderr.h"
#include "platform/scripted.h"

namespace kelvaro::testing {

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::ResetKit(platform);
    kit::INITWIND(1, 0, 0, 1, 1, 1, 1);
  }

  // The kit fault number a call ends in, or -1 when it returns.
  template <typename Call>
  int FaultOf(Call call) {
    try {
      call();
    } catch (const kit::KitFault& fault) {
      lastFault = fault.line;
      return fault.number;
    }
    return -1;
  }

  const Cell& At(int row, int column) const { return platform.video().at(row, column); }
  std::string Text(int row, int column, int length) const {
    return platform.video().rowText(row).substr(column - 1, length);
  }

  ScriptedPlatform platform;
  std::string lastFault;
};

}  // namespace kelvaro::testing
