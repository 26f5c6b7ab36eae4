#include "decode_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "document_files.h"
#include "hex_text.h"

namespace ledctl {
namespace {

// The magic numbers of pcap (microseconds and nanoseconds, either byte
// order) and of pcapng's section header block.
bool IsCapture(const std::vector<uint8_t>& head) {
    static const uint8_t kMagic[][4] = {{0xD4, 0xC3, 0xB2, 0xA1},
                                        {0xA1, 0xB2, 0xC3, 0xD4},
                                        {0x4D, 0x3C, 0xB2, 0xA1},
                                        {0xA1, 0xB2, 0x3C, 0x4D},
                                        {0x0A, 0x0D, 0x0D, 0x0A}};
    if (head.size() < 4) return false;
    for (const auto& m : kMagic) {
        if (memcmp(head.data(), m, 4) == 0) return true;
    }
    return false;
}

bool ReadAll(FILE* file, std::vector<uint8_t>& out) {
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, file)) > 0) out.insert(out.end(), buf, buf + n);
    return ferror(file) == 0;
}

std::string Reason() { return strerror(errno); }

// The form given, or for Auto the form the first bytes show.
bool TakenAsCapture(InputForm form, const std::vector<uint8_t>& head) {
    return (form == InputForm::Auto && IsCapture(head)) || form == InputForm::Capture;
}

// The first bytes of a file, to tell a capture by; false (the file closed)
// when it cannot be read.
bool ReadHead(FILE* file, const std::string& path, std::vector<uint8_t>& head, std::string& error) {
    head.assign(4, 0);
    const size_t got = fread(head.data(), 1, head.size(), file);
    head.resize(got);
    if (ferror(file) != 0) {
        error = "cannot read " + path + ": " + Reason();
        fclose(file);
        return false;
    }
    return true;
}

// The rest of the input after the bytes already in out; the file is closed
// unless it is standard input.
bool ReadRest(FILE* file, bool standardInput, const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    const bool read = ReadAll(file, out);
    const std::string reason = read ? std::string() : Reason();
    if (!standardInput) fclose(file);
    if (!read) error = "cannot read " + path + ": " + reason;
    return read;
}

// A capture in a file, handed to libpcap as it is, from its start.
bool ReadCaptureFile(FILE* file, const std::string& path, DecodeInput& input, std::string& error) {
    rewind(file);
    input.form = InputForm::Capture;
    if (!ReadCapture(file, kScreenPort, input.capture, error)) {
        error = path + " is no capture libpcap reads: " + error;
        return false;
    }
    return true;
}

// A capture read whole (from standard input), handed to libpcap from memory.
bool ReadCaptureBytes(const std::string& path, DecodeInput& input, std::string& error) {
    input.form = InputForm::Capture;
    FILE* memory = input.bytes.empty() ? nullptr : fmemopen(input.bytes.data(), input.bytes.size(), "rb");
    if (memory == nullptr) {
        error = path + " is no capture libpcap reads: it is empty";
        return false;
    }
    const bool captured = ReadCapture(memory, kScreenPort, input.capture, error);
    input.bytes.clear();
    if (!captured) error = path + " is no capture libpcap reads: " + error;
    return captured;
}

// Hexadecimal text, replaced by the bytes it gives.
bool ReadHexInput(const std::string& path, std::string_view text, DecodeInput& input, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadHexText(text, bytes, error)) {
        error = path + " is no hexadecimal text: " + error;
        return false;
    }
    input.form = InputForm::Hex;
    input.bytes.swap(bytes);
    return true;
}

// The input read whole: a capture, hexadecimal text or raw bytes.
bool TakeBytes(const std::string& path, InputForm form, DecodeInput& input, std::string& error) {
    if (TakenAsCapture(form, input.bytes)) return ReadCaptureBytes(path, input, error);
    const std::string_view text(reinterpret_cast<const char*>(input.bytes.data()), input.bytes.size());
    if (form == InputForm::Hex || (form == InputForm::Auto && IsHexText(text))) {
        return ReadHexInput(path, text, input, error);
    }
    input.form = InputForm::Raw;
    return true;
}

}  // namespace

const char* InputFormName(InputForm form) {
    switch (form) {
        case InputForm::Raw:
            return "raw";
        case InputForm::Hex:
            return "hex";
        case InputForm::Capture:
            return "pcap";
        default:
            return "auto";
    }
}

bool ReadInputForm(const std::string& text, InputForm& form) {
    for (InputForm f : {InputForm::Auto, InputForm::Raw, InputForm::Hex, InputForm::Capture}) {
        if (text == InputFormName(f)) {
            form = f;
            return true;
        }
    }
    return false;
}

bool ReadDecodeInput(const std::string& path, InputForm form, DecodeInput& input, std::string& error) {
    input = DecodeInput();
    input.name = path;
    const bool standardInput = path == kStandardInput;
    FILE* file = standardInput ? stdin : fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot read " + path + ": " + Reason();
        return false;
    }
    // A capture from a file is handed to libpcap as it is; everything else is read whole.
    if (!standardInput) {
        std::vector<uint8_t> head;
        if (!ReadHead(file, path, head, error)) return false;
        if (TakenAsCapture(form, head)) return ReadCaptureFile(file, path, input, error);
        input.bytes = head;
    }
    if (!ReadRest(file, standardInput, path, input.bytes, error)) return false;
    return TakeBytes(path, form, input, error);
}

}  // namespace ledctl
