#pragma once

#include "core/files/file_access.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace quorl::testing {

// A project folder in a temporary folder, with its settings file written
// and read back byte for byte.
class SettingsFileFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::filesystem::path project = std::filesystem::path(dir.path().toStdString());
    std::filesystem::path file = project / ".quorl" / "project.json";

    void write(const std::string &text)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    std::optional<std::string> read() const
    {
        return std::filesystem::exists(file) ? std::optional(readWholeFile(file)) : std::nullopt;
    }
};

} // namespace quorl::testing
