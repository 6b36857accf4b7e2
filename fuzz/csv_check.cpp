#include "fuzz/csv_check.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "cp437/cp437_text.h"
#include "roster/load.h"
#include "support/memory_file_ops.h"
#include "tools/csv/csv_input.h"
#include "tools/csv/csv_reader.h"
#include "tools/csv/formula_guard.h"
#include "tools/csv/roster_diff.h"
#include "tools/csv/roster_export.h"
#include "tools/csv/roster_import.h"
#include "tools/demo/demo_database.h"

namespace rink::fuzz {
namespace {

const std::string kDataDir = "mem:/";

// The demo database, loaded once through the real loader.
const RosterDatabase* demoDatabase() {
    static const std::unique_ptr<RosterDatabase> db = [] {
        auto out = std::make_unique<RosterDatabase>();
        const demo::DemoFiles demo = demo::makeDemoDatabase(1);
        test::MemoryFileOps ops;
        ops.files[kDataDir + "ATT.DB"] = demo.att;
        ops.files[kDataDir + "KEY.DB"] = demo.key;
        DataFiles files;
        if (loadDatabase(*out, files, kDataDir, ops) != LoadResult::loaded) {
            out.reset();
        }
        return out;
    }();
    return db.get();
}

// No byte that a terminal acts on: controls (C0, DEL, C1) and invalid UTF-8.
bool terminalSafe(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7F) {
            return false;
        }
        if (b < 0x80) {
            continue;
        }
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > text.size() ||
            (b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length - 1;
    }
    return true;
}

std::string checkPlan(const RosterDatabase& current, std::string_view text, bool raw) {
    auto next = std::make_unique<RosterDatabase>(current);
    const ImportPlan plan = planImport(current, *next, readCsv(text), raw);
    if (plan.problems.size() > kShownProblems || plan.problemCount < plan.problems.size()) {
        return "the problems are not bounded, or not counted";
    }
    for (const ImportProblem& p : plan.problems) {
        if (!terminalSafe(p.message) || p.message.size() > 1000) {
            return "a message a terminal would act on, or far too long: " +
                   p.message.substr(0, 200);
        }
    }
    if (!plan.problems.empty()) {
        return {};
    }
    // Exactly the listed fields changed, and nothing else.
    std::vector<std::string> listed;
    for (const FieldChange& c : plan.changes) {
        listed.push_back(changeLine(current, c));
        if (!terminalSafe(listed.back())) {
            return "a change line a terminal would act on";
        }
    }
    // The demo's uninterpreted bytes differ from player to player, so no
    // import can make two players look swapped, and it never writes a byte
    // that holds no field.
    std::vector<std::string> found;
    for (const DiffLine& line : diffRosters(current, *next)) {
        if (line.outsideFields) {
            return "the import changed a byte outside the fields: " + line.text;
        }
        found.push_back(line.text);
    }
    std::sort(listed.begin(), listed.end());
    std::sort(found.begin(), found.end());
    if (listed != found) {
        return "the plan lists " + std::to_string(listed.size()) + " changes, the database shows " +
               std::to_string(found.size()) +
               (found.empty() ? std::string() : ", the first: " + found[0]);
    }
    // What was stored exports and imports back without a change.
    auto again = std::make_unique<RosterDatabase>(*next);
    const ImportPlan back = planImport(*next, *again, readCsv(exportRosterCsv(*next)), false);
    if (!back.problems.empty() || !back.changes.empty()) {
        return "the export of the imported database does not import back unchanged";
    }
    return {};
}

}  // namespace

std::string checkCsv(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (unguardedFromSpreadsheet(guardedForSpreadsheet(text)) != text) {
        return "the formula guard does not undo itself";
    }
    const RosterDatabase* demo = demoDatabase();
    if (demo == nullptr) {
        return "the demo database does not load";
    }
    // As the import reads a file: a byte order mark of UTF-16 or UTF-32 makes it UTF-8.
    std::string decoded(text);
    if (const std::string what = decodeCsvBytes(decoded); !what.empty()) {
        return terminalSafe(what) ? std::string() : "a message a terminal would act on: " + what;
    }
    if (decoded != text && firstNonUtf8(decoded) != std::string_view::npos) {
        return "a decoded text that is not UTF-8";
    }
    for (bool raw : {false, true}) {
        if (std::string failure = checkPlan(*demo, decoded, raw); !failure.empty()) {
            return (raw ? "--raw: " : "") + failure;
        }
    }
    return {};
}

}  // namespace rink::fuzz
