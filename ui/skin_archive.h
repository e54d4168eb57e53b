#pragma once
// Read access to the password-protected skin archive held in memory.
// Qt-free: libzip only.
#include <cstddef>
#include <string>
#include <vector>

typedef struct zip zip_t;

namespace kx {

class SkinArchive {
public:
    SkinArchive() = default;
    ~SkinArchive();
    SkinArchive(const SkinArchive &) = delete;
    SkinArchive &operator=(const SkinArchive &) = delete;

    // Keeps its own copy of the bytes. False (with libzip's text in *error)
    // when they are no zip archive. The password is checked on each read.
    [[nodiscard]] bool Open(const void *data, size_t size, const std::string &password,
                            std::string *error);
    void Close();
    bool IsOpen() const { return za_ != nullptr; }

    bool Contains(const std::string &name) const;

    // Reads one whole entry. A wrong password, a corrupted entry or a
    // missing name gives false, an empty `out` and the reason in *error.
    [[nodiscard]] bool Read(const std::string &name, std::vector<char> &out,
                            std::string *error) const;

private:
    std::vector<char> bytes_;
    zip_t *za_ = nullptr;
    std::string password_;
};

} // namespace kx
