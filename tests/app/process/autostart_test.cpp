#include "app/process/autostart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "autostart-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code error;
    fs::remove_all(path, error);
  }
};

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Autostart, FolderFollowsTheBaseDirectoryRules) {
  EXPECT_EQ(process::AutostartFolder("/x/conf", "/home/u"), fs::path("/x/conf/autostart"));
  // Unset, empty and relative values fall back to ~/.config.
  EXPECT_EQ(process::AutostartFolder(nullptr, "/home/u"), fs::path("/home/u/.config/autostart"));
  EXPECT_EQ(process::AutostartFolder("", "/home/u"), fs::path("/home/u/.config/autostart"));
  EXPECT_EQ(process::AutostartFolder("conf", "/home/u"), fs::path("/home/u/.config/autostart"));
}

TEST(Autostart, ExecQuotesTheReservedCharacters) {
  const std::string entry = process::AutostartEntry("/opt/my \"x\" $d/tessavo");
  EXPECT_NE(entry.find("\nExec=\"/opt/my \\\\\"x\\\\\" \\\\$d/tessavo\"\n"), std::string::npos) << entry;
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
  // "%u" would be a field code, replaced by the session with a file name.
  EXPECT_NE(process::AutostartEntry("/opt/100%u/tessavo").find("\nExec=\"/opt/100%%u/tessavo\"\n"),
            std::string::npos);
}

// The partial file is never written through a link planted in its place.
TEST(Autostart, APlantedLinkIsNotFollowed) {
  TempDir root;
  const fs::path folder = root.path / "autostart";
  fs::create_directories(folder);
  const fs::path victim = root.path / "victim";
  std::ofstream(victim) << "keep";
  fs::create_symlink(victim, folder / (std::string(process::kAutostartFileName) + ".part"));
  ASSERT_EQ(process::SetAutostart(folder, true, "/usr/bin/tessavo"), std::nullopt);
  EXPECT_EQ(Read(victim), "keep");
  EXPECT_EQ(Read(folder / process::kAutostartFileName), process::AutostartEntry("/usr/bin/tessavo"));
}

TEST(Autostart, LaunchPathIsTheInstalledLinkOnlyWhenItLeadsHere) {
  TempDir root;
  const fs::path lib = root.path / "lib" / "tessavo-varenth";
  fs::create_directories(lib);
  fs::create_directories(root.path / "bin");
  const fs::path exe = lib / "tessavo";
  std::ofstream(exe) << "x";
  // No link yet: the executable itself.
  EXPECT_EQ(process::LaunchPath(exe), exe);
  fs::create_symlink("../lib/tessavo-varenth/tessavo", root.path / "bin" / "tessavo");
  EXPECT_EQ(process::LaunchPath(exe), root.path / "bin" / "tessavo");
  // A build folder is not an installation.
  const fs::path built = root.path / "build" / "tessavo";
  EXPECT_EQ(process::LaunchPath(built), built);
}

TEST(Autostart, WritesAndRemovesTheEntryCreatingTheFolder) {
  TempDir root;
  const fs::path folder = root.path / "conf" / "autostart";
  EXPECT_FALSE(process::AutostartEntryExists(folder));
  ASSERT_EQ(process::SetAutostart(folder, true, "/usr/bin/tessavo"), std::nullopt);
  EXPECT_TRUE(process::AutostartEntryExists(folder));
  EXPECT_EQ(Read(folder / process::kAutostartFileName), process::AutostartEntry("/usr/bin/tessavo"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  ASSERT_EQ(process::SetAutostart(folder, false, "/usr/bin/tessavo"), std::nullopt);
  EXPECT_FALSE(process::AutostartEntryExists(folder));
  // Removing what is not there is no failure.
  EXPECT_EQ(process::SetAutostart(folder, false, "/usr/bin/tessavo"), std::nullopt);
}

TEST(Autostart, AFolderThatCannotBeMadeOrWrittenIsReported) {
  TempDir root;
  // A file where the configuration folder should be: no one, not even root,
  // can make a folder under it.
  std::ofstream(root.path / "conf") << "x";
  const auto created = process::SetAutostart(root.path / "conf" / "autostart", true, "/usr/bin/tessavo");
  ASSERT_TRUE(created.has_value());
  EXPECT_NE(created->find("conf/autostart"), std::string::npos) << *created;
  // A directory where the entry should be: it cannot be written over.
  fs::create_directories(root.path / "auto" / process::kAutostartFileName);
  const auto written = process::SetAutostart(root.path / "auto", true, "/usr/bin/tessavo");
  ASSERT_TRUE(written.has_value());
  EXPECT_FALSE(process::AutostartEntryExists(root.path / "auto"));
  EXPECT_FALSE(fs::exists(root.path / "auto" / (std::string(process::kAutostartFileName) + ".part")));
}

}  // namespace
