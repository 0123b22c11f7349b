/*
 * Hands the arguments after the program name, the environment and the standard streams to Main.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/Cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Kelvarin::App::SetProcessEndsAfterCommand();
  return Kelvarin::App::Main(args, Kelvarin::Engine::SystemEnvironment(), std::cout, std::cerr);
}
