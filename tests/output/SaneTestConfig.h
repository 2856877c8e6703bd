#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// A scanner configuration of the test process's own holding only the library's synthetic test
// backend, whose two devices, test:0 and test:1, answer at once. The library reads
// SANE_CONFIG_DIR when it starts, so this is installed before any test runs; the system
// configuration is never read (and never probes the network).
class TSaneTestEnvironment : public testing::Environment {
public:
    void SetUp() override {
        namespace fs = std::filesystem;
        FFolder = fs::temp_directory_path() / ("lumivex-sane-" + std::to_string(::getpid()));
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
        std::ofstream(FFolder / "dll.conf") << "test\n";
        const fs::path system = "/etc/sane.d/test.conf";
        std::error_code error;
        if (!fs::exists(system) ||
            !fs::copy_file(system, FFolder / "test.conf", fs::copy_options::overwrite_existing,
                           error))
            std::ofstream(FFolder / "test.conf") << "number_of_devices 2\n";
        ::setenv("SANE_CONFIG_DIR", FFolder.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
    }

private:
    std::filesystem::path FFolder;
};
