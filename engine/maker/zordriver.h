#pragma once
// The Zor library driver (type 3). Stream mode keeps one session for the connection and asks
// for a picture about every 75 ms plus the pacing wait; when the camera's pacing is longer
// than a second, snapshot mode opens a whole session for each picture instead. The thread runs
// it at normal priority without the watchdog: the library paces itself.
//
// Every session that logs on is stopped and logged off exactly once, whatever ends it (a stop,
// a failure, an exception), and every picture the library hands out goes back to it.
#include <array>
#include <cstdint>
#include <string>

#include "engine/maker/makerhost.h"
#include "engine/maker/zorlibrary.h"

namespace vdl::engine::maker {

struct ZorLibrary;

using ZorStartBlock = std::array<std::uint8_t, ZOR_START_BLOCK_SIZE>;

// Raises "Zor virhe" followed by the code when the code is not 0.
void CheckZorResult(std::uint8_t code);

// The start block for a stream definition whose first 32-bit value is first.
ZorStartBlock MakeZorStartBlock(std::uint32_t first);

// The library's size code for the record's Size 1, 2 or 3; -1 leaves the library's own.
int ZorSizeCode(std::int32_t size);

// The greater of the program's pacing delay and the camera's frame pause plus the global one.
int ZorPacingMs(MakerHost& host);

// Stream mode, or snapshot mode when the pacing is 1,001 ms or more.
void RunZorStream(MakerHost& host);
void RunZorSnapshots(MakerHost& host, const ZorLibrary& library);

}  // namespace vdl::engine::maker
