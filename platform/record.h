#pragma once
// Fixed-size records: the byte image the station stores, with typed accessors at offsets.
//
// A record derives from Record<N> and names its fields with small accessor pairs, e.g.
//   struct tconfig : vdl::platform::Record<608> {
//       int32_t ProxyPort() const { return I32(268); }
//       void SetProxyPort(int32_t v) { SetI32(268, v); }
//   };
// Bytes no accessor names are kept as read and written back unchanged.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/cp1252.h"

namespace vdl::platform {

template <std::size_t N>
class Record {
  public:
    static constexpr std::size_t kSize = N;

    std::array<std::uint8_t, N> bytes{};

    std::span<std::uint8_t, N> Bytes() { return bytes; }
    std::span<const std::uint8_t, N> Bytes() const { return bytes; }

    // Overwrites the first min(N, data.size()) bytes; the rest keep what they held.
    // This is the station's "read over defaults" rule for a shorter stored value.
    void Overlay(std::span<const std::uint8_t> data) {
        if (data.empty()) return;  // memcpy from a null span is undefined even for 0 bytes
        std::memcpy(bytes.data(), data.data(), data.size() < N ? data.size() : N);
    }
    void Clear() { bytes.fill(0); }

    friend bool operator==(const Record& a, const Record& b) { return a.bytes == b.bytes; }

  protected:
    template <typename T>
    T Get(std::size_t off) const {
        static_assert(std::is_trivially_copyable_v<T>);
        T v;
        std::memcpy(&v, bytes.data() + Checked(off, sizeof(T)), sizeof(T));
        return v;  // the station runs on little-endian machines only (static_assert below)
    }
    template <typename T>
    void Put(std::size_t off, T v) {
        std::memcpy(bytes.data() + Checked(off, sizeof(T)), &v, sizeof(T));
    }

    std::uint8_t U8(std::size_t off) const { return Get<std::uint8_t>(off); }
    void SetU8(std::size_t off, std::uint8_t v) { Put(off, v); }
    bool Flag(std::size_t off) const { return U8(off) != 0; }
    void SetFlag(std::size_t off, bool v) { SetU8(off, v ? 1 : 0); }
    std::int16_t I16(std::size_t off) const { return Get<std::int16_t>(off); }
    void SetI16(std::size_t off, std::int16_t v) { Put(off, v); }
    std::uint16_t U16(std::size_t off) const { return Get<std::uint16_t>(off); }
    void SetU16(std::size_t off, std::uint16_t v) { Put(off, v); }
    std::int32_t I32(std::size_t off) const { return Get<std::int32_t>(off); }
    void SetI32(std::size_t off, std::int32_t v) { Put(off, v); }
    std::uint32_t U32(std::size_t off) const { return Get<std::uint32_t>(off); }
    void SetU32(std::size_t off, std::uint32_t v) { Put(off, v); }
    std::int64_t I64(std::size_t off) const { return Get<std::int64_t>(off); }
    void SetI64(std::size_t off, std::int64_t v) { Put(off, v); }
    // Date-time: days since 1899-12-30, the fraction being the time of day (local time).
    double F64(std::size_t off) const { return Get<double>(off); }
    void SetF64(std::size_t off, double v) { Put(off, v); }

    // text[cap]: a length byte at off, then room for cap characters (Windows-1252).
    // A stored length above cap is clamped, so a damaged record never reads past its field.
    std::string RawText(std::size_t off, std::size_t cap) const {
        Checked(off, cap + 1);
        std::size_t len = bytes[off];
        if (len > cap) len = cap;
        return std::string(reinterpret_cast<const char*>(bytes.data() + off + 1), len);
    }
    void SetRawText(std::size_t off, std::size_t cap, std::string_view raw) {
        Checked(off, cap + 1);
        const std::size_t len = raw.size() < cap ? raw.size() : cap;
        bytes[off] = static_cast<std::uint8_t>(len);
        std::memcpy(bytes.data() + off + 1, raw.data(), len);
    }
    std::string Text(std::size_t off, std::size_t cap) const {
        return Cp1252ToUtf8(RawText(off, cap));
    }
    // Cut to cap characters. Only the length byte and the characters written change; the
    // rest of the field keeps its old bytes, as the station's own records do.
    void SetText(std::size_t off, std::size_t cap, std::string_view utf8) {
        SetRawText(off, cap, Utf8ToCp1252(utf8));
    }

  private:
    static constexpr std::size_t Checked(std::size_t off, std::size_t len) {
        // Offsets are constants of the record layouts; a wrong one is a programming error.
        if (off + len > N) __builtin_trap();
        return off;
    }
    static_assert(std::endian::native == std::endian::little);
};

}  // namespace vdl::platform
