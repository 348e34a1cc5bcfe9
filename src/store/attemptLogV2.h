#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/attemptLog.h"

// Version 2 of the attempt log's lines, read and written here alone. Its lines start with "v2;"
// and the kind of line, and end with the checksum version 1 uses:
//   v2;start;2026-12-31;09:05:07;+03:00;123456;pc-12;ann;<checksum>
//     an attempt begun: local time, offset from UTC, computer, variant, login;
//   v2;finish;12;2026-12-31;09:05:07;+03:00;123456;<boxes>;<right>;6;4;pc-12;ann;<checksum>
//     a generated variant finished: a version-1 record with the identity as its variant.
// A finish of a fixed variant stays a version-1 line, which every older copy reads.
namespace trigtest::attemptLogV2 {

inline constexpr std::string_view mark = "v2;";

std::string startLineOf(const AttemptStart& start);
std::optional<AttemptStartView> parseStart(std::string_view line);

std::string finishLineOf(const AttemptRecord& record);
std::optional<AttemptView> parseFinish(std::string_view line);

}  // namespace trigtest::attemptLogV2
