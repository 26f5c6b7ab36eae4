#include "decode_input.h"

#include <unistd.h>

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

// The form given, or for Auto the form the first bytes show.
bool TakenAsCapture(InputForm form, const std::vector<uint8_t>& head) {
    return (form == InputForm::Auto && IsCapture(head)) || form == InputForm::Capture;
}

// A capture read whole, handed to libpcap from memory.
bool ReadCaptureBytes(const std::string& path, uint16_t port, DecodeInput& input, std::string& error) {
    input.form = InputForm::Capture;
    FILE* memory = input.bytes.empty() ? nullptr : fmemopen(input.bytes.data(), input.bytes.size(), "rb");
    if (memory == nullptr) {
        error = path + " is no capture libpcap reads: it is empty";
        return false;
    }
    const bool captured = ReadCapture(memory, port, input.capture, error);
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
bool TakeBytes(const std::string& path, InputForm form, uint16_t port, DecodeInput& input, std::string& error) {
    if (TakenAsCapture(form, input.bytes)) return ReadCaptureBytes(path, port, input, error);
    const std::string_view text(reinterpret_cast<const char*>(input.bytes.data()), input.bytes.size());
    if (form == InputForm::Hex || (form == InputForm::Auto && IsHexText(text))) {
        return ReadHexInput(path, text, input, error);
    }
    input.form = InputForm::Raw;
    return true;
}

// A capture file handed to libpcap as it stands, read as a stream whatever
// its size; false with no error when the file is no capture to read so.
bool StreamCapture(const std::string& path, const DecodeReading& how, DecodeInput& input, std::string& error) {
    struct stat st;
    const int fd = OpenRegularFile(path, st, error);
    if (fd < 0) return false;
    std::vector<uint8_t> head(4);
    const ssize_t got = pread(fd, head.data(), head.size(), 0);
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    if (!TakenAsCapture(how.form, head) || head.empty()) {
        close(fd);
        return false;
    }
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        error = strerror(errno);
        close(fd);
        return false;
    }
    input.form = InputForm::Capture;
    if (!ReadCapture(file, how.port, input.capture, error)) error = path + " is no capture libpcap reads: " + error;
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

bool ReadDecodeInput(const std::string& path, const DecodeReading& how, DecodeInput& input, std::string& error) {
    input = DecodeInput();
    input.name = path;
    input.port = how.port;
    // A capture file is read as a stream, whatever its size; anything else,
    // and standard input, is a regular file of at most maxSize bytes read
    // whole: a device, a FIFO or a folder is refused by its kind before it is
    // read.
    if (path != kStandardInput) {
        error.clear();
        if (StreamCapture(path, how, input, error)) return error.empty();
        if (!error.empty()) {
            error = CannotRead(path, error);
            return false;
        }
    }
    Document doc;
    if (!ReadDocumentFile(path, how.maxSize, doc, error)) {
        error = CannotRead(path, error);
        return false;
    }
    input.bytes.assign(doc.text.begin(), doc.text.end());
    doc.text = std::string();
    const std::string label = DocumentLabel(path);
    return TakeBytes(label, how.form, how.port, input, error);
}

}  // namespace ledctl
