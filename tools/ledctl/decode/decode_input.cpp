#include "decode_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "compressed_file.h"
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

// Text a person could have written: printable ASCII and line breaks.
bool IsPlainText(std::string_view text) {
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c < 0x20 || c > 0x7E) && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

// "FILE:LINE:COLUMN: is no hexadecimal text: line LINE, column COLUMN: WHY"
std::string HexRefusal(const std::string& path, const HexTextError& e) {
    const std::string line = std::to_string(e.line), column = std::to_string(e.column);
    return path + ":" + line + ":" + column + ": is no hexadecimal text: line " + line + ", column " + column + ": " +
           e.what;
}

// The input read whole: a capture, hexadecimal text or raw bytes. Left to
// tell the form itself, text that reads as hexadecimal up to a fault (a dump
// with a gap, a log line whose dump is cut) is refused at the fault, not
// taken for raw bytes.
bool TakeBytes(const std::string& path, const DecodeReading& how, DecodeInput& input, std::string& error) {
    if (TakenAsCapture(how.form, input.bytes)) return ReadCaptureBytes(path, how.port, input, error);
    input.form = InputForm::Raw;
    if (how.form == InputForm::Raw) return true;
    const std::string_view text(reinterpret_cast<const char*>(input.bytes.data()), input.bytes.size());
    std::vector<uint8_t> bytes;
    HexTextError fault;
    const size_t limit = how.maxSize == 0 ? kHexTextLimit : how.maxSize;
    if (ReadHexText(text, bytes, fault, limit)) {
        if (bytes.empty() && how.form == InputForm::Auto) return true;
        input.form = InputForm::Hex;
        input.bytes.swap(bytes);
        return true;
    }
    if (how.form == InputForm::Hex || (IsPlainText(text) && (fault.line != 1 || fault.column != 1))) {
        error = HexRefusal(path, fault);
        return false;
    }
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
    // Counted here, and its connections told one by one as they are read again.
    input.form = InputForm::Capture;
    if (!CountCapture(std::make_shared<const CaptureFile>(fd), how.port, input.capture, error)) {
        error = path + " is no capture libpcap reads: " + error;
    }
    return true;
}

// A file compressed with gzip, taken uncompressed: a capture streamed to
// libpcap as it is uncompressed, anything else read whole up to maxSize
// bytes uncompressed.
bool ReadGzipInput(const std::string& path, const DecodeReading& how, DecodeInput& input, std::string& error) {
    struct stat st;
    const int fd = OpenRegularFile(path, st, error);
    FILE* stream = fd < 0 ? nullptr : OpenGzipStream(fd, error);
    if (stream == nullptr) {
        error = CannotRead(path, error);
        return false;
    }
    std::vector<uint8_t> head(4);
    head.resize(fread(head.data(), 1, head.size(), stream));
    const std::string label = DocumentLabel(path);
    if (!head.empty() && TakenAsCapture(how.form, head) && fseek(stream, 0, SEEK_SET) == 0) {
        input.form = InputForm::Capture;
        const bool captured = ReadCapture(stream, how.port, input.capture, error);
        if (!captured) error = label + " is no capture libpcap reads: " + error;
        return captured;
    }
    std::string text(head.begin(), head.end());
    const bool whole = !ferror(stream) && ReadStreamWhole(stream, how.maxSize, text, error);
    if (ferror(stream) && error.empty()) error = "its gzip data is damaged";
    fclose(stream);
    if (!whole) {
        error = CannotRead(path, error);
        return false;
    }
    input.bytes.assign(text.begin(), text.end());
    return TakeBytes(label, how, input, error);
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
    if (path != kStandardInput && IsGzipName(path)) return ReadGzipInput(path, how, input, error);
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
    return TakeBytes(label, how, input, error);
}

}  // namespace ledctl
