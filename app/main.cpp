#include <cstring>
#include <iostream>

#include "engine/Version.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << "vdn " << Kelvarin::Engine::kVersion << "\n";
      return 0;
    }
  }
  std::cout << "vdn " << Kelvarin::Engine::kVersion << "\n"
            << "A turn-based strategy game on a wrapping hex map of islands.\n"
            << "Usage: vdn [--version] [--help]\n";
  return 0;
}
