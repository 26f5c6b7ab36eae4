/*
 * Supplies encoding tests with reference conversions, readable byte dumps and memory that exposes
 * overruns. Text travels as Bytes: Iconv yields an independent result to compare with, and Hex
 * turns either side into text for a message. GuardedBuffer holds an input or output whose end lies
 * against a protected page, and its content can be copied back into Bytes. Both Iconv and
 * GuardedBuffer report failure through a bool that the caller has to check before using the data.
 */
#ifndef TESTS_ENCODING_HELPERS_H
#define TESTS_ENCODING_HELPERS_H

#include <iconv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace enc_test {

typedef std::vector<unsigned char> Bytes;

inline Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline std::string Hex(const Bytes& b) {
    std::string out;
    // Room for exactly a space, two digits and the terminating zero. The bytes 0A and FF give "0A
    // FF", with no space in front.
    char buf[4];
    for (size_t i = 0; i < b.size(); ++i) {
        std::snprintf(buf, sizeof(buf), i ? " %02X" : "%02X", b[i]);
        out += buf;
    }
    return out;
}

// Converts with glibc iconv; returns false when iconv rejects any of the input.
inline bool Iconv(const char* to, const char* from, const Bytes& in, Bytes* out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    // Four output bytes for each input byte plus 16 spare, so 3 bytes of input get 28 bytes of
    // room.
    out->assign(in.size() * 4 + 16, 0);
    char* src = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
    size_t srcLeft = in.size();
    char* dst = reinterpret_cast<char*>(out->data());
    size_t dstLeft = out->size();
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // Input left over counts as failure too. On this path the output keeps its oversized, partly
    // filled buffer, so callers must not read it after false.
    if (rc == static_cast<size_t>(-1) || srcLeft != 0) {
        return false;
    }
    // iconv has lowered dstLeft by what it wrote: with 28 bytes of room and 22 left, 6 remain.
    out->resize(out->size() - dstLeft);
    return true;
}

// A buffer of exactly n bytes whose end touches an inaccessible page, so any
// access past its last byte faults.
class GuardedBuffer {
public:
    // Rounds n up to whole pages and adds one guard page. With 4096-byte pages, 5000 bytes take
    // two data pages and start at offset 3192, ending at the guard. For n = 0 the data pointer is
    // the guard page itself. Accesses before the start are not sure to fault.
    explicit GuardedBuffer(size_t n) : size_(n) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t dataPages = (n + page - 1) / page;
        mapLen_ = (dataPages + 1) * page;
        void* m = mmap(nullptr, mapLen_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) {
            // With both pointers null, ok() is false and the destructor unmaps nothing.
            map_ = nullptr;
            data_ = nullptr;
            return;
        }
        map_ = static_cast<unsigned char*>(m);
        unsigned char* guard = map_ + dataPages * page;
        mprotect(guard, page, PROT_NONE);
        data_ = guard - n;
    }
    explicit GuardedBuffer(const Bytes& content) : GuardedBuffer(content.size()) {
        if (data_ != nullptr && !content.empty()) {
            std::memcpy(data_, content.data(), content.size());
        }
    }
    ~GuardedBuffer() {
        if (map_ != nullptr) {
            munmap(map_, mapLen_);
        }
    }
    // A copy would unmap the same pages a second time.
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    unsigned char* data() { return data_; }
    bool ok() const { return map_ != nullptr; }
    Bytes bytes() const { return Bytes(data_, data_ + size_); }

private:
    size_t size_;
    size_t mapLen_ = 0;
    unsigned char* map_;
    unsigned char* data_;
};

// Every GB2312 first byte that has a table row, in table order.
inline std::vector<unsigned> Gb2312Leads() {
    std::vector<unsigned> leads;
    // The rows skip 0xAA to 0xAF, so the position in the list is not simply the byte minus 0xA1:
    // 0xB0 follows 0xA9 at index 9, and there are 81 entries in all.
    for (unsigned b = 0xA1; b <= 0xA9; ++b) leads.push_back(b);
    for (unsigned b = 0xB0; b <= 0xF7; ++b) leads.push_back(b);
    return leads;
}

}  // namespace enc_test

#endif
