// ledctl decode on a capture of more than 100 MB, against tshark -q -z
// io,stat,0 on the same file, the anchor of reading the capture at all.
//
//   bench_decode LEDCTL [--megabytes N] [--rounds N] [--big-megabytes N] [--tshark PATH] [--keep PATH]
//   bench_decode --write PATH [--megabytes N]
//
// The capture is written here, in pcap with Ethernet links, into a folder
// under /tmp (or at PATH, left there with --keep): connection after
// connection from a client 127.0.N.M to a screen 127.0.200.M on port 10000,
// each opened with its handshake, carrying one V6 frame (one to three
// sections of Latin and GB2312 text, 10 to 120 bytes each, in one or two
// segments), the screen's 18-byte answer, and closed with a FIN each way; N
// megabytes (110 by default). Then, in each round (5 by default): ledctl
// decode FILE, and tshark -q -z io,stat,0 -r FILE, one after the other; each
// one's wall time and peak resident memory (ru_maxrss of the child) are
// taken, and decode's time is set against the tshark of the same round.
// Output goes to /dev/null. With --big-megabytes (0, none, by default) a
// capture of that size is written afterwards and decode alone runs on it
// once, for its peak memory. Prints one JSON object (the medians, and each
// round's figures in the arrays "round*"), and on standard error
// the figures beside their goals (decode no slower than tshark, by the median
// of the rounds; decode's peak at most 64 MiB on the big capture).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "harness_io.h"
#include "wire_bytes.h"

namespace {

// Appends a pcap record holding an Ethernet frame with an IPv4 TCP segment.
class PcapWriter {
public:
    explicit PcapWriter(FILE* f) : m_f(f) {
        Bytes h;
        Put32(h, 0xA1B2C3D4);
        Put16(h, 2);
        Put16(h, 4);
        Put32(h, 0);
        Put32(h, 0);
        Put32(h, 65535);
        Put32(h, 1);  // Ethernet
        Write(h);
    }

    void Packet(uint32_t src, uint32_t dst, uint16_t sport, uint16_t dport, uint32_t seq, uint32_t ack, uint8_t flags,
                const uint8_t* data, size_t n) {
        m_packet.assign(14 + 40, 0);
        uint8_t* p = m_packet.data();
        p[0] = 0x02;  // locally administered addresses
        p[6] = 0x02;
        p[11] = 0x01;
        p[12] = 0x08;  // IPv4
        uint8_t* ip = p + 14;
        const size_t total = 40 + n;
        ip[0] = 0x45;
        ip[2] = static_cast<uint8_t>(total >> 8);
        ip[3] = static_cast<uint8_t>(total);
        ip[8] = 64;
        ip[9] = 6;
        for (int i = 0; i < 4; ++i) {
            ip[12 + i] = static_cast<uint8_t>(src >> (24 - 8 * i));
            ip[16 + i] = static_cast<uint8_t>(dst >> (24 - 8 * i));
            ip[24 + i] = static_cast<uint8_t>(seq >> (24 - 8 * i));
            ip[28 + i] = static_cast<uint8_t>(ack >> (24 - 8 * i));
        }
        ip[20] = static_cast<uint8_t>(sport >> 8);
        ip[21] = static_cast<uint8_t>(sport);
        ip[22] = static_cast<uint8_t>(dport >> 8);
        ip[23] = static_cast<uint8_t>(dport);
        ip[32] = 0x50;
        ip[33] = flags;
        ip[34] = 0xFF;  // window
        ip[35] = 0xFF;
        m_packet.insert(m_packet.end(), data, data + n);
        Bytes rec;
        m_micros += 37;
        Put32(rec, static_cast<uint32_t>(1798000000 + m_micros / 1000000));
        Put32(rec, static_cast<uint32_t>(m_micros % 1000000));
        Put32(rec, static_cast<uint32_t>(m_packet.size()));
        Put32(rec, static_cast<uint32_t>(m_packet.size()));
        Write(rec);
        Write(m_packet);
    }

    size_t Written() const { return m_written; }

private:
    void Write(const Bytes& b) {
        fwrite(b.data(), 1, b.size(), m_f);
        m_written += b.size();
    }

