#pragma once
// A fresh folder under the system's temporary directory, removed with everything in it at scope end.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace engine::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nomfare-storage-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            _path = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        if (!_path.empty())
            std::filesystem::remove_all(_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace engine::testing
