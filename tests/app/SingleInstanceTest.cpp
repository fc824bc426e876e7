#include "app/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace brisolia {
namespace {

struct Folder {
  explicit Folder(const std::string& name)
      : path(std::filesystem::temp_directory_path() / ("brisolia-" + name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

/// Whether another process could take the folder's game while this one holds it.
bool OtherProcessAcquires(const std::string& dir) {
  const pid_t child = fork();
  if (child == 0) _exit(SingleInstance(dir).Acquire() ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(SingleInstanceTest, OneGamePerDataFolderAndHandedOverIdsInOrder) {
  Folder folder("instance"), other("instance-other");
  SingleInstance game(folder.path.string());
  ASSERT_TRUE(game.Acquire());
  EXPECT_FALSE(OtherProcessAcquires(folder.path.string()));
  EXPECT_TRUE(OtherProcessAcquires(other.path.string()));  // runs with their own folders go on
  EXPECT_TRUE(game.TakeHandedOver().empty());

  SingleInstance later(folder.path.string());
  ASSERT_TRUE(later.HandOver(7));
  ASSERT_TRUE(later.HandOver(3));
  EXPECT_EQ(game.TakeHandedOver(), (std::vector<int>{7, 3}));
  EXPECT_TRUE(game.TakeHandedOver().empty());  // taken once

  // Whatever else lands in the file is skipped, line by line.
  std::ofstream(folder.path / "launches", std::ios::app) << "abc\n-3\n99999999999\n 4\n8\n";
  EXPECT_EQ(game.TakeHandedOver(), (std::vector<int>{8}));
}

}  // namespace brisolia
