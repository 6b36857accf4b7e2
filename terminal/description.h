#pragma once
// Reading the terminal description: its string capabilities and whether it
// reports a mouse.
#include <string>
#include <string_view>

#include "terminal/caps.h"

namespace rink {

// A string capability of the description in force; nullptr when it lacks it
// (or when the name is not a string capability).
const char* stringCapability(const char* name);

// A capability string without its "$<n>" delays: raw writes carry no padding.
std::string withoutPadding(std::string_view capability);

// True when the description in force has a mouse-report key ("kmous").
bool describesMouse();

// The description in force: its key strings and mouse, and what it draws with.
TermCaps readTermCaps();

// The same as describesMouse for the description that $TERM names, looked up without starting
// a screen and without writing anything to the terminal.
bool terminalDescriptionHasMouse();

// What the description that $TERM names says, looked up the same way.
struct DescriptionFacts {
    bool found = false;            // $TERM names a description
    bool mouse = false;            // it has a mouse-report key
    bool addressesCursor = false;  // it can place the cursor ("cup")
};
DescriptionFacts lookUpTerminalDescription();

}  // namespace rink
