#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/attemptLog.h"

// Version 1 of the attempt log's lines, read and written here alone: later versions get units
// of their own and never change this one, so every log written since the first stays readable.
// A version-1 line carries no version mark; it starts with its result's number, a digit.
namespace trigtest::attemptLogV1 {

// The record as its line (UTF-8, without the line end).
std::string lineOf(const AttemptRecord& record);
// The record a line holds, read in place; nullopt for a line that is not a whole record of
// this form (a cut-off write, damage).
std::optional<AttemptView> parse(std::string_view line);

}  // namespace trigtest::attemptLogV1
