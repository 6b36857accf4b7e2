#include "fuzz/session_check.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_loop.h"
#include "app/save_command.h"
#include "app/startup.h"
#include "console/key_codes.h"
#include "cp437/cp437.h"
#include "edit/history.h"
#include "fuzz/fuzz_reader.h"
#include "roster/load.h"
#include "screen/layout.h"
#include "support/input_cases.h"
#include "support/memory_file_ops.h"
#include "support/scripted_backend.h"
#include "terminal/sequence_grammar.h"
#include "tools/demo/demo_database.h"

namespace rink::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMaxEvents = 4000;
constexpr int kMaxVirtualMs = 120000;
// In an event's code: it arrives with the next one; its bytes are split in
// two reads; mouse reports in X10 form.
constexpr int kTogether = 0x10;
constexpr int kSplit = 0x20;
constexpr int kOtherForm = 0x40;
constexpr int kPassMs = 10;
constexpr std::size_t kTeamBlocksBytes = 12376;
const std::string kDataDir = "mem:/";  // names no directory, so the names stay exact

// The view's bounds, which every command keeps (empty when they hold).
// `tableRows`: 21, or 20 on the compact screen.
std::string viewProblem(const ViewState& v, int tableRows) {
    if (v.team < 1 || v.team > kTeamCount) {
        return "team " + std::to_string(v.team);
    }
    const std::string where = " on team " + std::to_string(v.team);
    if (v.top < 1 || v.top > playerCount(v.team) - (tableRows - 1)) {
        return "top " + std::to_string(v.top) + where;
    }
    if (v.selected < v.top || v.selected > v.top + tableRows - 1) {
        return "selected " + std::to_string(v.selected) + " with top " + std::to_string(v.top) +
               where;
    }
    if (v.keyBase != keyBaseOf(v.team) || v.skaterBase != skaterBaseOf(v.team) ||
        v.goalieBase != goalieBaseOf(v.team)) {
        return "bases " + std::to_string(v.keyBase) + "/" + std::to_string(v.skaterBase) + "/" +
               std::to_string(v.goalieBase) + where;
    }
    return {};
}

int tableRowsOf(const EditorState& state) {
    return rowLayout(state.console.video).tableRows;
}

struct ViewBroken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every pass of every loop begins by polling the input, so a look at the view
// before each read sees it after every pass, nested loops included.
class CheckedBackend : public ScriptedBackend {
public:
    void watch(const EditorState* state) { state_ = state; }
    bool readInput(InputEvent& event) override {
        if (state_ != nullptr) {
            if (std::string problem = viewProblem(state_->view, tableRowsOf(*state_));
                !problem.empty()) {
                throw ViewBroken(problem);
            }
        }
        return ScriptedBackend::readInput(event);
    }

private:
    const EditorState* state_ = nullptr;
};

// ---- The script ----

// Keys that do something somewhere: digits and letters for the editors,
// Enter, Backspace, Esc, the answers of the dialogs, ";<=>" that act as F1..F4,
// and undo, redo, find, find next and quit.
constexpr std::string_view kUsefulKeys =
    "0123456789012345AbZ y nYNcC\r\r\b\x1b;<=>\x1a\x1a\x19\x06\x07\x11";
// F1 F2 F3 F4 F10, Up PgUp Down PgDn, Left Right Ins Del.
constexpr std::array<std::uint8_t, 13> kUsefulScans = {59, 60, 61, 62, 68, 72, 73,
                                                       80, 81, 75, 77, 82, 83};

struct Cell {
    int column;
    int row;
    int button;
};

// Any cell, including some outside the screen; the top bit picks the button.
Cell anyCell(Reader& in) {
    const int c = in.next();
    const int r = in.next();
    return {c % 84 - 1, (r & 0x7F) % 28 - 1, r >> 7};
}

// The cells where commands live: a rating, a number, a position, a name, a
// hand, or one of the four arrows.
Cell hotCell(Reader& in) {
    constexpr std::array<int, 8> kColumns = {33, 45, 72, 1, 4, 10, 30, 75};
    constexpr std::array<int, 4> kArrowRows = {9, 10, 12, 13};
    const int column = kColumns[in.next() % kColumns.size()];
    const int r = in.next();
    const int row =
        column == 75 ? kArrowRows[static_cast<std::size_t>(r & 3)] : 3 + (r & 0x7F) % 21;
    return {column, row, r >> 7};
}

