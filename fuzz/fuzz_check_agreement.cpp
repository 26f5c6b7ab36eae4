// The same bytes to ledctl check and to a device's SetRemoteConfig, whose
// frame goes to a capture link: check's verdict must be the device's answer,
// and what check says of the frame (lines dropped or cut for want of room,
// texts left out for the text budget or cut at a section's limit) must be
// what the frame carries. Of the line where the text budget runs out check
// says whether the frame sends it without text, drops it or carries none of
// it, and how many lines follow it so; each must be what the frame does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document_check.h"
#include "frame_decoder.h"
#include "fuzz_support.h"

namespace {

// The line a diagnostic's path names ("params.contents[3]..."), or -1.
long LineOf(const ledctl::Diagnostic& d) {
    const std::string prefix = "params.contents[";
    if (d.path.compare(0, prefix.size(), prefix) != 0) return -1;
    return strtol(d.path.c_str() + prefix.size(), nullptr, 10);
}

bool Says(const ledctl::Diagnostic& d, const char* words) { return d.message.find(words) != std::string::npos; }

// The N of "... and the N after it ..." in a diagnostic, or 0.
long AfterIt(const ledctl::Diagnostic& d) {
    const size_t end = d.message.find(" after it");
    const size_t at = end == std::string::npos ? end : d.message.rfind(" and the ", end);
    return at == std::string::npos ? 0 : strtol(d.message.c_str() + at + 9, nullptr, 10);
}

// What check says the frame does with the line where the text budget runs out.
enum class AtBudget { None, WithoutText, Dropped, NotReached };

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ledctl::CheckResult check = ledctl::CheckDocument(text);

    std::vector<char> document(data, data + size);
    document.push_back('\0');
    CTarvelDevice device;
    const DEV_INT rc = device.SetRemoteConfig(nullptr, document.data(), static_cast<DEV_UINT>(size));
    if ((rc == 0) != check.accepted) {
        fuzz::Fail(std::string("check says ") + (check.accepted ? "accepted" : "refused") + ", the plugin answered " +
                       std::to_string(rc),
                   data, size);
    }
    if ((check.Errors() > 0) == check.accepted) fuzz::Fail("check's errors disagree with its verdict", data, size);
    QueuedDocument batch;
    const bool queued = device.PopVector(batch);
    if (queued != check.carriesText) fuzz::Fail("check and the queue disagree on whether anything is sent", data, size);
    if (!queued) return 0;

    fuzz::Link().Clear();
    fuzz::SendQueued(device, batch);
    const std::vector<CaptureLink::Exchanged> sent = fuzz::Link().Sent();
    if (sent.size() != 1) fuzz::Fail("an accepted document was not sent", data, size);
    const screen::DecodeResult decoded = screen::DecodeFrame(sent[0].bytes);
    if (!decoded.ok) fuzz::Fail("the decoder refuses the frame: " + decoded.error, data, size);
    const std::vector<screen::SectionInfo>& sections = decoded.frame.program.sections;
    const long lines = static_cast<long>(batch.lines.size());

    long dropped = -1, cut = -1, budget = -1, budgetAfter = 0;
    AtBudget atBudget = AtBudget::None;
    std::vector<long> atMost;
    for (const ledctl::Diagnostic& d : check.diagnostics) {
        const long line = LineOf(d);
        if (line < 0) continue;
        if (Says(d, "the plugin drops it")) dropped = line;
        if (Says(d, "the frame has room for")) cut = line;
        if (Says(d, "text budget")) {
            budget = line;
            budgetAfter = AfterIt(d);
            atBudget = Says(d, "without text")          ? AtBudget::WithoutText
                       : Says(d, "the plugin drops it") ? AtBudget::Dropped
                       : Says(d, "gets none of")        ? AtBudget::NotReached
                                                        : AtBudget::None;
            if (atBudget == AtBudget::None) fuzz::Fail("check's budget finding says nothing of the line", data, size);
        }
        if (Says(d, "a section carries at most")) atMost.push_back(line);
    }
    const long carried = static_cast<long>(sections.size());
    if (dropped < 0 && cut < 0) {
        if (carried != lines) fuzz::Fail("check says every line reaches the frame; it carries fewer", data, size);
        for (const screen::SectionInfo& s : sections) {
            if (s.cut) fuzz::Fail("check says no section is cut; the frame cuts one", data, size);
        }
    }
    if (dropped >= 0 && cut < 0 && carried != dropped) {
        fuzz::Fail("check says line " + std::to_string(dropped) + " is dropped; the frame carries " +
                       std::to_string(carried) + " sections",
                   data, size);
    }
    if (cut >= 0 && (carried > cut + 1 || (carried == cut + 1 && !sections[cut].cut && carried == lines))) {
        fuzz::Fail("check says line " + std::to_string(cut) + " is cut; the frame carries it whole", data, size);
    }
    for (long i = 0; i < carried; ++i) {
        const screen::SectionInfo& s = sections[static_cast<size_t>(i)];
        if (budget >= 0 && i >= budget && s.textLength != 0) {
            fuzz::Fail("check says line " + std::to_string(i) + " goes without text; its section has some", data, size);
        }
    }
    // The line where the budget runs out, and those check counts after it, as
    // the frame carries them: each present, whole and without text, and the
    // line after the last of them not carried whole; or absent (dropped), or
    // at most a section cut short (none of it reaches the screen).
    if (atBudget == AtBudget::WithoutText) {
        const long last = budget + budgetAfter;
        if (last >= lines) fuzz::Fail("check counts more lines past the budget than there are", data, size);
        for (long i = budget; i <= last; ++i) {
            if (i >= carried) {
                fuzz::Fail("check says line " + std::to_string(i) + " is sent without text; the frame drops it", data,
                           size);
            }
            if (sections[static_cast<size_t>(i)].cut) {
                fuzz::Fail("check says line " + std::to_string(i) + " is sent without text; the frame cuts it", data,
                           size);
            }
        }
        if (last + 1 < carried && !sections[static_cast<size_t>(last + 1)].cut) {
            fuzz::Fail("check says " + std::to_string(budgetAfter) + " lines follow line " + std::to_string(budget) +
                           " without text; the frame carries more of them",
                       data, size);
        }
    }
    if (atBudget == AtBudget::Dropped && carried > budget) {
        fuzz::Fail("check says line " + std::to_string(budget) + " is dropped at the budget; the frame carries it",
                   data, size);
    }
    if (atBudget == AtBudget::NotReached &&
        (carried > budget + 1 || (carried == budget + 1 && !sections[static_cast<size_t>(budget)].cut))) {
        fuzz::Fail("check says none of line " + std::to_string(budget) + " reaches the screen; the frame carries it",
                   data, size);
    }
    if ((atBudget == AtBudget::Dropped || atBudget == AtBudget::NotReached) && budget + budgetAfter != lines - 1) {
        fuzz::Fail("check's count of the lines after the budget's line is not the rest of the document", data, size);
    }
    for (long i : atMost) {
        if (i < carried && !sections[static_cast<size_t>(i)].cut &&
            sections[static_cast<size_t>(i)].textLength != 461) {
            fuzz::Fail("check says line " + std::to_string(i) + " is cut at 461 text bytes; its section is not", data,
                       size);
        }
    }
    return 0;
}
