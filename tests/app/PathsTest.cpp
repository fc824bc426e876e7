/*
 * Checks how the data and config folders are picked from the environment or an override, and how
 * they are then created on disk. The environment is shared by the whole process, so the first test
 * changes it through guard objects that restore it when they go out of scope, and resolves the
 * paths while they are alive.
 */
#include "app/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

namespace brisolia::testing {
namespace {

namespace fs = std::filesystem;

/// Sets (or, with nullopt, clears) an environment variable for one test and puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before the variable changes, because setenv or unsetenv may
    // invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Held as a pointer, so the name must outlive the guard, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PathsTest, FoldersFollowTheXdgRulesAndTheOverrideWins) {
  struct Case {
    std::optional<std::string> dataHome, configHome;
    std::string override, data, config;
  };
  // An override is taken as it stands for both folders: /tmp/run gains no suffix, while /xdg/data
  // becomes /xdg/data/brisolia.
  const Case cases[] = {
      {std::nullopt, std::nullopt, "", "/home/p/.local/share/brisolia", "/home/p/.config/brisolia"},
      {"/xdg/data", "/xdg/config", "", "/xdg/data/brisolia", "/xdg/config/brisolia"},
      // Relative values are to be ignored, as are empty ones.
      {"rel/data", "", "", "/home/p/.local/share/brisolia", "/home/p/.config/brisolia"},
      {"/xdg/data", "/xdg/config", "/tmp/run", "/tmp/run", "/tmp/run"},
  };
  ScopedEnv home("HOME", "/home/p");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    ScopedEnv data("XDG_DATA_HOME", c.dataHome);
    ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
    const Paths p = Paths::Resolve(c.override);
    EXPECT_EQ(p.dataDir, c.data);
    EXPECT_EQ(p.configDir, c.config);
  }
}

TEST(PathsTest, CreateMakesBothFoldersOrSaysWhyNot) {
  const fs::path base = fs::temp_directory_path() / ("brisolia-paths-" + std::to_string(::getpid()));
  fs::remove_all(base);
  std::string error;
  const Paths ok{(base / "a/data").string(), (base / "b/config").string()};
  ASSERT_TRUE(ok.Create(error)) << error;
  EXPECT_TRUE(fs::is_directory(ok.dataDir));
  EXPECT_TRUE(fs::is_directory(ok.configDir));

  // A regular file cannot have a folder beneath it, so file/data must fail. The config folder
  // already exists by now, which leaves the data folder as the one the message has to name.
  std::ofstream(base / "file") << "x";
  const Paths blocked{(base / "file/data").string(), ok.configDir};
  EXPECT_FALSE(blocked.Create(error));
  EXPECT_NE(error.find("cannot create folder " + blocked.dataDir), std::string::npos) << error;
  fs::remove_all(base);
}

}  // namespace
}  // namespace brisolia::testing
