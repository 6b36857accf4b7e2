#pragma once
// The console's own input record as the ConsoleRecord the translation reads.
#include <windows.h>

#include "windows/console_records.h"

namespace rink {

ConsoleRecord consoleRecordOf(const INPUT_RECORD& record);

}  // namespace rink
