/*
 * Exercises the platform layer against real files, environment variables and call stacks instead
 * of mocks. The tests that touch the disk build a TempFolder and pass its paths on in the system's
 * native string form. Error values from failed reads go through one shared check of their text and
 * code. Where an expectation depends on the system, the test picks its input by character width or
 * skips the rest.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

/// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  // The counter gives each folder of this process its own name. Whatever an earlier run left under
  // that name is deleted first, so a test starts with an empty folder.
  TempFolder() : path_(fs::temp_directory_path() / ("wdmr-platform-" + std::to_string(counter_++))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  fs::path file(const std::string& name, const std::string& content) const {
    fs::path path = path_ / name;
    // The temporary stream is closed at the end of this statement, so the content is written out
    // before the path is returned. Binary mode keeps "\n" from becoming "\r\n" on Windows.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

// Looks the code up a second time through os_error, so an error's text must be the one its code
// alone gives, without the line end some systems append.
void expect_os_text(const platform::OsError& error) {
  SCOPED_TRACE(error.text);
  EXPECT_FALSE(error.text.empty());
  EXPECT_NE(error.text.back(), '\n');
  EXPECT_NE(error.text.back(), '\r');
  EXPECT_EQ(error.describe(), error.text + " (os error " + std::to_string(error.code) + ")");
  EXPECT_EQ(platform::os_error(error.code).text, error.text);
}

TEST(OsError, DescribesTextThenCode) {
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ((platform::OsError{13, "Permission denied"}).describe(), "Permission denied (os error 13)");
}

TEST(ReadFile, ReturnsTheExactBytes) {
  TempFolder folder;
  // The explicit length of 16 is needed because the text holds a zero byte, at which a plain
  // literal would end.
  const std::string binary("line\r\nnul\0byte\xFF\n", 16);
  EXPECT_EQ(platform::read_file(folder.file("binary", binary).native()), binary);
  EXPECT_EQ(platform::read_file(folder.file("empty", "").native()), "");
  // Three MiB plus 7 bytes is no multiple of a usual buffer size, so a read in blocks must also
  // handle a partial last one.
  const std::string large(3 * 1024 * 1024 + 7, 'x');
  EXPECT_EQ(platform::read_file(folder.file("large", large).native()), large);
}

TEST(ReadFile, FailsWithTheSystemsError) {
  TempFolder folder;
  auto missing = platform::read_file((folder.path() / "missing").native());
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().code, 0);
  expect_os_text(missing.error());

  // A folder exists but has no bytes to read, so its error must differ from that of a missing
  // file.
  auto directory = platform::read_file(folder.path().native());
  ASSERT_FALSE(directory);
  EXPECT_NE(directory.error().code, 0);
  EXPECT_NE(directory.error().code, missing.error().code);
  expect_os_text(directory.error());
}

TEST(IsRegularFile, FollowsLinksAndRejectsTheRest) {
  TempFolder folder;
  fs::path file = folder.file("cookie", "token");
  EXPECT_TRUE(platform::is_regular_file(file.native()));
  EXPECT_FALSE(platform::is_regular_file(folder.path().native()));
  EXPECT_FALSE(platform::is_regular_file((folder.path() / "missing").native()));

  std::error_code link_error;
  fs::create_symlink(file, folder.path() / "link", link_error);
  // Creating links can need a privilege, so a refusal skips only the link checks; those above have
  // already run.
  if (link_error) GTEST_SKIP() << "no symbolic links here: " << link_error.message();
  EXPECT_TRUE(platform::is_regular_file((folder.path() / "link").native()));
  fs::create_directory_symlink(folder.path(), folder.path() / "folder-link", link_error);
  if (!link_error) {
    EXPECT_FALSE(platform::is_regular_file((folder.path() / "folder-link").native()));
  }
}

TEST(GetEnv, TellsUnsetFromEmpty) {
  const std::string name = "WDMR_PLATFORM_TEST_VARIABLE";
  // Removed first, so that a value inherited from the calling environment cannot decide the
  // result.
  test_support::set_own_env(name, std::nullopt);
  EXPECT_EQ(platform::get_env(name), std::nullopt);
  test_support::set_own_env(name, "");
  EXPECT_EQ(platform::get_env(name), platform::NativeString());
  // A thousand characters make a value that outgrows a small fixed buffer.
  const std::string long_value(1000, 'v');
  test_support::set_own_env(name, "C:\\Users\\\xC3\xA9" + long_value);
  EXPECT_EQ(platform::get_env(name), platform::from_utf8("C:\\Users\\\xC3\xA9" + long_value));
  test_support::set_own_env(name, std::nullopt);
}

TEST(Unicode, ConvertsBothWaysAndFlagsWhatIsNotUnicode) {
  // Holds sequences of two, three and four bytes; the last one becomes a surrogate pair where
  // native characters are 16 bits wide.
  const std::string text = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
  EXPECT_EQ(platform::to_utf8(platform::from_utf8(text)), text);
  EXPECT_EQ(platform::display_form(platform::from_utf8(text)), text);
  EXPECT_EQ(platform::to_utf8(platform::NativeString()), "");

  // A lone surrogate in UTF-16, a stray byte in UTF-8: whichever this platform can hold.
  constexpr bool wide = sizeof(platform::NativeChar) > 1;
  platform::NativeString broken{platform::NativeChar('a'), static_cast<platform::NativeChar>(wide ? 0xD800 : 0xFF),
                                platform::NativeChar('z')};
  // The strict conversion refuses the whole string, while the display form keeps "a" and "z" and
  // puts U+FFFD between them.
  EXPECT_EQ(platform::to_utf8(broken), std::nullopt);
  EXPECT_EQ(platform::display_form(broken), "a\xEF\xBF\xBDz");
}

TEST(Backtrace, ListsFrames) {
  std::string trace = platform::capture_backtrace();
  EXPECT_TRUE(trace.starts_with("   0: ")) << trace;
  // A second numbered line proves that the trace goes beyond a single frame.
  EXPECT_NE(trace.find("\n   1: "), std::string::npos) << trace;
}

}  // namespace
