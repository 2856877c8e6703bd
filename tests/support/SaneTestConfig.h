#pragma once

#include "scan/GXScanner.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>

// A scanner configuration of the test process's own holding only the library's synthetic test
// backend, whose two devices, test:0 and test:1, answer at once. The library reads
// SANE_CONFIG_DIR when it starts, so this is installed before any test runs; the system
// configuration is never read (and never probes the network). The library stays started for
// the whole run.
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
        if (!fs::exists(system) || !fs::copy_file(system, FFolder / "test.conf",
                                                  fs::copy_options::overwrite_existing, error))
            std::ofstream(FFolder / "test.conf") << "number_of_devices 2\n";
        ::setenv("SANE_CONFIG_DIR", FFolder.c_str(), 1);
        // Held to the end of the process: a backend unloaded at exit would leave the memory it
        // still holds looking leaked to the leak checker, with no module name to suppress.
        static const TGXScanSession* const session = new TGXScanSession;
        ASSERT_TRUE(session->Started());
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
    }

private:
    std::filesystem::path FFolder;
};

// Puts every setting the tests change back to the test device's defaults: the device keeps its
// settings from one opening to the next while the library stays started.
inline testing::AssertionResult ResetTestDevice(TGXScanner& Scanner) {
    // Some settings are only offered in colour, or only at 16 bits.
    const std::pair<const char*, const char*> defaults[] = {
        {"mode", "Color"},
        {"three-pass", "yes"},
        {"three-pass-order", "RGB"},
        {"three-pass", "no"},
        {"depth", "16"},
        {"invert-endianess", "no"},
        {"depth", "8"},
        {"mode", "Gray"},
        {"hand-scanner", "no"},
        {"resolution", "50"},
        {"source", "Flatbed"},
        {"test-picture", "Solid black"},
        {"read-limit", "no"},
        {"read-delay", "no"},
        {"read-return-value", "Default"},
        {"ppl-loss", "0"},
        {"fuzzy-parameters", "no"},
    };
    for (const auto& [name, value] : defaults)
        if (const TGXScanResult result = Scanner.SetOption(name, value); !result)
            return testing::AssertionFailure() << name << " = " << value << ": " << result.Message;
    Scanner.SetPixelLimit(GXMaxScanPixels);
    return testing::AssertionSuccess();
}
