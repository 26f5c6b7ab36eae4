-- ledscreen.lua: a Wireshark and tshark dissector for the LED text screens'
-- protocol on TCP port 10000, both frame generations (V5 and V6) and the
-- screen's 18-byte answer.
--
-- Installed by the ledscreen-tools package into Wireshark's global Lua plugin
-- folder; from a source tree:
--
--   tshark -X lua_script:tools/wireshark/ledscreen.lua -r capture.pcap
--   tshark -X lua_script:tools/wireshark/ledscreen.lua -r capture.pcap \
--          -Y 'ledscreen.section.text contains "Gate"'
--
-- What one connection carries, all numbers little-endian:
--
--   to the screen   one frame: 20-byte header, content, check word, tail 0D 0A.
--                   V5 frames hold the program record and are padded with
--                   zeros to a 536-byte transfer; V6 frames hold a
--                   set-parameter record (screen size) around the program
--                   record and are sent without padding.
--   from the screen the 18-byte answer.
--
-- The program record holds one section per text line: a 26-byte header
-- (area, colour, effect, speed, wait, font size, text length) and the text
-- in GB2312, shown here as readable text. Frames split over several TCP
-- segments are reassembled (tcp.desegment_tcp_streams, on by default). What
-- breaks the format is reported as expert information (Analyze > Expert
-- Information, or the ledscreen.expert.* filter fields).
--
-- Wireshark 4.0 or later.

-- Loaded twice (installed in a plugin folder, and named again with -X
-- lua_script:), the copy named on the command line is the one used: it takes
-- over the protocol, fields, notes and preference the first copy registered
-- and says so once on standard error. The copies meet in LEDSCREEN_DISSECTOR,
-- a global of the Lua state that Wireshark's scripts share.
local SELF = (debug.getinfo(1, "S").source or ""):gsub("^@", "")
local SELF_DIR = SELF:match("^(.*[/\\])") or ""

