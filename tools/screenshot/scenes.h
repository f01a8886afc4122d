// The pictures of the documentation: each one runs KELVARO on the test platform with a
// script of keys (or prints a sample bank) and renders what it shows.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/interface.h"

namespace kelvaro::screenshot {

// The script did not lead to the screen the picture is meant to show.
struct SceneFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Scene {
  std::string name;                                 // the file name, without ".svg"
  std::string title;                                // the picture's accessible name
  std::string (*render)(const std::string& title);  // the SVG document
};

// Every picture, in the order the README shows them.
const std::vector<Scene>& Scenes();

// The screens the pictures show, as the program leaves them waiting for the next key.
VideoMemory TitleScreen();
VideoMemory MainMenuScreen();
VideoMemory ChannelEntryScreen();
// The printer stream of the sample bank's pocket cards.
std::string SampleCardStream();

}  // namespace kelvaro::screenshot
