#include "fuzz/session_check.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "app/main_loop.h"
#include "app/save_command.h"
#include "app/startup.h"
#include "console/scripted_backend.h"
#include "edit/history.h"
#include "roster/load.h"
#include "screen/layout.h"
#include "tests/support/memory_file_ops.h"
#include "tools/demo/demo_database.h"

namespace rink::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMaxEvents = 4000;
constexpr int kMaxVirtualMs = 120000;
constexpr int kTogether = 0x10;  // in an event's code: arrives with the next one
constexpr int kPassMs = 10;
constexpr std::size_t kTeamBlocksBytes = 12376;
const std::string kDataDir = "mem:/";  // names no directory, so the names stay exact

// The view's bounds, which every command keeps (empty when they hold).
std::string viewProblem(const ViewState& v) {
    if (v.team < 1 || v.team > kTeamCount) {
        return "team " + std::to_string(v.team);
    }
    const std::string where = " on team " + std::to_string(v.team);
    if (v.top < 1 || v.top > playerCount(v.team) - 20) {
        return "top " + std::to_string(v.top) + where;
    }
    if (v.selected < v.top || v.selected > v.top + 20) {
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
            if (std::string problem = viewProblem(state_->view); !problem.empty()) {
                throw ViewBroken(problem);
            }
        }
        return ScriptedBackend::readInput(event);
    }

private:
    const EditorState* state_ = nullptr;
};

// ---- The script ----

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : std::uint8_t{0}; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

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

void buildScript(Reader& in, ScriptedBackend& script) {
    int virtualMs = 0;
    const auto advance = [&](int ms) {
        ms = std::min(ms, kMaxVirtualMs - virtualMs);
        if (ms > 0) {
            script.advance(ms);
            virtualMs += ms;
        }
    };
    for (std::size_t events = 0; events < kMaxEvents && !in.done(); ++events) {
        const int code = in.next();
        const int op = code % 16;
        switch (op) {
            case 0:
            case 1:
            case 2:
                script.key(static_cast<std::uint8_t>(kUsefulKeys[in.next() % kUsefulKeys.size()]));
                break;
            case 3:
                script.key(in.next());
                break;
            case 4:
            case 5:
                script.extended(kUsefulScans[in.next() % kUsefulScans.size()]);
                break;
            case 6:
                script.extended(in.next());
                break;
            case 7:
            case 8: {
                const Cell c = op == 7 ? anyCell(in) : hotCell(in);
                script.click(c.column, c.row, c.button);
                break;
            }
            case 9: {
                const Cell c = anyCell(in);
                script.press(c.column, c.row, c.button);
                break;
            }
            case 10: {
                const Cell c = anyCell(in);
                script.release(c.column, c.row, c.button);
                break;
            }
            case 11: {
                const Cell c = anyCell(in);
                script.move(c.column, c.row);
                break;
            }
            case 12: {
                // A held arrow or cell: press, time passes, release.
                const Cell c = hotCell(in);
                script.press(c.column, c.row, c.button);
                advance(in.next() * 4);
                script.release(c.column, c.row, c.button);
                break;
            }
            case 13:
                advance(in.next() % 60);
                break;
            case 14: {
                const Cell c = anyCell(in);
                script.wheel(c.column, c.row, in.next() % 7 - 3);
                break;
            }
            default:
                advance(in.next() * 8);
                break;
        }
        // Events that arrive together are all taken in by one pass, so that
        // a pass sees only the last pointer cell of several clicks; most
        // events get a pass of their own, as a user's would.
        if ((code & kTogether) == 0) {
            advance(kPassMs);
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

}  // namespace

std::string checkSession(const std::uint8_t* data, std::size_t size) {
    const Original& o = original();
    if (!o.problem.empty()) {
        return o.problem;
    }
    test::MemoryFileOps ops;
    ops.files[o.files.attPath] = o.att;
    ops.files[o.files.keyPath] = o.key;

    CheckedBackend backend;
    auto state = std::make_unique<EditorState>(backend, ops);
    state->db = o.db;
    state->files = o.files;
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
    if (std::string problem = viewProblem(state->view); !problem.empty()) {
        return "view out of bounds at the end: " + problem;
    }
    backend.watch(nullptr);
    if (state->flags.modified != differsFromSaved(state->history, state->db)) {
        return "modified does not say whether the database differs from the saved one";
    }

    saveDatabase(*state);
    if (state->flags.modified || state->flags.writeErrorShown) {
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

}  // namespace rink::fuzz
