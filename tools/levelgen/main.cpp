#include <iostream>
#include <string>
#include <vector>

#include "LevelsTool.h"
#include "platform/Log.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The tuner's games would log every offline service; only errors matter here.
  brisolia::Log::Configure("", true, brisolia::LogLevel::Error);
  return brisolia::levelgen::RunLevelsTool(args, std::cout, std::cerr);
}