    FILE* m_f;
    Bytes m_packet;
    uint64_t m_micros = 0;
    size_t m_written = 0;
};

// The text of connection k's frame: Latin and GB2312 text of a length of its own.
std::vector<Section> SectionsOf(size_t k) {
    static const char* const kLatin = "Gate 12 boarding now; platform change ";
    static const char* const kHanzi = "\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7\xB3\xB5\xD5\xBE";  // GB2312
    std::vector<Section> out;
    const size_t sections = 1 + k % 3;
    for (size_t s = 0; s < sections; ++s) {
        Section sec;
        const size_t length = 10 + (k * 131 + s * 57) % 110;
        while (sec.text.size() < length) sec.text += (k + s) % 2 == 0 ? kLatin : kHanzi;
        sec.text.resize(length & ~static_cast<size_t>(1));
        if (k % 7 == 3) sec.text.replace(2, 2, "\xF8\xA1");  // a character no font draws
        sec.yBegin = static_cast<uint16_t>(16 * s);
        sec.yEnd = static_cast<uint16_t>(16 * s + 15);
        sec.xEnd = 191;
        sec.showCode = static_cast<uint8_t>(1 + k % 4);
        if (s == 2) sec.fontSize = 12;  // drawn from the outline font
        out.push_back(sec);
    }
    return out;
}

// Writes a capture of about megabytes MB at path; false when it cannot.
bool WriteCapture(const std::string& path, size_t megabytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    static char buffer[1 << 20];
    setvbuf(f, buffer, _IOFBF, sizeof buffer);
    PcapWriter w(f);
    const Bytes answer = {0x55, 0xAA, 0x00, 0x00, 0x00, 0x01, 0x00, 0xDA, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x0A};
    const size_t target = megabytes * 1000000;
    for (size_t k = 0; w.Written() < target; ++k) {
        const uint32_t client = 0x7F000000 | static_cast<uint32_t>((k / 250) % 200) << 8 | (1 + k % 250);
        const uint32_t screen = 0x7F00C800 | static_cast<uint32_t>(1 + k % 50);
        const uint16_t cport = static_cast<uint16_t>(20000 + k % 40000);
        const Bytes frame = V6Frame(SectionsOf(k), 192, 48);
        const uint32_t c0 = 1000 + static_cast<uint32_t>(k), s0 = 900000 + static_cast<uint32_t>(k);
        w.Packet(client, screen, cport, 10000, c0, 0, 0x02, nullptr, 0);
        w.Packet(screen, client, 10000, cport, s0, c0 + 1, 0x12, nullptr, 0);
        w.Packet(client, screen, cport, 10000, c0 + 1, s0 + 1, 0x10, nullptr, 0);
        const size_t first = k % 5 == 0 ? frame.size() / 2 : frame.size();  // some frames in two segments
        w.Packet(client, screen, cport, 10000, c0 + 1, s0 + 1, 0x18, frame.data(), first);
        if (first < frame.size()) {
            w.Packet(client, screen, cport, 10000, c0 + 1 + static_cast<uint32_t>(first), s0 + 1, 0x18,
                     frame.data() + first, frame.size() - first);
        }
        const uint32_t cEnd = c0 + 1 + static_cast<uint32_t>(frame.size());
        w.Packet(screen, client, 10000, cport, s0 + 1, cEnd, 0x18, answer.data(), answer.size());
        w.Packet(client, screen, cport, 10000, cEnd, s0 + 19, 0x11, nullptr, 0);
        w.Packet(screen, client, 10000, cport, s0 + 19, cEnd + 1, 0x11, nullptr, 0);
        w.Packet(client, screen, cport, 10000, cEnd + 1, s0 + 20, 0x10, nullptr, 0);
    }
    return fclose(f) == 0;
}

struct Run {
    double seconds = 0;
    double peakMiB = 0;
    int status = -1;
};

// Runs argv with its output to /dev/null; its wall time and peak memory.
Run Measure(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Run r;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    struct rusage use;
    if (pid < 0 || wait4(pid, &status, 0, &use) != pid) return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakMiB = static_cast<double>(use.ru_maxrss) / 1024.0;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

long FileSize(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return -1;
    fseek(f, 0, SEEK_END);
    const long n = ftell(f);
    fclose(f);
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    std::string ledctl, tshark = "/usr/bin/tshark", keep, writeOnly;
    size_t megabytes = 110, bigMegabytes = 0;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--megabytes" && more) {
            megabytes = strtoul(argv[++i], nullptr, 10);
        } else if (a == "--big-megabytes" && more) {
            bigMegabytes = strtoul(argv[++i], nullptr, 10);
        } else if (a == "--rounds" && more) {
            rounds = atoi(argv[++i]);
        } else if (a == "--tshark" && more) {
            tshark = argv[++i];
        } else if (a == "--keep" && more) {
            keep = argv[++i];
        } else if (a == "--write" && more) {
            writeOnly = argv[++i];
        } else if (ledctl.empty() && a[0] != '-') {
            ledctl = a;
        } else {
            fprintf(stderr, "bench_decode: unexpected %s\n", a.c_str());
            return 2;
        }
    }
    if (!writeOnly.empty()) return WriteCapture(writeOnly, megabytes) ? 0 : 1;
    if (ledctl.empty() || rounds < 1) {
        fprintf(stderr, "usage: bench_decode LEDCTL [--megabytes N] [--rounds N] [--big-megabytes N]\n");
        return 2;
    }
    char folder[] = "/tmp/bench_decode.XXXXXX";
    if (keep.empty() && mkdtemp(folder) == nullptr) return 1;
    const std::string path = keep.empty() ? std::string(folder) + "/screens.pcap" : keep;
    if (!WriteCapture(path, megabytes)) {
        fprintf(stderr, "bench_decode: cannot write %s\n", path.c_str());
        return 1;
    }
    const long size = FileSize(path);
    std::vector<double> decodeS, tsharkS, ratio, decodeMiB, tsharkMiB;
    bool failed = false;
    for (int r = 0; r < rounds; ++r) {
        const Run d = Measure({ledctl, "decode", path});
        const Run t = Measure({tshark, "-q", "-z", "io,stat,0", "-r", path});
        if (d.status != 0 || t.status != 0) failed = true;
        decodeS.push_back(d.seconds);
        tsharkS.push_back(t.seconds);
        ratio.push_back(t.seconds > 0 ? d.seconds / t.seconds : 0);
        decodeMiB.push_back(d.peakMiB);
        tsharkMiB.push_back(t.peakMiB);
        fprintf(stderr, "  round %d: decode %.2f s %.1f MiB, tshark %.2f s %.1f MiB\n", r + 1, d.seconds, d.peakMiB,
                t.seconds, t.peakMiB);
    }
    if (keep.empty()) unlink(path.c_str());