local function in_plugin_folder(path)
    for _, dir in ipairs({ Dir.global_plugins_path(), Dir.personal_plugins_path() }) do
        if dir and dir ~= "" and path:sub(1, #dir + 1) == dir .. "/" then return true end
    end
    return false
end

local shared = rawget(_G, "LEDSCREEN_DISSECTOR")
if shared then
    if in_plugin_folder(SELF) then
        io.stderr:write(string.format("ledscreen.lua: %s is not used: the dissector was loaded from %s\n", SELF,
                                      shared.path))
        return
    end
    io.stderr:write(string.format("ledscreen.lua: using %s, named on the command line, not %s\n", SELF,
                                  shared.path))
    shared.path = SELF
else
    local ok, proto = pcall(Proto, "ledscreen", "LED text screen protocol")
    if not ok then
        io.stderr:write(string.format("ledscreen.lua: %s is not used: another dissector of the protocol, of an " ..
                                      "older release, was loaded first (tshark -G plugins names it)\n", SELF))
        return
    end
    shared = { proto = proto, path = SELF, fields = {}, experts = {} }
    rawset(_G, "LEDSCREEN_DISSECTOR", shared)
end
local ledscreen = shared.proto

local HEAD = 0x0000AA55          -- 55 AA 00 00
local TAIL = 0x0A0D              -- 0D 0A
local HEADER_BYTES = 20          -- frame fields before the content
local OVERHEAD_BYTES = 24        -- header, check word and tail
local CONTENT_MAX = 512          -- frame content capacity
local FRAME_MAX = OVERHEAD_BYTES + CONTENT_MAX
local V5_TRANSFER_BYTES = 536    -- a V5 frame and its zero padding
local PARAM_HEADER_BYTES = 30    -- V6 set-parameter record before the program
local PROGRAM_HEADER_BYTES = 25
local SECTION_DATA_MAX = 487     -- section bytes a program record carries
local SECTION_HEADER_BYTES = 26
local TEXT_MAX = 461             -- text bytes a section carries
local ANSWER_BYTES = 18
-- A V6 set-parameter record whose program record is 482 bytes or more packs
-- to more than the frame's 512 content bytes: the frame carries its first 512.
local V6_PROGRAM_CARRIED_MAX = CONTENT_MAX - PARAM_HEADER_BYTES

-- GB2312 to Unicode, generated from the plugin's table into
-- ledscreen_gb2312.lua beside this file (see tools/wireshark/CMakeLists.txt).
local GB2312_ROWS
do
    local chunk = loadfile(SELF_DIR .. "ledscreen_gb2312.lua")
    local ok, rows = false, nil
    if chunk then ok, rows = pcall(chunk) end
    if ok and type(rows) == "table" then
        GB2312_ROWS = rows
    else
        GB2312_ROWS = {}
        io.stderr:write("ledscreen.lua: " .. SELF_DIR .. "ledscreen_gb2312.lua is missing: hanzi are shown as " ..
                        "U+FFFD\n")
    end
end

---------------------------------------------------------------------------
-- Names shared with the emulator's summaries (ledscreen-sim): the rows of the
-- plugin's table of show codes and colours (src/vxplugin/Tarvel/DisplayCodes.h),
-- to which tests/tables holds these two tables entry by entry.

local COLOUR_NAMES = { [0] = "none", [1] = "red", [2] = "green", [3] = "blue", [4] = "yellow" }

local EFFECT_NAMES = {
    V5 = { [1] = "static", [41] = "flash", [26] = "up", [27] = "down", [29] = "right", [28] = "felt" },
    V6 = { [1] = "static", [6] = "flash", [94] = "up", [95] = "down", [96] = "right", [97] = "felt" },
}

local function colour_name(code)
    return COLOUR_NAMES[code] or "unknown"
end

local function effect_name(generation, code)
    if code == 0 then return "none" end
    local names = EFFECT_NAMES[generation]
    return (names and names[code]) or "unknown"
end

---------------------------------------------------------------------------
-- Fields. Every record's fields are named after the record, so that a filter
-- reads as the frame does: ledscreen.param.width, ledscreen.section.text.
-- Each has a description (shown in the status bar and by tshark -G fields).

-- The names of the show-in codes of each generation, and none for 0: the
-- value strings of the effect fields.
local EFFECT_STRINGS = {}
for generation, names in pairs(EFFECT_NAMES) do
    local strings = { [0] = "none" }
    for code, name in pairs(names) do strings[code] = name end
    EFFECT_STRINGS[generation] = strings
end

local function strings_text(strings)
    if type(strings) ~= "table" then return tostring(strings) end
    local keys = {}
    for k in pairs(strings) do keys[#keys + 1] = k end
    table.sort(keys)
    local parts = {}
    for _, k in ipairs(keys) do parts[#parts + 1] = k .. "=" .. tostring(strings[k]) end
    return table.concat(parts, ",")
end

-- A field, or the one an earlier copy of this file registered with the same
-- definition (fields are registered once, after every script has loaded).
local f = {}
local new_fields = {}
local function field(key, ftype, abbr, name, blurb, fbase, strings)
    local sig = table.concat({ abbr, name, tostring(ftype), tostring(fbase), blurb, strings_text(strings) }, "\n")
    local old = shared.fields[key]
    if old and old.sig == sig then
        f[key] = old.field
        return
    end
    f[key] = ProtoField.new(name, "ledscreen." .. abbr, ftype, strings, fbase, nil, blurb)
    shared.fields[key] = { sig = sig, field = f[key] }
    new_fields[#new_fields + 1] = f[key]
end
local U8, U16, U32, STR, BYTES, NONE = ftypes.UINT8, ftypes.UINT16, ftypes.UINT32, ftypes.STRING, ftypes.BYTES,
    ftypes.NONE

-- The frame.
field("generation", STR, "generation", "Generation", "Frame generation: V5 or V6")
field("head", U32, "head", "Packet head", "Frame head, 0x0000AA55 (bytes 55 AA 00 00)", base.HEX)
field("receiver", U8, "receiver", "Receiver address", "Receiver address: 0 in V5, 1 in V6")
field("source", U8, "source", "Source address (V5) or source flag (V6)", "V5 source address (0), V6 source flag (1)")
field("command", U16, "command", "Command", "Command word, 0xDA00", base.HEX)
field("packet_no", U16, "packet_no", "Packet number (V5)", "V5 packet number, 0")
field("reserved", U16, "reserved", "Reserved (V6)", "V6 reserved word, 0", base.HEX)
field("frame_no", U32, "frame_no", "Frame number (V6)", "V6 frame number, 0")
field("frame_count", U8, "frame_count", "Frames in the transfer (V5)", "V5 frames in the transfer, 1")
field("frame_index", U8, "frame_index", "Number of this frame (V5)", "V5 number of this frame in the transfer, 1")
field("total_length", U32, "total_length", "Total length", "Content bytes of the transfer, equal to the frame length")
field("frame_length", U32, "frame_length", "Frame length", "Content bytes of this frame (at most 512)")
field("check", U16, "check", "Check word", "Check word after the content, 0", base.HEX)
field("tail", U16, "tail", "Packet tail", "Frame tail, 0x0A0D (bytes 0D 0A)", base.HEX)
field("frame_bytes", U32, "frame_bytes", "Frame bytes", "The frame's length: 24 + content bytes")
field("padding", BYTES, "padding", "Padding", "Zero bytes after a V5 frame up to its 536-byte transfer")
field("padding_length", U32, "padding_length", "Padding bytes", "How many padding bytes")
field("stray", BYTES, "stray", "Bytes outside a frame", "Bytes to the screen that begin no frame")
field("response_in", ftypes.FRAMENUM, "response_in", "Answer in", "The packet that holds the screen's answer",
      base.NONE, frametype.RESPONSE)
field("verdict", STR, "verdict", "Verdict",
      "What the screen reads: whole, malformed, cut by the capture or cut by the close")
field("reason", STR, "reason", "Reason", "Why the screen refuses the frame: the first rule it breaks")
field("after_length", U32, "after_length", "Bytes after the frame",
      "Bytes after the frame and its padding: the screen reads one frame per connection and ignores them")
field("note", STR, "note", "Note", "What an expert note found, with the values")

-- The V6 set-parameter record.
field("param", NONE, "param", "Set-parameter record", "V6 set-parameter record around the program record")
field("param_ctrl_model", BYTES, "param.ctrl_model", "Controller model", "Controller model, all zero")
field("param_width", U16, "param.width", "Screen width", "Screen width in pixels")
field("param_height", U16, "param.height", "Screen height", "Screen height in pixels")
field("param_colour_mode", U8, "param.colour_mode", "Colour mode", "Colour mode, 1")
field("param_program_count", U8, "param.program_count", "Programs carried", "Programs in the record, 1")
field("param_reserved", BYTES, "param.reserved", "Reserved", "Reserved words, all zero")

-- The program record.
field("program", NONE, "program", "Program record", "The program record: its header and the sections")
field("program_count", U8, "program.count", "Program count (V5)", "V5 programs, 1")
field("program_number", U8, "program.number", "Program number", "Program number: V5 1, V6 0")
field("program_length", U32, "program.length", "Program data length",
      "V5: 24 + section bytes; V6: 25 + section bytes")
field("program_sections", U8, "program.sections", "Sections announced", "Sections announced: the lines sent")
field("program_play_time", U16, "program.play_time", "Play time", "Play time, 0")
field("program_timing_play", U8, "program.timing_play", "Timed play", "Timed play, 0")
field("program_timing", BYTES, "program.timing", "Timing", "Timing bytes, all zero")
field("program_section_bytes", U32, "program.section_bytes", "Section bytes",
      "Section bytes the program length announces (at most 487)")
field("program_carried", U32, "program.carried", "Sections carried", "Sections the frame actually carries")

-- The sections.
field("section", NONE, "section", "Section", "One section: one line of text")
field("section_index", U32, "section.index", "Section in the frame", "The section's place in the frame, from 1")
field("section_line", U8, "section.line", "Line number (V5)", "V5 line number written in the section, from 1")
field("section_background", U8, "section.background", "Background (V6)", "V6 first byte of the section, 1")
field("section_length", U32, "section.length", "Section length", "Section bytes: 26 + text length")
field("section_type", U8, "section.type", "Section type", "Section type, 14 (text)")
field("section_x_begin", U16, "section.x_begin", "Left column", "The area's left column")
field("section_y_begin", U16, "section.y_begin", "Top row", "The area's top row")
field("section_x_end", U16, "section.x_end", "Right column", "The area's right column")
field("section_y_end", U16, "section.y_end", "Bottom row", "The area's bottom row")
field("section_area", STR, "section.area", "Area", "The area as (x,y)-(x,y) W x H")
field("section_colour", U8, "section.colour", "Colour", "Colour code: none (0), red, green, blue, yellow (1 to 4)",
      base.DEC, COLOUR_NAMES)
field("section_colour_name", STR, "section.colour_name", "Colour name", "Colour by name, unknown for other codes")
field("section_font_name", U16, "section.font_name", "Font name", "Font name, 0")
field("section_effect_v5", U8, "section.effect", "Effect (show-in code)", "Show-in code of the section's effect",
      base.DEC, EFFECT_STRINGS.V5)
field("section_effect_v6", U8, "section.effect", "Effect (show-in code)", "Show-in code of the section's effect",
      base.DEC, EFFECT_STRINGS.V6)
field("section_effect_name", STR, "section.effect_name", "Effect name",
      "Effect by name (the codes differ per generation), unknown for other codes")
field("section_out_mode", U8, "section.out_mode", "Out mode", "Out mode: V5 sends 255, V6 0")
field("section_speed", U8, "section.speed", "Speed", "Speed: V5 sends 50, V6 10")
field("section_wait", U8, "section.wait", "Wait time", "Wait time: V5 sends 1, V6 3")
field("section_font_size", U8, "section.font_size", "Font size", "The size of the section's font")
field("section_text_length", U32, "section.text_length", "Text length", "Text bytes announced (at most 461)")
field("section_text", STR, "section.text", "Text",
      "The text, read as GB2312; a byte or pair GB2312 lacks shown as U+FFFD, as the emulator shows it")
field("section_cut", ftypes.BOOLEAN, "section.cut", "Cut at the record's capacity",
      "Present when the section was cut at the record's capacity", base.NONE)
field("section_fragment", BYTES, "section.fragment", "Start of a section cut inside its header",
      "The bytes of a section cut inside its 26-byte header")

-- The screen's answer.
field("answer", NONE, "answer", "Answer", "The screen's 18-byte answer")
field("answer_head", U32, "answer.head", "Packet head", "Answer head, 0x0000AA55 (bytes 55 AA 00 00)", base.HEX)
field("answer_receiver", U8, "answer.receiver", "Receiver address", "Receiver address of the answer")
field("answer_source", U8, "answer.source", "Source flag", "Source flag of the answer")
field("answer_command", U16, "answer.command", "Command", "Command word of the answer", base.HEX)
field("answer_reserved", U16, "answer.reserved", "Reserved", "Reserved word of the answer", base.HEX)
field("answer_frame_no", U32, "answer.frame_no", "Frame number", "Frame number of the answer")
field("answer_check", U16, "answer.check", "Check word", "Check word of the answer", base.HEX)
field("answer_tail", U16, "answer.tail", "Packet tail", "Answer tail, 0x0A0D (bytes 0D 0A)", base.HEX)
field("answer_verdict", STR, "answer.verdict", "Verdict",
      "What the notes on the answer say: well formed, malformed or cut")
field("request_in", ftypes.FRAMENUM, "request_in", "Frame in", "The packet that completed the frame answered",
      base.NONE, frametype.REQUEST)
field("time", ftypes.RELATIVE_TIME, "time", "Time since the frame", "Time from the frame to the screen's answer")

ledscreen.fields = new_fields

---------------------------------------------------------------------------
-- Expert information: what a frame does wrong, or where a sender cut it.
-- Each kind has one summary, so that Expert Information groups them; what
-- a note found, with the values, is the ledscreen.note item it hangs on.

local e = {}
local severity_of = {}
local malformed_kind = {}
local new_experts = {}
local function note(key, text, group, severity)
    local sig = table.concat({ key, text, tostring(group), tostring(severity) }, "\n")
    local old = shared.experts[key]
    if old and old.sig == sig then
        e[key] = old.expert
    else
        e[key] = ProtoExpert.new("ledscreen.expert." .. key, text, group, severity)
        shared.experts[key] = { sig = sig, expert = e[key] }
        new_experts[#new_experts + 1] = e[key]
    end
    severity_of[e[key]] = severity
    malformed_kind[e[key]] = group == expert.group.MALFORMED
end

note("unknown_header", "No frame head (55 AA 00 00) where a frame should start", expert.group.MALFORMED,
       expert.severity.ERROR)
note("unknown_generation", "Neither a V5 nor a V6 frame", expert.group.MALFORMED, expert.severity.ERROR)
note("length_mismatch", "The frame's two length fields disagree", expert.group.MALFORMED, expert.severity.ERROR)
note("frame_too_long", "Frame length over the 512-byte content capacity", expert.group.MALFORMED,
       expert.severity.ERROR)
note("truncated", "The frame ends before its announced length", expert.group.MALFORMED, expert.severity.ERROR)
note("bad_tail", "The frame does not end with 0D 0A", expert.group.MALFORMED, expert.severity.ERROR)
note("check_not_zero", "Check word is not 0", expert.group.PROTOCOL, expert.severity.WARN)
note("record_short", "Record shorter than its header", expert.group.MALFORMED, expert.severity.ERROR)
note("program_length", "Program length disagrees with the frame", expert.group.MALFORMED, expert.severity.ERROR)
note("program_cut", "Program record cut at the frame's 512-byte capacity", expert.group.PROTOCOL,
       expert.severity.NOTE)
note("section_count", "Sections announced and carried differ", expert.group.PROTOCOL, expert.severity.NOTE)
note("section_length", "Section length is not 26 + text length", expert.group.MALFORMED, expert.severity.ERROR)
note("section_past_end", "Section runs past the end of the program record", expert.group.MALFORMED,
       expert.severity.ERROR)
note("section_cut", "Section cut at the program record's 487-byte capacity", expert.group.PROTOCOL,
       expert.severity.NOTE)
note("section_leftover", "Bytes after the last section that make no section", expert.group.MALFORMED,
       expert.severity.ERROR)
note("padding_not_zero", "V5 padding is not zero", expert.group.MALFORMED, expert.severity.ERROR)
note("bytes_after_frame", "Bytes after a frame and its padding, ignored", expert.group.PROTOCOL,
       expert.severity.NOTE)
note("text_too_long", "Text length over the 461-byte text capacity", expert.group.MALFORMED, expert.severity.ERROR)
note("unexpected_value", "A field holds a value the screens' senders never send", expert.group.PROTOCOL,
     expert.severity.WARN)
note("answer_malformed", "The answer does not begin 55 AA 00 00 and end 0D 0A", expert.group.MALFORMED,
     expert.severity.WARN)

note("answer_truncated", "The answer ends before its 18 bytes", expert.group.MALFORMED, expert.severity.ERROR)

ledscreen.experts = new_experts

-- The notes on the message being read, for its verdict.
local message_notes = { worst = 0, cut = false, malformed = false }
local function begin_notes()
    message_notes = { worst = 0, cut = false, malformed = false }
end

local function verdict_of(notes)
    if notes.cut then return "cut" end
    if notes.malformed or notes.worst >= expert.severity.ERROR then return "malformed" end
    if notes.worst >= expert.severity.WARN then return "warnings" end
    return "well formed"
end

-- An expert note of kind ex on item: its summary is the kind's own, and
-- detail (what it found, with the values) a ledscreen.note item under item
-- that carries it.
local function flag(item, ex, detail)
    local at = item
    if detail then
        at = item:add(f.note, detail)
        at:set_generated()
    end
    at:add_proto_expert_info(ex)
    local severity = severity_of[ex] or 0
    if severity > message_notes.worst then message_notes.worst = severity end
    if ex == e.truncated or ex == e.answer_truncated then message_notes.cut = true end
    if malformed_kind[ex] then message_notes.malformed = true end
end

---------------------------------------------------------------------------
-- Preferences.

if not shared.port_pref then
    ledscreen.prefs.port = Pref.uint("TCP port", 10000, "The screens' TCP port")
    shared.port_pref = true
end

---------------------------------------------------------------------------
-- Padding that a V5 frame announced but that arrives in a later segment: the
-- bytes still expected per TCP stream and direction, worked out on the first
-- pass and remembered per message for later passes.

local tcp_stream = Field.new("tcp.stream")
local padding_due = {}     -- stream and sender -> padding bytes still expected
local padding_seen = {}    -- message key -> padding expected before it

local reads = {}          -- stream and sender -> how far the screen has read the connection
local reads_seen = {}     -- message key -> the same, before the message

local function init_padding()
    padding_due = {}
    padding_seen = {}
    reads = {}
    reads_seen = {}
end

local function sender_of(pinfo)
    local fi = tcp_stream()
    return (fi and tostring(fi.value) or "-") .. "/" .. tostring(pinfo.src) .. ":" .. pinfo.src_port
end

---------------------------------------------------------------------------
-- Helpers on the buffer.

local function u8(tvb, off) return tvb(off, 1):uint() end
local function u16(tvb, off) return tvb(off, 2):le_uint() end
local function u32(tvb, off) return tvb(off, 4):le_uint() end

local function plural(n, one, many) return n == 1 and one or many end

-- Offset of the next frame head at or after off within [off, stop), or stop.
local function next_head(tvb, off, stop)
    for i = off, stop - 4 do
        if u32(tvb, i) == HEAD then return i end
    end
    return stop
end

-- Whether the len (fewer than 4) bytes at off are the start of a frame head.
local function begins_head(tvb, off, len)
    local head = { 0x55, 0xAA, 0x00, 0x00 }
    for i = 0, len - 1 do
        if u8(tvb, off + i) ~= head[i + 1] then return false end
    end
    return true
end

local function all_zero(tvb, off, len)
    for i = off, off + len - 1 do
        if u8(tvb, i) ~= 0 then return false end
    end
    return true
end

local function count_nonzero(tvb, off, len)
    local n = 0
    for i = off, off + len - 1 do
        if u8(tvb, i) ~= 0 then n = n + 1 end
    end
    return n
end

-- The generation of a frame header of at least 20 bytes: by the receiver
-- address (0 V5, 1 V6), else by which pair of length fields agrees.
local function generation_of(tvb, off)
    local receiver = u8(tvb, off + 4)
    if receiver == 0 then return "V5" end
    if receiver == 1 then return "V6" end
    if u32(tvb, off + 10) == u32(tvb, off + 16) then return "V5" end
    if u32(tvb, off + 14) == u16(tvb, off + 18) then return "V6" end
    return nil
end

local function frame_length_of(tvb, off, generation)
    if generation == "V5" then return u32(tvb, off + 16) end
    return u16(tvb, off + 18)
end

-- Whether the bytes at off come from the screen. By port where one side is
-- the screens' port, else by shape: an answer has its tail at 16, where no
-- frame of 512 content bytes or fewer has 0D 0A.
local function from_screen(tvb, pinfo, off, avail)
    local port = ledscreen.prefs.port
    if pinfo.src_port == port and pinfo.dst_port ~= port then return true end
    if pinfo.dst_port == port and pinfo.src_port ~= port then return false end
    if avail < ANSWER_BYTES then return nil end
    return u16(tvb, off + 16) == TAIL
end

---------------------------------------------------------------------------
-- Text: GB2312 only, as the screens show it. A byte below 0x80 is itself; two
-- bytes of 0xA1..0xFE are one character, U+FFFD where GB2312 has none; any
-- other byte is U+FFFD on its own (81 40 reads U+FFFD @), as the emulator
-- draws it (tools/ledscreen-sim/gb2312_text.cpp).

local function utf8_char(cp)
    if cp < 0x80 then return string.char(cp) end
    if cp < 0x800 then return string.char(0xC0 + math.floor(cp / 0x40), 0x80 + cp % 0x40) end
    return string.char(0xE0 + math.floor(cp / 0x1000), 0x80 + math.floor(cp / 0x40) % 0x40, 0x80 + cp % 0x40)
end

local REPLACEMENT = utf8_char(0xFFFD)

local function pair_byte(b) return b and b >= 0xA1 and b <= 0xFE end

local function gb2312_text(bytes)
    local out = {}
    local i, n = 0, bytes:len()
    while i < n do
        local b = bytes:get_index(i)
        if b < 0x80 then
            out[#out + 1] = string.char(b)
            i = i + 1
        elseif pair_byte(b) and i + 1 < n and pair_byte(bytes:get_index(i + 1)) then
            local row = GB2312_ROWS[b]
            local cp = row and row[bytes:get_index(i + 1) - 0xA0]
            out[#out + 1] = (cp and cp ~= 0) and utf8_char(cp) or REPLACEMENT
            i = i + 2
        else
            out[#out + 1] = REPLACEMENT
            i = i + 1
        end
    end
    return table.concat(out)
end

---------------------------------------------------------------------------
-- What a screen reads from a connection (docs/field.md, "What a screen reads
-- from a connection"), the rules of the emulator's and ledctl decode's judge
-- (tools/screen/connection_judge.h): one frame from the connection's first
-- byte, as long as its header says (up to 536 bytes for a header of no
-- generation); behind a V5 frame its padding up to 536 bytes, as far as it
-- comes, all zero; whatever follows is ignored. The verdict is the screen's
-- decoder's, with its first reason in its words.

-- Bytes of the frame its header announces, or nil for a header of no
-- generation (at least 20 bytes at off).
local function announced_bytes(tvb, off)
    local generation = generation_of(tvb, off)
    if not generation then return nil end
    return OVERHEAD_BYTES + math.min(frame_length_of(tvb, off, generation), CONTENT_MAX)
end

-- The decoder's checks of the len bytes at off (a frame and its padding), in
-- its order. Returns nil when the frame is whole, else the first reason,
-- whether the header passed (so that a frame short of its length is cut) and
-- whether the reason is the content's (checked after the padding).
local function judge_frame(tvb, off, len)
    local function b(i) return u8(tvb, off + i) end
    local function w(i) return u16(tvb, off + i) end
    local function d(i) return u32(tvb, off + i) end
    local function first_nonzero(from, to)
        for i = from, to - 1 do
            if b(i) ~= 0 then return i end
        end
        return to
    end
    local F = string.format
    if len < HEADER_BYTES then
        return F("frame of %d bytes is shorter than the 20-byte header", len), false
    end
    local head = d(0)
    if head ~= HEAD then return F("head is 0x%08X, expected 0x0000AA55", head), false end
    local receiver, source, command, word8 = b(4), b(5), w(6), w(8)
    local v5
    local total, length, count, number, frame_no
    if receiver == 0 then
        v5 = true
        total, count, number, length = d(10), b(14), b(15), d(16)
    elseif receiver == 1 then
        v5 = false
        frame_no, total, length = d(10), d(14), w(18)
    else
        return F("receiver address %d is neither 0 (V5) nor 1 (V6)", receiver), false
    end
    if source ~= (v5 and 0 or 1) then
        return F("%s byte 5 is %d, expected %d", v5 and "source address" or "source flag", source, v5 and 0 or 1), false
    end
    if command ~= 0xDA00 then return F("command 0x%04X, expected 0xDA00", command), false end
    if word8 ~= 0 then return F("%s is %d, expected 0", v5 and "packet number" or "reserved word", word8), false end
    if v5 and (count ~= 1 or number ~= 1) then
        return F("frame %d of %d, expected frame 1 of 1", number, count), false
    end
    if not v5 and frame_no ~= 0 then return F("frame number %d, expected 0", frame_no), false end
    if total ~= length then
        return F("length fields differ: total length %d, frame length %d", total, length), false
    end
    if length > CONTENT_MAX then
        return F("frame length %d exceeds the 512-byte content", length), false
    end
    local frame_bytes = OVERHEAD_BYTES + length
    if len < frame_bytes then
        return F("frame length %d needs %d bytes, only %d received", length, frame_bytes, len), true
    end
    local check, tail = w(HEADER_BYTES + length), w(HEADER_BYTES + length + 2)
    if check ~= 0 then return F("check field is 0x%04X, expected 0", check), true end
    if tail ~= TAIL then return F("tail is 0x%04X, expected 0x0A0D (bytes 0D 0A)", tail), true end
    local nz = first_nonzero(frame_bytes, len)
    if nz ~= len then
        return F("byte 0x%02X at offset %d behind the %d-byte frame is not zero padding", b(nz), nz, frame_bytes), true
    end

    -- The content: the V6 set-parameter record, the program record, the sections.
    local at = HEADER_BYTES
    local have = length
    local may_be_cut = false
    if not v5 then
        if length < PARAM_HEADER_BYTES then
            return F("set-parameter record of %d bytes is shorter than its 30-byte header", length), true, true
        end
        if first_nonzero(at, at + 16) ~= at + 16 then return "set-parameter control model is not zero", true, true end
        if first_nonzero(at + 22, at + 30) ~= at + 30 then return "set-parameter reserved words are not zero", true, true end
        local programs = b(at + 21)
        if programs ~= 1 then return F("set-parameter program count %d, expected 1", programs), true, true end
        at = at + PARAM_HEADER_BYTES
        have = length - PARAM_HEADER_BYTES
        may_be_cut = length == CONTENT_MAX
    end
    if have < PROGRAM_HEADER_BYTES then
        return F("program record of %d bytes is shorter than its 25-byte header", have), true, true
    end
    local data_length, counted
    if v5 then
        if b(at) ~= 1 then return F("program count %d, expected 1", b(at)), true, true end
        if b(at + 1) ~= 1 then return F("program number %d, expected 1", b(at + 1)), true, true end
        data_length, counted = d(at + 2), PROGRAM_HEADER_BYTES - 1
    else
        if b(at) ~= 0 then return F("program number %d, expected 0", b(at)), true, true end
        data_length, counted = d(at + 1), PROGRAM_HEADER_BYTES
    end
    if data_length < counted then
        return F("program length %d is below its %d header bytes", data_length, counted), true, true
    end
    local announced = data_length - counted
    local section_bytes = math.min(announced, SECTION_DATA_MAX)
    local carried_by_length = data_length >= SECTION_DATA_MAX and SECTION_DATA_MAX or announced
    local expected = PROGRAM_HEADER_BYTES + carried_by_length
    if have > expected then return F("%d bytes follow the %d-byte program record", have - expected, expected), true, true end
    local cut = false
    if have < expected then
        if not may_be_cut then
            return F("program record is %d bytes, its length %d asks for %d", have, data_length, expected), true, true
        end
        cut = true
    end
    local data = at + PROGRAM_HEADER_BYTES
    local carried = have - PROGRAM_HEADER_BYTES
    local walk = math.min(section_bytes, carried)
    local may_end_inside = section_bytes == SECTION_DATA_MAX or cut
    local pos, k = 0, 1
    while pos < walk do
        local left = walk - pos
        if left < SECTION_HEADER_BYTES then
            if not may_end_inside then
                return F("section %d: only %d bytes left for its 26-byte header", k, left), true, true
            end
            break
        end
        local s = data + pos
        local lead, section_length, stype, text_length = b(s), d(s + 1), b(s + 5), d(s + 22)
        if v5 and lead ~= k % 256 then return F("section %d: number %d, expected %d", k, lead, k % 256), true, true end
        if stype ~= 0x0E then return F("section %d: type 0x%02X, expected 0x0E (text)", k, stype), true, true end
        if text_length > TEXT_MAX then
            return F("section %d: text length %d exceeds %d", k, text_length, TEXT_MAX), true, true
        end
        if section_length ~= SECTION_HEADER_BYTES + text_length then
            return F("section %d: length %d is not 26 + text length %d", k, section_length, text_length), true, true
        end
        if section_length > left then
            if not may_end_inside then
                return F("section %d: length %d runs past the section data (%d bytes left)", k, section_length,
                         left), true, true
            end
            pos = walk
        else
            pos = pos + section_length
        end
        k = k + 1
    end
    nz = first_nonzero(data + walk, data + carried)
    if nz ~= data + carried then
        return F("section data byte %d is 0x%02X behind the %d section bytes, expected 0", nz - data, b(nz), walk),
               true
    end
    return nil, true
end

-- The reading of the bytes at off, the connection's first (avail of them at
-- hand, all there will be when closed): the frame's and its padding's bytes,
-- padding still due, the verdict and the first reason.
local function judge_connection(tvb, off, avail, closed, captured_partly)
    local r = { frame = avail, padding = 0, due = 0 }
    local announced = avail >= HEADER_BYTES and announced_bytes(tvb, off) or nil
    if avail >= HEADER_BYTES and not announced then
        r.frame = math.min(avail, V5_TRANSFER_BYTES)
    elseif announced then
        r.frame = math.min(avail, announced)
        if r.frame == announced and generation_of(tvb, off) == "V5" then
            r.padding = math.min(avail, V5_TRANSFER_BYTES) - announced
            if not closed then r.due = V5_TRANSFER_BYTES - announced - r.padding end
        end
    end
    local reason, header_ok, in_content = judge_frame(tvb, off, r.frame + r.padding)
    r.reason = reason
    r.in_content = in_content
    if not reason then
        r.verdict = "whole"
    elseif (avail < HEADER_BYTES and begins_head(tvb, off, math.min(avail, 4))) or
            (announced and avail < announced and header_ok) then
        r.verdict = captured_partly and "cut by the capture" or "cut by the close"
    else
        r.verdict = "malformed"
    end
    return r
end

---------------------------------------------------------------------------
-- Sections and records.

local function add_u(tree, fld, tvb, off, len, value)
    return tree:add(fld, tvb(off, len), value)
end

-- A field that should hold wanted: a warning naming it when it does not.
local function expect(item, what, value, wanted, fmt)
    if value ~= wanted then
        fmt = fmt or "%d"
        flag(item, e.unexpected_value, string.format("%s is " .. fmt .. ", expected " .. fmt, what, value, wanted))
    end
    return item
end

local function add_generated(tree, fld, value)
    local item = tree:add(fld, value)
    item:set_generated()
    return item
end

-- One section at off, with room bytes of section data from there on.
-- Returns the bytes the section takes (its length field) or nil when the
-- walk cannot go on, and a short text for the summary.
local function dissect_section(tvb, pinfo, tree, off, room, generation, index, cut_allowed)
    local declared = u32(tvb, off + 1)
    local text_length = u32(tvb, off + 22)
    local wanted = SECTION_HEADER_BYTES + text_length
    local carried = math.min(wanted, room)
    local item = tree:add(f.section, tvb(off, carried))
    item:append_text(" " .. index)
    add_generated(item, f.section_index, index)

    if generation == "V5" then
        expect(add_u(item, f.section_line, tvb, off, 1, u8(tvb, off)), "Section " .. index .. ": line number",
               u8(tvb, off), index % 256)
    else
        add_u(item, f.section_background, tvb, off, 1, u8(tvb, off))
    end
    local len_item = add_u(item, f.section_length, tvb, off + 1, 4, declared)
    expect(add_u(item, f.section_type, tvb, off + 5, 1, u8(tvb, off + 5)), "Section " .. index .. ": type",
           u8(tvb, off + 5), 0x0E, "0x%02X")
    local xb, yb, xe, ye = u16(tvb, off + 6), u16(tvb, off + 8), u16(tvb, off + 10), u16(tvb, off + 12)
    add_u(item, f.section_x_begin, tvb, off + 6, 2, xb)
    add_u(item, f.section_y_begin, tvb, off + 8, 2, yb)
    add_u(item, f.section_x_end, tvb, off + 10, 2, xe)
    add_u(item, f.section_y_end, tvb, off + 12, 2, ye)
    local area = string.format("(%d,%d)-(%d,%d) %d x %d", xb, yb, xe, ye, xe - xb + 1, ye - yb + 1)
    add_u(item, f.section_area, tvb, off + 6, 8, area):set_generated()

    local colour = u8(tvb, off + 14)
    add_u(item, f.section_colour, tvb, off + 14, 1, colour)
    add_generated(item, f.section_colour_name, colour_name(colour))
    add_u(item, f.section_font_name, tvb, off + 15, 2, u16(tvb, off + 15))
    local effect = u8(tvb, off + 17)
    add_u(item, generation == "V5" and f.section_effect_v5 or f.section_effect_v6, tvb, off + 17, 1, effect)
    add_generated(item, f.section_effect_name, effect_name(generation, effect))
    -- The three display bytes: out mode, speed, wait in V5; speed, wait, out mode in V6.
    local out_at, speed_at, wait_at = off + 18, off + 19, off + 20
    if generation == "V6" then out_at, speed_at, wait_at = off + 20, off + 18, off + 19 end
    local speed, wait = u8(tvb, speed_at), u8(tvb, wait_at)
    add_u(item, f.section_speed, tvb, speed_at, 1, speed)
    add_u(item, f.section_wait, tvb, wait_at, 1, wait)
    add_u(item, f.section_out_mode, tvb, out_at, 1, u8(tvb, out_at))
    local font = u8(tvb, off + 21)
    add_u(item, f.section_font_size, tvb, off + 21, 1, font)
    local tl_item = add_u(item, f.section_text_length, tvb, off + 22, 4, text_length)

    local text_bytes = carried - SECTION_HEADER_BYTES
    local text = ""
    if text_bytes > 0 then
        local range = tvb(off + SECTION_HEADER_BYTES, text_bytes)
        text = gb2312_text(range:bytes())
        item:add(f.section_text, range, text)
    else
        add_generated(item, f.section_text, "")
    end

    if text_length > TEXT_MAX then
        flag(tl_item, e.text_too_long, string.format(
            "Section %d: text length %d is over the 461-byte capacity", index, text_length))
    end
    if declared ~= wanted then
        flag(len_item, e.section_length, string.format(
            "Section %d: length %d, but 26 + text length %d = %d", index, declared, text_length, wanted))
    end
    if wanted > room then
        if cut_allowed then
            add_generated(item, f.section_cut, true)
            flag(tl_item, e.section_cut, string.format(
                "Section %d cut at the program record's capacity: %d of %d text bytes carried",
                index, text_bytes, text_length))
        else
            flag(tl_item, e.section_past_end, string.format(
                "Section %d runs past the end of the program record: %d bytes, %d left",
                index, wanted, room))
        end
    end

    local step = declared
    if declared < SECTION_HEADER_BYTES then step = nil end
    item:append_text(string.format(": %s, %s, %s, font %d: \"%s\"", area, colour_name(colour),
                                   effect_name(generation, effect), font, text))
    return step, text
end

-- The program record at off with len bytes carried. content_cut: the frame
-- cut the record at its capacity (V6). Returns the texts of its sections.
local function dissect_program(tvb, pinfo, tree, off, len, generation, content_cut)
    local item = tree:add(f.program, tvb(off, len))
    if len < PROGRAM_HEADER_BYTES then
        flag(item, e.record_short, string.format(
            "Program record of %d bytes, shorter than its 25-byte header", len))
        return {}
    end

    local data_length, announced, own_bytes, length_item
    if generation == "V5" then
        expect(add_u(item, f.program_count, tvb, off, 1, u8(tvb, off)), "Program count", u8(tvb, off), 1)
        expect(add_u(item, f.program_number, tvb, off + 1, 1, u8(tvb, off + 1)), "Program number",
               u8(tvb, off + 1), 1)
        data_length = u32(tvb, off + 2)
        length_item = add_u(item, f.program_length, tvb, off + 2, 4, data_length)
        announced = u8(tvb, off + 6)
        add_u(item, f.program_sections, tvb, off + 6, 1, announced)
        add_u(item, f.program_play_time, tvb, off + 7, 2, u16(tvb, off + 7))
        add_u(item, f.program_timing_play, tvb, off + 9, 1, u8(tvb, off + 9))
        item:add(f.program_timing, tvb(off + 10, 15))
        own_bytes = 24   -- V5 counts from the program number on
    else
        expect(add_u(item, f.program_number, tvb, off, 1, u8(tvb, off)), "Program number", u8(tvb, off), 0)
        data_length = u32(tvb, off + 1)
        length_item = add_u(item, f.program_length, tvb, off + 1, 4, data_length)
        announced = u8(tvb, off + 5)
        add_u(item, f.program_sections, tvb, off + 5, 1, announced)
        add_u(item, f.program_play_time, tvb, off + 6, 2, u16(tvb, off + 6))
        add_u(item, f.program_timing_play, tvb, off + 8, 1, u8(tvb, off + 8))
        item:add(f.program_timing, tvb(off + 9, 16))
        own_bytes = 25   -- V6 counts the whole record
    end

    -- What the length field says the record packs to, and the section bytes.
    local sections_bytes = data_length - own_bytes
    local packed
    if data_length < own_bytes or sections_bytes > SECTION_DATA_MAX then
        flag(length_item, e.program_length, string.format(
            "Program data length %d: the section data must be 0 to 487 bytes", data_length))
        sections_bytes = math.max(0, math.min(sections_bytes, len - PROGRAM_HEADER_BYTES))
        packed = len
    else
        -- A record whose length field reaches 487 packs to all 512 bytes.
        if data_length >= SECTION_DATA_MAX then
            packed = PROGRAM_HEADER_BYTES + SECTION_DATA_MAX
        else
            packed = PROGRAM_HEADER_BYTES + sections_bytes
        end
        local expected = packed
        if generation == "V6" and packed >= V6_PROGRAM_CARRIED_MAX then expected = V6_PROGRAM_CARRIED_MAX end
        if len ~= expected then
            flag(length_item, e.program_length, string.format(
                "Program data length %d gives a %d-byte program record; the frame carries %d",
                data_length, expected, len))
        elseif expected < packed then
            flag(length_item, e.program_cut, string.format(
                "Program record of %d bytes cut at the frame's capacity: %d carried", packed, len))
        end
    end
    add_generated(item, f.program_section_bytes, sections_bytes)

    -- The sections: as many bytes as announced and carried. The V5 room check
    -- and the V6 cut at 487 bytes may end the last section early, but only in
    -- a section area that is full.
    local area = math.min(sections_bytes, len - PROGRAM_HEADER_BYTES)
    local cut_allowed = sections_bytes >= SECTION_DATA_MAX or (content_cut and area < sections_bytes)
    local at = off + PROGRAM_HEADER_BYTES
    local stop = at + area
    local index = 0
    local texts = {}
    while at < stop do
        local room = stop - at
        if room < SECTION_HEADER_BYTES then
            if cut_allowed then
                item:add(f.section_fragment, tvb(at, room))
                flag(item, e.section_cut, string.format(
                    "Section %d cut at the program record's capacity inside its header (%d bytes)",
                    index + 1, room))
            else
                flag(item, e.section_leftover, string.format(
                    "%d %s after the last section make no section", room, plural(room, "byte", "bytes")))
            end
            break
        end
        index = index + 1
        local step, text = dissect_section(tvb, pinfo, item, at, room, generation, index, cut_allowed)
        texts[#texts + 1] = text
        if step == nil then break end
        at = at + step
    end
    local behind = off + len - stop
    if behind > 0 and not all_zero(tvb, stop, behind) then
        flag(item, e.section_leftover, string.format(
            "%d of the %d bytes behind the section data are not zero", count_nonzero(tvb, stop, behind), behind))
    end
    add_generated(item, f.program_carried, index)
    if announced ~= index then
        flag(item, e.section_count, string.format(
            "%d %s announced, %d carried", announced, plural(announced, "section", "sections"), index))
    end
    item:append_text(string.format(", %d %s", index, plural(index, "section", "sections")))
    return texts
end

-- The V6 set-parameter record at off with len bytes; returns the width,
-- height and the texts of the program's sections.
local function dissect_parameters(tvb, pinfo, tree, off, len, content_cut)
    local item = tree:add(f.param, tvb(off, len))
    if len < PARAM_HEADER_BYTES then
        flag(item, e.record_short, string.format(
            "Set-parameter record of %d bytes, shorter than its 30-byte header", len))
        return nil, nil, {}
    end
    local model = item:add(f.param_ctrl_model, tvb(off, 16))
    if not all_zero(tvb, off, 16) then
        flag(model, e.unexpected_value, "Controller model is not zero")
    end
    local width, height = u16(tvb, off + 16), u16(tvb, off + 18)
    add_u(item, f.param_width, tvb, off + 16, 2, width)
    add_u(item, f.param_height, tvb, off + 18, 2, height)
    add_u(item, f.param_colour_mode, tvb, off + 20, 1, u8(tvb, off + 20))
    expect(add_u(item, f.param_program_count, tvb, off + 21, 1, u8(tvb, off + 21)), "Programs carried",
           u8(tvb, off + 21), 1)
    local reserved = item:add(f.param_reserved, tvb(off + 22, 8))
    if not all_zero(tvb, off + 22, 8) then
        flag(reserved, e.unexpected_value, "Reserved words are not zero")
    end
    item:append_text(string.format(", screen %d x %d", width, height))
    local texts = dissect_program(tvb, pinfo, item, off + PARAM_HEADER_BYTES, len - PARAM_HEADER_BYTES, "V6",
                                  content_cut)
    return width, height, texts
end

---------------------------------------------------------------------------
-- Messages.

-- Frames and the screen's answers to them, paired on the first pass: an
-- answer answers the earliest frame of its TCP connection not yet answered.
-- Each message is known by its packet, the length of the buffer it was read
-- from and its offset there, on every pass. (The pairing reads pinfo alone:
-- a first pass of tshark -2 has no tree to read fields from.)
local waiting = {}   -- client and screen -> frames not yet answered, in order
local links = {}     -- message -> { frame =, answer =, at =, took = } (false: an answer to nothing)

local function init_links()
    waiting = {}
    links = {}
end

local function message_key(tvb, pinfo, off) return pinfo.number .. ":" .. tvb:len() .. ":" .. off end

local function connection_of(pinfo, to_screen)
    local src = tostring(pinfo.src) .. ":" .. pinfo.src_port
    local dst = tostring(pinfo.dst) .. ":" .. pinfo.dst_port
    if to_screen then return src .. " " .. dst end
    return dst .. " " .. src
end

local function link_frame(tvb, pinfo, root, off)
    local key = message_key(tvb, pinfo, off)
    if not pinfo.visited and links[key] == nil then
        local link = { frame = pinfo.number, at = pinfo.abs_ts }
        links[key] = link
        local stream = connection_of(pinfo, true)
        waiting[stream] = waiting[stream] or {}
        table.insert(waiting[stream], link)
    end
    local link = links[key]
    if link and link.answer then add_generated(root, f.response_in, link.answer) end
end

local function link_answer(tvb, pinfo, root, off)
    local key = message_key(tvb, pinfo, off)
    if not pinfo.visited and links[key] == nil then
        local queue = waiting[connection_of(pinfo, false)]
        local link = queue and table.remove(queue, 1)
        if link then
            link.answer = pinfo.number
            link.took = pinfo.abs_ts - link.at
        end
        links[key] = link or false
    end
    local link = links[key]
    if link then
        add_generated(root, f.request_in, link.frame)
        if link.took then
            -- To the microsecond: the capture's clock, through a double.
            local micro = math.floor(link.took * 1e6 + 0.5)
            add_generated(root, f.time, NSTime.new(math.floor(micro / 1e6), (micro % 1000000) * 1000))
        end
    end
end

-- The Info column names each message once. TCP may hand a packet's bytes
-- over in more than one call (a reassembled message, then the rest of the
-- segment) and fences the column between them: what a later call adds is
-- appended, never written over what the column already shows.
local function info(pinfo, text)
    if pinfo.private.ledscreen_info == "1" then
        pinfo.cols.info:append(" | " .. text)
    else
        pinfo.cols.info = text
        pinfo.private.ledscreen_info = "1"
    end
end

-- One frame of generation at off, frame_bytes long as its header says, of
-- which avail are at hand. Returns the bytes it took.
local function dissect_frame(tvb, pinfo, tree, off, frame_bytes, avail, generation)
    local have = math.min(frame_bytes, avail)
    begin_notes()
    local root = tree:add(ledscreen, tvb(off, have))
    root:append_text(", " .. generation .. " frame")
    add_generated(root, f.generation, generation)

    local v5 = generation == "V5"
    add_u(root, f.head, tvb, off, 4, u32(tvb, off))
    expect(add_u(root, f.receiver, tvb, off + 4, 1, u8(tvb, off + 4)), "Receiver address of a " .. generation ..
           " frame", u8(tvb, off + 4), v5 and 0 or 1)
    expect(add_u(root, f.source, tvb, off + 5, 1, u8(tvb, off + 5)), v5 and "Source address" or "Source flag",
           u8(tvb, off + 5), v5 and 0 or 1)
    expect(add_u(root, f.command, tvb, off + 6, 2, u16(tvb, off + 6)), "Command", u16(tvb, off + 6), 0xDA00,
           "0x%04X")
    local total, length, total_item, length_item
    if v5 then
        expect(add_u(root, f.packet_no, tvb, off + 8, 2, u16(tvb, off + 8)), "Packet number", u16(tvb, off + 8), 0)
        total = u32(tvb, off + 10)
        total_item = add_u(root, f.total_length, tvb, off + 10, 4, total)
        expect(add_u(root, f.frame_count, tvb, off + 14, 1, u8(tvb, off + 14)), "Frames in the transfer",
               u8(tvb, off + 14), 1)
        expect(add_u(root, f.frame_index, tvb, off + 15, 1, u8(tvb, off + 15)), "Number of this frame",
               u8(tvb, off + 15), 1)
        length = u32(tvb, off + 16)
        length_item = add_u(root, f.frame_length, tvb, off + 16, 4, length)
    else
        expect(add_u(root, f.reserved, tvb, off + 8, 2, u16(tvb, off + 8)), "Reserved word", u16(tvb, off + 8), 0)
        expect(add_u(root, f.frame_no, tvb, off + 10, 4, u32(tvb, off + 10)), "Frame number", u32(tvb, off + 10), 0)
        total = u32(tvb, off + 14)
        total_item = add_u(root, f.total_length, tvb, off + 14, 4, total)
        length = u16(tvb, off + 18)
        length_item = add_u(root, f.frame_length, tvb, off + 18, 2, length)
    end
    if total ~= length then
        flag(total_item, e.length_mismatch, string.format(
            "Total length %d and frame length %d disagree", total, length))
    end
    if length > CONTENT_MAX then
        flag(length_item, e.frame_too_long, string.format(
            "Frame length %d is over the 512-byte content capacity", length))
    end
    local content_length = math.min(length, CONTENT_MAX)
    add_generated(root, f.frame_bytes, OVERHEAD_BYTES + content_length)

    local content_at = off + HEADER_BYTES
    local content_have = math.max(0, math.min(content_length, have - HEADER_BYTES))
    local summary = ""
    if content_have < content_length or have < frame_bytes then
        flag(root, e.truncated, string.format(
            "The frame ends after %d of its %d bytes", have, frame_bytes))
    end
    if content_have > 0 then
        local texts
        if generation == "V5" then
            texts = dissect_program(tvb, pinfo, root, content_at, content_have, "V5", false)
        else
            local width, height
            width, height, texts = dissect_parameters(tvb, pinfo, root, content_at, content_have,
                                                      content_length == CONTENT_MAX)
            if width then summary = string.format(" %dx%d", width, height) end
        end
        local quoted = {}
        for i, t in ipairs(texts) do quoted[i] = "\"" .. t .. "\"" end
        summary = string.format("%s, %d %s", summary, #texts, plural(#texts, "section", "sections"))
        if #quoted > 0 then summary = summary .. ": " .. table.concat(quoted, " ") end
    end

    -- The check word and the tail, each when it is whole: a frame cut inside
    -- its tail still shows its check word.
    local check_at = content_at + content_length
    if have >= HEADER_BYTES + content_length + 2 then
        local check = u16(tvb, check_at)
        local check_item = add_u(root, f.check, tvb, check_at, 2, check)
        if check ~= 0 then
            flag(check_item, e.check_not_zero, string.format("Check word is 0x%04X, not 0", check))
        end
    end
    if have >= HEADER_BYTES + content_length + 4 then
        local tail = u16(tvb, check_at + 2)
        local tail_item = add_u(root, f.tail, tvb, check_at + 2, 2, tail)
        if tail ~= TAIL then
            flag(tail_item, e.bad_tail, string.format(
                "The frame ends with %02X %02X, not 0D 0A", u8(tvb, check_at + 2), u8(tvb, check_at + 3)))
        end
    end
    root:append_text(summary)
    link_frame(tvb, pinfo, root, off)
    info(pinfo, generation .. " frame" .. summary)
    return root, have
end

-- Padding bytes at off (len of them): a V5 frame's, or zero bytes beyond the
-- padding a frame is due (a V6 frame has none; a V5 transfer ends at 536).
local function dissect_padding(tvb, pinfo, tree, off, len, of_v5)
    local item = tree:add(f.padding, tvb(off, len))
    add_generated(tree, f.padding_length, len)
    local nonzero = count_nonzero(tvb, off, len)
    if nonzero > 0 then
        flag(item, e.padding_not_zero, string.format(
            "%d of the %d padding %s %s not zero", nonzero, len, plural(len, "byte", "bytes"),
            plural(nonzero, "is", "are")))
    elseif not of_v5 then
        flag(item, e.bytes_after_frame, string.format(
            "%d zero %s after the frame and its padding", len, plural(len, "byte", "bytes")))
    end
end

-- The screen's answer at off, of which have bytes (18 unless the connection
-- closed inside it) are at hand.
local function dissect_answer(tvb, pinfo, tree, off, have)
    have = have or ANSWER_BYTES
    begin_notes()
    local root = tree:add(ledscreen, tvb(off, have))
    root:append_text(", answer")
    local item = root:add(f.answer, tvb(off, have))
    local head = have >= 4 and u32(tvb, off) or nil
    local tail = have >= ANSWER_BYTES and u16(tvb, off + 16) or nil
    if head then add_u(item, f.answer_head, tvb, off, 4, head) end
    if have >= 5 then add_u(item, f.answer_receiver, tvb, off + 4, 1, u8(tvb, off + 4)) end
    if have >= 6 then add_u(item, f.answer_source, tvb, off + 5, 1, u8(tvb, off + 5)) end
    if have >= 8 then add_u(item, f.answer_command, tvb, off + 6, 2, u16(tvb, off + 6)) end
    if have >= 10 then add_u(item, f.answer_reserved, tvb, off + 8, 2, u16(tvb, off + 8)) end
    if have >= 14 then add_u(item, f.answer_frame_no, tvb, off + 10, 4, u32(tvb, off + 10)) end
    if have >= 16 then add_u(item, f.answer_check, tvb, off + 14, 2, u16(tvb, off + 14)) end
    if tail then add_u(item, f.answer_tail, tvb, off + 16, 2, tail) end
    if have < ANSWER_BYTES then
        flag(item, e.answer_truncated, string.format("The answer ends after %d of its 18 bytes", have))
    end
    if (head and head ~= HEAD) or (tail and tail ~= TAIL) then
        local begins = head and string.format("%08X", head) or "-"
        local ends = tail and string.format("%04X", tail) or "-"
        flag(item, e.answer_malformed, string.format("The answer begins %s and ends %s", begins, ends))
    end
    link_answer(tvb, pinfo, root, off)
    add_generated(root, f.answer_verdict, verdict_of(message_notes))
    info(pinfo, have < ANSWER_BYTES and "Answer, cut" or "Answer")
end

-- Bytes that begin no frame: padding still due from a V5 frame, or bytes
-- that are not a frame at all. From the screen, which sends nothing but
-- answers, they are shown as 18-byte answers without their head.
local function dissect_stray(tvb, pinfo, tree, off, len, due)
    if due == 0 and not all_zero(tvb, off, len) and from_screen(tvb, pinfo, off, len) then
        local at = off
        while at < off + len do
            local have = math.min(ANSWER_BYTES, off + len - at)
            dissect_answer(tvb, pinfo, tree, at, have)
            at = at + have
        end
        return
    end
    local root = tree:add(ledscreen, tvb(off, len))
    if due > 0 then
        root:append_text(", V5 padding")
        dissect_padding(tvb, pinfo, root, off, len, true)
        info(pinfo, "V5 padding")
    elseif all_zero(tvb, off, len) then
        root:append_text(", zero bytes")
        dissect_padding(tvb, pinfo, root, off, len, false)
        info(pinfo, "Zero bytes")
    else
        root:append_text(", not a frame")
        flag(root:add(f.stray, tvb(off, len)), e.unknown_header, string.format(
            "%d %s begin with %02X, not the frame head 55 AA 00 00", len, plural(len, "byte", "bytes"),
            u8(tvb, off)))
        info(pinfo, "Not a frame")
    end
end

---------------------------------------------------------------------------
-- The stream: one message after the other, asking TCP for more bytes while
-- a message is incomplete. A segment that closes the connection (FIN or RST)
-- brings the last bytes there are: what it leaves incomplete is read as cut.

-- TCP hands over a segment's data only once the bytes asked for are there,
-- so a message is asked for one more segment at a time: the one that carries
-- FIN reaches the dissector however few bytes it brings. (TCP's flags are
-- read from the tree: a pass without one, as the first of tshark -2, cannot
-- tell a closing segment.)
local tcp_fin = Field.new("tcp.flags.fin")
local function closing()
    local all = { tcp_fin() }
    local last = all[#all]
    return last ~= nil and last.value == true
end

-- Bytes after the frame and its padding, which the screen ignores.
local function dissect_after(tvb, pinfo, tree, off, len)
    local root = tree:add(ledscreen, tvb(off, len))
    add_generated(root, f.after_length, len)
    if all_zero(tvb, off, len) then
        root:append_text(", zero bytes")
        dissect_padding(tvb, pinfo, root, off, len, false)
        info(pinfo, "Zero bytes")
    else
        root:append_text(", bytes after the frame")
        flag(root:add(f.stray, tvb(off, len)), e.bytes_after_frame, string.format(
            "%d %s after the frame and its padding, ignored", len, plural(len, "byte", "bytes")))
        info(pinfo, "Bytes after the frame")
    end
end

-- The bytes to the screen at off, as the screen reads its connection: the
-- frame from the connection's first byte, a V5 frame's padding (here or in
-- later segments), then the bytes after them. Returns the offset read to, or
-- nil after asking TCP for more bytes.
local function read_to_screen(tvb, pinfo, tree, off, total, stream, key)
    local state
    if pinfo.visited then
        state = reads_seen[key] or {}
    else
        state = reads[stream] or {}
        reads_seen[key] = state
    end
    local avail = total - off
    local closed = closing() or pinfo.can_desegment == 0
    local next_state
    if state.after then
        dissect_after(tvb, pinfo, tree, off, avail)
        next_state = state
        off = total
    elseif state.due then
        -- Padding of a V5 frame read in an earlier segment.
        local len = math.min(state.due, avail)
        local root = tree:add(ledscreen, tvb(off, len))
        root:append_text(", V5 padding")
        dissect_padding(tvb, pinfo, root, off, len, true)
        info(pinfo, "V5 padding")
        -- The decoder checks the padding before the content: a reason of the
        -- content gives way to padding that is not zero.
        local bad, in_content = state.bad, state.in_content
        if not bad or in_content then
            for i = off, off + len - 1 do
                if u8(tvb, i) ~= 0 then
                    bad = string.format("byte 0x%02X at offset %d behind the %d-byte frame is not zero padding",
                                        u8(tvb, i), state.pad_at + i - off, state.frame)
                    in_content = false
                    add_generated(root, f.verdict, "malformed")
                    add_generated(root, f.reason, bad)
                    break
                end
            end
        end
        local due = state.due - len
        next_state = { frame = state.frame, pad_at = state.pad_at + len, bad = bad, in_content = in_content,
                       due = (due > 0 and not closed) and due or nil, after = due == 0 or closed }
        off = off + len
    else
        -- The frame.
        -- Bytes that do not begin with the head, or a header of no
        -- generation, are refused whatever follows: read at once.
        local need = HEADER_BYTES
        if avail >= HEADER_BYTES then need = announced_bytes(tvb, off) or 0 end
        if not begins_head(tvb, off, math.min(avail, 4)) then need = 0 end
        if need > avail and not closed then
            pinfo.desegment_offset = off
            pinfo.desegment_len = DESEGMENT_ONE_MORE_SEGMENT
            return nil
        end
        local r = judge_connection(tvb, off, avail, closed, tvb:len() < tvb:reported_len())
        local generation = avail >= HEADER_BYTES and generation_of(tvb, off) or nil
        local root
        if avail >= 4 and u32(tvb, off) == HEAD and generation then
            root = dissect_frame(tvb, pinfo, tree, off, announced_bytes(tvb, off), avail, generation)
        elseif avail >= 4 and u32(tvb, off) == HEAD then
            root = tree:add(ledscreen, tvb(off, r.frame))
            root:append_text(", unknown frame")
            add_u(root, f.head, tvb, off, 4, u32(tvb, off))
            if avail >= HEADER_BYTES then
                flag(root, e.unknown_generation, string.format(
                    "Receiver address %d, and neither pair of length fields agrees", u8(tvb, off + 4)))
            else
                flag(root, e.truncated, string.format(
                    "The frame ends after %d bytes, inside its 20-byte header", avail))
            end
            info(pinfo, "Unknown frame")
        else
            root = tree:add(ledscreen, tvb(off, r.frame))
            if avail < 4 and begins_head(tvb, off, avail) then
                root:append_text(", unknown frame")
                flag(root, e.truncated, string.format(
                    "The frame ends after %d bytes, inside its 20-byte header", avail))
                info(pinfo, "Unknown frame")
            else
                root:append_text(", not a frame")
                flag(root:add(f.stray, tvb(off, r.frame)), e.unknown_header, string.format(
                    "%d %s begin with %02X, not the frame head 55 AA 00 00", r.frame, plural(r.frame, "byte", "bytes"),
                    u8(tvb, off)))
                info(pinfo, "Not a frame")
            end
        end
        if r.padding > 0 then dissect_padding(tvb, pinfo, root, off + r.frame, r.padding, true) end
        add_generated(root, f.verdict, r.verdict)
        if r.reason then add_generated(root, f.reason, r.reason) end
        off = off + r.frame + r.padding
        next_state = { frame = r.frame, pad_at = r.frame + r.padding, bad = r.reason, in_content = r.in_content,
                       due = r.due > 0 and r.due or nil, after = r.due == 0 }
        if off < total then
            dissect_after(tvb, pinfo, tree, off, total - off)
            next_state.after = true
            next_state.due = nil
            off = total
        end
    end
    if not pinfo.visited then reads[stream] = next_state end
    return off
end

local function dissect_stream(tvb, pinfo, tree)
    pinfo.cols.protocol = "LEDSCREEN"
    local total = tvb:len()
    local stream = sender_of(pinfo)
    local off = 0
    while off < total do
        local avail = total - off
        local key = pinfo.number .. ":" .. total .. ":" .. off
        if from_screen(tvb, pinfo, off, avail) == false then
            -- To the screen: what the screen reads of its connection.
            off = read_to_screen(tvb, pinfo, tree, off, total, stream, key)
            if off == nil then return total end
            goto continue
        end
        local due
        if pinfo.visited then
            due = padding_seen[key] or 0
        else
            due = padding_due[stream] or 0
            padding_seen[key] = due
        end

        local starts_frame = avail >= 4 and u32(tvb, off) == HEAD
        if not starts_frame and avail < 4 and due == 0 and pinfo.can_desegment > 0 and not closing() and
                begins_head(tvb, off, avail) then
            -- A head split over two segments.
            pinfo.desegment_offset = off
            pinfo.desegment_len = DESEGMENT_ONE_MORE_SEGMENT
            return total
        end

        if not starts_frame then
            local len = next_head(tvb, off, total) - off
            if due > 0 then len = math.min(len, due) end
            dissect_stray(tvb, pinfo, tree, off, len, due)
            if not pinfo.visited then padding_due[stream] = math.max(0, due - len) end
            off = off + len
        else
            local screen = from_screen(tvb, pinfo, off, avail)
            local need
            local generation
            if screen ~= false then
                need = ANSWER_BYTES    -- an answer, or too few bytes to tell
            elseif avail < HEADER_BYTES then
                need = HEADER_BYTES
            else
                generation = generation_of(tvb, off)
                if generation then
                    need = math.min(OVERHEAD_BYTES + frame_length_of(tvb, off, generation), FRAME_MAX)
                else
                    need = avail
                end
            end
            if need > avail and pinfo.can_desegment > 0 and not closing() then
                pinfo.desegment_offset = off
                pinfo.desegment_len = DESEGMENT_ONE_MORE_SEGMENT
                return total
            end

            if screen then
                if avail >= ANSWER_BYTES then
                    dissect_answer(tvb, pinfo, tree, off)
                    off = off + ANSWER_BYTES
                else
                    dissect_answer(tvb, pinfo, tree, off, avail)
                    off = total
                end
            elseif generation == nil then
                local root = tree:add(ledscreen, tvb(off, avail))
                root:append_text(", unknown frame")
                add_u(root, f.head, tvb, off, 4, u32(tvb, off))
                if avail >= HEADER_BYTES then
                    flag(root, e.unknown_generation, string.format(
                        "Receiver address %d, and neither pair of length fields agrees", u8(tvb, off + 4)))
                else
                    flag(root, e.truncated, string.format(
                        "The frame ends after %d bytes, inside its 20-byte header", avail))
                end
                info(pinfo, "Unknown frame")
                off = total
            else
                local root, took = dissect_frame(tvb, pinfo, tree, off, need, avail, generation)
                off = off + took
                -- A V5 transfer is padded with zeros to 536 bytes: take what
                -- of it is here, up to the next frame head; the rest is due
                -- in the segments that follow.
                local pad_due = 0
                if generation == "V5" and took == need then pad_due = math.max(0, V5_TRANSFER_BYTES - need) end
                local pad = math.min(pad_due, next_head(tvb, off, total) - off)
                if pad > 0 then
                    dissect_padding(tvb, pinfo, root, off, pad, true)
                    off = off + pad
                end
                if not pinfo.visited then padding_due[stream] = pad_due - pad end
            end
        end
        ::continue::
    end
    return total
end

-- On other ports: a segment that begins with the frame head and holds what
-- a frame or an answer of either generation holds there.
local function heuristic(tvb, pinfo, tree)
    local len = tvb:len()
    if len < 4 or u32(tvb, 0) ~= HEAD then return false end
    if len >= HEADER_BYTES then
        if generation_of(tvb, 0) == nil and u16(tvb, 16) ~= TAIL then return false end
    elseif len >= 5 and u8(tvb, 4) > 1 then
        return false
    end
    pinfo.conversation = ledscreen
    dissect_stream(tvb, pinfo, tree)
    return true
end

---------------------------------------------------------------------------
-- Statistics: tshark -q -z ledscreen,tree[,FILTER] (Statistics > LED screen
-- in Wireshark): the frames (one per connection, as the screen reads it) per
-- generation and per verdict, the answers per verdict, and the sections'
-- effects, read from the fields of each packet. A connection's verdict is
-- the last one shown on it: padding that is not zero in a later segment makes
-- a whole V5 frame malformed.

local stat_generation = Field.new("ledscreen.generation")
local stat_verdict = Field.new("ledscreen.verdict")
local stat_answer_verdict = Field.new("ledscreen.answer.verdict")
local stat_effect = Field.new("ledscreen.section.effect_name")

local function values_of(extractor)
    local out = {}
    for _, fi in ipairs({ extractor() }) do out[#out + 1] = tostring(fi.value) end
    return out
end

local function stats_tree(arg)
    local filter = arg and arg:match("^ledscreen,tree,(.+)$")
    local tap = Listener.new("frame", filter and ("ledscreen && (" .. filter .. ")") or "ledscreen")
    local counts
    local function reset()
        counts = { answers = 0, generation = {}, connection_verdict = {}, connections = 0, answer_verdict = {},
                   effect = {}, sections = 0 }
    end
    reset()
    local function bump(t, k) t[k] = (t[k] or 0) + 1 end
    function tap.reset() reset() end
    function tap.packet(pinfo)
        for _, g in ipairs(values_of(stat_generation)) do bump(counts.generation, g) end
        local verdicts = values_of(stat_verdict)
        if #verdicts > 0 then
            local stream = tcp_stream()
            local key = stream and tostring(stream.value) or ("packet " .. pinfo.number)
            if not counts.connection_verdict[key] then counts.connections = counts.connections + 1 end
            counts.connection_verdict[key] = verdicts[#verdicts]
        end
        for _, v in ipairs(values_of(stat_answer_verdict)) do
            counts.answers = counts.answers + 1
            bump(counts.answer_verdict, v)
        end
        for _, v in ipairs(values_of(stat_effect)) do
            counts.sections = counts.sections + 1
            bump(counts.effect, v)
        end
    end
    function tap.draw()
        local lines = {}
        local function line(depth, name, n)
            lines[#lines + 1] = string.format("%-40s %8d", string.rep(" ", depth) .. name, n)
        end
        local function sorted(t)
            local keys = {}
            for k in pairs(t) do keys[#keys + 1] = k end
            table.sort(keys)
            return keys
        end
        local rule = string.rep("=", 49)
        lines[#lines + 1] = rule
        lines[#lines + 1] = "LED screen messages" .. (filter and (" (" .. filter .. ")") or "")
        lines[#lines + 1] = string.format("%-40s %8s", "Topic / Item", "Count")
        lines[#lines + 1] = string.rep("-", 49)
        local verdicts, of_generation = {}, 0
        for _, v in pairs(counts.connection_verdict) do bump(verdicts, v) end
        for _, n in pairs(counts.generation) do of_generation = of_generation + n end
        local frames = counts.connections
        line(0, "Frames", frames)
        line(1, "Generation", frames)
        for _, k in ipairs(sorted(counts.generation)) do line(2, k, counts.generation[k]) end
        if frames > of_generation then line(2, "none", frames - of_generation) end
        line(1, "Verdict", frames)
        for _, k in ipairs(sorted(verdicts)) do line(2, k, verdicts[k]) end
        line(0, "Answers", counts.answers)
        line(1, "Verdict", counts.answers)
        for _, k in ipairs(sorted(counts.answer_verdict)) do line(2, k, counts.answer_verdict[k]) end
        line(0, "Sections", counts.sections)
        line(1, "Effect", counts.sections)
        for _, k in ipairs(sorted(counts.effect)) do line(2, k, counts.effect[k]) end
        lines[#lines + 1] = rule
        print(table.concat(lines, "\n"))
    end
end

---------------------------------------------------------------------------
-- Registration, once whichever copy loads first; the calls go to the copy in
-- use (shared), so that a copy named on the command line takes over.

shared.dissect = dissect_stream
shared.heuristic = heuristic
shared.stats_tree = stats_tree
function shared.init()
    init_padding()
    init_links()
end

local function register_port()
    local ports = DissectorTable.get("tcp.port")
    if shared.registered_port then ports:remove(shared.registered_port, ledscreen) end
    shared.registered_port = ledscreen.prefs.port
    ports:add(shared.registered_port, ledscreen)
end
function shared.prefs_changed()
    if shared.registered_port ~= ledscreen.prefs.port then register_port() end
end

if not shared.registered then
    shared.registered = true
    function ledscreen.dissector(tvb, pinfo, tree) return shared.dissect(tvb, pinfo, tree) end
    function ledscreen.init() shared.init() end
    function ledscreen.prefs_changed() shared.prefs_changed() end
    ledscreen:register_heuristic("tcp", function(tvb, pinfo, tree) return shared.heuristic(tvb, pinfo, tree) end)
    register_stat_cmd_arg("ledscreen,tree", function(arg) shared.stats_tree(arg) end)
    register_port()
end
