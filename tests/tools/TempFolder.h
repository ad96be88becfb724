// A fresh folder per test under the test temporary directory, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#if defined(_WIN32)
#include <process.h>
#define VORBIX_PROCESS_ID _getpid
#else
#include <unistd.h>
#define VORBIX_PROCESS_ID getpid
#endif

// The process id keeps the folders of test runs that share the temporary directory (several build trees
// tested at once) apart.
class CTempFolder {
public:
    CTempFolder() {
        static std::atomic<int> counter{0};
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::path(testing::TempDir()) /
               ("vorbix-tools-" + std::string(test ? test->name() : "x") + "-" + std::to_string(VORBIX_PROCESS_ID()) +
                "-" + std::to_string(counter++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~CTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    std::string File(const std::string& name) const { return (path / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(File(name), std::ios::binary) << bytes;
        return File(name);
    }
    int EntryCount() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            (void)entry;
            ++count;
        }
        return count;
    }

    std::filesystem::path path;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