    Run big;
    long bigSize = 0;
    if (bigMegabytes > 0) {
        const std::string bigPath = keep.empty() ? std::string(folder) + "/big.pcap" : keep + ".big";
        if (WriteCapture(bigPath, bigMegabytes)) {
            bigSize = FileSize(bigPath);
            big = Measure({ledctl, "decode", bigPath});
            if (big.status != 0) failed = true;
        } else {
            fprintf(stderr, "bench_decode: cannot write %s\n", bigPath.c_str());
            failed = true;
        }
        unlink(bigPath.c_str());
    }
    if (keep.empty()) rmdir(folder);

    const double medRatio = Median(ratio);
    printf(
        "{\"captureBytes\": %ld, \"rounds\": %d, \"decodeSeconds\": %.3f, \"tsharkSeconds\": %.3f, "
        "\"ratio\": %.3f, \"decodePeakMiB\": %.1f, \"tsharkPeakMiB\": %.1f, \"bigCaptureBytes\": %ld, "
        "\"bigDecodeSeconds\": %.3f, \"bigDecodePeakMiB\": %.1f, \"failed\": %s, \"roundRatios\": %s, "
        "\"roundDecodeSeconds\": %s, \"roundTsharkSeconds\": %s, \"roundDecodePeakMiB\": %s, "
        "\"roundTsharkPeakMiB\": %s}\n",
        size, rounds, Median(decodeS), Median(tsharkS), medRatio, Median(decodeMiB), Median(tsharkMiB), bigSize,
        big.seconds, big.peakMiB, failed ? "true" : "false", bench::JsonNumbers(ratio, "%.3f").c_str(),
        bench::JsonNumbers(decodeS, "%.3f").c_str(), bench::JsonNumbers(tsharkS, "%.3f").c_str(),
        bench::JsonNumbers(decodeMiB, "%.1f").c_str(), bench::JsonNumbers(tsharkMiB, "%.1f").c_str());
    fprintf(stderr, "ledctl decode on a capture of %.1f MB (median of %d rounds, interleaved with tshark):\n",
            static_cast<double>(size) / 1e6, rounds);
    fprintf(stderr, "  decode %.2f s, peak %.1f MiB; tshark -q -z io,stat,0 %.2f s, peak %.1f MiB\n", Median(decodeS),
            Median(decodeMiB), Median(tsharkS), Median(tsharkMiB));
    fprintf(stderr, "  decode / tshark %.2fx (goal at most 1.00x): %s\n", medRatio, medRatio <= 1.0 ? "met" : "missed");
    if (bigMegabytes > 0) {
        fprintf(stderr, "  decode on %.1f MB: %.2f s, peak %.1f MiB (goal at most 64 MiB): %s\n",
                static_cast<double>(bigSize) / 1e6, big.seconds, big.peakMiB,
                big.status == 0 && big.peakMiB <= 64 ? "met" : "missed");
    } else {
        fprintf(stderr, "  decode on 1 GB: not run (--big-megabytes 1100 runs it)\n");
    }
    if (failed) fprintf(stderr, "  a run failed (exit status not 0)\n");
    return failed ? 1 : 0;
}
