/*
 * Gives each test built on the fixture a directory of its own under the system's temporary
 * directory, emptied before the test and deleted after it. Tests get their paths in it from
 * file().
 */
#ifndef UMBOLIB_TESTS_TESTUTIL_H
#define UMBOLIB_TESTS_TESTUTIL_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A fresh folder per test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test programs running side by side apart.
        dir_ = std::filesystem::temp_directory_path() / ("umbolib_" + std::string(info->test_suite_name()) + "_" +
                                                         info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

#endif
