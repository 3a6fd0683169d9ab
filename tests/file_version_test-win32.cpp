// What Explorer and installers read from wdmr-cli.exe: its version resource, read back through
// version.dll, and the application manifest embedded beside it.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "support/e2e.h"
#include "wdmr_version.h"

namespace {

// Examines the client's executable as a file, without running it. The fixture loads its version
// block into memory for each test, and the tests ask VerQueryValueW for the fixed numbers and the
// strings in it, to compare them with WDMR_VERSION. The manifest test works without the fixture:
// it maps the executable as data and searches the manifest's text.
std::wstring widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

class FileVersion : public testing::Test {
 protected:
  void SetUp() override {
    const std::wstring path = test_support::cli_path().wstring();
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_NE(size, 0u) << "no version resource, error " << GetLastError();
    block_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block_.data()));
  }

  // A value of the US English, Unicode string table.
  std::wstring text(const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    std::wstring key = L"\\StringFileInfo\\040904B0\\" + name;
    // A missing or empty value becomes a text that matches no expected one. It also keeps length -
    // 1 below from wrapping round at 0.
    if (!VerQueryValueW(block_.data(), key.c_str(), &value, &length) || length == 0) return L"(none)";
    // The length counts the closing null: "wdmr-cli" is reported as 9 and gives 8 characters.
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
  }

  // VerQueryValueW hands out pointers into this buffer, so it must not change while they are in
  // use.
  std::vector<unsigned char> block_;
};

TEST_F(FileVersion, NumbersAreTheProjectVersion) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block_.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  // Each DWORD packs two 16-bit numbers, high half first: 0x00010002 and 0x00030000 give 1.2.3.0.
  auto dotted = [](DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low)) +
           "." + std::to_string(LOWORD(low));
  };
  const std::string expected = std::string(WDMR_VERSION) + ".0";
  EXPECT_EQ(dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS), expected);
  EXPECT_EQ(dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS), expected);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(FileVersion, TextsNameTheProgram) {
  EXPECT_EQ(text(L"ProductName"), L"wdmr-cli");
  EXPECT_EQ(text(L"FileDescription"), L"Wendmoor node RPC client");
  EXPECT_EQ(text(L"OriginalFilename"), L"wdmr-cli.exe");
  EXPECT_EQ(text(L"FileVersion"), widened(WDMR_VERSION));
  EXPECT_EQ(text(L"ProductVersion"), widened(WDMR_VERSION));
  // Searching backwards from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(text(L"LegalCopyright").rfind(L"Copyright (c) ", 0), 0u) << "as LICENSE states it";
}

TEST(Manifest, DeclaresSupportedSystemsAndLongPaths) {
  const std::wstring path = test_support::cli_path().wstring();
  HMODULE image = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr) << "error " << GetLastError();
  HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr) << "no manifest resource";
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(image, found)));
  // The size comes from the resource, as its bytes need not end in a null. The copy must be made
  // before FreeLibrary unmaps them.
  const std::string manifest(bytes, SizeofResource(image, found));
  FreeLibrary(image);
  EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"),
            std::string::npos);
  EXPECT_NE(manifest.find("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"), std::string::npos)
      << "Windows 10";
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
}

}  // namespace