// ---- The script as a terminal sends it ----

// What a terminal sends for an ordinary key: the control byte, or the
// character of the code page in UTF-8. NUL is Ctrl-@, an extended key.
std::string bytesOfKey(std::uint8_t code) {
    if (code == kEnterKey) {
        return "\r";
    }
    if (code == kBackspaceKey) {
        return "\x7f";
    }
    if (code < 0x20) {
        return std::string(1, static_cast<char>(code));
    }
    std::string out;
    appendUtf8(out, kCp437ToUnicode[code]);
    return out;
}

// The xterm forms of the extended keys, found by reading every candidate
// through the parser: the first form that gives a scan code is its bytes.
const std::map<std::uint8_t, std::string>& extendedKeyBytes() {
    static const std::map<std::uint8_t, std::string> forms = [] {
        std::vector<std::string> candidates = {"\x1b[Z"};
        for (const char final : std::string_view("PQRSABCDHF")) {
            candidates.push_back(std::string("\x1bO") + final);
            for (const char* modifier : {"2", "3", "5"}) {
                candidates.push_back(std::string("\x1b[1;") + modifier + final);
            }
        }
        for (const int n : {1, 2, 3, 4, 5, 6, 15, 17, 18, 19, 20, 21, 23, 24}) {
            for (const char* modifier : {"", ";2", ";3", ";5"}) {
                candidates.push_back("\x1b[" + std::to_string(n) + modifier + "~");
            }
        }
        std::map<std::uint8_t, std::string> found;
        for (const std::string& bytes : candidates) {
            InputParser parser({}, kDefaultEscapeDelayMs);
            std::vector<InputEvent> out;
            parser.feed(bytes, 0, out);
            if (out.size() == 1 && out[0].kind == InputEvent::Kind::key && out[0].code == 0) {
                found.emplace(out[0].scan, bytes);
            }
        }
        return found;
    }();
    return forms;
}

// A mouse report, SGR or in the three bytes of X10. X10 cannot say which
// button went up, nor tell a cell left of the screen.
std::string mouseReport(int button, int column, int row, bool release, bool x10) {
    column = std::max(column, 0);
    row = std::max(row, 0);
    if (x10) {
        const int code = release && button < 32 ? 3 : button;
        std::string out = "\x1b[M";
        for (const int v : {code, column, row}) {
            out.push_back(static_cast<char>(std::min(v + 32, 255)));
        }
        return out;
    }
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
           std::to_string(row) + (release ? "m" : "M");
}

int buttonCode(int button) {
    return button == 0 ? 0 : 2;
}

// The terminal's bytes, read by the input parser at the virtual time they
// arrive; the events it makes of them go into the scripted backend. Time
// passes in steps that end at the parser's deadlines, as the terminal
// backend's wait ends at them.
class TerminalScript {
public:
    explicit TerminalScript(ScriptedBackend& script) : script_(script) {}

    void send(std::string_view bytes) {
        parser_.feed(bytes, now_, out_);
        flush();
    }

    // In two reads with a pause between them.
    void sendSplit(std::string_view bytes, std::size_t at, int pauseMs) {
        send(bytes.substr(0, at));
        advance(pauseMs);
        send(bytes.substr(at));
    }

    void advance(int ms) {
        ms = std::min(ms, kMaxVirtualMs - static_cast<int>(now_));
        while (ms > 0) {
            int step = ms;
            if (const auto due = parser_.deadline()) {
                step = static_cast<int>(std::clamp<std::int64_t>(*due - now_, 1, ms));
            }
            script_.advance(step);
            now_ += step;
            ms -= step;
            parser_.tick(now_, out_);
            flush();
        }
    }

private:
    void flush() {
        for (const InputEvent& e : out_) {
            switch (e.kind) {
                case InputEvent::Kind::key:
                    if (e.code == 0) {
                        script_.extended(e.scan);
                    } else {
                        script_.key(e.code);
                    }
                    break;
                case InputEvent::Kind::paste:
                    script_.event(e);
                    break;
                case InputEvent::Kind::mousePress:
                    script_.press(e.column, e.row, e.button);
                    break;
                case InputEvent::Kind::mouseRelease:
                    script_.release(e.column, e.row, e.button);
                    break;
                case InputEvent::Kind::mouseMove:
                    script_.move(e.column, e.row);
                    break;
                case InputEvent::Kind::wheel:
                    script_.wheel(e.column, e.row, e.notches);
                    break;
            }
        }
        out_.clear();
    }

