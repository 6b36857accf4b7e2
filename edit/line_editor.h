#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/mouse.h"

namespace rink {

enum class FieldEnd : std::uint8_t {
    accepted,   // Enter on a text, or the second digit of a number
    cancelled,  // Esc, or Enter on an empty field
    clicked,    // a press of either button; `pointer` holds it
};

struct FieldResult {
    std::string text;  // also when cancelled; callers then ignore it
    FieldEnd end = FieldEnd::cancelled;
    // The last poll: the pointer cell and the presses it found.
    MouseSample pointer;
};

// Edits one field in place from the cursor; see the run's rules in the source.
// A non-zero firstKey is taken as the first key typed. A paste types what
// the field may take of it (letters and one space in a name, digits in a
// number) and nothing else; what is left of it when the field ends is dropped.
FieldResult editField(Console& console, int maxLength, bool numeric, std::uint8_t firstKey);
// The same with `text` already in the field (cut to maxLength), drawn from
// the cursor, and the cursor at its end, so that it can be mended.
FieldResult editField(Console& console, int maxLength, bool numeric, std::uint8_t firstKey,
                      std::string_view text);

}  // namespace rink
