// ledctl log on arbitrary bytes as a host's log: the reader takes them in
// records of at most kMessageMax message bytes, and the journeys it follows
// add up: on every screen, each document counted is told once, with one
// outcome.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz_fail.h"
#include "log_record.h"
#include "screen_journeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader takes a file descriptor, so the input goes into an in-memory file. If that cannot
    // be created or filled, the run ends with 0, since it says nothing about the reader.
    const int fd = memfd_create("host-log", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    // The write left the offset at the end; without the rewind the reader would start there and
    // find no records.
    lseek(fd, 0, SEEK_SET);
    // Counted from the callback alone, so it can be held against the totals of Summaries() below.
    std::map<std::string, size_t> told;
    ledctl::ScreenJourneys journeys(ledctl::JourneyOptions(), [&](const ledctl::Journey& j) {
        if (j.number == 0) fuzz::Fail("a journey told without its number on its screen", data, size);
        ++told[j.screen];
    });
    ledctl::LogRecordReader reader(fd);
    ledctl::LogRecord record;
    size_t records = 0;
    while (reader.Next(record)) {
        if (record.message.size() > ledctl::kMessageMax) fuzz::Fail("a message past its bound", data, size);
        if (record.time.size() != 26) fuzz::Fail("a record's time is not the log's", data, size);
        ++records;
        journeys.Take(record);
    }
    close(fd);
    journeys.End();
    for (const ledctl::ScreenSummary& s : journeys.Summaries()) {
        size_t outcomes = 0;
        for (size_t n : s.outcomes) outcomes += n;
        // Shown may exceed the well-formed answers, but malformed answers must match their outcome
        // exactly.
        if (s.wellFormedAnswers > s.Count(ledctl::JourneyOutcome::Shown) ||
            s.malformedAnswers != s.Count(ledctl::JourneyOutcome::MalformedAnswer)) {
            fuzz::Fail("screen [" + s.screen + "]: answers counted apart from their outcomes", data, size);
        }
        // With 3 documents, outcomes of 2 and 1 and 3 told pass; 2 told fail. A screen never told
        // reads as 0 here.
        if (outcomes != s.documents || told[s.screen] != s.documents) {
            fuzz::Fail("screen [" + s.screen + "]: " + std::to_string(s.documents) + " documents, " +
                           std::to_string(outcomes) + " outcomes, " + std::to_string(told[s.screen]) + " told",
                       data, size);
        }
    }
    // The lookup above adds an entry for each summarised screen, so a summary without records
    // fails here too.
    if (size > 0 && records == 0 && !told.empty()) fuzz::Fail("journeys without a record", data, size);
    return 0;
}