    ScriptedBackend& script_;
    InputParser parser_{{}, kDefaultEscapeDelayMs};
    std::vector<InputEvent> out_;
    std::int64_t now_ = 0;
};

// The bytes of one step of the script, empty for a step that only lets
// time pass.
std::string bytesOfStep(int op, int code, Reader& in, TerminalScript& terminal) {
    const bool x10 = (code & kOtherForm) != 0;
    switch (op) {
        case 0:
        case 1:
        case 2:
            return bytesOfKey(
                static_cast<std::uint8_t>(kUsefulKeys[in.next() % kUsefulKeys.size()]));
        case 3:
            return bytesOfKey(in.next());
        case 4:
        case 5: {
            const auto& forms = extendedKeyBytes();
            const auto found = forms.find(kUsefulScans[in.next() % kUsefulScans.size()]);
            return found == forms.end() ? std::string() : found->second;
        }
        case 6: {
            // What a terminal sends besides keys: replies, sequences without a
            // meaning here, or any bytes at all.
            const int pick = in.next();
            if ((pick & 1) != 0) {
                const auto& replies = test::kReplyCases;
                const auto& dropped = test::kDroppedCases;
                const std::size_t k =
                    static_cast<std::size_t>(pick >> 1) % (std::size(replies) + std::size(dropped));
                return std::string(k < std::size(replies) ? replies[k].bytes
                                                          : dropped[k - std::size(replies)].bytes);
            }
            std::string raw;
            for (int n = pick >> 1 & 15; n > 0; --n) {
                raw.push_back(static_cast<char>(in.next()));
            }
            return raw;
        }
        case 7:
        case 8: {
            const Cell c = op == 7 ? anyCell(in) : hotCell(in);
            return mouseReport(buttonCode(c.button), c.column, c.row, false, x10) +
                   mouseReport(buttonCode(c.button), c.column, c.row, true, x10);
        }
        case 9:
        case 10: {
            const Cell c = anyCell(in);
            return mouseReport(buttonCode(c.button), c.column, c.row, op == 10, x10);
        }
        case 11: {
            // A drag, in either form.
            const Cell c = anyCell(in);
            return mouseReport(32, c.column, c.row, false, x10);
        }
        case 12: {
            // A held arrow or cell: press, time passes, release.
            const Cell c = hotCell(in);
            terminal.send(mouseReport(buttonCode(c.button), c.column, c.row, false, x10));
            terminal.advance(in.next() * 4);
            return mouseReport(buttonCode(c.button), c.column, c.row, true, x10);
        }
        case 13:
            terminal.advance(in.next() % 60);
            return {};
        case 14: {
            // A turn of the wheel by up to three notches either way, a report
            // for each.
            const Cell c = anyCell(in);
            const int notches = in.next() % 7 - 3;
            std::string reports;
            for (int n = 0; n < std::abs(notches); ++n) {
                reports += mouseReport(notches < 0 ? 64 : 65, c.column, c.row, false, false);
            }
            return reports;
        }
        default:
            terminal.advance(in.next() * 8);
            return {};
    }
}

void buildScript(Reader& in, ScriptedBackend& script) {
    TerminalScript terminal(script);
    for (std::size_t events = 0; events < kMaxEvents && !in.done(); ++events) {
        const int code = in.next();
        const std::string bytes = bytesOfStep(code % 16, code, in, terminal);
        if ((code & kSplit) != 0 && bytes.size() >= 2) {
            // Split where the input says, with a pause as a slow link makes.
            const std::size_t at = 1 + in.next() % (bytes.size() - 1);
            terminal.sendSplit(bytes, at, in.next() * 4);
        } else {
            terminal.send(bytes);
        }
        if (bytes == "\x1b") {
            // Esc typed on its own: nothing follows within the escape delay.
            terminal.advance(kDefaultEscapeDelayMs);
        }
        // Events that arrive together are all taken in by one pass, so that
        // a pass sees only the last pointer cell of several clicks; most
        // events get a pass of their own, as a user's would.
        if ((code & kTogether) == 0) {
            terminal.advance(kPassMs);
        }
    }
}

