// rinkwrt-csv backups DIR
#include <algorithm>
#include <cstdio>
#include <memory>

#include "roster/generations.h"
#include "roster/load.h"
#include "roster/records.h"
#include "roster/teams.h"
#include "tools/csv/command_arguments.h"
#include "tools/csv/command_common.h"
#include "tools/csv/message_text.h"
#include "tools/csv/way_back/way_back_commands.h"

namespace rink::tool {
namespace {

// A team player's two records, as one piece that a swap moves whole.
struct PlayerRecords {
    // The pointers lead into a RosterDatabase and own nothing, so they hold only until that
    // database is destroyed or loaded again.
    const KeyRecord* key;
    const std::uint8_t* rating;
    std::size_t ratingSize;
    bool operator==(const PlayerRecords& o) const {
        // The sizes are compared first, so std::equal never reads beyond the shorter record, and
        // records of different sizes are unequal.
        return key->bytes == o.key->bytes && ratingSize == o.ratingSize &&
               std::equal(rating, rating + ratingSize, o.rating);
    }
};

// p counts from 1, skaters before goalies, and picks the record table; a goalie's index drops the
// skaters, so with 20 of them player 22 is goalie 2.
PlayerRecords playerRecords(const RosterDatabase& db, int t, int p) {
    const KeyRecord* key = &db.key(keyBaseOf(t) + p);
    if (p <= skaterCount(t)) {
        const SkaterRecord& r = db.skater(skaterBaseOf(t) + p);
        return {key, r.bytes.data(), r.bytes.size()};
    }
    const GoalieRecord& r = db.goalie(goalieBaseOf(t) + p - skaterCount(t));
    return {key, r.bytes.data(), r.bytes.size()};
}

// How a generation differs from the files now, in a few words: the players
// whose records differ, and of them the pairs that only changed places.
std::string differenceSummary(const RosterDatabase& then, const RosterDatabase& now) {
    // Each entry is one slot: first what it held then, second what it holds now.
    std::vector<std::pair<PlayerRecords, PlayerRecords>> changed;
    for (int t = 1; t <= kTeamCount; ++t) {
        for (int p = 1; p <= playerCount(t); ++p) {
            const PlayerRecords a = playerRecords(then, t, p);
            const PlayerRecords b = playerRecords(now, t, p);
            if (!(a == b)) {
                changed.emplace_back(a, b);
            }
        }
    }
    if (changed.empty()) {
        return "the same as the files now";
    }
    int swaps = 0;
    std::vector<bool> paired(changed.size(), false);
    for (std::size_t i = 0; i < changed.size(); ++i) {
        for (std::size_t j = i + 1; j < changed.size() && !paired[i]; ++j) {
            // Slots i and j are a swap when each now holds exactly what the other held. A and B
            // turned into B and A are 2 players and 1 swap; A, B, C turned into B, C, A are 3
            // players and no swap. A swap followed by a changed rating no longer matches.
            if (!paired[j] && changed[i].first == changed[j].second &&
                changed[j].first == changed[i].second) {
                // Marking both keeps a slot out of a second pair, which identical records could
                // otherwise form.
                paired[i] = paired[j] = true;
                ++swaps;
            }
        }
    }
    std::string text = std::to_string(changed.size()) +
                       (changed.size() == 1 ? " player differs" : " players differ");
    if (swaps > 0) {
        text += " (" + std::to_string(swaps) + (swaps == 1 ? " swap" : " swaps") + ")";
    }
    return text + " from the files now";
}

constexpr CommandSyntax kBackupsSyntax = {.options = {},
                                          .fewestOperands = 1,
                                          .mostOperands = 1,
                                          .operandsMisuse = "backups needs the directory DIR",
                                          .stray = Stray::operands,
                                          .dashIsOperand = false};

}  // namespace

int runBackups(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileOps& ops) {
    const CommandArguments parsed = parseCommandArguments(args, kBackupsSyntax);
    if (!parsed.misuse.empty()) {
        return badUsage(err, parsed.misuse);
    }
    const std::string& dir = parsed.operands[0];
    auto now = std::make_unique<RosterDatabase>();
    auto then = std::make_unique<RosterDatabase>();
    DataFiles files;
    // The generations are listed also when the files now do not load: that
    // is when they are needed.
    if (!recoverFirst(dir, Access::read, err, ops)) {
        return kCsvExitFailed;
    }
    // A failed load is only remembered: it decides below what the lines say and whether the
    // closing note appears.
    const LoadResult current = loadDatabase(*now, files, dataDirOf(dir), ops);
    const std::vector<Generation> generations = listGenerations(dataDirOf(dir), ops);
    if (generations.empty()) {
        out << printable(dir) << ": no generation has been kept yet\n";
    } else {
        out << "Generations of " << printable(dir) << ", newest first:\n";
    }
    for (const Generation& g : generations) {
        DataFiles generationFiles;
        // The database is loaded anew for each generation; its contents are read only when that
        // load and the load of the files now both succeeded.
        const bool loaded =
            loadDatabase(*then, generationFiles, g.directory, ops) == LoadResult::loaded;
        char number[16];
        std::snprintf(number, sizeof number, "%5d", g.number);
        // The blanks fill the maker's text to 8 characters. The count is unsigned, so the text
        // must not be longer than that.
        out << number << "  " << timeText(g.time, "(time unknown)  ") << "  "
            << madeByText(g.madeBy) << std::string(8 - madeByText(g.madeBy).size(), ' ')
            << (g.number == 0 ? "the original: " : "")
            << (!loaded                         ? std::string("cannot be read")
                : current == LoadResult::loaded ? differenceSummary(*then, *now)
                                                : std::string("a whole pair"))
            << '\n';
    }
    if (current != LoadResult::loaded) {
        // Restore is suggested only when there is a generation to put back.
        out << "The files now cannot be read (" << loadFailureText(current, dir, ops) << ")"
            << (generations.empty() ? std::string(".")
                                    : "; rinkwrt-csv restore " + printable(dir) +
                                          " puts the newest generation back.")
            << '\n';
    }
    mentionStrangers(dir, ops, out);
    // Success is passed on here even when the files now cannot be read: the listing is the
    // command's result.
    return written(out, err, kCsvExitOk);
}

}  // namespace rink::tool
