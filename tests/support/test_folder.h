// A scratch folder of one test in one process. Two runs of the suites on the
// same machine (or two suites run at once) never write the same file, and
// the folder goes with everything in it when the object does, also when an
// assertion ends the test early.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

class TestFolder {
public:
    explicit TestFolder(const char* prefix = "vexo")
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(prefix) + "_" + std::to_string(::getpid());
        if (info) name += std::string("_") + info->test_suite_name() + "_" + info->name();
        // Parameterised names hold '/'.
        for (char& c : name)
            if (c == '/') c = '_';
        m_Path = std::filesystem::temp_directory_path() / name;
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
        std::filesystem::create_directories(m_Path);
    }
    ~TestFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    // The full name of a file in the folder.
    std::string File(const char* name) const { return (m_Path / name).string(); }

private:
    std::filesystem::path m_Path;
};