// ---- The files before and after ----

// Where each of the 630 players' records lie in the two files.
struct Place {
    bool skater;
    std::size_t attOffset;
    std::size_t keyOffset;
};

std::vector<Place> placesOfPlayers() {
    std::vector<Place> places;
    std::size_t att = 0;
    for (int t = 1; t <= kTeamCount; ++t) {
        for (int p = 1; p <= playerCount(t); ++p) {
            const bool skater = p <= skaterCount(t);
            places.push_back({skater, att, places.size() * KeyRecord::size});
            att += skater ? SkaterRecord::size : GoalieRecord::size;
        }
    }
    return places;
}

// The rating-record bytes that no column shows; they only travel in a swap.
constexpr std::array<std::size_t, 5> kSkaterTravelling = {8, 15, 16, 17, 18};
constexpr std::array<std::size_t, 5> kGoalieTravelling = {9, 12, 13, 14, 15};
constexpr std::size_t kKeyTravellingFirst = 40;
constexpr std::size_t kKeyTravellingEnd = 52;

using KeyGroup = std::array<std::uint8_t, kKeyTravellingEnd - kKeyTravellingFirst>;
using RatingGroup = std::array<std::uint8_t, 5>;

KeyGroup keyGroup(const Bytes& key, const Place& p) {
    KeyGroup g{};
    std::copy_n(key.begin() + static_cast<std::ptrdiff_t>(p.keyOffset + kKeyTravellingFirst),
                g.size(), g.begin());
    return g;
}

RatingGroup ratingGroup(const Bytes& att, const Place& p) {
    const auto& bytes = p.skater ? kSkaterTravelling : kGoalieTravelling;
    RatingGroup g{};
    for (std::size_t i = 0; i < g.size(); ++i) {
        g[i] = att[p.attOffset + bytes[i]];
    }
    return g;
}

bool travels(const Place& p, std::size_t byte) {
    const auto& bytes = p.skater ? kSkaterTravelling : kGoalieTravelling;
    return std::find(bytes.begin(), bytes.end(), byte) != bytes.end();
}

struct Original {
    Bytes att;
    Bytes key;
    RosterDatabase db;
    DataFiles files;
    std::vector<Place> places;
    std::map<KeyGroup, std::size_t> placeOfKeyGroup;
    std::string problem;  // empty when the demo database suits the checks
};

// The demo database, loaded once through the real loader.
const Original& original() {
    static const std::unique_ptr<Original> o = [] {
        auto out = std::make_unique<Original>();
        const demo::DemoFiles demo = demo::makeDemoDatabase(1);
        out->att = demo.att;
        out->key = demo.key;
        test::MemoryFileOps ops;
        ops.files[kDataDir + "ATT.DB"] = out->att;
        ops.files[kDataDir + "KEY.DB"] = out->key;
        if (loadDatabase(out->db, out->files, kDataDir, ops) != LoadResult::loaded) {
            out->problem = "the demo database does not load";
        }
        out->places = placesOfPlayers();
        // A player is followed through swaps by his KEY bytes 40..51, so they
        // must tell every player apart.
        for (std::size_t i = 0; i < out->places.size(); ++i) {
            if (!out->placeOfKeyGroup.emplace(keyGroup(out->key, out->places[i]), i).second) {
                out->problem = "two demo players share KEY bytes 40..51";
            }
        }
        return out;
    }();
    return *o;
}

std::string inKey(std::size_t place, std::size_t byte) {
    return "KEY record " + std::to_string(place + 1) + " byte " + std::to_string(byte);
}

