/*
 * Passes the arguments, without the program name, to RunLevelsTool.
 */
#include <iostream>
#include <string>
#include <vector>

#include "LevelsTool.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return brisolia::levelgen::RunLevelsTool(args, std::cout, std::cerr);
}
