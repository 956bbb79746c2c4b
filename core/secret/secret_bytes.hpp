#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quindarex {

// Overwrites memory so the compiler cannot drop the write.
void wipe(void* p, std::size_t n);

// Fixed-size secret bytes, wiped when released.
template <std::size_t N>
class SecretArray {
public:
    SecretArray() { bytes_.fill(0); }
    SecretArray(const SecretArray& o) : bytes_(o.bytes_) {}
    SecretArray& operator=(const SecretArray& o) {
        bytes_ = o.bytes_;
        return *this;
    }
    ~SecretArray() { wipe(bytes_.data(), N); }

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    static constexpr std::size_t size() { return N; }

private:
    std::array<std::uint8_t, N> bytes_;
};

// Variable-size secret bytes (decrypted key material, passphrases), wiped when released.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t n) : bytes_(n, 0) {}
    SecretBytes(const std::uint8_t* p, std::size_t n) : bytes_(p, p + n) {}
    SecretBytes(const SecretBytes& o) : bytes_(o.bytes_) {}
    SecretBytes(SecretBytes&& o) noexcept : bytes_(std::move(o.bytes_)) {}
    SecretBytes& operator=(SecretBytes o) noexcept {
        clear();
        bytes_ = std::move(o.bytes_);
        return *this;
    }
    ~SecretBytes() { clear(); }

    void clear() {
        if (!bytes_.empty()) wipe(bytes_.data(), bytes_.size());
        bytes_.clear();
    }
    void resize(std::size_t n) {
        SecretBytes grown(n);
        for (std::size_t i = 0; i < n && i < bytes_.size(); ++i) grown.bytes_[i] = bytes_[i];
        *this = std::move(grown);
    }
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }

private:
    std::vector<std::uint8_t> bytes_;
};

// A secret text (passphrase, API key in transit), wiped when released.
class SecretString {
public:
    SecretString() = default;
    // Copies, then wipes the given text: a moved short string would leave its bytes in the source's buffer.
    explicit SecretString(std::string s) : s_(s) { wipe_text(s); }
    SecretString(const SecretString& o) : s_(o.s_) {}
    SecretString(SecretString&& o) noexcept : s_(o.s_) { o.clear(); }
    SecretString& operator=(SecretString o) noexcept {
        clear();
        s_ = o.s_;
        o.clear();
        return *this;
    }
    ~SecretString() { clear(); }
    void clear() { wipe_text(s_); }
    std::string_view view() const { return s_; }
    const std::string& str() const { return s_; }
    bool empty() const { return s_.empty(); }

private:
    static void wipe_text(std::string& t) {
        if (!t.empty()) wipe(t.data(), t.size());
        t.clear();
    }
    std::string s_;
};

}  // namespace quindarex