// The saved files against the originals. Swaps permute the players: the
// player now in place a came from place b, with his KEY bytes 1..33 and
// 40..51 and his whole rating record. So bytes 40..51 must name one original
// player, each once and of the same kind, whose rating record's hidden bytes
// come with him; every other byte either holds what player b or slot a held,
// or what an edit can write.
std::string fileProblem(const Original& o, const Bytes& att, const Bytes& key) {
    if (att.size() != o.att.size() || key.size() != o.key.size()) {
        return "file lengths " + std::to_string(att.size()) + " and " + std::to_string(key.size());
    }
    if (!std::equal(att.begin() + kTeamBlocksBytes, att.end(), o.att.begin() + kTeamBlocksBytes)) {
        return "ATT.DB trailer changed";
    }
    const std::size_t teamKeyBytes = static_cast<std::size_t>(kTeamPlayers) * KeyRecord::size;
    if (!std::equal(key.begin() + static_cast<std::ptrdiff_t>(teamKeyBytes), key.end(),
                    o.key.begin() + static_cast<std::ptrdiff_t>(teamKeyBytes))) {
        return "KEY records 631..674 changed";
    }
    std::vector<bool> taken(o.places.size(), false);
    for (std::size_t a = 0; a < o.places.size(); ++a) {
        const Place& pa = o.places[a];
        const auto found = o.placeOfKeyGroup.find(keyGroup(key, pa));
        if (found == o.placeOfKeyGroup.end()) {
            return inKey(a, 40) + "..51 are no original player's";
        }
        const std::size_t b = found->second;
        const Place& pb = o.places[b];
        if (taken[b] || pb.skater != pa.skater) {
            return inKey(a, 40) + "..51 of player " + std::to_string(b + 1) +
                   (taken[b] ? " a second time" : " of the other kind");
        }
        taken[b] = true;
        if (ratingGroup(att, pa) != ratingGroup(o.att, pb)) {
            return "hidden rating bytes of player " + std::to_string(a + 1) +
                   " did not come with his KEY bytes from player " + std::to_string(b + 1);
        }
        for (std::size_t byte : {0, 34, 35, 36, 37, 38, 39}) {
            if (key[pa.keyOffset + byte] != o.key[pa.keyOffset + byte]) {
                return inKey(a, byte) + " left its slot";
            }
        }
        const std::uint8_t number = key[pa.keyOffset + kNumberByte];
        if (number != o.key[pb.keyOffset + kNumberByte] && number > 99) {
            return inKey(a, kNumberByte) + " holds " + std::to_string(number);
        }
        const std::uint8_t letter = key[pa.keyOffset + kPositionByte];
        if (letter != o.key[pb.keyOffset + kPositionByte] &&
            std::string_view("CDGLR").find(static_cast<char>(letter)) == std::string_view::npos) {
            return inKey(a, kPositionByte) + " holds " + std::to_string(letter);
        }
        const std::size_t recordSize = pa.skater ? SkaterRecord::size : GoalieRecord::size;
        for (std::size_t byte = 0; byte < recordSize; ++byte) {
            const std::uint8_t now = att[pa.attOffset + byte];
            if (!travels(pa, byte) && now != o.att[pb.attOffset + byte] && now > 15) {
                return "rating byte " + std::to_string(byte) + " of player " +
                       std::to_string(a + 1) + " holds " + std::to_string(now);
            }
        }
    }
    return {};
}

// The bytes on disk are the ones in memory (the save wrote them all).
std::string savedAsInMemory(const Original& o, const RosterDatabase& db, const Bytes& att,
                            const Bytes& key) {
    int skater = 0;
    int goalie = 0;
    for (std::size_t a = 0; a < o.places.size(); ++a) {
        const Place& p = o.places[a];
        const std::uint8_t* mem =
            p.skater ? db.skater(++skater).bytes.data() : db.goalie(++goalie).bytes.data();
        const std::size_t n = p.skater ? SkaterRecord::size : GoalieRecord::size;
        if (!std::equal(mem, mem + n, att.begin() + static_cast<std::ptrdiff_t>(p.attOffset)) ||
            !std::equal(db.key(static_cast<int>(a) + 1).bytes.begin(),
                        db.key(static_cast<int>(a) + 1).bytes.end(),
                        key.begin() + static_cast<std::ptrdiff_t>(p.keyOffset))) {
            return "player " + std::to_string(a + 1) + " on disk is not the one in memory";
        }
    }
    return {};
}

