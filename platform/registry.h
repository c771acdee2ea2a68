#pragma once
// The station's registry: program-wide settings stored as named values under keys.
//
// A root is a folder (RegistryRootFolder), a key is a chain of sub-folders below it and a value
// is a file in the key's folder named after the value. A value file holds the magic "VREG", one
// type byte and then the value's bytes. Writes go through a temporary file beside the value,
// fsync and rename, so a crash leaves either the old value or the new one, never half of it.
//
// Key paths are written the way the station always wrote them ("\Software\Quillon\MiravellPro");
// "/" works as well. A key path or value name that could leave its root ("..", ".", empty
// components, NUL) is refused.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::platform {

enum class RegistryRoot { User, Machine };

// User: $VARDOLIN_REGISTRY_USER, else $XDG_CONFIG_HOME/vardolin/registry, else
// ~/.config/vardolin/registry. Machine: $VARDOLIN_REGISTRY_MACHINE, else /etc/vardolin/registry.
// Nothing is created here.
std::filesystem::path RegistryRootFolder(RegistryRoot root);

// The sub-folder names of a key path, or nullopt when the path is not acceptable. One leading
// separator is allowed; "" and "\" name the root itself.
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view key_path);

// A value name is one file name: not empty, at most 255 bytes, no "/" or NUL, and not
// starting with "." (names starting with a dot are the store's own temporary files).
bool IsValidValueName(std::string_view name);

// The type byte of a value file; the numbers are those of the classic registry types.
enum class RegistryValueType : std::uint8_t { String = 1, Binary = 3 };

// Outcome of reading a value into a caller's buffer.
enum class RegistryRead {
    Ok,       // the value's bytes overwrote the start of the buffer
    Missing,  // no such value; the buffer is untouched
    Failed,   // too long, not binary, damaged or unreadable; the buffer is untouched
};

// Largest value the store keeps; anything bigger is refused on write and ignored on read.
inline constexpr std::size_t kMaxRegistryValueSize = 1u << 20;

// Text of the error raised when a key cannot be opened or created.
inline constexpr const char* kRegistryOpenFailed = "Rekisteriavaimen avaus epäonnistui";

// One open key. Holding it keeps no descriptor open; each call works on the folder directly.
class RegistryKey {
  public:
    // Opens the key under root; with create, missing folders are created. Raises
    // VdlError(kRegistryOpenFailed) when the path is refused, missing (without create) or
    // cannot be created.
    RegistryKey(RegistryRoot root, std::string_view key_path, bool create);

    const std::filesystem::path& Folder() const { return folder_; }

    // The bytes of a binary value of at most max_size bytes; nullopt when missing, not binary,
    // longer than max_size or damaged.
    std::optional<std::vector<std::uint8_t>> ReadBinary(
        std::string_view name, std::size_t max_size = kMaxRegistryValueSize) const;

    // Exact-size read over defaults: a binary value of at most dest.size() bytes overwrites
    // the start of dest and leaves the rest as it was. A longer or non-binary value is a failed
    // read and dest keeps every byte. Never throws.
    RegistryRead ReadBinaryInto(std::string_view name, std::span<std::uint8_t> dest) const;

    // Replaces the value atomically. Raises VdlError on failure; the old value then stays.
    void WriteBinary(std::string_view name, std::span<const std::uint8_t> data);

    // Strings are kept as UTF-8. nullopt when missing, not a string or damaged.
    std::optional<std::string> ReadString(std::string_view name) const;
    void WriteString(std::string_view name, std::string_view value);

    std::optional<RegistryValueType> ValueType(std::string_view name) const;
    bool ValueExists(std::string_view name) const;
    // True when the value existed and was removed.
    bool DeleteValue(std::string_view name);

    // Sorted by their bytes.
    std::vector<std::string> ValueNames() const;
    std::vector<std::string> SubKeyNames() const;

  private:
    std::filesystem::path folder_;
    unsigned mode_;  // permission bits of value files: private for the user's root
};

bool KeyExists(RegistryRoot root, std::string_view key_path);

// Removes the key with its values and sub-keys. False when it did not exist; raises VdlError
// when the path is refused, names the root itself, or the removal fails.
bool DeleteKey(RegistryRoot root, std::string_view key_path);

}  // namespace vdl::platform
