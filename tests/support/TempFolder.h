/*
 * Gives each test its own empty folder under the system temp folder and removes it with everything
 * inside afterwards.
 */
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// A fresh folder for one test, removed afterwards.
class TTempFolderTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs and tests apart; a leftover of the same
        // name is cleared.
        FFolder = std::filesystem::temp_directory_path() /
                  ("lumivex-test-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(FFolder);
        std::filesystem::create_directories(FFolder);
    }
    void TearDown() override {
        std::error_code ignored;
        // Owner rights are restored first, so a test that made the folder read-only can still have
        // it removed.
        std::filesystem::permissions(FFolder, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(FFolder, ignored);
    }

    std::filesystem::path FFolder;
};