bool sameDatabase(const RosterDatabase& a, const RosterDatabase& b) {
    History h;
    markSaved(h, a);
    return !differsFromSaved(h, b);
}

// Every change went into the history: all undone, the database is the loaded
// one byte for byte; redone as far as it stood, it is the last one again.
std::string undoneAndRedone(const Original& o, EditorState& state) {
    const RosterDatabase last = state.db;
    const std::size_t done = state.history.done.size();
    while (undoChange(state.history, state.db) != 0) {
    }
    if (!sameDatabase(o.db, state.db)) {
        return "undoing every change does not give the loaded database";
    }
    for (std::size_t i = 0; i < done; ++i) {
        redoChange(state.history, state.db);
    }
    if (!sameDatabase(last, state.db)) {
        return "redoing the changes does not give the last database";
    }
    return {};
}

// One session on a display of `display`.
std::string checkSessionOn(const std::uint8_t* data, std::size_t size, DisplaySize display) {
    const Original& o = original();
    if (!o.problem.empty()) {
        return o.problem;
    }
    test::MemoryFileOps ops;
    ops.files[o.files.attPath] = o.att;
    ops.files[o.files.keyPath] = o.key;

    CheckedBackend backend;
    backend.startAt(display);
    auto state = std::make_unique<EditorState>(backend, ops);
    state->db = o.db;
    state->files = o.files;
    // This disk numbers its files itself, as they are first used: the
    // identities are taken here, before the session makes files of its own
    // (the recovery file of unsaved changes) that would take the numbers.
    for (const auto& [path, file] : {std::pair{&state->files.attPath, &state->files.att},
                                     {&state->files.keyPath, &state->files.key}}) {
        const int handle = ops.dosOpen(*path, OpenMode::readOnly);
        ops.identify(handle, file->identity);
        ops.dosClose(handle);
    }
    state->dataDir = kDataDir;
    mouseReset(state->console);
    mouseSetRange(state->console, kPointerXMin, kPointerXMax, kPointerYMin, kPointerYMax);
    beginFullScreen(state->console);
    drawFirstScreen(*state);

    Reader in(data, size);
    buildScript(in, backend);
    backend.watch(state.get());
    try {
        // F10 ends the loop; what the script holds after it runs in a new one,
        // as if the user had started the editor again on the same state.
        do {
            mainLoop(*state);
        } while (!backend.scriptEmpty());
    } catch (const ScriptEnded&) {
        // The script ran out inside a loop that waits for more.
    } catch (const ViewBroken& e) {
        return std::string("view out of bounds: ") + e.what();
    }
    if (std::string problem = viewProblem(state->view, tableRowsOf(*state)); !problem.empty()) {
        return "view out of bounds at the end: " + problem;
    }
    backend.watch(nullptr);
    if (state->flags.modified != differsFromSaved(state->history, state->db)) {
        return "modified does not say whether the database differs from the saved one";
    }
    if ((state->history.differing != 0) == sameDatabase(state->history.saved, state->db)) {
        return "the count of changed bytes does not say whether the database differs";
    }

    saveDatabase(*state);
    if (state->flags.modified || state->flags.statusMessageShown) {
        return "the closing save failed";
    }
    if (ops.openHandles() != 0 || ops.misused) {
        return "a file left open or used against its mode";
    }
    const Bytes& att = ops.files[o.files.attPath];
    const Bytes& key = ops.files[o.files.keyPath];
    if (std::string problem = fileProblem(o, att, key); !problem.empty()) {
        return problem;
    }
    if (std::string problem = savedAsInMemory(o, state->db, att, key); !problem.empty()) {
        return problem;
    }
    return undoneAndRedone(o, *state);
}

}  // namespace

// The same script on the full screen and on the compact one of 24 rows.
std::string checkSession(const std::uint8_t* data, std::size_t size) {
    if (std::string problem = checkSessionOn(data, size, {kScreenColumns, kScreenRows});
        !problem.empty()) {
        return problem;
    }
    if (std::string problem = checkSessionOn(data, size, {kScreenColumns, kCompactScreenRows});
        !problem.empty()) {
        return "on 24 rows: " + problem;
    }
    return {};
}

}  // namespace rink::fuzz
